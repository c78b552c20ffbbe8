/*
 * Turns a collider's local sizes and its object's transform into a world-space shape, then answers
 * bounds, closest-point and ray queries from that shape. Those queries go through Kept(), which
 * calls the subclass's BuildShape() again when the transform's stamp or the numbers from Inputs()
 * have changed, and refits the axis-aligned box in the same step. Box and sphere inertia skip the
 * kept shape and work from scaled sizes alone. OnEnable and OnDisable join and leave the
 * PhysicsWorld, and while a collider is registered its body comes from the link instead of a walk
 * up the hierarchy.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using physics_detail::WorldShape;

namespace {

nlohmann::json Vec(glm::vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

float MaxComponent(glm::vec3 v) { return std::max({v.x, v.y, v.z}); }

}  // namespace

// Faces count as inside, so a point exactly at `extents` from the centre is contained.
bool Bounds::Contains(glm::vec3 p) const {
    const glm::vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

// Two boxes overlap when, on each axis, their centres are no further apart than the sum of the
// half sizes. Touching counts: extents 1 and 2 with centres 3 apart still intersect.
bool Bounds::Intersects(const Bounds& o) const {
    const glm::vec3 d = glm::abs(o.center - center);
    const glm::vec3 e = extents + o.extents;
    return d.x <= e.x && d.y <= e.y && d.z <= e.z;
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

// The body's transform comes first, so a hit on a child collider reports the object that moves as
// a whole.
Transform* RaycastHit::transform() const {
    if (Rigidbody* body = rigidbody()) return &body->transform();
    return collider ? &collider->transform() : nullptr;
}

// ---- Collider ---------------------------------------------------------------------------------

Rigidbody* Collider::attachedRigidbody() const {
    // A registered collider answers from its link, even when that body is null and the collider is
    // static.
    if (link_.slot >= 0) return link_.body;
    // The walk starts at the collider's own object, so a body there wins over one on a parent;
    // inactive or disabled bodies are passed over.
    for (const GameObject* o = gameObject(); o; o = o->Parent())
        if (auto* body = o->GetComponent<Rigidbody>(); body && body->IsActiveAndEnabled()) return body;
    return nullptr;
}

Bounds Collider::bounds() const {
    const physics_detail::Aabb& box = WorldAabb();
    return {(box.min + box.max) * 0.5f, (box.max - box.min) * 0.5f};
}

glm::vec3 Collider::ClosestPoint(glm::vec3 position) const {
    return physics_detail::ClosestPointOnShape(Shape(), position);
}

bool Collider::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit) const {
    const float length = glm::length(direction);
    // A zero direction cannot be normalized. The negated comparison also rejects a NaN distance,
    // which a plain `< 0` test would let through.
    if (length <= 0.0f || !(maxDistance >= 0.0f)) return false;
    // With a unit direction the hit distance is in world units: a direction of (0, 0, 2) does not
    // halve it.
    const glm::vec3 dir = direction / length;
    float distance;
    glm::vec3 normal;
    if (!physics_detail::RaycastShape(Shape(), origin, dir, maxDistance, distance, normal)) return false;
    hit.point = origin + dir * distance;
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = const_cast<Collider*>(this);
    return true;
}

const Collider::KeptShape& Collider::Kept() const {
    if (!FrameCaches::Enabled()) {
        // Stamp 0 marks the entry as stale, so a shape built here is not taken for current once
        // the caches are on again.
        kept_.stamp = 0;
        kept_.shape = BuildShape();
        kept_.aabb = physics_detail::ShapeAabb(kept_.shape);
        return kept_;
    }
    const std::uint64_t stamp = transform().WorldStamp();
    // The size fields are public and written without notice, so they are read and compared on each
    // call.
    const ShapeInputs inputs = Inputs();
    // Bit for bit: a size of -0 or NaN is not the same input as 0 or another NaN here.
    if (kept_.stamp != stamp || std::memcmp(inputs.data(), kept_.inputs.data(), sizeof(ShapeInputs)) != 0) {
        // The shape must be rebuilt before its box, which is computed from it.
        kept_.shape = BuildShape();
        kept_.aabb = physics_detail::ShapeAabb(kept_.shape);
        kept_.inputs = inputs;
        kept_.stamp = stamp;
    }
    return kept_;
}

// The capsules (CapsuleCollider, CharacterController).
float Collider::Inertia(float mass) const {
    // Takes the capsule as the box around it, length by width by width, and averages that box's
    // principal moments. Radius 0.5 with end centres 1 apart gives length 2 and width 1, so mass *
    // (4 + 2) / 18.
    const WorldShape& s = Shape();
    const float length = glm::length(s.p1 - s.p0) + 2.0f * s.radius;
    const float width = 2.0f * s.radius;
    return mass * (length * length + 2.0f * width * width) / 18.0f;
}

void Collider::OnEnable() { PhysicsWorld::Ensure().Register(*this); }

void Collider::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Current()) world->Unregister(*this);
}

void Collider::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["isTrigger"] = isTrigger;
    out["layer"] = layer;
    const Bounds b = bounds();
    out["boundsCenter"] = Vec(b.center);
    out["boundsSize"] = Vec(b.size());
    out["attachedRigidbody"] = attachedRigidbody() != nullptr;
}

// ---- Shapes -----------------------------------------------------------------------------------

// As the world box keeps them (WorldShape::Box takes no less than zero; taking it twice changes
// nothing, not even a NaN or a -0).
glm::vec3 BoxCollider::WorldHalfExtents() const {
    // Absolute values keep a mirrored scale from turning the box inside out: size 2 at scale -3
    // gives a half extent of 3.
    return glm::max(0.5f * glm::abs(size) * glm::abs(transform().LossyScale()), glm::vec3(0.0f));
}

WorldShape BoxCollider::BuildShape() const {
    const Transform& t = transform();
    // Scale goes into the half extents only. The axes come from rotation alone and stay unit
    // length, which the box tests rely on.
    return WorldShape::Box(t.TransformPoint(center), glm::mat3_cast(t.Rotation()), WorldHalfExtents());
}

float BoxCollider::Inertia(float mass) const {
    const glm::vec3 sides = WorldHalfExtents() * 2.0f;
    return mass * glm::dot(sides, sides) / 18.0f;  // the mean of the box's principal moments
}

// Must list each field BuildShape() reads; a field left out could change without the kept shape
// being rebuilt.
Collider::ShapeInputs BoxCollider::Inputs() const { return {center.x, center.y, center.z, size.x, size.y, size.z}; }

void BoxCollider::Inspect(nlohmann::json& out) const {
    Collider::Inspect(out);
    out["center"] = Vec(center);
    out["size"] = Vec(size);
}

// As the world sphere keeps it (no less than zero).
float SphereCollider::WorldRadius() const {
    // A sphere cannot stretch, so the largest scale component applies to the whole radius: 0.5 at
    // scale (1, 2, 1) becomes 1.
    return std::max(std::abs(radius) * MaxComponent(glm::abs(transform().LossyScale())), 0.0f);
}

WorldShape SphereCollider::BuildShape() const { return WorldShape::Sphere(transform().TransformPoint(center), WorldRadius()); }

float SphereCollider::Inertia(float mass) const {
    const float r = WorldRadius();
    return 0.4f * mass * r * r;
}

Collider::ShapeInputs SphereCollider::Inputs() const { return {center.x, center.y, center.z, radius}; }

void SphereCollider::Inspect(nlohmann::json& out) const {
    Collider::Inspect(out);
    out["center"] = Vec(center);
    out["radius"] = radius;
}

WorldShape physics_detail::CapsuleFromTransform(const Transform& t, glm::vec3 center, float radius, float height,
                                                int axis) {
    // Keeps the axis a valid index for the component lookups below.
    axis = std::clamp(axis, 0, 2);
    const glm::vec3 scale = glm::abs(t.LossyScale());
    // The radius follows the larger scale of the two axes across the capsule, so the cross-section
    // stays round.
    const float r = std::abs(radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    // Distance from the middle to each cap centre. Height 2, radius 0.5 and scale 2 along the axis
    // give 2 - 0.5 = 1.5. When the caps take up the whole height it stops at 0 and the capsule
    // becomes a sphere.
    const float half = std::max(0.0f, 0.5f * std::abs(height) * scale[axis] - r);
    glm::vec3 localAxis{0.0f};
    localAxis[axis] = 1.0f;
    const glm::vec3 dir = t.Rotation() * localAxis;
    const glm::vec3 c = t.TransformPoint(center);
    return WorldShape::Capsule(c - dir * half, c + dir * half, r);
}

WorldShape CapsuleCollider::BuildShape() const {
    return physics_detail::CapsuleFromTransform(transform(), center, radius, height, static_cast<int>(direction));
}

Collider::ShapeInputs CapsuleCollider::Inputs() const {
    return {center.x, center.y, center.z, radius, height, static_cast<float>(static_cast<int>(direction))};
}

void CapsuleCollider::Inspect(nlohmann::json& out) const {
    Collider::Inspect(out);
    out["center"] = Vec(center);
    out["radius"] = radius;
    out["height"] = height;
    out["direction"] = static_cast<int>(direction);
}

}  // namespace engine
