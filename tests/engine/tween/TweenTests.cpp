/*
 * Checks how tweens play, loop, pause, end and hand their pool slots on. A test builds tweens on
 * the fixture's current manager, advances time with Run or Step, then compares written values,
 * callback counts and handle states. Step takes the game delta first and the real delta second,
 * and Run passes the same delta for both. Callbacks capture locals by reference, so those locals
 * have to outlive the steps that fire them. The last tests compare reused slots with fresh ones
 * and check that the pool stops growing.
 */
#include "TweenTestSupport.h"

#include "engine/core/Handle.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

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

// OutQuad gives 1 - (1 - t)², so at t = 0.5 the tween has covered 0.75 of the way to 10.
TEST_F(Tweens, DefaultEaseIsOutQuad) {
    Value x;
    tween::To(x.Get(), x.Set(), 10.f, 1.f);
    Run(1, 0.5f);
    EXPECT_FLOAT_EQ(x.v, 7.5f);
}

// Three steps of 0.2 s end 0.1 s past the delay. That leftover is played in the same step, so the
// value moves a tenth of the way from 5 to 10 and lands on 5.5.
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

// Restart jumps back to 0, Yoyo plays every second loop backwards, and Incremental starts a loop
// where the last one ended, so two loops reach 2. A step that lands on a loop boundary writes the
// end of the finished loop, hence 1 and not 0 after 1 s of Restart.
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
    // EndlessYoyo takes seven half-second steps, so three loops are done and the fourth, running
    // backwards, stands at 0.5.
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

// One step of 0.35 s covers three 0.1 s loops and leaves 0.05 s, half of the fourth. The step
// callback has to fire once per finished loop, and dropping the remainder would lose the 0.5.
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

