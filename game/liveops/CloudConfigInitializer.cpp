/*
 * Runs one coroutine that gets hold of a CloudConfigs, starts it and sets the two flags that
 * IsLoaded reads. A missing or destroyed CloudConfigs still leads to both flags, so it does not
 * hold up the boot.
 */
#include "game/liveops/CloudConfigInitializer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/liveops/CloudConfigs.h"

namespace game {

void CloudConfigInitializer::StartLoad(engine::Component&) {
    if (started_) return;
    started_ = true;
    StartRoutine(StartUpRoutine());
}

engine::Routine CloudConfigInitializer::StartUpRoutine() {
    engine::GameObject* object = engine::GameObject::Create("CloudConfigs");
    engine::DontDestroyOnLoad(object);
    CloudConfigs* configs = object->AddComponent<CloudConfigs>();
    // A CloudConfigs that already existed keeps its place; this one removed itself: wait for that one.
    if (!configs->IsAlive()) configs = CloudConfigs::Instance();
    if (configs) {
        configs->Initialize([] { engine::Log::Info("CloudConfigs: the cloud configuration is initialised"); });
        engine::Ref<CloudConfigs> ref(configs);
        // Polls Initialized instead of relying on the callback, because an instance that is
        // already starting ignores a new callback; a destroyed instance ends the wait as well.
        engine::WaitUntil initialised{[ref] { return !ref || ref->Initialized; }};
        co_await initialised;
    } else {
        engine::Log::Error("CloudConfigInitializer: no CloudConfigs could be created; going on without it.");
    }
    initialized_ = true;
    remoteConfigReady_ = true;
}

}  // namespace game
