// engine/core/Component.h — the base of all behaviour attached to a GameObject.
//
// Hooks, in the order the engine calls them:
//   Awake      once, inside AddComponent/Instantiate when the object is active in the hierarchy,
//              else at its first activation
//   OnEnable   after Awake and whenever the component becomes enabled and active again
//   Start      once, before the component's first Update
//   FixedUpdate / Update / LateUpdate   physics step and per-frame, while active and enabled
//   OnDisable  when disabled, deactivated or destroyed (only if OnEnable ran)
//   OnDestroy  at the end of the frame of Destroy (only if Awake ran)
// plus application focus, pause and quit, trigger enter/exit and pointer events (see engine/ui).
//
// Components are copied by Instantiate with their copy constructor: fields are copied, `Ref`s into
// the copied hierarchy are remapped, events and routine handles start empty.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct PointerEventData;

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other) : Object(other), enabled_(other.enabled_), screenUi_(other.screenUi_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    const std::string& TypeName() const { return *typeName_; }
    // A screen UI component (a UiComponent, engine/ui): the UI walks test this, not the type.
    bool IsScreenUi() const { return screenUi_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Resumable routines owned by this component: they stop when it is destroyed or its object
    // deactivated. Starting runs the routine at once up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Fields shown by the automation `find` and `dump` commands.
    virtual void Inspect(nlohmann::json& out) const;

protected:
    // Screen UI components (engine/ui) say so: moving their object's Transform may move the UI's
    // layout, so it tells the layout (GameObject::MarkLayoutDirty).
    void MarkScreenUi() { screenUi_ = true; }

    // A component whose Update has nothing to do until one of its own calls wakes it may keep
    // its place in the frame's list and not be called meanwhile. Only for an Update that would do
    // nothing at all; while the frame caches are off it is called anyway (so such runs check it).
    void SleepUpdate() { asleepHooks_ |= kIdleUpdate; }
    void WakeUpdate() { asleepHooks_ &= static_cast<unsigned char>(~kIdleUpdate); }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

public:
    // Broadcast hooks (called on every live component; public so subsystems can deliver them).
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnPointerDown(PointerEventData& /*e*/) {}
    virtual void OnPointerUp(PointerEventData& /*e*/) {}
    virtual void OnPointerClick(PointerEventData& /*e*/) {}
    virtual void OnBeginDrag(PointerEventData& /*e*/) {}
    virtual void OnDrag(PointerEventData& /*e*/) {}
    virtual void OnEndDrag(PointerEventData& /*e*/) {}

private:
    // The per-frame hooks. Left as they are here, the first call marks the component as one
    // without that hook, and the frame loop stops calling it: most components (screen UI above
    // all) have none, and skipping them is much of a frame's time. They are private so that no
    // override can call them as its base and be skipped by mistake; overriding them is as usual.
    virtual void FixedUpdate() { idleHooks_ |= kIdleFixedUpdate; }
    virtual void Update() { idleHooks_ |= kIdleUpdate; }
    virtual void LateUpdate() { idleHooks_ |= kIdleLateUpdate; }

    friend class GameObject;
    friend class Engine;
    using CloneFn = Component* (*)(const Component&);

    GameObject* owner_ = nullptr;
    const std::string* typeName_ = nullptr;
    CloneFn clone_ = nullptr;
    bool enabled_ = true;
    bool screenUi_ = false;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyQueued_ = false;
    // Places in the engine's per-frame lists while enabled and active (-1: not in that list): the
    // list of those still to start, then one list per hook of those that may have it.
    int startSlot_ = -1;
    int hookSlots_[3] = {-1, -1, -1};
    bool registered_ = false;
    bool startedRoutines_ = false;  // ever owned a routine (one that never did has none to stop)
    static constexpr unsigned char kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4;
    unsigned char idleHooks_ = 0;
    unsigned char asleepHooks_ = 0;  // kIdle* bits of hooks kept in their lists but not called
};

}  // namespace engine
