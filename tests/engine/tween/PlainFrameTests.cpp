// Float tweens take most frames from a small record instead of their slot. Each case here plays
// the same seeded stretch of frames twice: once as is, and once with an empty OnUpdate callback,
// which keeps every frame on the general path. Everything observable (each value written, in order
// across tweens, the callbacks, what the handles report after each frame) must come out the same.
#include "TweenTestSupport.h"

#include "engine/core/Handle.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using tween_test::TweenTest;

// Things a case can do to the running tweens, either from inside the setter or between two frames.
// Playthrough::Do carries them out; PlayComponents handles a subset and ignores the rest.
enum class Act {
    None,
    ReadTime,
    Kill,
    KillCompleting,
    Complete,
    Restart,
    Goto,
    Pause,
    ChangeEase,
    AddUpdate,
    AddStepComplete,
    ChangeLoops,
    Throw,
    KillNeighbour,
    KillAll,
    Create,
    DestroyLink,
};

// A trigger inside the setter: the n-th write, (kAtLoopEnd) the first write of an end value, or
// (kAfterLoopEnd) the first write that follows one in the same frame: the new loop's first value.
constexpr int kAtLoopEnd = -1;
// Both markers are negative so that they can't be mistaken for a write number, which counts from
// 1.
constexpr int kAfterLoopEnd = -2;

// The cases use designated initialisers, so a new field must keep to the declaration order they
// follow. The name becomes the test's suffix and has to be unique and made of letters, digits or
// underscores.
struct PlainFrameCase {
    const char* name;
    Ease ease = Ease::OutQuad;
    int loops = -1;
    LoopType type = LoopType::Yoyo;
    bool fade = false;
    bool snapping = false;
    bool relative = false;
    bool realClock = false;
    float delay = 0.f;
    bool stepComplete = false;
    bool link = false;
    Act inSetter = Act::None;
    // Zero never matches, because the write counter is raised before it is compared.
    int atWrite = 0;
    Act between = Act::None;  // between two frames
    int atFrame = 0;
};

// Hexadecimal notation shows a float exactly, so two values that differ in just the last bit give
// different trace lines. It also tells -0 from 0.
std::string Hex(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(v));
    return text;
}

struct Played {
    std::vector<std::string> trace;
    std::uint64_t slotSteps = 0;
    int frames = 0;
};

// Runs one scenario from start to finish and logs what can be seen of it. The lambdas capture
// this, so the object must stay in place while its manager steps, and one instance is good for one
// Play call.
class Playthrough {
public:
    Playthrough(const PlainFrameCase& c, bool general) : c_(c), general_(general) {}

