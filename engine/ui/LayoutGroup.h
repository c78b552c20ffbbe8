// engine/ui/LayoutGroup.h — automatic placement: a horizontal row of children, per-child layout
// overrides, and the preferred size the row and size fitters work from.
//
// HorizontalLayoutGroup places its active children (those with a RectTransform and without
// LayoutElement::ignoreLayout), left to right in hierarchy order, inside its rectangle less the
// padding, `spacing` apart. It anchors each child to its own top-left corner and sets the
// anchored position; with childControlWidth/Height it also sets the child's size to the child's
// preferred size (or, with childForceExpand, shares out the spare width / takes the full
// height). Without control a child keeps its size and force-expand only widens the slots. The
// row as a whole (or each child inside its slot) sits by `childAlignment`.
//
// Preferred size of an element: a LayoutElement's preferred values where set (>= 0), else a
// layout group's computed size, else a Text's PreferredSize, else the element's current size.
//
// Contents: Alignment, Padding, LayoutElement, HorizontalLayoutGroup, PreferredSizeOf.
#pragma once

#include <glm/vec2.hpp>

#include "engine/ui/UiComponent.h"

namespace engine {

enum class Alignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

struct Padding {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
};

class LayoutElement final : public UiComponent {
public:
    LayoutElement() : UiComponent(ui_role::kLayoutElement) {}
    LayoutElement(const LayoutElement&) = default;

    bool ignoreLayout = false;
    float preferredWidth = -1.0f;  // < 0: not set
    float preferredHeight = -1.0f;
};

class HorizontalLayoutGroup final : public UiComponent {
public:
    HorizontalLayoutGroup() : UiComponent(ui_role::kLayout | ui_role::kLayoutGroup) {}
    HorizontalLayoutGroup(const HorizontalLayoutGroup&) = default;

    Padding padding;
    float spacing = 0.0f;
    Alignment childAlignment = Alignment::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    // Padding, children and spacing: the size the row wants.
    glm::vec2 PreferredSize() const;
    // The same for the row at `ownSize` (its current size, when the caller knows it).
    glm::vec2 PreferredSizeWithin(glm::vec2 ownSize) const;
    // Places the children now, in a rectangle of `size` with its pivot at `pivot` (the layout
    // pass calls it).
    void OnLayout(glm::vec2 size, glm::vec2 pivot) override;
    // Places the children in the current rectangle now.
    void LayoutNow();
};

glm::vec2 PreferredSizeOf(const GameObject& object);

}  // namespace engine
