// engine/nav/NavMeshAgent.h — a walking agent that goes to a destination on the ground plane,
// along a path over the scene's baked navigation mesh, steering around solid colliders.
//
// With a NavMeshSurface in the scene (NavMesh.h), SetDestination moves the destination onto the
// mesh and finds a path of corners to it; the agent walks from corner to corner (its height is
// left alone) and only brakes for the last. A destination the mesh cannot reach gives no path.
// Without a surface the agent heads straight for its destination on the XZ plane and
// steers around what stands in the way: it looks ahead along its heading with three parallel
// rays (centre and both sides of its radius) and, when they meet a solid collider, turns to the
// nearest free heading, keeping to the side it chose for a moment so it does not dither. After
// each move it is pushed out of any solid collider it overlaps, sideways only (the floor under it
// never pushes). A destination inside a collider is moved to the nearest free spot beside it.
//
// Motion: the desired velocity points at the destination (or the steering heading) at `speed`,
// slowed near the end when `autoBraking` so the agent stops at `stoppingDistance` without
// overshooting; the actual velocity follows it within `acceleration`. Rotation turns towards
// the motion at `angularSpeed` degrees per second. The agent updates in its own per-frame hook
// on game time. Arrival (within stoppingDistance, or 0.01 when that is 0) ends the path:
// `hasPath` turns false and the desired velocity is zero.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace engine {

class NavMeshAgent : public Component {
public:
    float speed = 3.5f;             // m/s
    float acceleration = 8.0f;      // m/s²
    float angularSpeed = 120.0f;    // degrees per second
    float stoppingDistance = 0.0f;  // m
    bool autoBraking = true;
    float radius = 0.5f;
    float height = 2.0f;
    bool updatePosition = true;
    bool updateRotation = true;
    bool isStopped = false;
    bool avoidObstacles = true;
    std::uint32_t obstacleLayers = kAllLayers;

    // False for a non-finite target, or when the baked mesh has no path to it (the agent then
    // stays where it is, without a path).
    bool SetDestination(glm::vec3 target);
    // The corners still ahead on the current path (the destination last); empty without a mesh.
    const std::vector<glm::vec3>& PathCorners() const { return corners_; }
    std::size_t CurrentCorner() const { return corner_; }
    glm::vec3 destination() const { return destination_; }
    void ResetPath();
    // Moves the agent at once (no steering), clearing its velocity and path.
    bool Warp(glm::vec3 position);

    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }
    // Distance on the ground plane along the path to the destination (0 without one).
    float remainingDistance() const { return remaining_; }
    glm::vec3 velocity() const { return velocity_; }
    glm::vec3 desiredVelocity() const { return desiredVelocity_; }
    // Where the agent is in the simulation (differs from the transform when !updatePosition).
    glm::vec3 nextPosition() const { return nextPosition_; }

    // One move of `dt` seconds; Update calls it with the frame's game time.
    void Step(float dt);

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    glm::vec3 Steer(glm::vec3 position, glm::vec3 heading, float distanceToGoal);
    bool IsFree(glm::vec3 position, glm::vec3 heading, float length);
    void PushOut(glm::vec3& position) const;
    physics_detail::WorldShape BodyAt(glm::vec3 feet) const;

    glm::vec3 destination_{0.0f};
    glm::vec3 nextPosition_{0.0f};
    glm::vec3 velocity_{0.0f};
    glm::vec3 desiredVelocity_{0.0f};
    float remaining_ = 0.0f;
    bool hasPath_ = false;
    int avoidSide_ = 0;        // -1 left, +1 right, 0 none
    float avoidTimer_ = 0.0f;  // seconds the chosen side is kept
    std::vector<RaycastHit> hits_;
    std::vector<glm::vec3> corners_;  // the path on the mesh; corners_[corner_] is the next one
    std::size_t corner_ = 0;
    float PathLengthFrom(glm::vec3 position) const;
};

}  // namespace engine
