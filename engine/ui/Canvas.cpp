/*
 * Works out how canvas units map to screen pixels and how nested CanvasGroups combine. The scale
 * is computed from the screen size on each call, and Size(), the matrix and Frame() all follow
 * from it; FrameStill() tells a caller whether a matrix it kept is still good. Enabled canvases
 * register in a shared list, from which UpdateAllLayouts() lays out the roots. Group state comes
 * from one walk up the parents, FoldGroups, used directly by ComputeGroupState() and through a
 * small cache by KeptGroupState.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiWalk.h"

namespace engine {

// ==== Canvas ==================================================================================

float Canvas::ScaleFactor() const {
    // The lower bound keeps the scale above zero, since Size() and Frame() divide by it.
    if (scaleMode == ScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
    const glm::vec2 screen(Screen::Size());
    const glm::vec2 reference = glm::max(referenceResolution, glm::vec2(1.0f));
    // On a 1080 by 2400 screen with the default reference, sx is 1 and sy is 1.25. Expand takes 1
    // and gives a canvas of 1080 by 2400 units; Shrink takes 1.25 and gives 864 by 1920, narrower
    // than the reference.
    const float sx = screen.x / reference.x, sy = screen.y / reference.y;
    switch (matchMode) {
        case MatchMode::Expand: return std::min(sx, sy);
        case MatchMode::Shrink: return std::max(sx, sy);
        case MatchMode::MatchWidthOrHeight: {
            // On a log scale, so that twice as wide and half as high balance out.
            const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            // With sx 2, sy 0.5 and m 0.5 the logs are 1 and -1, which cancel to a scale of 1; a
            // plain average would give 1.25.
            return std::exp2(std::log2(sx) * (1.0f - m) + std::log2(sy) * m);
        }
    }
    return 1.0f;
}

namespace {
glm::mat3 ToScreen(float scale, glm::vec2 screen) {
    const glm::vec2 half = screen * 0.5f;
    // glm matrices are built from columns: the third one moves the canvas origin to the middle of
    // the screen.
    return glm::mat3(glm::vec3(scale, 0.0f, 0.0f), glm::vec3(0.0f, scale, 0.0f), glm::vec3(half, 1.0f));
}
}  // namespace

glm::vec2 Canvas::Size() const { return glm::vec2(Screen::Size()) / ScaleFactor(); }

glm::mat3 Canvas::CanvasToScreenMatrix() const { return ToScreen(ScaleFactor(), glm::vec2(Screen::Size())); }

void Canvas::Frame(glm::mat3& canvasToScreen, glm::vec2& size) const {
    const float s = ScaleFactor();
    const glm::vec2 screen(Screen::Size());
    canvasToScreen = ToScreen(s, screen);
    size = screen / s;
}

bool Canvas::FrameStill(const glm::mat3& earlierToScreen) const {
    const float s = ScaleFactor();
    const glm::vec2 half = glm::vec2(Screen::Size()) * 0.5f;  // exact: the screen's size is whole pixels
    const glm::vec2 earlierHalf(earlierToScreen[2]);
    // Reads back the two things ToScreen() put in: the scale from the first column and half the
    // screen from the third. A change to that layout must be made here as well.
    return std::memcmp(&earlierToScreen[0][0], &s, sizeof s) == 0 && std::memcmp(&earlierHalf, &half, sizeof half) == 0;
}

// Looks from the parent upwards, so the canvas does not find itself; without an object it counts
// as a root.
bool Canvas::IsRootCanvas() const {
    for (const GameObject* o = gameObject() ? gameObject()->Parent() : nullptr; o; o = o->Parent())
        if (ui_detail::FindCanvas(*o)) return false;
    return true;
}

void Canvas::UpdateLayout() {
    if (gameObject() && IsActiveAndEnabled()) ui_detail::LayoutCanvas(*this);
}

void Canvas::UpdateAllLayouts() {
    // Layout hooks never enable or disable canvases, so the list is stable during the walk.
    for (Canvas* c : ui_detail::Canvases().Items())
        if (c->IsRootCanvas()) ui_detail::LayoutCanvas(*c);
}

const std::vector<Canvas*>& Canvas::AllCanvases() { return ui_detail::Canvases().Items(); }

void Canvas::Awake() {
    // Added only when missing, so a RectTransform already set up on the object is kept.
    if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() { ui_detail::Canvases().Add(this); }
void Canvas::OnDisable() { ui_detail::Canvases().Remove(this); }

void Canvas::Inspect(nlohmann::json& out) const {
    UiComponent::Inspect(out);
    const glm::vec2 size = Size();
    out["sortOrder"] = sortOrder;
    out["scaleFactor"] = ScaleFactor();
    out["size"] = nlohmann::json::array({size.x, size.y});
}

// ==== Groups ==================================================================================

namespace {
// The walk behind ComputeGroupState; `fold` sees each group as it is folded in.
template <class F>
GroupState FoldGroups(const GameObject& object, F&& fold) {
    // Starts from the neutral state, which is also the answer when no group is found.
    GroupState s;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
            Component* c = o->ComponentAt(i);
            // Role first: it is read from the component itself, liveness from the handle table.
            const UiComponent* u = ui_detail::AsUi(c);
            if (!u || !(u->UiRoles() & ui_role::kGroup)) continue;
            if (!c->IsAlive() || !c->Enabled()) continue;
            const auto* g = static_cast<const CanvasGroup*>(u);
            fold(*g);
            // Alphas multiply: 0.5 under a parent of 0.5 gives 0.25. Clamping each factor keeps an
            // alpha of 2 from brightening what a parent has faded.
            s.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
            stop = stop || g->ignoreParentGroups;
        }
        // Checked after the inner loop, so further groups on the same object still count and only
        // the parents are left out.
        if (stop) break;
    }
    return s;
}
}  // namespace

GroupState ComputeGroupState(const GameObject& object) {
    return FoldGroups(object, [](const CanvasGroup&) {});
}

bool KeptGroupState::StillHolds(const GameObject& object) const {
    // The object and its parents first: only while they are unchanged are the folded groups
    // still alive and still the ones on the way up.
    if (at_ == 0 || object_ != &object || !object.UnchangedSince(at_)) return false;
    for (std::size_t i = 0; i < count_; ++i) {
        const Folded& f = folded_[i];
        const CanvasGroup& g = *f.group;
        // Groups' fields are plain and can change without moving the change count, hence the
        // comparison with the values folded last time.
        if (std::memcmp(&g.alpha, &f.alpha, sizeof f.alpha) != 0 || g.interactable != f.interactable ||
            g.blocksRaycasts != f.blocksRaycasts || g.ignoreParentGroups != f.ignoreParentGroups)
            return false;
    }
    return true;
}

GroupState KeptGroupState::Get(const GameObject& object) {
    // Leaves the kept state untouched; once caches are back on, it still has to pass StillHolds()
    // before it is used.
    if (!FrameCaches::Enabled()) return ComputeGroupState(object);
    if (StillHolds(object)) return state_;
    std::size_t count = 0;
    const GroupState state = FoldGroups(object, [&](const CanvasGroup& g) {
        // Counting goes on past the array's end while storing stops, so the check below can tell
        // that groups were left out.
        if (count < kMaxFolded) folded_[count] = {&g, g.alpha, g.interactable, g.blocksRaycasts, g.ignoreParentGroups};
        ++count;
    });
    const bool keep = count <= kMaxFolded;
    // With five groups count exceeds kMaxFolded and at_ becomes 0, which StillHolds() rejects, so
    // each call walks again. The returned state is right either way; it is just not reused.
    at_ = keep ? GameObject::UiChangeCount() : 0;
    object_ = &object;
    count_ = keep ? count : 0;
    state_ = state;
    return state;
}

// The walk skips disabled groups, this one included, so a disabled group reports what the groups
// around it give. Without an object the group's own alpha is returned, unclamped.
float CanvasGroup::EffectiveAlpha() const { return gameObject() ? ComputeGroupState(*gameObject()).alpha : alpha; }
bool CanvasGroup::EffectiveInteractable() const {
    return gameObject() ? ComputeGroupState(*gameObject()).interactable : interactable;
}
bool CanvasGroup::EffectiveBlocksRaycasts() const {
    return gameObject() ? ComputeGroupState(*gameObject()).blocksRaycasts : blocksRaycasts;
}

void CanvasGroup::Inspect(nlohmann::json& out) const {
    UiComponent::Inspect(out);
    const GroupState s = gameObject() ? ComputeGroupState(*gameObject()) : GroupState{alpha, interactable, blocksRaycasts};
    out["alpha"] = s.alpha;
    out["interactable"] = s.interactable;
    out["blocksRaycasts"] = s.blocksRaycasts;
    out["groupAlpha"] = alpha;
    out["groupInteractable"] = interactable;
    out["ignoreParentGroups"] = ignoreParentGroups;
}

}  // namespace engine
