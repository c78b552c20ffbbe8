#include "app/Runtime.h"

#include "content/Scenes.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPhase.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/boot/Initializer.h"

namespace app {

Runtime::Runtime(Options options) : options_(std::move(options)) {
    if (!options_.dataDir.empty()) engine::Device::SetPersistentDataPath(options_.dataDir);
    if (options_.seed) engine::Random::Seed(*options_.seed);

    // A fresh process state: these are process-wide in the game, but tests run several games.
    framework::Initializer::ResetProcessState();
    framework::AppCoreSettings::SetInstance(nullptr);

    store_ = std::make_unique<engine::KeyValueStore>();
    store_->Open(engine::Device::PersistentDataPath() / "prefs.sqlite");
    engine::KeyValueStore::SetCurrent(store_.get());

    tweens_ = std::make_unique<engine::TweenManager>();
    engine::TweenManager::SetCurrent(tweens_.get());

    audio_ = std::make_unique<engine::AudioSystem>(options_.headless ? engine::AudioOutputKind::Null
                                                                      : engine::AudioOutputKind::Sdl);
    engine::AudioSystem::Install(audio_.get());

    std::unique_ptr<engine::ClockSource> clock;
    if (options_.headless) {
        auto sim = std::make_unique<engine::SimulatedClock>();
        simulatedClock_ = sim.get();
        clock = std::move(sim);
    } else {
        clock = std::make_unique<engine::SystemClock>();
    }
    engine_ = std::make_unique<engine::Engine>(std::move(clock));

    engine::Engine& e = *engine_;
    engine::InstallTweenPhase(e, tweens_.get());
    e.SetPhaseHook(engine::Phase::Audio, [this] { audio_->Advance(engine_->UnscaledDeltaTime()); });
    e.SetPhaseHook(engine::Phase::FrameEnd, [this] { store_->Flush(); });

    content::RegisterAll(e);
}

Runtime::~Runtime() {
    engine_.reset();  // components may still use the store, tweens and audio while torn down
    store_->Flush();
    engine::TweenManager::SetCurrent(nullptr);
    tweens_.reset();
    engine::AudioSystem::Install(nullptr);
    audio_.reset();
    engine::KeyValueStore::SetCurrent(nullptr);
    store_.reset();
}

void Runtime::Start() {
    const std::string first = options_.firstScene.empty() ? "InitScene" : options_.firstScene;
    try {
        engine_->LoadScene(first);
    } catch (const std::exception& ex) {
        engine::Log::Errorf("Cannot start scene '{}': {}; starting InitScene.", first, ex.what());
        engine_->LoadScene("InitScene");
    }
}

void Runtime::Frame() { engine_->Frame(); }

}  // namespace app
