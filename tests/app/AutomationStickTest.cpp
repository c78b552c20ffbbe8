// The stick and scene-change commands: the axes held for the frames asked and let go after, and
// bad arguments answered with an error while the game runs on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/AppOptions.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

// Records the "Horizontal" and "Vertical" axes every frame.
struct AxisLog : engine::Component {
    // One entry per frame, oldest first. Tests clear it before they measure, so an index is the
    // number of frames since then.
    std::vector<glm::vec2> frames;
    void Update() override {
        const engine::Input& in = engine::Engine::Current().GetInput();
        frames.push_back({in.Axis("Horizontal"), in.Axis("Vertical")});
    }
};

class AutomationStick : public ::testing::Test {
protected:
    AutomationStick() {
        runtime = std::make_unique<app::Runtime>(testsupport::OfflineHeadless(dir.Path()));
        automation = std::make_unique<app::Automation>(*runtime);
        runtime->Engine().RegisterScene("Probe", [this](engine::SceneBuild&) {
            axes = engine::GameObject::Create("Axes")->AddComponent<AxisLog>();
        });
        runtime->Engine().LoadScene("Probe");
        // After this frame the scene is built and `axes` is set, so the tests can use the pointer
        // at once.
        runtime->Engine().RunFrames(1);
    }
    json Send(const json& c) { return automation->Handle(c); }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
    // Filled in by the scene callback and owned by the engine's object, so it is good only while
    // the Probe scene stays loaded.
    AxisLog* axes = nullptr;
};

TEST_F(AutomationStick, HoldsTheAxesForItsFramesThenLetsGoUnlessHeld) {
    // Drops what the constructor's frame recorded, so that the count below starts from zero.
    axes->frames.clear();
    json reply = Send({{"cmd", "stick"}, {"x", 0.5}, {"y", -1}, {"frames", 3}});
    ASSERT_TRUE(reply["ok"]) << reply.dump();
    Send({{"cmd", "step"}, {"frames", 2}});
    // Three frames from the stick command and two from the step: the stick command runs its own
    // frames before it replies.
    ASSERT_EQ(axes->frames.size(), 5u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(axes->frames[static_cast<std::size_t>(i)], glm::vec2(0.5f, -1.0f));
    EXPECT_EQ(axes->frames[3], glm::vec2(0.0f)) << "let go after its frames";

    ASSERT_TRUE(Send({{"cmd", "stick"}, {"x", -1}, {"y", 0}, {"frames", 1}, {"hold", true}})["ok"]);
    Send({{"cmd", "step"}, {"frames", 3}});
    EXPECT_EQ(axes->frames.back(), glm::vec2(-1.0f, 0.0f)) << "held";
    // With zero frames the command only changes the axes and runs nothing. The centred stick
    // therefore shows up in the frame that the next step runs.
    ASSERT_TRUE(Send({{"cmd", "stick"}, {"x", 0}, {"y", 0}, {"frames", 0}})["ok"]);
    Send({{"cmd", "step"}});
    EXPECT_EQ(axes->frames.back(), glm::vec2(0.0f));
}

TEST_F(AutomationStick, BadArgumentsAreErrorsAndNothingMoves) {
    // In order: an axis beyond 1, a missing axis, text for a number, a negative frame count, a
    // "hold" that is not a boolean, a scene nobody registered, and a scene name that is a number.
    const json bad[] = {
        {{"cmd", "stick"}, {"x", 1.5}, {"y", 0}},
        {{"cmd", "stick"}, {"x", 0}},
        {{"cmd", "stick"}, {"x", "left"}, {"y", 0}},
        {{"cmd", "stick"}, {"x", 0}, {"y", 1}, {"frames", -2}},
        {{"cmd", "stick"}, {"x", 0}, {"y", 1}, {"hold", "yes"}},
        {{"cmd", "scene"}, {"load", "Moon"}},
        {{"cmd", "scene"}, {"load", 3}},
    };
    for (const json& c : bad) {
        const json reply = Send(c);
        EXPECT_FALSE(reply["ok"]) << c.dump();
        EXPECT_TRUE(reply.contains("error")) << c.dump();
    }
    axes->frames.clear();
    // Runs a fresh frame after the clear, so the last entry shows the axes as the refused commands
    // left them.
    Send({{"cmd", "step"}});
    EXPECT_EQ(axes->frames.back(), glm::vec2(0.0f));
    // Without "load" the scene command only reports the current scene, so it also shows that
    // neither bad load replaced it.
    EXPECT_EQ(Send({{"cmd", "scene"}})["scene"], "Probe") << "still here, still running";
}

}  // namespace
