// Bodies, collisions, triggers, the character controller and ray casts, on fixed steps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FrameCaches.h"
#include "engine/core/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

constexpr float kDt = Engine::kFixedDeltaTime;

class PhysicsTest : public testsupport::EngineTest {
protected:
    PhysicsTest() : world(InstallPhysics(*eng)) {}

    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }

    GameObject* Floor(float top = 0.0f) {
        auto* floor = GameObject::Create("Floor");
        floor->transform().SetPosition({0, top - 0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
        return floor;
    }

    template <class C>
    Rigidbody* Body(glm::vec3 at, C** colliderOut = nullptr) {
        auto* o = GameObject::Create("Body");
        o->transform().SetPosition(at);
        auto* rb = o->AddComponent<Rigidbody>();
        auto* c = o->AddComponent<C>();
        if (colliderOut) *colliderOut = c;
        return rb;
    }

    PhysicsWorld& world;
};

// Counts trigger calls and remembers who came.
class TriggerLog : public Component {
public:
    int enters = 0, exits = 0;
    std::vector<std::string> others;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        others.push_back(other.gameObject()->Name());
    }
    void OnTriggerExit(Collider&) override { ++exits; }
};

TEST_F(PhysicsTest, GravityFallsTheSemiImplicitDistanceOverFixedSteps) {
    Rigidbody* rb = Body<SphereCollider>({0, 100, 0});
    const int n = 50;
    Steps(n);
    // v_k = k g dt, so the drop after n steps is g dt² n (n + 1) / 2.
    const float expected = 9.81f * kDt * kDt * n * (n + 1) / 2.0f;
    EXPECT_NEAR(100.0f - rb->position().y, expected, 1e-3f);
    EXPECT_NEAR(rb->velocity.y, -9.81f * kDt * n, 1e-4f);

    rb->useGravity = false;
    rb->velocity = {1, 0, 0};
    const glm::vec3 before = rb->position();
    Steps(10);
    EXPECT_NEAR(rb->position().x - before.x, 0.2f, 1e-4f);
    EXPECT_NEAR(rb->position().y, before.y, 1e-5f);
}

TEST_F(PhysicsTest, KinematicBodiesIgnoreGravityAndForces) {
    Rigidbody* rb = Body<BoxCollider>({0, 5, 0});
    rb->isKinematic = true;
    rb->AddForce({100, 0, 0}, ForceMode::Impulse);
    Steps(20);
    EXPECT_EQ(rb->position(), glm::vec3(0, 5, 0));
    rb->MovePosition({1, 2, 3});
    Steps(1);
    EXPECT_EQ(rb->position(), glm::vec3(1, 2, 3));
}

TEST_F(PhysicsTest, ExplosionPushesAwayWithLinearFalloffAndUpwardBias) {
    Rigidbody* nearBody = Body<SphereCollider>({1.5f, 0, 0});
    Rigidbody* farBody = Body<SphereCollider>({-3.5f, 0, 0});
    Rigidbody* outside = Body<SphereCollider>({0, 0, 9});
    for (Rigidbody* rb : {nearBody, farBody, outside}) rb->useGravity = false;
    world.Step(kDt);  // attach colliders

    // Radius-0.5 spheres: the blast strikes their near surfaces, 1 and 3 from the centre.
    for (Rigidbody* rb : {nearBody, farBody, outside}) rb->AddExplosionForce(10.0f, {0, 0, 0}, 5.0f, 0.0f, ForceMode::Impulse);
    EXPECT_NEAR(nearBody->velocity.x, 10.0f * (1.0f - 1.0f / 5.0f), 1e-4f);
    EXPECT_NEAR(farBody->velocity.x, -10.0f * (1.0f - 3.0f / 5.0f), 1e-4f);
    EXPECT_EQ(outside->velocity, glm::vec3(0.0f));

    // An upwards modifier lowers the centre for the direction: a body level with it flies up too.
    Rigidbody* lifted = Body<SphereCollider>({2.5f, 0, 0});
    lifted->useGravity = false;
    world.Step(kDt);
    lifted->AddExplosionForce(10.0f, {0, 0, 0}, 5.0f, 2.0f, ForceMode::Impulse);
    EXPECT_GT(lifted->velocity.y, 0.0f);
    EXPECT_GT(lifted->velocity.x, 0.0f);
    EXPECT_NEAR(glm::length(lifted->velocity), 10.0f * (1.0f - 2.0f / 5.0f), 1e-4f);

    // The default mode is a force over the next step.
    Rigidbody* pushed = Body<SphereCollider>({0, 0, 1.5f});
    pushed->useGravity = false;
    pushed->mass = 2.0f;
    world.Step(kDt);
    pushed->AddExplosionForce(10.0f, {0, 0, 0}, 0.0f);
    EXPECT_EQ(pushed->velocity, glm::vec3(0.0f));
    world.Step(kDt);
    EXPECT_NEAR(pushed->velocity.z, 10.0f * kDt / 2.0f, 1e-5f);
}

