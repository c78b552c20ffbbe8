/*
 * Simulates rigid bodies in fixed steps for one engine and answers ray, sphere and penetration
 * queries over the same colliders. Components register into slot-indexed lists; leaving only nulls
 * a slot, and the next step closes the gaps before slots serve as cache indices. A step integrates
 * bodies, pulls joints together, caches shapes, pushes dynamic bodies out of static and kinematic
 * solids, then compares trigger pairs with the previous step's to send enters and exits. Those
 * callbacks run game code that may unregister colliders, so exits raised meanwhile are queued.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using physics_detail::Aabb;
using physics_detail::ContactBuffer;
using physics_detail::WorldShape;

namespace {

// The world is owned by the engine's phase hook. The raw pointer gives quick access, and the weak
// one lets InstallPhysics regain shared ownership without keeping the world alive.
PhysicsWorld* currentWorld = nullptr;
std::weak_ptr<PhysicsWorld> currentOwner;

constexpr float kSlop = 0.002f;            // penetration left alone so resting contacts persist
constexpr float kBounceThreshold = 1.0f;   // m/s: slower impacts do not bounce
// Counted by ResolveBody in the body's state; a faster step, or one without contacts, starts the
// count again.
constexpr int kStepsToSleep = 25;

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Moves the points of every shape kind, so no switch on the kind is needed; axes, extents and
// radius do not depend on the position.
void Translate(WorldShape& s, glm::vec3 d) {
    s.center += d;
    s.p0 += d;
    s.p1 += d;
}

// The frozen axes are world axes, since the velocity is added straight to the world position.
void ApplyLinearConstraints(RigidbodyConstraints c, glm::vec3& v) {
    if (HasConstraint(c, RigidbodyConstraints::FreezePositionX)) v.x = 0.0f;
    if (HasConstraint(c, RigidbodyConstraints::FreezePositionY)) v.y = 0.0f;
    if (HasConstraint(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0.0f;
}

void ApplyAngularConstraints(RigidbodyConstraints c, glm::vec3& w) {
    if (HasConstraint(c, RigidbodyConstraints::FreezeRotationX)) w.x = 0.0f;
    if (HasConstraint(c, RigidbodyConstraints::FreezeRotationY)) w.y = 0.0f;
    if (HasConstraint(c, RigidbodyConstraints::FreezeRotationZ)) w.z = 0.0f;
}

// Gives the same key whichever way round the two are passed: the smaller handle index goes into
// the high 32 bits, so indices 7 and 3 give (3 << 32) | 7 either way. The merge in UpdateTriggers
// compares these keys.
std::uint64_t PairKey(const Collider& a, const Collider& b) {
    const std::uint64_t x = a.Handle().index, y = b.Handle().index;
    return x < y ? (x << 32) | y : (y << 32) | x;
}

}  // namespace

// ==== Installation ==============================================================================

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine) {}

// Components may outlive the world, so each one still listed is detached. With its slot cleared, a
// later Unregister returns at once and the component can register with another world.
PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : colliders_)
        if (c) c->link_.Reset();
    for (Rigidbody* b : bodies_)
        if (b) {
            b->state_.slot = -1;
            b->state_.colliders.clear();
        }
    for (Joint* j : joints_)
        if (j) j->link_.slot = -1;
    // A world installed later for another engine may already have taken the pointer; that one must
    // stay.
    if (currentWorld == this) currentWorld = nullptr;
}

// Null when the running engine is not the one this world was installed for, so a component never
// registers with another engine's world.
PhysicsWorld* PhysicsWorld::Current() {
    if (!currentWorld || !Engine::Exists()) return nullptr;
    return currentWorld->engine_ == &Engine::Current() ? currentWorld : nullptr;
}

PhysicsWorld& PhysicsWorld::Ensure() {
    if (PhysicsWorld* world = Current()) return *world;
    return InstallPhysics(Engine::Current());
}

// Calling this again for the same engine returns the existing world and merely sets the hook anew.
// For a different engine a new world becomes current, while the older one is still held by its own
// engine's hook.
PhysicsWorld& InstallPhysics(Engine& engine) {
    std::shared_ptr<PhysicsWorld> world;
    if (currentWorld && &currentWorld->OwnerEngine() == &engine) world = currentOwner.lock();
    if (!world) {
        world = std::make_shared<PhysicsWorld>(engine);
        currentWorld = world.get();
        currentOwner = world;
    }
    // The engine's hook owns the world, so it lives exactly as long as the engine's frame loop
    // and outlasts the colliders that the engine tears down first.
    engine.SetPhaseHook(Phase::PhysicsStep, [world] { world->Step(Engine::kFixedDeltaTime); });
    return *world;
}

// ==== Registration ==============================================================================

Rigidbody* PhysicsWorld::FindBodyFor(const Collider& c) const {
    // Finds the nearest registered body, starting at the collider's own object and going up
    // through the parents. A body counts only if this world's list holds it at its slot, so one
    // that is not registered here is passed over and the search goes on upwards.
    for (const GameObject* o = c.gameObject(); o; o = o->Parent()) {
        Rigidbody* body = o->GetComponent<Rigidbody>();
        if (body && body->state_.slot >= 0 && static_cast<std::size_t>(body->state_.slot) < bodies_.size() &&
            bodies_[static_cast<std::size_t>(body->state_.slot)] == body)
            return body;
    }
    return nullptr;
}

void PhysicsWorld::Register(Collider& c) {
    // A slot already set means the collider is registered; a second entry would make it collide
    // and report twice.
    if (c.link_.slot >= 0) return;
    c.link_.slot = static_cast<int>(colliders_.size());
    colliders_.push_back(&c);
    ++liveColliders_;
    c.link_.body = FindBodyFor(c);
    if (c.link_.body) {
        c.link_.body->state_.colliders.push_back(&c);
        // Sleeping bodies are not resolved, so without this the new shape would meet no obstacle
        // until something else woke the body.
        c.link_.body->WakeUp();
    }
}

void PhysicsWorld::Unregister(Collider& c) {
    const int slot = c.link_.slot;
    // Checks that the slot really holds this collider, which makes a repeated call, or one for a
    // collider of another world, do nothing.
    if (slot < 0 || static_cast<std::size_t>(slot) >= colliders_.size() || colliders_[static_cast<std::size_t>(slot)] != &c)
        return;
    // Nulled rather than erased, so the slots of the other colliders and the cache entries they
    // index stay right until the next step compacts the list.
    colliders_[static_cast<std::size_t>(slot)] = nullptr;
    collidersDirty_ = true;
    --liveColliders_;
    if (Rigidbody* body = c.link_.body) std::erase(body->state_.colliders, &c);
    c.link_.Reset();
    // What rested on it must fall again.
    if (!c.isTrigger) WakeAll();
    // Comes last because it may send exit callbacks at once: game code then finds the lists and
    // counters already up to date.
    EndPairsOf(c);
}

void PhysicsWorld::Register(Rigidbody& b) {
    if (b.state_.slot >= 0) return;
    b.state_.slot = static_cast<int>(bodies_.size());
    bodies_.push_back(&b);
    ++liveBodies_;
    // Starting from the present pose keeps the first step from seeing a move that never happened.
    b.state_.lastPosition = b.transform().Position();
    b.state_.lastRotation = b.transform().Rotation();
    b.WakeUp();
    // Colliders at or below this object may belong to it from now on. The flag defers that to one
    // rebuild in the next step, however many bodies appear before it.
    attachmentsDirty_ = true;
}

void PhysicsWorld::Unregister(Rigidbody& b) {
    const int slot = b.state_.slot;
    if (slot < 0 || static_cast<std::size_t>(slot) >= bodies_.size() || bodies_[static_cast<std::size_t>(slot)] != &b)
        return;
    bodies_[static_cast<std::size_t>(slot)] = nullptr;
    bodiesDirty_ = true;
    --liveBodies_;
    // The colliders must not point at a body that may be about to go; the refresh in the next step
    // finds their new owner, if there is one.
    for (Collider* c : b.state_.colliders) c->link_.body = nullptr;
    b.state_.colliders.clear();
    b.state_.slot = -1;
    attachmentsDirty_ = true;  // its colliders may belong to a body further up now
}

void PhysicsWorld::Register(Joint& j) {
    if (j.link_.slot >= 0) return;
    j.link_.slot = static_cast<int>(joints_.size());
    // With automatic configuration off, the anchor as set counts as final and SolveJoints leaves
    // it alone. With it on, registering again takes the anchor from the pose afresh.
    j.link_.configured = !j.autoConfigureConnectedAnchor;
    joints_.push_back(&j);
}

void PhysicsWorld::Unregister(Joint& j) {
    const int slot = j.link_.slot;
    if (slot < 0 || static_cast<std::size_t>(slot) >= joints_.size() || joints_[static_cast<std::size_t>(slot)] != &j) return;
    joints_[static_cast<std::size_t>(slot)] = nullptr;
    j.link_.slot = -1;
    jointsDirty_ = true;
}

// Rebuilds both directions of the link, collider to body and body to colliders. The lists are
// emptied first, or each collider would be listed once more after every refresh.
void PhysicsWorld::RefreshAttachments() {
    for (Rigidbody* b : bodies_)
        if (b) b->state_.colliders.clear();
    for (Collider* c : colliders_) {
        if (!c) continue;
        c->link_.body = FindBodyFor(*c);
        if (c->link_.body) c->link_.body->state_.colliders.push_back(c);
    }
    attachmentsDirty_ = false;
}

// Closes the gaps that Unregister leaves and renumbers the rest in their old order: from [A, null,
// C], C moves from slot 2 to slot 1. Step calls it before walking any list, because slots change
// here. No null survives the erase, so the renumbering loops need no check.
void PhysicsWorld::CompactIfNeeded() {
    if (collidersDirty_) {
        std::erase(colliders_, nullptr);
        for (std::size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->link_.slot = static_cast<int>(i);
        collidersDirty_ = false;
    }
    if (jointsDirty_) {
        std::erase(joints_, nullptr);
        for (std::size_t i = 0; i < joints_.size(); ++i) joints_[i]->link_.slot = static_cast<int>(i);
        jointsDirty_ = false;
    }
    if (bodiesDirty_) {
        std::erase(bodies_, nullptr);
        for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->state_.slot = static_cast<int>(i);
        bodiesDirty_ = false;
    }
}

// Nothing records which body rests on which collider, so all of them wake; those still supported
// fall asleep again after kStepsToSleep slow steps.
void PhysicsWorld::WakeAll() {
    for (Rigidbody* b : bodies_)
        if (b) b->WakeUp();
}

// ==== The step ==================================================================================

void PhysicsWorld::Step(float dt) {
    if (dt <= 0.0f) return;
    // The order matters. Slots must be dense before attachments and cache entries rely on them;
    // shapes are taken only after bodies and joints have moved, so that collisions see those
    // poses; triggers come last, to use the poses after the push-out and because their callbacks
    // run game code.
    CompactIfNeeded();
    RefreshAttachmentsIfNeeded();
    IntegrateBodies(dt);
    SolveJoints();
    CacheShapes();
    ResolveCollisions(dt);
    UpdateTriggers();
}

// Sets a world pose, then checks the local pose that came out of it. What gets recorded is the
// pose read back, not the one asked for, so that IntegrateBodies does not take rounding or a
// refused write for a move from outside.
void PhysicsWorld::WritePose(Rigidbody& body, glm::vec3 position, glm::quat rotation) {
    Transform& t = body.transform();
    const glm::vec3 oldPosition = t.LocalPosition();
    const glm::quat oldRotation = t.LocalRotation();
    t.SetPositionAndRotation(position, rotation);
    // A parent scaled to nothing has no inverse: keep the old pose rather than store NaNs.
    if (!Finite(t.LocalPosition())) t.SetLocalPosition(oldPosition);
    // Position and rotation are restored separately, so a good one is kept when only the other
    // fails.
    const glm::quat q = t.LocalRotation();
    if (!std::isfinite(q.w) || !Finite(glm::vec3(q.x, q.y, q.z))) t.SetLocalRotation(oldRotation);
    body.state_.lastPosition = t.Position();
    body.state_.lastRotation = t.Rotation();
}

void PhysicsWorld::IntegrateBodies(float dt) {
    // The current world, asked again only after the one place here that may run game code (a
    // log listener).
    PhysicsWorld* current = Current();
    for (Rigidbody* bp : bodies_) {
        if (!bp || !bp->IsAlive()) continue;
        Rigidbody& b = *bp;
        Rigidbody::State& s = b.state_;
        Transform& t = b.transform();
        glm::vec3 pos = t.Position();
        glm::quat rot = t.Rotation();

        // A kinematic body jumps to its targets and ignores velocity and gravity. Forces gathered
        // meanwhile are dropped, or they would all act at once when the body turns dynamic.
        if (b.isKinematic) {
            if (s.hasMoveTarget) pos = s.moveTarget;
            if (s.hasRotateTarget) rot = s.rotateTarget;
            if (s.hasMoveTarget || s.hasRotateTarget) WritePose(b, pos, rot);
            s.hasMoveTarget = s.hasRotateTarget = false;
            s.force = s.torque = s.linearAccel = s.angularAccel = glm::vec3(0.0f);
            s.lastPosition = pos;
            s.lastRotation = rot;
            // Cleared here so that a body turned dynamic is simulated in the next step instead of
            // being skipped as asleep.
            s.sleeping = false;
            continue;
        }
        // For a dynamic body a target is a teleport made before integration: velocity and gravity
        // then act from the new place in this same step.
        if (s.hasMoveTarget || s.hasRotateTarget) {
            if (s.hasMoveTarget) pos = s.moveTarget;
            if (s.hasRotateTarget) rot = s.rotateTarget;
            s.hasMoveTarget = s.hasRotateTarget = false;
            b.WakeUp();
        }
        // Moved by someone else (a tween of a parent, a teleport): look again.
        if (glm::dot(pos - s.lastPosition, pos - s.lastPosition) > 1e-12f ||
            std::abs(glm::dot(rot, s.lastRotation)) < 1.0f - 1e-7f)
            b.WakeUp();
        // A sleeping body skips the whole step, gravity included. Setting a velocity is enough to
        // wake it, which also means that a body put to sleep with some velocity left would wake
        // again here.
        if (s.sleeping) {
            if (glm::dot(b.velocity, b.velocity) > 0.0f || glm::dot(b.angularVelocity, b.angularVelocity) > 0.0f)
                b.WakeUp();
            else
                continue;
        }

        // The floor keeps a mass of zero from dividing by zero; such a body acts as an extremely
        // light one.
        const float invMass = 1.0f / std::max(b.mass, 1e-6f);
        // One number stands for the inertia about every axis. It is kept in the state because
        // ResolveBody needs it later in the step.
        const float invInertia = s.invInertia = b.InverseInertia(current);
        glm::vec3 v = b.velocity, w = b.angularVelocity;
        if (b.useGravity) v += gravity * dt;
        // Forces are scaled by the inverse mass, accelerations are not. Both hold what was
        // gathered since the last step and are cleared below, so each push counts once.
        v += (s.force * invMass + s.linearAccel) * dt;
        w += (s.torque * invInertia + s.angularAccel) * dt;
        s.force = s.torque = s.linearAccel = s.angularAccel = glm::vec3(0.0f);
        // Dividing by 1 + drag × dt keeps the factor between 0 and 1 however large the drag is, so
        // it slows a body but cannot reverse it. A drag of 5 with a dt of 0.02 gives 1 / 1.1,
        // about 0.91.
        if (b.drag > 0.0f) v *= 1.0f / (1.0f + b.drag * dt);
        if (b.angularDrag > 0.0f) w *= 1.0f / (1.0f + b.angularDrag * dt);
        // Only the speed is cut, the axis stays: a spin of 14 under a limit of 7 is halved. A
        // limit of zero or less means no limit.
        const float spin = glm::length(w);
        if (b.maxAngularVelocity > 0.0f && spin > b.maxAngularVelocity) w *= b.maxAngularVelocity / spin;
        // Applied after everything that adds velocity, so neither gravity nor a force can move the
        // body along a frozen axis.
        ApplyLinearConstraints(b.constraints, v);
        ApplyAngularConstraints(b.constraints, w);
        // A NaN would pass into the pose and from there into every later step, so the body is
        // stopped before anything is written.
        if (!Finite(v) || !Finite(w)) {
            Log::Errorf("Rigidbody on '{}' reached a non-finite velocity; stopped it.", b.gameObject()->Name());
            current = Current();
            v = w = glm::vec3(0.0f);
        }
        b.velocity = v;
        b.angularVelocity = w;

        // Semi-implicit Euler: the position moves by the velocity just worked out. From rest, with
        // a gravity of -10 and a dt of 0.02, the velocity becomes -0.2 and this step already drops
        // the body by 0.004.
        pos += v * dt;
        // First-order step of the quaternion's derivative, ½ω·q. Multiplying from the left makes ω
        // a world-space vector, and normalising takes back the length that the sum adds.
        if (glm::dot(w, w) > 0.0f) rot = glm::normalize(rot + (glm::quat(0.0f, w.x, w.y, w.z) * rot) * (0.5f * dt));
        WritePose(b, pos, rot);
    }
}

namespace {

// The same first-order turn as in IntegrateBodies, but for a small rotation vector in radians
// instead of a velocity over time. It loses accuracy as the angle grows.
glm::quat Turned(glm::quat q, glm::vec3 angle) {
    return glm::normalize(q + (glm::quat(0.0f, angle.x, angle.y, angle.z) * q) * 0.5f);
}

// The 3×3 "effective inverse mass" of a point at offset r on a body with isotropic inertia.
glm::mat3 PointMass(float invMass, float invInertia, glm::vec3 r) {
    // Multiplied by an impulse at r, this gives the change in velocity of that point: one part
    // from moving the body, one from turning it. An impulse along r turns nothing, so only the
    // mass counts there. With both inverses zero the matrix is zero, which stands for an end that
    // cannot move.
    return glm::mat3(invMass) + invInertia * (glm::mat3(glm::dot(r, r)) - glm::outerProduct(r, r));
}

}  // namespace

// Handles the joints one after another, each starting from the poses and velocities the previous
// ones left. Repeating the pass lets a correction travel along a chain of parts in both
// directions.
void PhysicsWorld::SolveJoints() {
    constexpr int kIterations = 4;
    // Nothing in the iterations adds or removes components, registers a body or makes one
    // kinematic: each joint's body is found once, null when the joint does nothing this step.
    jointBodies_.resize(joints_.size());
    bool any = false;
    for (std::size_t i = 0; i < joints_.size(); ++i) {
        Joint* j = joints_[i];
        Rigidbody* a = j && j->IsAlive() ? j->gameObject()->GetComponent<Rigidbody>() : nullptr;
        if (a && (a->state_.slot < 0 || a->isKinematic)) a = nullptr;
        jointBodies_[i] = a;
        any = any || a != nullptr;
    }
    if (!any) return;
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        for (std::size_t index = 0; index < joints_.size(); ++index) {
            Rigidbody* a = jointBodies_[index];
            if (!a) continue;
            Joint* j = joints_[index];
            Rigidbody* b = j->connectedBody.Get();
            // A connected body that is kinematic or not registered still provides the frame, but
            // its inverse mass stays zero, so the whole correction falls on a.
            const bool bDynamic = b && b->state_.slot >= 0 && !b->isKinematic;
            const GameObject* parent = j->gameObject()->Parent();
            const Transform* frame = b ? &b->transform() : (parent ? &parent->transform() : nullptr);
            Transform& ta = a->transform();
            if (!j->link_.configured) {
                // The pose at the moment the body turned dynamic is the one the joint holds.
                const glm::vec3 world = ta.TransformPoint(j->anchor);
                const glm::vec3 local = frame ? frame->InverseTransformPoint(world) : world;
                // If the frame has no usable inverse, the anchor set beforehand stays. The joint
                // counts as configured either way and does not try again.
                if (Finite(local)) j->connectedAnchor = local;
                j->link_.configured = true;
            }
            // Read anew for each joint and pass, since an earlier joint may have moved either
            // body. The transform's position serves as the centre of mass.
            const glm::vec3 comA = ta.Position();
            const glm::vec3 rA = ta.TransformPoint(j->anchor) - comA;
            const glm::vec3 target = frame ? frame->TransformPoint(j->connectedAnchor) : j->connectedAnchor;
            const float invMassA = 1.0f / std::max(a->mass, 1e-6f), invInertiaA = a->InverseInertia();
            float invMassB = 0.0f, invInertiaB = 0.0f;
            glm::vec3 comB{0.0f}, rB{0.0f};
            if (bDynamic) {
                comB = b->transform().Position();
                rB = target - comB;
                invMassB = 1.0f / std::max(b->mass, 1e-6f);
                invInertiaB = b->InverseInertia();
            }
            // k turns an impulse at the pin into the relative velocity of its two ends, so the
            // inverse gives the impulse that cancels a known gap or velocity.
            const glm::mat3 k = PointMass(invMassA, invInertiaA, rA) + PointMass(invMassB, invInertiaB, rB);
            const glm::mat3 kInverse = glm::inverse(k);
            // Infinite or NaN entries would spread into the poses and velocities of both bodies,
            // so the joint sits out this pass.
            if (!Finite(kInverse[0]) || !Finite(kInverse[1]) || !Finite(kInverse[2])) continue;

            // Position: move both ends onto each other, shared by their mobility.
            const glm::vec3 error = target - (comA + rA);
            if (glm::dot(error, error) > 1e-12f) {
                // Works like an impulse, but on positions. With both offsets zero and masses 1 and
                // 3, k is 1 + 1/3, so p is 0.75 × error: a moves 0.75 of the gap and b the other
                // 0.25 towards it.
                const glm::vec3 p = kInverse * error;
                // Only a gap above 1e-4 wakes the body; smaller ones are closed without waking it,
                // so rounding alone does not keep it from sleeping.
                if (glm::dot(error, error) > 1e-8f) a->WakeUp();
                WritePose(*a, comA + p * invMassA, Turned(ta.Rotation(), glm::cross(rA, p) * invInertiaA));
                if (bDynamic) {
                    b->WakeUp();
                    WritePose(*b, comB - p * invMassB, Turned(b->transform().Rotation(), -glm::cross(rB, p) * invInertiaB));
                }
            }
            // Velocity: the two ends move together; the parts still turn freely about the pin.
            const glm::vec3 vB = bDynamic ? b->velocity + glm::cross(b->angularVelocity, rB) : glm::vec3(0.0f);
            // Only a dynamic b contributes a velocity. A moving parent or kinematic body is
            // followed through the position correction above.
            const glm::vec3 relative = a->velocity + glm::cross(a->angularVelocity, rA) - vB;
            // Brings the relative velocity at the pin to zero. A dynamic b gets the same impulse
            // reversed, so the pair's total momentum stays as it was.
            const glm::vec3 impulse = kInverse * (-relative);
            a->velocity += impulse * invMassA;
            a->angularVelocity += glm::cross(rA, impulse) * invInertiaA;
            if (bDynamic) {
                b->velocity -= impulse * invMassB;
                b->angularVelocity -= glm::cross(rB, impulse) * invInertiaB;
            }
        }
    }
}

// Only awake dynamic bodies are pushed out of obstacles and get their velocity solved; a sleeping
// one keeps its pose until something wakes it.
bool PhysicsWorld::Resolves(const Rigidbody* b) {
    return b && b->IsAlive() && !b->isKinematic && !b->state_.sleeping;
}

void PhysicsWorld::CacheShapes() {
    // Must grow before any pointer is taken: after a push an entry points into itself, and a later
    // resize would leave that pointer dangling. Entries beyond the collider count are leftovers
    // that nothing reads.
    if (cache_.size() < colliders_.size()) cache_.resize(colliders_.size());
    obstacles_.clear();
    triggers_.clear();
    movers_.clear();
    bool movingTrigger = false;
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Cached& entry = cache_[i];
        Collider* c = colliders_[i];
        entry.valid = c && c->IsAlive();
        if (!entry.valid) continue;
        entry.body = c->link_.body;
        // A collider that can move: one attached to a body, even a kinematic one, or a character
        // controller. Two colliders that are both still form no trigger pair.
        entry.mover = entry.body != nullptr || c->IsCharacterController();
        if (entry.mover) movers_.push_back(static_cast<int>(i));
        // A solid collider of a dynamic body joins neither list, which is why dynamic bodies pass
        // through each other and are stopped only by static and kinematic solids.
        if (c->isTrigger) {
            triggers_.push_back(static_cast<int>(i));
            movingTrigger = movingTrigger || entry.mover;
        } else if (!entry.body || entry.body->isKinematic) {
            obstacles_.push_back(static_cast<int>(i));
        }
    }
    // Only the shapes this step reads are worked out (most steps of a still scene read none): a
    // resolved body meets every obstacle, a moving trigger every collider; otherwise triggers meet
    // only movers. Nothing else reads the entries, and a shape read later from the collider is
    // the same, so what is left out changes nothing.
    const bool resolves = std::any_of(bodies_.begin(), bodies_.end(), Resolves);
    // With the frame caches switched off every valid shape is taken, which by the reasoning above
    // gives the same result at a higher cost.
    if (!FrameCaches::Enabled() || resolves || movingTrigger) {
        for (std::size_t i = 0; i < colliders_.size(); ++i)
            if (cache_[i].valid) KeepShape(i);
    } else if (!triggers_.empty()) {
        for (int i : triggers_) KeepShape(static_cast<std::size_t>(i));
        for (int i : movers_) KeepShape(static_cast<std::size_t>(i));
    }
}

// Points at what the collider keeps instead of copying it. ResolveBody may later redirect both
// pointers to the entry's own pushed copy.
void PhysicsWorld::KeepShape(std::size_t slot) {
    Cached& entry = cache_[slot];
    const Collider::KeptShape& kept = colliders_[slot]->Kept();
    entry.shape = &kept.shape;
    entry.aabb = &kept.aabb;
}

void PhysicsWorld::ResolveCollisions(float dt) {
    for (Rigidbody* b : bodies_)
        if (Resolves(b)) ResolveBody(*b, dt);
}

// Works in two stages. First it collects contacts against all obstacles while adding up the push
// that frees the body; then it moves the body once and solves the velocity over all contacts
// together.
void PhysicsWorld::ResolveBody(Rigidbody& b, float /*dt*/) {
    solver_.clear();
    // The push so far. Each further obstacle is tested against the shape already moved by it, so
    // two floor tiles at the same height do not lift the body twice.
    glm::vec3 shift{0.0f};
    // A body's contacts start afresh; only the points counted are ever read.
    ContactBuffer& buffer = contacts_;
    buffer.count = 0;
    buffer.separation = glm::vec3(0.0f);
    for (Collider* c : b.state_.colliders) {
        if (!c || c->isTrigger || c->link_.slot < 0) continue;
        const Cached& own = cache_[static_cast<std::size_t>(c->link_.slot)];
        if (!own.valid) continue;
        Aabb moved{own.aabb->min + shift, own.aabb->max + shift};  // worked out again when the shift grows
        for (int o : obstacles_) {
            const Cached& other = cache_[static_cast<std::size_t>(o)];
            if (!moved.Overlaps(*other.aabb)) continue;
            // A copy, because the cached shape must stay unshifted: the pushed shape further down
            // is built from it plus the whole shift.
            WorldShape shape = *own.shape;
            Translate(shape, shift);
            if (!physics_detail::GenerateContacts(shape, *other.shape, buffer)) continue;
            const Collider& oc = *colliders_[static_cast<std::size_t>(o)];
            const float depth = glm::length(buffer.separation);
            // Leaves kSlop of the overlap in place: a depth of 0.012 gives a push of 0.010. Pushed
            // out completely, a resting body would lose its contact in the next step, and with it
            // the count towards sleep.
            if (depth > kSlop) {
                shift += buffer.separation * ((depth - kSlop) / depth);
                moved = {own.aabb->min + shift, own.aabb->max + shift};
            }
            // Both surface values are plain averages, so a friction of 0.2 against 0.6 gives 0.4
            // whichever collider belongs to the body.
            const float friction = 0.5f * (c->friction + oc.friction);
            const float bounce = 0.5f * (c->bounciness + oc.bounciness);
            for (std::size_t k = 0; k < buffer.count; ++k) {
                SolverContact sc;
                sc.contact = buffer.items[k];
                sc.friction = friction;
                sc.targetVelocity = bounce;  // becomes a velocity below, once the body's is known
                solver_.push_back(sc);
            }
        }
    }
    Rigidbody::State& s = b.state_;
    // In the air the velocity stays as integrated. Restarting the count keeps a body from falling
    // asleep at the top of its flight, where it is briefly slow.
    if (solver_.empty()) {
        s.stillSteps = 0;
        return;
    }

    Transform& t = b.transform();
    // The contacts were found on shifted shapes, so lever arms are measured from the shifted
    // position, which is also the one written next.
    const glm::vec3 com = t.Position() + shift;
    if (glm::dot(shift, shift) > 0.0f) {
        WritePose(b, com, t.Rotation());
        // Carries the push over to all cached shapes of the body, its triggers included, so that
        // UpdateTriggers sees the final pose without working any shape out again.
        for (Collider* c : s.colliders) {
            if (!c || c->link_.slot < 0) continue;
            Cached& own = cache_[static_cast<std::size_t>(c->link_.slot)];
            // Copied and shifted before the pointers change, since own.shape still refers to the
            // unpushed shape here.
            own.pushedShape = *own.shape;
            Translate(own.pushedShape, shift);
            own.pushedAabb = {own.aabb->min + shift, own.aabb->max + shift};
            own.shape = &own.pushedShape;
            own.aabb = &own.pushedAabb;
        }
    }

    const float invMass = 1.0f / std::max(b.mass, 1e-6f);
    const float invInertia = s.invInertia;
    glm::vec3 v = b.velocity, w = b.angularVelocity;
    // The bounce speed is fixed from the velocity before any impulse; inside the loop it would
    // shrink as the contacts take effect. A bounciness of 0.5 and an approach at -4 give a target
    // of 2 away from the surface, while an approach at -0.8 gives 0, which keeps resting bodies
    // from jittering.
    for (SolverContact& sc : solver_) {
        const glm::vec3 r = sc.contact.point - com;
        const float vn = glm::dot(v + glm::cross(w, r), sc.contact.normal);
        sc.targetVelocity = vn < -kBounceThreshold ? -sc.targetVelocity * vn : 0.0f;
    }
    // Bodies meet only static things, so the contacts of one body converge on their own; stop as
    // soon as an iteration changes nothing worth keeping.
    const float negligible = 2e-4f * std::max(b.mass, 1e-6f);  // ~1/1000 of a resting step's weight
    // Contacts are solved in turn, each seeing the velocity the one before it left, so several
    // passes are needed until a body on many points settles.
    for (int iteration = 0; iteration < solverIterations; ++iteration) {
        float largest = 0.0f;
        for (SolverContact& sc : solver_) {
            const glm::vec3 n = sc.contact.normal;
            const glm::vec3 r = sc.contact.point - com;
            // Normal: stop approaching (or bounce back), never pull.
            const glm::vec3 rn = glm::cross(r, n);
            // The change in normal speed at the point per unit of impulse. For a mass of 2 hit in
            // line with its centre, rn is zero and kNormal is 0.5, so stopping an approach at -3
            // takes an impulse of 6.
            const float kNormal = invMass + invInertia * glm::dot(rn, rn);
            const float vn = glm::dot(v + glm::cross(w, r), n);
            // The clamp acts on the running total, not on this pass's change: a later pass may
            // take back part of an earlier impulse, yet the sum never pulls the body towards the
            // surface.
            const float total = std::max(sc.normalImpulse + (sc.targetVelocity - vn) / kNormal, 0.0f);
            const float applied = total - sc.normalImpulse;
            largest = std::max(largest, std::abs(applied));
            sc.normalImpulse = total;
            v += n * (applied * invMass);
            w += glm::cross(r, n * applied) * invInertia;
            // Friction: oppose sliding, up to friction × the normal impulse.
            const glm::vec3 vp = v + glm::cross(w, r);
            glm::vec3 vt = vp - n * glm::dot(vp, n);
            const float slide = glm::length(vt);
            // With almost no sliding the direction is only noise, or a division by zero, so
            // friction is left as it is for this pass.
            if (slide < 1e-6f) continue;
            const glm::vec3 tangent = vt / slide;
            const glm::vec3 rt = glm::cross(r, tangent);
            const float kTangent = invMass + invInertia * glm::dot(rt, rt);
            // First asks for all the friction needed to stop the slide, then cuts it to the limit.
            // A friction of 0.5 under a normal impulse of 6 allows 3, so a demand of 4 is scaled
            // down to 3 and the body keeps sliding. The total is a vector, as the slide may change
            // direction between passes.
            glm::vec3 accumulated = sc.tangentImpulse - tangent * (slide / kTangent);
            const float limit = sc.friction * sc.normalImpulse;
            const float len = glm::length(accumulated);
            if (len > limit) accumulated *= limit / len;
            const glm::vec3 impulse = accumulated - sc.tangentImpulse;
            largest = std::max(largest, glm::length(impulse));
            sc.tangentImpulse = accumulated;
            v += impulse * invMass;
            w += glm::cross(r, impulse) * invInertia;
        }
        if (largest < negligible) break;
    }
    // The solver knows nothing of constraints, so its impulses may have put speed back on a frozen
    // axis.
    ApplyLinearConstraints(b.constraints, v);
    ApplyAngularConstraints(b.constraints, w);
    b.velocity = v;
    b.angularVelocity = w;

    // One threshold serves for both linear and angular speed, and zero or less turns sleeping off
    // for the body.
    if (b.sleepThreshold > 0.0f && glm::length(v) < b.sleepThreshold && glm::length(w) < b.sleepThreshold) {
        if (++s.stillSteps >= kStepsToSleep) b.Sleep();
    } else {
        s.stillSteps = 0;
    }
}

