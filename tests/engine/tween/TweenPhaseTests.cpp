/*
 * Drives tweens through the engine's frame loop instead of calling Step by hand. The fixture swaps
 * its own manager in as current, installs the tween phase on the engine and puts the previous
 * manager back at the end, so Frames advances whatever the test starts.
 */
#include "engine/tween/TweenPhase.h"

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "support/EngineFixture.h"

namespace {

namespace tween = engine::tween;

class TweenPhase : public testsupport::EngineTest {
protected:
    TweenPhase() : previous_(engine::TweenManager::SetCurrent(&manager)) { engine::InstallTweenPhase(*eng); }
    ~TweenPhase() override { engine::TweenManager::SetCurrent(previous_); }

    engine::TweenManager manager;

private:
    engine::TweenManager* previous_;
};

TEST_F(TweenPhase, FramesStepBothClocksAndLinksFollowObjects) {
    float game = 0.f, real = 0.f, linked = 0.f;
    engine::GameObject* target = engine::GameObject::Create("target");
    tween::To([&] { return game; }, [&](float v) { game = v; }, 1.f, 1.f).SetEase(engine::Ease::Linear);
    tween::To([&] { return real; }, [&](float v) { real = v; }, 1.f, 1.f)
        .SetEase(engine::Ease::Linear)
        .SetClock(engine::TweenClock::Real);
    // Lasting 10 s, this tween can't finish within the 60 frames run here, so its destroyed link
    // is what makes it inactive.
    engine::Tween follower = tween::To([&] { return linked; }, [&](float v) { linked = v; }, 1.f, 10.f).SetLink(target);
    Frames(30);
    EXPECT_NEAR(game, 0.5f, 1e-3f);
    EXPECT_NEAR(real, 0.5f, 1e-3f);
    engine::Time::SetTimeScale(0.f);  // a paused game: only the real clock moves
    engine::Destroy(target);
    Frames(30);
    EXPECT_NEAR(game, 0.5f, 1e-3f);
    EXPECT_EQ(real, 1.f);
    EXPECT_FALSE(follower.IsActive());
    engine::Time::SetTimeScale(1.f);
}

}  // namespace
