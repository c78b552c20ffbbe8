// The village's components on tiny hand-made scenes: movement and turning, the camera and its
// zoom volumes, a building left just after its last block, the pile's cash models and a
// villager's rest when its goal is where it stands.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "content/village/VillageArt.h"
#include "engine/anim/Animator.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPhase.h"
#include "game/mining/PrefsValueManager.h"
#include "game/village/Building.h"
#include "game/village/MoneyPile.h"
#include "game/village/Villagers.h"
#include "game/village/VillageMovement.h"
#include "support/EngineFixture.h"

namespace {

using engine::GameObject;

// Runs village components in a bare engine with its own key-value store and tween manager, so no
// saved game is touched. The constructor makes both current, then installs physics, animation and
// the tween phase, and creates the wallet last; the destructor undoes this in the opposite
// direction. Tests build a few objects with the helpers, set the stick or call a component
// directly, step frames and compare positions and state. Expected distances rest on 60 frames
// making one second.
class VillageComponents : public testsupport::EngineTest {
protected:
    VillageComponents() {
        previousStore = &engine::KeyValueStore::Current();
        engine::KeyValueStore::SetCurrent(&store);
        previousTweens = engine::TweenManager::SetCurrent(&tweens);
        engine::InstallPhysics(*eng);
        engine::InstallAnimation(*eng);
        engine::InstallTweenPhase(*eng, &tweens);
        wallet = GameObject::Create("Wallet")->AddComponent<game::PrefsValueManager>();
    }
    ~VillageComponents() override {
        // The engine goes first, while this store and tween manager are still current. It was
        // handed the address of tweens, and members die before the base class that holds eng, so
        // leaving it to the base would let it outlive them.
        eng.reset();
        engine::TweenManager::SetCurrent(previousTweens);
        engine::KeyValueStore::SetCurrent(previousStore);
        game::PrefsValueManager::ResetProcessState();
    }
    // The player: movement, marker and (optionally) a walking body with an animator.
    GameObject* Player(bool withController, bool withBody) {
        GameObject* p = GameObject::Create("Player");
        if (withController) {
            auto* cc = p->AddComponent<engine::CharacterController>();
            cc->radius = 0.35f;
            cc->height = 1.4f;
            // Half the height, which puts the bottom of the capsule at the object's origin, so the
            // player's y is the height of its feet.
            cc->center = {0, 0.7f, 0};
        }
        if (withBody) content::village::BuildVillagerBody(*GameObject::Create("Body", p), 1);
        p->AddComponent<game::TopDownMovement>();
        p->AddComponent<game::CharacterAnimatorController>();
        p->AddComponent<game::VillagePlayer>();
        return p;
    }
    // The axes keep their values from frame to frame, so a test sets the stick once and then
    // steps; letting go takes an explicit Stick(0, 0).
    void Stick(float x, float z) {
        eng->GetInput().SetVirtualAxis("Horizontal", x);
        eng->GetInput().SetVirtualAxis("Vertical", z);
    }
    // Degrees from +z towards +x: facing +z gives 0, facing +x gives atan2(1, 0) = 90.
    static float Heading(const GameObject* o) {
        const glm::vec3 f = o->transform().Forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    // The position is the centre of the box and size its full edge lengths. Being a trigger, it
    // reports what enters without standing in the way.
    GameObject* Volume(const char* name, glm::vec3 at, glm::vec3 size) {
        GameObject* v = GameObject::Create(name);
        v->transform().SetPosition(at);
        auto* box = v->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        box->size = size;
        return v;
    }

    engine::KeyValueStore store;
    engine::TweenManager tweens;
    engine::KeyValueStore* previousStore = nullptr;
    engine::TweenManager* previousTweens = nullptr;
    game::PrefsValueManager* wallet = nullptr;
};

TEST_F(VillageComponents, TheStickMovesTurnsAndAnimatesTheCharacter) {
    GameObject* p = Player(false, true);  // no controller: the move is applied as it is
    auto* movement = p->GetComponent<game::TopDownMovement>();
    auto* animator = p->GetComponentInChildren<engine::Animator>();
    Frames(1);
    // Taken after the first frame, so whatever the components did on starting up is not counted as
    // movement.
    const glm::vec3 start = p->transform().Position();
    // Released: no move across, the constant pull down, not moving, "MoveSpeed" 0.
    Frames(60);
    EXPECT_NEAR(glm::length(glm::vec2(p->transform().Position().x - start.x, p->transform().Position().z - start.z)), 0.0f, 1e-5f);
    EXPECT_NEAR(p->transform().Position().y - start.y, -10.0f, 0.2f) << "2 × moveSpeed per second";
    EXPECT_FALSE(movement->IsMoving());
    EXPECT_FLOAT_EQ(animator->GetFloat("MoveSpeed"), 0.0f);

    // A touch of the stick (length ≤ 0.1) creeps without turning.
    Stick(0.07f, 0.0f);
    Frames(60);
    // The move scales with the stick: 0.07 × 5 units a second × 1 s = 0.35.
    EXPECT_NEAR(p->transform().Position().x - start.x, 0.35f, 0.02f);
    EXPECT_NEAR(Heading(p), 0.0f, 1e-3f);
    EXPECT_TRUE(movement->IsMoving());

    // Full to the right: turns towards +x at no more than 100° a second, and walks.
    Stick(1.0f, 0.0f);
    Frames(30);
    // 30 frames are half a second, so the limit of 100° a second allows 50°. The next 60 frames
    // would allow 100° more, but the turn stops at the stick's direction, 90°.
    EXPECT_NEAR(Heading(p), 50.0f, 2.0f);
    Frames(60);
    EXPECT_NEAR(Heading(p), 90.0f, 0.5f);
    EXPECT_FLOAT_EQ(animator->GetFloat("MoveSpeed"), 1.0f);
    Stick(1.0f, 1.0f);
    Frames(1);
    // The animator gets the length of the stick, not clamped to 1: √(1² + 1²) ≈ 1.414.
    EXPECT_NEAR(animator->GetFloat("MoveSpeed"), std::sqrt(2.0f), 1e-4f) << "both axes full";
}

TEST_F(VillageComponents, ACharacterWithoutAnAnimatorStillWalks) {
    GameObject* p = Player(false, false);
    Frames(1);
    Stick(0.0f, 1.0f);
    Frames(60);
    // One second at full stick covers 5 units, the same speed as with a body.
    EXPECT_NEAR(p->transform().Position().z, 5.0f, 0.1f);
}

TEST_F(VillageComponents, TheCameraFollowsWithZoomAndTheLastVolumeLeftRestoresTheDefault) {
    auto* ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    // One unit thick and centred at y -0.5, so its top lies at y 0, where the player's feet are.
    ground->AddComponent<engine::BoxCollider>()->size = {40, 1, 40};
    GameObject* p = Player(true, false);
    GameObject* cameraObject = GameObject::Create("Camera");
    // Far from the player on purpose: being at the offset after a single frame shows that the
    // camera jumps to its first place and does not glide there.
    cameraObject->transform().SetPosition({100, 100, 100});
    auto* camera = cameraObject->AddComponent<game::CameraFollow>();
    camera->offset = {0, 10, -8};
    GameObject* idle = GameObject::Create("IdleCamera");
    idle->transform().SetPosition({3, 4, 5});
    idle->AddComponent<game::CameraFollow>();  // no target: stays
    camera->target = p;
    camera->Zoom = 1.0f;
    Frames(1);
    EXPECT_NEAR(glm::length(cameraObject->transform().Position() - glm::vec3(0, 10, -8)), 0.0f, 0.2f) << "placed at once";
    EXPECT_EQ(idle->transform().Position(), glm::vec3(3, 4, 5));

    GameObject* a = Volume("A", {0, 1, 3}, {4, 2, 4});   // z 1..5
    GameObject* b = Volume("B", {0, 1, 5}, {4, 2, 4});   // z 3..7, overlapping A
    // No zoom is set on A, so the 0.5 expected inside it is the trigger's own default.
    a->AddComponent<game::CameraZoomTrigger>()->camera = camera;
    auto* zoomB = b->AddComponent<game::CameraZoomTrigger>();
    zoomB->camera = camera;
    zoomB->zoom = 0.8f;
    // A ball passing through changes nothing.
    auto* ball = GameObject::Create("Ball");
    ball->transform().SetPosition({0, 1, 3});
    // Kinematic, so it does not fall out of the volumes during the three frames. With its centre
    // at z 3 and a radius of 0.3 it reaches into both A and B.
    ball->AddComponent<engine::Rigidbody>()->isKinematic = true;
    ball->AddComponent<engine::SphereCollider>()->radius = 0.3f;
    Frames(3);
    EXPECT_FLOAT_EQ(camera->Zoom, 1.0f);
    // Its collider is solid and sits on the player's path along z, so it has to go before the
    // walk.
    engine::Destroy(ball);

    Stick(0.0f, 1.0f);
    // Steps until the player has passed z, for at most 400 frames; a blocked player then fails the
    // next expectation and does not hang the test.
    auto walkTo = [&](float z) {
        for (int i = 0; i < 400 && p->transform().Position().z < z; ++i) Frames(1);
    };
    walkTo(2.0f);
    EXPECT_FLOAT_EQ(camera->Zoom, 0.5f) << "inside A";
    walkTo(4.0f);
    EXPECT_FLOAT_EQ(camera->Zoom, 0.8f) << "B entered while in A";
    // A ends at z 5 and the capsule's radius is 0.35, so the player is clear of A from about 5.35
    // on, yet still well inside B, which ends at 7.
    walkTo(5.8f);
    EXPECT_FLOAT_EQ(camera->Zoom, 1.0f) << "leaving A restores the default, not B's zoom";
    Stick(0.0f, 0.0f);
    // Four seconds with the stick released let the camera settle on a target that no longer moves.
    Frames(240);
    const glm::vec3 expected = p->transform().Position() + camera->offset * camera->Zoom;
    EXPECT_NEAR(glm::length(cameraObject->transform().Position() - expected), 0.0f, 0.05f) << "glides to the zoomed offset";
    // The zoom must differ from 1 here, or the zoomed and the plain offset would be the same point
    // and the check below would prove nothing.
    camera->Zoom = 0.5f;
    camera->ForceFollow();
    EXPECT_NEAR(glm::length(cameraObject->transform().Position() - (p->transform().Position() + camera->offset)), 0.0f, 1e-4f)
        << "ForceFollow ignores the zoom";
}

// A building of `count` blocks with its zone at the origin, and a counter of its completions.
struct TinyBuilding {
    game::Building* building = nullptr;
    int completions = 0;
};

// Blocks are appended in the order they are to be laid. A count of 0 leaves the list empty, which
// gives a building that is complete from the start.
TinyBuilding MakeBuilding(int count) {
    TinyBuilding t;
    GameObject* root = GameObject::Create("Tiny");
    auto* zone = root->AddComponent<engine::BoxCollider>();
    zone->isTrigger = true;
    zone->size = {4, 2, 4};
    t.building = root->AddComponent<game::Building>();
    for (int i = 0; i < count; ++i) {
        GameObject* block = GameObject::Create("Block_" + std::to_string(i), root);
        t.building->blocks.emplace_back(block->AddComponent<game::BuildingBlock>());
    }
    return t;
}

TEST_F(VillageComponents, LeavingWithinABlockIntervalOfTheLastBlockLeavesTheCompletionUnannounced) {
    TinyBuilding tiny = MakeBuilding(5);
    int completions = 0;
    tiny.building->OnBuildingCompleted.Add([&completions] { ++completions; });
    GameObject* p = Player(false, false);
    auto* player = p->GetComponent<game::VillagePlayer>();
    Frames(1);
    // Exactly as many as the building has blocks, so the wallet must end at 0.
    wallet->SetBlocksCount(5);
    // Called directly, not by walking into the zone, so that the test can choose the very frame in
    // which the player leaves.
    tiny.building->StartInteract(*player);
    while (tiny.building->BuiltBlocksCount() < 5) Frames(1);
    tiny.building->StopInteract(*player);  // the same frame as the last block
    // Long enough for a late announcement to arrive if the routine were still running. The
    // finished state and the event are separate: the building counts as complete although its
    // event never came.
    Frames(30);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(tiny.building->BuildingCompleted());
    EXPECT_EQ(wallet->BlocksCount(), 0);
    // Entering a complete building does nothing (no routine, no event).
    tiny.building->StartInteract(*player);
    Frames(5);
    EXPECT_FALSE(tiny.building->IsBuilding());
    EXPECT_EQ(completions, 0);
}

TEST_F(VillageComponents, ABuildingWithoutBlocksIsCompleteFromTheStart) {
    TinyBuilding tiny = MakeBuilding(0);
    Frames(1);
    EXPECT_TRUE(tiny.building->BuildingCompleted());
    // With nothing left to lay there is no current block, so callers must be ready for null.
    EXPECT_EQ(tiny.building->GetCurrentBlock(), nullptr);
}

TEST_F(VillageComponents, ThePileShowsTheFirstCeilingShareOfItsCashModels) {
    TinyBuilding tiny = MakeBuilding(0);
    GameObject* pileObject = GameObject::Create("Pile");
    for (int i = 0; i < 8; ++i) GameObject::Create("Cash" + std::to_string(i), pileObject)->AddComponent<game::Cash>();
    auto* pile = pileObject->AddComponent<game::PileOfMoney>();
    pile->building = tiny.building;
    // Runs after the Cash children exist, since it gathers them into cashModels, which the loop
    // below walks.
    pile->GetCashModels();
    Frames(1);
    struct Case {
        float filling;
        int shown;
    };
    // The number shown is the share of 8 rounded up: 0.01 gives 0.08 and so 1, 0.5 gives exactly
    // 4, 0.51 gives 4.08 and so 5. Shares outside 0 to 1 count as the nearest end. The same pile
    // serves all cases, so the last one also checks that models already shown are hidden again.
    for (const Case c : {Case{0.0f, 0}, Case{0.01f, 1}, Case{0.5f, 4}, Case{0.51f, 5}, Case{1.0f, 8}, Case{2.0f, 8}, Case{-1.0f, 0}}) {
        pile->UpdateCashModelsFilling(c.filling);
        int shown = 0;
        for (std::size_t i = 0; i < pile->cashModels.size(); ++i) {
            const bool active = pile->cashModels[i]->gameObject()->ActiveSelf();
            shown += active ? 1 : 0;
            if (active) {
                // Together with the count below, this proves that exactly the first c.shown models
                // are active, with no gaps.
                EXPECT_LT(static_cast<int>(i), c.shown) << "the first ones show, in order";
            }
        }
        EXPECT_EQ(shown, c.shown) << c.filling;
    }
}

TEST_F(VillageComponents, AVillagerWhoseGoalIsUnderItsFeetOnlyRests) {
    GameObject* area = GameObject::Create("Area");
    area->transform().SetLocalScale(glm::vec3(0.0f));  // every goal is the centre
    GameObject* villager = GameObject::Create("Villager");
    villager->SetActive(false);  // wired first, as a scene is, then switched on
    villager->AddComponent<engine::NavMeshAgent>();
    villager->AddComponent<game::CharacterAnimatorController>();
    auto* ai = villager->AddComponent<game::VillagerAI>();
    ai->walkableArea = area;
    villager->SetActive(true);
    Frames(2);
    nlohmann::json fields;
    auto resting = [&] {
        // A fresh object for each poll, so an answer from an earlier frame cannot be read again.
        fields = nlohmann::json::object();
        ai->Inspect(fields);
        return fields["resting"].get<bool>();
    };
    EXPECT_TRUE(resting()) << "already there";
    int frames = 0;
    // Capped at 600 frames, or 10 s, which is beyond the longest rest of 7 s, so a villager that
    // never stops resting fails the upper bound and does not loop forever.
    while (resting() && frames < 60 * 10) {
        Frames(1);
        ++frames;
    }
    // A whole number of seconds from 3 to 7, then a new goal (here the same spot again).
    const double seconds = frames / 60.0;
    // Up to two frames of the rest have passed before counting starts: a rest of 3 s may count as
    // 178 frames, or 2.967 s. The bounds here and the 0.05 allowed around a whole second leave
    // room for that.
    EXPECT_GE(seconds, 2.95);
    EXPECT_LE(seconds, 7.1);
    EXPECT_NEAR(seconds, std::round(seconds), 0.05);
    EXPECT_NEAR(glm::length(villager->transform().Position()), 0.0f, 1e-4f);
}

}  // namespace