// ==== Triggers ==================================================================================

void PhysicsWorld::UpdateTriggers() {
    if (triggers_.empty() && pairs_.empty()) return;  // no pair to find and none to end
    // Collects the pairs that touch in this step and compares them with those of the last one.
    // Only differences become events; a pair present in both is silent.
    nextPairs_.clear();
    for (int ti : triggers_) {
        const Cached& trigger = cache_[static_cast<std::size_t>(ti)];
        Collider* t = colliders_[static_cast<std::size_t>(ti)];
        auto meet = [&](std::size_t xi) {
            const Cached& other = cache_[xi];
            if (!other.valid || static_cast<int>(xi) == ti) return;
            if (!trigger.mover && !other.mover) return;
            Collider* x = colliders_[xi];
            // Two triggers would otherwise find each other twice and produce two entries with the
            // same key. The one with the lower slot keeps the pair.
            if (x->isTrigger && static_cast<int>(xi) < ti) return;  // the pair is met from the other side
            // Parts of one body may overlap all the time, so they never trigger each other; the
            // same goes for colliders on one object.
            if (trigger.body && trigger.body == other.body) return;
            if (x->gameObject() == t->gameObject()) return;
            if (!trigger.aabb->Overlaps(*other.aabb)) return;
            glm::vec3 n;
            float depth;
            if (!physics_detail::ComputePenetration(*trigger.shape, *other.shape, n, depth)) return;
            Pair p;
            p.key = PairKey(*t, *x);
            // Ordered by handle index like the key, so the pair is the same whichever of its
            // colliders found it.
            const bool tFirst = t->Handle().index < x->Handle().index;
            p.a = tFirst ? t : x;
            p.b = tFirst ? x : t;
            nextPairs_.push_back(p);
        };
        // A still trigger pairs with movers only; their list is in slot order, as the full walk.
        if (trigger.mover) {
            for (std::size_t xi = 0; xi < colliders_.size(); ++xi) meet(xi);
        } else {
            for (int xi : movers_) meet(static_cast<std::size_t>(xi));
        }
    }
    // The merge below works only on lists sorted by key; pairs_ is sorted already, being the list
    // of an earlier step.
    std::sort(nextPairs_.begin(), nextPairs_.end());

    // Exits first: a collider that left one zone and entered another hears it in that order.
    events_.clear();
    for (const bool enters : {false, true}) {
        // Walks both sorted lists together: a key only in the old list has ended, one only in the
        // new list has begun. With old keys 1 and 4 and new keys 4 and 6, the first pass adds the
        // exit of 1 and the second the enter of 6.
        std::size_t i = 0, j = 0;
        while (i < pairs_.size() || j < nextPairs_.size()) {
            if (j == nextPairs_.size() || (i < pairs_.size() && pairs_[i].key < nextPairs_[j].key)) {
                if (!enters) events_.push_back({pairs_[i], false, false});
                ++i;
            } else if (i == pairs_.size() || nextPairs_[j].key < pairs_[i].key) {
                if (enters) events_.push_back({nextPairs_[j], true, false});
                ++j;
            } else {
                ++i;
                ++j;
            }
        }
    }
    // Swapped before any callback runs, because a callback may disable a collider and EndPairsOf
    // must then find the present pairs in pairs_.
    pairs_.swap(nextPairs_);
    if (events_.empty()) return;

    inEventLoop_ = true;
    // The index is a member so that EndPairsOf can tell which events have not been sent yet.
    for (dispatchIndex_ = 0; dispatchIndex_ < events_.size(); ++dispatchIndex_) {
        if (events_[dispatchIndex_].cancelled) continue;
        const TriggerEvent e = events_[dispatchIndex_];
        Dispatch(e.pair, e.enter);
        // Exits queued by a callback go out straight after the event that caused them, before the
        // next one.
        DrainPendingExits();
    }
    inEventLoop_ = false;
    events_.clear();
}

