/*
 * Scrolls content by changing its anchored position within limits derived from the viewport and
 * content sizes. Dragging, gliding, layout and the normalized setters all go through MoveContent,
 * which clamps, applies the position and raises the change event. OnDrag also builds up a
 * velocity, which Update spends after release until it fades or an edge stops it.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/exponential.hpp>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiWalk.h"

namespace engine {

// Copies the settings and references but not the listeners, velocity or drag state, so a clone
// starts at rest with no subscribers.
ScrollRect::ScrollRect(const ScrollRect& other)
    : UiComponent(other), content(other.content), viewport(other.viewport), horizontal(other.horizontal),
      vertical(other.vertical), inertia(other.inertia), decelerationRate(other.decelerationRate),
      scrollSensitivity(other.scrollSensitivity) {}

RectTransform* ScrollRect::Viewport() const {
    if (RectTransform* v = viewport.Get()) return v;
    return gameObject() ? ui_detail::FindRect(*gameObject()) : nullptr;
}

ScrollRect::Limits ScrollRect::ComputeLimits() const {
    Limits limits;
    RectTransform* vp = Viewport();
    RectTransform* c = content.Get();
    if (!vp || !c) return limits;
    GameObject* contentObject = c->gameObject();
    // The limits are computed in the viewport's local frame, which is the content's parent frame
    // only when it is a direct child. The flag keeps this warning from repeating on every call.
    if (contentObject->Parent() != vp->gameObject()) {
        if (!warnedHierarchy_) {
            warnedHierarchy_ = true;
            Log::Warningf("ScrollRect on '{}': the content must be a direct child of the viewport", gameObject()->Name());
        }
        return limits;
    }
    const ui_detail::NodeFrame vf = ui_detail::ComputeFrame(*vp->gameObject());
    const Rect view = vf.LocalRect();
    const glm::vec2 anchored = c->AnchoredPosition();
    const glm::vec2 pos = c->LocalPositionIn(vf.size, vf.pivot);
    const glm::vec2 scale(contentObject->transform().LocalScale());
    const glm::vec2 size = c->SizeIn(vf.size) * glm::abs(scale);
    const glm::vec2 p = c->Pivot();
    // The limits below are worked out for the pivot's position in the viewport; this offset
    // converts them to anchored positions.
    const glm::vec2 toAnchored = anchored - pos;  // anchored = pos + this

    // A disabled axis keeps this zero-width range, so clamping leaves it where it is.
    glm::vec2 lo = anchored, hi = anchored;
    if (horizontal) {
        if (size.x >= view.width) {
            // The minimum puts the content's right edge on the viewport's right edge, the maximum
            // its left on the left. For a view from 0 to 100, content 300 wide and pivot 0, that
            // is -200 to 0.
            lo.x = view.Right() - (1.0f - p.x) * size.x;
            hi.x = view.Left() + p.x * size.x;
        } else {
            lo.x = hi.x = view.Left() + p.x * size.x;
        }
        lo.x += toAnchored.x;
        hi.x += toAnchored.x;
    }
    if (vertical) {
        if (size.y >= view.height) {
            lo.y = view.Top() - (1.0f - p.y) * size.y;
            hi.y = view.Bottom() + p.y * size.y;
        } else {
            lo.y = hi.y = view.Top() - (1.0f - p.y) * size.y;
        }
        lo.y += toAnchored.y;
        hi.y += toAnchored.y;
    }
    limits.min = lo;
    limits.max = hi;
    limits.valid = true;
    return limits;
}

glm::bvec2 ScrollRect::MoveContent(glm::vec2 position) {
    RectTransform* c = content.Get();
    const Limits limits = ComputeLimits();
    if (!c || !limits.valid) return glm::bvec2(false);
    const glm::vec2 current = c->AnchoredPosition();
    // Done before clamping, so a disabled axis is never reported as stopped by an edge.
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    const glm::vec2 clamped = glm::clamp(position, limits.min, limits.max);
    if (clamped != current) c->SetAnchoredPosition(clamped);
    const glm::vec2 normalized = NormalizedPosition();
    // The stored value starts at -1, outside the 0 to 1 range, so the first successful call raises
    // the event even if nothing moved. A change of limits can raise it too.
    if (normalized != lastNormalized_) {
        lastNormalized_ = normalized;
        onValueChanged.Raise(normalized);
    }
    return glm::bvec2(clamped.x != position.x, clamped.y != position.y);
}

void ScrollRect::Clamp() {
    if (RectTransform* c = content.Get()) MoveContent(c->AnchoredPosition());
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    const RectTransform* c = content.Get();
    const Limits limits = ComputeLimits();
    if (!c || !limits.valid) return glm::vec2(0.0f, 1.0f);
    const glm::vec2 a = c->AnchoredPosition();
    const glm::vec2 range = limits.max - limits.min;
    glm::vec2 n(0.0f, 1.0f);
    // Moving content left raises x: with limits -200 to 0, an anchored x of -50 gives 50 / 200 =
    // 0.25. An axis with no range keeps its default, left or top.
    if (range.x > 0.0f) n.x = std::clamp((limits.max.x - a.x) / range.x, 0.0f, 1.0f);
    if (range.y > 0.0f) n.y = std::clamp(1.0f - (a.y - limits.min.y) / range.y, 0.0f, 1.0f);
    return n;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
    RectTransform* c = content.Get();
    const Limits limits = ComputeLimits();
    if (!c || !limits.valid) return;
    position = glm::clamp(position, glm::vec2(0.0f), glm::vec2(1.0f));
    // Inverts the formulas in NormalizedPosition. Any glide is cancelled first, or Update would
    // carry the content away from the requested spot.
    const glm::vec2 a(limits.max.x - position.x * (limits.max.x - limits.min.x),
                      limits.min.y + (1.0f - position.y) * (limits.max.y - limits.min.y));
    velocity_ = glm::vec2(0.0f);
    MoveContent(a);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(glm::vec2(NormalizedPosition().x, v)); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(glm::vec2(v, NormalizedPosition().y)); }

void ScrollRect::OnBeginDrag(PointerEventData&) {
    dragging_ = true;
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* vp = Viewport();
    RectTransform* c = content.Get();
    if (!dragging_ || !vp || !c) return;
    const glm::mat3 m = vp->LocalToScreenMatrix();
    glm::vec2 now, before;
    // Both points are converted to viewport units before subtracting, so the content follows the
    // pointer whatever the canvas scale.
    if (!ui_detail::ScreenToLocal(m, e.position, now) || !ui_detail::ScreenToLocal(m, e.position - e.delta, before))
        return;
    glm::vec2 delta = (now - before) * scrollSensitivity;
    if (!horizontal) delta.x = 0.0f;
    if (!vertical) delta.y = 0.0f;
    MoveContent(c->AnchoredPosition() + delta);
    const float dt = Engine::Exists() ? Engine::Current().UnscaledDeltaTime() : 0.0f;
    // Blends towards the latest speed to smooth out jitter: at dt 0.02 the new sample weighs 0.2,
    // and from 0.1 s on it replaces the old velocity.
    if (dt > 0.0f) velocity_ = glm::mix(velocity_, delta / dt, std::min(1.0f, dt * 10.0f));
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
    if (!inertia) velocity_ = glm::vec2(0.0f);
}

void ScrollRect::OnLayout(glm::vec2, glm::vec2) {
    // Picks up size changes of the viewport or content; during a drag, OnDrag does the clamping.
    if (!dragging_) Clamp();
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::Update() {
    RectTransform* c = content.Get();
    if (dragging_ || !inertia || !c || velocity_ == glm::vec2(0.0f)) return;
    const float dt = Engine::Exists() ? Engine::Current().UnscaledDeltaTime() : 0.0f;
    if (dt <= 0.0f) return;
    const glm::bvec2 stopped = MoveContent(c->AnchoredPosition() + velocity_ * dt);
    // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a velocity of
    // 1000 falls to 135 after one second.
    velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
    // Exponential decay would creep on for a long time, so speeds under 1 unit per second are cut
    // to zero. Each axis stops separately.
    if (stopped.x || std::abs(velocity_.x) < 1.0f) velocity_.x = 0.0f;
    if (stopped.y || std::abs(velocity_.y) < 1.0f) velocity_.y = 0.0f;
}

void ScrollRect::Inspect(nlohmann::json& out) const {
    UiComponent::Inspect(out);
    const glm::vec2 n = NormalizedPosition();
    out["normalizedPosition"] = nlohmann::json::array({n.x, n.y});
    out["velocity"] = nlohmann::json::array({velocity_.x, velocity_.y});
}

}  // namespace engine
