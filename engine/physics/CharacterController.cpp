#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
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
        for (int i = 0; i < steps; ++i) {
            position += step;
            Depenetrate(base, start, position, flags);
        }
    } else {
        position += delta;
    }
    t.SetPosition(position);
    flags_ = flags;
    const float dt = Engine::Exists() ? Engine::Current().DeltaTime() : 0.0f;
    velocity_ = dt > 0.0f ? (position - start) / dt : glm::vec3(0.0f);
    return flags_;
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
        const std::size_t count = world->ComputePenetrations(shape, gameObject(), hits, std::size(hits));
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

void CharacterController::Inspect(nlohmann::json& out) const {
    Collider::Inspect(out);
    out["radius"] = radius;
    out["height"] = height;
    out["isGrounded"] = isGrounded();
    out["collisionFlags"] = static_cast<std::uint32_t>(flags_);
}

}  // namespace engine
