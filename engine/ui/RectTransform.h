// engine/ui/RectTransform.h — the rectangle of a screen UI element: anchors in its parent's
// rectangle, a pivot, an anchored position and a size delta; and where that lands on screen.
//
// Units are canvas units (the 1080×1920 reference scaled by the canvas, see Canvas.h); screen
// values are pixels, origin bottom left, y up. A rectangle's own space has its pivot at the
// origin: LocalRect() = (-pivot × size, size).
//
//   size              = (anchorMax - anchorMin) × parent size + sizeDelta
//   pivot, in parent  = anchor reference point + anchoredPosition, where the reference point is
//                       the anchor rectangle's point at `pivot` (the anchor point when
//                       anchorMin == anchorMax)
//   offsetMin / Max   = the rectangle's corners relative to the anchor corners
//
// The object's Transform keeps the element's rotation and scale and, in its local x and y, the
// pivot's place in the parent's space (relative to the parent's pivot). The two stay in step:
// setters here move the Transform at once, layout refreshes it when a parent's size changes, and
// a change made through the Transform (a tween of the local y, SetParent keeping the world
// position) is taken into the anchored position.
//
// Computed values (Size, ScreenRect, …) are worked out from the hierarchy and the screen when
// asked, so they are right even before the canvas has been laid out this frame. An element that
// is not under a canvas measures as if its parent had no size.
#pragma once

#include <string>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Rect.h"
#include "engine/ui/UiComponent.h"

namespace engine {

class Canvas;

class RectTransform final : public UiComponent {
public:
    RectTransform() : UiComponent(ui_role::kRect) {}
    RectTransform(const RectTransform&) = default;

    glm::vec2 AnchorMin() const { return anchorMin_; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMin(glm::vec2 anchor);
    void SetAnchorMax(glm::vec2 anchor);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    glm::vec2 Pivot() const { return pivot_; }
    void SetPivot(glm::vec2 pivot);

    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 position);
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(glm::vec2 sizeDelta);
    glm::vec2 OffsetMin() const;
    glm::vec2 OffsetMax() const;
    void SetOffsetMin(glm::vec2 offset);
    void SetOffsetMax(glm::vec2 offset);

    // Conveniences for building screens in code.
    // Stretches over the parent, inset from its edges by (left, bottom, right, top).
    void SetStretch(glm::vec4 insets = glm::vec4(0.0f));
    // Anchors and pivot at one point of the parent (0..1 on each axis), with a fixed size.
    void Place(glm::vec2 anchorAndPivot, glm::vec2 size, glm::vec2 anchoredPosition = glm::vec2(0.0f));
    // Sets sizeDelta so that Size() becomes `size` with the current anchors.
    void SetSize(glm::vec2 size);

    // ---- Computed ------------------------------------------------------------------------------
    glm::vec2 Size() const;
    Rect LocalRect() const;
    // Own space (pivot at the origin) to screen pixels.
    glm::mat3 LocalToScreenMatrix() const;
    // Axis-aligned bounds of the rectangle on screen.
    Rect ScreenRect() const;
    glm::vec2 ScreenCenter() const;
    // False when the element is scaled to nothing (no inverse).
    bool ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const;
    // Both of the above from one look at the hierarchy: the point in own space and LocalRect().
    bool ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local, Rect& localRect) const;
    bool ContainsScreenPoint(glm::vec2 screen) const;
    // Moves the element (through its anchored position) so that its pivot sits on the point.
    void SetPivotScreenPosition(glm::vec2 screen);
    // The top-most canvas above (or on) this element, or nullptr.
    Canvas* RootCanvas() const;

    void Inspect(nlohmann::json& out) const override;

    // ---- Used by the canvas walk ---------------------------------------------------------------
    glm::vec2 SizeIn(glm::vec2 parentSize) const { return (anchorMax_ - anchorMin_) * parentSize + sizeDelta_; }
    // Where the pivot belongs in the parent's space (parent pivot at the origin).
    glm::vec2 LocalPositionIn(glm::vec2 parentSize, glm::vec2 parentPivot) const;
    // Writes LocalPositionIn to the Transform, first taking in any change made through it.
    void SyncLocalPosition(glm::vec2 parentSize, glm::vec2 parentPivot);
    // The setters, for a caller that knows the parent's size and pivot (a layout group placing
    // its children): the same result without working the parent's frame out again.
    void SetAnchorsIn(glm::vec2 min, glm::vec2 max, glm::vec2 parentSize, glm::vec2 parentPivot);
    void SetSizeDeltaIn(glm::vec2 sizeDelta, glm::vec2 parentSize, glm::vec2 parentPivot);
    void SetAnchoredPositionIn(glm::vec2 position, glm::vec2 parentSize, glm::vec2 parentPivot);

private:
    glm::vec2 ReferencePoint(glm::vec2 parentSize, glm::vec2 parentPivot) const;
    void SyncNow();
    // A changed field tells the layout to visit the element again.
    void Assign(glm::vec2& field, glm::vec2 value);
    void MarkChanged();

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchored_{0.0f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    glm::vec2 written_{0.0f};  // the local x, y last written to the Transform
};

// A new object under `parent` with a RectTransform (returned).
RectTransform* CreateUiObject(std::string name, GameObject* parent);

}  // namespace engine
