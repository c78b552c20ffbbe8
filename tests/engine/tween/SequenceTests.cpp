#include "TweenTestSupport.h"

#include "engine/core/Handle.h"

#include <memory>
#include <utility>

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using tween_test::TweenTest;
namespace tween = engine::tween;

using Sequences = TweenTest;

TEST_F(Sequences, NoDriftAtJoints) {
    Value a, b;
    int completedOnStep = 0;
    int step = 0;
    Sequence seq = tween::NewSequence()
                       .Append(tween::To(a.Get(), a.Set(), 1.f, 0.25f).SetEase(Ease::Linear))
                       .Append(tween::To(b.Get(), b.Set(), 1.f, 0.25f).SetEase(Ease::Linear))
                       .SetOnComplete([&] { completedOnStep = step; });
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    for (step = 1; step <= 3; ++step) manager.Step(0.1f, 0.1f);
    EXPECT_EQ(a.v, 1.f);
    EXPECT_NEAR(b.v, 0.2f, 1e-5f);  // the 0.05 s left over from a went into b
    for (; step <= 5; ++step) manager.Step(0.1f, 0.1f);
    EXPECT_EQ(b.v, 1.f);
    EXPECT_EQ(completedOnStep, 5);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, InsertAndJoinRunInParallel) {
    Value a, b, c;
    Sequence seq = tween::NewSequence()
                       .Append(tween::To(a.Get(), a.Set(), 1.f, 0.5f).SetEase(Ease::Linear))
                       .Join(tween::To(b.Get(), b.Set(), 1.f, 0.5f).SetEase(Ease::Linear))
                       .Insert(0.25f, tween::To(c.Get(), c.Set(), 1.f, 0.5f).SetEase(Ease::Linear));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.75f);
    Run(1, 0.25f);
    EXPECT_FLOAT_EQ(a.v, 0.5f);
    EXPECT_FLOAT_EQ(b.v, 0.5f);
    EXPECT_EQ(c.writes, 0);
    Run(1, 0.25f);
    EXPECT_EQ(a.v, 1.f);
    EXPECT_FLOAT_EQ(c.v, 0.5f);
    Run(1, 0.25f);
    EXPECT_EQ(c.v, 1.f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, IntervalsAndCallbacksLandOnTheirTimes) {
    Value a;
    std::vector<std::pair<std::string, int>> calls;
    int step = 0;
    auto record = [&](const char* name) { return [&calls, &step, name] { calls.emplace_back(name, step); }; };
    tween::NewSequence()
        .AppendCallback(record("first"))
        .AppendInterval(0.5f)
        .AppendCallback(record("after interval"))
        .Append(tween::To(a.Get(), a.Set(), 1.f, 0.5f).SetOnStart(record("tween start")))
        .PrependInterval(0.25f)
        .InsertCallback(0.6f, record("inserted"))
        .SetOnComplete(record("complete"));
    for (step = 1; step <= 6; ++step) manager.Step(0.25f, 0.25f);
    const std::vector<std::pair<std::string, int>> expected = {
        {"first", 1}, {"inserted", 3}, {"after interval", 3}, {"tween start", 4}, {"complete", 5}};
    EXPECT_EQ(calls, expected);
}

TEST_F(Sequences, ItemsReadTheirStartWhenReached) {
    Value a, b;
    int started = 0;
    tween::NewSequence()
        .Append(tween::To(a.Get(), a.Set(), 1.f, 0.5f))
        .Append(tween::To(b.Get(), b.Set(), 1.f, 0.5f).SetEase(Ease::Linear).SetOnStart([&] { ++started; }));
    Run(1, 0.25f);
    EXPECT_EQ(started, 0);
    b.v = 3.f;
    Run(2, 0.25f);
    EXPECT_EQ(started, 1);
    EXPECT_FLOAT_EQ(b.v, 2.f);  // halfway from 3 to 1
}

TEST_F(Sequences, RestartLoopsRewindEveryItem) {
    // There and back again, forever: each loop starts from the values the first loop started from.
    Value p;
    tween::NewSequence()
        .Append(tween::To(p.Get(), p.Set(), 1.f, 0.5f).SetEase(Ease::Linear))
        .Append(tween::To(p.Get(), p.Set(), 0.f, 0.5f).SetEase(Ease::Linear))
        .SetLoops(-1);
    const std::vector<float> expected = {0.5f, 1.f, 0.5f, 0.f, 0.5f, 1.f, 0.5f, 0.f, 0.5f};
    for (float e : expected) {
        manager.Step(0.25f, 0.25f);
        EXPECT_FLOAT_EQ(p.v, e);
    }
}

