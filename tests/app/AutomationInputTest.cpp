// Input through the automation protocol reaches the screen UI and 3D colliders as a player's would.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/AppOptions.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

// Points at the event list of the running fixture, because the scene's PointerLog components have
// no other way to reach it. The fixture sets it before the engine exists and clears it after the
// engine is gone. Outside that span it is null, and the handlers do not check for that.
std::vector<std::string>* seen = nullptr;

struct PointerLog : engine::Component {
    void OnPointerDown(engine::PointerEventData&) override { seen->push_back("down"); }
    void OnDrag(engine::PointerEventData&) override {
        // Drags that follow each other fold into one entry, so a test need not know how many moves
        // the engine reports. A drag in six steps still reads down, drag, up, while a second drag
        // after an "up" would add a new entry.
        if (seen->empty() || seen->back() != "drag") seen->push_back("drag");
    }
    void OnPointerUp(engine::PointerEventData&) override { seen->push_back("up"); }
};

class AutomationInput : public ::testing::Test {
protected:
    AutomationInput() {
        seen = &events;
        const app::Options options = testsupport::OfflineHeadless(dir.Path());
        runtime = std::make_unique<app::Runtime>(options);
        automation = std::make_unique<app::Automation>(*runtime);
        runtime->Engine().RegisterScene("Probe", [this](engine::SceneBuild&) { Build(); });
        runtime->Engine().LoadScene("Probe");
    }
    ~AutomationInput() override {
        // The engine goes first, while the list is still reachable, so a pointer event raised
        // during teardown would still have somewhere to go. Clearing the pointer first would turn
        // such an event into a null access.
        runtime.reset();
        seen = nullptr;
    }
    // A button in the lower half of the screen, over a rock that fills the middle of the view.
    void Build() {
        auto* camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
        camera->transform().SetPosition({0, 0, -10});
        auto* rock = engine::GameObject::Create("Rock");
        rock->AddComponent<engine::BoxCollider>()->size = glm::vec3(6.0f);
        rock->AddComponent<PointerLog>();
        auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
        auto* rect = engine::CreateUiObject("Buy", canvas->gameObject());
        rect->Place({0.5f, 0.45f}, {300, 160});
        rect->gameObject()->AddComponent<engine::Image>();
        auto* button = rect->gameObject()->AddComponent<engine::Button>();
        button->onClick.Add([this] { ++clicks; });
    }
    json Send(const json& c) { return automation->Handle(c); }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::vector<std::string> events;
    // Counted apart from the pointer events, so a test can tell a press on the button from one
    // that went through to the rock.
    int clicks = 0;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::Automation> automation;
};

TEST_F(AutomationInput, TapByPathFiresTheButtonAndOnlyTheButton) {
    Send({{"cmd", "step"}});
    json reply = Send({{"cmd", "tap"}, {"path", "Canvas/Buy"}});
    ASSERT_TRUE(reply["ok"]) << reply.dump();
    // Exactly one: the press and release of a tap must add up to a single click, not one each.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(events.empty()) << "the rock behind the button heard nothing";
    json found = Send({{"cmd", "find"}, {"path", "Canvas/Buy"}});
    EXPECT_TRUE(found["object"].contains("screen"));
}

TEST_F(AutomationInput, DragAcrossTheRockRaisesDownDragUp) {
    Send({{"cmd", "step"}});
    // Both ends lie on the rock and clear of the button, which the untouched click count below
    // confirms.
    json reply = Send({{"cmd", "drag"}, {"from", json::array({400, 1200})}, {"to", json::array({700, 1200})}, {"steps", 6}});
    ASSERT_TRUE(reply["ok"]) << reply.dump();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "drag", "up"}));
    EXPECT_EQ(clicks, 0);
}

TEST_F(AutomationInput, BadInputCommandsAreRefused) {
    for (const json& c : {json{{"cmd", "tap"}}, json{{"cmd", "tap"}, {"path", "Nowhere"}},
                          json{{"cmd", "drag"}, {"from", "Canvas/Buy"}}, json{{"cmd", "key"}, {"key", "hyper"}},
                          json{{"cmd", "screenshot"}}})
        EXPECT_FALSE(Send(c)["ok"]) << c.dump();
    // A known key is accepted, so "hyper" above was refused for its name and not because key
    // commands fail as a whole.
    EXPECT_TRUE(Send({{"cmd", "key"}, {"key", "space"}})["ok"]);
}

}  // namespace
