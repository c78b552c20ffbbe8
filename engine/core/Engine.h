// engine/core/Engine.h — the engine instance: object world, scenes, routines and the frame loop.
//
// One Engine exists at a time (`Engine::Current()`); tests make their own. It owns every scene and
// object. Facilities that live above the core (physics, UI pointer routing, tweens, animation,
// rendering, audio, the key-value store) plug into the frame loop through `SetPhaseHook`; the
// order of the phases is fixed in `Engine::Frame()` (Engine.cpp), which is the one place to read it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Input.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class GameObject;
class Component;

enum class Phase {
    Input,         // after the engine latched its own input state: window events, pointer devices
    PhysicsStep,   // once per fixed step, after the components' FixedUpdate
    PointerEvents, // screen UI first, then 3D colliders
    Tweens,
    Animation,
    Audio,         // after LateUpdate: mixer parameters for this frame
    Render,
    FrameEnd,      // after destruction and scene swaps: flush the store
    Count
};

class Engine {
public:
    explicit Engine(std::unique_ptr<ClockSource> clock = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool Exists();

    // ---- The frame loop -------------------------------------------------------------------
    void Frame();
    void RunFrames(int count);
    // Runs frames until at least `seconds` of real (clock) time passed.
    void RunFor(double seconds);
    void SetPhaseHook(Phase phase, std::function<void()> hook);

    // ---- Time -----------------------------------------------------------------------------
    ClockSource& Clock() { return *clock_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale);
    float DeltaTime() const { return deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    double GameTime() const { return gameTime_; }
    double RealTime() const { return realTime_; }
    std::int64_t FrameCount() const { return frameCount_; }
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    Input& GetInput() { return input_; }

    // ---- Scenes ---------------------------------------------------------------------------
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Immediate: the new scene is built and live when this returns. Throws std::runtime_error
    // for an unknown name (callers report it as a failed load).
    void LoadScene(std::string_view name);
    // Asynchronous: one build stage per frame; throws for an unknown name.
    std::shared_ptr<const SceneLoad> LoadSceneAsync(std::string_view name);
    Scene& ActiveScene() { return *activeScene_; }
    Scene& PersistentScene() { return *persistentScene_; }
    Scene& PrefabScene() { return *prefabScene_; }
    // The scene that new root objects go to (the one being built during a load).
    Scene& TargetScene() { return buildingScene_ ? *buildingScene_ : *activeScene_; }

    // ---- Objects --------------------------------------------------------------------------
    // A prefab lives outside every scene and is never updated; Instantiate copies it.
    GameObject* CreatePrefab(std::string name);
    // Named prefabs (the editor's object templates): builders registered process-wide, each built
    // once per engine on first use. Unknown names give nullptr and an error in the log.
    using PrefabBuilder = std::function<void(GameObject& prefab)>;
    static void RegisterPrefabBuilder(std::string name, PrefabBuilder builder);
    static bool HasPrefabBuilder(std::string_view name);
    GameObject* GetPrefab(std::string_view name);
    // First object whose path from a root matches "a/b/c" (any object may start the path), in
    // hierarchy order over the active scene, then the persistent one.
    GameObject* Find(std::string_view path) const;
    // Every live root: active scene first, then persistent objects.
    std::vector<GameObject*> Roots() const;
    std::size_t ObjectCount() const;

    // ---- Application events ---------------------------------------------------------------
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();
    // Runs after every component heard that the application lost focus or went to the
    // background, before anything else happens: a phone may freeze or kill the process right
    // then, so the runtime commits the store here rather than at the end of the next frame.
    void SetLeaveHook(std::function<void()> hook) { leaveHook_ = std::move(hook); }
    bool QuitRequested() const { return quitRequested_; }
    // Another full-screen activity covers the game (an advertisement), as a phone covers an app:
    // on the change the application loses (or regains) focus, and while covered its game time
    // stands still (scaled delta 0, no physics steps). Real time runs on, so the covering
    // activity's own timers still work.
    void SetCovered(bool covered);
    bool IsCovered() const { return covered_; }
    void RequestQuit() { quitRequested_ = true; }

    // ---- Internals used by GameObject, Component and routines ------------------------------
    void OnObjectActivated(GameObject& object);
    void OnObjectDeactivated(GameObject& object);
    void WakeComponent(Component& c);           // Awake/OnEnable as activity allows
    void SetComponentEnabled(Component& c, bool enabled);
    void QueueDestroy(GameObject& object);
    void QueueDestroy(Component& component);
    GameObject* InstantiateCopy(const GameObject& original, GameObject* parent);
    void MakePersistent(GameObject& object);
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutines(const Component& owner);
    bool IsRoutineRunning(RoutineHandle handle) const;

private:
    struct RoutineSlot;
    void AdvanceTime();
    void RunStartAndUpdate();
    void RunFixedUpdates();
    // FixedUpdate, Update or LateUpdate of every started component, each guarded; `call` makes
    // the hook's call (a plain virtual call: this loop runs for every component of every frame).
    template <class Call>
    void RunStarted(const char* hook, int list, Call call);
    // The hooks of a component on its way out: routines stop, then OnDisable, then OnDestroy.
    void TearDown(Component& c);
    void RunLateUpdate();
    void ResumeRoutines(bool endOfFrame);
    // Resumes the routine to its next wait; a finished, stopped or failed one (logged) is released.
    void RunRoutineStep(RoutineSlot& slot, RoutineHandle handle, const Component& owner);
    void ProcessDestruction();
    void ProcessSceneLoad();
    void SwapInScene(std::unique_ptr<Scene> scene);
    void RunHook(Phase phase) {
        auto& hook = hooks_[static_cast<std::size_t>(phase)];
        if (hook) hook();
    }
    void DisableSubtree(GameObject& object);
    void EnableSubtree(GameObject& object);
    void DestroyNow(GameObject& object);
    void RegisterUpdate(Component& c);
    void UnregisterUpdate(Component& c);
    void CompactLists();  // drops the places of components that left the per-frame lists
    void MarkDeadRecursive(GameObject& object);
    template <class F>
    void ForEachLiveComponent(F&& f);

    std::unique_ptr<ClockSource> clock_;
    Input input_;
    std::array<std::function<void()>, static_cast<std::size_t>(Phase::Count)> hooks_;
    std::function<void()> leaveHook_;

    float timeScale_ = 1.0f;
    float deltaTime_ = 0.0f, unscaledDeltaTime_ = 0.0f;
    double gameTime_ = 0.0, realTime_ = 0.0, lastClockSeconds_ = 0.0;
    double fixedAccumulator_ = 0.0;
    std::int64_t frameCount_ = 0;
    int targetFrameRate_ = 60;
    bool quitRequested_ = false;
    bool covered_ = false;

    std::unordered_map<std::string, SceneBuilder> sceneBuilders_;
    std::unordered_map<std::string, HandleId> builtPrefabs_;
    std::unique_ptr<Scene> activeScene_, persistentScene_, prefabScene_;
    std::vector<std::unique_ptr<Scene>> retiredScenes_;  // swapped out; freed with their roots
    // Asynchronous load in progress.
    std::unique_ptr<Scene> loadingScene_;
    Scene* buildingScene_ = nullptr;
    std::vector<std::function<void()>> loadingStages_;
    std::size_t loadingStageIndex_ = 0;
    std::shared_ptr<SceneLoad> loadingState_;

    // Enabled and active components, each list in the order they were enabled; null where one
    // left until the end of the frame. `toStart_` holds those not yet started; `hookLists_` those
    // that may have FixedUpdate, Update and LateUpdate (one found without a hook leaves its list,
    // so a frame visits only the components that do something in it).
    std::vector<Component*> toStart_;
    std::vector<Component*> hookLists_[3];
    // Per list (toStart_, then hookLists_), the lowest place left since the last compaction, or
    // SIZE_MAX: the places before it are still dense and numbered, so compaction starts there.
    std::size_t firstHole_[4] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;

    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    std::vector<std::uint32_t> freeRoutineSlots_;
};

}  // namespace engine
