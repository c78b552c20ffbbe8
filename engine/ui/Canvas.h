// engine/ui/Canvas.h — a screen-space canvas: the root of a screen UI, scaled from a reference
// resolution, drawn over the 3D picture in sort order.
//
// Scaling (ScaleWithScreenSize, the default): canvas units are the 1080×1920 reference scaled so
// that the whole reference area fits the screen (Expand): scale = min(width / 1080, height /
// 1920). A taller phone gets more canvas height, a wider window more width, and nothing laid out
// for the reference ever leaves the screen; edges anchored to the canvas follow the real edges.
// MatchWidthOrHeight blends the two axes (0 width .. 1 height, on a log scale); Shrink covers the
// screen instead. ConstantPixelSize uses `scaleFactor` as is.
//
// The canvas's own RectTransform always covers the screen (its anchors and size are ignored), its
// pivot is the centre: canvas space runs from -Size()/2 to +Size()/2. A canvas inside another
// canvas is drawn as part of the outer one.
//
// Building a screen in code:
//   auto* canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
//   auto* button = CreateUiObject("Buy", canvas->gameObject());    // a RectTransform
//   button->Place({0.5f, 0.0f}, {320, 220}, {0, 40});               // bottom centre, 40 up
//   button->gameObject()->AddComponent<Image>("button")->type = Image::Type::Sliced;
//   button->gameObject()->AddComponent<Button>()->onClick.Add([] { ... });
//   auto* label = CreateUiObject("Price", button->gameObject());
//   label->SetStretch();
//   label->gameObject()->AddComponent<Text>("120")->fontSize = 56;
// The app installs the event and render systems once (EventSystem.h, Rendering.h) and hands the
// sprite atlas to UiResources.
//
// Contents: Canvas; CanvasGroup; GroupState / ComputeGroupState.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "engine/ui/UiComponent.h"

namespace engine {

class Canvas final : public UiComponent {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class MatchMode { Expand, Shrink, MatchWidthOrHeight };

    Canvas() : UiComponent(ui_role::kCanvas) {}
    Canvas(const Canvas&) = default;

    int sortOrder = 0;  // higher draws later (on top) and is hit first
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    MatchMode matchMode = MatchMode::Expand;
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;  // ConstantPixelSize only

    // Pixels per canvas unit for the current screen.
    float ScaleFactor() const;
    // Canvas units covering the screen.
    glm::vec2 Size() const;
    // Canvas space (origin at the centre) to screen pixels.
    glm::mat3 CanvasToScreenMatrix() const;
    // Both of the above, from one look at the screen and the scale.
    void Frame(glm::mat3& canvasToScreen, glm::vec2& size) const;
    // Whether Frame() still gives, bit for bit, what it gave with `earlierToScreen`, without
    // building it: the frame follows from the scale and the screen's size alone, and that matrix
    // holds both as they were.
    bool FrameStill(const glm::mat3& earlierToScreen) const;
    bool IsRootCanvas() const;

    // Lays this canvas out now (fitters, layout groups, safe areas, Transform positions).
    void UpdateLayout();
    // Lays every enabled root canvas out now; the event and render systems call it each frame.
    static void UpdateAllLayouts();
    // Enabled canvases on active objects, in the order they were enabled.
    static const std::vector<Canvas*>& AllCanvases();

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Fades and gates a subtree: alpha multiplies down the hierarchy, interactable and blocksRaycasts
// hold only when every group above agrees; a group with ignoreParentGroups starts afresh.
class CanvasGroup final : public UiComponent {
public:
    CanvasGroup() : UiComponent(ui_role::kGroup) {}
    CanvasGroup(const CanvasGroup&) = default;

    float alpha = 1.0f;  // 0..1 (clamped where used)
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float EffectiveAlpha() const;
    bool EffectiveInteractable() const;
    bool EffectiveBlocksRaycasts() const;

    // "alpha" and "interactable" are the effective values; "groupAlpha" this group's own.
    void Inspect(nlohmann::json& out) const override;
};

struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
// The groups' combined effect at `object` (its own groups and those above it).
GroupState ComputeGroupState(const GameObject& object);

// ComputeGroupState for one asker that asks every frame (a control), kept from the last time:
// while neither the object nor one above it changed (GameObject::UnchangedSince: groups added,
// destroyed, enabled or disabled, parents changed) and every group it folded in still has the
// same fields (plain fields, so they are compared), the walk would fold the same values in the
// same order. Off with the frame caches.
class KeptGroupState {
public:
    GroupState Get(const GameObject& object);

private:
    struct Folded {
        const CanvasGroup* group;
        float alpha;
        bool interactable, blocksRaycasts, ignoreParentGroups;
    };
    static constexpr std::size_t kMaxFolded = 4;  // more groups than this are not kept

    bool StillHolds(const GameObject& object) const;

    std::uint64_t at_ = 0;  // the change count it was worked out at; 0: none kept
    const GameObject* object_ = nullptr;
    std::size_t count_ = 0;
    Folded folded_[kMaxFolded]{};
    GroupState state_;
};

}  // namespace engine
