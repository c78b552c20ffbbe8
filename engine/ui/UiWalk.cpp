/*
 * Turns the tree of objects under a canvas into screen frames, and uses them to lay out, draw and
 * hit-test. The draw and raycast walks carry a NodeState downwards, and ChildFrame derives each
 * node's frame from its parent's. ComputeFrame reaches the same result for a single object on
 * demand and keeps frames on the objects until something above them or the canvas changes. Layout
 * is a separate step: fitters run from the leaves up, then sizes are passed from the root down.
 */
#include "engine/ui/UiWalk.h"

#include <cmath>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui_detail {

// ==== Lookups ===================================================================================

RectTransform* FindRect(const GameObject& object) { return FindUi<RectTransform>(object, ui_role::kRect); }
Canvas* FindCanvas(const GameObject& object) { return FindUi<Canvas>(object, ui_role::kCanvas); }

// ==== Frames ==================================================================================

glm::mat3 Local2D(const Transform& transform, glm::vec2 position) {
    const glm::quat q = transform.LocalRotation();
    const glm::vec3 s = transform.LocalScale();
    // The rotated axes lose their z, so a turn about x or y shows as foreshortening: 60 degrees
    // about y at scale 1 gives ax.x = 0.5. The position goes in the third column with a 1 below
    // it, which makes the matrix compose as a 2D affine one.
    const glm::vec3 ax = q * glm::vec3(s.x, 0.0f, 0.0f);
    const glm::vec3 ay = q * glm::vec3(0.0f, s.y, 0.0f);
    return glm::mat3(glm::vec3(ax.x, ax.y, 0.0f), glm::vec3(ay.x, ay.y, 0.0f), glm::vec3(position, 1.0f));
}

NodeFrame RootFrame(const Canvas& canvas) {
    NodeFrame f;
    canvas.Frame(f.toScreen, f.size);
    // Puts the canvas origin at its centre: a size of 800 by 600 gives a LocalRect starting at
    // (-400, -300).
    f.pivot = glm::vec2(0.5f);
    return f;
}

NodeFrame ChildFrame(const NodeFrame& parent, const GameObject& child, const RectTransform* rect) {
    NodeFrame f;
    glm::vec2 position;
    if (rect) {
        f.size = rect->SizeIn(parent.size);
        f.pivot = rect->Pivot();
        position = rect->LocalPositionIn(parent.size, parent.pivot);
    } else {
        // A node without a rectangle takes over its parent's size and pivot, yet its own position,
        // rotation and scale still apply below.
        f.size = parent.size;
        f.pivot = parent.pivot;
        position = glm::vec2(child.transform().LocalPosition());
    }
    // The parent's matrix stands on the left, so a point goes through the child's own transform
    // first and then through the parent's.
    f.toScreen = parent.toScreen * Local2D(child.transform(), position);
    return f;
}

Canvas* TopCanvasOf(const GameObject& object) {
    Canvas* top = nullptr;
    // Goes on to the root of the tree instead of stopping at the first canvas, so among nested
    // canvases the highest one overwrites those below it.
    for (const GameObject* o = &object; o; o = o->Parent())
        if (Canvas* c = FindCanvas(*o)) top = c;
    return top;
}

