/*
 * Boots the game in two stages. Awake creates the framework's services synchronously in table
 * order, then LoadRoutine starts the loadable services, polls them once per frame and finally asks
 * the scene service for the first scene. A static flag lets only the first boot component do this.
 */
#include "framework/boot/Initializer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/boot/ServiceInitializer.h"
#include "framework/scenes/SceneManager.h"

namespace framework {

bool Initializer::isInitialized = false;

void Initializer::Awake() {
    if (isInitialized) {  // the first scene was entered again
        gameObject()->SetActive(false);
        engine::Destroy(gameObject());
        return;
    }
    Initialize();
}

void Initializer::Initialize() {
    // Loads the settings before the service switches below read them.
    AppCoreSettings::Instance();
    isInitialized = true;
    engine::Engine::Current().SetTargetFrameRate(60);
    for (const ServiceEntry& service : Services()) {
        if (service.enabled && !service.enabled()) continue;
        // Each service gets its own object, and the component is added before the next entry is
        // handled, so later services can rely on earlier ones.
        service.add(*engine::GameObject::Create(service.name));
    }
    StartRoutine(LoadRoutine());
}

engine::Routine Initializer::LoadRoutine() {
    const AppCoreSettings& settings = AppCoreSettings::Instance();
    engine::Engine& eng = engine::Engine::Current();

    // Start every listed service in the same frame, before any is polled.
    std::vector<engine::Ref<ServiceInitializer>> pending;
    for (const std::string& name : settings.initialization.serviceInitializers) {
        if (name.empty()) continue;
        engine::GameObject* prefab = eng.GetPrefab(name);
        if (!prefab) continue;  // GetPrefab logged it
        engine::GameObject* copy = engine::Instantiate(prefab);
        auto* service = copy ? copy->GetComponent<ServiceInitializer>() : nullptr;
        if (!service) {
            engine::Log::Errorf("Boot: the template '{}' holds no loadable service.", name);
            continue;
        }
        // Held as a Ref, not a raw pointer, because the wait spans frames in which the object
        // could be destroyed.
        pending.emplace_back(service);
        service->StartLoad(*this);
    }

    std::size_t pendingCount = pending.size();
    while (pendingCount > 0) {
        // The index advances only when nothing is erased, since erasing moves the next service
        // into the same slot. With A, B and C pending and A and C loaded, A goes at 0, B stays at
        // 0, and C goes at 1.
        for (std::size_t i = 0; i < pending.size();) {
            ServiceInitializer* service = pending[i].Get();
            if (service && service->IsLoaded()) {
                // The object is fetched first because the component may be destroyed on the next
                // line.
                engine::GameObject* object = service->gameObject();
                if (service->DestroyScriptInstance()) engine::Destroy(service);
                if (service->DestroyObjectInstance()) engine::Destroy(object);
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
                --pendingCount;
            } else {
                ++i;
            }
        }
        // This also runs after the last service has finished, so the scene change comes a frame
        // step later. With no services the loop is skipped and nothing is awaited.
        co_await engine::EndOfFrame{};
    }

    const auto& scenes = settings.sceneManagement;
    SceneName first = scenes.firstSceneToLoad;
    if (scenes.firstSceneConditionEnabled) {
        engine::GameObject* rule = eng.GetPrefab(scenes.firstSceneLoadCondition);
        auto* condition = rule ? rule->GetComponent<BaseSceneLoadCondition>() : nullptr;
        if (condition) {
            // The rule's answer replaces the configured scene; without a usable rule the
            // configured one stands.
            first = condition->GetSceneName();
        } else {
            engine::Log::Errorf("Boot: the first-scene rule '{}' is missing.", scenes.firstSceneLoadCondition);
        }
    }
    // The boot's own scene would only boot again, for ever: the game starts in its first level.
    if (first == SceneName::InitScene) {
        engine::Log::Error("Boot: the first scene to load is the boot scene itself; loading Level instead.");
        first = SceneName::Level;
    }
    if (ISceneManager* sceneManager = SceneManager::Instance()) {
        sceneManager->ChangeScene(first, true);
    } else {
        engine::Log::Error("Boot: no scene service exists; the first scene cannot be loaded.");
    }
}

void PersistAcrossScenes::Awake() { engine::DontDestroyOnLoad(gameObject()); }

}  // namespace framework
