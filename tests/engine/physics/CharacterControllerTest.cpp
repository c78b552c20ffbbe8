// The character controller as the village walks it: up low ledges but not walls, and into and
// out of trigger volumes on the frame loop.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Gives each test a floor and a player whose measurements make positions easy to read: the ground
// is at y = 0 and the player's origin is at its feet. Tests call Move directly and read the
// transform afterwards; frames are run only where objects must go away or trigger calls must
// arrive.
class CharacterControllerTest : public testsupport::EngineTest {
protected:
    CharacterControllerTest() {
        InstallPhysics(*eng);
        auto* floor = GameObject::Create("Floor");
        // Half the box's height of 1 below zero, so its top face is at y = 0.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {40, 1, 40};
        player = GameObject::Create("Player");
        cc = player->AddComponent<CharacterController>();
        cc->radius = 0.35f;
        cc->height = 1.4f;
        // Half of the height, which puts the capsule's lowest point at the object's origin. At().y
        // is therefore the height of whatever the player stands on.
        cc->center = {0, 0.7f, 0};
        cc->stepOffset = 0.3f;
        Frames(1);
    }
    // A box on the floor whose near face is at z = 1, `height` tall.
    GameObject* Ledge(float height) {
        auto* ledge = GameObject::Create("Ledge");
        // Half the height lifts the base to y = 0. The depth of 4 around z = 3 makes the ledge run
        // from z = 1 to z = 5.
        ledge->transform().SetPosition({0, height * 0.5f, 3.0f});
        ledge->AddComponent<BoxCollider>()->size = {6, height, 4};
        return ledge;
    }
    // A second of walking along +z at 5 m/s, pulled down as the village's player is.
    void WalkForward(int frames = 60) {
        // Each call moves 1/12 forward and 1/6 down, so 60 unhindered calls cover 5 along z.
        for (int i = 0; i < frames; ++i) cc->Move(glm::vec3(0, -2, 1) * 5.0f / 60.0f);
    }
    glm::vec3 At() const { return player->transform().Position(); }

    GameObject* player = nullptr;
    CharacterController* cc = nullptr;
};

TEST_F(CharacterControllerTest, ClimbsLedgesUpToItsStepOffsetAndStopsAtTallerOnes) {
    struct Case {
        float height;
        bool climbs;
    };
    // The heights lie on both sides of the step offset of 0.3, with 0.29 just under it.
    for (const Case c : {Case{0.1f, true}, Case{0.26f, true}, Case{0.29f, true}, Case{0.45f, false}, Case{1.5f, false}}) {
        SCOPED_TRACE(c.height);
        GameObject* ledge = Ledge(c.height);
        player->transform().SetPosition({0, 0, 0});
        WalkForward();
        if (c.climbs) {
            EXPECT_NEAR(At().y, c.height, 0.02f) << "stands on top";
            // The ledge ends at z = 5, the furthest the walk can reach, so the player is still on
            // top when its height is read.
            EXPECT_GT(At().z, 3.0f) << "and walked on";
            EXPECT_TRUE(cc->isGrounded());
        } else {
            EXPECT_NEAR(At().y, 0.0f, 0.02f) << "stays on the floor";
            // The capsule's axis stops one radius short of the face: 1 - 0.35 = 0.65.
            EXPECT_NEAR(At().z, 1.0f - cc->radius, 0.02f) << "stopped at the face";
        }
        Destroy(ledge);
        // Lets the destroyed ledge go before the next case puts its own in the same place.
        Frames(1);
    }
}

TEST_F(CharacterControllerTest, ALedgeWithNoRoomAboveIsNotClimbed) {
    Ledge(0.2f);
    auto* roof = GameObject::Create("Roof");
    // The underside is at 1.55 - 0.1 = 1.45, only 0.05 above the head, while the ledge needs 0.2.
    // That ledge is below the step offset, so only the roof can prevent the climb.
    roof->transform().SetPosition({0, 1.55f, 0.0f});
    roof->AddComponent<BoxCollider>()->size = {6, 0.2f, 10};  // just above the head
    player->transform().SetPosition({0, 0, 0});
    WalkForward();
    EXPECT_LT(At().y, 0.1f) << "not on top of the ledge";
    EXPECT_LT(At().z, 1.0f);
}

// Records the trigger's calls in order.
class Zone : public Component {
public:
    std::vector<std::string> calls;
    void OnTriggerEnter(Collider& other) override { calls.push_back("enter " + other.gameObject()->Name()); }
    void OnTriggerExit(Collider& other) override { calls.push_back("exit " + other.gameObject()->Name()); }
};

TEST_F(CharacterControllerTest, WalkingThroughATriggerEntersOnceAndExitsOnce) {
    auto* zone = GameObject::Create("Zone");
    zone->transform().SetPosition({0, 1, 4});
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    // Spans z = 3 to 5, the two faces the entry and exit positions are measured from.
    box->size = {3, 2, 2};
    auto* calls = zone->AddComponent<Zone>();
    player->transform().SetPosition({0, 0, 0});
    std::vector<float> enteredAt;
    // 120 moves of 1/12 carry the player to about z = 10, well past the zone.
    for (int i = 0; i < 120; ++i) {
        cc->Move(glm::vec3(0, -2, 1) * 5.0f / 60.0f);
        // Counted after Move and before the frame, so a difference means that this frame raised
        // the call.
        const std::size_t before = calls->calls.size();
        Frames(1);
        if (calls->calls.size() != before) enteredAt.push_back(At().z);
    }
    ASSERT_EQ(calls->calls, (std::vector<std::string>{"enter Player", "exit Player"}));
    // The tolerance of 0.2 allows for a little over two moves of 1/12 each.
    EXPECT_NEAR(enteredAt[0], 3.0f - cc->radius, 0.2f) << "entered where the capsule first touched";
    EXPECT_NEAR(enteredAt[1], 5.0f + cc->radius, 0.2f) << "left once it was wholly out";

    // Standing still inside raises nothing more; switching the controller off ends the contact.
    player->transform().SetPosition({0, 0, 4});
    Frames(3);
    EXPECT_EQ(calls->calls.back(), "enter Player");
    cc->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(calls->calls.back(), "exit Player");
    // Two calls from the walk and two from here: the three frames spent inside added a single
    // enter.
    EXPECT_EQ(calls->calls.size(), 4u);
}

}  // namespace
