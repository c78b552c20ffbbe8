/*
 * Measures and places the children of a horizontal row, and resizes an element to fit its content.
 * Measuring and placing go through the same child filter in hierarchy order, so the widths summed
 * in one walk belong to the slots handed out in the next. Sizes travel down as arguments: a row
 * resolves each child against its own size, and a frame is worked out from the hierarchy only
 * where the caller had none to give. The fitter uses the same preferred-size rule and writes the
 * result back through the element's RectTransform.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {

// The children the row places.
template <class F>
void ForEachLaidOut(const GameObject& parent, F&& f) {
    for (std::size_t i = 0; i < parent.ChildCount(); ++i) {
        GameObject* child = parent.Child(i);
        if (!child->IsAlive() || !child->ActiveSelf()) continue;
        RectTransform* rect = ui_detail::FindRect(*child);
        if (!rect) continue;
        const auto* le = ui_detail::FindUi<LayoutElement>(*child, ui_role::kLayoutElement);
        // A disabled LayoutElement counts as absent, so its ignoreLayout no longer takes the child
        // out of the row.
        if (le && le->Enabled() && le->ignoreLayout) continue;
        f(*child, *rect);
    }
}

// 0, 0.5 or 1 across and down (0 = left / top).
glm::vec2 AlignmentFraction(Alignment a) {
    // Depends on Alignment listing three values per row, top row first. MiddleRight is 5: 5 % 3 =
    // 2 gives 1 across, 5 / 3 = 1 gives 0.5 down.
    const int i = static_cast<int>(a);
    return glm::vec2(static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f);
}

}  // namespace

namespace {

// The preferred size of `object` whose own size is `ownSize` (its frame's size), or worked out
// from the hierarchy when null and needed. A layout pass knows the sizes as it goes down, so the
// row asks this way and walks up to the canvas for none of its children.
glm::vec2 PreferredSizeWith(const GameObject& object, const glm::vec2* ownSize) {
    // A negative axis means not set, and each axis falls back by itself: a preferredWidth of 120
    // with a preferredHeight of -1 keeps the 120 and takes only the height from the content.
    glm::vec2 size(-1.0f);
    const auto* le = ui_detail::FindUi<LayoutElement>(object, ui_role::kLayoutElement);
    if (le && le->Enabled()) size = glm::vec2(le->preferredWidth, le->preferredHeight);
    if (size.x >= 0.0f && size.y >= 0.0f) return size;
    // Called only in the branches that depend on the element's own size, so text that does not
    // wrap never pays for ComputeFrame.
    auto own = [&] { return ownSize ? *ownSize : ui_detail::ComputeFrame(object).size; };
    glm::vec2 content;
    const auto* group = ui_detail::FindUi<HorizontalLayoutGroup>(object, ui_role::kLayoutGroup);
    const auto* text = ui_detail::FindUi<Text>(object, ui_role::kText);
    const RectTransform* rect = ui_detail::FindRect(object);
    // A nested row recurses: PreferredSizeWithin comes back here for each child it places, handing
    // down that child's size.
    if (group && group->Enabled()) content = group->PreferredSizeWithin(own());
    else if (text && text->Enabled()) content = text->PreferredSizeAtWidth(text->wrap && rect ? own().x : 0.0f);
    else if (rect) content = own();
    else content = glm::vec2(0.0f);
    if (size.x < 0.0f) size.x = content.x;
    if (size.y < 0.0f) size.y = content.y;
    return size;
}

}  // namespace

glm::vec2 PreferredSizeOf(const GameObject& object) { return PreferredSizeWith(object, nullptr); }

glm::vec2 HorizontalLayoutGroup::PreferredSize() const {
    return PreferredSizeWithin(ui_detail::ComputeFrame(*gameObject()).size);
}

glm::vec2 HorizontalLayoutGroup::PreferredSizeWithin(glm::vec2 ownSize) const {
    float width = 0.0f, height = 0.0f;
    int count = 0;
    ForEachLaidOut(*gameObject(), [&](GameObject& child, RectTransform& rect) {
        const glm::vec2 current = rect.SizeIn(ownSize);
        const glm::vec2 preferred = PreferredSizeWith(child, &current);
        // Widths add up while heights take the maximum. On an axis the row does not control, the
        // child's current size counts and its preferred size has no effect.
        width += childControlWidth ? preferred.x : current.x;
        height = std::max(height, childControlHeight ? preferred.y : current.y);
        ++count;
    });
    // Children of 100 and 50 with spacing 10 and padding 5 on both sides give 100 + 50 + 10 + 10 =
    // 170. The guard keeps an empty row from subtracting one spacing.
    if (count > 1) width += spacing * static_cast<float>(count - 1);
    return glm::vec2(width + padding.left + padding.right, height + padding.top + padding.bottom);
}

void HorizontalLayoutGroup::LayoutNow() {
    if (!ui_detail::FindRect(*gameObject())) return;
    const ui_detail::NodeFrame frame = ui_detail::ComputeFrame(*gameObject());
    OnLayout(frame.size, frame.pivot);
}

void HorizontalLayoutGroup::OnLayout(glm::vec2 size, glm::vec2 pivotHere) {
    GameObject& self = *gameObject();
    // Padding larger than the rectangle leaves an inner area of zero, not a negative one.
    const glm::vec2 inner(std::max(0.0f, size.x - padding.left - padding.right),
                          std::max(0.0f, size.y - padding.top - padding.bottom));
    const glm::vec2 align = AlignmentFraction(childAlignment);

    // First pass: every child's width in the row and the row's total.
    int count = 0;
    float total = 0.0f;
    ForEachLaidOut(self, [&](GameObject& child, RectTransform& rect) {
        const glm::vec2 current = rect.SizeIn(size);
        total += childControlWidth ? PreferredSizeWith(child, &current).x : current.x;
        ++count;
    });
    // Also protects the lines below, which use count - 1 and divide by count.
    if (count == 0) return;
    total += spacing * static_cast<float>(count - 1);
    const float spare = inner.x - total;
    // With 400 inside, two children of 100 and spacing 20, spare is 180 and each slot gains 90.
    // When the children do not fit, spare is negative: nothing shrinks and the row runs past its
    // right padding.
    const float extraPerChild = childForceExpandWidth && spare > 0.0f ? spare / static_cast<float>(count) : 0.0f;
    // Expanded slots use up all the spare width, so the row starts at the left padding; otherwise
    // childAlignment decides how much of the spare goes before the first child.
    float x = padding.left + (extraPerChild > 0.0f ? 0.0f : std::max(0.0f, spare) * align.x);

    // Second pass: place each child in its slot, measured from the parent's top-left corner.
    ForEachLaidOut(self, [&](GameObject& child, RectTransform& rect) {
        const glm::vec2 current = rect.SizeIn(size);
        const glm::vec2 preferred =
            childControlWidth || childControlHeight ? PreferredSizeWith(child, &current) : glm::vec2(0.0f);
        float w = childControlWidth ? preferred.x : current.x;
        const float slot = w + extraPerChild;
        // A controlled child fills its slot, which makes the alignment offset inside the slot
        // zero. An uncontrolled one keeps its width and is aligned within the widened slot.
        if (childControlWidth) w = slot;
        float h = current.y;
        if (childControlHeight) h = childForceExpandHeight ? inner.y : preferred.y;
        const float xInSlot = x + (slot - w) * align.x;
        const float yDown = padding.top + (inner.y - h) * align.y;
        // Anchors go first: with both at the same point the parent's size drops out of SizeIn, so
        // the sizeDelta written next is the child's actual size.
        rect.SetAnchorsIn(glm::vec2(0.0f, 1.0f), glm::vec2(0.0f, 1.0f), size, pivotHere);
        if (childControlWidth || childControlHeight) rect.SetSizeDeltaIn(glm::vec2(w, h), size, pivotHere);
        const glm::vec2 pivot = rect.Pivot();
        // Converts the child's top-left corner to its pivot, with y pointing up. A 100 by 40 child
        // with a centred pivot, at 10 across and 5 down, gets (10 + 50, -(5 + 20)) = (60, -25).
        rect.SetAnchoredPositionIn(glm::vec2(xInSlot + pivot.x * w, -(yDown + (1.0f - pivot.y) * h)), size, pivotHere);
        x += slot + spacing;
    });
}

void ContentSizeFitter::Refresh() {
    if (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained) return;
    RectTransform* rect = ui_detail::FindRect(*gameObject());
    if (!rect) return;
    const glm::vec2 preferred = PreferredSizeOf(*gameObject());
    glm::vec2 size = rect->Size();
    if (horizontalFit == FitMode::PreferredSize) size.x = preferred.x;
    if (verticalFit == FitMode::PreferredSize) size.y = preferred.y;
    // An axis left unconstrained keeps its current size. When nothing differs, the call is skipped
    // and the parent's frame is not worked out for it.
    if (size != rect->Size()) rect->SetSize(size);
}

}  // namespace engine
