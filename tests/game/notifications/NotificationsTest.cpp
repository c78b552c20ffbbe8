// The reminder notifications (start-up, focus loss and gain, the picked texts and their times) and
// the level-complete attribution events through a real win, on the simulated clock with the
// desktop stand-ins of the notification service and the attribution SDK writing to a temp folder.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Device.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/store/KeyValueStore.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/prefs/DataManager.h"
#include "framework/prefs/JsonManager.h"
#include "game/liveops/LevelCompleteAttributionEvents.h"
#include "game/liveops/NotificationManager.h"
#include "game/mining/LevelManager.h"
#include "platform/attribution/AttributionSdk.h"
#include "platform/notifications/LocalNotifications.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using game::LevelCompleteAttributionEvents;
using game::LevelCompleteToken;
using game::NotificationManager;
using Texts = std::vector<std::string>;

// Drives the engine with focus events, clock steps and level wins, then reads what reached the
// notification service, the attribution file, the store and the log. The base fixture installs a
// data folder, a store and both desktop services as the current ones and takes them away again
// after the engine is gone. The derived fixture adds the data service and a helper that plays one
// win from loading to unloading. Much of the work finishes on a later frame, so the tests run
// frames between an action and its check.
constexpr engine::WallTicks kHour = engine::kTicksPerSecond * 3600;

class LiveOpsGlueTest : public testsupport::EngineTest {
protected:
    // The members are already built when this body runs, so the addresses handed out here belong
    // to finished objects.
    LiveOpsGlueTest() {
        engine::Device::SetPersistentDataPath(dir.Path());
        engine::KeyValueStore::SetCurrent(&store);
        platform::LocalNotifications::SetCurrent(&service);
        platform::AttributionSdk::SetCurrent(&attribution);
    }
    // The engine goes first, so its components are torn down while the store and the services are
    // still current. The current pointers are cleared before the members they point to are
    // destroyed.
    ~LiveOpsGlueTest() override {
        eng.reset();
        NotificationManager::ResetProcessState();
        game::LevelManager::ResetProcessState();
        platform::LocalNotifications::SetCurrent(nullptr);
        platform::AttributionSdk::SetCurrent(nullptr);
        engine::KeyValueStore::SetCurrent(nullptr);
        engine::Device::SetPersistentDataPath({});
    }

    // The texts are set after the component is added but before a frame has run. Six is the
    // smallest number that lets a text differ from the five before it.
    NotificationManager* CreateManager(Texts texts = {"a", "b", "c", "d", "e", "f"}) {
        auto* manager = engine::GameObject::Create("NotificationManager")->AddComponent<NotificationManager>();
        manager->notifications = std::move(texts);
        return manager;
    }
    // Made and started: the old reminders are cleared.
    NotificationManager* StartManager() {
        NotificationManager* manager = CreateManager();
        // One frame makes the initialise call and the service answers on a later one, so a single
        // frame would not be enough.
        Frames(3);
        EXPECT_TRUE(manager->IsInitialized);
        return manager;
    }

    testsupport::TempDir dir{"gravelorn-notify"};
    engine::KeyValueStore store;  // memory only
    platform::DesktopLocalNotifications service;
    platform::DesktopAttributionSdk attribution;
};

