#include "TweenTestSupport.h"

#include "engine/core/Handle.h"

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <stdexcept>

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::TweenClock;
using tween_test::TweenTest;
namespace tween = engine::tween;

using Tweens = TweenTest;

TEST_F(Tweens, PlaysToTheExactEndThenDies) {
    Value x;
    Tween t = tween::To(x.Get(), x.Set(), 10.f, 1.f).SetEase(Ease::Linear);
    Run(1, 0.25f);
    EXPECT_FLOAT_EQ(x.v, 2.5f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsPlaying());
    Run(3, 0.25f);
    EXPECT_EQ(x.v, 10.f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(manager.ActiveCount(), 0);
}

TEST_F(Tweens, DefaultEaseIsOutQuad) {
    Value x;
    tween::To(x.Get(), x.Set(), 10.f, 1.f);
    Run(1, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 7.5f);
}

TEST_F(Tweens, DelayCarriesItsLeftoverIntoTheFirstStep) {
    Value x;
    int started = 0;
    tween::To(x.Get(), x.Set(), 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f).SetOnStart([&] { ++started; });
    Run(2, 0.2f);
    EXPECT_EQ(x.writes, 0);
    EXPECT_EQ(started, 0);
    x.v = 5.f;  // the start value is read when the delay is over
    Run(1, 0.2f);
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(x.v, 5.f + 5.f * 0.1f, 1e-5f);
}

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    std::vector<float> expected;  // value after each 0.5 s step of a 1 s tween from 0 to 1
    int stepCompletes;
    bool completes;
};