TEST_F(PhysicsTest, AngularVelocityTurnsTheTransform) {
    Rigidbody* rb = Body<BoxCollider>({0, 0, 0});
    rb->useGravity = false;
    rb->angularDrag = 0.0f;
    rb->angularVelocity = {0, glm::pi<float>() / 2.0f, 0};  // a quarter turn per second
    Steps(50);
    const glm::vec3 forward = rb->rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-3f);

    // A velocity change of spin (the ragdoll's kick) is capped by maxAngularVelocity.
    rb->AddTorque({0, 0, 50}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(glm::length(rb->angularVelocity), rb->maxAngularVelocity, 1e-4f);
}

TEST_F(PhysicsTest, FloorStopsTheFallOfEveryShape) {
    struct Case {
        const char* name;
        float restHeight;  // of the body's origin
        int shape;         // 0 box, 1 sphere, 2 capsule lying along x
    };
    const Case cases[] = {{"box", 0.5f, 0}, {"sphere", 0.5f, 1}, {"capsule", 0.5f, 2}};
    Floor();
    std::vector<Rigidbody*> bodies;
    float x = -10.0f;
    for (const Case& c : cases) {
        auto* o = GameObject::Create(c.name);
        o->transform().SetPosition({x += 5.0f, 3.0f, 0});
        bodies.push_back(o->AddComponent<Rigidbody>());
        if (c.shape == 0) o->AddComponent<BoxCollider>();
        if (c.shape == 1) o->AddComponent<SphereCollider>();
        if (c.shape == 2) {
            auto* cap = o->AddComponent<CapsuleCollider>();
            cap->direction = CapsuleCollider::Axis::X;
        }
    }
    Steps(150);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NEAR(bodies[i]->position().y, cases[i].restHeight, 0.01f);
        EXPECT_LT(glm::length(bodies[i]->velocity), 0.05f);
    }
}

TEST_F(PhysicsTest, TiltedBoxTumblesFlatAndSleeps) {
    Floor();
    BoxCollider* box = nullptr;
    Rigidbody* rb = Body<BoxCollider>({0, 2, 0}, &box);
    rb->transform().SetEulerAngles({30, 0, 20});
    rb->angularVelocity = {1, 2, 0};
    Steps(400);
    // Resting on a face: half its size above the floor, its up axis along one of its own axes.
    EXPECT_NEAR(rb->position().y, 0.5f, 0.02f);
    const glm::mat3 axes = glm::mat3_cast(rb->rotation());
    float mostVertical = 0.0f;
    for (int i = 0; i < 3; ++i) mostVertical = std::max(mostVertical, std::abs(axes[i].y));
    EXPECT_GT(mostVertical, 0.99f);
    EXPECT_TRUE(rb->IsSleeping());

    // Taking the floor away wakes it and it falls again.
    Destroy(eng->Find("Floor"));
    Frames(1);
    EXPECT_FALSE(rb->IsSleeping());
    const float y = rb->position().y;
    Steps(5);
    EXPECT_LT(rb->position().y, y - 0.01f);
}

