// The baked walkable mesh and paths over it: what is walkable, paths round walls and into pens,
// and an agent that follows its path where plain steering would get stuck.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FrameCaches.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class NavMeshTest : public testsupport::EngineTest {
protected:
    NavMeshTest() {
        InstallPhysics(*eng);
        auto* ground = GameObject::Create("Ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {20, 1, 20};  // an island: nothing outside ±10
        settings.min = {-12, -12};
        settings.max = {12, 12};
        settings.cellSize = 0.25f;
        settings.agentRadius = 0.3f;
    }
    GameObject* Wall(glm::vec3 centre, glm::vec3 size) {
        auto* wall = GameObject::Create("Wall");
        wall->transform().SetPosition(centre);
        wall->AddComponent<BoxCollider>()->size = size;
        return wall;
    }
    static float Length(glm::vec3 from, const std::vector<glm::vec3>& corners) {
        float length = 0.0f;
        for (const glm::vec3& c : corners) {
            length += glm::length(glm::vec2(c.x - from.x, c.z - from.z));
            from = c;
        }
        return length;
    }

    NavMeshBuildSettings settings;
    NavMesh mesh;
    std::vector<glm::vec3> corners;
};

TEST_F(NavMeshTest, GroundIsWalkableButNotWallsTheirMarginOrTheWater) {
    Wall({0, 1, 0}, {1, 2, 1});
    Wall({5, 0.1f, 5}, {2, 0.2f, 2});  // a low plinth: ground a step up
    Wall({-5, 0.3f, 5}, {2, 0.6f, 2}); // a crate: more than a step
    auto* player = GameObject::Create("Player");  // moving things are not baked
    player->transform().SetPosition({-5, 0, -5});
    player->AddComponent<CharacterController>();
    ASSERT_TRUE(mesh.Bake(settings));
    struct Case {
        glm::vec3 at;
        bool walkable;
    };
    const Case cases[] = {
        {{3, 0, 3}, true},        {{0, 0, 0}, false},   {{0.7f, 0, 0}, false} /* within the agent's radius */,
        {{1.0f, 0, 0}, true},     {{11, 0, 0}, false} /* water */, {{5, 0, 5}, true},
        {{-5, 0, 5}, false},      {{-5, 0, -5}, true} /* where the player stood */,
    };
    for (const Case& c : cases) EXPECT_EQ(mesh.IsWalkable(c.at), c.walkable) << c.at.x << ", " << c.at.z;
    EXPECT_GT(mesh.WalkableCellCount(), 5000);
}

TEST_F(NavMeshTest, PathsGoRoundWallsOnWalkableStraightLines) {
    Wall({0, 1, 0}, {1, 2, 12});  // a long wall across the way, ends at z = ±6
    ASSERT_TRUE(mesh.Bake(settings));
    const glm::vec3 from{-5, 0, 0}, to{5, 0, 0};
    ASSERT_TRUE(mesh.FindPath(from, to, corners));
    ASSERT_GE(corners.size(), 2u);
    EXPECT_NEAR(corners.back().x, 5.0f, 1e-4f);
    EXPECT_NEAR(corners.back().z, 0.0f, 1e-4f);
    glm::vec3 at = from;
    for (const glm::vec3& c : corners) {
        EXPECT_TRUE(mesh.Raycast(at, c)) << "a leg leaves the walkable cells";
        at = c;
    }
    // Round an end of the wall: longer than straight through, not much longer than the taut way.
    const float taut = 2.0f * std::sqrt(5.0f * 5.0f + 6.3f * 6.3f);
    EXPECT_GT(Length(from, corners), taut - 0.3f);
    EXPECT_LT(Length(from, corners), taut + 1.0f);
    EXPECT_LE(corners.size(), 4u) << "pulled taut, not one corner per cell";
}

TEST_F(NavMeshTest, UnreachableAndBlockedDestinations) {
    // A closed pen: its inside is walkable but cut off.
    Wall({6, 1, 3}, {4, 2, 0.4f});
    Wall({6, 1, 7}, {4, 2, 0.4f});
    Wall({4, 1, 5}, {0.4f, 2, 4.4f});
    Wall({8, 1, 5}, {0.4f, 2, 4.4f});
    Wall({-5, 1, -5}, {2, 2, 2});  // a house
    ASSERT_TRUE(mesh.Bake(settings));
    EXPECT_TRUE(mesh.IsWalkable({6, 0, 5}));
    EXPECT_FALSE(mesh.FindPath({0, 0, 0}, {6, 0, 5}, corners));
    EXPECT_TRUE(corners.empty());
    // Into the house: the path ends on the nearest walkable spot beside it.
    ASSERT_TRUE(mesh.FindPath({0, 0, 0}, {-5, 0, -5}, corners));
    EXPECT_TRUE(mesh.IsWalkable(corners.back()));
    EXPECT_LT(glm::length(glm::vec2(corners.back().x + 5, corners.back().z + 5)), 1.0f + 0.3f + 0.4f);
    // From out in the water back onto the island.
    ASSERT_TRUE(mesh.FindPath({15, 0, 0}, {0, 0, 0}, corners));
    EXPECT_NEAR(corners.back().x, 0.0f, 1e-4f);
}