// Removes the collider's pairs at once, so the merge in the next step neither meets a pointer to a
// collider that has left nor reports the exit a second time.
void PhysicsWorld::EndPairsOf(Collider& c) {
    bool any = false;
    std::erase_if(pairs_, [&](const Pair& p) {
        if (p.a != &c && p.b != &c) return false;
        any = true;
        // A pair whose enter is still waiting in this step's events was never announced.
        if (inEventLoop_) {
            // Starts behind the current event: its enter is already being delivered, so that pair
            // does need an exit.
            for (std::size_t k = dispatchIndex_ + 1; k < events_.size(); ++k) {
                TriggerEvent& e = events_[k];
                if (e.enter && !e.cancelled && e.pair.key == p.key) {
                    e.cancelled = true;
                    return true;
                }
            }
        }
        pendingExits_.push_back(p);
        return true;
    });
    // Outside any callback the exits go out right here. During one they wait, and whoever runs the
    // outermost dispatch sends them.
    if (any && dispatchDepth_ == 0 && !inEventLoop_) DrainPendingExits();
}

void PhysicsWorld::DrainPendingExits() {
    if (dispatchDepth_ > 0) return;
    // Goes by index, asks the size each time and copies the pair, because an exit callback may
    // disable another collider, which appends to this list and may move its storage. The depth
    // check above leaves such additions to this loop.
    for (std::size_t k = 0; k < pendingExits_.size(); ++k) {
        const Pair p = pendingExits_[k];
        Dispatch(p, false);
    }
    pendingExits_.clear();
}

