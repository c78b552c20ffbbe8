/*
 * Converts a held pointer into a direction and publishes it as two virtual input axes.
 * OnPointerDown starts the hold, OnDrag updates the direction through Follow, and Update publishes
 * it again each frame while held. Release zeroes the direction, puts the handle back and publishes
 * the zeros.
 */
#include "engine/ui/Joystick.h"

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiWalk.h"

namespace engine {

// The hold, direction and rest position are not copied, so a copy starts released and records its
// own rest position in Awake.
Joystick::Joystick(const Joystick& other)
    : UiComponent(other), mode(other.mode), background(other.background), handle(other.handle),
      handleRange(other.handleRange), deadZone(other.deadZone), hideWhenIdle(other.hideWhenIdle) {}

void Joystick::Awake() {
    if (RectTransform* bg = background.Get()) {
        restPosition_ = bg->AnchoredPosition();
        restKnown_ = true;
    }
    if (mode == Mode::Floating && hideWhenIdle) ShowBackground(false);
}

void Joystick::ShowBackground(bool show) const {
    if (RectTransform* bg = background.Get()) bg->gameObject()->SetActive(show);
}

void Joystick::OnPointerDown(PointerEventData& e) {
    // The stick answers the first movement, not only a drag past the tap threshold.
    e.useDragThreshold = false;
    held_ = true;
    if (mode == Mode::Floating) {
        ShowBackground(true);
        if (RectTransform* bg = background.Get()) bg->SetPivotScreenPosition(e.position);
    }
    // Runs after a floating background has moved, so the deflection is measured from its new
    // place.
    Follow(e.position);
    Publish();
}

void Joystick::OnDrag(PointerEventData& e) {
    if (held_) Follow(e.position);
}

void Joystick::OnPointerUp(PointerEventData&) { Release(); }

void Joystick::OnDisable() {
    // Once disabled, the component is passed over when the up event is delivered, so the axes must
    // be zeroed here.
    if (held_) Release();
}

void Joystick::Update() {
    if (held_) Publish();
}

void Joystick::Follow(glm::vec2 screen) {
    RectTransform* bg = background.Get();
    if (!bg) bg = ui_detail::FindRect(*gameObject());
    if (!bg) return;
    glm::vec2 local;
    if (!bg->ScreenPointToLocalPoint(screen, local)) return;
    const Rect r = bg->LocalRect();
    const float radius = r.width * 0.5f * handleRange;
    if (radius <= 0.0f) return;
    // With a background 200 wide and range 1, the radius is 100: an offset of (150, 0) is
    // shortened to (1, 0), and the handle stops at 100. With a dead zone of 0.1, an offset of (5,
    // 0) reads as zero.
    glm::vec2 v = (local - r.Center()) / radius;
    const float length = glm::length(v);
    if (length > 1.0f) v /= length;
    if (length < deadZone) v = glm::vec2(0.0f);
    direction_ = v;
    if (RectTransform* h = handle.Get()) h->SetAnchoredPosition(v * radius);
}

void Joystick::Release() {
    held_ = false;
    direction_ = glm::vec2(0.0f);
    if (RectTransform* h = handle.Get()) h->SetAnchoredPosition(glm::vec2(0.0f));
    if (mode == Mode::Floating) {
        // If no background was set at Awake, there is no recorded position to return to.
        if (RectTransform* bg = background.Get(); bg && restKnown_) bg->SetAnchoredPosition(restPosition_);
        if (hideWhenIdle) ShowBackground(false);
    }
    Publish();
}

void Joystick::Publish() const {
    if (!Engine::Exists()) return;
    Input& input = Engine::Current().GetInput();
    input.SetVirtualAxis("Horizontal", direction_.x);
    input.SetVirtualAxis("Vertical", direction_.y);
}

void Joystick::Inspect(nlohmann::json& out) const {
    UiComponent::Inspect(out);
    out["horizontal"] = direction_.x;
    out["vertical"] = direction_.y;
    out["held"] = held_;
}

}  // namespace engine