TEST_F(Sequences, FiniteLoopsCountAndFinish) {
    Value restart, yoyo;
    int restartSteps = 0, yoyoSteps = 0, completes = 0;
    Sequence r = tween::NewSequence()
                     .Append(tween::To(restart.Get(), restart.Set(), 1.f, 0.5f).SetEase(Ease::Linear))
                     .SetLoops(3)
                     .SetOnStepComplete([&] { ++restartSteps; })
                     .SetOnComplete([&] { ++completes; });
    Sequence y = tween::NewSequence()
                     .Append(tween::To(yoyo.Get(), yoyo.Set(), 1.f, 0.5f).SetEase(Ease::Linear))
                     .SetLoops(2, LoopType::Yoyo)
                     .SetOnStepComplete([&] { ++yoyoSteps; })
                     .SetOnComplete([&] { ++completes; });
    Run(4, 0.25f);
    EXPECT_FALSE(y.IsActive());
    EXPECT_EQ(yoyo.v, 0.f);
    EXPECT_EQ(yoyoSteps, 2);
    EXPECT_TRUE(r.IsActive());
    EXPECT_FLOAT_EQ(restart.v, 1.f);
    Run(2, 0.25f);
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(restart.v, 1.f);
    EXPECT_EQ(restartSteps, 3);
    EXPECT_EQ(completes, 2);
}

TEST_F(Sequences, YoyoLoopsPlayTheTimelineBackwards) {
    glm::vec2 wings(0.f);
    Sequence seq = tween::NewSequence()
                       .Append(tween::To([&] { return wings.x; }, [&](float v) { wings.x = v; }, 30.f, 0.5f)
                                   .SetEase(Ease::Linear))
                       .Insert(0.f, tween::To([&] { return wings.y; }, [&](float v) { wings.y = v; }, -30.f, 0.5f)
                                        .SetEase(Ease::Linear));
    seq.SetLoops(-1, LoopType::Yoyo);
    Run(2, 0.25f);
    EXPECT_EQ(wings, glm::vec2(30.f, -30.f));
    Run(1, 0.25f);
    EXPECT_EQ(wings, glm::vec2(15.f, -15.f));
    Run(1, 0.25f);
    EXPECT_EQ(wings, glm::vec2(0.f, 0.f));
    Run(1, 0.25f);
    EXPECT_EQ(wings, glm::vec2(15.f, -15.f));
    EXPECT_TRUE(seq.IsPlaying());
}

TEST_F(Sequences, AYoyoMirrorsNestedRestartLoopsExactly) {
    // Going back over a nested sequence with restart loops must retrace every loop, not just rewind.
    Value v, w;
    Sequence inner = tween::NewSequence()
                         .Append(tween::To(v.Get(), v.Set(), 1.f, 0.25f).SetEase(Ease::InQuad))
                         .SetLoops(2);
    tween::NewSequence()
        .Append(inner)
        .Join(tween::To(w.Get(), w.Set(), 2.f, 0.5f).SetLoops(2, LoopType::Restart))
        .SetLoops(2, LoopType::Yoyo);
    constexpr int kSteps = 25;  // 0.04 s each: one way; joints at 0.25 are never hit exactly
    std::vector<std::pair<float, float>> there;
    for (int i = 0; i < kSteps; ++i) {
        manager.Step(0.04f, 0.04f);
        there.emplace_back(v.v, w.v);
    }
    for (int i = kSteps - 2; i >= 0; --i) {
        manager.Step(0.04f, 0.04f);
        EXPECT_NEAR(v.v, there[static_cast<std::size_t>(i)].first, 1e-4f) << "step back " << i;
        EXPECT_NEAR(w.v, there[static_cast<std::size_t>(i)].second, 1e-4f) << "step back " << i;
    }
}

TEST_F(Sequences, CallbacksFireInBothDirectionsOfAYoyo) {
    int calls = 0;
    tween::NewSequence().AppendInterval(0.5f).InsertCallback(0.25f, [&] { ++calls; }).SetLoops(2, LoopType::Yoyo);
    Run(2, 0.2f);
    EXPECT_EQ(calls, 1);
    Run(3, 0.2f);
    EXPECT_EQ(calls, 2);
}

