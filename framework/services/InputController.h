// framework/services/InputController.h — the primary pointer (mouse button 0 or the first touch)
// as one record per gesture, with touched, hold and released events.
//
// Per frame, in this order: a press starts a fresh record and raises OnMouseTouchedEvent; while
// held (the press frame included) OnMouseHoldEvent carries the record as it stood before this
// frame, then the record takes this frame's position; a release raises OnMouseReleasedEvent with
// the record and starts a fresh one. So in the press frame both events carry a non-touching
// record, the first frame delta is zero, and a reader polling after the update sees this frame's
// delta. Positions and deltas are screen pixels (origin bottom left).
#pragma once

#include <optional>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"

namespace framework {

class IMouseData {
public:
    virtual ~IMouseData() = default;
    virtual bool IsTouching() const = 0;
    virtual float TouchTimeScaled() const = 0;    // game clock at the gesture's start
    virtual float TouchTimeUnscaled() const = 0;  // real clock at the gesture's start
    virtual float SummaryDragDistance() const = 0;
    virtual glm::vec2 SummaryDragDelta() const = 0;
    virtual glm::vec2 FrameDragDelta() const = 0;
    virtual glm::vec2 Position() const = 0;  // the pointer now, read live
    virtual std::optional<glm::vec2> PrevMousePos() const = 0;
    virtual float TouchDurationScaled() const = 0;
    virtual float TouchDurationUnscaled() const = 0;
};

// A value record: copied on every hand-out.
class MouseData final : public IMouseData {
public:
    static MouseData GetDefault(float touchTime, float touchTimeUnscaled);
    static MouseData GetDefaultFromUpdate();  // with the current game and real clocks
    // The record one frame on: touching, with the pointer at `position`.
    static MouseData Continue(const MouseData& previous, glm::vec2 position);

    bool IsTouching() const override { return _isTouching; }
    float TouchTimeScaled() const override { return _touchTimeScaled; }
    float TouchTimeUnscaled() const override { return _touchTimeUnscaled; }
    float SummaryDragDistance() const override { return _summaryDragDistance; }
    glm::vec2 SummaryDragDelta() const override { return _summaryDragDelta; }
    glm::vec2 FrameDragDelta() const override { return _frameDragDelta; }
    glm::vec2 Position() const override;
    std::optional<glm::vec2> PrevMousePos() const override { return _previousFramePosition; }
    float TouchDurationScaled() const override;
    float TouchDurationUnscaled() const override;

private:
    bool _isTouching = false;
    float _touchTimeScaled = 0.0f;
    float _touchTimeUnscaled = 0.0f;
    std::optional<glm::vec2> _previousFramePosition;
    float _summaryDragDistance = 0.0f;
    glm::vec2 _summaryDragDelta{0.0f};
    glm::vec2 _frameDragDelta{0.0f};
};

class IInputController {
public:
    virtual ~IInputController() = default;
    virtual MouseData GetMouseData() const = 0;

    engine::Event<MouseData> OnMouseTouchedEvent;
    engine::Event<MouseData> OnMouseHoldEvent;
    engine::Event<MouseData> OnMouseReleasedEvent;
};

class InputController : public engine::Component, public IInputController {
public:
    static IInputController* Instance() { return instance_.Get(); }

    MouseData GetMouseData() const override { return _mouseData; }

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void Update() override;

private:
    MouseData _mouseData;
    static engine::Ref<InputController> instance_;
};

}  // namespace framework
