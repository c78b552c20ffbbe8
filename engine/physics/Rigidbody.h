// engine/physics/Rigidbody.h — a body moved by the physics step: gravity, forces, velocity and
// angular velocity, collisions with static and kinematic colliders.
//
// Contents: ForceMode, RigidbodyConstraints, Rigidbody.
//
// Units: metres, seconds, kilograms; angular velocity in radians per second about world axes.
// The body moves its own object; colliders on it and on its children go with it.
//
// Dynamic bodies collide with static colliders, kinematic bodies and character controllers, never
// with each other (ragdoll parts and the pieces of a broken block pass through one another, which
// reads fine for a second of flight). A kinematic body is moved by its transform or MovePosition
// and pushes dynamic bodies out of its way. Forces of mode Force and Acceleration act over the next
// physics step; Impulse and VelocityChange change the velocity at once. Nothing acts on a kinematic
// body.
//
// Sleeping: a dynamic body that stays nearly still for half a second stops being integrated until a
// force, a velocity, a move of its transform or the removal of a collider wakes it.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

class Collider;
class PhysicsWorld;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

class Rigidbody final : public Component {
public:
    float mass = 1.0f;
    float drag = 0.0f;          // linear damping per second
    float angularDrag = 0.05f;  // angular damping per second
    bool useGravity = true;
    bool isKinematic = false;
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f};
    float maxAngularVelocity = 7.0f;  // rad/s
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    // Below this speed (m/s, and rad/s) for 25 steps in a row the body sleeps; 0 never sleeps.
    float sleepThreshold = 0.05f;

    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    // A force at a world point: the linear part plus the torque about the centre of mass.
    void AddForceAtPosition(glm::vec3 force, glm::vec3 position, ForceMode mode = ForceMode::Force);
    // Pushes away from `position`: `force` at the centre falling linearly to 0 at `radius` (a
    // radius of 0 or less: no falloff), applied at the point of the body's colliders nearest to
    // the explosion, so bodies tumble. `upwardsModifier` lowers the explosion's centre by that
    // much for the direction only, which lifts what it throws. Bodies outside the radius are
    // untouched.
    void AddExplosionForce(float force, glm::vec3 position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // For kinematic bodies: where the body goes at the next physics step.
    void MovePosition(glm::vec3 position);
    void MoveRotation(glm::quat rotation);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 worldCenterOfMass() const;
    glm::vec3 GetPointVelocity(glm::vec3 worldPoint) const;

    bool IsSleeping() const { return state_.sleeping; }
    void Sleep();
    void WakeUp();

    // Colliders that belong to this body (maintained by the world while both are registered).
    const std::vector<Collider*>& AttachedColliders() const { return state_.colliders; }

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    // Step state; a copied body starts fresh (no pending forces, not registered).
    struct State {
        int slot = -1;
        bool sleeping = false;
        int stillSteps = 0;
        glm::vec3 force{0.0f};       // pending, world, N
        glm::vec3 torque{0.0f};      // pending, world, N·m
        glm::vec3 linearAccel{0.0f}; // pending, m/s² (Acceleration mode)
        glm::vec3 angularAccel{0.0f};
        bool hasMoveTarget = false, hasRotateTarget = false;
        glm::vec3 moveTarget{0.0f};
        glm::quat rotateTarget{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 lastPosition{0.0f};  // as the step last wrote it: an outside move wakes the body
        glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
        float invInertia = 0.0f;  // worked out once per step by the integration
        std::vector<Collider*> colliders;
        // Room for the usual single collider is taken when the body is made, so a body first
        // enabled mid-game (a block's pieces flying out) allocates nothing then.
        State() { colliders.reserve(1); }
        State(const State&) : State() {}
        State& operator=(const State&) { return *this; }
    };
    float InverseInertia() const;  // isotropic, from the first attached collider
    // The same, given PhysicsWorld::Current() (a step asks it once for all its bodies).
    float InverseInertia(PhysicsWorld* current) const;
    State state_;
};

}  // namespace engine
