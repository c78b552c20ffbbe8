/*
 * Checks how sequences place tweens, intervals and callbacks on one timeline, and how they loop,
 * nest, complete and die. The direct tests build a chain with the tween:: functions, advance the
 * fixture's manager by fixed steps and compare the values written with times worked out by hand.
 * Callbacks capture locals by reference, so a test can tell on which step something fired. The
 * parameterized tests at the end work differently: PlayItems runs a busy scene in a manager of its
 * own and returns a text trace, and two such traces, frame caches on and off, must match line for
 * line.
 */
#include "TweenTestSupport.h"

#include "engine/core/FrameCaches.h"
#include "engine/core/Handle.h"
#include "engine/core/Random.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
    // step is captured by reference and doubles as the loop counter, so completedOnStep receives
    // the number of the step being played when the callback fires.
    Sequence seq = tween::NewSequence()
                       .Append(tween::To(a.Get(), a.Set(), 1.f, 0.25f).SetEase(Ease::Linear))
                       .Append(tween::To(b.Get(), b.Set(), 1.f, 0.25f).SetEase(Ease::Linear))
                       .SetOnComplete([&] { completedOnStep = step; });
    EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
    for (step = 1; step <= 3; ++step) manager.Step(0.1f, 0.1f);
    EXPECT_EQ(a.v, 1.f);
    EXPECT_NEAR(b.v, 0.2f, 1e-5f);  // the 0.05 s left over from a went into b
    // step is 4 here, left so by the first loop, so this plays steps 4 and 5 and the numbering
    // stays continuous.
    for (; step <= 5; ++step) manager.Step(0.1f, 0.1f);
    EXPECT_EQ(b.v, 1.f);
    EXPECT_EQ(completedOnStep, 5);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, InsertAndJoinRunInParallel) {
    Value a, b, c;
    // Join starts b together with a at 0, while Insert takes a time on the sequence's own
    // timeline. The length is the latest end, 0.25 + 0.5 = 0.75, not the sum of the three
    // durations.
    Sequence seq = tween::NewSequence()
                       .Append(tween::To(a.Get(), a.Set(), 1.f, 0.5f).SetEase(Ease::Linear))
                       .Join(tween::To(b.Get(), b.Set(), 1.f, 0.5f).SetEase(Ease::Linear))
                       .Insert(0.25f, tween::To(c.Get(), c.Set(), 1.f, 0.5f).SetEase(Ease::Linear));
    EXPECT_FLOAT_EQ(seq.Duration(), 0.75f);
    Run(1, 0.25f);
    EXPECT_FLOAT_EQ(a.v, 0.5f);
    EXPECT_FLOAT_EQ(b.v, 0.5f);
    // The time is now exactly c's start. An item is not written until time moves past its start,
    // so the setter must not have run yet.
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
    // The returned callback keeps name by value but reads step when it fires, so each entry pairs
    // a name with the step that triggered it.
    auto record = [&](const char* name) { return [&calls, &step, name] { calls.emplace_back(name, step); }; };
    // The order of the calls matters. PrependInterval shifts what is already there by 0.25, so
    // "first" moves to 0.25, "after interval" to 0.75 and the tween to 0.75 through 1.25. The
    // callback at 0.6 is inserted afterwards and is not shifted.
    tween::NewSequence()
        .AppendCallback(record("first"))
        .AppendInterval(0.5f)
        .AppendCallback(record("after interval"))
        .Append(tween::To(a.Get(), a.Set(), 1.f, 0.5f).SetOnStart(record("tween start")))
        .PrependInterval(0.25f)
        .InsertCallback(0.6f, record("inserted"))
        .SetOnComplete(record("complete"));
    for (step = 1; step <= 6; ++step) manager.Step(0.25f, 0.25f);
    // With 0.25 s steps, step 3 covers 0.5 to 0.75 and fires the callback at 0.6 before the one at
    // 0.75. The tween also begins at 0.75, but its start is reported on step 4, the first to move
    // into it. The sequence ends at 1.25 on step 5, and the sixth step must add nothing.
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
    // Changing b before its turn tells a start read on arrival from one read at creation. At 0.75
    // s b is halfway, 3 + (1 - 3) * 0.5 = 2; a start read at creation would not give that.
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
    // One loop lasts 1 s, or four steps, so the list covers two loops and the first step of a
    // third. The second item must start from 1 in each loop, which is where the first item leaves
    // the value.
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
    // Four steps make 1 s: both 0.5 s strokes of y, but only two of the three loops of r.
    Run(4, 0.25f);
    EXPECT_FALSE(y.IsActive());
    EXPECT_EQ(yoyo.v, 0.f);
    EXPECT_EQ(yoyoSteps, 2);
    EXPECT_TRUE(r.IsActive());
    // At 1 s r stands on the joint between its second and third loop. The value stays at the end
    // of the finished loop and goes back only when time moves on.
    EXPECT_FLOAT_EQ(restart.v, 1.f);
    Run(2, 0.25f);
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(restart.v, 1.f);
    // The last loop counts as a step too, so three loops give three step callbacks besides the
    // single completion.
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
    // Loops can still be set through the handle here because the sequence has not been stepped
    // yet.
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

// One way takes 1 s: inner fills the first half with two 0.25 s loops and w plays two 0.5 s loops
// beside it. At 0.28 s v is 0.03 s into its second loop, at (0.03 / 0.25)² = 0.0144. On the way
// back, at 1.72 s, it must show that value again, which needs the right loop as well as the right
// time within it.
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
    // there[i] holds the values at (i + 1) * 0.04 s. The first step back reaches 1.04 s, which
    // mirrors to 0.96 s, the entry at index 23 or kSteps - 2. Index 24 is the turning point itself
    // and is not visited again.
    for (int i = kSteps - 2; i >= 0; --i) {
        manager.Step(0.04f, 0.04f);
        EXPECT_NEAR(v.v, there[static_cast<std::size_t>(i)].first, 1e-4f) << "step back " << i;
        EXPECT_NEAR(w.v, there[static_cast<std::size_t>(i)].second, 1e-4f) << "step back " << i;
    }
}

