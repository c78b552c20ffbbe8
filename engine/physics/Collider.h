// engine/physics/Collider.h — collision and trigger volumes: the Collider base and its box, sphere
// and capsule shapes.
//
// Contents: Bounds, RaycastHit, Collider, BoxCollider, SphereCollider, CapsuleCollider.
//
// A collider takes part in physics while it is enabled and its object active in the hierarchy: it
// registers with the engine's PhysicsWorld in OnEnable and leaves it in OnDisable (which also ends
// every trigger contact it had, with OnTriggerExit on both sides). Sizes are in the object's local
// units; the world shape follows the object's position, rotation and scale.
//
// A collider belongs to the nearest enabled Rigidbody on its object or a parent
// (`attachedRigidbody`); without one it is static. Trigger colliders report overlaps and never
// push anything (see PhysicsWorld.h for the rules).
#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Geometry.h"

namespace engine {

class Rigidbody;
class Transform;

// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }
    bool Contains(glm::vec3 p) const;
    bool Intersects(const Bounds& other) const;
};

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

// Bit `layer` of a layer mask selects colliders of that layer.
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;

class Collider : public Component {
public:
    bool isTrigger = false;
    int layer = 0;             // 0..31
    float friction = 0.6f;     // against bodies; a contact uses the average of both colliders
    float bounciness = 0.0f;   // 0 (no bounce) .. 1

    Rigidbody* attachedRigidbody() const;
    std::uint32_t LayerBit() const { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }
    // World-space axis-aligned bounds of the shape as it is now.
    Bounds bounds() const;
    glm::vec3 ClosestPoint(glm::vec3 position) const;
    // A ray against this collider alone (enabled or not); `direction` need not be unit length.
    bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit) const;

    // A character controller: moves itself (so it is never ground or wall) and sets off triggers.
    bool IsCharacterController() const { return characterController_; }

    // The shape in world space from the transform as it is now.
    physics_detail::WorldShape ComputeWorldShape() const { return Shape(); }
    // The same, kept from the last call while neither the transform's world values nor the
    // collider's own sizes changed (physics steps and queries read shapes over and over, and
    // most colliders stand still). The reference lasts until the next call.
    const physics_detail::WorldShape& Shape() const { return Kept().shape; }
    // The axis-aligned box around Shape(), kept with it.
    const physics_detail::Aabb& WorldAabb() const { return Kept().aabb; }
    // The moment of inertia, one number for every axis, of `mass` spread through the shape as it
    // is now: enough for pieces and ragdoll parts to tumble believably without a full tensor. A
    // box and a sphere work it out from their world sizes alone, without their place.
    virtual float Inertia(float mass) const;
    bool IsRegistered() const { return link_.slot >= 0; }

    void Inspect(nlohmann::json& out) const override;

protected:
    Collider() = default;
    Collider(const Collider& other) = default;
    void OnEnable() override;
    void OnDisable() override;
    virtual physics_detail::WorldShape BuildShape() const = 0;
    // The collider's own numbers its shape is made of (the transform aside), to tell when a kept
    // shape is stale; unused places stay zero.
    using ShapeInputs = std::array<float, 8>;
    virtual ShapeInputs Inputs() const = 0;
    bool characterController_ = false;  // set by CharacterController (a flag read every step)

private:
    friend class PhysicsWorld;
    // The kept shape; a copied collider starts without one.
    struct KeptShape {
        physics_detail::WorldShape shape;
        physics_detail::Aabb aabb;
        ShapeInputs inputs{};
        std::uint64_t stamp = 0;  // the transform's world stamp it was made from; 0: none
        KeptShape() = default;
        KeptShape(const KeptShape&) {}
        KeptShape& operator=(const KeptShape&) { return *this; }
    };
    mutable KeptShape kept_;
    const KeptShape& Kept() const;  // brought up to date first
    // World bookkeeping; a copied collider starts unregistered.
    struct Link {
        int slot = -1;
        Rigidbody* body = nullptr;
        Link() = default;
        Link(const Link&) {}
        Link& operator=(const Link&) { return *this; }  // so Reset, not assignment, unregisters
        void Reset() {
            slot = -1;
            body = nullptr;
        }
    };
    Link link_;
};

class BoxCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    float Inertia(float mass) const override;
    void Inspect(nlohmann::json& out) const override;

protected:
    physics_detail::WorldShape BuildShape() const override;
    ShapeInputs Inputs() const override;

private:
    glm::vec3 WorldHalfExtents() const;
};

class SphereCollider : public Collider {
public:
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float Inertia(float mass) const override;
    void Inspect(nlohmann::json& out) const override;

protected:
    physics_detail::WorldShape BuildShape() const override;
    ShapeInputs Inputs() const override;

private:
    float WorldRadius() const;
};

class CapsuleCollider : public Collider {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;  // end to end, including both caps
    Axis direction = Axis::Y;
    void Inspect(nlohmann::json& out) const override;

protected:
    physics_detail::WorldShape BuildShape() const override;
    ShapeInputs Inputs() const override;
};

namespace physics_detail {
// A capsule along a local axis of `t`, as CapsuleCollider and CharacterController define it.
WorldShape CapsuleFromTransform(const Transform& t, glm::vec3 center, float radius, float height, int axis);
}  // namespace physics_detail

}  // namespace engine
