// engine/core/Transform.h — an object's place in the hierarchy: local position, rotation
// (quaternion) and scale, with conversions to and from world space through the parent chain.
//
// World values (matrix, position, rotation, lossy scale, inverse matrix) are cached and worked
// out again only after this transform or one above it changed: a local setter or a new parent
// marks the transform and everything under it stale. Position, rotation and lossy scale need the
// parent's matrix but not this one's, so a read of them leaves the matrix to the first read that
// wants it (a body's pose is written and read back several times a step, its matrix read once).
// The cached values are computed with the same operations, in the same order, as a walk up the
// chain, so they are bit for bit what an uncached read gives. `FrameCaches`
// (engine/core/FrameCaches.h) turns the caches off for tests that compare both ways.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/FrameCaches.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* Owner() const { return owner_; }
    Transform* Parent() const;

    glm::vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        Moved();
    }
    glm::quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(glm::quat q) {
        localRotation_ = q;
        Moved();
    }
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 s) {
        localScale_ = s;
        Moved();
    }
    glm::vec3 LocalEulerAngles() const;  // degrees
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 Position() const { return Pose().position; }
    void SetPosition(glm::vec3 world);
    glm::quat Rotation() const { return Pose().rotation; }
    void SetRotation(glm::quat world);
    glm::vec3 EulerAngles() const;  // degrees, world
    void SetEulerAngles(glm::vec3 degrees);
    // SetPosition then SetRotation with one change noted instead of two (both read only the
    // parent, which setting this transform leaves as it was).
    void SetPositionAndRotation(glm::vec3 world, glm::quat worldRotation);
    glm::vec3 LossyScale() const { return Pose().lossyScale; }

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const { return World().matrix; }
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 TransformDirection(glm::vec3 local) const;

    glm::vec3 Forward() const;  // +Z
    glm::vec3 Right() const;    // +X
    glm::vec3 Up() const;       // +Y
    void LookAt(glm::vec3 worldTarget, glm::vec3 up = {0, 1, 0});
    void Translate(glm::vec3 worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(glm::vec3 eulerDegrees);  // in local space

    // The parent changed (GameObject::SetParent): the world values here and below are stale.
    void MarkStale();

    // A number that changes whenever the world values are worked out again (unique across all
    // transforms), so whatever is derived from them can be kept while the number stays the same
    // (a matrix worked out after the pose belongs to the pose's number). Each read brings the
    // world values up to date first.
    std::uint64_t WorldStamp() const {
        Pose();
        return stamp_;
    }

private:
    struct WorldValues {
        glm::mat4 matrix{1.0f};
        glm::mat4 inverse{1.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 position{0.0f};
        glm::vec3 lossyScale{1.0f};
    };
    // The kept world values, worked out again first when stale. The check is inline because
    // world values are read far more often than they change.
    const WorldValues& World() const {
        if (!stale_ && !matrixStale_ && FrameCaches::Enabled()) return world_;
        return Refresh();
    }
    // The same without the matrix (and so without the inverse): position, rotation, lossy scale.
    const WorldValues& Pose() const {
        if (!stale_ && FrameCaches::Enabled()) return world_;
        return RefreshPose();
    }
    const WorldValues& Refresh() const;
    const WorldValues& RefreshPose() const;
    void WorkOutPose(const WorldValues* up) const;  // up: the parent's world values, or none
    void Moved();  // a local value changed

    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    // Invariant: a stale transform has only stale transforms under it (a child is refreshed
    // only through its parent), so marking stops at the first one already stale. A kept pose
    // whose matrix is not worked out yet is that of the inputs the matrix will be worked out
    // from: any change to them marks the transform stale.
    mutable WorldValues world_;
    mutable bool stale_ = true;
    mutable bool matrixStale_ = true;  // the pose may be known while the matrix is not
    mutable bool inverseStale_ = true;
    mutable std::uint64_t stamp_ = 0;  // 0: never worked out
};

}  // namespace engine
