// Animator state machine, clip sampling, events and speed, stepped by hand and by the frame loop.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/FrameCaches.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// The miner set-up: idle, a looping strike with an event, a one-shot hit on a trigger.
std::shared_ptr<AnimatorController> MinerController() {
    auto idle = std::make_shared<AnimationClip>("Idle", 1.0f, true);
    idle->EulerAngles("Arm", {{0.0f, {0, 0, 0}}, {1.0f, {0, 0, 0}}});
    auto mine = std::make_shared<AnimationClip>("Mine", 1.0f, true);
    mine->EulerAngles("Arm", {{0.0f, {0, 0, 0}}, {0.5f, {-90, 0, 0}}, {1.0f, {0, 0, 0}}}).Event(0.5f, "Hit");
    auto hit = std::make_shared<AnimationClip>("Hit", 0.5f, false);
    hit->Position("Arm", {{0.0f, {0, 0, 0}}, {0.5f, {0, 1, 0}}});

    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Play").AddFloat("MineSpeed", 1.0f).AddTrigger("Hit");
    c->AddState("Idle", idle);
    c->AddState("Mine", mine).speedParameter = "MineSpeed";
    c->AddState("Hit", hit);
    c->AddTransition("Idle", "Mine").When("Play", AnimatorConditionMode::If);
    c->AddTransition("Mine", "Idle").When("Play", AnimatorConditionMode::IfNot);
    c->AddAnyStateTransition("Hit").When("Hit", AnimatorConditionMode::If);
    c->AddTransition("Hit", "Idle").ExitTime(1.0f);
    return c;
}

class AnimatorTest : public testsupport::EngineTest {
protected:
    AnimatorTest() {
        InstallAnimation(*eng);
        model = GameObject::Create("Miner");
        arm = GameObject::Create("Arm", model);
        animator = model->AddComponent<Animator>();
        animator->SetController(MinerController());
        animator->OnEvent.Add([this](const AnimationEvent& e) { events.push_back(e.name); });
    }
    std::string State() const { return std::string(animator->GetCurrentAnimatorStateInfo().name); }

    GameObject* model = nullptr;
    GameObject* arm = nullptr;
    Animator* animator = nullptr;
    std::vector<std::string> events;
};

TEST_F(AnimatorTest, TransitionsFollowBoolsAndTriggers) {
    EXPECT_EQ(State(), "Idle");
    animator->Advance(0.1f);
    EXPECT_EQ(State(), "Idle");
    animator->SetBool("Play", true);
    animator->Advance(0.1f);
    EXPECT_EQ(State(), "Mine");
    animator->SetBool("Play", false);
    animator->Advance(0.1f);
    EXPECT_EQ(State(), "Idle");

    // A trigger starts the any-state transition once and is consumed by it.
    animator->SetTrigger("Hit");
    animator->Advance(0.1f);
    EXPECT_EQ(State(), "Hit");
    EXPECT_FALSE(animator->GetBool("Hit"));  // wrong type: logged, false
    animator->Advance(0.2f);
    EXPECT_EQ(State(), "Hit");  // not restarted: the trigger was used
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.4f, 1e-5f);
    animator->Advance(0.3f);  // past its exit time
    EXPECT_EQ(State(), "Idle");

    // ResetTrigger withdraws a trigger before it is used.
    animator->SetTrigger("Hit");
    animator->ResetTrigger("Hit");
    animator->Advance(0.1f);
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(log.Contains("parameter 'Hit' is a trigger, not a bool"));
}

TEST_F(AnimatorTest, EventsFireOncePerPassEvenWhenAFrameSkipsThem) {
    animator->SetBool("Play", true);
    animator->Advance(0.0f);  // into Mine at 0
    ASSERT_EQ(State(), "Mine");
    struct Step {
        float dt;
        int expectedTotal;
    };
    // The strike is at 0.5 of a 1 s loop.
    const Step steps[] = {{0.2f, 0}, {0.2f, 0}, {0.2f, 1}, {0.2f, 1}, {3.0f, 4}, {0.0f, 4}, {0.05f, 4}};
    for (const Step& s : steps) {
        animator->Advance(s.dt);
        EXPECT_EQ(static_cast<int>(events.size()), s.expectedTotal) << "after dt " << s.dt;
    }

    // A one-shot clip passes its events once, including those at its very start and end.
    auto once = std::make_shared<AnimationClip>("Once", 1.0f, false);
    once->Event(0.0f, "Start").Event(1.0f, "End").Event(0.5f, "Middle");
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Once", once);
    animator->SetController(c);
    events.clear();
    animator->Advance(10.0f);
    animator->Advance(10.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"Start", "Middle", "End"}));
}

