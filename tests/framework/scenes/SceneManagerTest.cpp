/*
 * Checks the scene service by the exact sequence of events it raises. The fixture registers three
 * scenes, creates one SceneManager and turns its started, progress and ended events into text in a
 * shared list, which the tests compare after immediate and asynchronous changes. Frames must run
 * for an asynchronous load to advance, while an immediate one is finished when ChangeScene
 * returns. The last test needs no engine and checks only how a condition builds a scene name.
 */
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/scenes/SceneManager.h"
#include "support/EngineFixture.h"

using namespace framework;

namespace {

class SceneService : public testsupport::EngineTest {
protected:
    SceneService() {
        // The extra Then stage makes a load last more than one frame, which gives the progress
        // event a value between start and end to report.
        for (const char* name : {"InitScene", "Level", "VillageLevel"})
            eng->RegisterScene(name, [](engine::SceneBuild& b) { b.Then([] {}); });
        service = engine::GameObject::Create("SceneManager")->AddComponent<SceneManager>();
        service->OnSceneLoadStartedEvent.Add([this](SceneName s) { events.push_back("started " + Name(s)); });
        // Cut to four characters, so 0.45 is logged as "progress 0.45" and float noise further
        // right cannot break a comparison.
        service->OnSceneLoadPercentChangedEvent.Add([this](float p) { events.push_back("progress " + std::to_string(p).substr(0, 4)); });
        service->OnSceneLoadEndedEvent.Add([this](LoadSceneResult r, SceneName s) {
            events.push_back("ended " + std::string(ToString(r)) + " " + Name(s));
        });
    }
    static std::string Name(SceneName s) { return std::string(ToString(s)); }
    SceneManager* service;
    std::vector<std::string> events;
};

TEST_F(SceneService, AsyncLoadReportsProgressThenSuccessOnce) {
    service->ChangeScene(SceneName::Level, true);
    Frames(5);
    // One build stage runs at the end of each frame; progress is reported every frame until done.
    EXPECT_EQ(events, (std::vector<std::string>{"started Level", "progress 0.00", "progress 0.00", "progress 0.45",
                                                "ended Success Level"}));
    EXPECT_EQ(service->CurrentScene(), SceneName::Level);
    EXPECT_EQ(SceneManager::Instance(), service) << "the service survived the load";
    events.clear();
    service->ChangeScene(SceneName::VillageLevel, false);
    EXPECT_EQ(events, (std::vector<std::string>{"started VillageLevel", "ended Success VillageLevel"}))
        << "an immediate change ends within the call, and nothing was interrupted";
}

TEST_F(SceneService, NewRequestInterruptsTheLoadInProgress) {
    service->ChangeScene(SceneName::Level, true);
    // Drops "started Level", so that the list begins with what the second request causes.
    events.clear();
    service->ChangeScene(SceneName::VillageLevel, true);
    // The interrupted event carries the scene newly asked for, not Level, whose load was cut
    // short, and it comes before the new start.
    EXPECT_EQ(events[0], "ended Interrupted VillageLevel");
    EXPECT_EQ(events[1], "started VillageLevel");
    Frames(5);
    EXPECT_EQ(events.back(), "ended Success VillageLevel");
    EXPECT_EQ(service->CurrentScene(), SceneName::VillageLevel);
}

TEST_F(SceneService, UnknownNamesAreRefusedOrFail) {
    // The text overload refuses an unknown name before the started event, leaving only a log line.
    // The enum overload below does announce the start and then ends as Failed.
    service->ChangeScene(std::string_view("level"), true);  // case matters
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(log.Contains("'level' is not one of the game's scenes"));
    service->ChangeScene(SceneName::VillageLevel2, false);  // a member with no registered scene
    EXPECT_EQ(events, (std::vector<std::string>{"started VillageLevel2", "ended Failed VillageLevel2"}));
}

TEST_F(SceneService, SecondServiceRemovesItself) {
    // The duplicate is already dead when AddComponent returns; no frame runs in between, and the
    // first service stays the instance.
    auto* second = engine::GameObject::Create("SceneManager2")->AddComponent<SceneManager>();
    EXPECT_FALSE(second->IsAlive());
    EXPECT_EQ(SceneManager::Instance(), service);
}

TEST(FirstSceneLoadExampleCondition, BuildsTheSceneText) {
    FirstSceneLoadExampleCondition rule;
    rule.currentLevelInLevelManager = 23;
    rule.offset = 1;
    // The offset is added to the level first: 23 + 1 = 24, which the default level count then
    // brings down to 4. With a count of zero that step is left out and 24 remains.
    EXPECT_EQ(rule.SceneText(), "Level_4");
    rule.totalLevelsCount = 0;
    EXPECT_EQ(rule.SceneText(), "Level_24") << "zero levels: the level unchanged";
}

}  // namespace
