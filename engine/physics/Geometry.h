// engine/physics/Geometry.h — world-space shapes and the exact tests between them (internal to
// engine/physics and engine/nav; game code uses Collider, Physics and CharacterController).
//
// Contents: WorldShape (box, sphere, capsule in world space), Aabb, ShapeAabb, ClosestPointOnShape,
// RaycastShape, ComputePenetration (any pair: the push that separates the first shape from the
// second), ContactBuffer and GenerateContacts (points for the body solver).
//
// Conventions: normals of a penetration or contact point from the second shape towards the first,
// so moving the first shape by normal × depth separates them. Degenerate shapes (zero size, as a
// piece scaled to nothing) behave like points or segments; nothing here divides by zero.
#pragma once

#include <array>
#include <cstddef>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::physics_detail {

enum class ShapeKind { Box, Sphere, Capsule };

struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    glm::vec3 center{0.0f};
    glm::mat3 axes{1.0f};           // box: columns are the box's x, y and z axes (unit length)
    glm::vec3 halfExtents{0.0f};    // box
    float radius = 0.0f;            // sphere, capsule
    glm::vec3 p0{0.0f}, p1{0.0f};   // capsule: centres of the two end spheres

    static WorldShape Box(glm::vec3 center, const glm::mat3& axes, glm::vec3 halfExtents);
    static WorldShape Sphere(glm::vec3 center, float radius);
    static WorldShape Capsule(glm::vec3 p0, glm::vec3 p1, float radius);
};

struct Aabb {
    glm::vec3 min{0.0f}, max{0.0f};
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
               min.z <= o.max.z && max.z >= o.min.z;
    }
    Aabb Expanded(float margin) const { return {min - glm::vec3(margin), max + glm::vec3(margin)}; }
};

Aabb ShapeAabb(const WorldShape& s);

glm::vec3 ClosestPointOnSegment(glm::vec3 a, glm::vec3 b, glm::vec3 p);
// The point of the shape nearest to `p` (p itself when inside).
glm::vec3 ClosestPointOnShape(const WorldShape& s, glm::vec3 p);
bool ContainsPoint(const WorldShape& s, glm::vec3 p, float tolerance = 0.0f);

// `direction` must be unit length. A ray starting inside a shape hits it at distance 0 with the
// normal pointing back along the ray.
bool RaycastShape(const WorldShape& s, glm::vec3 origin, glm::vec3 direction, float maxDistance, float& distance,
                  glm::vec3& normal);

// True when the shapes overlap by more than nothing; `normal` and `depth` then give the smallest
// push of `a` out of `b`.
bool ComputePenetration(const WorldShape& a, const WorldShape& b, glm::vec3& normal, float& depth);

struct Contact {
    glm::vec3 point{0.0f};   // on the surface of the second shape, where the first one presses
    glm::vec3 normal{0.0f};  // from the second shape towards the first
    float depth = 0.0f;
};

struct ContactBuffer {
    static constexpr std::size_t kMax = 8;
    std::array<Contact, kMax> items{};
    std::size_t count = 0;
    glm::vec3 separation{0.0f};  // one push that frees the first shape (normal × depth)
    void Add(const Contact& c);  // drops points that repeat one already held
};

// Contact points of a moving shape `a` resting on or hitting `b`; false when apart.
bool GenerateContacts(const WorldShape& a, const WorldShape& b, ContactBuffer& out);

}  // namespace engine::physics_detail
