/*
 * Turns anchors, pivot, anchored position and size delta into a place on the Transform, and
 * answers questions about size and screen position. A setter stores its fields, marks the layout
 * dirty and then syncs the Transform; the plain setters look up the parent's frame, while the In
 * variants use the one they are given. written_ ties the two sides together: where the Transform's
 * local x, y differs from it, something else moved the element, and the sync adds that move to the
 * anchored position. Queries ask for the frame each time and store nothing here.
 */
#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiWalk.h"

namespace engine {

namespace {
nlohmann::json Vec2Json(glm::vec2 v) { return nlohmann::json::array({v.x, v.y}); }

// Size and pivot of the rectangle `object` is laid out in.
void ParentSizeAndPivot(const GameObject& object, glm::vec2& size, glm::vec2& pivot) {
    // An object without a parent is measured against a zero-sized one, so its anchors have no
    // effect and the reference point is the origin.
    size = glm::vec2(0.0f);
    pivot = glm::vec2(0.5f);
    if (const GameObject* parent = object.Parent()) {
        const ui_detail::NodeFrame f = ui_detail::ComputeFrame(*parent);
        size = f.size;
        pivot = f.pivot;
    }
}
}  // namespace

glm::vec2 RectTransform::ReferencePoint(glm::vec2 parentSize, glm::vec2 parentPivot) const {
    // The parent's pivot is the origin of its space. For a parent 200 wide with pivot 0.5, the
    // left edge is -100; anchors 0 and 1 then give lo = -100 and hi = 100, and a pivot of 0.25
    // lands at -50.
    const glm::vec2 parentMin = -parentPivot * parentSize;
    const glm::vec2 lo = parentMin + anchorMin_ * parentSize;
    const glm::vec2 hi = parentMin + anchorMax_ * parentSize;
    return lo + (hi - lo) * pivot_;
}

glm::vec2 RectTransform::LocalPositionIn(glm::vec2 parentSize, glm::vec2 parentPivot) const {
    return ReferencePoint(parentSize, parentPivot) + AnchoredPosition();
}

// Includes a pending Transform move without storing it: with anchored_ 10, written_ 30 and a local
// x of 35, the result is 15. Storing it is left to SyncLocalPosition.
glm::vec2 RectTransform::AnchoredPosition() const {
    // A move made through the Transform since the last write counts as a move of the element.
    return anchored_ + (glm::vec2(transform().LocalPosition()) - written_);
}

void RectTransform::SyncLocalPosition(glm::vec2 parentSize, glm::vec2 parentPivot) {
    Transform& t = transform();
    const glm::vec3 local = t.LocalPosition();
    const glm::vec2 xy(local);
    if (xy != written_) {  // moved through the Transform: the move becomes part of the element's place
        // Must happen before written_ is overwritten below, or the move would be lost and the
        // element would jump back.
        anchored_ += xy - written_;
        gameObject()->NoteUiChange();
    }
    const glm::vec2 target = ReferencePoint(parentSize, parentPivot) + anchored_;
    // Recorded even when the Transform already stands at the target, so the next sync finds no
    // difference and does not count the same move twice.
    written_ = target;
    if (target != xy) t.SetLocalPosition(glm::vec3(target, local.z));
}

void RectTransform::SyncNow() {
    // Without an object the fields are still stored; there is just no Transform to move yet.
    if (!gameObject()) return;
    // A root canvas places itself. (Only an object with a canvas of its own can be one: the walk
    // up for the top canvas is left to those.)
    if (ui_detail::FindCanvas(*gameObject()))
        if (Canvas* top = RootCanvas(); top && top->gameObject() == gameObject()) return;
    glm::vec2 size, pivot;
    ParentSizeAndPivot(*gameObject(), size, pivot);
    SyncLocalPosition(size, pivot);
}

void RectTransform::Assign(glm::vec2& field, glm::vec2 value) {
    // Writing an equal value marks nothing, so a layout group that places its children where they
    // already are does not make the layout dirty again.
    if (field == value) return;
    field = value;
    MarkChanged();
}

void RectTransform::MarkChanged() {
    if (gameObject()) gameObject()->MarkLayoutDirty();
}

void RectTransform::SetAnchorMin(glm::vec2 anchor) {
    Assign(anchorMin_, anchor);
    SyncNow();
}
void RectTransform::SetAnchorMax(glm::vec2 anchor) {
    Assign(anchorMax_, anchor);
    SyncNow();
}
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    Assign(anchorMin_, min);
    // Both anchors are stored before the sync, so the Transform never takes a place computed from
    // one new and one old anchor.
    Assign(anchorMax_, max);
    SyncNow();
}
void RectTransform::SetPivot(glm::vec2 pivot) {
    Assign(pivot_, pivot);
    SyncNow();
}

