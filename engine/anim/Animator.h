// engine/anim/Animator.h — the Animator component, the receiver interface for animation events,
// and the per-engine system that steps every animator.
//
// Contents: AnimationEventReceiver, AnimatorStateInfo, AnimatorUpdateMode, Animator,
// AnimationSystem, InstallAnimation.
//
// An animator plays its controller's states on its own object and the children its clips name.
// Each update (once per frame in Phase::Animation, after tweens; scaled time unless
// `updateMode` says unscaled) it advances the state time by dt × speed × state speed (× the state's
// speed parameter), fires the events it passed, starts the first transition whose conditions hold,
// and writes the pose (blending the two states during a cross-fade).
//
// Events: every event whose normalised time lies in the stretch of the clip covered by this update
// fires once, even when a long frame skips over it, and once per loop cycle on looping clips (a
// frame that covers three cycles fires it three times). An event at 0 fires when the state starts.
// Listeners: `OnEvent` on the animator, and every enabled component on the animator's object that
// implements AnimationEventReceiver. A listener may change the animator (Play, SetTrigger) or
// destroy the object; the events left in that update are then dropped.
//
// Parameters are set by name or by id (StringToHash). An unknown name is logged once per
// animator and ignored. Disabling the component (or its object) freezes the pose; enabling it again
// restarts the default state with default parameters, unless `keepStateOnDisable` is set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace engine {

class Engine;
class GameObject;

class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& e) = 0;
};

struct AnimatorStateInfo {
    std::string_view name;        // empty when nothing plays
    float normalizedTime = 0.0f;  // whole part: completed loops
    float length = 0.0f;          // clip seconds
    float speed = 1.0f;           // state speed × speed parameter (not the animator's speed)
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Component {
public:
    static std::int32_t StringToHash(std::string_view name);

    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    bool keepStateOnDisable = false;
    Event<const AnimationEvent&> OnEvent;

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    void SetBool(std::string_view name, bool value);
    void SetBool(std::int32_t id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(std::int32_t id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(std::int32_t id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(std::int32_t id) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(std::int32_t id, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(std::int32_t id) const;
    void SetTrigger(std::string_view name);
    void SetTrigger(std::int32_t id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(std::int32_t id);
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at once (no cross-fade), at a normalised time. Unknown names are logged.
    void Play(std::string_view stateName, float normalizedTime = 0.0f);
    void CrossFade(std::string_view stateName, float durationSeconds, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    AnimatorStateInfo GetNextAnimatorStateInfo() const;  // empty name unless in a transition
    bool IsInTransition() const { return next_ >= 0; }

    // Advances by `dt` seconds (before `speed`); the system calls it every frame. Public for tools
    // and tests that step an animator by hand.
    void Advance(float dt);
    // Finds the clip targets again (after renaming or re-parenting children).
    void Rebind();

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct ResolvedCondition {
        int parameter = -1;
        AnimatorConditionMode mode = AnimatorConditionMode::If;
        float threshold = 0.0f;
    };
    struct ResolvedTransition {
        const AnimatorTransition* source = nullptr;
        int destination = -1;
        std::vector<ResolvedCondition> conditions;
    };
    struct Binding {
        Ref<GameObject> target;
        bool searched = false;
        std::size_t segment = 0;  // the curve's pair of keys last sampled
    };
    // Tables resolved from the controller and this animator's hierarchy; a copy resolves afresh.
    struct Resolved {
        std::uint64_t revision = ~0ull;
        std::vector<std::vector<ResolvedTransition>> byState;
        std::vector<ResolvedTransition> anyState;
        std::vector<int> speedParameter;           // by state, -1 for none
        std::vector<std::vector<Binding>> bindings;  // by state, by curve
        Resolved() = default;
        Resolved(const Resolved&) {}
        Resolved& operator=(const Resolved&) { return *this; }
    };

    bool EnsureResolved();
    void ResetToDefault();
    int ParameterIndex(std::int32_t id, AnimatorParameterType type, std::string_view nameForLog) const;
    const Value* FindValue(std::int32_t id, AnimatorParameterType type, std::string_view nameForLog) const;
    Value* FindValue(std::int32_t id, AnimatorParameterType type, std::string_view nameForLog);
    void WarnOnce(std::int32_t id, std::string_view what) const;
    float StateSpeed(int state) const;
    bool ConditionsHold(const ResolvedTransition& t) const;
    bool ExitTimeReached(const ResolvedTransition& t, float before, float after) const;
    void StartTransition(const ResolvedTransition& t);
    void EnterState(int state, float normalizedTime);
    // Fires the events of `state` passed between the two normalised times; false when a listener
    // changed the animator or destroyed it (stop this update).
    bool FireEvents(int state, float from, float to, bool includeStart);
    void Deliver(const AnimationEvent& e);
    // The component at `index` on this object as an AnimationEventReceiver, or null. Whether it
    // is one, and where that part lies in it, follow from its class alone; both are kept by place
    // with the class they were found for: the cast across the class tree is most of a delivery's
    // cost, and a place that holds another class asks again.
    AnimationEventReceiver* ReceiverAt(std::size_t index, Component& c);
    void SamplePose(int state, float normalizedTime, float weight);
    Binding& BindingAt(int state, std::size_t curve);
    void Bind(Binding& binding, int state, std::size_t curve);
    float ClipTime(int state, float normalizedTime) const;

    std::shared_ptr<const AnimatorController> controller_;
    std::vector<Value> values_;
    int current_ = -1;
    float currentTime_ = 0.0f;  // normalised, growing across loops
    bool currentFresh_ = false;  // entered since the last update: events at 0 still due
    int next_ = -1;
    float nextTime_ = 0.0f;
    bool nextFresh_ = false;
    float transitionElapsed_ = 0.0f, transitionDuration_ = 0.0f;
    std::uint64_t changeCount_ = 0;  // bumped by Play, transitions and resets
    struct Slot {  // place in the system's list; a copy is not registered
        int index = -1;
        Slot() = default;
        Slot(const Slot&) {}
        Slot& operator=(const Slot&) { return *this; }
    };
    Slot systemSlot_;
    Resolved resolved_;
    struct ReceiverClass {
        const std::type_info* type = nullptr;
        bool receiver = false;
        std::ptrdiff_t offset = 0;  // bytes from the component to its receiver part
    };
    std::vector<ReceiverClass> receiverClasses_;  // by component place
    mutable std::vector<std::int32_t> warned_;
};

// Steps every enabled animator of one engine; InstallAnimation sets the Animation phase hook.
class AnimationSystem {
public:
    explicit AnimationSystem(Engine& engine) : engine_(&engine) {}
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    static AnimationSystem* Current();
    static AnimationSystem& Ensure();
    Engine& OwnerEngine() const { return *engine_; }

    void Step(float scaledDeltaTime, float unscaledDeltaTime);
    std::size_t AnimatorCount() const { return live_; }

    void Register(Animator& a);
    void Unregister(Animator& a);

private:
    Engine* engine_;
    std::vector<Animator*> animators_;
    std::size_t live_ = 0;
    bool dirty_ = false;
    bool stepping_ = false;
};

AnimationSystem& InstallAnimation(Engine& engine);

}  // namespace engine