TEST_F(NavMeshTest, AnAgentFollowsItsPathOutOfACupAndRoundIt) {
    // A cup open to the south; the agent starts inside and must go out and round it.
    Wall({0, 1, 2}, {6, 2, 0.4f});
    Wall({-3, 1, 0}, {0.4f, 2, 4.4f});
    Wall({3, 1, 0}, {0.4f, 2, 4.4f});
    auto* surfaceObject = GameObject::Create("Navigation");
    auto* surface = surfaceObject->AddComponent<NavMeshSurface>();
    surface->settings = settings;
    auto* villager = GameObject::Create("Villager");
    villager->transform().SetPosition({0, 0, 0});
    auto* agent = villager->AddComponent<NavMeshAgent>();
    agent->radius = 0.3f;
    Frames(1);  // the surface bakes before its first frame
    ASSERT_TRUE(surface->Mesh().IsBaked());
    ASSERT_TRUE(agent->SetDestination({0, 0, 6}));
    EXPECT_GE(agent->PathCorners().size(), 2u);
    EXPECT_GT(agent->remainingDistance(), 8.0f) << "the way round, not the straight line";
    for (int frame = 0; frame < 60 * 20 && agent->hasPath(); ++frame) {
        Frames(1);
        ASSERT_TRUE(surface->Mesh().IsWalkable(villager->transform().Position())) << "frame " << frame;
    }
    EXPECT_FALSE(agent->hasPath());
    EXPECT_NEAR(villager->transform().Position().z, 6.0f, 0.05f);
    // A destination walled in gives no path; the agent stays put.
    Wall({-7, 1, 5}, {3, 2, 0.4f});
    Wall({-7, 1, 8}, {3, 2, 0.4f});
    Wall({-8.5f, 1, 6.5f}, {0.4f, 2, 3.4f});
    Wall({-5.5f, 1, 6.5f}, {0.4f, 2, 3.4f});
    surface->Bake();
    const glm::vec3 before = villager->transform().Position();
    EXPECT_FALSE(agent->SetDestination({-7, 0, 6.5f}));
    EXPECT_FALSE(agent->hasPath());
    Frames(30);
    EXPECT_NEAR(glm::length(villager->transform().Position() - before), 0.0f, 1e-4f);
}

// A bake of colliders the process has baked before takes the kept cells; any change to what the
// bake reads must bake afresh. Each bake is checked cell by cell against one that keeps nothing.
TEST_F(NavMeshTest, ABakeOfTheSameCollidersAgainFindsTheSameCellsAndAnyChangeBakesAfresh) {
    GameObject* wall = Wall({0, 1, 0}, {1, 2, 6});
    GameObject* crate = Wall({-5, 0.3f, 5}, {2, 0.6f, 2});
    GameObject* shed = nullptr;
    std::string walkable;  // one character per cell
    auto expectSameAsFresh = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(mesh.Bake(settings));
        NavMesh fresh;
        {
            ScopedFrameCachesOff off;
            ASSERT_TRUE(fresh.Bake(settings));
        }
        ASSERT_EQ(mesh.Columns(), fresh.Columns());
        ASSERT_EQ(mesh.Rows(), fresh.Rows());
        EXPECT_EQ(mesh.WalkableCellCount(), fresh.WalkableCellCount());
        int differing = 0;
        walkable.clear();
        for (float z = settings.min.y + 0.5f * settings.cellSize; z < settings.max.y; z += settings.cellSize)
            for (float x = settings.min.x + 0.5f * settings.cellSize; x < settings.max.x; x += settings.cellSize) {
                glm::vec3 a, b;  // the ground's height where walkable, the nearest walkable spot elsewhere
                const bool onA = mesh.ClosestWalkable({x, 0, z}, a), onB = fresh.ClosestWalkable({x, 0, z}, b);
                if (mesh.IsWalkable({x, 0, z}) != fresh.IsWalkable({x, 0, z}) || onA != onB || a != b) ++differing;
                walkable += mesh.IsWalkable({x, 0, z}) ? '.' : '#';
            }
        EXPECT_EQ(differing, 0);
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool changesTheCells;
    };
    const std::vector<Change> changes{
        {"nothing", [] {}, false},
        {"the wall moves", [&] { wall->transform().SetPosition({2, 1, 0}); }, true},
        {"the wall turns", [&] { wall->transform().SetEulerAngles({0, 90, 0}); }, true},
        {"the wall lengthens", [&] { wall->GetComponent<BoxCollider>()->size = {1, 2, 10}; }, true},
        {"finer cells", [&] { settings.cellSize = 0.2f; }, true},
        {"an agent as wide as a door", [&] { settings.agentRadius = 0.6f; }, true},
        {"a new shed", [&] { shed = Wall({5, 1, -5}, {3, 2, 3}); }, true},
        {"the shed is switched off", [&] { shed->SetActive(false); }, true},
        {"the wall becomes a trigger", [&] { wall->GetComponent<BoxCollider>()->isTrigger = true; }, true},
        {"the crate gets a body", [&] {
             crate->AddComponent<Rigidbody>()->isKinematic = true;
             Frames(3);  // the world sees whose body it is at its next fixed step
         }, true},
        {"the crate, moving now, moves", [&] { crate->transform().SetPosition({-3, 0.3f, 3}); }, false},
        {"the crate leaves the baked layers", [&] { crate->GetComponent<BoxCollider>()->layer = 5, settings.layers = ~(1u << 5); }, false},
    };
    expectSameAsFresh("the first bake");
    for (const Change& change : changes) {
        const std::string before = walkable;
        change.apply();
        expectSameAsFresh(change.what);
        if (change.changesTheCells) {
            EXPECT_TRUE(walkable != before) << change.what << " should change what is walkable";
        }
    }
    // The same scene built again from nothing (a scene loaded a second time) bakes the same.
    for (GameObject* root : eng->Roots()) Destroy(root);
    Frames(1);
    auto* ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {20, 1, 20};
    wall = Wall({0, 1, 0}, {1, 2, 6});
    crate = Wall({-5, 0.3f, 5}, {2, 0.6f, 2});
    expectSameAsFresh("the scene built again");
}

}  // namespace
