// Time, input, connectivity and frame-hook services.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "engine/core/Engine.h"
#include "framework/services/InputController.h"
#include "framework/services/MonoHelpers.h"
#include "framework/services/NetworkManager.h"
#include "framework/services/TimeManager.h"
#include "FrameworkTestSupport.h"

using namespace framework;

namespace {

class Services : public frameworktest::FrameworkTest {};

// ---- TimeManager ---------------------------------------------------------------------------

TEST_F(Services, AScaleSetDuringAPauseAppliesWhenItEnds) {
    // Set before the service exists, so the pause below has a scale other than the usual 1 to
    // remember.
    eng->SetTimeScale(1.5f);
    auto* time = CreateService<TimeManager>("TimeManager");
    std::vector<float> scales;
    std::vector<bool> pauses;
    time->OnTimescaleChangedEvent.Add([&](float s) { scales.push_back(s); });
    time->OnPauseEvent.Add([&](bool p) { pauses.push_back(p); });

    time->SetPaused(true);
    EXPECT_EQ(eng->TimeScale(), 0.0f);
    EXPECT_EQ(time->LastTimeScale(), 1.5f);
    // During a pause the new scale is only remembered: the engine stays at 0 and LastTimeScale
    // moves from 1.5 to 2. Ending the pause then applies 2, not the 1.5 that was in force when it
    // began.
    time->SetTimescale(2.0f);
    EXPECT_EQ(eng->TimeScale(), 0.0f);
    EXPECT_EQ(time->LastTimeScale(), 2.0f);
    time->SetPaused(true);  // unchanged: nothing happens
    time->SetPaused(false);
    EXPECT_EQ(eng->TimeScale(), 2.0f);
    // One entry in all: the drop to 0 is not announced as a scale change, and 2 is announced once
    // although it is set during the pause and applied at its end.
    EXPECT_EQ(scales, (std::vector<float>{2.0f}));
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    time->SetPaused(false);
    EXPECT_EQ(pauses.size(), 2u);
}

TEST_F(Services, TheTimeServiceStartsPausedUnderAZeroScaleAndStaysUnique) {
    // Has to come before the service is created, which takes its initial pause state from the
    // engine's scale.
    eng->SetTimeScale(0.0f);
    auto* time = CreateService<TimeManager>("TimeManager");
    EXPECT_TRUE(time->IsPaused());
    engine::GameObject* second = engine::GameObject::Create("TimeManager");
    second->AddComponent<TimeManager>();
    EXPECT_FALSE(second->IsAlive());
    EXPECT_EQ(TimeManager::Instance(), time);
}

// ---- InputController -----------------------------------------------------------------------

class Input : public Services {
protected:
    // The handlers keep every record in order of arrival, so a test can look at what each event
    // carried and not just at the controller's latest state.
    Input() {
        controller = CreateService<InputController>("InputController");
        controller->OnMouseTouchedEvent.Add([this](MouseData d) { touched.push_back(d); });
        controller->OnMouseHoldEvent.Add([this](MouseData d) { held.push_back(d); });
        controller->OnMouseReleasedEvent.Add([this](MouseData d) { released.push_back(d); });
    }
    // Input is only queued here. The controller sees it when the frame runs, so each of these
    // helpers stands for exactly one frame.
    void Press(glm::vec2 p) {
        eng->GetInput().QueuePointerButton(true, p);
        Frames(1);
    }
    void HoldAt(glm::vec2 p) {
        eng->GetInput().QueuePointerMove(p);
        Frames(1);
    }
    void Release(glm::vec2 p) {
        eng->GetInput().QueuePointerButton(false, p);
        Frames(1);
    }

