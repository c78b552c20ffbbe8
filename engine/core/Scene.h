// engine/core/Scene.h — scenes: builders registered by name, loaded at once or over frames.
//
// A scene's content is made in code by its builder. A builder may split its work into stages
// (`SceneBuild::Then`); an asynchronous load runs one stage per frame, reports progress 0..1 and
// activates the scene at the end of the frame of its last stage. Objects made while a scene is
// building are not live: they wake (Awake, OnEnable) when the scene activates. Loading replaces
// every non-persistent object.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    const std::string& Name() const { return name_; }
    bool IsLive() const { return live_; }
    std::size_t RootCount() const { return roots_.size(); }
    GameObject* Root(std::size_t i) const { return roots_[i].get(); }

private:
    friend class Engine;
    friend class GameObject;
    std::string name_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

class SceneBuild {
public:
    // Adds a stage that runs after the current ones (the next frame, when loading asynchronously).
    void Then(std::function<void()> stage) { stages_.push_back(std::move(stage)); }

private:
    friend class Engine;
    std::vector<std::function<void()>> stages_;
};

using SceneBuilder = std::function<void(SceneBuild&)>;

// State of an asynchronous load, shared with whoever asked for it.
struct SceneLoad {
    std::string sceneName;
    bool isDone = false;
    bool cancelled = false;
    float progress = 0.0f;  // 0..1
};

}  // namespace engine
