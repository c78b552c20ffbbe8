// engine/ui/Joystick.h — an on-screen joystick: press inside its rectangle (the touch area) and
// drag; the handle follows within the background's radius and the direction is published as the
// input axes "Horizontal" and "Vertical" (each -1..1) through Input::SetVirtualAxis while held,
// and 0 on release. Arrow keys and WASD keep driving the same axes in engine Input.
//
// Fixed: the background stays where it is laid out. Floating: the background jumps to the press
// point, and hides while idle when `hideWhenIdle` is set. Both images are children of the
// joystick's object: `background` anchored anywhere, `handle` a child of the background with its
// anchors at the background's centre.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Handle.h"
#include "engine/ui/UiComponent.h"

namespace engine {

class RectTransform;

class Joystick final : public UiComponent {
public:
    enum class Mode { Fixed, Floating };

    Joystick() : UiComponent(0) {}
    Joystick(const Joystick& other);

    Mode mode = Mode::Floating;
    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    float handleRange = 1.0f;  // of the background's half width
    float deadZone = 0.0f;     // 0..1: smaller deflections read as 0
    bool hideWhenIdle = false; // Floating only

    // The current direction, length at most 1 (0 when released).
    glm::vec2 Direction() const { return direction_; }
    float Horizontal() const { return direction_.x; }
    float Vertical() const { return direction_.y; }
    bool IsHeld() const { return held_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    void Follow(glm::vec2 screen);
    void Release();
    void Publish() const;
    void ShowBackground(bool show) const;

    bool held_ = false;
    glm::vec2 direction_{0.0f};
    glm::vec2 restPosition_{0.0f};  // the background's anchored position as laid out
    bool restKnown_ = false;
};

}  // namespace engine