TEST_F(AnimatorTest, SpeedParameterAndAnimatorSpeedScaleTheClip) {
    animator->SetBool("Play", true);
    animator->Advance(0.0f);
    animator->SetFloat("MineSpeed", 2.0f);
    animator->Advance(1.0f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 2.0f, 1e-5f);
    EXPECT_EQ(events.size(), 2u);  // two strikes in a second

    animator->speed = 0.5f;  // both multiply
    animator->Advance(1.0f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 3.0f, 1e-5f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().speed, 2.0f, 1e-6f);
}

TEST_F(AnimatorTest, PosesFollowTheCurvesAndCrossFadesBlend) {
    animator->SetBool("Play", true);
    animator->Advance(0.0f);
    animator->Advance(0.25f);
    EXPECT_NEAR(arm->transform().LocalEulerAngles().x, -45.0f, 0.01f);

    // Smooth curves pass through their keys and have no corner there.
    AnimationCurve smooth;
    smooth.property = CurveProperty::LocalPosition;
    smooth.interpolation = Interpolation::Smooth;
    smooth.keys = {{0.0f, glm::vec4(0.0f)}, {1.0f, glm::vec4(1.0f)}, {2.0f, glm::vec4(0.0f)}};
    EXPECT_FLOAT_EQ(smooth.Evaluate(1.0f).x, 1.0f);
    EXPECT_NEAR(smooth.Evaluate(0.999f).x, smooth.Evaluate(1.001f).x, 1e-3f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(-1.0f).x, 0.0f);

    // Half-way through a 0.2 s cross-fade from Idle (arm at the origin) to Hit (arm rising).
    animator->Play("Idle");
    animator->Advance(0.0f);
    animator->CrossFade("Hit", 0.2f, 0.5f);  // Hit at 0.5 puts the arm at y 0.5
    animator->Advance(0.1f);                 // Hit now at 0.7: y 0.7; blended half-way from 0
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_EQ(animator->GetNextAnimatorStateInfo().name, "Hit");
    EXPECT_NEAR(arm->transform().LocalPosition().y, 0.35f, 1e-4f);
    animator->Advance(0.1f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_EQ(State(), "Hit");
    EXPECT_NEAR(arm->transform().LocalPosition().y, 0.9f, 1e-4f);
}

TEST_F(AnimatorTest, FrameLoopStepsAnimatorsAndDeliversEventsToReceivers) {
    class StrikeReceiver : public Component, public AnimationEventReceiver {
    public:
        int hits = 0;
        void OnAnimationEvent(const AnimationEvent& e) override {
            if (e.name == "Hit") ++hits;
        }
    };
    auto* receiver = model->AddComponent<StrikeReceiver>();
    animator->SetBool("Play", true);
    Frames(60);  // one second of game time: Idle→Mine on the first update, then one strike
    EXPECT_EQ(receiver->hits, 1);
    EXPECT_EQ(events.size(), 1u);

    // Game time: a paused game holds the animator; unscaled animators go on.
    eng->SetTimeScale(0.0f);
    const float t = animator->GetCurrentAnimatorStateInfo().normalizedTime;
    Frames(30);
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo().normalizedTime, t);
    animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    Frames(30);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, t + 0.5f, 1e-3f);

    // Disabling freezes it; enabling restarts the default state with default parameters.
    animator->SetEnabled(false);
    Frames(10);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, t + 0.5f, 1e-3f);
    animator->SetEnabled(true);
    EXPECT_EQ(State(), "Idle");
    EXPECT_FALSE(animator->GetBool("Play"));
}