TEST_F(Sequences, CallbacksFireInBothDirectionsOfAYoyo) {
    int calls = 0;
    // The callback at 0.25 s is passed going forward on the second step, between 0.2 and 0.4. On
    // the way back it lies at 0.75 s of total time, between the steps to 0.6 and 0.8, so the last
    // three steps add one more call.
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
    // A looping item takes up the time of all its loops: 0.25 + 10 * 0.5 + 0.25 = 5.5.
    EXPECT_FLOAT_EQ(seq.Duration(), 5.5f);
    Run(3, 0.25f);
    EXPECT_FLOAT_EQ(scale.v, 0.85f);
    Run(19, 0.25f);
    // Ten strokes are an even number, so the scale ends where it began, at 1, and not at its
    // target of 0.85.
    EXPECT_EQ(scale.v, 1.f);
    EXPECT_EQ(alpha.v, 0.f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, NestedSequencesAndPrepend) {
    Value a, b, c;
    Sequence inner = tween::NewSequence()
                         .Append(tween::To(a.Get(), a.Set(), 1.f, 0.25f).SetEase(Ease::Linear))
                         .Append(tween::To(b.Get(), b.Set(), 1.f, 0.25f).SetEase(Ease::Linear));
    // Prepend moves the nested sequence back by c's 0.5 s, so a plays from 0.5 to 0.75 and b from
    // 0.75 to 1. That is why a has no writes after two steps.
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
    // The sequence's ease bends the time handed to its items: halfway through, InQuad gives 0.5² =
    // 0.25, and the linear item shows that directly.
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
    // The items' kill callbacks run before the sequence's own.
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
    // Completing at 0.1 s must still pass through the rest of the timeline. Jumping straight to
    // the end values would leave alpha at 1 but never swap the picture.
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
    // This must come before the step below, since a sequence takes no more items once it has
    // started.
    other.Append(owned);
    Run(1, 0.1f);
    seq.Append(tween::To(b.Get(), b.Set(), 1.f, 1.f));  // seq has started
    EXPECT_FLOAT_EQ(seq.Duration(), 1.f);
    Sequence fresh = tween::NewSequence();
    // Three refusals in a row: a tween already playing alone, one that belongs to other, and the
    // sequence itself. Together with the late append to seq they account for the four warnings,
    // and a refused append must leave the duration unchanged.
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
    // Only a is linked to the target. Its setter must not be called again, not even by the rewind
    // at 0.5 s, while b and the sequence's loops carry on to completion at 1 s.
    target.reset();
    Run(3, 0.25f);  // across the restart, which rewinds every item
    EXPECT_EQ(a.writes, writes);
    EXPECT_EQ(b.v, 1.f);
    EXPECT_EQ(completes, 1);
}

// Value items inside their loop are stepped inline, off with the frame caches (every item then
// goes through the general forward step). Each case plays the same seeded frames with the caches on
// and off; every value written (hex floats, in order), every callback and what the handles report
// after each frame must come out the same.
enum class SeqAct { None, Kill, KillCompleting, Complete, Restart, Goto, Pause, KillAll, DestroyLink, Throw, Create };

// act runs once, from inside the colour setter, so it hits the sequence while one of its own items
// is being stepped.
struct ItemCase {
    const char* name;
    SeqAct act = SeqAct::None;
    int atWrite = 40;  // the n-th write of the floating text's colour
};

// Hexadecimal output shows a float exactly, so two values that differ only in the last bit give
// different lines, which rounded decimals could hide.
std::string Hex(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
    return text;
}

// A setter noting each value it is given.
template <glm::length_t N>
auto Noting(std::vector<std::string>& trace, const char* who) {
    // The setter keeps a reference to trace and only the pointer to the name, so both must still
    // exist whenever it is called.
    return [&trace, who](glm::vec<N, float> v) {
        std::string line = who;
        for (int i = 0; i < N; ++i) line += " " + Hex(v[i]);
        trace.push_back(std::move(line));
    };
}

// Plays one case and returns its trace. Both runs must see the same inputs, so the random seed,
// the manager and the scene are set up afresh on each call.
std::vector<std::string> PlayItems(const ItemCase& c, bool cachesOn) {
    std::optional<engine::ScopedFrameCachesOff> off;
    // Emplacing the object switches the caches off until the function returns. It is declared
    // before the manager and so outlives it.
    if (!cachesOn) off.emplace();
    engine::Random::Seed(0x5e9);
    engine::TweenManager m;
    std::vector<std::string> trace;
    auto note = [&trace](std::string line) { trace.push_back(std::move(line)); };
    auto target = std::make_unique<engine::Object>();
    int colourWrites = 0;
    Sequence text, sprite, looping;
    auto act = [&] {
        switch (c.act) {
            case SeqAct::None: break;
            case SeqAct::Kill: text.Kill(); break;
            case SeqAct::KillCompleting: text.Kill(true); break;
            case SeqAct::Complete: text.Complete(); break;
            case SeqAct::Restart: text.Restart(); break;
            case SeqAct::Goto: text.Goto(0.4f, true); break;
            case SeqAct::Pause: text.Pause(); break;
            case SeqAct::KillAll: m.KillAll(true); break;
            // The target is linked to the position item, so the neighbour loses it while the
            // colour item is still inside its own setter.
            case SeqAct::DestroyLink: target.reset(); break;
            // Nothing around m.Step below catches this, so the test relies on the exception not
            // leaving the step. What the sequences do afterwards is part of the comparison.
            case SeqAct::Throw: throw std::runtime_error("setter failed");
            case SeqAct::Create: m.To([] { return 0.f; }, [&note](float v) { note("new " + Hex(v)); }, 1.f, 0.2f); break;
        }
    };
    // A floating text: a fading colour and a rising position, started together.
    glm::vec4 colour(1.f, 0.5f, 0.25f, 1.f);
    glm::vec3 position(0.f, 2.f, -1.f);
    text = m.NewSequence();
    text.Append(m.ColorAlpha([&colour] { return colour; },
                             [&](glm::vec4 v) {
                                 colour = v;
                                 Noting<4>(trace, "colour")(v);
                                 // The write is stored and noted before act runs, so the trace
                                 // shows the trigger ahead of its effects. The counter is raised
                                 // first and compared for equality: if act itself causes another
                                 // colour write, that is number 41 and does not set it off again.
                                 if (++colourWrites == c.atWrite) act();
                             },
                             0.f, 0.9f)
                    .SetEase(Ease::InCubic))
        .Insert(0.f, m.ToAxis([&position] { return position; },
                              [&](glm::vec3 v) {
                                  position = v;
                                  Noting<3>(trace, "position")(v);
                              },
                              engine::TweenAxis::Y, 5.f, 0.9f)
                         .SetLink(target.get()))
        .SetLoops(4, LoopType::Yoyo)
        .SetOnUpdate([&note] { note("text update"); })
        .SetOnComplete([&note] { note("text complete"); });
    // Money flying to the wallet: grow, move, shrink, one after another, the sequence eased.
    sprite = m.NewSequence();
    // One loop lasts 0.35 + 0.5 + 0.2 = 1.05 s before easing. The getters return constants, so no
    // loop depends on what an earlier one wrote.
    sprite.Append(m.FromTo(Noting<3>(trace, "scale"), glm::vec3(0.f), glm::vec3(1.f), 0.35f))
        .Append(m.To([] { return glm::vec2(3.f, -4.f); }, Noting<2>(trace, "move"), glm::vec2(-7.f, 9.f), 0.5f).SetSnapping())
        .AppendCallback([&note] { note("sprite callback"); })
        .Append(m.To([] { return glm::vec3(1.f); }, Noting<3>(trace, "shrink"), glm::vec3(0.f), 0.2f).SetEase(Ease::OutBack))
        .SetEase(Ease::InOutQuad)
        .SetLoops(3, LoopType::Restart);
    // Items with loops and callbacks of their own, a nested sequence, endless restarts.
    Sequence inner = m.NewSequence();
    inner.Append(m.To([] { return 1.f; }, [&note](float v) { note("inner " + Hex(v)); }, 2.f, 0.3f).SetRelative());
    looping = m.NewSequence();
    // The bounce lasts 3 * 0.2 = 0.6 s with the shorter fade beside it, inner follows until 0.9,
    // and the two grow loops end at 1.4, where the endless restart begins again.
    looping
        .Append(m.To([] { return 0.f; }, [&note](float v) { note("bounce " + Hex(v)); }, 1.f, 0.2f)
                    .SetLoops(3, LoopType::Yoyo)
                    .SetOnUpdate([&note] { note("bounce update"); })
                    .SetOnStepComplete([&note] { note("bounce step"); }))
        .Join(m.Fade([] { return 0.2f; }, [&note](float v) { note("fade " + Hex(v)); }, 1.f, 0.5f).SetEase(Ease::OutElastic))
        .Append(inner)
        .Append(m.To([] { return 1.f; }, [&note](float v) { note("grow " + Hex(v)); }, 4.f, 0.25f)
                    .SetLoops(2, LoopType::Incremental))
        .SetLoops(-1, LoopType::Restart);
    for (int frame = 0; frame < 200; ++frame) {
        const int kind = engine::Random::Range(0, 20);
        // Mixes ordinary frames with a zero step, a tiny one and a 0.45 s jump that can cross
        // several joints at once. From 0.5 in looping, for example, the jump lands at 0.95: it
        // ends the bounce, plays the whole of inner and enters the first grow loop.
        const float dt = kind == 0 ? 0.f : kind == 1 ? 0.45f : kind == 2 ? 1e-6f : engine::Random::Range(0.01f, 0.04f);
        m.Step(dt, dt);
        // Resumes the sequence that the Pause case stopped, so the frames after it are compared in
        // motion as well. The call is made in every case, which keeps the frame loop the same for
        // all.
        if (frame == 120) text.Play();
        // The state of the handles goes into the trace too, so a difference in time or loop count
        // shows up even on a frame without writes.
        note("frame " + std::to_string(frame) + " text " + Hex(text.Elapsed()) + " " + std::to_string(text.CompletedLoops()) +
             (text.IsPlaying() ? " playing" : "") + " sprite " + Hex(sprite.Elapsed()) + " looping " +
             Hex(looping.Elapsed()) + " " + std::to_string(looping.CompletedLoops()));
    }
    return trace;
}

class SequenceItems : public TweenTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(SequenceItems, PlayTheSameWithTheFrameCachesOff) {
    const std::vector<std::string> on = PlayItems(GetParam(), true);
    const std::vector<std::string> off = PlayItems(GetParam(), false);
    // The frame notes alone give 200 lines, so more than 400 means that items and callbacks really
    // ran. Two nearly empty traces would match without proving anything.
    ASSERT_GT(off.size(), 400u);
    const std::size_t n = std::min(on.size(), off.size());
    std::size_t first = 0;
    while (first < n && on[first] == off[first]) ++first;
    // Equal lines up to n are not enough, because one trace may simply be longer; first then
    // equals n and the shorter side prints as (end). Only the first difference is reported, since
    // later ones tend to follow from it.
    if (first < n || on.size() != off.size()) {
        ADD_FAILURE() << "first difference at line " << first << ":\n  on:  " << (first < on.size() ? on[first] : "(end)")
                      << "\n  off: " << (first < off.size() ? off[first] : "(end)");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, SequenceItems,
    ::testing::Values(
        ItemCase{.name = "Plain"},
        ItemCase{.name = "ItemKillsItsSequence", .act = SeqAct::Kill},
        ItemCase{.name = "ItemKillsItsSequenceCompleting", .act = SeqAct::KillCompleting},
        ItemCase{.name = "ItemCompletesItsSequence", .act = SeqAct::Complete},
        ItemCase{.name = "ItemRestartsItsSequence", .act = SeqAct::Restart},
        ItemCase{.name = "ItemSendsItsSequenceToATime", .act = SeqAct::Goto},
        ItemCase{.name = "ItemPausesItsSequence", .act = SeqAct::Pause},
        ItemCase{.name = "ItemKillsEverything", .act = SeqAct::KillAll},
        ItemCase{.name = "ItemDestroysItsNeighboursTarget", .act = SeqAct::DestroyLink},
        ItemCase{.name = "ItemThrows", .act = SeqAct::Throw},
        ItemCase{.name = "ItemCreatesATween", .act = SeqAct::Create}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

}  // namespace