    Played Play() {
        // Both runs must draw the same frame lengths. A draw made in only one of them would shift
        // the later steps and make the traces differ for no real reason.
        engine::Random::Seed(0x5eed);
        if (c_.link) target_ = std::make_unique<engine::Object>();
        const float end = 3.f;
        auto get = [this] { return x_; };
        auto set = [this](float v) { Write('x', x_, v); };
        tween_ = c_.fade ? manager_.Fade(get, set, 1.f, 0.25f) : manager_.To(get, set, end, 0.25f);
        tween_.SetEase(c_.ease)
            .SetLoops(c_.loops, c_.type)
            .SetSnapping(c_.snapping)
            .SetRelative(c_.relative)
            .SetDelay(c_.delay)
            .SetOnStart([this] { Note("start"); })
            .SetOnComplete([this] { Note("complete"); })
            .SetOnKill([this] { Note("kill"); });
        // A tween on the real clock keeps moving through frames 120 to 139, where only the game
        // time handed to Step is zero.
        if (c_.realClock) tween_.SetClock(engine::TweenClock::Real);
        if (c_.stepComplete) tween_.SetOnStepComplete([this] { Note("step"); });
        if (c_.link) tween_.SetLink(target_.get());
        // The second tween logs into the same trace, so a change in the order of writes between
        // the two tweens shows up too. Its 0.4 s loop is out of step with the first tween's 0.25
        // s.
        neighbour_ = manager_.To([this] { return y_; }, [this](float v) { Write('y', y_, v); }, 1.f, 0.4f)
                         .SetEase(Ease::Linear)
                         .SetLoops(-1, LoopType::Restart);
        // This is the only difference in setup between the two runs. The callback does nothing and
        // logs nothing, so it leaves no mark in the trace.
        if (general_) {
            tween_.SetOnUpdate([] {});
            neighbour_.SetOnUpdate([] {});
        }
        Played out;
        for (int frame = 0; frame < 240; ++frame) {
            frame_ = frame;
            // Mostly frame-sized steps of varying length; now and then none, a tiny one or one
            // spanning several loops; game time stands still for a stretch (time scale 0).
            const int kind = engine::Random::Range(0, 20);
            // A step of 0.6 s covers 2.4 loops of the first tween and 1.5 of its neighbour, so one
            // Step has to cross several loop ends.
            const float dt = kind == 0 ? 0.f : kind == 1 ? 0.6f : kind == 2 ? 1e-6f : engine::Random::Range(0.01f, 0.03f);
            const bool stopped = frame >= 120 && frame < 140;
            manager_.Step(stopped ? 0.f : dt, dt);
            // The handle is queried even after its tween was killed or ran out, so what a dead
            // handle reports is compared as well.
            Note("frame " + std::to_string(frame) + " elapsed " + Hex(tween_.Elapsed()) + " loops " +
                 std::to_string(tween_.CompletedLoops()) + (tween_.IsActive() ? " active" : "") +
                 (tween_.IsPlaying() ? " playing" : "") + (tween_.IsComplete() ? " complete" : "") + " y loops " +
                 std::to_string(neighbour_.CompletedLoops()));
            // Runs after the frame's line was logged, so the handle's changed state first appears
            // in the line of the next frame.
            if (frame == c_.atFrame) Do(c_.between);
            // Resumes the tween in the pause cases, so that carrying on after a pause is compared
            // too. The other cases make the same call in both runs.
            if (frame == 200) tween_.Play();
        }
        out.trace = std::move(trace_);
        out.slotSteps = manager_.SlotSteps();
        return out;
    }

private:
    void Note(std::string line) { trace_.push_back(std::move(line)); }

    // Stores and logs the value before any action runs, so an action that reads or changes the
    // tween finds the write already done. Only writes of the first tween are counted and can set
    // off the case's action.
    void Write(char who, float& into, float v) {
        into = v;
        Note(std::string(1, who) + " " + Hex(v));
        if (who != 'x') return;
        ++writes_;
        // Loop ends are recognised by exact value, such as the end value 3 or the start 0.5 that a
        // yoyo returns to. The first write is excluded because it may still be the start value.
        const bool atEnd = writes_ > 1 && (v == 3.f || v == 1.f || v == 0.f || v == 0.5f);
        // True when a step crosses a loop end: the end value was written earlier in this frame,
        // and this write already belongs to the next loop.
        const bool afterEnd = !atEnd && endFrame_ == frame_;
        if (atEnd) endFrame_ = frame_;
        const bool fire = c_.atWrite == kAtLoopEnd ? atEnd : c_.atWrite == kAfterLoopEnd ? afterEnd : writes_ == c_.atWrite;
        if (!triggered_ && fire) {
            // Set before the action runs, because completing or moving the tween may write through
            // this same setter again, and that nested write must not fire the action a second
            // time.
            triggered_ = true;
            // The test searches the trace for this line to make sure the action really happened.
            Note("trigger");
            Do(c_.inSetter);
        }
    }

