/*
 * Builds one complete game around an engine, runs it frame by frame and takes it down again. The
 * constructor creates the services, publishes each through a process-wide current pointer and
 * hooks audio and saving into the engine's phases; Start then loads the first scene, and each
 * Frame call handles window events and display pacing before the engine's own frame. Headless runs
 * swap in a simulated clock, silent audio and undrawn frames, with an offscreen renderer made on
 * the first screenshot. The current pointers do not own anything, so the destructor's order
 * matters: engine first, then each pointer cleared before its service is freed.
 */
#include "app/Runtime.h"

#include "app/WindowEvents.h"

#include <string_view>

#include <glm/vec2.hpp>

#include "content/Scenes.h"
#include "content/cache/GeneratedAssets.h"
#include "content/screens/RatingDialog.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Assets.h"
#include "engine/core/Device.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/NetworkReachability.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPhase.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Rendering.h"
#include "engine/ui/Screen.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/boot/Initializer.h"
#include "game/liveops/ABTestVariables.h"
#include "game/liveops/NotificationManager.h"
#include "game/mining/DeveloperSettings.h"
#include "game/mining/LevelManager.h"
#include "game/screens/EffectPanel.h"
#include "game/screens/PageOfflineEarning.h"
#include "platform/ads/LocalAdBidder.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/attribution/AttributionSdk.h"
#include "platform/cloudanalytics/CloudAnalytics.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "platform/haptics/HapticsDevice.h"
#include "platform/notifications/LocalNotifications.h"
#include "platform/rating/RatingPrompt.h"
#include "platform/social/SocialSdk.h"
#include "sdk/consent/LocalisationUtils.h"
#include "sdk/mediation/MediationModules.h"
#include "sdk/modules/LMSettingsAsset.h"
#include "sdk/modules/SdkModules.h"
#include "sdk/remoteconfig/LMRemoteConfigSettings.h"

