// engine/ui/Button.h — pressable controls: the Selectable base (interactable flag, colour tint
// transitions on a target graphic) and Button (onClick on a completed tap).
//
// Effective interactability (IsInteractable) is the control's own flag, every CanvasGroup above
// it, and being enabled on an active object. A control that is not interactable ignores taps but
// still takes them from what lies behind it, the way a disabled button still covers the screen.
// Tints fade over `fadeDuration` seconds of real time, so they work while the game is paused.
//
// Contents: Selectable, Button.
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponent.h"

namespace engine {

class Selectable : public UiComponent {
public:
    enum class Transition { None, ColorTint };

    bool interactable = true;
    Ref<Graphic> targetGraphic;  // the graphic on the same object when not set
    Transition transition = Transition::ColorTint;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;

    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    Graphic* TargetGraphic() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

    // "interactable" is the effective value.
    void Inspect(nlohmann::json& out) const override;

protected:
    Selectable() : UiComponent(ui_role::kSelectable) {}
    Selectable(const Selectable& other);
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    glm::vec4 TargetTint() const;

    bool pressed_ = false;
    glm::vec4 tint_{1.0f};
    // Asked for every frame (the tint, a button's look), seldom changed.
    mutable KeptGroupState groups_;
};

class Button final : public Selectable {
public:
    Button() = default;
    Button(const Button&) = default;

    Event<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // Raises onClick as a tap would, when interactable (keyboard shortcuts, tools).
    void Click();
};

}  // namespace engine