void RectTransform::SetAnchoredPosition(glm::vec2 position) {
    // Earlier moves made through the Transform are replaced, not added on top.
    Assign(anchored_, position);
    // Sets the pending move to zero, so the sync that follows adds nothing to the position just
    // assigned.
    Assign(written_, glm::vec2(transform().LocalPosition()));
    SyncNow();
}

void RectTransform::SetSizeDelta(glm::vec2 sizeDelta) {
    Assign(sizeDelta_, sizeDelta);
    SyncNow();
}

// The given size and pivot must be the parent's current ones, as they go straight into the
// Transform. The root canvas test in SyncNow is not made on this path.
void RectTransform::SetAnchorsIn(glm::vec2 min, glm::vec2 max, glm::vec2 parentSize, glm::vec2 parentPivot) {
    Assign(anchorMin_, min);
    Assign(anchorMax_, max);
    SyncLocalPosition(parentSize, parentPivot);
}

void RectTransform::SetSizeDeltaIn(glm::vec2 sizeDelta, glm::vec2 parentSize, glm::vec2 parentPivot) {
    Assign(sizeDelta_, sizeDelta);
    SyncLocalPosition(parentSize, parentPivot);
}

void RectTransform::SetAnchoredPositionIn(glm::vec2 position, glm::vec2 parentSize, glm::vec2 parentPivot) {
    Assign(anchored_, position);
    Assign(written_, glm::vec2(transform().LocalPosition()));
    SyncLocalPosition(parentSize, parentPivot);
}