TEST_F(LiveOpsGlueTest, AFocusLossSchedulesAMonthOfRemindersWithFreshTexts) {
    StartManager();
    simClock->AdvanceWall(12.5 * 3600);  // any hour of the day
    // The time is read just before the focus loss with no frame in between, so the fire times can
    // be compared exactly.
    const engine::WallTicks now = engine::Time::LocalNow();
    eng->SendApplicationFocus(false);

    const auto& pending = service.Pending();
    // One reminder after an hour and one for each of the next 31 days make 32.
    ASSERT_EQ(pending.size(), 32u);
    EXPECT_EQ(pending[0].fireTime, now + kHour);
    for (std::size_t i = 1; i < pending.size(); ++i) {
        SCOPED_TRACE(i);
        // The days count from the focus loss, not from the first reminder: entry 1 comes at 24
        // hours, which is 23 hours after entry 0.
        EXPECT_EQ(pending[i].fireTime, now + 24 * kHour * static_cast<engine::WallTicks>(i));
        EXPECT_EQ(pending[i].content.title, engine::Device::ProductName());
        // The bound back <= i keeps the unsigned index i - back from wrapping below zero for the
        // first entries.
        for (std::size_t back = 1; back <= 5 && back <= i; ++back) EXPECT_NE(pending[i].content.body, pending[i - back].content.body);
    }
    EXPECT_EQ(pending[0].content.title, "Gravelorn");

    // What a person reads in the data folder, written by the stand-in's next frame.
    Frames(1);
    std::ifstream in(dir.Path() / "notifications.json");
    const nlohmann::json mirror = nlohmann::json::parse(in, nullptr, false);
    // The parse is told not to throw, so a missing or broken file gives a discarded value and the
    // test stops here.
    ASSERT_TRUE(mirror.is_object());
    ASSERT_EQ(mirror["pending"].size(), 32u);
    EXPECT_EQ(mirror["pending"][0]["body"], pending[0].content.body);
    // The simulated day starts at midnight: 12.5 hours forward is 12:30, and the first reminder is
    // due an hour later.
    EXPECT_EQ(mirror["pending"][0]["fireTime"], "2026-01-01 13:30:00");
    EXPECT_EQ(mirror["badge"], 0);

    // Still away an hour later: the first one shows (on the desktop, in the log).
    const std::string firstBody = pending[0].content.body;
    // The body was copied beforehand because delivery takes the entry out of the pending list.
    // Moving the clock alone shows nothing; the frame after it delivers.
    simClock->AdvanceWall(3600);
    Frames(1);
    EXPECT_EQ(service.DeliveredCount(), 1u);
    EXPECT_EQ(service.Pending().size(), 31u);
    EXPECT_TRUE(log.Contains("Notification shown: Gravelorn | " + firstBody)) << log.All();
}

TEST_F(LiveOpsGlueTest, EveryFocusGainCancelsWhatTheLastLossScheduled) {
    struct Case {
        const char* name;
        std::vector<bool> focus;  // the focus events, in order
        std::size_t pending;
    };
    // A loss adds 32 reminders without clearing earlier ones, and a gain empties the list. Two
    // losses in a row therefore leave 64, while loss, gain, loss ends at 32.
    const Case cases[] = {
        {"loss, gain, loss", {false, true, false}, 32},
        {"loss, loss", {false, false}, 64},
        {"loss, gain", {false, true}, 0},
    };
    StartManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one service and one manager, so reminders left by the previous case must
        // go first.
        service.CancelAll();
        for (bool focused : c.focus) {
            eng->SendApplicationFocus(focused);
            Frames(1);
        }
        EXPECT_EQ(service.Pending().size(), c.pending);
    }
}

TEST_F(LiveOpsGlueTest, TheStartUpWaitsForTheRuntimeAndTheServiceThenClearsTheOldRun) {
    // This stands for a reminder left by an earlier run. It is due in an hour, far beyond the few
    // frames run here, so only the start-up can remove it.
    service.Schedule({"Gravelorn", "from the last run"}, engine::Time::LocalNow() + kHour);
    service.SetBadgeNumber(3);
    service.SetRuntimeInitialized(false);
    NotificationManager* manager = CreateManager();
    Frames(5);
    EXPECT_EQ(service.InitializeCalls(), 0u);

    service.SetRuntimeInitialized(true);
    Frames(1);
    EXPECT_EQ(service.InitializeCalls(), 1u);
    EXPECT_FALSE(manager->IsInitialized) << "the service answers on a later frame";
    // The old reminder is still there because clearing waits for the service's answer, not just
    // for the call.
    EXPECT_EQ(service.Pending().size(), 1u);

    Frames(2);
    EXPECT_TRUE(manager->IsInitialized);
    EXPECT_TRUE(service.Pending().empty());
    EXPECT_EQ(service.BadgeNumber(), 0);
    // The manager's object sits in the persistent scene, apart from scenes that are reloaded.
    EXPECT_EQ(manager->gameObject()->GetScene(), &eng->PersistentScene());
}

TEST_F(LiveOpsGlueTest, ASecondManagerRemovesItselfAndSchedulesNothing) {
    NotificationManager* first = StartManager();
    // The Ref turns false once its object is destroyed, which a plain pointer could not show. The
    // focus loss is sent before another frame runs, so the second manager must stay silent from
    // the moment it is made: 32 reminders, not 64.
    engine::Ref<engine::GameObject> second = CreateManager()->gameObject();
    eng->SendApplicationFocus(false);
    Frames(1);
    EXPECT_FALSE(second);
    EXPECT_EQ(NotificationManager::Instance(), first);
    EXPECT_EQ(service.Pending().size(), 32u);
}