TEST_F(Sequences, LoopingItemsEndWhereTheirLoopsSay) {
    // Fade in, ten strokes back and forth (five pulses), fade out.
    Value alpha, scale{1.f};
    Sequence seq = tween::NewSequence()
                       .Append(tween::FromTo(alpha.Set(), 0.f, 1.f, 0.25f))
                       .Append(tween::To(scale.Get(), scale.Set(), 0.85f, 0.5f).SetLoops(10, LoopType::Yoyo))
                       .Append(tween::To(alpha.Get(), alpha.Set(), 0.f, 0.25f));
    EXPECT_FLOAT_EQ(seq.Duration(), 5.5f);
    Run(3, 0.25f);
    EXPECT_FLOAT_EQ(scale.v, 0.85f);
    Run(19, 0.25f);
    EXPECT_EQ(scale.v, 1.f);
    EXPECT_EQ(alpha.v, 0.f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, NestedSequencesAndPrepend) {
    Value a, b, c;
    Sequence inner = tween::NewSequence()
                         .Append(tween::To(a.Get(), a.Set(), 1.f, 0.25f).SetEase(Ease::Linear))
                         .Append(tween::To(b.Get(), b.Set(), 1.f, 0.25f).SetEase(Ease::Linear));
    Sequence outer = tween::NewSequence().Append(inner).Prepend(tween::To(c.Get(), c.Set(), 1.f, 0.5f));
    EXPECT_FLOAT_EQ(outer.Duration(), 1.f);
    Run(2, 0.25f);
    EXPECT_EQ(c.v, 1.f);
    EXPECT_EQ(a.writes, 0);
    Run(1, 0.25f);
    EXPECT_EQ(a.v, 1.f);
    Run(1, 0.25f);
    EXPECT_EQ(b.v, 1.f);
    EXPECT_FALSE(outer.IsActive());
}

TEST_F(Sequences, SequenceEaseWarpsItsTimeline) {
    Value a;
    tween::NewSequence().Append(tween::To(a.Get(), a.Set(), 1.f, 1.f).SetEase(Ease::Linear)).SetEase(Ease::InQuad);
    Run(1, 0.5f);
    EXPECT_FLOAT_EQ(a.v, 0.25f);
}

TEST_F(Sequences, KillingASequenceKillsItsItems) {
    Value a;
    std::vector<std::string> kills;
    Tween item = tween::To(a.Get(), a.Set(), 1.f, 1.f).SetOnKill([&] { kills.emplace_back("item"); });
    Sequence seq = tween::NewSequence().Append(item).SetOnKill([&] { kills.emplace_back("sequence"); });
    EXPECT_EQ(manager.ActiveCount(), 1);  // the item counts as part of the sequence
    Run(1, 0.25f);
    item.Kill();  // items are driven by their sequence: ignored
    EXPECT_TRUE(item.IsActive());
    EXPECT_TRUE(item.IsPlaying());
    seq.Kill();
    EXPECT_FALSE(item.IsActive());
    EXPECT_EQ(kills, (std::vector<std::string>{"item", "sequence"}));
    EXPECT_FALSE(warnings.empty());
}

TEST_F(Sequences, CompletingRunsWhatItSkips) {
    // Fade out, swap the picture, fade back in.
    Value alpha{1.f};
    int picture = 0;
    int completes = 0;
    Sequence seq = tween::NewSequence()
                       .Append(tween::To(alpha.Get(), alpha.Set(), 0.f, 0.5f))
                       .AppendCallback([&] { picture = 1; })
                       .Append(tween::To(alpha.Get(), alpha.Set(), 1.f, 0.5f))
                       .SetOnComplete([&] { ++completes; });
    Run(1, 0.1f);
    seq.Kill(true);
    EXPECT_EQ(picture, 1);
    EXPECT_EQ(alpha.v, 1.f);
    EXPECT_EQ(completes, 1);
}

TEST_F(Sequences, RefuseChangesOnceStartedOrForeignItems) {
    Value a, b;
    Tween running = tween::To(a.Get(), a.Set(), 1.f, 1.f);
    Sequence seq = tween::NewSequence().AppendInterval(1.f);
    Sequence other = tween::NewSequence();
    Tween owned = tween::To(b.Get(), b.Set(), 1.f, 0.5f);
    other.Append(owned);
    Run(1, 0.1f);
    seq.Append(tween::To(b.Get(), b.Set(), 1.f, 1.f));  // seq has started
    EXPECT_FLOAT_EQ(seq.Duration(), 1.f);
    Sequence fresh = tween::NewSequence();
    fresh.Append(running).Append(owned).Append(fresh);
    EXPECT_FLOAT_EQ(fresh.Duration(), 0.f);
    EXPECT_TRUE(running.IsActive());
    EXPECT_GE(warnings.size(), 4u);
}

TEST_F(Sequences, AnItemWhoseTargetDiedIsLeftAlone) {
    auto target = std::make_unique<engine::Object>();
    Value a, b;
    int completes = 0;
    tween::NewSequence()
        .Append(tween::To(a.Get(), a.Set(), 1.f, 0.5f).SetLink(target.get()))
        .Join(tween::To(b.Get(), b.Set(), 1.f, 0.5f))
        .SetLoops(2)
        .SetOnComplete([&] { ++completes; });
    Run(1, 0.25f);
    const int writes = a.writes;
    target.reset();
    Run(3, 0.25f);  // across the restart, which rewinds every item
    EXPECT_EQ(a.writes, writes);
    EXPECT_EQ(b.v, 1.f);
    EXPECT_EQ(completes, 1);
}

}  // namespace
