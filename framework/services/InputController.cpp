/*
 * Follows a single pointer and turns the engine's input state into touch, hold and release events
 * that carry the drag so far. Update starts fresh data on a press, extends it through
 * MouseData::Continue while the pointer is held, and resets it after the release. The steps run in
 * that order, so a press and release seen in the same frame still raise their events in sequence.
 */
#include "framework/services/InputController.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "framework/helpers/ServiceInstance.h"

namespace framework {

MouseData MouseData::GetDefault(float touchTime, float touchTimeUnscaled) {
    MouseData data;
    data._touchTimeScaled = touchTime;
    data._touchTimeUnscaled = touchTimeUnscaled;
    return data;
}

MouseData MouseData::GetDefaultFromUpdate() {
    const engine::Engine& eng = engine::Engine::Current();
    return GetDefault(static_cast<float>(eng.GameTime()), static_cast<float>(eng.RealTime()));
}

MouseData MouseData::Continue(const MouseData& previous, glm::vec2 position) {
    // The first held frame has no earlier position, so its delta is zero instead of a jump from
    // the origin.
    const glm::vec2 delta = previous._previousFramePosition ? position - *previous._previousFramePosition : glm::vec2(0.0f);
    MouseData next = previous;
    next._isTouching = true;
    next._frameDragDelta = delta;
    next._summaryDragDelta = previous._summaryDragDelta + delta;
    // Distance adds up lengths while the summary delta can cancel out: moving from (0,0) to (3,4)
    // and back leaves a delta of (0,0) but a distance of 10.
    next._summaryDragDistance = previous._summaryDragDistance + glm::length(delta);
    next._previousFramePosition = position;
    return next;
}

glm::vec2 MouseData::Position() const { return engine::Engine::Current().GetInput().PointerPosition(); }

// Measured from the last reset, so it is the length of a touch only while one is going on.
float MouseData::TouchDurationScaled() const {
    return static_cast<float>(engine::Engine::Current().GameTime()) - _touchTimeScaled;
}

float MouseData::TouchDurationUnscaled() const {
    return static_cast<float>(engine::Engine::Current().RealTime()) - _touchTimeUnscaled;
}

engine::Ref<InputController> InputController::instance_;

void InputController::Awake() {
    if (!ClaimServiceInstance(instance_, this, SecondInstance::Destroy)) return;
    engine::Engine::Current().GetInput().SetMultiTouchEnabled(false);  // track one pointer only
    _mouseData = MouseData::GetDefaultFromUpdate();
}

void InputController::Update() {
    const engine::Input& input = engine::Engine::Current().GetInput();
    if (input.PointerDown()) {
        _mouseData = MouseData::GetDefaultFromUpdate();
        OnMouseTouchedEvent.Raise(_mouseData);
    }
    if (input.PointerHeld()) {
        // Raised before Continue, so listeners see the drag up to the previous held frame; this
        // frame's movement comes with the next hold or the release.
        OnMouseHoldEvent.Raise(_mouseData);
        _mouseData = MouseData::Continue(_mouseData, input.PointerPosition());
    }
    if (input.PointerUp()) {
        // Raised before the reset, so listeners still get the totals of the whole drag.
        OnMouseReleasedEvent.Raise(_mouseData);
        _mouseData = MouseData::GetDefaultFromUpdate();
    }
}

void InputController::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["touching"] = _mouseData.IsTouching();
    out["summaryDragDistance"] = _mouseData.SummaryDragDistance();
    const glm::vec2 sum = _mouseData.SummaryDragDelta(), frame = _mouseData.FrameDragDelta();
    out["summaryDragDelta"] = {sum.x, sum.y};
    out["frameDragDelta"] = {frame.x, frame.y};
}

}  // namespace framework