// The depth tells EndPairsOf that a callback is running. DeliverTo catches what the callbacks
// throw, so the count comes down again.
void PhysicsWorld::Dispatch(const Pair& pair, bool enter) {
    ++dispatchDepth_;
    DeliverTo(*pair.a, *pair.b, enter);
    DeliverTo(*pair.b, *pair.a, enter);
    --dispatchDepth_;
}

// Tells the components on the collider's own object and, when its body sits on another object,
// those there too. The comparison keeps a shared object from hearing the event twice.
void PhysicsWorld::DeliverTo(Collider& self, Collider& other, bool enter) {
    GameObject* objects[2] = {self.gameObject(), nullptr};
    if (Rigidbody* body = self.attachedRigidbody(); body && body->gameObject() != objects[0])
        objects[1] = body->gameObject();
    for (GameObject* o : objects) {
        if (!o) continue;
        // Goes by index and asks the count each time, since a callback may add components to the
        // object while it is being walked.
        for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
            Component* c = o->ComponentAt(i);
            if (!c->IsActiveAndEnabled()) continue;
            // An exception stays with the component that threw it; the remaining components and
            // the other side of the pair still hear the event.
            try {
                if (enter)
                    c->OnTriggerEnter(other);
                else
                    c->OnTriggerExit(other);
            } catch (const std::exception& ex) {
                Log::Errorf("{} on '{}' failed in a trigger {}: {}", c->TypeName(), o->Name(), enter ? "enter" : "exit",
                            ex.what());
            } catch (...) {
                Log::Errorf("{} on '{}' failed in a trigger {}.", c->TypeName(), o->Name(), enter ? "enter" : "exit");
            }
        }
    }
}

