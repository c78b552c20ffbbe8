// engine/core/Transform.h — an object's place in the hierarchy: local position, rotation
// (quaternion) and scale, with conversions to and from world space through the parent chain.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* Owner() const { return owner_; }
    Transform* Parent() const;

    glm::vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 p) { localPosition_ = p; }
    glm::quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(glm::quat q) { localRotation_ = q; }
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 s) { localScale_ = s; }
    glm::vec3 LocalEulerAngles() const;  // degrees
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 Position() const;
    void SetPosition(glm::vec3 world);
    glm::quat Rotation() const;
    void SetRotation(glm::quat world);
    glm::vec3 EulerAngles() const;  // degrees, world
    void SetEulerAngles(glm::vec3 degrees);
    glm::vec3 LossyScale() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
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

private:
    GameObject* owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

}  // namespace engine