TEST_F(LiveOpsGlueTest, TheEditorActionLogsEveryTextAndNoTextsScheduleNothing) {
    NotificationManager* manager = StartManager();
    manager->notifications = {"Come back, miner!", "The vein is still warm."};
    manager->TestNotifications();
    EXPECT_TRUE(log.Contains("info: Come back, miner!"));
    EXPECT_TRUE(log.Contains("info: The vein is still warm."));

    manager->notifications.clear();
    eng->SendApplicationFocus(false);
    // No frame is needed before this check, since reminders are scheduled during the focus call
    // itself.
    EXPECT_TRUE(service.Pending().empty());
    EXPECT_TRUE(log.Contains("there are no reminder texts"));
}

TEST_F(LiveOpsGlueTest, AnUnwritableFileIsOneErrorAndNothingIsLost) {
    const std::filesystem::path blocker = dir.Path() / "not-a-folder";
    // A plain file stands where the folder should be, so nothing can be created beneath it. The
    // temporary stream closes at the end of this statement, before the paths are used.
    std::ofstream(blocker) << "x";
    platform::DesktopLocalNotifications notifications{blocker / "notifications.json"};
    platform::DesktopAttributionSdk sdk{blocker / "attribution.jsonl"};
    for (int i = 0; i < 3; ++i) {
        notifications.Schedule({"Gravelorn", "body"}, engine::Time::LocalNow() + kHour);
        sdk.TrackEvent({.token = "abc123"});
        Frames(1);
    }
    EXPECT_EQ(notifications.Pending().size(), 3u);
    std::size_t errors = 0;
    // A search from the back that starts at position 0 can match only at the beginning, so this
    // counts lines that start with the error prefix.
    for (const std::string& line : log.Lines()) errors += line.rfind("error: ", 0) == 0 ? 1 : 0;
    // Each of the two objects fails three times but reports it once, which gives 2 errors and not
    // 6.
    EXPECT_EQ(errors, 2u) << log.All();
}

// A mining level per win (the scene is reloaded for every level), with the data service and the
// attribution events listening to its level manager.
class AttributionEventsTest : public LiveOpsGlueTest {
protected:
    // The base constructor has already set the data folder and the store, so these managers start
    // on the test's own.
    AttributionEventsTest() {
        framework::AppCoreSettings::SetInstance(std::make_unique<framework::AppCoreSettings>());
        engine::GameObject::Create("JsonManager")->AddComponent<framework::JsonManager>();
        data = engine::GameObject::Create("DataManager")->AddComponent<framework::DataManager>();
    }
    // The engine is taken down here so that the components go before the settings do. The base
    // destructor's second reset then finds nothing left.
    ~AttributionEventsTest() override {
        eng.reset();
        framework::AppCoreSettings::SetInstance(nullptr);
    }

    // Loads a level with `completed` levels already won, wins it, and unloads it.
    void WinLevel(int completed, const std::vector<LevelCompleteToken>& tokens) {
        // The count is that of levels won before this one, so winning with 4 set completes level
        // 5.
        data->GetDataContainer().SetLevel(completed);
        engine::GameObject* scene = engine::GameObject::Create("Level");
        auto* level = scene->AddComponent<game::LevelManager>();
        scene->AddComponent<LevelCompleteAttributionEvents>()->levelCompleteTokens = tokens;
        // This frame lets the components start before the win, with the tokens already in place.
        Frames(1);
        level->Win();
        // Destroying takes effect with the following frame, so the old level is gone before the
        // next call creates another.
        engine::Destroy(scene);
        Frames(1);
    }
    Texts Sent() const {
        Texts out;
        std::ifstream in(attribution.Path());
        // Each line of the file is one JSON object. If nothing was sent and the file does not
        // exist, the loop does not run and the list is empty.
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line)["event"].get<std::string>());
        return out;
    }

    framework::DataManager* data = nullptr;
};