// ==== Queries ===================================================================================

bool PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                           std::uint32_t layerMask, bool includeTriggers) const {
    const float length = glm::length(direction);
    // Written as negated comparisons so that NaN is refused too, which a plain `length <= 0` would
    // let through.
    if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return false;
    // RaycastShape needs a unit direction. Distances therefore come out in world units, however
    // long the caller's vector is.
    const glm::vec3 dir = direction / length;
    bool found = false;
    // Each hit shortens the ray for the colliders after it. At equal distances the collider in the
    // earlier slot stays, and `hit` is written only when something is found.
    float best = maxDistance;
    for (Collider* c : colliders_) {
        if (!c || !c->IsAlive() || (c->LayerBit() & layerMask) == 0 || (c->isTrigger && !includeTriggers)) continue;
        float distance;
        glm::vec3 normal;
        if (!physics_detail::RaycastShape(c->Shape(), origin, dir, best, distance, normal)) continue;
        if (found && distance >= hit.distance) continue;
        found = true;
        best = distance;
        hit.point = origin + dir * distance;
        hit.normal = normal;
        hit.distance = distance;
        hit.collider = c;
    }
    return found;
}

std::size_t PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                     std::vector<RaycastHit>& out, std::uint32_t layerMask, bool includeTriggers) const {
    // Cleared before the checks, so a refused ray does not leave the caller with old hits.
    out.clear();
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !(maxDistance >= 0.0f)) return 0;
    const glm::vec3 dir = direction / length;
    for (Collider* c : colliders_) {
        if (!c || !c->IsAlive() || (c->LayerBit() & layerMask) == 0 || (c->isTrigger && !includeTriggers)) continue;
        float distance;
        glm::vec3 normal;
        // Every collider is tested over the full distance, since all hits are wanted, and
        // contributes at most one.
        if (!physics_detail::RaycastShape(c->Shape(), origin, dir, maxDistance, distance, normal)) continue;
        RaycastHit hit;
        hit.point = origin + dir * distance;
        hit.normal = normal;
        hit.distance = distance;
        hit.collider = c;
        out.push_back(hit);
    }
    // Equal distances keep a fixed order (older collider first); std::sort needs no buffer.
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->Handle().index < b.collider->Handle().index;
    });
    return out.size();
}

