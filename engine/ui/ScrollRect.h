// engine/ui/ScrollRect.h — a scroll view: content dragged inside a clipping viewport, clamped to
// its edges, gliding on after release.
//
// `content` must be a direct child of `viewport` (the ScrollRect's own rectangle when not set);
// give the viewport a RectMask so that content outside it is neither drawn nor hit. Dragging
// moves the content's anchored position (on the enabled axes only); the content is always clamped
// so that no gap opens inside the viewport: a content larger than the viewport stays over it, a
// smaller one keeps to the top (vertical) or left (horizontal) edge. After release the content
// keeps the drag's velocity, slowed by `decelerationRate` per second (real time), and stops at
// the edges. Buttons inside still take taps; a drag beyond the event system's threshold scrolls
// instead of clicking.
//
// Normalized positions: 0 shows the bottom / left end, 1 the top / right end.
//
// Contents: RectMask, ScrollRect.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiComponent.h"

namespace engine {

class RectTransform;

// Clips drawing and pointer hits of the object's children to its rectangle (on screen, axis
// aligned).
class RectMask final : public UiComponent {
public:
    RectMask() : UiComponent(ui_role::kMask) {}
    RectMask(const RectMask&) = default;
};

class ScrollRect final : public UiComponent {
public:
    ScrollRect() : UiComponent(ui_role::kLayout) {}
    ScrollRect(const ScrollRect& other);

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 1.0f;

    Event<glm::vec2> onValueChanged;  // normalized position after a change

    glm::vec2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = glm::vec2(0.0f); }
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);

    // Pulls the content back inside the limits at once.
    void Clamp();

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnLayout(glm::vec2 size, glm::vec2 pivot) override;
    void Inspect(nlohmann::json& out) const override;

protected:
    void OnDisable() override;
    void Update() override;

private:
    struct Limits {
        glm::vec2 min{0.0f}, max{0.0f};  // allowed anchored positions of the content
        bool valid = false;
    };
    RectTransform* Viewport() const;
    Limits ComputeLimits() const;
    // Moves the content to `position` clamped to the limits; true when clamping changed it.
    glm::bvec2 MoveContent(glm::vec2 position);

    bool dragging_ = false;
    glm::vec2 velocity_{0.0f};
    glm::vec2 lastNormalized_{-1.0f};
    mutable bool warnedHierarchy_ = false;
};

}  // namespace engine
