// The level camera's screen-shape fit and its rig's tracking of a target.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenPhase.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Screen.h"
#include "game/mining/CameraController.h"
#include "support/EngineFixture.h"

namespace {

// Gives the camera tests a tween manager of their own, advanced by the engine's frames, and puts
// back the one that was current before.
class LevelCamera : public testsupport::EngineTest {
protected:
    LevelCamera() {
        previous_ = engine::TweenManager::SetCurrent(&tweens);
        engine::InstallTweenPhase(*eng, &tweens);
    }
    ~LevelCamera() override {
        // The screen size is process-wide, and a test that changed it would otherwise pass its
        // shape on to the next one.
        engine::Screen::Reset();
        // The engine's tween phase holds a pointer to the tweens member, which is destroyed before
        // the base class's engine, so the engine has to go here.
        eng.reset();
        engine::TweenManager::SetCurrent(previous_);
    }
    // Both size fields are set whatever the projection, and before the fit component is added, so
    // it finds them as its reference whenever it first reads them.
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
    // The screen went from 1920 to 2400 high at the same width. An orthographic size is half the
    // visible height, so it grows by 2400 / 1920 = 1.25, from 5 to 6.25, to keep the width.
    EXPECT_NEAR(ortho->orthographicSize, 5.0f * 1.25f, 1e-4f);
    // The same horizontal extent: tan(h/2) = tan(v/2) × aspect stays put.
    const float reference = std::tan(glm::radians(30.0f)) * (1080.0f / 1920.0f);
    // The reference is 0.5774 × 0.5625 = 0.3248. Divided by the new aspect of 0.45 it gives a
    // tangent of 0.7217, an angle of about 71.6 degrees in place of 60.
    EXPECT_NEAR(std::tan(glm::radians(perspective->fieldOfView * 0.5f)) * (1080.0f / 2400.0f), reference, 1e-4f);
    EXPECT_NEAR(game::CameraConstantWidth::CalcVerticalFov(90.0f, 1.0f), 90.0f, 1e-3f);
}

// The angle kept while the screen's shape is the same is the one worked out afresh, whatever
// the screen, the camera's rectangle and the width-or-height mix do in between.
TEST_F(LevelCamera, AKeptFieldOfViewIsTheOneWorkedOutAfresh) {
    engine::Camera* perspective = MakeCamera(engine::Projection::Perspective);
    auto* fit = perspective->gameObject()->GetComponent<game::CameraConstantWidth>();
    Frames(1);
    const glm::ivec2 screens[] = {{1080, 1920}, {1080, 2400}, {1536, 2048}, {720, 1280}};
    // A fixed seed makes a failing step come back on the next run.
    engine::Random::Seed(23);
    int changed = 0;
    float last = perspective->fieldOfView;
    for (int step = 0; step < 300; ++step) {
        // The upper bound is exclusive, so this draws 0 to 3. A draw of 3 changes nothing, which
        // is the case where a kept angle gets reused.
        switch (engine::Random::Range(0, 4)) {
            case 0: engine::Screen::SetSize(screens[engine::Random::Range(0, 4)]); break;
            case 1: perspective->viewportRect.z = engine::Random::Range(0, 2) ? 1.0f : engine::Random::Range(0.3f, 1.0f); break;
            case 2: fit->_widthOrHeight = engine::Random::Range(0, 2) ? 0.0f : engine::Random::Range(0.0f, 1.0f); break;
            default: break;
        }
        Frames(1);
        const float kept = perspective->fieldOfView;
        {
            // Nothing changes between the two frames except that the caches are off, so the second
            // frame has to work the angle out again. The braces turn the caches back on before the
            // next step.
            engine::ScopedFrameCachesOff off;
            Frames(1);
        }
        const float fresh = perspective->fieldOfView;
        // Compares the bits, since reuse must give the identical float and not just a close one.
        ASSERT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0) << "at step " << step;
        if (kept != last) ++changed;
        last = kept;
    }
    // Guards against an empty proof: if the angle hardly moved in the 300 steps, kept and fresh
    // would agree without testing anything.
    EXPECT_GT(changed, 100);
}

TEST_F(LevelCamera, TrackingFollowsTheHeightUntilStoppedOrTheTargetIsGone) {
    auto* rig = engine::GameObject::Create("Rig")->AddComponent<game::CameraController>();
    auto* target = engine::GameObject::Create("Target");
    Frames(1);
    target->transform().SetPosition({3.0f, -5.0f, 2.0f});
    rig->FollowHeightByTarget(target);
    Frames(240);
    const glm::vec3 p = rig->transform().Position();
    // The rig takes over the target's height of -5 but not its x of 3; sideways it settles at 0.
    EXPECT_NEAR(p.y, -5.0f, 0.01f);
    EXPECT_NEAR(p.x, 0.0f, 0.01f) << "drifts onto the stack's axis";
    rig->StopFollow();
    target->transform().SetPosition({0.0f, -20.0f, 0.0f});
    Frames(30);
    EXPECT_NEAR(rig->transform().Position().y, -5.0f, 0.01f) << "stays where tracking left it";
    rig->FollowHeightByTarget(target);
    // Destroys the target while it is being followed, without StopFollow(). The rig has to notice
    // that by itself within two frames.
    engine::Destroy(target);
    Frames(2);
    EXPECT_FALSE(rig->IsFollowing()) << "a target that is gone ends the tracking";
}

}  // namespace
