/*
 * Carries out scene changes and reports them through the started, progress and ended events. An
 * immediate change loads inside the call; an asynchronous one runs as a routine that polls the
 * engine's load once per frame. The handle in _loadRoutine is the shared state: IsLoading asks the
 * engine about it, and a new request uses it to stop a routine still running before raising its
 * own start. The load buttons go through the same service, while the first-scene rule only
 * computes a scene name.
 */
#include "framework/scenes/SceneManager.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace framework {

engine::Ref<SceneManager> SceneManager::instance_;

void SceneManager::Awake() {
    // A second instance removes its own object and leaves the registered one in place.
    if (SceneManager* existing = instance_.Get(); existing && existing != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    // The object has to outlive the scene it was created in, because the routine that follows a
    // load runs on it.
    engine::DontDestroyOnLoad(gameObject());
}

SceneName SceneManager::CurrentScene() const {
    const std::string& name = engine::Engine::Current().ActiveScene().Name();
    if (auto scene = ParseSceneName(name)) return *scene;
    engine::Log::Errorf("The active scene '{}' is not one of the game's scenes.", name);
    return SceneName::InitScene;
}

bool SceneManager::IsLoading() const { return engine::Engine::Current().IsRoutineRunning(_loadRoutine); }

void SceneManager::ChangeScene(std::string_view sceneName, bool async) {
    auto scene = ParseSceneName(sceneName);
    if (!scene) {
        engine::Log::Errorf("ChangeScene: '{}' is not one of the game's scenes.", sceneName);
        return;
    }
    ChangeScene(*scene, async);
}

void SceneManager::ChangeScene(SceneName sceneName, bool async) {
    if (IsLoading()) {
        // Stopped before the event goes out, so the old routine can raise no further progress or
        // end after its Interrupted.
        StopRoutine(_loadRoutine);
        _loadRoutine = {};
        OnSceneLoadEndedEvent.Raise(LoadSceneResult::Interrupted, sceneName);
    }
    OnSceneLoadStartedEvent.Raise(sceneName);
    if (async) {
        _loadRoutine = StartRoutine(LoadRoutine(sceneName));
        return;
    }
    try {
        engine::Engine::Current().LoadScene(ToString(sceneName));
    } catch (const std::exception& e) {
        // A failed load arrives as an exception; it is turned into a Failed result so that
        // listeners who saw the start also get an end.
        engine::Log::Errorf("Loading scene {} failed: {}", ToString(sceneName), e.what());
        OnSceneLoadEndedEvent.Raise(LoadSceneResult::Failed, sceneName);
        return;
    }
    OnSceneLoadEndedEvent.Raise(LoadSceneResult::Success, sceneName);
}

engine::Routine SceneManager::LoadRoutine(SceneName sceneName) {
    // Shared ownership keeps the load's state readable across the frames this routine waits.
    std::shared_ptr<const engine::SceneLoad> load;
    try {
        load = engine::Engine::Current().LoadSceneAsync(ToString(sceneName));
    } catch (const std::exception& e) {
        engine::Log::Errorf("Loading scene {} failed: {}", ToString(sceneName), e.what());
        _loadRoutine = {};
        OnSceneLoadEndedEvent.Raise(LoadSceneResult::Failed, sceneName);
        co_return;
    }
    for (;;) {
        if (load->isDone) {
            // Cleared before the event because this routine is still running: a listener that
            // calls ChangeScene from the event would otherwise find a load in progress and stop
            // the routine it is being called from.
            _loadRoutine = {};
            OnSceneLoadEndedEvent.Raise(LoadSceneResult::Success, sceneName);
            co_return;
        }
        if (load->cancelled) {  // replaced by a load that did not come through this service
            _loadRoutine = {};
            OnSceneLoadEndedEvent.Raise(LoadSceneResult::Interrupted, sceneName);
            co_return;
        }
        // Reached only while the load is neither done nor cancelled, so a load that is done at the
        // first look raises no progress at all.
        OnSceneLoadPercentChangedEvent.Raise(load->progress);
        co_await engine::NextFrame{};
    }
}

void SceneManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["loading"] = IsLoading();
}

std::string FirstSceneLoadExampleCondition::SceneText() const {
    // Level numbers wrap around: with 10 levels and offset 1, level 23 gives 3 and the text
    // "Level_4", and level 10 gives "Level_1". A total of 0 turns wrapping off and avoids a modulo
    // by zero.
    int n = totalLevelsCount == 0 ? currentLevelInLevelManager : currentLevelInLevelManager % totalLevelsCount;
    return fmt::format("{}{}", sceneNameStartsWith, n + offset);
}

SceneName FirstSceneLoadExampleCondition::GetSceneName() const {
    const std::string text = SceneText();
    if (auto scene = ParseSceneName(text)) return *scene;
    engine::Log::Errorf("First-scene rule: '{}' is not one of the game's scenes.", text);
    return SceneName::InitScene;
}

void LoadSceneButton::LoadLevel() {
    // Asynchronous, so the panel activated below can cover the screen during the load.
    if (ISceneManager* scenes = SceneManager::Instance()) scenes->ChangeScene(sceneLoad, true);
    if (auto* panel = blockUIPanel.Get()) panel->SetActive(true);
}

void LoadVillageSceneButton_ABTest::LoadLevel() {
    if (ISceneManager* scenes = SceneManager::Instance()) scenes->ChangeScene(SceneName::VillageLevel, true);
    if (auto* panel = blockUIPanel.Get()) panel->SetActive(true);
}

}  // namespace framework
