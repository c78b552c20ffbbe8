// engine/physics/PhysicsWorld.h — the engine's physics: registry of colliders and bodies, the
// fixed step, trigger events and scene queries.
//
// Contents: InstallPhysics, PhysicsWorld, Physics (static queries on the current world).
//
// One world per engine. `InstallPhysics(engine)` creates it and sets the engine's PhysicsStep hook
// (once per fixed 0.02 s step, after the components' FixedUpdate). A collider or body enabled in an
// engine without a world installs one itself, so tests and tools never miss a step.
//
// The step, in order:
//   1. bodies: kinematic ones take their MovePosition targets; dynamic ones integrate gravity,
//      pending forces, drag, then velocity and angular velocity into their transforms;
//   2. joints pin ragdoll parts together (Joint.h);
//   3. collisions: each dynamic body is pushed out of static and kinematic colliders along the
//      shallowest direction, then contact impulses remove the approaching velocity (with the
//      colliders' bounciness and friction);
//   4. triggers: pairs of overlapping colliders where at least one is a trigger and at least one
//      has a Rigidbody or is a CharacterController; a new pair calls OnTriggerEnter, a lost one
//      OnTriggerExit, on every enabled component of both objects (and of the attached body's
//      object when that differs), passing the other collider. A collider that is disabled,
//      deactivated or destroyed ends its pairs at once with OnTriggerExit (only the components
//      still active receive it). Colliders of one body never trigger each other.
// Handlers may enable, disable and destroy colliders: pairs broken by a handler get their exit
// right after that handler; an enter not yet delivered for a pair that a handler broke is dropped
// with its exit.
//
// Queries see colliders as they are now (transforms read at the call), registered ones only.
// Steady steps allocate nothing once the scratch buffers have grown.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/Collider.h"
#include "engine/physics/Geometry.h"

namespace engine {

class Engine;
class GameObject;
class Joint;
class Rigidbody;
class CharacterController;

class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current engine's world, or nullptr.
    static PhysicsWorld* Current();
    // The current engine's world, installed first if needed.
    static PhysicsWorld& Ensure();

    Engine& OwnerEngine() const { return *engine_; }

    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    int solverIterations = 6;  // at most; a body's contacts usually settle in fewer

    void Step(float dt);

    // ---- Queries (see Physics below for the defaults) --------------------------------------
    bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                 std::uint32_t layerMask, bool includeTriggers) const;
    // Every hit, nearest first; returns the count. `out` is cleared first.
    std::size_t RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::vector<RaycastHit>& out,
                           std::uint32_t layerMask, bool includeTriggers) const;
    std::size_t OverlapSphere(glm::vec3 center, float radius, std::vector<Collider*>& out, std::uint32_t layerMask,
                              bool includeTriggers) const;
    // Solid colliders overlapping `shape`, except those of `ignore`'s object and its children; for
    // each one, the
    // push that frees the shape from it. Returns the count written (at most `capacity`).
    struct Penetration {
        Collider* collider = nullptr;
        glm::vec3 normal{0.0f};
        float depth = 0.0f;
    };
    std::size_t ComputePenetrations(const physics_detail::WorldShape& shape, const GameObject* ignore,
                                    Penetration* out, std::size_t capacity) const {
        return ComputePenetrations(shape, ignore, out, capacity, nullptr);
    }
    // The same, passing over the colliders `skip` names (they take no place in `out`).
    std::size_t ComputePenetrations(const physics_detail::WorldShape& shape, const GameObject* ignore,
                                    Penetration* out, std::size_t capacity, bool (*skip)(const Collider&)) const;
    // For a run of such tests between which nothing moves or changes (the sub-steps of a
    // character's move): the solid colliders not of `ignore`'s object, with their kept boxes and
    // shapes, gathered once; the overload below then tests against them alone and finds what the
    // plain call finds. Good until anything moves or changes.
    struct Solid {
        Collider* collider = nullptr;
        const physics_detail::Aabb* aabb = nullptr;
        const physics_detail::WorldShape* shape = nullptr;
    };
    void GatherSolids(const GameObject* ignore, std::vector<Solid>& out) const;
    std::size_t ComputePenetrations(const std::vector<Solid>& solids, const physics_detail::WorldShape& shape,
                                    const GameObject* ignore, Penetration* out, std::size_t capacity) const;

    std::size_t ColliderCount() const { return liveColliders_; }
    std::size_t BodyCount() const { return liveBodies_; }
    std::size_t TriggerPairCount() const { return pairs_.size(); }

    // Re-resolves which body each collider belongs to (after moving colliders between parents).
    void RefreshAttachments();
    void RefreshAttachmentsIfNeeded() {
        if (attachmentsDirty_) RefreshAttachments();
    }

    // ---- Registration (Collider and Rigidbody call these from OnEnable / OnDisable) ----------
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);
    void Register(Joint& j);
    void Unregister(Joint& j);