    InputController* controller = nullptr;
    std::vector<MouseData> touched, held, released;
};

TEST_F(Input, OnlyOnePointerIsTracked) { EXPECT_FALSE(eng->GetInput().MultiTouchEnabled()); }

TEST_F(Input, ATapWithoutMovementReleasesARecordWithNoDistance) {
    Press({100, 200});
    ASSERT_EQ(touched.size(), 1u);
    // The frame of the press raises the hold event as well as the touch event.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_FALSE(touched[0].IsTouching());  // both carry the record from before the press
    EXPECT_FALSE(held[0].IsTouching());
    Release({100, 200});
    ASSERT_EQ(released.size(), 1u);
    EXPECT_TRUE(released[0].IsTouching());
    EXPECT_EQ(released[0].SummaryDragDistance(), 0.0f);
    // The release event still carries the finished touch, while the controller's own record has
    // been reset by the time the frame is over.
    EXPECT_FALSE(controller->GetMouseData().IsTouching());
}

TEST_F(Input, DragsSumTheFrameDeltas) {
    const float x = 50;
    Press({x, 10});
    const float pressedAt = static_cast<float>(eng->GameTime());
    // The pointer goes from 50 to 60, 70 and 80, one move a frame, so the frame deltas of 10 add
    // up to 30.
    HoldAt({x + 10, 10});
    HoldAt({x + 20, 10});
    HoldAt({x + 30, 10});
    const MouseData data = controller->GetMouseData();
    EXPECT_EQ(data.SummaryDragDelta(), glm::vec2(30, 0));
    EXPECT_FLOAT_EQ(data.SummaryDragDistance(), 30.0f);
    EXPECT_EQ(data.FrameDragDelta(), glm::vec2(10, 0));
    EXPECT_EQ(data.PrevMousePos(), glm::vec2(x + 30, 10));
    EXPECT_EQ(data.Position(), glm::vec2(x + 30, 10));
    // One hold event from the press and one from each of the three moves. Each carries the record
    // from before its frame, so the last one shows 20 while the controller already has 30.
    ASSERT_EQ(held.size(), 4u);
    EXPECT_FLOAT_EQ(held.back().SummaryDragDistance(), 20.0f);  // as it stood before that frame
    EXPECT_EQ(held[1].FrameDragDelta(), glm::vec2(0, 0));       // the first continuation
    EXPECT_FLOAT_EQ(data.TouchTimeScaled(), pressedAt);
    // Three frames have passed since the press, at 60 frames a second: 0.05 s.
    EXPECT_NEAR(data.TouchDurationScaled(), 3.0f / 60.0f, 1e-4f);
}

// ---- NetworkManager ------------------------------------------------------------------------

// Answers pings from a script; an empty script never answers.
struct ScriptedProbe final : ReachabilityProbe {
    struct Answer {
        bool ok;
        std::string error;
    };
    // Script and ping list belong to the fixture, so however many probes the factory makes, they
    // work through one common sequence of answers.
    std::deque<Answer>* script = nullptr;
    std::vector<std::string>* pings = nullptr;
    bool done = false, ok = false;
    std::string error;

    // Takes the next scripted answer and is done at once. With an empty script it stays
    // unfinished, which is how a test plays a host that never replies.
    void Ping(const std::string& host, int port, double timeoutSeconds) override {
        pings->push_back(fmt::format("{}:{} {}", host, port, timeoutSeconds));
        done = !script->empty();
        if (done) {
            ok = script->front().ok;
            error = script->front().error;
            script->pop_front();
        }
    }
    bool IsDone() const override { return done; }
    bool Succeeded() const override { return ok; }
    std::string Error() const override { return error; }
};

class Network : public Services {
protected:
    Network() {
        settings->optionalManagers.reachabilityHost = "example.test";
        settings->optionalManagers.reachabilityPort = 8443;
        // The factory has to be in place before Start, because the manager sends its first ping
        // while it is being created.
        NetworkManager::SetProbeFactory([this] {
            auto probe = std::make_unique<ScriptedProbe>();
            probe->script = &script;
            probe->pings = &pings;
            return probe;
        });
    }
    NetworkManager* Start() {
        auto* network = CreateService<NetworkManager>("NetworkManager");
        // Subscribing after creation loses nothing, since the first ping's result is read only in
        // the next frame.
        network->OnChangeInternetAvailability.Add([this](bool v) { announced.push_back(v); });
        return network;
    }