    // Called from within the setter, and so in the middle of a manager step, or between two steps.
    // The same action can therefore take a different route through the manager depending on the
    // caller.
    void Do(Act act) {
        switch (act) {
            case Act::None: break;
            case Act::ReadTime:
                Note("read " + Hex(tween_.Elapsed()) + " " + std::to_string(tween_.CompletedLoops()));
                break;
            case Act::Kill: tween_.Kill(); break;
            case Act::KillCompleting: tween_.Kill(true); break;
            case Act::Complete: tween_.Complete(); break;
            case Act::Restart: tween_.Restart(); break;
            // The time of 0.3 s is longer than one 0.25 s loop, so the target doesn't fit within a
            // single loop.
            case Act::Goto: tween_.Goto(0.3f, true); break;
            case Act::Pause: tween_.Pause(); break;
            case Act::ChangeEase: tween_.SetEase(Ease::InOutBack); break;
            case Act::AddUpdate: tween_.SetOnUpdate([this] { Note("update"); }); break;
            case Act::AddStepComplete: tween_.SetOnStepComplete([this] { Note("step"); }); break;
            // Turns an endless yoyo into seven restarting loops while it plays, so both the loop
            // type and the remaining count change.
            case Act::ChangeLoops: tween_.SetLoops(7, LoopType::Restart); break;
            // Nothing in Play catches this, so the case passes only if Step keeps the exception
            // from escaping. For that reason it suits the setter, not the slot between frames.
            case Act::Throw: throw std::runtime_error("setter failed");
            case Act::KillNeighbour: neighbour_.Kill(); break;
            case Act::KillAll: manager_.KillAll(true); break;
            case Act::Create:
                // Adds a tween while the manager is stepping. Its writes enter the shared trace,
                // which pins down the frame in which it starts and its place among the others. It
                // gets no update callback in either run.
                manager_.To([this] { return z_; }, [this](float v) { Write('z', z_, v); }, 1.f, 0.1f).SetLoops(3);
                break;
            // Destroys the linked object without touching the tween, leaving the manager to
            // notice. Without a link the pointer is already empty and this does nothing.
            case Act::DestroyLink: target_.reset(); break;
        }
    }

    // Held by reference, so the case must outlive the playthrough. The test parameter does.
    const PlainFrameCase& c_;
    const bool general_;
    engine::TweenManager manager_;
    std::unique_ptr<engine::Object> target_;
    Tween tween_;
    Tween neighbour_;
    float x_ = 0.5f, y_ = 0.f, z_ = 0.f;
    int writes_ = 0;
    int frame_ = -1;
    // Differs from the initial frame number of -1, so no write can look like one that follows a
    // loop end before an end value was seen.
    int endFrame_ = -2;
    bool triggered_ = false;
    std::vector<std::string> trace_;
};

class PlainFrames : public TweenTest, public ::testing::WithParamInterface<PlainFrameCase> {};

