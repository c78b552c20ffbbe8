/*
 * Converts between local and world space, storing local values and deriving world values on
 * demand. Setters end in Moved, which marks the subtree stale; reads then climb to the parent,
 * refresh it first and combine its values with the local ones. World-space setters convert their
 * input through the parent and store the local result.
 */
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"

namespace engine {

namespace {
// Incremented before use, so the first stamp handed out is 1 and 0 keeps its meaning of never
// worked out.
std::uint64_t lastStamp = 0;  // main thread only, like every transform
}

Transform* Transform::Parent() const {
    GameObject* p = owner_->Parent();
    return p ? &p->transform() : nullptr;
}

glm::vec3 Transform::LocalEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation_)); }
void Transform::SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(glm::quat(glm::radians(degrees))); }

void Transform::Moved() {
    if (owner_->screenUi_) owner_->MarkLayoutDirty();
    else owner_->NoteUiChange();  // a plain object between screen elements moves them too
    MarkStale();
}

void Transform::MarkStale() {
    if (stale_) return;
    stale_ = true;
    // matrixStale_ needs no change here: World() tests stale_ as well, and WorkOutPose sets the
    // matrix flag.
    inverseStale_ = true;
    for (const auto& child : owner_->children_) child->transform_.MarkStale();
}

void Transform::WorkOutPose(const WorldValues* up) const {
    if (up) {
        // Under an unrotated parent at x = 10 with scale 2, a local x of 3 becomes 10 + 2 * 3 =
        // 16.
        world_.position = glm::vec3(up->matrix * glm::vec4(localPosition_, 1.0f));
        world_.rotation = up->rotation * localRotation_;
        // A product per axis, which ignores any skew that rotated, unevenly scaled parents put
        // into the matrix.
        world_.lossyScale = up->lossyScale * localScale_;
    } else {
        world_.position = localPosition_;
        world_.rotation = localRotation_;
        world_.lossyScale = localScale_;
    }
    stale_ = false;
    matrixStale_ = true;
    inverseStale_ = true;
    stamp_ = ++lastStamp;
}

const Transform::WorldValues& Transform::RefreshPose() const {
    const Transform* p = Parent();
    // Asks for the parent's World(), not its Pose(), because the position needs the parent's
    // matrix. This also refreshes every stale ancestor before this transform is marked fresh.
    WorkOutPose(p ? &p->World() : nullptr);
    return world_;
}

const Transform::WorldValues& Transform::Refresh() const {
    // A known pose was worked out from the parent's values as they are now (a change above
    // would have marked this transform stale), so only the matrix is left to do.
    const Transform* p = Parent();
    const WorldValues* up = p ? &p->World() : nullptr;
    if (stale_ || !FrameCaches::Enabled()) WorkOutPose(up);
    // The stamp stays as it is when only the matrix was outstanding.
    world_.matrix = up ? up->matrix * LocalMatrix() : LocalMatrix();
    matrixStale_ = false;
    return world_;
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::toMat4(localRotation_);
    // A point is scaled first, then rotated, then translated.
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    // Must come before the test below, since refreshing the pose sets inverseStale_.
    const WorldValues& w = World();
    if (inverseStale_ || !FrameCaches::Enabled()) {
        world_.inverse = glm::inverse(w.matrix);
        inverseStale_ = false;
    }
    return world_.inverse;
}

void Transform::SetPosition(glm::vec3 world) {
    const Transform* p = Parent();
    // The reverse of the step in WorkOutPose: under a parent at x = 10 with scale 2, world x 16 is
    // stored as 3.
    SetLocalPosition(p ? glm::vec3(p->WorldToLocalMatrix() * glm::vec4(world, 1.0f)) : world);
}

void Transform::SetRotation(glm::quat world) {
    const Transform* p = Parent();
    // World rotation is parent * local, so the parent's inverse goes on the left.
    SetLocalRotation(p ? glm::inverse(p->Rotation()) * world : world);
}

void Transform::SetPositionAndRotation(glm::vec3 world, glm::quat worldRotation) {
    const Transform* p = Parent();
    localPosition_ = p ? glm::vec3(p->WorldToLocalMatrix() * glm::vec4(world, 1.0f)) : world;
    localRotation_ = p ? glm::inverse(p->Rotation()) * worldRotation : worldRotation;
    Moved();
}

glm::vec3 Transform::EulerAngles() const { return glm::degrees(glm::eulerAngles(Rotation())); }
void Transform::SetEulerAngles(glm::vec3 degrees) { SetRotation(glm::quat(glm::radians(degrees))); }

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}
// Uses the rotation alone, so position and scale have no effect and the vector keeps its length.
glm::vec3 Transform::TransformDirection(glm::vec3 local) const { return Rotation() * local; }

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

void Transform::LookAt(glm::vec3 worldTarget, glm::vec3 up) {
    glm::vec3 dir = worldTarget - Position();
    // A target this close gives no usable direction to normalize, so the rotation is kept.
    if (glm::length(dir) < 1e-6f) return;
    // The left-handed variant turns +Z towards the target, matching Forward().
    SetRotation(glm::quatLookAtLH(glm::normalize(dir), up));
}

// Multiplying on the right turns about the object's own axes; on the left it would turn about the
// parent's.
void Transform::Rotate(glm::vec3 eulerDegrees) { SetLocalRotation(localRotation_ * glm::quat(glm::radians(eulerDegrees))); }

}  // namespace engine
