// framework/scenes/SceneManager.h — the scene service: every scene change goes through it.
//
// Changes are immediate or asynchronous; three events tell listeners that a load started,
// progressed (a 0..1 fraction, once per frame while loading) and ended with a result. A newer
// request interrupts an asynchronous load still in progress.
#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "framework/scenes/SceneName.h"

namespace engine {
class GameObject;
}

namespace framework {

class ISceneManager {
public:
    virtual ~ISceneManager() = default;
    virtual SceneName CurrentScene() const = 0;
    virtual void ChangeScene(SceneName sceneName, bool async) = 0;
    // Rejects a text that names no scene with an error, before anything is raised or loaded.
    virtual void ChangeScene(std::string_view sceneName, bool async) = 0;

    engine::Event<SceneName> OnSceneLoadStartedEvent;
    engine::Event<float> OnSceneLoadPercentChangedEvent;
    engine::Event<LoadSceneResult, SceneName> OnSceneLoadEndedEvent;
};

class SceneManager : public engine::Component, public ISceneManager {
public:
    static ISceneManager* Instance() { return instance_.Get(); }

    SceneName CurrentScene() const override;
    void ChangeScene(SceneName sceneName, bool async) override;
    void ChangeScene(std::string_view sceneName, bool async) override;
    bool IsLoading() const;

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    engine::Routine LoadRoutine(SceneName sceneName);

    engine::RoutineHandle _loadRoutine;
    static engine::Ref<SceneManager> instance_;
};

// Chooses the first scene at boot when the settings ask for a rule.
class BaseSceneLoadCondition : public engine::Component {
public:
    virtual SceneName GetSceneName() const = 0;
};

// Picks "Level_<n>" style scenes by level number; this game's scenes are not named that way.
class FirstSceneLoadExampleCondition : public BaseSceneLoadCondition {
public:
    int currentLevelInLevelManager = 0;
    std::string sceneNameStartsWith = "Level_";
    int offset = 0;
    int totalLevelsCount = 10;

    std::string SceneText() const;
    // Logs an error and gives InitScene when the text names no scene.
    SceneName GetSceneName() const override;
};

// A screen button that changes the scene; `blockUIPanel` covers the screen while it loads.
class LoadSceneButton : public engine::Component {
public:
    SceneName sceneLoad = SceneName::Level;
    engine::Ref<engine::GameObject> blockUIPanel;
    void LoadLevel();
};

class LoadVillageSceneButton_ABTest : public engine::Component {
public:
    engine::Ref<engine::GameObject> blockUIPanel;
    void LoadLevel();
};

}  // namespace framework
