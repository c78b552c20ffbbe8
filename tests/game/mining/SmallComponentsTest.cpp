// The mining level's small generic components that no scene object needs (a crack-stage pusher,
// a random animation speed, a constant spin), each on a tiny object of its own.
#include <gtest/gtest.h>

#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/ui/MeshRenderer.h"
#include "game/mining/Block.h"
#include "game/mining/ToolsController.h"
#include "support/EngineFixture.h"

namespace {

using SmallComponents = testsupport::EngineTest;

// The tests put the component under test on a bare object, next to the part it drives if it has
// one, and read the effect from that part: the material, the animator's speed or the transform.
// The crack stage and the random speed are first applied when frames run, so their setup comes
// before the first Frames call. The spin resets its object as soon as it is enabled, which adding
// it already does.
TEST_F(SmallComponents, MineMaterialControllerPushesAClampedCrackStageIntoTheModelsMaterial) {
    engine::GameObject* model = engine::GameObject::Create("Model");
    auto* renderer = model->AddComponent<engine::MeshRenderer>(nullptr, std::make_shared<engine::Material>());
    auto* cracks = model->AddComponent<game::MineMaterialController>();
    Frames(1);
    engine::Material* material = renderer->GetMaterial();
    ASSERT_NE(material, nullptr);
    // 99 is the fallback for a missing property. It lies outside the valid stages, so a value that
    // was never pushed can't pass for -1.
    EXPECT_EQ(material->GetInt("_DestroyStage", 99), -1) << "applied once before the first frame";
    EXPECT_EQ(material->GetInt("_ZTest"), 4);
    EXPECT_FLOAT_EQ(material->GetFloat("_OutlineWidth"), 6.0f);
    EXPECT_EQ(material->GetColor("_OutlineColor"), glm::vec4(0, 0, 0, 1));
    struct Case {
        int set, stored;
    };
    // Stages run from -1 to 9: 12 is stored as 9 and -7 as -1, while both 9 and 0 pass unchanged.
    for (const Case c : {Case{3, 3}, Case{12, 9}, Case{-7, -1}, Case{9, 9}, Case{0, 0}}) {
        cracks->SetDestroyStage(c.set);
        EXPECT_EQ(cracks->DestroyStage(), c.stored) << c.set;
        EXPECT_EQ(material->GetInt("_DestroyStage", 99), c.stored) << c.set;
    }
}

TEST_F(SmallComponents, RandomAnimatorSpeedDrawsItsSpeedOnceWithinItsRange) {
    // A fixed seed makes the twenty draws the same on each run.
    engine::Random::Seed(11);
    for (int i = 0; i < 20; ++i) {
        engine::GameObject* miner = engine::GameObject::Create("Miner");
        auto* animator = miner->AddComponent<engine::Animator>();
        auto* random = miner->AddComponent<game::RandomAnimatorSpeed>();
        random->minSpeed = 0.7f;
        random->maxSpeed = 1.2f;
        Frames(1);
        EXPECT_GE(animator->speed, 0.7f);
        EXPECT_LE(animator->speed, 1.2f);
        const float drawn = animator->speed;
        Frames(3);
        EXPECT_FLOAT_EQ(animator->speed, drawn) << "drawn before the first frame only";
    }
    engine::GameObject* bare = engine::GameObject::Create("NoAnimator");
    bare->AddComponent<game::RandomAnimatorSpeed>();
    Frames(1);  // nothing to set, nothing breaks
}

TEST_F(SmallComponents, RotateSpinsOnRealTimeEvenWhilePausedAndStartsAfreshWhenEnabled) {
    engine::GameObject* gem = engine::GameObject::Create("Gem");
    // Turned before the component is added; otherwise the reset on enabling would have nothing to
    // undo.
    gem->transform().SetLocalEulerAngles({0.0f, 45.0f, 0.0f});
    auto* spin = gem->AddComponent<game::Rotate>();
    spin->rotateSpeed = 30.0f;
    // A quaternion and its negative are the same rotation, hence the absolute value; 1 means no
    // rotation is left.
    EXPECT_NEAR(std::abs(glm::dot(gem->transform().LocalRotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f)
        << "enabling resets the rotation";
    eng->SetTimeScale(0.0f);
    Frames(60);  // one second of real time, the game paused
    // 30 degrees a second for 60 frames gives 30 degrees. A spin on scaled time would still be at
    // 0.
    EXPECT_NEAR(gem->transform().LocalEulerAngles().y, 30.0f, 1.0f);
    spin->SetEnabled(false);
    spin->SetEnabled(true);
    EXPECT_NEAR(gem->transform().LocalEulerAngles().y, 0.0f, 1e-3f);
}

}  // namespace