TEST_F(AttributionEventsTest, ATokenGoesAtTheFirstWinThatReachesItsLevelWithTheLowerUnsentOnes) {
    struct Case {
        const char* name;
        std::vector<LevelCompleteToken> tokens;
        std::vector<int> alreadySent;  // levels flagged by an earlier version
        std::vector<int> wins;         // completed levels before each win
        Texts sent;
        std::vector<int> unsent;
    };
    // In the first row the wins complete levels 1, 4, 5, 5, 6 and 10: the third sends t5 and the
    // later ones find it flagged. In the second row level 2 is already flagged, so completing
    // level 5 sends t5 and then t3, following the list and not the level numbers.
    const Case cases[] = {
        {"level 5 from a pre-win 4 on, once", {{5, "t5"}}, {}, {0, 3, 4, 4, 5, 9}, {"t5"}, {}},
        {"lower unsent ones go with it, in list order", {{5, "t5"}, {2, "t2"}, {3, "t3"}}, {2}, {4}, {"t5", "t3"}, {}},
        {"a far level waits for its own win", {{1, "t1"}, {10, "t10"}}, {}, {0, 8, 9, 12}, {"t1", "t10"}, {}},
        {"an entry without a token stays unsent", {{1, ""}, {2, "t2"}}, {}, {1}, {"t2"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sent flags live in the store and the events in a file. Both outlast a case, so both
        // are cleared here; removing a file that is not there is no error.
        store.DeleteAll();
        std::filesystem::remove(attribution.Path());
        for (int level : c.alreadySent) LevelCompleteAttributionEvents::SetIsTokenSentForLevel(level, true);
        for (int completed : c.wins) WinLevel(completed, c.tokens);
        EXPECT_EQ(Sent(), c.sent);
        for (int level : c.unsent) EXPECT_FALSE(LevelCompleteAttributionEvents::IsTokenSentForLevel(level));
    }
    EXPECT_EQ(LevelCompleteAttributionEvents::GetPrefsKey(5), "Adjust.Level_5_Complete_Sent");
    // The last case sent t2 after the final clearing, so its flag is still stored. The default of
    // -1 would tell a missing key from a stored 0.
    EXPECT_EQ(store.GetInt("Adjust.Level_2_Complete_Sent", -1), 1);
}

TEST_F(AttributionEventsTest, TheDeploymentListSkipsMalformedEntries) {
    struct Case {
        const char* name;
        const char* json;
        std::vector<int> levels;
        bool error;
    };
    // In the second row the entries fail in turn for a level given as text, a level of 0, an entry
    // that is not an object, and a missing token. Only level 3 remains.
    const Case cases[] = {
        {"two good entries", R"({"levelCompleteTokens":[{"levelNumber":5,"token":"a"},{"levelNumber":10,"token":"b"}]})", {5, 10}, false},
        {"bad entries are skipped",
         R"({"levelCompleteTokens":[{"levelNumber":"5","token":"a"},{"levelNumber":0,"token":"b"},7,{"levelNumber":3,"token":"c"},{"levelNumber":4}]})",
         {3}, true},
        {"no list", R"({"tokens":[]})", {}, true},
        {"not an object", R"([1,2])", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log keeps growing across the cases, so a case is judged by the lines added after
        // this point.
        const std::size_t logged = log.Lines().size();
        std::vector<int> levels;
        for (const LevelCompleteToken& t : LevelCompleteAttributionEvents::ParseTokens(nlohmann::json::parse(c.json)))
            levels.push_back(t.levelNumber);
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(log.Lines().size() > logged, c.error);
    }
    EXPECT_TRUE(LevelCompleteAttributionEvents::LoadTokens("NoSuchTokenAsset").empty());
}

TEST_F(AttributionEventsTest, ARemovedComponentHearsNoMoreWins) {
    data->GetDataContainer().SetLevel(4);
    auto* level = engine::GameObject::Create("LevelManager")->AddComponent<game::LevelManager>();
    // The events component sits on an object of its own, so it can be destroyed while the level
    // manager lives on.
    engine::GameObject* events = engine::GameObject::Create("LevelCompleteAttributionEvents");
    events->AddComponent<LevelCompleteAttributionEvents>()->levelCompleteTokens = {{5, "t5"}};
    Frames(1);
    engine::Destroy(events);
    Frames(1);
    // With 4 levels completed this win reaches level 5, so t5 would be sent if the removed
    // component were still listening.
    level->Win();
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(LevelCompleteAttributionEvents::IsTokenSentForLevel(5));
}

}  // namespace