// Results come in slot order, not by distance. A collider the sphere only touches is left out,
// because ComputePenetration asks for a real overlap.
std::size_t PhysicsWorld::OverlapSphere(glm::vec3 center, float radius, std::vector<Collider*>& out,
                                        std::uint32_t layerMask, bool includeTriggers) const {
    out.clear();
    const WorldShape probe = WorldShape::Sphere(center, radius);
    for (Collider* c : colliders_) {
        if (!c || !c->IsAlive() || (c->LayerBit() & layerMask) == 0 || (c->isTrigger && !includeTriggers)) continue;
        glm::vec3 n;
        float depth;
        if (physics_detail::ComputePenetration(probe, c->Shape(), n, depth)) out.push_back(c);
    }
    return out.size();
}

namespace {

// One collider of a penetration test, past the filters: writes the push when `shape` overlaps it.
bool Penetrates(const WorldShape& shape, const Aabb& box, Collider& c, const Aabb& otherBox, const WorldShape& other,
                const GameObject* ignored, PhysicsWorld::Penetration& out) {
    if (!box.Overlaps(otherBox)) return false;
    glm::vec3 n;
    float depth;
    if (!physics_detail::ComputePenetration(shape, other, n, depth)) return false;
    // Meets has dropped the ignored object itself; its children are dropped here, and only once
    // they are known to overlap, so the hierarchy is asked about few colliders.
    if (ignored && c.gameObject()->IsChildOf(ignored)) return false;
    out = {&c, n, depth};
    return true;
}

// A solid collider a penetration test looks at.
bool Meets(const Collider* c, const GameObject* ignored) {
    return c && c->IsAlive() && !c->isTrigger && !(ignored && c->gameObject() == ignored);
}

}  // namespace