// Kill(false) leaves the value where it stood and calls OnKill alone. Kill(true) first jumps to
// the end, with update, step and complete, and calls OnKill last.
TEST_P(Kills, CallInOrder) {
    const KillCase& c = GetParam();
    Value x;
    std::vector<std::string> calls;
    // OnKill reads t by reference, after it has been assigned. The expected entry is "kill" and
    // not "kill(active)", so the handle must already read dead inside OnKill.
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

// An endless tween has no last loop, so Complete ends the one in progress. After 1.5 s the second
// Yoyo loop is on its way from 1 back to 0, so the result is 0 and not the target 1.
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

// An index alone can't tell two tweens apart once the slot is reused. Calls through the old handle
// must do nothing, or the new tween would stop and b would miss its 0.5 at half time.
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

// The handle outlives the manager it came from, so reading or killing it afterwards must not reach
// into the destroyed manager.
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

// A dead link ends the tween on the next step with OnKill but no OnComplete. The setter must stay
// silent, since it may write to the very object that is gone.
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

// The first step uses up the delay and the next moves the value to 0.25. The time spent paused is
// not made up later, so one step after Play gives 0.5.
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

// Without auto-kill a finished tween stays active, so its handle can replay it. Restart writes the
// start value at once and runs the delay again. Goto counts from the end of the delay, writes
// without a step and leaves the tween paused; reaching the end through it counts as another
// completion.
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

// The start value goes out on creation, so the target doesn't show its old 3 during the delay.
TEST_F(Tweens, FromToWritesItsStartAtOnce) {
    Value x{3.f};
    tween::FromTo(x.Set(), 7.f, 8.f, 1.f).SetDelay(1.f);
    EXPECT_EQ(x.v, 7.f);
}

// Step has to cope with a list that changes while it runs. b's update kills victim before its
// turn, so late is never written, and the tween made when a completes waits for the following
// step, where 0.1 s takes it to 0.1.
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

// self kills itself in its first update and so never completes. finisher completes from its update
// and then calls Kill(true) from OnComplete, which must not complete it again; the one completion
// counted is its own.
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

// From 0 to 270 degrees the short way is 90 degrees backwards. Halfway that is -45, which turns
// the X axis to about (0.707, -0.707); the long way would pass 135 and give (-0.707, 0.707).
TEST_F(Tweens, QuaternionsTakeTheShortWay) {
    glm::quat q(1.f, 0.f, 0.f, 0.f);
    const glm::quat end = glm::angleAxis(glm::radians(270.f), glm::vec3(0.f, 0.f, 1.f));  // = -90 degrees
    tween::To([&] { return q; }, [&](glm::quat v) { q = v; }, end, 1.f).SetEase(Ease::Linear);
    Run(1, 0.5f);
    const glm::vec3 x = q * glm::vec3(1.f, 0.f, 0.f);
    EXPECT_NEAR(x.x, std::cos(glm::radians(-45.f)), 1e-4f);
    EXPECT_NEAR(x.y, std::sin(glm::radians(-45.f)), 1e-4f);
}

// Both setters write a whole vector, so each tween must replace just its own component of the
// current p. Writing back a vector kept from the start would undo the other axis.
TEST_F(Tweens, AxisTweensLeaveOtherComponentsToOthers) {
    glm::vec3 p(0.f);
    auto get = [&] { return p; };
    auto set = [&](glm::vec3 v) { p = v; };
    tween::ToAxis(get, set, engine::TweenAxis::X, 10.f, 1.f).SetEase(Ease::Linear);
    tween::ToAxis(get, set, engine::TweenAxis::Y, -4.f, 1.f).SetEase(Ease::Linear);
    Run(2, 0.5f);
    EXPECT_EQ(p, glm::vec3(10.f, -4.f, 0.f));
}

// Both eases pass their target on the way, which would push alpha above 1, so the value has to be
// clamped before it is set. The step of 0.0625 s is a power of two, so 16 of them add up to
// exactly 1 s and the tweens are finished when the final values are compared.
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

// A relative end is added to the start, so 5 and 2 give 7. Snapping rounds what is written: at
// 0.33 s, 3.3 becomes 3.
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

// good was made after bad, so it shows that the exception doesn't cut the step short for later
// tweens.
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

// A capture that starts a tween when it is destroyed: releasing a slot must leave the pool
// usable while the captures it held die.
struct StartsATweenWhenGone {
    // Null once moved from, so a capture counts and starts its tween once, however often the
    // callback is moved.
    int* gone;
    explicit StartsATweenWhenGone(int* counter) : gone(counter) {}
    StartsATweenWhenGone(StartsATweenWhenGone&& other) noexcept : gone(std::exchange(other.gone, nullptr)) {}
    StartsATweenWhenGone(const StartsATweenWhenGone&) = delete;
    StartsATweenWhenGone& operator=(const StartsATweenWhenGone&) = delete;
    StartsATweenWhenGone& operator=(StartsATweenWhenGone&&) = delete;
    ~StartsATweenWhenGone() {
        if (!gone) return;
        ++*gone;
        // Takes a slot from the current manager while the one holding this capture is being
        // released.
        tween::DelayedCall(5.f, [] {});
    }
    void operator()() const {}
};

// Every value a small fixed set of default tweens, made `copies` times, writes over 40 frames, in
// order, then how many are left; `slots` gets the slots they took.
std::vector<float> PlayProbe(engine::TweenManager& m, int copies, std::vector<std::uint32_t>& slots) {
    auto written = std::make_shared<std::vector<float>>();
    auto f = [written](float v) { written->push_back(v); };
    auto v2 = [written](glm::vec2 v) { written->insert(written->end(), {v.x, v.y}); };
    auto v3 = [written](glm::vec3 v) { written->insert(written->end(), {v.x, v.y, v.z}); };
    for (int copy = 0; copy < copies; ++copy) {
        slots.push_back(m.To([] { return 1.f; }, f, 3.f, 0.5f).Id().index);
        slots.push_back(m.To([] { return glm::vec2(1.f, 2.f); }, v2, glm::vec2(-1.f, 5.f), 0.7f).Id().index);
        engine::Sequence seq = m.NewSequence();
        slots.push_back(seq.Id().index);
        const Tween first = m.FromTo(v3, glm::vec3(0.f), glm::vec3(1.f, 2.f, 3.f), 0.3f);
        const Tween second = m.Fade([] { return 0.5f; }, f, 1.f, 0.4f);
        slots.insert(slots.end(), {first.Id().index, second.Id().index});
        seq.Append(first).AppendCallback([written] { written->push_back(-99.f); }).Append(second);
        const glm::vec3 points[] = {{1.f, 0.f, 0.f}, {1.f, 1.f, 0.f}};
        slots.push_back(m.Path([] { return glm::vec3(0.f); }, v3, points, 0.6f).Id().index);
        slots.push_back(m.Punch([] { return 2.f; }, f, 1.f, 0.5f).Id().index);
    }
    // 40 frames of 1/30 s make 1.33 s, well past the longest tween of 0.7 s. The real delta
    // differs, so a slot still set to the real clock would write other values.
    for (int frame = 0; frame < 40; ++frame) m.Step(1.f / 30.f, 1.f / 24.f);  // game clock
    written->push_back(static_cast<float>(m.ActiveCount()));  // all done and gone by now
    return *written;
}

// A slot that kept a loop count, ease or clock from its former tween would make the probe write
// different values. The probe therefore runs on a new manager and then on one whose slots were
// changed and released, and both lists must match.
TEST_F(Tweens, AReleasedSlotServesItsNextTweenAsANewOneWould) {
    std::vector<std::uint32_t> unused;
    std::vector<float> fresh;
    {
        engine::TweenManager other;
        fresh = PlayProbe(other, 6, unused);
    }
    ASSERT_FALSE(fresh.empty());

    // Slots left with every setting changed, lists filled and callbacks whose captures start tweens
    // as they die; killed mid-play, after finishing, before starting.
    int gone = 0;
    glm::vec3 sink3(0.f);
    float sink = 0.f;
    auto set3 = [&sink3](glm::vec3 v) { sink3 = v; };
    std::vector<std::uint32_t> used;
    auto dirty = [&](Tween t) {
        used.push_back(t.Id().index);
        t.SetOnStart(StartsATweenWhenGone(&gone))
            .SetOnUpdate(StartsATweenWhenGone(&gone))
            .SetOnStepComplete(StartsATweenWhenGone(&gone))
            .SetOnComplete(StartsATweenWhenGone(&gone))
            .SetOnKill(StartsATweenWhenGone(&gone));
        return t;
    };
    // The delay and three loops take 0.1 + 3 × 0.2 = 0.7 s, less than the 26 frames (0.87 s) run
    // below, and without auto-kill the finished tween keeps its slot until Kill.
    Tween finished = dirty(tween::To([] { return 1.f; }, [&sink](float v) { sink = v; }, 2.f, 0.2f))
                         .SetLoops(3, LoopType::Yoyo)
                         .SetEase(Ease::OutBack, 3.f, 0.f)
                         .SetSnapping()
                         .SetRelative()
                         .SetAutoKill(false)
                         .SetClock(TweenClock::Real);
    finished.SetDelay(0.1f);
    Tween midway = dirty(tween::ColorAlpha([] { return glm::vec4(0.5f); }, [](glm::vec4) {}, 0.f, 1.f))
                       .SetLoops(-1, LoopType::Incremental);
    engine::Sequence seq = tween::NewSequence();
    seq.Append(dirty(tween::To([] { return glm::vec3(0.f); }, set3, glm::vec3(4.f), 0.3f).SetRelative()))
        .AppendCallback(StartsATweenWhenGone(&gone))
        .Append(dirty(tween::Jump([] { return glm::vec3(0.f); }, set3, glm::vec3(1.f), 2.f, 3, 0.3f)))
        .SetLoops(2, LoopType::Yoyo)
        .SetEase(Ease::InCubic);
    used.push_back(seq.Id().index);
    const glm::vec3 points[] = {{2.f, 0.f, 0.f}, {2.f, 2.f, 0.f}, {0.f, 2.f, 0.f}};
    Tween path = dirty(tween::Path([] { return glm::vec3(0.f); }, set3, points, 0.5f, 4)).SetRelative();
    Tween punch = dirty(tween::Punch([] { return glm::vec2(0.f); }, [](glm::vec2) {}, glm::vec2(1.f), 0.5f, 3, 0.f));
    Tween call = dirty(tween::DelayedCall(0.5f, [] {}));
    Run(12, 1.f / 30.f);
    midway.Pause();
    Run(14, 1.f / 30.f);
    ASSERT_TRUE(finished.IsComplete());
    finished.Kill();
    midway.Kill();
    seq.Kill();
    path.Kill();
    punch.Kill();
    call.Kill();
    // Seven tweens with five captures each and one in the sequence callback make 36, so the bound
    // leaves some room.
    EXPECT_GT(gone, 20);
    Run(1, 1.f / 30.f);
    tween::KillAll();  // the delayed calls the dying captures started

    std::vector<std::uint32_t> reused;
    EXPECT_EQ(PlayProbe(manager, 6, reused), fresh);
    // Nearly every changed slot served a probe tween (the rest went to sequence callbacks, which
    // have no handle to ask).
    const auto served = std::count_if(used.begin(), used.end(), [&](std::uint32_t i) {
        return std::find(reused.begin(), reused.end(), i) != reused.end();
    });
    EXPECT_GE(served + 2, static_cast<std::ptrdiff_t>(used.size()));
    EXPECT_TRUE(warnings.empty());
}

// The first batch of 300 sizes the pool. Later frames start 300 tweens and finish them in one
// step, so the freed slots must cover the next frame and Capacity may not grow.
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