namespace {
// Recurses upwards and composes frames on the way back. With a null `root` it climbs to the object
// without a parent, which is then placed in a default frame: identity matrix, zero size, centred
// pivot.
NodeFrame FrameUpTo(const GameObject& object, const Canvas* root) {
    if (root && &object == root->gameObject()) return RootFrame(*root);
    NodeFrame parent;
    if (object.Parent()) parent = FrameUpTo(*object.Parent(), root);
    return ChildFrame(parent, object, FindRect(object));
}

// The object's kept frame while it holds: nothing on the way up changed since, and the canvas
// (its size follows the screen's, its scale its settings) still has the same frame, bit for bit.
const GameObject::KeptUiFrame* HoldingFrame(const GameObject& object) {
    const GameObject::KeptUiFrame& kept = object.KeptFrame();
    if (kept.at == 0 || !object.UnchangedSince(kept.at)) return nullptr;
    // The cast back from Component holds because Keep is only handed the result of TopCanvasOf or
    // the canvas of another kept frame. The pointer is used only after the check that nothing
    // changed.
    const auto* canvas = static_cast<const Canvas*>(kept.canvas);
    if (canvas && !canvas->FrameStill(kept.canvasToScreen)) return nullptr;
    return &kept;
}

void Keep(const GameObject& object, const NodeFrame& frame, const Component* canvas, const glm::mat3& canvasToScreen,
          glm::vec2 canvasSize) {
    // Stamped with the change count of this moment, which HoldingFrame later passes to
    // UnchangedSince. KeptFrame can be written through a const object because it is a cache.
    object.KeptFrame() = {GameObject::UiChangeCount(), canvas, canvasToScreen, canvasSize, frame.toScreen, frame.size, frame.pivot};
}
}  // namespace

NodeFrame ComputeFrame(const GameObject& object) {
    // With the caches off, kept frames are neither read nor written.
    if (!FrameCaches::Enabled()) return FrameUpTo(object, TopCanvasOf(object));
    if (const GameObject::KeptUiFrame* kept = HoldingFrame(object)) return NodeFrame{kept->toScreen, kept->size, kept->pivot};
    // Worked out down from the nearest object above whose kept frame holds under a canvas (that
    // canvas is the top one here too: one lower down would not be the top-most), the same steps
    // as from the canvas itself; every frame on the way down is kept. Else from the top canvas.
    constexpr std::size_t kMaxSteps = 16;
    const GameObject* between[kMaxSteps];  // the objects below the kept one, nearest it last
    std::size_t steps = 0;
    const GameObject::KeptUiFrame* above = nullptr;
    // A fixed array keeps the path without allocating. If 16 parents go by without a usable frame,
    // the search gives up and the whole chain is computed below, where only the object's own frame
    // is kept.
    for (const GameObject* o = object.Parent(); o && steps < kMaxSteps; o = o->Parent()) {
        const GameObject::KeptUiFrame* kept = HoldingFrame(*o);
        // A holding frame without a canvas does not end the search; its object joins the path like
        // the others.
        if (kept && kept->canvas) {
            above = kept;
            break;
        }
        between[steps++] = o;
    }
    if (above) {
        NodeFrame frame{above->toScreen, above->size, above->pivot};
        // Runs from the highest object down, since each frame needs its parent's. For A > B > C >
        // object with A kept, `between` is {C, B}: B is computed first, then C, and the object
        // after the loop.
        for (std::size_t i = steps; i-- > 0;) {
            frame = ChildFrame(frame, *between[i], FindRect(*between[i]));
            Keep(*between[i], frame, above->canvas, above->canvasToScreen, above->canvasSize);
        }
        frame = ChildFrame(frame, object, FindRect(object));
        Keep(object, frame, above->canvas, above->canvasToScreen, above->canvasSize);
        return frame;
    }
    const Canvas* canvas = TopCanvasOf(object);
    const NodeFrame frame = FrameUpTo(object, canvas);
    // Without a canvas the root is a default frame; HoldingFrame skips its canvas check for a null
    // canvas, so these values are not compared.
    const NodeFrame root = canvas ? RootFrame(*canvas) : NodeFrame{};
    Keep(object, frame, canvas, root.toScreen, root.size);
    return frame;
}