TEST_F(PhysicsTest, RagdollPartsHangTogetherWhileTheRootIsThrown) {
    // The boss: a root moved by a tween, a torso pinned to it, a head pinned to the torso.
    auto* root = GameObject::Create("Boss");
    auto* torso = GameObject::Create("Torso", root);
    auto* torsoBody = torso->AddComponent<Rigidbody>();
    torso->AddComponent<BoxCollider>();
    torso->AddComponent<Joint>()->anchor = {0, 0.5f, 0};
    auto* head = GameObject::Create("Head", root);
    head->transform().SetLocalPosition({0, 1, 0});
    auto* headBody = head->AddComponent<Rigidbody>();
    head->AddComponent<SphereCollider>();
    auto* neck = head->AddComponent<Joint>();
    neck->anchor = {0, -0.5f, 0};
    neck->connectedBody = torsoBody;
    for (Rigidbody* rb : {torsoBody, headBody}) {
        rb->isKinematic = true;
        Steps(1);
        rb->isKinematic = false;  // EnableRagdoll: dynamic, with a kick of spin
        rb->AddTorque({3, 0, 2}, ForceMode::VelocityChange);
    }
    auto* torsoJoint = torso->GetComponent<Joint>();
    float worstPin = 0.0f;
    for (int i = 0; i < 60; ++i) {
        root->transform().SetPosition({0, 0.5f * static_cast<float>(i), 0});  // 25 units a second up
        world.Step(kDt);
        const glm::vec3 pin = torso->transform().TransformPoint(torsoJoint->anchor);
        worstPin = std::max(worstPin, glm::length(pin - root->transform().TransformPoint(torsoJoint->connectedAnchor)));
        const glm::vec3 neckPin = head->transform().TransformPoint(neck->anchor);
        worstPin = std::max(worstPin, glm::length(neckPin - torso->transform().TransformPoint(neck->connectedAnchor)));
    }
    EXPECT_LT(worstPin, 0.05f);
    // The parts swung (they were kicked and gravity pulls them) but stayed with the root.
    EXPECT_GT(glm::length(torso->transform().LocalPosition()), 0.01f);
    EXPECT_LT(glm::length(torso->transform().LocalPosition()), 1.0f);
    EXPECT_LT(glm::length(head->transform().Position() - torso->transform().Position()), 1.5f);
}

TEST_F(PhysicsTest, BouncinessReflectsFastImpacts) {
    Floor()->GetComponent<BoxCollider>()->bounciness = 1.0f;
    SphereCollider* ball = nullptr;
    Rigidbody* rb = Body<SphereCollider>({0, 5, 0}, &ball);
    ball->bounciness = 1.0f;
    float highestAfterBounce = 0.0f;
    bool bounced = false;
    for (int i = 0; i < 150; ++i) {
        world.Step(kDt);
        if (rb->velocity.y > 0.0f) bounced = true;
        if (bounced) highestAfterBounce = std::max(highestAfterBounce, rb->position().y);
    }
    EXPECT_TRUE(bounced);
    EXPECT_GT(highestAfterBounce, 4.0f);
}

TEST_F(PhysicsTest, TriggersEnterAndExitOnceEachThroughTheFrameLoop) {
    auto* zone = GameObject::Create("Zone");
    auto* zoneBox = zone->AddComponent<BoxCollider>();
    zoneBox->isTrigger = true;
    zoneBox->size = {2, 2, 2};
    auto* zoneLog = zone->AddComponent<TriggerLog>();

    auto* mover = GameObject::Create("Mover");
    mover->transform().SetPosition({-5, 0, 0});
    auto* rb = mover->AddComponent<Rigidbody>();
    rb->useGravity = false;
    mover->AddComponent<SphereCollider>()->radius = 0.25f;
    auto* moverLog = mover->AddComponent<TriggerLog>();
    rb->velocity = {5, 0, 0};  // through the zone and out in two seconds

    Frames(60);
    EXPECT_EQ(zoneLog->enters, 1);
    EXPECT_EQ(moverLog->enters, 1);
    ASSERT_EQ(zoneLog->others.size(), 1u);
    EXPECT_EQ(zoneLog->others[0], "Mover");
    EXPECT_EQ(zoneLog->exits, 0);
    Frames(60);
    EXPECT_EQ(zoneLog->exits, 1);
    EXPECT_EQ(moverLog->exits, 1);
    EXPECT_EQ(zoneLog->enters, 1);
}