private:
    friend class NavMesh;  // its bake's memo lists what every query would read
    struct Pair {
        std::uint64_t key = 0;
        Collider* a = nullptr;
        Collider* b = nullptr;
        friend bool operator<(const Pair& x, const Pair& y) { return x.key < y.key; }
    };
    struct TriggerEvent {
        Pair pair;
        bool enter = true;
        bool cancelled = false;
    };
    struct Cached {
        // The collider's kept shape and box (no game code runs, so nothing remakes them, until
        // the step's trigger pairs are found), or the copies below once a push moved its body.
        const physics_detail::WorldShape* shape = nullptr;
        const physics_detail::Aabb* aabb = nullptr;
        physics_detail::WorldShape pushedShape;
        physics_detail::Aabb pushedAabb;
        Rigidbody* body = nullptr;
        bool valid = false;
        bool mover = false;  // has a body or is a character controller: may set off triggers
    };

    void IntegrateBodies(float dt);
    void SolveJoints();
    void CacheShapes();
    void KeepShape(std::size_t slot);  // the collider's shape and box into its entry
    static bool Resolves(const Rigidbody* b);  // a dynamic body awake: its collisions are resolved
    void ResolveCollisions(float dt);
    void ResolveBody(Rigidbody& body, float dt);
    void UpdateTriggers();
    void Dispatch(const Pair& pair, bool enter);
    void DeliverTo(Collider& self, Collider& other, bool enter);
    void EndPairsOf(Collider& c);
    void DrainPendingExits();
    void WritePose(Rigidbody& body, glm::vec3 position, glm::quat rotation);
    void CompactIfNeeded();
    Rigidbody* FindBodyFor(const Collider& c) const;
    void WakeAll();

    Engine* engine_;
    std::vector<Collider*> colliders_;   // slot order; null where one left until compaction
    std::vector<Rigidbody*> bodies_;
    std::vector<Joint*> joints_;
    std::size_t liveColliders_ = 0, liveBodies_ = 0;
    bool collidersDirty_ = false, bodiesDirty_ = false, jointsDirty_ = false, attachmentsDirty_ = false;

    // Scratch, kept between steps.
    std::vector<Cached> cache_;            // by collider slot
    std::vector<int> obstacles_;           // slots of solid static / kinematic colliders
    std::vector<int> triggers_;            // slots of trigger colliders
    std::vector<int> movers_;              // slots of colliders that may set off triggers
    std::vector<Pair> pairs_, nextPairs_;  // sorted by key
    std::vector<TriggerEvent> events_;
    std::vector<Pair> pendingExits_;
    std::size_t dispatchIndex_ = 0;
    bool inEventLoop_ = false;  // the step is delivering its enter and exit events
    int dispatchDepth_ = 0;     // inside some handler
    struct SolverContact {
        physics_detail::Contact contact;
        float friction = 0.0f;
        float targetVelocity = 0.0f;  // normal velocity to reach (bounce)
        float normalImpulse = 0.0f;
        glm::vec3 tangentImpulse{0.0f};
    };
    std::vector<SolverContact> solver_;
    physics_detail::ContactBuffer contacts_;
    std::vector<Rigidbody*> jointBodies_;  // each joint's own body, looked up once per step
};

// Creates the engine's world and sets its PhysicsStep hook (replacing an earlier one).
PhysicsWorld& InstallPhysics(Engine& engine);

// Queries on the current engine's world; all false / empty without one.
class Physics {
public:
    static constexpr float kInfinity = 3.0e38f;

    static bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                        std::uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit) {
        return Raycast(origin, direction, kInfinity, hit);
    }
    static std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance = kInfinity,
                                              std::uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    static std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, std::uint32_t layerMask = kAllLayers,
                                                bool includeTriggers = true);
    static glm::vec3 Gravity();
    static void SetGravity(glm::vec3 gravity);
};

}  // namespace engine
