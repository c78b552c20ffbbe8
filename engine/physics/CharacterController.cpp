#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using physics_detail::WorldShape;

namespace {

constexpr int kMaxPushes = 6;
constexpr int kMaxSubsteps = 64;

void Translate(WorldShape& s, glm::vec3 d) {
    s.center += d;
    s.p0 += d;
    s.p1 += d;
}

}  // namespace

WorldShape CharacterController::BuildShape() const {
    return physics_detail::CapsuleFromTransform(transform(), center, radius, height, 1);
}

Collider::ShapeInputs CharacterController::Inputs() const { return {center.x, center.y, center.z, radius, height}; }

CollisionFlags CharacterController::Move(glm::vec3 delta) {
    flags_ = CollisionFlags::None;
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || !std::isfinite(delta.z)) {
        Log::Errorf("CharacterController on '{}' was asked to move by a non-finite displacement.", gameObject()->Name());
        velocity_ = glm::vec3(0.0f);
        return flags_;
    }
    const float distance = glm::length(delta);
    if (distance < minMoveDistance || !gameObject()) {
        velocity_ = glm::vec3(0.0f);
        return flags_;
    }
    Transform& t = transform();
    const glm::vec3 start = t.Position();
    const WorldShape base = BuildShape();
    // Sub-steps no longer than half the radius, so a fast move cannot pass through a thin wall.
    const float stepLength = std::max(0.02f, base.radius * 0.5f);
    const int steps = std::clamp(static_cast<int>(std::ceil(distance / stepLength)), 1, kMaxSubsteps);
    const glm::vec3 step = delta / static_cast<float>(steps);
    glm::vec3 position = start;
    CollisionFlags flags = CollisionFlags::None;
    if (IsRegistered() || PhysicsWorld::Current()) {
        // Nothing moves or changes until the move is made: the solid colliders are gathered once
        // for every test of its sub-steps.
        static std::vector<PhysicsWorld::Solid> gathered;  // reused: a move allocates nothing
        const PhysicsWorld* world = PhysicsWorld::Current();
        solids_ = nullptr;
        if (world && FrameCaches::Enabled()) {
            world->GatherSolids(gameObject(), gathered);
            solids_ = &gathered;
        }
        for (int i = 0; i < steps; ++i) {
            const glm::vec3 before = position;
            CollisionFlags met = CollisionFlags::None;
            position += step;
            Depenetrate(base, start, position, met);
            // Standing on ground: the floor a step is measured from.
            if (HasFlag(met, CollisionFlags::Below)) floorY_ = position.y;
            if (met != CollisionFlags::None) ClimbStep(base, start, before, step, std::isnan(floorY_) ? before.y : floorY_, position, met);
            flags = flags | met;
        }
        solids_ = nullptr;
    } else {
        position += delta;
    }
    t.SetPosition(position);
    flags_ = flags;
    const float dt = Engine::Exists() ? Engine::Current().DeltaTime() : 0.0f;
    velocity_ = dt > 0.0f ? (position - start) / dt : glm::vec3(0.0f);
    return flags_;
}

void CharacterController::ClimbStep(const WorldShape& base, glm::vec3 origin, glm::vec3 before, glm::vec3 step,
                                    float floorY, glm::vec3& position, CollisionFlags& flags) const {
    const glm::vec3 across(step.x, 0.0f, step.z);
    const float wanted = glm::length(across);
    const PhysicsWorld* world = PhysicsWorld::Current();
    if (stepOffset <= 0.0f || wanted < 1e-6f || !world) return;
    const glm::vec3 direction = across / wanted;
    // How far the blocked move got along its own direction (a push back counts against it).
    const float made = glm::dot(glm::vec3(position.x - before.x, 0.0f, position.z - before.z), direction);
    if (made >= wanted * 0.9f) return;  // it went (nearly) where it was sent: nothing to climb

    PhysicsWorld::Penetration hits[16];
    auto isFree = [&](glm::vec3 at) {
        WorldShape shape = base;
        Translate(shape, at - origin);
        const std::size_t count = Penetrations(*world, shape, hits, std::size(hits));
        for (std::size_t i = 0; i < count; ++i)
            if (hits[i].depth > skinWidth * 0.5f) return false;
        return true;
    };
    // Whatever is in the way must have its top within a step of the floor the character stood
    // on, with room above it: the capsule lifted to that height fits both where this move goes
    // and a radius further on (so a tall wall is never climbed a little at a time).
    const float top = std::max(before.y, floorY + stepOffset) + skinWidth;
    const glm::vec3 lifted(before.x + across.x, top, before.z + across.z);
    const glm::vec3 ahead = lifted + direction * base.radius;
    if (!isFree(lifted) || !isFree(ahead)) return;
    // Set down straight (a push out could shove it back off the edge): the lowest free height
    // between the lifted one and the floor it started on.
    float low = before.y + std::min(step.y, 0.0f), high = top;
    if (isFree({lifted.x, low, lifted.z})) return;  // nothing under it to stand on
    for (int i = 0; i < 12; ++i) {
        const float mid = 0.5f * (low + high);
        (isFree({lifted.x, mid, lifted.z}) ? high : low) = mid;
    }
    position = {lifted.x, high + skinWidth, lifted.z};
    flags = (flags & CollisionFlags::Above) | CollisionFlags::Below;
}

void CharacterController::Depenetrate(const WorldShape& base, glm::vec3 origin, glm::vec3& position,
                                      CollisionFlags& flags) const {
    const PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) return;
    const float groundCos = std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));
    PhysicsWorld::Penetration hits[16];
    for (int push = 0; push < kMaxPushes; ++push) {
        WorldShape shape = base;
        Translate(shape, position - origin);
        const std::size_t count = Penetrations(*world, shape, hits, std::size(hits));
        const PhysicsWorld::Penetration* deepest = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            const auto& h = hits[i];
            if (h.depth <= 1e-6f) continue;
            if (h.normal.y >= groundCos - 1e-4f)
                flags = flags | CollisionFlags::Below;
            else if (h.normal.y <= -0.5f)
                flags = flags | CollisionFlags::Above;
            else
                flags = flags | CollisionFlags::Sides;
            if (!deepest || h.depth > deepest->depth) deepest = &h;
        }
        if (!deepest) return;
        // One push at a time, the deepest first: two floor tiles under the capsule must not lift
        // it twice.
        position += deepest->normal * (deepest->depth + skinWidth);
    }
}

std::size_t CharacterController::Penetrations(const PhysicsWorld& world, const WorldShape& shape,
                                              PhysicsWorld::Penetration* out, std::size_t capacity) const {
    if (solids_) return world.ComputePenetrations(*solids_, shape, gameObject(), out, capacity);
    return world.ComputePenetrations(shape, gameObject(), out, capacity);
}

void CharacterController::Inspect(nlohmann::json& out) const {
    Collider::Inspect(out);
    out["radius"] = radius;
    out["height"] = height;
    out["isGrounded"] = isGrounded();
    out["collisionFlags"] = static_cast<std::uint32_t>(flags_);
}

}  // namespace engine