// Receivers of several classes (the interface first or second among the bases, a class derived
// from a receiver, plain components between them) come and go, are enabled and disabled between
// strikes: every strike reaches the same receivers in the same order whether or not the animator
// keeps which places hold receivers.
namespace receivers {
std::vector<std::string>* journal = nullptr;
struct Tagged : Component {
    std::string tag;
};
struct First : Tagged, AnimationEventReceiver {
    void OnAnimationEvent(const AnimationEvent& e) override { journal->push_back(tag + ":" + e.name); }
};
struct Second : AnimationEventReceiver, Tagged {
    void OnAnimationEvent(const AnimationEvent& e) override { journal->push_back(tag + "/" + e.name); }
};
struct Derived : First {};
struct Plain : Tagged {};
}  // namespace receivers

TEST_F(AnimatorTest, EveryStrikeReachesTheReceiversACastFindsWhileComponentsComeAndGo) {
    using namespace receivers;
    auto play = [this](bool keep) {
        std::vector<std::string> heard;
        journal = &heard;
        std::optional<ScopedFrameCachesOff> off;
        if (!keep) off.emplace();
        GameObject* m = GameObject::Create("M");
        GameObject::Create("Arm", m);
        auto* a = m->AddComponent<Animator>();
        a->SetController(MinerController());
        a->SetBool("Play", true);
        std::mt19937 rng(99u);
        std::vector<Tagged*> added;
        for (int step = 0; step < 300; ++step) {
            auto add = [&](Tagged* t) {
                t->tag = std::to_string(step);
                added.push_back(t);
            };
            switch (rng() % 6) {
                case 0: add(m->AddComponent<First>()); break;
                case 1: add(m->AddComponent<Second>()); break;
                case 2: add(m->AddComponent<Derived>()); break;
                case 3: add(m->AddComponent<Plain>()); break;
                case 4:
                    if (!added.empty()) {
                        const std::size_t i = rng() % added.size();
                        Destroy(added[i]);
                        added.erase(added.begin() + static_cast<std::ptrdiff_t>(i));
                    }
                    break;
                default:
                    if (!added.empty()) {
                        Tagged* t = added[rng() % added.size()];
                        t->SetEnabled(!t->Enabled());
                    }
                    break;
            }
            Frames(20);  // a third of a strike: some steps strike, some do not
        }
        Destroy(m);
        Frames(1);
        journal = nullptr;
        return heard;
    };
    const std::vector<std::string> kept = play(true);
    EXPECT_EQ(kept, play(false));
    EXPECT_GT(kept.size(), 1000u) << "most strikes reach several receivers";
}

// A turn sampled from a clip is the quaternion glm makes of the curve's angles, bit for bit,
// whichever of the angles are zero (either sign), tiny, large or not numbers.
TEST_F(AnimatorTest, EulerPosesAreGlmQuaternionsOfTheCurveAngles) {
    const float nan = std::nanf("");
    const std::vector<glm::vec3> keys = {{0, 0, 0},          {-0.0f, 0, -0.0f}, {-118, 0, 0},   {0, 360, 0},
                                         {0, 0, -9},         {6, -0.0f, 5},     {1e-30f, 0, 0}, {-1e-44f, 2, 0},
                                         {45, 30, -60},      {1e30f, 0, 0},     {nan, 0, 1},    {0, INFINITY, 0}};
    for (std::size_t k = 0; k + 1 < keys.size(); ++k) {
        for (const Interpolation interpolation : {Interpolation::Step, Interpolation::Linear, Interpolation::Smooth}) {
            auto clip = std::make_shared<AnimationClip>("Turn", 1.0f, false);
            clip->EulerAngles("Arm", {{0.0f, keys[k]}, {0.5f, keys[k + 1]}, {1.0f, keys[(k + 2) % keys.size()]}}, interpolation);
            auto c = std::make_shared<AnimatorController>();
            c->AddState("Turn", clip);
            animator->SetController(c);
            for (const float t : {0.0f, 0.2f, 0.5f, 0.7f, 1.0f}) {
                animator->Play("Turn", t);
                animator->Advance(0.0f);
                const glm::quat want = glm::quat(glm::radians(glm::vec3(clip->curves()[0].Evaluate(t))));
                const glm::quat got = arm->transform().LocalRotation();
                for (int i = 0; i < 4; ++i) {
                    if (std::isnan(want[i])) {  // which NaN a sum of two gives is the compiler's choice
                        EXPECT_TRUE(std::isnan(got[i])) << "keys " << k << ", time " << t;
                        continue;
                    }
                    EXPECT_EQ(0, std::memcmp(&want[i], &got[i], sizeof(float))) << "keys " << k << ", time " << t << ": "
                                                                               << want[i] << " vs " << got[i];
                }
            }
        }
    }
}