    std::deque<ScriptedProbe::Answer> script;
    std::vector<std::string> pings;
    std::vector<bool> announced;
};

TEST_F(Network, ChecksEveryFifteenRealSecondsAndAnnouncesChangesOnly) {
    // The five answers give the states false, true, true, false, false. Starting from false, only
    // the second and the fourth change anything, so true and false are announced once each.
    script = {{false, "could not resolve"}, {true, ""}, {true, ""}, {false, "refused"}, {false, "refused"}};
    eng->SetTimeScale(0.0f);  // real time drives the check
    NetworkManager* network = Start();
    EXPECT_EQ(pings, (std::vector<std::string>{"example.test:8443 5"}));
    Frames(1);
    EXPECT_FALSE(network->HasConnection());
    EXPECT_TRUE(announced.empty());  // false from the start: no change

    // Check k pings at about 15 (k - 1) s; its result is read in the next frame.
    eng->RunFor(15.5);
    EXPECT_EQ(pings.size(), 2u);
    EXPECT_TRUE(network->HasConnection());
    // Brings the total to about 60.5 s, enough for the pings at roughly 0, 15, 30, 45 and 60 s.
    eng->RunFor(45.0);
    EXPECT_EQ(pings.size(), 5u);
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
    // Each failure reason is logged once.
    EXPECT_TRUE(log.Contains("could not resolve")) << log.All();
    int refusals = 0;
    for (const auto& line : log.Lines()) refusals += line.find("refused") != std::string::npos;
    // Checks four and five both fail with "refused", but a reason that was already logged is not
    // repeated.
    EXPECT_EQ(refusals, 1);
}

TEST_F(Network, APingWithoutAnswerCountsAsNoConnectionAfterFiveSeconds) {
    script = {{true, ""}};
    NetworkManager* network = Start();
    Frames(1);
    ASSERT_TRUE(network->HasConnection());
    eng->RunFor(15.5);  // the second ping, sent at about 15.03 s, never answers
    ASSERT_EQ(pings.size(), 2u);
    // About 19.9 s in all, just short of the limit at 15.03 + 5 = 20.03 s, so the last known state
    // still holds. The next 0.2 s go past it.
    eng->RunFor(4.4);
    EXPECT_TRUE(network->HasConnection());
    eng->RunFor(0.2);
    EXPECT_FALSE(network->HasConnection());
    EXPECT_EQ(announced, (std::vector<bool>{true, false}));
}

TEST_F(Network, ASecondManagerDeactivatesAndDestroysItself) {
    NetworkManager* first = Start();
    engine::GameObject* second = engine::GameObject::Create("NetworkManager");
    second->AddComponent<NetworkManager>();
    // Deactivation and destruction both take effect within AddComponent, before the duplicate can
    // send a ping of its own.
    EXPECT_FALSE(second->ActiveSelf());
    EXPECT_FALSE(second->IsAlive());
    EXPECT_EQ(NetworkManager::Instance(), first);
    EXPECT_EQ(pings.size(), 1u);  // the second started no check
}

// ---- MonoHelpers ---------------------------------------------------------------------------

TEST_F(Services, FrameHooksFollowTheFrameLoop) {
    auto* helpers = CreateService<MonoHelpers>("MonoHelpers");
    std::vector<std::string> order;
    int steps = 0;
    helpers->OnFrame.Add([&] { order.push_back("frame"); });
    helpers->OnLateFrame.Add([&] { order.push_back("late"); });
    helpers->OnPhysicsStep.Add([&] { ++steps; });
    eng->RunFor(1.0);
    // One second is 60 frames, and each adds "frame" and then "late".
    EXPECT_EQ(order.size(), 120u);
    EXPECT_EQ(order[0], "frame");
    EXPECT_EQ(order[1], "late");
    EXPECT_NEAR(steps, 50, 1);  // 0.02 s steps of scaled time
}

TEST_F(Services, RoutinesRunOnTheServiceAndStopByHandle) {
    int ticks = 0;
    // The routine reaches ticks through the lambda object, not through a copy in its own frame, so
    // counting has to outlive every routine started from it. Passing a temporary lambda would
    // leave a dangling capture.
    auto counting = [&ticks]() -> engine::Routine {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame{};
        }
    };
    // Without the service the handle is empty and the body never starts. The count of 1 after the
    // second Run confirms it, as a run here would have made it 2.
    EXPECT_FALSE(MonoHelpers::Run(counting()));
    EXPECT_TRUE(log.Contains("no frame-hook service")) << log.All();

    CreateService<MonoHelpers>("MonoHelpers");
    engine::RoutineHandle handle = MonoHelpers::Run(counting());
    EXPECT_EQ(ticks, 1);  // runs at once up to its first wait
    Frames(3);
    // One tick from the start plus one for each of the three frames.
    EXPECT_EQ(ticks, 4);
    MonoHelpers::Stop(handle);
    Frames(3);
    // A stopped routine is not resumed, so three more frames leave the count at 4.
    EXPECT_EQ(ticks, 4);
    EXPECT_FALSE(eng->IsRoutineRunning(handle));
}

}  // namespace
