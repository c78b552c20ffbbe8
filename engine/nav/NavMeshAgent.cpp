/*
 * Moves an agent over the ground plane towards a destination, one Step per frame. SetDestination
 * stores either the corners of a path over the active baked mesh or, without such a mesh, a bare
 * destination with no corners. Step then heads for the current corner, limits the change of
 * velocity, pushes the body out of obstacles and turns to face the motion. An empty corner list on
 * a live path marks the straight-line case, and only then does Steer probe for ways round
 * obstacles. Distances are measured flat, in x and z.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using physics_detail::WorldShape;

namespace {

constexpr float kArrival = 0.01f;      // metres: "there" when stoppingDistance is 0
constexpr float kKeepSide = 0.75f;     // seconds a chosen side is kept
constexpr float kFloorLift = 0.05f;    // the body's capsule clears the ground by this much

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

glm::vec3 Flat(glm::vec3 v) { return {v.x, 0.0f, v.z}; }

// Turns a flat heading about the vertical axis; positive degrees go from +z towards +x, so (0, 0,
// 1) turned by 90 becomes (1, 0, 0). Steer counts that as the right side.
glm::vec3 Turn(glm::vec3 heading, float degrees) {
    const float r = glm::radians(degrees);
    const float c = std::cos(r), s = std::sin(r);
    return {heading.x * c + heading.z * s, 0.0f, -heading.x * s + heading.z * c};
}

nlohmann::json Vec(glm::vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

}  // namespace

// With radius 0.3 and height 1.8 the end centres sit 0.35 and 1.5 above the feet, so the capsule
// spans 0.05 to 1.8. A height too small for its radius collapses to a sphere instead of turning
// the capsule upside down.
WorldShape NavMeshAgent::BodyAt(glm::vec3 feet) const {
    const float r = std::max(radius, 0.01f);
    const float bottom = r + kFloorLift;
    const float top = std::max(height - r, bottom);
    return WorldShape::Capsule(feet + glm::vec3(0, bottom, 0), feet + glm::vec3(0, top, 0), r);
}

// All pushes of one pass come from overlaps measured at its starting position, so two of them can
// overshoot or lead into a neighbour. Measuring again, up to three passes, settles that; a pass
// that moves nothing ends it early.
void NavMeshAgent::PushOut(glm::vec3& position) const {
    const PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) return;
    PhysicsWorld::Penetration hits[8];
    for (int pass = 0; pass < 3; ++pass) {
        const std::size_t count = world->ComputePenetrations(BodyAt(position), gameObject(), hits, std::size(hits));
        bool moved = false;
        for (std::size_t i = 0; i < count; ++i) {
            if ((hits[i].collider->LayerBit() & obstacleLayers) == 0) continue;
            const glm::vec3 side = Flat(hits[i].normal);
            const float len = glm::length(side);
            if (len < 0.3f) continue;  // the ground or a roof: never pushes the agent up or down
            position += side / len * hits[i].depth;
            moved = true;
        }
        if (!moved) return;
    }
}

// Casts three parallel rays at half height, one in the middle and one near each edge of the body,
// so a gap narrower than the agent isn't taken for free. The agent's own colliders and its
// children's don't count. Not const because the hits go into the reused buffer hits_.
bool NavMeshAgent::IsFree(glm::vec3 position, glm::vec3 heading, float length) {
    const PhysicsWorld* world = PhysicsWorld::Current();
    if (!world || length <= 0.0f) return true;
    const glm::vec3 origin = position + glm::vec3(0.0f, std::max(height * 0.5f, kFloorLift * 2.0f), 0.0f);
    const glm::vec3 across{heading.z, 0.0f, -heading.x};
    for (const float offset : {0.0f, radius * 0.9f, -radius * 0.9f}) {
        world->RaycastAll(origin + across * offset, heading, length, hits_, obstacleLayers, false);
        for (const RaycastHit& h : hits_) {
            const GameObject* o = h.collider->gameObject();
            if (o == gameObject() || o->IsChildOf(gameObject())) continue;
            return false;
        }
    }
    return true;
}

glm::vec3 NavMeshAgent::Steer(glm::vec3 position, glm::vec3 heading, float distanceToGoal) {
    const float lookAhead = radius + std::max(1.0f, speed * 0.6f);
    // The look-ahead is capped at the goal, so an obstacle behind it causes no detour. The chosen
    // side is forgotten only once the way is clear and its timer has run out; otherwise the agent
    // could flip sides along one obstacle.
    if (IsFree(position, heading, std::min(lookAhead, distanceToGoal))) {
        if (avoidTimer_ <= 0.0f) avoidSide_ = 0;
        return heading;
    }
    // Keep going round the side already chosen; a fresh obstacle is passed on the side that
    // opens up sooner (right on a tie).
    const float probe = radius + 1.0f;
    auto firstFree = [&](int side, glm::vec3& found) {
        for (float angle = 20.0f; angle <= 160.0f; angle += 20.0f) {
            const glm::vec3 candidate = Turn(heading, angle * static_cast<float>(side));
            if (IsFree(position, candidate, probe)) {
                found = candidate;
                return angle;
            }
        }
        // Larger than any angle tried, so it loses every comparison; callers test against 1e8 for
        // "nothing free", in which case found is untouched.
        return 1e9f;
    };
    glm::vec3 right{0.0f}, left{0.0f};
    int preferred = avoidSide_;
    if (preferred == 0) {
        const float r = firstFree(1, right), l = firstFree(-1, left);
        if (r < 1e8f || l < 1e8f) {
            avoidSide_ = r <= l ? 1 : -1;
            avoidTimer_ = kKeepSide;
            return r <= l ? right : left;
        }
        preferred = 1;
    } else {
        glm::vec3 found{0.0f};
        if (firstFree(preferred, found) < 1e8f || firstFree(-preferred, found) < 1e8f) {
            avoidTimer_ = kKeepSide;
            return found;
        }
    }
    // Boxed in: slide sideways and hope the next frame sees a way out.
    return Turn(heading, 90.0f * static_cast<float>(preferred));
}

// A target that isn't finite leaves the current path as it was, while a failed path search drops
// it.
bool NavMeshAgent::SetDestination(glm::vec3 target) {
    if (!Finite(target)) {
        Log::Errorf("NavMeshAgent on '{}': destination is not a finite point.", gameObject()->Name());
        return false;
    }
    const glm::vec3 from = updatePosition ? transform().Position() : nextPosition_;
    corners_.clear();
    corner_ = 0;
    if (NavMeshSurface* surface = NavMeshSurface::Active(); surface && surface->Mesh().IsBaked()) {
        if (corners_.capacity() < 32) corners_.reserve(32);
        if (!surface->Mesh().FindPath(from, target, corners_)) {
            ResetPath();
            return false;
        }
        for (glm::vec3& c : corners_) c.y = from.y;  // the agent keeps its own height
        // The end of the path can differ from the target asked for, since FindPath moves it onto
        // the mesh. Arrival is judged against this point.
        destination_ = corners_.back();
    } else {
        PushOut(target);  // a point inside a building becomes the nearest spot beside it
        destination_ = target;
    }
    hasPath_ = true;
    remaining_ = PathLengthFrom(from);
    return true;
}

// Sums the legs still ahead: from (0, 0, 0) with corners (3, 0, 0) and (3, 0, 4) left it gives 3 +
// 4 = 7. Without corners it is the straight line to destination_.
float NavMeshAgent::PathLengthFrom(glm::vec3 position) const {
    if (corner_ >= corners_.size()) return glm::length(Flat(destination_ - position));
    float length = glm::length(Flat(corners_[corner_] - position));
    for (std::size_t i = corner_ + 1; i < corners_.size(); ++i) length += glm::length(Flat(corners_[i] - corners_[i - 1]));
    return length;
}

// velocity_ is kept, so a moving agent slows down through Step's acceleration limit instead of
// stopping dead.
void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    corners_.clear();
    corner_ = 0;
    remaining_ = 0.0f;
    desiredVelocity_ = glm::vec3(0.0f);
}

bool NavMeshAgent::Warp(glm::vec3 position) {
    if (!Finite(position)) return false;
    transform().SetPosition(position);
    nextPosition_ = position;
    velocity_ = desiredVelocity_ = glm::vec3(0.0f);
    ResetPath();
    return true;
}

void NavMeshAgent::OnEnable() {
    nextPosition_ = transform().Position();
    velocity_ = desiredVelocity_ = glm::vec3(0.0f);
}

void NavMeshAgent::Update() { Step(Time::DeltaTime()); }

void NavMeshAgent::Step(float dt) {
    if (!(dt > 0.0f)) return;
    glm::vec3 position = updatePosition ? transform().Position() : nextPosition_;
    if (avoidTimer_ > 0.0f) avoidTimer_ -= dt;

    glm::vec3 desired{0.0f};
    float distance = 0.0f;
    // On a path: a corner reached (within a step of this frame) hands over to the next one.
    const float reach = std::max(speed, 0.0f) * dt + kArrival;
    while (hasPath_ && corner_ + 1 < corners_.size() && glm::length(Flat(corners_[corner_] - position)) <= reach) ++corner_;
    const glm::vec3 waypoint = corner_ < corners_.size() ? corners_[corner_] : destination_;
    if (hasPath_) {
        distance = glm::length(Flat(destination_ - position));
        remaining_ = PathLengthFrom(position);
        // The corner test keeps a path that passes close to its destination early, say on the
        // other side of a wall, from ending there. The max with 1 lets a path without corners
        // count as being on its last leg.
        if (distance <= std::max(stoppingDistance, kArrival) && corner_ + 1 >= std::max<std::size_t>(corners_.size(), 1)) {
            hasPath_ = false;
            if (autoBraking) velocity_ = glm::vec3(0.0f);
        } else if (!isStopped) {
            const float toWaypoint = glm::length(Flat(waypoint - position));
            const glm::vec3 toward = toWaypoint > 1e-6f ? Flat(waypoint - position) / toWaypoint : glm::vec3(0.0f);
            float want = std::max(speed, 0.0f);
            // The highest speed that can still brake to zero in the distance left, v = sqrt(2ad):
            // with acceleration 8 and 1 metre to go, 4 metres per second.
            if (autoBraking) want = std::min(want, std::sqrt(2.0f * acceleration * std::max(0.0f, remaining_ - stoppingDistance)));
            // A path already goes round the walls; steering is for what the mesh does not know.
            const bool steer = avoidObstacles && corners_.empty();
            desired = (steer ? Steer(position, toward, toWaypoint) : toward) * want;
            distance = toWaypoint;
        }
    }
    desiredVelocity_ = desired;

    glm::vec3 change = desired - velocity_;
    const float limit = std::max(acceleration, 0.0f) * dt;
    const float len = glm::length(change);
    // len exceeds a limit that is at least zero here, so the division can't be by zero.
    if (len > limit) change *= limit / len;
    velocity_ = Flat(velocity_ + change);

    glm::vec3 step = velocity_ * dt;
    // The last step lands on the destination instead of passing it.
    if (hasPath_ && !isStopped && glm::length(step) > distance) step = Flat(waypoint - position);
    glm::vec3 next = position + step;
    // Runs without a path too, so a standing agent is also moved out of whatever overlaps it.
    PushOut(next);
    // Recorded even when updatePosition is off; the next Step then continues from here instead of
    // from the transform.
    nextPosition_ = next;
    if (updatePosition) transform().SetPosition(next);

    if (hasPath_) {
        // Checked again after the move, so arrival shows in the same frame and not one later.
        remaining_ = PathLengthFrom(next);
        const bool lastLeg = corner_ + 1 >= std::max<std::size_t>(corners_.size(), 1);
        if (lastLeg && glm::length(Flat(destination_ - next)) <= std::max(stoppingDistance, kArrival)) {
            hasPath_ = false;
            desiredVelocity_ = glm::vec3(0.0f);
            if (autoBraking) velocity_ = glm::vec3(0.0f);
        }
    }

    // Below this speed the direction of velocity_ means little, and the agent would twitch while
    // standing.
    if (updateRotation && glm::length(velocity_) > 0.05f) {
        const glm::vec3 forward = transform().Forward();
        const float current = std::atan2(forward.x, forward.z);
        const float target = std::atan2(velocity_.x, velocity_.z);
        // Wrapped below to the shorter way round: from 170 to -170 degrees the difference is -340,
        // which becomes +20.
        float delta = target - current;
        while (delta > glm::pi<float>()) delta -= glm::two_pi<float>();
        while (delta < -glm::pi<float>()) delta += glm::two_pi<float>();
        const float maxTurn = glm::radians(std::max(angularSpeed, 0.0f)) * dt;
        const float yaw = current + std::clamp(delta, -maxTurn, maxTurn);
        transform().SetRotation(glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
    }
}

void NavMeshAgent::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["speed"] = speed;
    out["stoppingDistance"] = stoppingDistance;
    out["destination"] = Vec(destination_);
    out["hasPath"] = hasPath_;
    out["isStopped"] = isStopped;
    out["remainingDistance"] = remaining_;
    out["velocity"] = Vec(velocity_);
    out["desiredVelocity"] = Vec(desiredVelocity_);
}

}  // namespace engine
