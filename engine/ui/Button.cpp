/*
 * Drives the look and the clicks of pressable controls. Pointer down and up just flip pressed_;
 * Update() turns that, interactability and the colours into a target shade and moves tint_ towards
 * it on the target graphic. Clicks take a separate path: they check IsInteractable() and raise
 * listeners through Guarded. Copies take over the settings but start with their own press, tint
 * and group state.
 */
#include "engine/ui/Button.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {
// An exception from a listener ends here as a log line instead of unwinding into whoever raised
// the event. The component must still have its object, whose name goes into the message.
template <class F>
void Guarded(const char* what, const Component& c, F&& f) {
    try {
        f();
    } catch (const std::exception& ex) {
        Log::Errorf("{} listener of '{}' failed: {}", what, c.gameObject()->Name(), ex.what());
    } catch (...) {
        Log::Errorf("{} listener of '{}' failed.", what, c.gameObject()->Name());
    }
}
}  // namespace

// ==== Selectable ==============================================================================

Selectable::Selectable(const Selectable& other)
    : UiComponent(other), interactable(other.interactable), targetGraphic(other.targetGraphic),
      transition(other.transition), normalColor(other.normalColor), pressedColor(other.pressedColor),
      disabledColor(other.disabledColor), fadeDuration(other.fadeDuration) {}

bool Selectable::IsInteractable() const {
    // IsActiveAndEnabled read in place (asked every frame by a button's look and tint).
    const GameObject* object = gameObject();
    // The null check has to come before the calls on `object`; the group lookup, which may walk up
    // the parents, comes last.
    return interactable && object && Enabled() && IsAlive() && object->ActiveInHierarchy() && groups_.Get(*object).interactable;
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return gameObject() ? ui_detail::FindUi<Graphic>(*gameObject(), ui_role::kGraphic) : nullptr;
}

glm::vec4 Selectable::TargetTint() const {
    // Not pressed, with a disabled shade that is the normal one bit for bit (a raised button colours
    // its disabled look itself), the answer is the same either way: interactability is not asked.
    if (!pressed_ && std::memcmp(&disabledColor, &normalColor, sizeof normalColor) == 0) return normalColor;
    // Disabled wins over pressed, so a control switched off in mid-press shows disabledColor.
    if (!IsInteractable()) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Selectable::OnPointerDown(PointerEventData&) { pressed_ = true; }
void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }

void Selectable::OnEnable() {
    // Start in the right shade rather than fading in from the last one.
    tint_ = TargetTint();
    if (Graphic* g = TargetGraphic(); g && transition == Transition::ColorTint) g->SetTint(tint_);
}

void Selectable::OnDisable() {
    // A control disabled while held would otherwise come back in its pressed shade.
    pressed_ = false;
    if (Graphic* g = TargetGraphic(); g && transition == Transition::ColorTint) g->SetTint(glm::vec4(1.0f));
}

void Selectable::Update() {
    if (transition != Transition::ColorTint) return;
    // TargetGraphic and TargetTint, with their common answers read in place.
    Graphic* g = targetGraphic.Get();
    if (!g && !(g = TargetGraphic())) return;
    const bool steady = !pressed_ && std::memcmp(&disabledColor, &normalColor, sizeof normalColor) == 0;
    const glm::vec4 target = steady ? normalColor : TargetTint();
    if (tint_ != target) {
        const float dt = Engine::Exists() ? Engine::Current().UnscaledDeltaTime() : 0.0f;
        if (fadeDuration <= 0.0f) {
            tint_ = target;
        } else {
            const float step = dt / fadeDuration;
            const glm::vec4 d = target - tint_;
            const float longest = std::max({std::abs(d.r), std::abs(d.g), std::abs(d.b), std::abs(d.a)});
            // The channel with the furthest to go moves by `step` and the others in proportion, so
            // all arrive together. From 1.0 to 0.78 with a fade of 0.1 s and a frame of 0.016 s,
            // step is 0.16: the first frame reaches 0.84, the next has 0.06 left and lands exactly
            // on the target.
            tint_ = longest <= step ? target : tint_ + d * (step / longest);
        }
    }
    // Set even when no fade is running, so a newly assigned targetGraphic takes on the shade too.
    g->SetTint(tint_);
}

void Selectable::Inspect(nlohmann::json& out) const {
    UiComponent::Inspect(out);
    out["interactable"] = IsInteractable();
    out["interactableSelf"] = interactable;
}

// ==== Button ==================================================================================

void Button::OnPointerClick(PointerEventData&) { Click(); }

void Button::Click() {
    if (!IsInteractable()) return;
    Guarded("onClick", *this, [this] { onClick.Raise(); });
}

// ==== Toggle ==================================================================================

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before listeners run: they read the new state, and one that sets the same value again
    // returns at the check above instead of recursing.
    isOn_ = on;
    ShowGraphic();
    Guarded("onValueChanged", *this, [this, on] { onValueChanged.Raise(on); });
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::ShowGraphic() const {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Brings the graphic in line with isOn_ whatever its enabled flag was before.
    ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::Inspect(nlohmann::json& out) const {
    Selectable::Inspect(out);
    out["isOn"] = isOn_;
}

}  // namespace engine