TEST_F(PhysicsTest, TriggerPairsEndWhenAColliderGoesAway) {
    struct Case {
        const char* how;
        void (*end)(GameObject& zone, GameObject& body);
    };
    const Case cases[] = {
        {"collider disabled", [](GameObject& zone, GameObject&) { zone.GetComponent<BoxCollider>()->SetEnabled(false); }},
        {"zone deactivated", [](GameObject& zone, GameObject&) { zone.SetActive(false); }},
        {"body destroyed", [](GameObject&, GameObject& body) { Destroy(&body); }},
        {"zone destroyed", [](GameObject& zone, GameObject&) { Destroy(&zone); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* zone = GameObject::Create("Zone");
        auto* box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        auto* zoneLog = zone->AddComponent<TriggerLog>();
        auto* body = GameObject::Create("Body");
        body->AddComponent<Rigidbody>()->isKinematic = true;  // kinematic bodies set off triggers too
        body->AddComponent<SphereCollider>();
        auto* bodyLog = body->AddComponent<TriggerLog>();
        Frames(3);
        ASSERT_EQ(zoneLog->enters, 1);
        ASSERT_EQ(bodyLog->enters, 1);

        const Ref<GameObject> zoneRef(zone), bodyRef(body);
        c.end(*zone, *body);
        Frames(3);
        // The side that is still there hears the exit exactly once; the one going away does not.
        const bool zoneGone = std::string(c.how).starts_with("zone");
        const bool bodyGone = std::string(c.how) == "body destroyed";
        if (!zoneGone) {
            EXPECT_EQ(zoneLog->exits, 1);
            EXPECT_EQ(zoneLog->enters, 1);
        }
        if (!bodyGone) {
            EXPECT_EQ(bodyLog->exits, 1);
        }
        EXPECT_EQ(world.TriggerPairCount(), 0u);
        Destroy(zoneRef.Get());
        Destroy(bodyRef.Get());
        Frames(1);
    }
}

TEST_F(PhysicsTest, TriggerNeedsABodyOrAController) {
    auto* zone = GameObject::Create("Zone");
    auto* zoneBox = zone->AddComponent<BoxCollider>();
    zoneBox->isTrigger = true;
    zoneBox->size = {4, 4, 4};
    auto* zoneLog = zone->AddComponent<TriggerLog>();
    auto* wall = GameObject::Create("StaticWall");
    wall->transform().SetPosition({1.5f, 0, 0});
    wall->AddComponent<BoxCollider>();
    Frames(3);
    EXPECT_EQ(zoneLog->enters, 0);

    auto* player = GameObject::Create("Player");
    player->transform().SetPosition({-1, 0, -5});
    auto* cc = player->AddComponent<CharacterController>();
    Frames(2);
    cc->Move({0, 0, 5});
    Frames(2);
    EXPECT_EQ(zoneLog->enters, 1);
    ASSERT_EQ(zoneLog->others.size(), 1u);
    EXPECT_EQ(zoneLog->others[0], "Player");
}

TEST_F(PhysicsTest, HandlerThatDisablesItsTriggerGetsEnterThenExit) {
    // A plate switches its trigger off when the first body part passes (each plate counts once).
    class Plate : public Component {
    public:
        std::vector<std::string> calls;
        void OnTriggerEnter(Collider& other) override {
            calls.push_back("enter " + other.gameObject()->Name());
            gameObject()->GetComponent<BoxCollider>()->SetEnabled(false);
        }
        void OnTriggerExit(Collider& other) override { calls.push_back("exit " + other.gameObject()->Name()); }
    };
    auto* plate = GameObject::Create("Plate");
    plate->AddComponent<BoxCollider>()->isTrigger = true;
    auto* plateLog = plate->AddComponent<Plate>();
    auto* boss = GameObject::Create("Boss");
    boss->transform().SetPosition({0, -5, 0});
    boss->AddComponent<Rigidbody>()->isKinematic = true;
    for (const char* part : {"Head", "Body"}) {
        auto* o = GameObject::Create(part, boss);
        o->AddComponent<SphereCollider>()->radius = 0.3f;
    }
    Frames(2);
    boss->transform().SetPosition({0, 0, 0});
    Frames(3);
    // One enter for the first part; the second part's enter was never announced, so no exit for it.
    ASSERT_EQ(plateLog->calls.size(), 2u);
    EXPECT_EQ(plateLog->calls[0], "enter Head");
    EXPECT_EQ(plateLog->calls[1], "exit Head");
}

TEST_F(PhysicsTest, CharacterControllerSlidesAlongAWallAndStandsOnTheFloor) {
    Floor();
    auto* wall = GameObject::Create("Wall");
    wall->transform().SetPosition({2.5f, 1, 0});
    wall->AddComponent<BoxCollider>()->size = {1, 4, 40};  // its face at x = 2
    auto* player = GameObject::Create("Player");
    player->transform().SetPosition({0, 1.0f, 0});
    auto* cc = player->AddComponent<CharacterController>();
    cc->radius = 0.5f;
    cc->height = 2.0f;
    Frames(1);

    // Diagonally into the wall, pulled down like the village player: x stops at the wall, z keeps going.
    for (int i = 0; i < 60; ++i) cc->Move(glm::vec3(1, -2, 1) * 5.0f / 60.0f);
    const glm::vec3 p = player->transform().Position();
    EXPECT_NEAR(p.x, 1.5f, 0.01f);
    EXPECT_NEAR(p.z, 5.0f, 0.01f);
    EXPECT_NEAR(p.y, 1.0f, 0.01f);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));

    // A big step cannot tunnel through the wall.
    cc->Move({10, 0, 0});
    EXPECT_LT(player->transform().Position().x, 1.51f);
    // Up in the air nothing is below.
    cc->Move({-1, 3, 0});
    EXPECT_FALSE(cc->isGrounded());
}

