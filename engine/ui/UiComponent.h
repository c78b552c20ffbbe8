// engine/ui/UiComponent.h — the base of the screen UI's components and the hooks the canvas walk
// calls on them.
//
// A canvas is laid out, drawn and hit-tested by walking its hierarchy (engine/ui/UiWalk.cpp). The
// walk reads a node's components once and only asks the ones whose roles say they take part:
//   Rect        the node's RectTransform
//   Graphic     something drawn and hit by the pointer (Image, Text)
//   Group       a CanvasGroup (alpha, interactable, blocksRaycasts down the hierarchy)
//   Mask        clips the node's children to its rectangle (RectMask)
//   PreLayout   OnPreLayout before the node's own rectangle is computed (SafeArea sets anchors)
//   Layout      OnLayout once the node's size is known, before its children (layout groups,
//               scroll views place and clamp their children)
//   Fit         OnFitLayout children first, before the top-down pass (ContentSizeFitter)
// and marks of a few concrete kinds (Canvas, Text, ...), so lookups in the walk need no
// dynamic_cast (which compares type names and dominated the walk's cost).
// Layout runs before pointer routing and again before drawing in every frame, but visits only
// where something it reads changed (see GameObject::LayoutRecord): a moved, re-parented,
// (de)activated, added, enabled or destroyed UI node, a RectTransform setter, a new parent size.
// Nodes with PreLayout, Layout or Fit hooks read public fields nobody reports, so they are
// visited in every pass. Hooks run only for enabled components on active objects.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace engine {

namespace ui_role {
inline constexpr std::uint32_t kRect = 1u << 0;
inline constexpr std::uint32_t kGraphic = 1u << 1;
inline constexpr std::uint32_t kGroup = 1u << 2;
inline constexpr std::uint32_t kMask = 1u << 3;
inline constexpr std::uint32_t kPreLayout = 1u << 4;
inline constexpr std::uint32_t kLayout = 1u << 5;
inline constexpr std::uint32_t kFit = 1u << 6;
// Marks of the concrete kinds the walk and layout look up by role instead of dynamic_cast.
inline constexpr std::uint32_t kCanvas = 1u << 7;
inline constexpr std::uint32_t kText = 1u << 8;
inline constexpr std::uint32_t kLayoutElement = 1u << 9;
inline constexpr std::uint32_t kLayoutGroup = 1u << 10;
inline constexpr std::uint32_t kSelectable = 1u << 11;
}  // namespace ui_role

class UiComponent : public Component {
public:
    std::uint32_t UiRoles() const { return roles_; }

    virtual void OnPreLayout() {}
    // The node's size and pivot, as its children are laid out in them.
    virtual void OnLayout(glm::vec2 /*size*/, glm::vec2 /*pivot*/) {}
    virtual void OnFitLayout() {}

protected:
    explicit UiComponent(std::uint32_t roles) : roles_(roles) { MarkScreenUi(); }
    UiComponent(const UiComponent&) = default;

private:
    std::uint32_t roles_;
};

}  // namespace engine