// Fills `out` in slot order and returns how many entries it wrote. Once `capacity` is reached the
// rest go untested, so a full result may lack deeper overlaps. `skip` may be null.
std::size_t PhysicsWorld::ComputePenetrations(const WorldShape& shape, const GameObject* ignored, Penetration* out,
                                              std::size_t capacity, bool (*skip)(const Collider&)) const {
    const Aabb box = physics_detail::ShapeAabb(shape);
    std::size_t count = 0;
    for (Collider* c : colliders_) {
        // Checked before the test because out[count] would lie past the end; a capacity of zero
        // writes nothing.
        if (count == capacity) break;
        if (!Meets(c, ignored) || (skip && skip(*c))) continue;
        const Collider::KeptShape& other = c->Kept();
        if (Penetrates(shape, box, *c, other.aabb, other.shape, ignored, out[count])) ++count;
    }
    return count;
}

// Gathers the candidates once so that several tests can share them. The entries point into the
// colliders' kept shapes, so the list must be gathered anew when a collider may have moved or
// gone.
void PhysicsWorld::GatherSolids(const GameObject* ignored, std::vector<Solid>& out) const {
    out.clear();
    for (Collider* c : colliders_) {
        if (!Meets(c, ignored)) continue;
        const Collider::KeptShape& kept = c->Kept();
        out.push_back({c, &kept.aabb, &kept.shape});
    }
}