// Both offsets start from the pivot: an anchored position of 50 with a size delta of 100 and pivot
// 0.5 gives 0 and 100.
glm::vec2 RectTransform::OffsetMin() const { return AnchoredPosition() - sizeDelta_ * pivot_; }
glm::vec2 RectTransform::OffsetMax() const { return AnchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

void RectTransform::SetOffsetMin(glm::vec2 offset) {
    MarkChanged();
    const glm::vec2 d = offset - OffsetMin();
    // Moves the lower-left corner and holds the other one still. From offsets 0 and 100 with pivot
    // 0.5, setting the minimum to 20 gives d = 20, a size delta of 80 and a position of 60, so the
    // maximum is still 60 + 40 = 100. The field is written without Assign, hence the MarkChanged
    // above.
    sizeDelta_ -= d;
    SetAnchoredPosition(AnchoredPosition() + d * (glm::vec2(1.0f) - pivot_));
}

void RectTransform::SetOffsetMax(glm::vec2 offset) {
    MarkChanged();
    const glm::vec2 d = offset - OffsetMax();
    // The mirror case: the size grows by d and the pivot shifts by its share of d, which keeps the
    // lower-left corner in place.
    sizeDelta_ += d;
    SetAnchoredPosition(AnchoredPosition() + d * pivot_);
}

void RectTransform::SetStretch(glm::vec4 insets) {
    MarkChanged();
    anchorMin_ = glm::vec2(0.0f);
    anchorMax_ = glm::vec2(1.0f);
    // offsetMin = (left, bottom), offsetMax = -(right, top)
    const glm::vec2 offMin(insets.x, insets.y), offMax(-insets.z, -insets.w);
    // Left 10 and right 30 give a size delta of -30 - 10 = -40, so a parent 400 wide leaves the
    // element 360.
    sizeDelta_ = offMax - offMin;
    SetAnchoredPosition(offMin + sizeDelta_ * pivot_);
}

void RectTransform::Place(glm::vec2 anchorAndPivot, glm::vec2 size, glm::vec2 anchoredPosition) {
    MarkChanged();
    // Sharing one value pins matching points together: (1, 1) puts the element's top-right corner
    // on the parent's, shifted by anchoredPosition.
    anchorMin_ = anchorMax_ = pivot_ = anchorAndPivot;
    sizeDelta_ = size;
    SetAnchoredPosition(anchoredPosition);
}

void RectTransform::SetSize(glm::vec2 size) {
    glm::vec2 parentSize(0.0f), parentPivot(0.5f);
    if (gameObject()) ParentSizeAndPivot(*gameObject(), parentSize, parentPivot);
    // SizeIn solved for sizeDelta: with anchors 0 and 1 in a parent 400 wide, a size of 300 needs
    // -100. With no parent the size delta is the size itself.
    SetSizeDelta(size - (anchorMax_ - anchorMin_) * parentSize);
}

glm::vec2 RectTransform::Size() const {
    // No parent can be asked here, so the share that stretched anchors would add is left out.
    if (!gameObject()) return sizeDelta_;
    return ui_detail::ComputeFrame(*gameObject()).size;
}

Rect RectTransform::LocalRect() const {
    const glm::vec2 s = Size();
    return Rect{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

glm::mat3 RectTransform::LocalToScreenMatrix() const {
    if (!gameObject()) return glm::mat3(1.0f);
    return ui_detail::ComputeFrame(*gameObject()).toScreen;
}

Rect RectTransform::ScreenRect() const {
    if (!gameObject()) return Rect{};
    const ui_detail::NodeFrame f = ui_detail::ComputeFrame(*gameObject());
    return ui_detail::ScreenBounds(f.toScreen, f.LocalRect());
}

glm::vec2 RectTransform::ScreenCenter() const {
    if (!gameObject()) return glm::vec2(0.0f);
    const ui_detail::NodeFrame f = ui_detail::ComputeFrame(*gameObject());
    // The third component of 1 makes the matrix's translation apply. Using the rectangle's centre
    // keeps the result right for a pivot that is not in the middle.
    return glm::vec2(f.toScreen * glm::vec3(f.LocalRect().Center(), 1.0f));
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const {
    return ui_detail::ScreenToLocal(LocalToScreenMatrix(), screen, local);
}

bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local, Rect& localRect) const {
    if (!gameObject()) {
        localRect = LocalRect();
        // With no object the matrix is the identity, so the point is read as already being in own
        // space.
        return ui_detail::ScreenToLocal(glm::mat3(1.0f), screen, local);
    }
    const ui_detail::NodeFrame f = ui_detail::ComputeFrame(*gameObject());
    localRect = Rect{-pivot_.x * f.size.x, -pivot_.y * f.size.y, f.size.x, f.size.y};
    return ui_detail::ScreenToLocal(f.toScreen, screen, local);
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
    if (!gameObject()) return false;
    const ui_detail::NodeFrame f = ui_detail::ComputeFrame(*gameObject());
    glm::vec2 local;
    // Tests in the element's own space, so a rotated element is not hit in the empty corners of
    // its screen bounds. local is read only once the conversion has succeeded.
    return ui_detail::ScreenToLocal(f.toScreen, screen, local) && f.LocalRect().Contains(local);
}

void RectTransform::SetPivotScreenPosition(glm::vec2 screen) {
    if (!gameObject()) return;
    const GameObject* parent = gameObject()->Parent();
    if (!parent) return;
    const ui_detail::NodeFrame pf = ui_detail::ComputeFrame(*parent);
    glm::vec2 inParent;
    if (!ui_detail::ScreenToLocal(pf.toScreen, screen, inParent)) return;
    // LocalPositionIn run backwards: the point in the parent's space less the reference point is
    // the anchored position. The element stays where it is when there is no parent or the parent's
    // matrix has no inverse.
    SetAnchoredPosition(inParent - ReferencePoint(pf.size, pf.pivot));
}

Canvas* RectTransform::RootCanvas() const { return gameObject() ? ui_detail::TopCanvasOf(*gameObject()) : nullptr; }

void RectTransform::Inspect(nlohmann::json& out) const {
    UiComponent::Inspect(out);
    out["anchorMin"] = Vec2Json(anchorMin_);
    out["anchorMax"] = Vec2Json(anchorMax_);
    out["pivot"] = Vec2Json(pivot_);
    out["anchoredPosition"] = Vec2Json(AnchoredPosition());
    out["sizeDelta"] = Vec2Json(sizeDelta_);
    // The entries below need the hierarchy; an unattached element reports only its stored fields.
    if (!gameObject()) return;
    const ui_detail::NodeFrame f = ui_detail::ComputeFrame(*gameObject());
    const Rect r = ui_detail::ScreenBounds(f.toScreen, f.LocalRect());
    out["size"] = Vec2Json(f.size);
    out["screen"] = Vec2Json(glm::vec2(f.toScreen * glm::vec3(f.LocalRect().Center(), 1.0f)));
    out["screenRect"] = nlohmann::json::array({r.x, r.y, r.width, r.height});
}

RectTransform* CreateUiObject(std::string name, GameObject* parent) {
    GameObject* object = GameObject::Create(std::move(name), parent);
    return object->AddComponent<RectTransform>();
}

}  // namespace engine