TEST_F(PhysicsTest, RaycastHitsTheNearestShape) {
    struct Target {
        const char* name;
        glm::vec3 at;
        int shape;  // 0 box turned 45° about y, 1 sphere r 0.5, 2 capsule along x r 0.5
        bool trigger;
        int layer;
    };
    const Target targets[] = {
        {"Box", {0, 0, 10}, 0, false, 0},
        {"Sphere", {0, 0, 6}, 1, false, 0},
        {"Capsule", {0, 0, 3}, 2, false, 4},
        {"TriggerSphere", {0, 0, 2}, 1, true, 0},
        {"Aside", {3, 0, 4}, 1, false, 0},
    };
    for (const Target& t : targets) {
        auto* o = GameObject::Create(t.name);
        o->transform().SetPosition(t.at);
        Collider* c = nullptr;
        if (t.shape == 0) {
            o->transform().SetEulerAngles({0, 45, 0});
            c = o->AddComponent<BoxCollider>();
        } else if (t.shape == 1) {
            c = o->AddComponent<SphereCollider>();
        } else {
            auto* cap = o->AddComponent<CapsuleCollider>();
            cap->direction = CapsuleCollider::Axis::X;
            c = cap;
        }
        c->isTrigger = t.trigger;
        c->layer = t.layer;
    }
    const float halfDiagonal = std::sqrt(0.5f);
    struct Query {
        std::uint32_t mask;
        bool triggers;
        const char* expected;
        float distance;
    };
    const Query queries[] = {
        {kAllLayers, true, "TriggerSphere", 1.5f},
        {kAllLayers, false, "Capsule", 2.5f},
        {~(1u << 4), false, "Sphere", 5.5f},
        {1u << 4, true, "Capsule", 2.5f},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.expected);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, 100.0f, hit, q.mask, q.triggers));
        EXPECT_EQ(hit.collider->gameObject()->Name(), q.expected);
        EXPECT_NEAR(hit.distance, q.distance, 1e-4f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    }
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 1.0f, hit));  // too short
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, 100.0f, hit));

    const auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, kAllLayers, false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->gameObject()->Name(), "Capsule");
    EXPECT_EQ(all[1].collider->gameObject()->Name(), "Sphere");
    EXPECT_EQ(all[2].collider->gameObject()->Name(), "Box");
    EXPECT_NEAR(all[2].distance, 10.0f - halfDiagonal, 1e-4f);  // the turned box shows its edge

    // Disabled colliders are out of every query.
    eng->Find("TriggerSphere")->GetComponent<SphereCollider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, hit));
    EXPECT_EQ(hit.collider->gameObject()->Name(), "Capsule");
}

