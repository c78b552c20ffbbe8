/*
 * Turns forces, torques and blasts on a body into either sums kept in state_ for the next physics
 * step or instant changes of velocity. AddExplosionForce reduces to AddForceAtPosition, which
 * reduces to AddForce and AddTorque, so the kinematic check and the waking live in those last two.
 * The turning side depends on InverseInertia, which reads the collider list the world maintains
 * while the body is registered.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
nlohmann::json Vec(glm::vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }
}  // namespace

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    if (isKinematic) return;
    // The floor keeps the division finite for a zero or negative mass. With mass 2, an Impulse of
    // 10 adds 5 m/s.
    const float m = std::max(mass, 1e-6f);
    switch (mode) {
        case ForceMode::Force: state_.force += force; break;
        case ForceMode::Acceleration: state_.linearAccel += force; break;
        case ForceMode::Impulse: velocity += force / m; break;
        case ForceMode::VelocityChange: velocity += force; break;
    }
    WakeUp();
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
    if (isKinematic) return;
    switch (mode) {
        case ForceMode::Force: state_.torque += torque; break;
        case ForceMode::Acceleration: state_.angularAccel += torque; break;
        case ForceMode::Impulse: angularVelocity += torque * InverseInertia(); break;
        case ForceMode::VelocityChange: angularVelocity += torque; break;
    }
    WakeUp();
}

void Rigidbody::AddForceAtPosition(glm::vec3 force, glm::vec3 position, ForceMode mode) {
    AddForce(force, mode);
    const glm::vec3 torque = glm::cross(position - worldCenterOfMass(), force);
    // Acceleration and VelocityChange ignore the mass: the same turn whatever the body weighs.
    const float m = std::max(mass, 1e-6f);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Impulse: AddTorque(torque, mode); break;
        // Multiplying by the mass cancels the mass inside the inertia. Without colliders the
        // inertia is 0.1 * m, so the turn is torque * m / (0.1 * m) = 10 * torque for a light or a
        // heavy body.
        case ForceMode::Acceleration: AddTorque(torque * m, ForceMode::Force); break;
        case ForceMode::VelocityChange: AddTorque(torque * m, ForceMode::Impulse); break;
    }
}

void Rigidbody::AddExplosionForce(float force, glm::vec3 position, float radius, float upwardsModifier, ForceMode mode) {
    if (isKinematic) return;
    // Pieces switched on a moment ago may not know their colliders yet.
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->RefreshAttachmentsIfNeeded();
    // The point of this body nearest the explosion: where the blast strikes.
    glm::vec3 strike = worldCenterOfMass();
    // Starting from the centre gives a body without solid colliders a strike point too; a
    // collider's point replaces it only when strictly nearer.
    float nearest = glm::length(strike - position);
    for (Collider* c : state_.colliders) {
        if (!c || c->isTrigger) continue;
        const glm::vec3 p = c->ClosestPoint(position);
        const float d = glm::length(p - position);
        if (d < nearest) {
            nearest = d;
            strike = p;
        }
    }
    // Reach is measured to the strike point, so a large body whose centre lies outside the radius
    // is still hit. Force 100, radius 5 and nearest 2 give 100 * (1 - 0.4) = 60.
    if (radius > 0.0f && nearest > radius) return;
    const float magnitude = radius > 0.0f ? force * (1.0f - nearest / radius) : force;
    const glm::vec3 origin = position - glm::vec3(0.0f, upwardsModifier, 0.0f);
    glm::vec3 dir = worldCenterOfMass() - origin;
    const float len = glm::length(dir);
    // A centre lying on the lowered origin has no direction to normalise, so the body is thrown
    // straight up.
    dir = len > 1e-6f ? dir / len : glm::vec3(0.0f, 1.0f, 0.0f);
    AddForceAtPosition(dir * magnitude, strike, mode);
}

// Only stores the target; a second call before the step replaces the first.
void Rigidbody::MovePosition(glm::vec3 p) {
    state_.hasMoveTarget = true;
    state_.moveTarget = p;
}

void Rigidbody::MoveRotation(glm::quat q) {
    state_.hasRotateTarget = true;
    state_.rotateTarget = glm::normalize(q);
}

glm::vec3 Rigidbody::position() const { return transform().Position(); }
glm::quat Rigidbody::rotation() const { return transform().Rotation(); }
// The centre of mass is the transform's origin, wherever the colliders sit; lever arms here are
// measured from it.
glm::vec3 Rigidbody::worldCenterOfMass() const { return transform().Position(); }

glm::vec3 Rigidbody::GetPointVelocity(glm::vec3 worldPoint) const {
    return velocity + glm::cross(angularVelocity, worldPoint - worldCenterOfMass());
}

void Rigidbody::Sleep() {
    state_.sleeping = true;
    velocity = angularVelocity = glm::vec3(0.0f);
}

void Rigidbody::WakeUp() {
    state_.sleeping = false;
    // Without this reset, a woken body would keep its earlier count of still steps and could fall
    // asleep again too soon.
    state_.stillSteps = 0;
}

float Rigidbody::InverseInertia() const { return InverseInertia(PhysicsWorld::Current()); }

float Rigidbody::InverseInertia(PhysicsWorld* current) const {
    if (current) current->RefreshAttachmentsIfNeeded();
    const float m = std::max(mass, 1e-6f);
    float inertia = m * 0.1f;  // a body without colliders: a sphere of radius 0.5
    for (Collider* c : state_.colliders) {
        if (!c || c->isTrigger) continue;
        inertia = c->Inertia(m);  // from the first solid collider
        break;
    }
    // The floor bounds the result at 10000 / m even if a collider reports no inertia. Mass 2
    // without solid colliders gives 1 / 0.2 = 5.
    return 1.0f / std::max(inertia, m * 1e-4f);
}

void Rigidbody::OnEnable() { PhysicsWorld::Ensure().Register(*this); }

void Rigidbody::OnDisable() {
    // Uses Current rather than Ensure, so disabling a body never creates a world.
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Unregister(*this);
}

void Rigidbody::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["mass"] = mass;
    out["isKinematic"] = isKinematic;
    out["useGravity"] = useGravity;
    out["velocity"] = Vec(velocity);
    out["angularVelocity"] = Vec(angularVelocity);
    out["sleeping"] = state_.sleeping;
}

}  // namespace engine