// Plays the case both ways and reports the first trace line that differs, with the line before it
// for context. A plain comparison would print two very long lists instead.
TEST_P(PlainFrames, PlayExactlyAsTheGeneralPath) {
    const Played fast = Playthrough(GetParam(), false).Play();
    const Played general = Playthrough(GetParam(), true).Play();
    // The frame lines alone make 240, so anything above that proves that writes or callbacks were
    // logged too.
    ASSERT_GT(general.trace.size(), 240u);
    const std::size_t n = std::min(fast.trace.size(), general.trace.size());
    std::size_t first = 0;
    while (first < n && fast.trace[first] == general.trace[first]) ++first;
    if (first < n || fast.trace.size() != general.trace.size()) {
        ADD_FAILURE() << "first difference at line " << first << ":\n  record:  "
                      << (first < fast.trace.size() ? fast.trace[first] : "(end)") << "\n  general: "
                      << (first < general.trace.size() ? general.trace[first] : "(end)")
                      << "\n  line before: " << (first > 0 ? general.trace[first - 1] : "(start)");
    }
    // The record really took the frames: the general path stepped most of them in the other run
    // (all of the first tween's, once it has an update callback).
    const bool leaves = GetParam().inSetter == Act::AddUpdate;
    // If the action never fired, the case would compare two undisturbed runs and prove nothing
    // about it. Looking in one trace is enough, as the two were compared above.
    if (GetParam().inSetter != Act::None) {
        EXPECT_NE(std::find(general.trace.begin(), general.trace.end(), "trigger"), general.trace.end())
            << "the setter's trigger never came";
    }
    // Equal traces alone would also pass if the record were never used. The fast run must stay
    // below a third of the general steps: with 480 there, fewer than 160 here. A tween that gains
    // an update callback midway moves to the general path for the remainder, so that case only has
    // to come out lower.
    EXPECT_LT(fast.slotSteps * (leaves ? 1 : 3), general.slotSteps) << fast.slotSteps << " of " << general.slotSteps;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainFrames,
    ::testing::Values(
        PlainFrameCase{.name = "EndlessYoyo"},
        PlainFrameCase{.name = "RestartLoopsRunOut", .ease = Ease::Linear, .loops = 9, .type = LoopType::Restart},
        PlainFrameCase{.name = "IncrementalLoops", .ease = Ease::InQuad, .loops = 12, .type = LoopType::Incremental},
        PlainFrameCase{.name = "FadeOvershootingClamped", .ease = Ease::OutBack, .fade = true},
        PlainFrameCase{.name = "SnappedElastic", .ease = Ease::OutElastic, .snapping = true},
        PlainFrameCase{.name = "RealClockDelayedRelative", .relative = true, .realClock = true, .delay = 0.3f},
        PlainFrameCase{.name = "StepCompleteCallback", .type = LoopType::Restart, .stepComplete = true},
        PlainFrameCase{.name = "ReadsTimeInItsSetter", .inSetter = Act::ReadTime, .atWrite = 23},
        PlainFrameCase{.name = "ReadsTimeAtALoopEnd", .inSetter = Act::ReadTime, .atWrite = kAtLoopEnd},
        PlainFrameCase{.name = "KillsItself", .inSetter = Act::Kill, .atWrite = 23},
        PlainFrameCase{.name = "KillsItselfAtALoopEnd", .inSetter = Act::Kill, .atWrite = kAtLoopEnd},
        PlainFrameCase{.name = "KillsItselfCompleting", .inSetter = Act::KillCompleting, .atWrite = 23},
        PlainFrameCase{.name = "CompletesItself", .inSetter = Act::Complete, .atWrite = 23},
        PlainFrameCase{.name = "CompletesItselfAtALoopEnd", .inSetter = Act::Complete, .atWrite = kAtLoopEnd},
        PlainFrameCase{.name = "CompletesItselfStartingALoop", .inSetter = Act::Complete, .atWrite = kAfterLoopEnd},
        PlainFrameCase{.name = "KillsItselfStartingALoop", .inSetter = Act::Kill, .atWrite = kAfterLoopEnd},
        PlainFrameCase{.name = "AddsAnUpdateStartingALoop", .inSetter = Act::AddUpdate, .atWrite = kAfterLoopEnd},
        PlainFrameCase{.name = "RestartsItself", .loops = 4, .type = LoopType::Restart, .inSetter = Act::Restart, .atWrite = 23},
        PlainFrameCase{.name = "RestartsItselfAtALoopEnd", .inSetter = Act::Restart, .atWrite = kAtLoopEnd},
        PlainFrameCase{.name = "GoesToATime", .inSetter = Act::Goto, .atWrite = 23},
        PlainFrameCase{.name = "GoesToATimeAtALoopEnd", .inSetter = Act::Goto, .atWrite = kAtLoopEnd},
        PlainFrameCase{.name = "PausesItself", .inSetter = Act::Pause, .atWrite = 23},
        PlainFrameCase{.name = "PausesItselfAtALoopEnd", .inSetter = Act::Pause, .atWrite = kAtLoopEnd},
        PlainFrameCase{.name = "ChangesItsEase", .inSetter = Act::ChangeEase, .atWrite = 23},
        PlainFrameCase{.name = "AddsAnUpdateCallback", .inSetter = Act::AddUpdate, .atWrite = 23},
        PlainFrameCase{.name = "AddsAStepCompleteAtALoopEnd", .inSetter = Act::AddStepComplete, .atWrite = kAtLoopEnd},
        PlainFrameCase{.name = "ChangesItsLoops", .inSetter = Act::ChangeLoops, .atWrite = 23},
        PlainFrameCase{.name = "ChangesItsLoopsAtALoopEnd", .inSetter = Act::ChangeLoops, .atWrite = kAtLoopEnd},
        PlainFrameCase{.name = "SetterThrows", .inSetter = Act::Throw, .atWrite = 23},
        PlainFrameCase{.name = "SetterThrowsAtALoopEnd", .inSetter = Act::Throw, .atWrite = kAtLoopEnd},
        PlainFrameCase{.name = "KillsTheNextTween", .inSetter = Act::KillNeighbour, .atWrite = 23},
        PlainFrameCase{.name = "KillsEverything", .inSetter = Act::KillAll, .atWrite = 23},
        PlainFrameCase{.name = "CreatesATween", .inSetter = Act::Create, .atWrite = 23},
        PlainFrameCase{.name = "KilledBetweenFrames", .between = Act::Kill, .atFrame = 50},
        PlainFrameCase{.name = "CompletedBetweenFrames", .between = Act::Complete, .atFrame = 50},
        PlainFrameCase{.name = "SentToATimeBetweenFrames", .between = Act::Goto, .atFrame = 50},
        PlainFrameCase{.name = "PausedBetweenFrames", .between = Act::Pause, .atFrame = 50},
        PlainFrameCase{.name = "EaseChangedBetweenFrames", .between = Act::ChangeEase, .atFrame = 50},
        PlainFrameCase{.name = "LoopsChangedBetweenFrames", .between = Act::ChangeLoops, .atFrame = 50},
        PlainFrameCase{.name = "StepCompleteAddedBetweenFrames", .between = Act::AddStepComplete, .atFrame = 50},
        PlainFrameCase{.name = "LinkedTargetDestroyed", .link = true, .between = Act::DestroyLink, .atFrame = 50}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

// A vector tween's frames go the slot's way, a float tween's mostly its record's (the first one's,
// with an update callback, the slot's too); written component by component, both must come out the
// same: every value (hex floats, in order), the controls its setter asks for, where its update
// callback comes and what the handles report after each frame.
struct VectorCase {
    // Used as the test's suffix, with the same limits as in the other case table.
    const char* name;
    Ease ease = Ease::OutQuad;
    int loops = -1;
    LoopType type = LoopType::Yoyo;
    bool snapping = false;
    bool relative = false;
    Act inSetter = Act::None;
    // Counted separately for each component, so in the float version each of the three tweens acts
    // on its own 23rd write.
    int atWrite = 23;
};

// The writes are counted apart from the list's size because the update callback adds its own lines
// to the first component's list.
struct Component {
    std::vector<std::string> writes;
    int count = 0;
    bool triggered = false;
};

// Plays one vec3 tween (`asVector`) or three float tweens, one per component, with the same
// settings; each tween's setter asks for the case's control on its own write `atWrite`.
std::vector<std::string> PlayComponents(const VectorCase& c, bool asVector) {
    // The vector run and the float run need identical frame lengths, so each starts from the same
    // seed.
    engine::Random::Seed(0xbeef);
    engine::TweenManager m;
    // The components cover different ranges and the last one falls while the others rise, so
    // values swapped between components can't go unnoticed.
    const glm::vec3 from(0.5f, -1.f, 2.f), to(3.f, 4.f, -2.25f);
    Component parts[3];
    std::vector<Tween> tweens;
    // Applies the case's control once, at the chosen write. The flag is set first so that writes
    // caused by the control itself can't repeat it.
    auto act = [&](Tween t, Component& part) {
        if (part.triggered || part.count != c.atWrite) return;
        part.triggered = true;
        switch (c.inSetter) {
            case Act::Kill: t.Kill(); break;
            case Act::Complete: t.Complete(); break;
            case Act::Restart: t.Restart(); break;
            case Act::Goto: t.Goto(0.3f, true); break;
            case Act::Pause: t.Pause(); break;
            case Act::ChangeLoops: t.SetLoops(7, LoopType::Restart); break;
            case Act::Throw: throw std::runtime_error("setter failed");
            default: break;
        }
    };
    auto write = [&](int i, float v) {
        parts[i].writes.push_back(Hex(v));
        ++parts[i].count;
    };
    auto settle = [&](Tween t) {
        t.SetEase(c.ease).SetLoops(c.loops, c.type).SetSnapping(c.snapping).SetRelative(c.relative);
        tweens.push_back(t);
    };
    if (asVector) {
        // The setter needs the handle of its own tween, which exists only once To has returned.
        // The shared pointer is captured by value, filled in by the assignment, and stays valid
        // after this scope ends.
        auto tween = std::make_shared<Tween>();
        *tween = m.To([from] { return from; },
                      [&, tween](glm::vec3 v) {
                          // The three components are logged before the control runs, so a kill or
                          // a throw can't leave one of them a write short. Their counts stay
                          // equal, and the first can stand for the whole vector.
                          for (int i = 0; i < 3; ++i) write(i, v[i]);
                          act(*tween, parts[0]);
                      },
                      to, 0.25f);
        settle(*tween);
    } else {
        // Created in component order, so the first handle belongs to the first component, whose
        // state the vector tween's handle is compared with.
        for (int i = 0; i < 3; ++i) {
            auto tween = std::make_shared<Tween>();
            *tween = m.To([from, i] { return from[i]; },
                          [&, tween, i](float v) {
                              write(i, v);
                              act(*tween, parts[i]);
                          },
                          to[i], 0.25f);
            settle(*tween);
        }
    }
    // The first tween's update callback shows where its controls land (after it, when deferred).
    tweens.front().SetOnUpdate([&parts] { parts[0].writes.emplace_back("update"); });
    std::vector<std::string> trace;
    for (int frame = 0; frame < 240; ++frame) {
        const int kind = engine::Random::Range(0, 20);
        const float dt = kind == 0 ? 0.f : kind == 1 ? 0.6f : kind == 2 ? 1e-6f : engine::Random::Range(0.01f, 0.03f);
        // Both clocks advance by the same amount here; the stretch with stopped game time is left
        // to the other suite.
        m.Step(dt, dt);
        if (frame == 200) {
            // In the float version the three tweens paused separately, so each has to be resumed.
            for (Tween& t : tweens) t.Play();
        }
        // One handle is enough for the frame lines, since a vector tween has only one. The other
        // components are compared through their writes.
        const Tween& t = tweens.front();
        trace.push_back("frame " + std::to_string(frame) + " elapsed " + Hex(t.Elapsed()) + " loops " +
                        std::to_string(t.CompletedLoops()) + (t.IsActive() ? " active" : "") +
                        (t.IsPlaying() ? " playing" : "") + (t.IsComplete() ? " complete" : ""));
    }
    // The writes are grouped by component because their interleaving may differ: when a step
    // crosses a loop end, a vector tween writes x, y, z and again x, y, z, while a float tween may
    // write both its values before the next one's turn.
    for (int i = 0; i < 3; ++i) {
        trace.push_back("component " + std::to_string(i));
        trace.insert(trace.end(), parts[i].writes.begin(), parts[i].writes.end());
    }
    return trace;
}

class VectorFrames : public TweenTest, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(VectorFrames, WriteWhatFloatTweensOfTheirComponentsWrite) {
    const std::vector<std::string> vector = PlayComponents(GetParam(), true);
    const std::vector<std::string> floats = PlayComponents(GetParam(), false);
    // The trace holds 240 frame lines and 3 component headings, so this demands at least 58 logged
    // entries and keeps two nearly empty logs from passing as equal.
    ASSERT_GT(vector.size(), 300u);
    EXPECT_EQ(vector, floats);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, VectorFrames,
    ::testing::Values(
        VectorCase{.name = "EndlessYoyo"},
        VectorCase{.name = "RestartLoopsRunOut", .ease = Ease::Linear, .loops = 9, .type = LoopType::Restart},
        VectorCase{.name = "IncrementalLoops", .ease = Ease::InQuad, .loops = 12, .type = LoopType::Incremental},
        VectorCase{.name = "SnappedElasticRelative", .ease = Ease::OutElastic, .snapping = true, .relative = true},
        VectorCase{.name = "KillsItself", .inSetter = Act::Kill},
        VectorCase{.name = "CompletesItself", .inSetter = Act::Complete},
        VectorCase{.name = "RestartsItself", .loops = 4, .type = LoopType::Restart, .inSetter = Act::Restart},
        VectorCase{.name = "GoesToATime", .inSetter = Act::Goto},
        VectorCase{.name = "PausesItself", .inSetter = Act::Pause},
        VectorCase{.name = "ChangesItsLoops", .inSetter = Act::ChangeLoops},
        VectorCase{.name = "SetterThrows", .inSetter = Act::Throw}),
    [](const auto& param) { return std::string(param.param.name); });
// clang-format on

}  // namespace
