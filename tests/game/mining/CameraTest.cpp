// The level camera's screen-shape fit and its rig's tracking of a target.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPhase.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Screen.h"
#include "game/mining/CameraController.h"
#include "support/EngineFixture.h"

namespace {

class LevelCamera : public testsupport::EngineTest {
protected:
    LevelCamera() {
        previous_ = engine::TweenManager::SetCurrent(&tweens);
        engine::InstallTweenPhase(*eng, &tweens);
    }
    ~LevelCamera() override {
        engine::Screen::Reset();
        eng.reset();
        engine::TweenManager::SetCurrent(previous_);
    }
    engine::Camera* MakeCamera(engine::Projection projection) {
        auto* object = engine::GameObject::Create("Camera");
        auto* camera = object->AddComponent<engine::Camera>();
        camera->projection = projection;
        camera->orthographicSize = 5.0f;
        camera->fieldOfView = 60.0f;
        object->AddComponent<game::CameraConstantWidth>();
        return camera;
    }
    engine::TweenManager tweens;

private:
    engine::TweenManager* previous_ = nullptr;
};

TEST_F(LevelCamera, KeepsTheReferenceWidthOnEveryScreenShape) {
    engine::Camera* ortho = MakeCamera(engine::Projection::Orthographic);
    engine::Camera* perspective = MakeCamera(engine::Projection::Perspective);
    Frames(2);
    EXPECT_FLOAT_EQ(ortho->orthographicSize, 5.0f) << "the reference shape keeps the editor's size";
    EXPECT_NEAR(perspective->fieldOfView, 60.0f, 1e-3f);

    engine::Screen::SetSize({1080, 2400});
    Frames(1);
    EXPECT_NEAR(ortho->orthographicSize, 5.0f * 1.25f, 1e-4f);
    // The same horizontal extent: tan(h/2) = tan(v/2) × aspect stays put.
    const float reference = std::tan(glm::radians(30.0f)) * (1080.0f / 1920.0f);
    EXPECT_NEAR(std::tan(glm::radians(perspective->fieldOfView * 0.5f)) * (1080.0f / 2400.0f), reference, 1e-4f);
    EXPECT_NEAR(game::CameraConstantWidth::CalcVerticalFov(90.0f, 1.0f), 90.0f, 1e-3f);
}

TEST_F(LevelCamera, TrackingFollowsTheHeightUntilStoppedOrTheTargetIsGone) {
    auto* rig = engine::GameObject::Create("Rig")->AddComponent<game::CameraController>();
    auto* target = engine::GameObject::Create("Target");
    Frames(1);
    target->transform().SetPosition({3.0f, -5.0f, 2.0f});
    rig->FollowHeightByTarget(target);
    Frames(240);
    const glm::vec3 p = rig->transform().Position();
    EXPECT_NEAR(p.y, -5.0f, 0.01f);
    EXPECT_NEAR(p.x, 0.0f, 0.01f) << "drifts onto the stack's axis";
    rig->StopFollow();
    target->transform().SetPosition({0.0f, -20.0f, 0.0f});
    Frames(30);
    EXPECT_NEAR(rig->transform().Position().y, -5.0f, 0.01f) << "stays where tracking left it";
    rig->FollowHeightByTarget(target);
    engine::Destroy(target);
    Frames(2);
    EXPECT_FALSE(rig->IsFollowing()) << "a target that is gone ends the tracking";
}

}  // namespace
