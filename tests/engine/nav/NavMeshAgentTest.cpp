// The walking agent: arrival, braking, steering around buildings, stop and warp.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Gives each test a flat ground and one agent at its default settings; tests add their own
// buildings.
class NavMeshAgentTest : public testsupport::EngineTest {
protected:
    NavMeshAgentTest() {
        // Physics is installed before the first collider is added.
        InstallPhysics(*eng);
        auto* ground = GameObject::Create("Ground");
        // The box is 1 thick and centred at -0.5, so its top is at height 0, where the agent
        // walks; it reaches 30 units each way.
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {60, 1, 60};
        villager = GameObject::Create("Villager");
        agent = villager->AddComponent<NavMeshAgent>();
    }
    glm::vec3 Position() const { return villager->transform().Position(); }

    GameObject* villager = nullptr;
    NavMeshAgent* agent = nullptr;
};

TEST_F(NavMeshAgentTest, ReachesTheDestinationAndStopsWithinStoppingDistance) {
    for (const float stopping : {0.0f, 1.0f}) {
        SCOPED_TRACE(stopping);
        // The same agent is used for both distances, so it is put back at the start for each.
        agent->Warp({0, 0, 0});
        agent->stoppingDistance = stopping;
        ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
        EXPECT_TRUE(agent->hasPath());
        EXPECT_NEAR(agent->remainingDistance(), 10.0f, 1e-4f);
        float fastest = 0.0f;
        // Losing the path is the sign of arrival; the frame limit keeps an agent that never
        // arrives from looping forever.
        for (int frame = 0; frame < 300 && agent->hasPath(); ++frame) {
            Frames(1);
            fastest = std::max(fastest, glm::length(agent->desiredVelocity()));
        }
        EXPECT_FALSE(agent->hasPath());
        EXPECT_NEAR(fastest, agent->speed, 1e-3f);
        // Signed: positive when short of the destination, negative when past it. With a stopping
        // distance of 1 it may be up to 1.02.
        const float gap = 10.0f - Position().x;
        EXPECT_GE(gap, -1e-3f);  // never past the destination
        EXPECT_LE(gap, stopping + 0.02f);
        EXPECT_NEAR(Position().y, 0.0f, 1e-5f);  // the ground plane: height untouched
        EXPECT_EQ(agent->desiredVelocity(), glm::vec3(0.0f));
        Frames(10);
        EXPECT_NEAR(10.0f - Position().x, gap, 1e-3f);  // stays put
        // A forward x above 0.99 means facing within about 8 degrees of the +x direction it
        // walked.
        EXPECT_GT(villager->transform().Forward().x, 0.99f);  // turned to face its way
    }
}

TEST_F(NavMeshAgentTest, SteersAroundABuildingInTheWay) {
    auto* house = GameObject::Create("House");
    house->transform().SetPosition({5, 1, 0});
    auto* walls = house->AddComponent<BoxCollider>();
    // The walls span x 4 to 6 and z -2 to 2, right across the straight line to the destination.
    walls->size = {2, 2, 4};
    agent->SetDestination({10, 0, 0.2f});
    float closest = 1e9f;
    for (int frame = 0; frame < 600 && agent->hasPath(); ++frame) {
        Frames(1);
        // Raised by 1 to the middle height of the walls, so the distance to them is measured
        // level.
        const glm::vec3 feet = Position() + glm::vec3(0, 1, 0);
        closest = std::min(closest, glm::length(walls->ClosestPoint(feet) - feet));
    }
    EXPECT_FALSE(agent->hasPath());
    EXPECT_NEAR(Position().x, 10.0f, 0.02f);
    EXPECT_GE(closest, agent->radius - 0.02f);  // never inside the walls
}

TEST_F(NavMeshAgentTest, StoppedAgentsHoldAndWarpMovesAtOnce) {
    agent->SetDestination({0, 0, 10});
    Frames(30);
    const float z = Position().z;
    EXPECT_GT(z, 0.5f);
    agent->isStopped = true;
    Frames(60);  // brakes to a halt within its acceleration, then holds
    const float held = Position().z;
    EXPECT_LT(held - z, 1.0f);
    Frames(30);
    EXPECT_NEAR(Position().z, held, 1e-5f);
    // Stopping only pauses the agent: the path is kept while it holds, unlike Warp below, which
    // drops it.
    EXPECT_TRUE(agent->hasPath());
    EXPECT_EQ(agent->desiredVelocity(), glm::vec3(0.0f));

    agent->Warp({3, 0, 3});
    EXPECT_EQ(Position(), glm::vec3(3, 0, 3));
    EXPECT_FALSE(agent->hasPath());
    EXPECT_EQ(agent->velocity(), glm::vec3(0.0f));
}

TEST_F(NavMeshAgentTest, DestinationInsideABuildingMovesBesideIt) {
    auto* house = GameObject::Create("House");
    house->transform().SetPosition({5, 1, 0});
    house->AddComponent<BoxCollider>()->size = {2, 2, 2};
    agent->SetDestination({5.8f, 0, 0});
    // The house covers x 4 to 6, so 5.8 is inside and nearest to the face at 6; the destination
    // moves out through that face and one radius further.
    EXPECT_NEAR(agent->destination().x, 6.0f + agent->radius, 1e-3f);
    // Moving the destination logs nothing. This is checked before the NaN call, which does log.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(agent->SetDestination({NAN, 0, 0}));
    EXPECT_TRUE(log.Contains("not a finite point"));
}

}  // namespace