Rect ScreenBounds(const glm::mat3& m, const Rect& r) {
    const glm::vec2 corners[4] = {glm::vec2(m * glm::vec3(r.x, r.y, 1.0f)), glm::vec2(m * glm::vec3(r.Right(), r.y, 1.0f)),
                                  glm::vec2(m * glm::vec3(r.Right(), r.Top(), 1.0f)),
                                  glm::vec2(m * glm::vec3(r.x, r.Top(), 1.0f))};
    // Under rotation or a negative scale any corner can be the extreme one, so all four are
    // compared. A 2 by 2 square turned 45 degrees gives a box about 2.83 on each side.
    glm::vec2 lo = corners[0], hi = corners[0];
    for (const glm::vec2& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool ScreenToLocal(const glm::mat3& m, glm::vec2 screen, glm::vec2& local) {
    const float det = m[0].x * m[1].y - m[1].x * m[0].y;
    // The negated comparison also rejects a NaN determinant, which a plain `<=` would let through.
    // `local` is left untouched on failure.
    if (!(std::abs(det) > 1e-12f) || !std::isfinite(det)) return false;
    // Removes the translation, then solves the 2 by 2 system by Cramer's rule. With axes (2, 0)
    // and (0, 4) and origin (10, 20), the point (14, 28) gives d = (4, 8), det = 8 and local = (2,
    // 2).
    const glm::vec2 d = screen - glm::vec2(m[2]);
    local.x = (d.x * m[1].y - d.y * m[1].x) / det;
    local.y = (m[0].x * d.y - m[0].y * d.x) / det;
    return true;
}

// ==== Lists ===================================================================================

ComponentList<Canvas>& Canvases() {
    static ComponentList<Canvas> list;
    return list;
}

void SortCanvases(std::vector<Canvas*>& out, bool topFirst) {
    out.clear();
    for (Canvas* c : Canvases().Items())
        if (c->IsRootCanvas()) out.push_back(c);
    SortSmall(out, [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    // Reversing the finished order, rather than sorting the other way, also flips ties. Canvases A
    // and B at order 0 and C at 1 draw as A, B, C and are hit-tested as C, B, A.
    if (topFirst) std::reverse(out.begin(), out.end());
}

// ==== Walks ===================================================================================

namespace {

// Copied at each node, so what a node changes reaches its subtree but not its siblings. `clip` has
// a meaning only while `clipped` is true.
struct NodeState {
    NodeFrame frame;
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;
};

// What the walk needs from a node's components, read in one pass.
struct Parts {
    RectTransform* rect = nullptr;
    std::uint32_t roles = 0;  // of the enabled UI components
    bool mask = false;
};

template <class F>
void ForEachUi(const GameObject& object, F&& f) {
    // The count is read again at each step, so a callback that adds or removes components cannot
    // send the loop past the end.
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        UiComponent* u = AsUi(c);  // the role before the handle table, as in FindUi
        if (u && c->IsAlive()) f(*u);
    }
}

// Reads the node's parts and folds its groups into `state`.
Parts ReadNode(const GameObject& object, NodeState* state) {
    Parts p;
    ForEachUi(object, [&](UiComponent& u) {
        const std::uint32_t roles = u.UiRoles();
        // Taken before the enabled check, so a disabled rectangle still shapes its node. The first
        // one wins, as in FindRect.
        if ((roles & ui_role::kRect) && !p.rect) p.rect = static_cast<RectTransform*>(&u);
        if (!u.Enabled()) return;
        p.roles |= roles;
        if ((roles & ui_role::kGroup) && state) {
            const auto& g = static_cast<const CanvasGroup&>(u);
            const float a = std::clamp(g.alpha, 0.0f, 1.0f);
            // Such a group replaces what came from above, and from earlier groups on the same
            // node, instead of combining with it. Under an inherited alpha of 0.5, a group of 0.5
            // gives 0.25 normally and 0.5 here.
            if (g.ignoreParentGroups) {
                state->alpha = a;
                state->interactable = g.interactable;
                state->blocksRaycasts = g.blocksRaycasts;
            } else {
                state->alpha *= a;
                state->interactable = state->interactable && g.interactable;
                state->blocksRaycasts = state->blocksRaycasts && g.blocksRaycasts;
            }
        }
        if (roles & ui_role::kMask) p.mask = true;
    });
    return p;
}

// The object's own active flag is enough: the walks do not descend past a child that fails this,
// so nothing below an inactive one is reached.
bool Walkable(const GameObject& object) { return object.IsAlive() && object.ActiveSelf(); }

// Whether the layout must visit the node: it (or something under it) changed, or the rectangle
// it is laid out in did. Every node is visited while the frame caches are off.
bool NeedsLayout(GameObject& object, glm::vec2 parentSize, glm::vec2 parentPivot) {
    const GameObject::LayoutRecord& r = object.Layout();
    return r.dirty || r.parentSize != parentSize || r.parentPivot != parentPivot || !FrameCaches::Enabled();
}

// Fitters sit only on nodes the layout keeps marked, so a clean subtree has none to run.
void FitPass(GameObject& object) {
    // Children go first, so a fitter that depends on its content finds that content already
    // fitted.
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        GameObject& child = *object.Child(i);
        if (Walkable(child) && (child.Layout().dirty || !FrameCaches::Enabled())) FitPass(child);
    }
    ForEachUi(object, [](UiComponent& u) {
        if ((u.UiRoles() & ui_role::kFit) && u.Enabled()) u.OnFitLayout();
    });
}

void LayoutPass(GameObject& object, glm::vec2 parentSize, glm::vec2 parentPivot, bool root, const Canvas& canvas) {
    if (!NeedsLayout(object, parentSize, parentPivot)) return;
    // Cleared before the visit: whatever the visit itself changes marks the node again, and the
    // next pass comes back until nothing moves (as a full pass every time would).
    object.Layout() = GameObject::LayoutRecord{false, parentSize, parentPivot};
    bool hooked = false;
    ForEachUi(object, [&hooked](UiComponent& u) {
        if ((u.UiRoles() & (ui_role::kPreLayout | ui_role::kLayout | ui_role::kFit)) && u.Enabled()) hooked = true;
        if ((u.UiRoles() & ui_role::kPreLayout) && u.Enabled()) u.OnPreLayout();
    });
    glm::vec2 size = parentSize, pivot = parentPivot;
    // The root takes its size from the canvas and a centred pivot, as in RootFrame; a
    // RectTransform on it is not consulted.
    if (root) {
        size = canvas.Size();
        pivot = glm::vec2(0.5f);
    } else if (RectTransform* rect = FindRect(object)) {
        rect->SyncLocalPosition(parentSize, parentPivot);
        size = rect->SizeIn(parentSize);
        pivot = rect->Pivot();
    }
    // Runs before the children are visited, so a rectangle this hook changes on a child is picked
    // up in the same pass.
    ForEachUi(object, [size, pivot](UiComponent& u) {
        if ((u.UiRoles() & ui_role::kLayout) && u.Enabled()) u.OnLayout(size, pivot);
    });
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        if (Walkable(*object.Child(i))) LayoutPass(*object.Child(i), size, pivot, false, canvas);
    // A node with an enabled hook is marked again once its visit is over, so the next pass returns
    // to it even if nothing else changed. FitPass relies on this when it skips clean children.
    if (hooked) object.MarkLayoutDirty();
}

void DrawNode(GameObject& object, const NodeState& parent, Renderer& renderer, const Canvas* root) {
    NodeState s = parent;
    const Parts parts = ReadNode(object, &s);
    s.frame = root ? RootFrame(*root) : ChildFrame(parent.frame, object, parts.rect);
    const Rect rect = s.frame.LocalRect();
    // Zero alpha skips only this node's graphics. The children are still walked, because a group
    // below that ignores its parents can bring the alpha back.
    if ((parts.roles & ui_role::kGraphic) && s.alpha > 0.0f) {
        ForEachUi(object, [&](UiComponent& u) {
            if ((u.UiRoles() & ui_role::kGraphic) && u.Enabled())
                static_cast<Graphic&>(u).Draw(renderer, s.frame.toScreen, rect, s.alpha);
        });
    }
    if (object.ChildCount() == 0) return;
    // The clip starts after the node's own graphics are drawn, so a mask cuts its children and not
    // itself.
    if (parts.mask) {
        const Rect bounds = ScreenBounds(s.frame.toScreen, rect);
        s.clip = s.clipped ? Rect::Intersect(s.clip, bounds) : bounds;
        s.clipped = true;
        renderer.PushClipRect(bounds);
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i)
        if (Walkable(*object.Child(i))) DrawNode(*object.Child(i), s, renderer, nullptr);
    // Uses the flag read at the start of the visit, so push and pop stay paired even if drawing a
    // child were to disable the mask.
    if (parts.mask) renderer.PopClipRect();
}

bool RaycastNode(GameObject& object, const NodeState& parent, glm::vec2 point, UiHit& hit, const Canvas* root) {
    NodeState s = parent;
    const Parts parts = ReadNode(object, &s);
    s.frame = root ? RootFrame(*root) : ChildFrame(parent.frame, object, parts.rect);
    const Rect rect = s.frame.LocalRect();
    // `s.clip` comes from the ancestors alone; the node's own mask narrows `inner`, which only the
    // children see, just as in DrawNode.
    const bool visibleHere = !s.clipped || s.clip.Contains(point);

    if (object.ChildCount() > 0) {
        NodeState inner = s;
        bool childrenReachable = true;
        if (parts.mask) {
            const Rect bounds = ScreenBounds(s.frame.toScreen, rect);
            inner.clip = s.clipped ? Rect::Intersect(s.clip, bounds) : bounds;
            inner.clipped = true;
            // A point outside the clip cannot hit anything below, so the whole subtree is skipped.
            childrenReachable = inner.clip.Contains(point);
        }
        // Children draw over their parent, later siblings over earlier ones: test in reverse.
        if (childrenReachable)
            for (std::size_t i = object.ChildCount(); i-- > 0;) {
                GameObject* child = object.Child(i);
                if (Walkable(*child) && RaycastNode(*child, inner, point, hit, nullptr)) return true;
            }
    }

    // Tested after the children, since a group further down may ignore its parents and block
    // raycasts again. The walk does not look at alpha: a faded graphic lets the point through only
    // when blocksRaycasts is off.
    if (!(parts.roles & ui_role::kGraphic) || !s.blocksRaycasts || !visibleHere) return false;
    glm::vec2 local;
    if (!ScreenToLocal(s.frame.toScreen, point, local)) return false;
    // Components draw in forward order, so the last graphic on the node is on top and is asked
    // first.
    for (std::size_t i = object.ComponentCount(); i-- > 0;) {
        Component* c = object.ComponentAt(i);
        if (!c->IsAlive() || !c->Enabled()) continue;
        UiComponent* u = AsUi(c);
        if (!u || !(u->UiRoles() & ui_role::kGraphic)) continue;
        auto* g = static_cast<Graphic*>(u);
        if (g->raycastTarget && g->HitTest(local, rect)) {
            hit.object = &object;
            hit.graphic = g;
            return true;
        }
    }
    return false;
}

}  // namespace

void LayoutCanvas(Canvas& canvas) {
    GameObject& root = *canvas.gameObject();
    FitPass(root);
    // Passing the canvas size as the root's parent size makes an otherwise clean root lay out
    // again when the canvas is resized.
    LayoutPass(root, canvas.Size(), glm::vec2(0.5f), true, canvas);
}

void DrawCanvas(Canvas& canvas, Renderer& renderer) {
    DrawNode(*canvas.gameObject(), NodeState{}, renderer, &canvas);
}

bool RaycastCanvas(Canvas& canvas, glm::vec2 screen, UiHit& hit) {
    // Cleared first, so a miss leaves both pointers null whatever the caller passed in.
    hit = UiHit{};
    return RaycastNode(*canvas.gameObject(), NodeState{}, screen, hit, &canvas);
}

}  // namespace engine::ui_detail
