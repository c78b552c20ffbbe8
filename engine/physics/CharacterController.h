// engine/physics/CharacterController.h — a capsule moved by a displacement that slides along
// the colliders in its way.
//
// Contents: CollisionFlags, CharacterController.
//
// Move(delta) walks the displacement in short sub-steps and after each one pushes the capsule out
// of every solid (non-trigger) collider it overlaps, so the part of the motion into a wall is lost
// and the part along it is kept. Contacts whose normal is within `slopeLimit` of straight up count
// as ground (`isGrounded`, CollisionFlags::Below). A sub-step stopped by the side of something
// no taller than `stepOffset` is tried again lifted by that much and set down on top, so the
// capsule walks up kerbs and low floors but not walls. Dynamic bodies do not push the controller; it
// is a solid obstacle to them and it enters trigger volumes like a body does.
// The capsule stands along the object's up axis: `height` end to end, `radius`, around `center`.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

enum class CollisionFlags : std::uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(CollisionFlags set, CollisionFlags flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

class CharacterController : public Collider {
public:
    CharacterController() { characterController_ = true; }
    CharacterController(const CharacterController&) = default;
    glm::vec3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    float slopeLimit = 45.0f;        // degrees
    float stepOffset = 0.3f;         // ledges up to this high are climbed (0: none)
    float skinWidth = 0.001f;        // kept free around the capsule after a push
    float minMoveDistance = 0.0f;    // shorter moves are ignored

    CollisionFlags Move(glm::vec3 delta);
    bool isGrounded() const { return HasFlag(flags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return flags_; }
    // The displacement the last Move actually made, divided by the frame's time.
    glm::vec3 velocity() const { return velocity_; }

    void Inspect(nlohmann::json& out) const override;

protected:
    physics_detail::WorldShape BuildShape() const override;
    ShapeInputs Inputs() const override;

private:
    // Pushes the capsule (`base` as it stands at `origin`, moved to `position`) out of solid
    // colliders; adds the kinds of contact met to `flags`.
    void Depenetrate(const physics_detail::WorldShape& base, glm::vec3 origin, glm::vec3& position,
                     CollisionFlags& flags) const;
    // After a sub-step from `before` by `step` met a side: climbs onto a ledge of at most
    // stepOffset when that gets further, updating `position` and `flags`.
    void ClimbStep(const physics_detail::WorldShape& base, glm::vec3 origin, glm::vec3 before, glm::vec3 step,
                   float floorY, glm::vec3& position, CollisionFlags& flags) const;
    // The solid colliders `shape` overlaps, with their pushes (see PhysicsWorld::ComputePenetrations).
    std::size_t Penetrations(const PhysicsWorld& world, const physics_detail::WorldShape& shape,
                             PhysicsWorld::Penetration* out, std::size_t capacity) const;
    // During a move: the solid colliders gathered for its tests; null otherwise.
    const std::vector<PhysicsWorld::Solid>* solids_ = nullptr;
    CollisionFlags flags_ = CollisionFlags::None;
    glm::vec3 velocity_{0.0f};
    float floorY_ = std::numeric_limits<float>::quiet_NaN();  // height last stood at on ground
};

}  // namespace engine