// A collider keeps its world shape between reads; whatever moves, turns, scales or resizes it (or
// a parent) must give exactly the shape, and the box around it, worked out afresh.
TEST_F(PhysicsTest, AKeptShapeFollowsEveryChangeOfTheColliderOrItsParents) {
    auto* parent = GameObject::Create("Parent");
    auto* child = GameObject::Create("Child");
    child->SetParent(parent);
    auto* box = child->AddComponent<BoxCollider>();
    auto* sphere = child->AddComponent<SphereCollider>();
    auto* capsule = child->AddComponent<CapsuleCollider>();
    auto* controller = GameObject::Create("Walker");
    controller->SetParent(parent);
    auto* walker = controller->AddComponent<CharacterController>();
    const std::vector<Collider*> all{box, sphere, capsule, walker};
    auto same = [](const physics_detail::WorldShape& a, const physics_detail::WorldShape& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;  // bit for bit (the shape has no padding)
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes{
        {"nothing", [] {}},
        {"the object moves", [&] { child->transform().SetLocalPosition({1, 2, 3}); }},
        {"the object turns", [&] { child->transform().SetLocalEulerAngles({0, 30, 10}); }},
        {"the parent moves", [&] { parent->transform().SetPosition({-4, 0, 2}); }},
        {"the parent turns", [&] { parent->transform().Rotate({0, 0, 45}); }},
        {"the parent scales", [&] { parent->transform().SetLocalScale({2, 0.5f, 1}); }},
        {"a new parent", [&] { child->SetParent(nullptr); }},
        {"the box resizes", [&] { box->size = {3, 1, 2}; }},
        {"the box's centre", [&] { box->center = {0, 1, 0}; }},
        {"a zero turns negative", [&] { box->center = {-0.0f, 1, 0}; }},
        {"the sphere grows", [&] { sphere->radius = 2.0f; }},
        {"the capsule lies down", [&] { capsule->direction = CapsuleCollider::Axis::Z; }},
        {"the capsule lengthens", [&] { capsule->height = 5.0f; }},
        {"the walker grows", [&] { walker->height = 3.0f, walker->radius = 0.7f; }},
        {"the walker walks", [&] { walker->Move({0.5f, 0, 0}); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        for (Collider* c : all) c->Shape();  // keep the shapes as they were
        change.apply();
        for (Collider* c : all) {
            SCOPED_TRACE(c->TypeName());
            const physics_detail::WorldShape kept = c->Shape();
            const physics_detail::WorldShape fresh = WithoutFrameCaches([c] { return c->ComputeWorldShape(); });
            EXPECT_TRUE(same(kept, fresh));
            EXPECT_TRUE(same(c->Shape(), kept)) << "a second read gives the kept shape";
            const physics_detail::Aabb keptBox = c->WorldAabb(), freshBox = physics_detail::ShapeAabb(fresh);
            EXPECT_EQ(std::memcmp(&keptBox, &freshBox, sizeof keptBox), 0) << "the box is kept with the shape";
            // A body's inertia, from the collider's sizes alone, is the one the fresh shape gives.
            const float m = 1.7f;
            float fromShape = 0.0f;
            switch (fresh.kind) {
                case physics_detail::ShapeKind::Box: {
                    const glm::vec3 sides = fresh.halfExtents * 2.0f;
                    fromShape = m * glm::dot(sides, sides) / 18.0f;
                    break;
                }
                case physics_detail::ShapeKind::Sphere: fromShape = 0.4f * m * fresh.radius * fresh.radius; break;
                case physics_detail::ShapeKind::Capsule: {
                    const float length = glm::length(fresh.p1 - fresh.p0) + 2.0f * fresh.radius;
                    const float width = 2.0f * fresh.radius;
                    fromShape = m * (length * length + 2.0f * width * width) / 18.0f;
                    break;
                }
            }
            const float inertia = c->Inertia(m);
            EXPECT_EQ(std::memcmp(&inertia, &fromShape, sizeof inertia), 0) << inertia << " vs " << fromShape;
        }
    }
    // And the queries use the new place at once.
    auto* wall = GameObject::Create("Wall");
    wall->AddComponent<BoxCollider>()->size = {1, 4, 4};
    RaycastHit hit;
    wall->transform().SetPosition({5, 0, 0});
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {1, 0, 0}, 20.0f, hit, kAllLayers, true));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    wall->transform().SetPosition({8, 0, 0});
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {1, 0, 0}, 20.0f, hit, kAllLayers, true));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-5f);
}