// A curve sampled with a kept pair of keys gives what a fresh search gives, bit for bit, for
// times moving on, going back, jumping, outside the keys and on keys that share a time.
TEST(AnimationCurve, KeptPairOfKeysGivesWhatASearchGives) {
    const std::vector<std::vector<float>> timings = {
        {0.0f}, {0.0f, 1.0f}, {0.0f, 0.22f, 0.30f, 0.36f, 0.50f}, {0.0f, 0.5f, 0.5f, 0.5f, 1.0f}, {-1.0f, -1.0f, 0.0f, 2.0f, 2.0f}};
    std::mt19937 rng(7u);
    std::uniform_real_distribution<float> anywhere(-1.5f, 2.5f);
    for (const std::vector<float>& timing : timings) {
        for (const CurveProperty property : {CurveProperty::LocalPosition, CurveProperty::LocalRotation}) {
            for (const Interpolation interpolation : {Interpolation::Step, Interpolation::Linear, Interpolation::Smooth}) {
                AnimationCurve curve;
                curve.property = property;
                curve.interpolation = interpolation;
                for (const float t : timing) curve.keys.push_back({t, {anywhere(rng), anywhere(rng), anywhere(rng), 1.0f}});
                std::size_t segment = 0;
                float time = -1.2f;
                for (int n = 0; n < 400; ++n) {
                    switch (rng() % 4) {
                        case 0: time = anywhere(rng); break;               // a jump
                        case 1: time -= 0.03f; break;                       // back a little
                        case 2: time = timing[rng() % timing.size()]; break;  // on a key
                        default: time += 0.02f; break;                      // on, frame by frame
                    }
                    const glm::vec4 searched = curve.Evaluate(time);
                    const glm::vec4 kept = curve.Evaluate(time, segment);
                    ASSERT_EQ(0, std::memcmp(&searched, &kept, sizeof kept)) << "time " << time;
                }
            }
        }
    }
}

// A NaN time (a clip driven by a broken speed) reads the first key, with or without a kept pair.
TEST(AnimationCurve, NanTimeGivesTheFirstKey) {
    AnimationCurve curve;
    curve.interpolation = Interpolation::Smooth;
    curve.keys = {{0.0f, {1.0f, 0.0f, 0.0f, 0.0f}}, {0.5f, {2.0f, 0.0f, 0.0f, 0.0f}}, {1.0f, {3.0f, 0.0f, 0.0f, 0.0f}}};
    std::size_t segment = 1;
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()).x, 1.0f);
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN(), segment).x, 1.0f);
}

TEST_F(AnimatorTest, ListenerThatDestroysTheObjectStopsTheUpdate) {
    animator->SetBool("Play", true);
    animator->Advance(0.0f);
    animator->OnEvent.Add([this](const AnimationEvent&) { Destroy(model); });
    animator->Advance(5.0f);  // five strikes due, the first destroys the miner
    EXPECT_EQ(events.size(), 1u);
    Frames(1);
    EXPECT_EQ(eng->Find("Miner"), nullptr);
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedOnceAndIgnored) {
    for (int i = 0; i < 3; ++i) animator->SetFloat("MoveSpeed", 1.0f);
    animator->Play("Dance");
    int mentions = 0;
    for (const auto& line : log.Lines())
        if (line.find("'MoveSpeed' does not exist") != std::string::npos) ++mentions;
    EXPECT_EQ(mentions, 1);
    EXPECT_TRUE(log.Contains("no state 'Dance'"));
    EXPECT_EQ(State(), "Idle");
}

}  // namespace