class Loops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(Loops, FollowTheirShape) {
    const LoopCase& c = GetParam();
    Value x;
    int steps = 0;
    int completes = 0;
    Tween t = tween::To(x.Get(), x.Set(), 1.f, 1.f)
                  .SetEase(Ease::Linear)
                  .SetLoops(c.loops, c.type)
                  .SetOnStepComplete([&] { ++steps; })
                  .SetOnComplete([&] { ++completes; });
    for (float expected : c.expected) {
        manager.Step(0.5f, 0.5f);
        EXPECT_NEAR(x.v, expected, 1e-5f);
    }
    EXPECT_EQ(steps, c.stepCompletes);
    EXPECT_EQ(completes, c.completes ? 1 : 0);
    EXPECT_EQ(t.IsActive(), !c.completes);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Loops,
    ::testing::Values(LoopCase{"Restart", 3, LoopType::Restart, {0.5f, 1.f, 0.5f, 1.f, 0.5f, 1.f}, 3, true},
                      LoopCase{"Yoyo", 2, LoopType::Yoyo, {0.5f, 1.f, 0.5f, 0.f}, 2, true},
                      LoopCase{"Incremental", 2, LoopType::Incremental, {0.5f, 1.f, 1.5f, 2.f}, 2, true},
                      LoopCase{"EndlessYoyo", -1, LoopType::Yoyo, {0.5f, 1.f, 0.5f, 0.f, 0.5f, 1.f, 0.5f}, 3, false},
                      LoopCase{"ZeroMeansOnce", 0, LoopType::Restart, {0.5f, 1.f}, 1, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Tweens, StepsSpanningSeveralLoopsKeepTheRemainder) {
    Value x;
    int steps = 0;
    Tween t = tween::To(x.Get(), x.Set(), 1.f, 0.1f).SetEase(Ease::Linear).SetLoops(-1).SetOnStepComplete([&] { ++steps; });
    Run(1, 0.35f);
    EXPECT_EQ(steps, 3);
    EXPECT_NEAR(x.v, 0.5f, 1e-4f);
    EXPECT_EQ(t.CompletedLoops(), 3);
}

TEST_F(Tweens, EachTweenFollowsItsOwnClock) {
    Value game, real;
    tween::To(game.Get(), game.Set(), 1.f, 1.f).SetEase(Ease::Linear);
    tween::To(real.Get(), real.Set(), 1.f, 1.f).SetEase(Ease::Linear).SetClock(TweenClock::Real);
    manager.Step(0.f, 0.5f);  // time scale 0
    EXPECT_EQ(game.v, 0.f);
    EXPECT_FLOAT_EQ(real.v, 0.5f);
    manager.Step(0.25f, 0.f);
    EXPECT_FLOAT_EQ(game.v, 0.25f);
    EXPECT_FLOAT_EQ(real.v, 0.5f);
}

struct KillCase {
    const char* name;
    bool complete;
    std::vector<std::string> calls;
    float value;
};

class Kills : public TweenTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(Kills, CallInOrder) {
    const KillCase& c = GetParam();
    Value x;
    std::vector<std::string> calls;
    Tween t = tween::To(x.Get(), x.Set(), 10.f, 1.f)
                  .SetEase(Ease::Linear)
                  .SetOnUpdate([&] { calls.emplace_back("update"); })
                  .SetOnStepComplete([&] { calls.emplace_back("step"); })
                  .SetOnComplete([&] { calls.emplace_back("complete"); })
                  .SetOnKill([&] { calls.push_back(t.IsActive() ? "kill(active)" : "kill"); });
    Run(1, 0.5f);
    calls.clear();
    t.Kill(c.complete);
    EXPECT_EQ(calls, c.calls);
    EXPECT_FLOAT_EQ(x.v, c.value);
    EXPECT_FALSE(t.IsActive());
    calls.clear();
    t.Kill(true);  // dead handle: nothing happens
    Run(2, 0.5f);
    EXPECT_TRUE(calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, Kills,
                         ::testing::Values(KillCase{"Plain", false, {"kill"}, 5.f},
                                           KillCase{"Completing", true, {"update", "step", "complete", "kill"}, 10.f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Tweens, CompletingAnEndlessTweenEndsItsCurrentLoop) {
    Value x;
    int completes = 0;
    Tween t = tween::To(x.Get(), x.Set(), 1.f, 1.f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    t.SetOnComplete([&] { ++completes; });
    Run(3, 0.5f);  // halfway back in the second loop
    t.Complete();
    EXPECT_EQ(x.v, 0.f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(Tweens, HandlesStayDeadAfterTheirSlotIsReused) {
    Value a, b;
    Tween first = tween::To(a.Get(), a.Set(), 1.f, 1.f);
    first.Kill();
    Tween second = tween::To(b.Get(), b.Set(), 1.f, 1.f).SetEase(Ease::Linear);
    ASSERT_EQ(second.Id().index, first.Id().index);  // the slot was recycled
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    first.Kill(true);
    first.Pause();
    first.SetLoops(5);
    Run(1, 0.5f);
    EXPECT_TRUE(second.IsActive());
    EXPECT_FLOAT_EQ(b.v, 0.5f);
    EXPECT_EQ(a.writes, 0);

    Tween empty;
    EXPECT_FALSE(empty.IsSet());
    EXPECT_FALSE(empty.IsActive());
    empty.Kill(true);
    empty.Restart();
    empty.SetOnComplete([] {});
}

TEST_F(Tweens, HandlesOfADestroyedManagerReadDead) {
    Tween t;
    {
        engine::TweenManager other;
        float v = 0.f;
        t = other.To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f);
        EXPECT_TRUE(t.IsActive());
    }
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);
}

TEST_F(Tweens, ADestroyedLinkKillsQuietly) {
    auto target = std::make_unique<engine::Object>();
    Value x;
    int completes = 0;
    int kills = 0;
    Tween t = tween::To(x.Get(), x.Set(), 1.f, 1.f)
                  .SetLink(target.get())
                  .SetOnComplete([&] { ++completes; })
                  .SetOnKill([&] { ++kills; });
    Run(1, 0.25f);
    const int writes = x.writes;
    target.reset();
    Run(1, 0.25f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(x.writes, writes);  // the setter is never called once the target is gone
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
}

TEST_F(Tweens, PausedTweensHoldStillAndStayActive) {
    Value x;
    Tween t = tween::To(x.Get(), x.Set(), 1.f, 1.f).SetEase(Ease::Linear).SetDelay(0.25f);
    EXPECT_TRUE(t.IsPlaying());  // waiting for its delay counts as playing
    Run(2, 0.25f);
    t.Pause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsPaused());
    Run(4, 0.25f);
    EXPECT_FLOAT_EQ(x.v, 0.25f);
    t.Play();
    Run(1, 0.25f);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
}

TEST_F(Tweens, RestartAndGotoWithAutoKillOff) {
    Value x;
    int completes = 0;
    Tween t = tween::FromTo(x.Set(), 0.f, 1.f, 1.f)
                  .SetEase(Ease::Linear)
                  .SetDelay(0.5f)
                  .SetAutoKill(false)
                  .SetOnComplete([&] { ++completes; });
    Run(3, 0.5f);
    EXPECT_EQ(x.v, 1.f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    t.Restart();
    EXPECT_EQ(x.v, 0.f);
    Run(1, 0.5f);  // the delay runs again
    EXPECT_EQ(x.v, 0.f);
    Run(1, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 0.5f);
    t.Goto(0.25f);
    EXPECT_FLOAT_EQ(x.v, 0.25f);
    EXPECT_TRUE(t.IsPaused());
    EXPECT_EQ(completes, 1);
    t.Goto(1.f, true);
    EXPECT_EQ(completes, 2);
    EXPECT_TRUE(t.IsComplete());
}

TEST_F(Tweens, FromToWritesItsStartAtOnce) {
    Value x{3.f};
    tween::FromTo(x.Set(), 7.f, 8.f, 1.f).SetDelay(1.f);
    EXPECT_EQ(x.v, 7.f);
}

TEST_F(Tweens, CallbacksCreateAndKillTweensDuringStep) {
    Value a, b, late, created;
    Tween victim;
    Tween made;
    tween::To(a.Get(), a.Set(), 1.f, 0.1f).SetOnComplete([&] {
        made = tween::To(created.Get(), created.Set(), 1.f, 1.f).SetEase(Ease::Linear);
    });
    tween::To(b.Get(), b.Set(), 1.f, 1.f).SetOnUpdate([&] { victim.Kill(); });
    victim = tween::To(late.Get(), late.Set(), 1.f, 1.f);  // after b in the list
    Run(1, 0.1f);
    EXPECT_EQ(late.writes, 0);
    EXPECT_FALSE(victim.IsActive());
    ASSERT_TRUE(made.IsActive());
    EXPECT_EQ(created.writes, 0);  // created during Step: starts next Step
    Run(1, 0.1f);
    EXPECT_FLOAT_EQ(created.v, 0.1f);
}

TEST_F(Tweens, ATweenMayKillOrCompleteItselfFromItsCallbacks) {
    Value x, y;
    int kills = 0;
    int completes = 0;
    Tween self;
    self = tween::To(x.Get(), x.Set(), 1.f, 1.f)
               .SetOnUpdate([&] { self.Kill(); })
               .SetOnComplete([&] { ++completes; })
               .SetOnKill([&] { ++kills; });
    Tween finisher;
    finisher = tween::To(y.Get(), y.Set(), 1.f, 1.f)
                   .SetOnUpdate([&] { finisher.Complete(); })
                   .SetOnComplete([&] {
                       ++completes;
                       finisher.Kill(true);  // already finishing: no second completion
                   });
    Run(2, 0.1f);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(finisher.IsActive());
    EXPECT_EQ(y.v, 1.f);
}

TEST_F(Tweens, KillAllKillsEverythingOnce) {
    Value x, y;
    int kills = 0;
    int completes = 0;
    tween::To(x.Get(), x.Set(), 1.f, 1.f).SetOnKill([&] { ++kills; });
    tween::To(y.Get(), y.Set(), 1.f, 1.f).SetOnKill([&] { ++kills; }).SetOnComplete([&] { ++completes; });
    tween::KillAll(true);
    EXPECT_EQ(kills, 2);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(y.v, 1.f);
    EXPECT_EQ(manager.ActiveCount(), 0);
}

TEST_F(Tweens, QuaternionsTakeTheShortWay) {
    glm::quat q(1.f, 0.f, 0.f, 0.f);
    const glm::quat end = glm::angleAxis(glm::radians(270.f), glm::vec3(0.f, 0.f, 1.f));  // = -90 degrees
    tween::To([&] { return q; }, [&](glm::quat v) { q = v; }, end, 1.f).SetEase(Ease::Linear);
    Run(1, 0.5f);
    const glm::vec3 x = q * glm::vec3(1.f, 0.f, 0.f);
    EXPECT_NEAR(x.x, std::cos(glm::radians(-45.f)), 1e-4f);
    EXPECT_NEAR(x.y, std::sin(glm::radians(-45.f)), 1e-4f);
}

TEST_F(Tweens, AxisTweensLeaveOtherComponentsToOthers) {
    glm::vec3 p(0.f);
    auto get = [&] { return p; };
    auto set = [&](glm::vec3 v) { p = v; };
    tween::ToAxis(get, set, engine::TweenAxis::X, 10.f, 1.f).SetEase(Ease::Linear);
    tween::ToAxis(get, set, engine::TweenAxis::Y, -4.f, 1.f).SetEase(Ease::Linear);
    Run(2, 0.5f);
    EXPECT_EQ(p, glm::vec3(10.f, -4.f, 0.f));
}

TEST_F(Tweens, AlphaAndFillStayInUnitRangeWhileOvershooting) {
    Value alpha{0.5f};
    glm::vec4 colour(0.2f, 0.4f, 0.6f, 0.f);
    float highest = 0.f;
    tween::Fade(alpha.Get(), alpha.Set(), 1.f, 1.f).SetEase(Ease::OutBack).SetOnUpdate([&] {
        highest = std::max(highest, alpha.v);
    });
    tween::ColorAlpha([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, 1.f, 1.f).SetEase(Ease::OutElastic);
    for (int i = 0; i < 16; ++i) {
        manager.Step(0.0625f, 0.0625f);
        EXPECT_LE(colour.a, 1.f);
    }
    EXPECT_EQ(highest, 1.f);
    EXPECT_EQ(colour, glm::vec4(0.2f, 0.4f, 0.6f, 1.f));
}

TEST_F(Tweens, RelativeAndSnapping) {
    Value x{5.f};
    tween::To(x.Get(), x.Set(), 2.f, 1.f).SetRelative().SetEase(Ease::Linear);
    Value y;
    tween::To(y.Get(), y.Set(), 10.f, 1.f).SetSnapping().SetEase(Ease::Linear);
    Run(1, 0.33f);
    EXPECT_EQ(y.v, 3.f);
    Run(3, 0.33f);
    EXPECT_EQ(x.v, 7.f);
}

TEST_F(Tweens, DelayedCallsRunOnTheirClockUnlessKilled) {
    int calls = 0;
    tween::DelayedCall(0.5f, [&] { ++calls; }, TweenClock::Real);
    Tween cancelled = tween::DelayedCall(0.5f, [&] { calls += 100; });
    manager.Step(0.f, 0.25f);
    EXPECT_EQ(calls, 0);
    cancelled.Kill();
    manager.Step(0.f, 0.25f);
    EXPECT_EQ(calls, 1);
    manager.Step(1.f, 1.f);
    EXPECT_EQ(calls, 1);
}

TEST_F(Tweens, AThrowingCallbackIsLoggedAndOnlyItsTweenDies) {
    Value x, y;
    Tween bad = tween::To(x.Get(), x.Set(), 1.f, 1.f).SetOnUpdate([] { throw std::runtime_error("boom"); });
    Tween good = tween::To(y.Get(), y.Set(), 1.f, 1.f).SetEase(Ease::Linear);
    EXPECT_NO_THROW(Run(1, 0.5f));
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(good.IsActive());
    EXPECT_FLOAT_EQ(y.v, 0.5f);
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings.back().find("boom"), std::string::npos);
}

TEST_F(Tweens, MissingAccessorsStartNothingAndSaySo) {
    Value x;
    Tween noGetter = tween::To(engine::Getter<float>{}, x.Set(), 1.f, 1.f);
    Tween noSetter = tween::Punch(x.Get(), engine::Setter<float>{}, 1.f, 1.f);
    EXPECT_FALSE(noGetter.IsSet());
    EXPECT_FALSE(noSetter.IsSet());
    EXPECT_EQ(manager.ActiveCount(), 0);
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(Tweens, PoolIsReusedInSteadyState) {
    Value x;
    for (int i = 0; i < 300; ++i) tween::To(x.Get(), x.Set(), 1.f, 0.05f);
    Run(2, 0.05f);
    const std::size_t capacity = manager.Capacity();
    for (int frame = 0; frame < 50; ++frame) {
        for (int i = 0; i < 300; ++i) tween::To(x.Get(), x.Set(), 1.f, 0.05f);
        Run(1, 0.05f);
    }
    EXPECT_EQ(manager.Capacity(), capacity);
    EXPECT_EQ(manager.ActiveCount(), 0);
}

}  // namespace