// Writes every trigger call it hears into a shared log.
class TriggerTape : public Component {
public:
    std::string* tape = nullptr;
    void OnTriggerEnter(Collider& other) override { Note('+', other); }
    void OnTriggerExit(Collider& other) override { Note('-', other); }

private:
    void Note(char sign, Collider& other) {
        tape->push_back(sign);
        *tape += gameObject()->Name() + "/" + other.gameObject()->Name() + " ";
    }
};

template <class T>
void AppendBits(std::string& line, const T& value) {
    char bits[sizeof value];
    std::memcpy(bits, &value, sizeof bits);
    line.append(bits, sizeof bits);
}

// A seeded scene of every kind of collider: still ones, a wall on a moving parent, a trigger
// zone, a crate that falls, sleeps and is kicked awake, a lift, a sensor trigger riding a body,
// a walking character. Each step: the poses and velocities bit for bit, the walker's flags and
// the trigger calls.
std::vector<std::string> PlayScene(std::uint64_t seed) {
    Engine eng(std::make_unique<SimulatedClock>(1.0 / 50.0));
    PhysicsWorld& world = InstallPhysics(eng);
    std::string tape;
    auto box = [](const char* name, glm::vec3 at, glm::vec3 size, GameObject* parent = nullptr) {
        auto* o = GameObject::Create(name, parent);
        o->transform().SetLocalPosition(at);
        auto* c = o->AddComponent<BoxCollider>();
        c->size = size;
        return c;
    };
    box("Floor", {0, -0.5f, 0}, {30, 1, 30});
    auto* rail = GameObject::Create("Rail");
    BoxCollider* wall = box("Wall", {2, 1, 0}, {0.5f, 2, 4}, rail);
    box("Step", {-2, 0.1f, 0}, {1, 0.2f, 1});
    BoxCollider* zone = box("Zone", {0, 1, 2}, {3, 2, 1.5f});
    zone->isTrigger = true;
    zone->gameObject()->AddComponent<TriggerTape>()->tape = &tape;

    BoxCollider* crateBox = box("Crate", {0.5f, 3, 0}, {0.6f, 0.6f, 0.6f});
    auto* crate = crateBox->gameObject()->AddComponent<Rigidbody>();
    crate->gameObject()->AddComponent<TriggerTape>()->tape = &tape;
    auto* lift = box("Lift", {-1, 0.3f, -2}, {1, 0.2f, 1})->gameObject()->AddComponent<Rigidbody>();
    lift->isKinematic = true;
    auto* sensorObject = GameObject::Create("Sensor");
    sensorObject->transform().SetPosition({1.5f, 1, 0.5f});
    auto* sensor = sensorObject->AddComponent<Rigidbody>();
    sensor->useGravity = false;
    auto* sensorBall = sensorObject->AddComponent<SphereCollider>();
    sensorBall->isTrigger = true;
    sensorBall->radius = 0.8f;
    sensorObject->AddComponent<TriggerTape>()->tape = &tape;
    auto* walkerObject = GameObject::Create("Walker");
    walkerObject->transform().SetPosition({-3, 1.01f, 1});
    auto* walker = walkerObject->AddComponent<CharacterController>();
    walker->height = 1.6f;
    walker->radius = 0.3f;
    walkerObject->AddComponent<TriggerTape>()->tape = &tape;

    Random::Seed(seed);
    std::vector<std::string> steps;
    int stillSteps = 0, stillWithSensor = 0, stillWithoutSensor = 0;
    for (int step = 0; step < 600; ++step) {
        switch (Random::Range(0, 14)) {
            case 0: crate->AddForce(Random::InsideUnitSphere() * 3.0f, ForceMode::Impulse); break;
            case 1: crate->Sleep(); break;
            case 2: sensorObject->SetActive(!sensorObject->ActiveSelf()); break;
            case 3: crate->isKinematic = !crate->isKinematic; break;
            case 4: lift->MovePosition({Random::Range(-2.0f, 2.0f), 0.3f, Random::Range(-2.0f, 2.0f)}); break;
            case 5: rail->transform().Translate({Random::Range(-0.3f, 0.3f), 0, Random::Range(-0.3f, 0.3f)}); break;
            case 6: wall->size.z = Random::Range(1.0f, 5.0f); break;
            case 7: zone->SetEnabled(!zone->Enabled()); break;
            case 8: walkerObject->transform().SetPosition({Random::Range(-3.0f, 3.0f), 1.01f, Random::Range(-3.0f, 3.0f)}); break;
            case 9:  // the sensor is set down by the wall (and falls asleep there, still a trigger)
                sensorObject->transform().SetPosition({Random::Range(1.0f, 3.0f), 1.0f, Random::Range(-1.5f, 1.5f)});
                break;
            case 10: sensor->Sleep(); break;
            default: break;  // most steps only walk and fall
        }
        const glm::vec2 walk = Random::InsideUnitCircle() * 0.15f;
        const CollisionFlags met = walker->Move({walk.x, -0.05f, walk.y});
        world.Step(kDt);
        // A pair's calls come in the order of the colliders' handles, which differ between two
        // runs in one process: the step's calls are compared as a sorted list.
        std::vector<std::string> calls;
        for (std::size_t from = 0, to; (to = tape.find(' ', from)) != std::string::npos; from = to + 1)
            calls.push_back(tape.substr(from, to - from));
        std::sort(calls.begin(), calls.end());
        tape.clear();
        std::string line;
        for (const std::string& call : calls) line += call + " ";
        for (const Rigidbody* body : {crate, lift, sensor}) {
            AppendBits(line, body->position());
            AppendBits(line, body->rotation());
            AppendBits(line, body->velocity);
            AppendBits(line, body->angularVelocity);
        }
        AppendBits(line, walker->transform().Position());
        AppendBits(line, met);
        steps.push_back(std::move(line));
        const bool still = (crate->IsSleeping() || crate->isKinematic) && (sensor->IsSleeping() || !sensorObject->ActiveSelf());
        stillSteps += still ? 1 : 0;
        stillWithSensor += still && sensorObject->ActiveSelf() ? 1 : 0;
        stillWithoutSensor += still && !sensorObject->ActiveSelf() ? 1 : 0;
    }
    // The run must have met steps that resolve no body, with and without the sensor, and others.
    EXPECT_GT(stillWithSensor, 25) << "seed " << seed;
    EXPECT_GT(stillWithoutSensor, 100) << "seed " << seed;
    EXPECT_LT(stillSteps, 450) << "seed " << seed;
    return steps;
}

// A step works out only the shapes its passes read, and the walker's queries read each shape
// once per move; the same seeded run with every shape worked out afresh each time plays the
// same, bit for bit, with the same trigger calls at each step.
TEST(PhysicsWorldTest, ShapesLeftOutOfAStepChangeNoPoseNoMoveAndNoTriggerCall) {
    for (std::uint64_t seed : {5u, 23u, 71u}) {
        const std::vector<std::string> light = PlayScene(seed);
        const std::vector<std::string> full = WithoutFrameCaches([seed] { return PlayScene(seed); });
        ASSERT_EQ(light.size(), full.size());
        int calls = 0;
        for (std::size_t i = 0; i < light.size(); ++i) {
            ASSERT_EQ(light[i], full[i]) << "seed " << seed << ", step " << i;
            calls += light[i][0] == '+' ? 1 : 0;
        }
        EXPECT_GT(calls, 10) << "seed " << seed << ": triggers were met";
    }
}

}  // namespace