namespace app {

namespace {
// Clears the SDK's service addresses: the consent flow and the A/B-test client then take their
// offline paths in the next frame, with no socket involved.
void useNoOutsideServices() {
    // Starts from a copy of the loaded settings, so that every field but the cleared address keeps
    // its value. The changed copy replaces the asset for the whole process until the destructor
    // takes it out.
    auto consent = std::make_unique<sdk::LMConsentSettings>(
        engine::Assets::LoadSettings<sdk::LMConsentSettings>(sdk::LMConsentSettings::ResourcesPath));
    consent->geolocationBaseUrl.clear();
    sdk::LMSettingsAsset<sdk::LMConsentSettings>::Set(std::move(consent));
    auto remote = std::make_unique<sdk::LMRemoteConfigSettings>(
        engine::Assets::LoadSettings<sdk::LMRemoteConfigSettings>(sdk::LMRemoteConfigSettings::ResourcesPath));
    remote->abTestBaseUrl.clear();
    sdk::LMSettingsAsset<sdk::LMRemoteConfigSettings>::Set(std::move(remote));
}

glm::ivec2 HeadlessScreenSize(const Options& options) {
    // Both sides must be set; one alone falls back to the default size.
    if (options.windowWidth > 0 && options.windowHeight > 0) return {options.windowWidth, options.windowHeight};
    return engine::Screen::kDefaultSize;
}
}  // namespace

// Splits at the first x or X, so "1080x2400" gives "1080" and "2400". Width and height are written
// only when both halves are valid; on failure the caller's values stay as they were.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find_first_of("xX");
    // Rejects a missing separator and an empty side, as in "x2400" or "1080x".
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto side = [](std::string_view digits, int& out) {
        // At most four digits keeps the value at 9999 or less, so the sum below cannot overflow
        // before the range test.
        if (digits.empty() || digits.size() > 4) return false;
        int value = 0;
        for (char c : digits) {
            // Signs, spaces and a second separator fail here: "10x20x30" leaves "20x30" as its
            // height.
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 8192) return false;
        out = value;
        return true;
    };
    int w = 0, h = 0;
    const std::string_view all(text);
    if (!side(all.substr(0, x), w) || !side(all.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

Runtime::Runtime(Options options)
    : options_(std::move(options)), started_(LoadingPictures::Clock::now()), loadingPictures_(started_) {
    // Comes before the cache and the store, which both build their paths from this folder.
    if (!options_.dataDir.empty()) engine::Device::SetPersistentDataPath(options_.dataDir);
    // Without a seed the generator is left alone, so a run can be repeated only when one is given.
    if (options_.seed) engine::Random::Seed(*options_.seed);
#ifdef GRAVELORN_DEVELOPER
    game::DeveloperSettings::enabled = true;
#else
    game::DeveloperSettings::enabled = options_.developer;
#endif

    // A fresh process state: these are process-wide in the game, but tests run several games.
    framework::Initializer::ResetProcessState();
    framework::AppCoreSettings::SetInstance(nullptr);
    sdk::ResetSdkProcessState();
    sdk::ResetMediationProcessState();
    // Runs after the SDK reset, so that reset cannot undo the cleared addresses.
    if (options_.offline) useNoOutsideServices();
    game::ABTestVariables::ResetProcessState();
    game::NotificationManager::ResetProcessState();
    game::EffectPanel::ResetProcessState();
    game::PageOfflineEarning::ResetProcessState();
    game::LastTimeInGameKeeper::ResetProcessState();

    if (options_.assetCache) {
        // Without the cache option both members stay null, and resetting them in the destructor
        // does nothing.
        assetCache_ = std::make_unique<engine::AssetCache>(engine::Device::PersistentDataPath() / "cache",
                                                           content::GeneratedAssetsKey());
        // Put in place before the warm-up starts, so the warm-up already finds the cache.
        assetCacheScope_ = std::make_unique<engine::AssetCache::Scope>(assetCache_.get());
    }
    // The atlas and the sounds are made or read side by side while the window opens.
    assetWarmUp_ = std::make_unique<content::AssetWarmUp>();

    store_ = std::make_unique<engine::KeyValueStore>();
    store_->Open(engine::Device::PersistentDataPath() / "prefs.sqlite");
    // Published only once it is open, and ahead of the services and scenes that may look for it.
    engine::KeyValueStore::SetCurrent(store_.get());

    tweens_ = std::make_unique<engine::TweenManager>();
    engine::TweenManager::SetCurrent(tweens_.get());

    audio_ = std::make_unique<engine::AudioSystem>(options_.headless ? engine::AudioOutputKind::Null
                                                                      : engine::AudioOutputKind::Sdl);
    engine::AudioSystem::Install(audio_.get());

    // From here on each service follows one pattern: this object owns it, and SetCurrent hands out
    // a plain pointer. A service added here needs its matching clear and reset in the destructor.
    adNetwork_ = std::make_unique<platform::LocalAdNetwork>();
    platform::AdNetwork::SetCurrent(adNetwork_.get());
    adBidder_ = std::make_unique<platform::LocalAdBidder>();
    platform::AdBidder::SetCurrent(adBidder_.get());
    gameAnalytics_ = std::make_unique<platform::FileGameAnalytics>();
    platform::GameAnalytics::SetCurrent(gameAnalytics_.get());
    socialSdk_ = std::make_unique<platform::LocalSocialSdk>();
    platform::SocialSdk::SetCurrent(socialSdk_.get());
    cloudAnalytics_ = std::make_unique<platform::FileCloudAnalytics>();
    platform::CloudAnalytics::SetCurrent(cloudAnalytics_.get());
    notifications_ = std::make_unique<platform::DesktopLocalNotifications>();
    platform::LocalNotifications::SetCurrent(notifications_.get());
    attribution_ = std::make_unique<platform::DesktopAttributionSdk>();
    platform::AttributionSdk::SetCurrent(attribution_.get());
    ratingPrompt_ = std::make_unique<platform::LocalRatingPrompt>();
    ratingPrompt_->dialogBuilder = &content::BuildRatingDialog;  // drawn in the game's UI kit
    // Nobody answers a dialog in a headless run; the automation `rating` command can change that.
    if (options_.headless) ratingPrompt_->viewer = platform::RatingViewer::NotNow;
    platform::RatingPrompt::SetCurrent(ratingPrompt_.get());
    // A headless run has no player holding a game controller: its patterns are recorded and
    // nothing rumbles (looking for controllers at every strike would poll the system each time).
    if (options_.headless && !platform::HapticsDevice::HasInstalled()) {
        // A device installed beforehand, by a test for example, is left in place; haptics_ then
        // stays null and the destructor does not remove what this object did not install.
        haptics_ = std::make_unique<platform::RecordingHapticsDevice>(false);
        platform::HapticsDevice::SetCurrent(haptics_.get());
    }

    // A headless run is deterministic: it does not hang on the host's network link.
    engine::DeviceNetwork::SetOverride(options_.headless ? std::optional(engine::NetworkReachability::ReachableViaLocalAreaNetwork)
                                                         : std::nullopt);
    std::unique_ptr<engine::ClockSource> clock;
    if (options_.headless) {
        auto sim = std::make_unique<engine::SimulatedClock>();
        // The plain pointer is taken before the move, because ownership passes to the engine. It
        // must not be used after the engine is gone.
        simulatedClock_ = sim.get();
        clock = std::move(sim);
    } else {
        clock = std::make_unique<engine::SystemClock>();
    }
    engine_ = std::make_unique<engine::Engine>(std::move(clock));

    if (!options_.headless) {
        engine::WindowOptions windowOptions;
        // With either side missing, the window keeps the default size of WindowOptions.
        if (options_.windowWidth > 0 && options_.windowHeight > 0) {
            windowOptions.width = options_.windowWidth;
            windowOptions.height = options_.windowHeight;
        }
        windowOptions.fullscreen = options_.fullscreen;
        windowOptions.vsync = options_.vsync;
        window_ = engine::Window::Create(windowOptions);
        if (!window_) engine::Log::Error("No window could be opened; the game runs without a picture.");
    }
    engine::GlRendererOptions rendererOptions;
    rendererOptions.renderScale = options_.renderScale;
    // The window is null in a headless run or when none could be opened, and the renderer is
    // created all the same.
    renderer_ = engine::CreateRenderer(window_.get(), rendererOptions);
    // With no window to give a size, the layout takes it from the options; this also covers a
    // windowed start whose window failed to open.
    if (!window_) engine::Screen::SetSize(HeadlessScreenSize(options_));

    engine::Engine& e = *engine_;
    engine::InstallPhysics(e);
    engine::InstallEventSystem(e);
    engine::InstallAnimation(e);
    // Headless frames skip their picture; Screenshot draws one on request.
    engine::InstallRendering(e, *renderer_, window_.get()).picturesUnseen = options_.headless;
    engine::InstallTweenPhase(e, tweens_.get());
    // Uses the unscaled frame time, so a change of the game's time scale does not slow or stop the
    // sound. This hook and the two below capture this object, which is why the engine must be
    // destroyed before the audio and the store.
    e.SetPhaseHook(engine::Phase::Audio, [this] { audio_->Advance(engine_->UnscaledDeltaTime()); });
    e.SetPhaseHook(engine::Phase::FrameEnd, [this] { store_->Flush(); });
    // Saves on leaving as well, since the process may not get another frame afterwards.
    e.SetLeaveHook([this] { store_->Flush(); });

    // Must be done before Start, which loads scenes by name.
    content::RegisterAll(e);
}

Runtime::~Runtime() {
    // The warm-up goes first, while the cache and its scope, released near the end, still exist.
    assetWarmUp_.reset();
    engine_.reset();  // components may still use the store, tweens and audio while torn down
    shotRenderer_.reset();  // renderers before their window
    renderer_.reset();
    window_.reset();
    // Flushed after the engine is gone, so that values stored by components during their teardown
    // are kept too.
    store_->Flush();
    // The pointer is cleared before the object is freed, here and for each service below, so that
    // nobody can fetch a dangling one in between.
    engine::TweenManager::SetCurrent(nullptr);
    tweens_.reset();
    engine::AudioSystem::Install(nullptr);
    audio_.reset();
    if (haptics_) {
        platform::HapticsDevice::SetCurrent(nullptr);
        haptics_.reset();
    }
    platform::RatingPrompt::SetCurrent(nullptr);
    ratingPrompt_.reset();
    platform::AttributionSdk::SetCurrent(nullptr);
    attribution_.reset();
    platform::LocalNotifications::SetCurrent(nullptr);
    notifications_.reset();
    platform::CloudAnalytics::SetCurrent(nullptr);
    cloudAnalytics_.reset();
    platform::SocialSdk::SetCurrent(nullptr);
    socialSdk_.reset();
    platform::GameAnalytics::SetCurrent(nullptr);
    gameAnalytics_.reset();
    platform::AdBidder::SetCurrent(nullptr);
    adBidder_.reset();
    platform::AdNetwork::SetCurrent(nullptr);
    adNetwork_.reset();
    engine::KeyValueStore::SetCurrent(nullptr);
    store_.reset();
    // The scope refers to the cache and so has to end before it.
    assetCacheScope_.reset();
    assetCache_.reset();
    if (options_.offline) {  // the next game reads the shipped settings again
        sdk::LMSettingsAsset<sdk::LMConsentSettings>::Set(nullptr);
        sdk::LMSettingsAsset<sdk::LMRemoteConfigSettings>::Set(nullptr);
    }
}

void Runtime::Start() {
    const std::string first = options_.firstScene.empty() ? "InitScene" : options_.firstScene;
    try {
        // A scene name from the command line may be wrong; the failure is logged and the normal
        // boot takes over. An exception from that second load is not caught here and reaches the
        // caller.
        engine_->LoadScene(first);
    } catch (const std::exception& ex) {
        engine::Log::Errorf("Cannot start scene '{}': {}; starting InitScene.", first, ex.what());
        engine_->LoadScene("InitScene");
    }
}

bool Runtime::SwapPacesFrames() const {
    // False hands the pacing to the loop's own timer, so a headless run or a refused vsync does
    // not spin unchecked in a windowed loop.
    if (!window_ || window_->IsHeadless() || !window_->VsyncActive()) return false;
    // A minimised or hidden window's swap may return at once: the loop paces itself then.
    return !window_->IsMinimized();
}

// Can be asked from the first frame on: a missing scene, manager, block group or button just gives
// false. The buy button has to be active along with all its parents, so a level still hidden
// behind its setup does not count.
bool Runtime::LevelInteractive() {
    if (engine_->ActiveScene().Name() != "Level") return false;
    const game::LevelManager* level = game::LevelManager::Instance();
    if (!level || !level->CurrentBlocksGroup()) return false;
    const engine::GameObject* buy = engine_->Find("UI/HUD/BuyButton");
    return buy && buy->ActiveInHierarchy();
}

void Runtime::Frame() {
    // A screenshot in a headless run leaves an offscreen window in window_, so testing for null
    // alone would not be enough here.
    if (window_ && !window_->IsHeadless()) {
        PumpWindowEvents(*engine_, *window_);
        if (options_.vsync) {
            // Every Nth refresh of a display faster than the game's frame rate, so frames stay
            // evenly spaced instead of a timer and the display taking turns (the game sets its
            // rate after the window opens; the window may move to another display).
            const int fps = engine_->TargetFrameRate() > 0 ? engine_->TargetFrameRate() : 60;
            const int interval = engine::VsyncInterval(window_->RefreshRate(), fps);
            if (interval != swapInterval_) {
                // Remembered even when the window refuses it, so the call and its warning come
                // once per change and not in every frame.
                swapInterval_ = interval;
                if (!window_->SetSwapInterval(interval))
                    engine::Log::Warningf("Window: vsync every {} refreshes refused; the loop paces the frames", interval);
            }
        }
        // The loading screen's frames: unpaced, drawn only when a picture could be seen (see
        // LoadingPictures.h). The rasteriser is asked only while the loading screen shows.
        const auto now = LoadingPictures::Clock::now();
        // The time bound is tested here as well as in Next, so that a boot scene that stays open
        // longer stops querying the display and the rasteriser.
        const bool loading = engine_->ActiveScene().Name() == "InitScene" &&
                             now - started_ < LoadingPictures::kUnpacedFor;
        const int refreshHz = loading ? window_->RefreshRate() : 0;
        // An unknown refresh rate counts as 60 Hz, an interval of 16666 microseconds. Outside the
        // loading screen the interval has no effect, as Next returns its defaults.
        const LoadingPictures::Frame frame =
            loadingPictures_.Next(now, loading, loading && renderer_->StillDrawing(),
                                  std::chrono::microseconds(1'000'000 / (refreshHz > 0 ? refreshHz : 60)));
        loadingUnpaced_ = frame.unpaced;
        // Set in every windowed frame, so a picture skipped in one frame does not keep later ones
        // from being drawn.
        if (auto* system = engine::RenderSystem::Current()) system->picturesUnseen = !frame.draw;
    }
    engine_->Frame();
}

// The first call does the work and later ones return at once, so components get the quit message a
// single time. The flush comes last to save what they store in reply.
void Runtime::Quit() {
    if (quitSent_) return;
    quitSent_ = true;
    engine_->SendApplicationQuit();
    engine_->RequestQuit();
    store_->Flush();
}

// Returns false with the reason in error when no offscreen context can be made or the file cannot
// be written.
bool Runtime::Screenshot(const std::filesystem::path& path, std::string& error) {
    // A headless run has no renderer to read a picture from, so null leads to the offscreen one.
    engine::Renderer* target = options_.headless ? nullptr : renderer_.get();
    if (!target) {
        // Made on the first request and kept, so later screenshots reuse the same context and runs
        // that take none do not pay for it.
        if (!shotRenderer_) {
            engine::WindowOptions offscreen;
            offscreen.headless = true;
            offscreen.width = HeadlessScreenSize(options_).x;
            offscreen.height = HeadlessScreenSize(options_).y;
            window_ = engine::Window::Create(offscreen);
            engine::GlRendererOptions rendererOptions;
            rendererOptions.renderScale = options_.renderScale;
            if (window_) shotRenderer_ = engine::CreateGlRenderer(*window_, rendererOptions);
            if (!shotRenderer_) {
                // Dropping the window as well puts everything back, so the next request tries
                // again from the start.
                window_.reset();
                error = "no OpenGL context for screenshots (set SDL_VIDEODRIVER=offscreen)";
                return false;
            }
        }
        target = shotRenderer_.get();
    }
    // Draw the current state once into the target, then go back to the per-frame renderer.
    if (target == shotRenderer_.get()) {
        // Rendering is switched to the offscreen target for one picture and then back. The second
        // install has to set picturesUnseen again, or later headless frames would no longer be
        // marked as unseen.
        engine::InstallRendering(*engine_, *target, window_.get()).RenderFrame();
        engine::InstallRendering(*engine_, *renderer_).picturesUnseen = options_.headless;
    } else if (auto* system = engine::RenderSystem::Current()) {
        // The next windowed Frame sets this flag anew, so it needs no restoring here.
        system->picturesUnseen = false;  // a picture was asked for: it is drawn
        system->RenderFrame();
    }
    std::error_code ec;
    // An error in making the folder is not reported on its own; it shows as the failed write
    // below.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (!target->Screenshot(path.string())) {
        error = "the picture could not be written to " + path.string();
        return false;
    }
    return true;
}

}  // namespace app