// Tests a gathered list instead of all colliders. `ignored` has to be given again, as GatherSolids
// drops only that object and not its children.
std::size_t PhysicsWorld::ComputePenetrations(const std::vector<Solid>& solids, const WorldShape& shape,
                                              const GameObject* ignored, Penetration* out, std::size_t capacity) const {
    const Aabb box = physics_detail::ShapeAabb(shape);
    std::size_t count = 0;
    for (const Solid& s : solids) {
        if (count == capacity) break;
        if (Penetrates(shape, box, *s.collider, *s.aabb, *s.shape, ignored, out[count])) ++count;
    }
    return count;
}

// ==== Physics ===================================================================================

bool Physics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                      std::uint32_t layerMask, bool includeTriggers) {
    // Without a world there is nothing to hit, so a query answers false rather than creating one.
    const PhysicsWorld* world = PhysicsWorld::Current();
    return world && world->Raycast(origin, direction, maxDistance, hit, layerMask, includeTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            std::uint32_t layerMask, bool includeTriggers) {
    std::vector<RaycastHit> hits;
    if (const PhysicsWorld* world = PhysicsWorld::Current())
        world->RaycastAll(origin, direction, maxDistance, hits, layerMask, includeTriggers);
    return hits;
}

std::vector<Collider*> Physics::OverlapSphere(glm::vec3 center, float radius, std::uint32_t layerMask,
                                              bool includeTriggers) {
    std::vector<Collider*> found;
    if (const PhysicsWorld* world = PhysicsWorld::Current())
        world->OverlapSphere(center, radius, found, layerMask, includeTriggers);
    return found;
}

glm::vec3 Physics::Gravity() {
    const PhysicsWorld* world = PhysicsWorld::Current();
    // Before a world exists the caller gets Earth's gravity, pulling down the y axis.
    return world ? world->gravity : glm::vec3(0.0f, -9.81f, 0.0f);
}

// Creates the world if need be, since the value is stored in it.
void Physics::SetGravity(glm::vec3 gravity) { PhysicsWorld::Ensure().gravity = gravity; }

}  // namespace engine
