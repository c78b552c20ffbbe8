// The live-ops boot services: LMAInitializer's defaults, conversions, consent gate and forced start
// (on the simulated clock), the whole SDK with every outside service down, CloudConfigInitializer
// under the cloud stand-in's faults, the analytics start-up and its launch events, and a real boot
// through the framework's Initializer.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "framework/boot/AppCoreSettings.h"
#include "framework/boot/Initializer.h"
#include "game/liveops/ABTestVariables.h"
#include "game/liveops/AnalyticsManager.h"
#include "game/liveops/AppInitializer.h"
#include "game/liveops/CloudConfigInitializer.h"
#include "game/liveops/CloudConfigs.h"
#include "game/liveops/LMAInitializer.h"
#include "game/liveops/LiveOpsPrefabs.h"
#include "platform/cloud/CloudRemoteConfig.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "platform/social/SocialSdk.h"
#include "sdk/remoteconfig/LMRemoteConfig.h"
#include "sdk/remoteconfig/RemoteConfigCache.h"
#include "sdk/SdkTestSupport.h"

namespace {

using game::ABTestVariables;
using game::LMAInitializer;
using sdk::LMRemoteConfig;
using sdk::RemoteValue;

// A remote-config client the test answers by hand.
class HandClient {
public:
    // Registering in the constructor means a client has to exist before the service's first frame,
    // because that frame hands out the defaults and asks for the fetch.
    HandClient() {
        LMRemoteConfig::RegisterSetDefaultVariables(this, [](const sdk::RemoteDefaults& defaults) {
            auto& table = LMRemoteConfig::CreateValuesDictionary();
            // emplace keeps a value that is already in the table, so registering the defaults
            // again cannot undo an earlier answer for the same key.
            for (const auto& [k, v] : defaults) table.emplace(k, v);
        });
        // Keeps the callback instead of running it, which leaves the moment of the answer to the
        // test. A second request before an answer would replace the first callback.
        LMRemoteConfig::RegisterFetchVariables(this, [this](LMRemoteConfig::FetchCallback cb) { pending_ = std::move(cb); });
    }
    // The registrations are keyed by this object and the fetch handler captures it, so both must
    // go before pending_ does. Otherwise a later fetch would write into a destroyed client.
    ~HandClient() {
        LMRemoteConfig::RemoveSetDefaultVariables(this);
        LMRemoteConfig::RemoveFetchVariables(this);
    }
    bool Asked() const { return static_cast<bool>(pending_); }
    // The service's answer: these values over the table, then the game's callback.
    void Answer(const std::vector<std::pair<std::string, RemoteValue>>& values) {
        // Assignment overwrites the defaults that the constructor's handler put in, and keys left
        // out of the answer keep theirs.
        for (const auto& [k, v] : values) LMRemoteConfig::CreateValuesDictionary()[k] = v;
        // The callback is taken out before it runs, so a request made from inside it is stored
        // rather than wiped. With nothing pending, the call still changes the table but tells
        // nobody.
        if (auto cb = std::exchange(pending_, nullptr)) cb();
    }

private:
    LMRemoteConfig::FetchCallback pending_;
};

// Base of the live-ops tests. ABTestVariables is process-wide state that outlives an engine, so
// the fixture resets it on the way in and on the way out, and no test sees the values another one
// applied.
class LiveOpsTest : public sdktest::SdkTest {
protected:
    LiveOpsTest() {
        ABTestVariables::ResetProcessState();
        game::RegisterLiveOpsPrefabs();
    }
    ~LiveOpsTest() override { ABTestVariables::ResetProcessState(); }

    // As the boot does: a live copy of the service's template, started at once.
    template <class T>
    T* StartService(const char* prefab) {
        // Gives null when the copy or its component is missing. StartLoad runs in this same call,
        // before any frame, so a test can look at the state between the start and the first frame.
        engine::GameObject* copy = engine::Instantiate(eng->GetPrefab(prefab));
        T* service = copy ? copy->GetComponent<T>() : nullptr;
        if (service) service->StartLoad(*service);
        return service;
    }
    // The start-up gate accepts the value 1 alone; AnUnansweredConsentHoldsTheStartHoweverLong
    // shows that 2 leaves it shut.
    void AnswerConsent() { store->SetInt("isGdrpAnswered", 1); }
};

TEST_F(LiveOpsTest, DefaultsApplyBeforeTheFirstFrameAndAreRegistered) {
    // Registered ahead of the service so that this client receives both the defaults and the fetch
    // request of the first frame.
    HandClient client;
    auto* service = StartService<LMAInitializer>("LMAInitializer");
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(ABTestVariables::IntDelay, 0);  // process-start values until its first frame
    Frames(1);
    EXPECT_EQ(ABTestVariables::IntDelay, 60);
    EXPECT_EQ(ABTestVariables::IntForceDelay, 75);
    EXPECT_TRUE(ABTestVariables::ShowNoInternet);
    // One check for four switches: the OR is false just when all of them are off.
    EXPECT_FALSE(ABTestVariables::GemsEnabled || ABTestVariables::RwDestroyFlyingEnabled ||
                 ABTestVariables::RwChestsEnabled || ABTestVariables::NewVillageEnabled);
    EXPECT_TRUE(client.Asked());
    // Reads back through the shared table, where the client's handler copied the defaults, and so
    // proves that they were registered and not merely assigned to ABTestVariables.
    EXPECT_EQ(LMRemoteConfig::GetValueByKey("int_force_delay"), RemoteValue{75});
    EXPECT_EQ(LMRemoteConfig::GetValueByKey("meta_type"), RemoteValue{0});
}

TEST_F(LiveOpsTest, RemoteAnswersAreConvertedAndABadOneIsSkippedOnItsOwn) {
    // One remote answer and what it must leave in ABTestVariables. The check runs straight after
    // the answer, with no frame in between.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, RemoteValue>> answer;
        std::function<void()> check;
        // Expected ReceivedSettings(). It is true even for the rows with an unusable value, since
        // one bad entry must not make the whole answer count as missing.
        bool received;
    };
    // Halves go to the even neighbour: 45.5 gives 46 and 44.5 gives 44, where plain rounding up
    // would give 45 for the second. Texts are accepted with surrounding spaces and in any case for
    // " True ", and "90" is read as a number. 1e12 lies far above the 32-bit limit of 2147483647,
    // so int_delay stays at its default of 60.
    const Case cases[] = {
        {"45.5 rounds up to even", {{"int_delay", 45.5}}, [] { EXPECT_EQ(ABTestVariables::IntDelay, 46); }, true},
        {"44.5 rounds down to even", {{"int_delay", 44.5}}, [] { EXPECT_EQ(ABTestVariables::IntDelay, 44); }, true},
        {"meta_type 2 is not the new village", {{"meta_type", 2.0}}, [] { EXPECT_FALSE(ABTestVariables::NewVillageEnabled); }, true},
        {"meta_type 1 is", {{"meta_type", 1.0}}, [] { EXPECT_TRUE(ABTestVariables::NewVillageEnabled); }, true},
        {"texts and numbers", {{"gems_enabled", std::string(" True ")}, {"show_no_internet", 0.0}, {"int_force_delay", std::string("90")}},
         [] {
             EXPECT_TRUE(ABTestVariables::GemsEnabled);
             EXPECT_FALSE(ABTestVariables::ShowNoInternet);
             EXPECT_EQ(ABTestVariables::IntForceDelay, 90);
         },
         true},
        // The bad value keeps its default; the others still apply and the start is not held up.
        {"\"yes\" is skipped on its own",
         {{"gems_enabled", true}, {"is_rw_destroy_flying", std::string("yes")}, {"is_rw_chests_enabled", true}, {"int_delay", 30.0}},
         [] {
             EXPECT_TRUE(ABTestVariables::GemsEnabled);
             EXPECT_FALSE(ABTestVariables::RwDestroyFlyingEnabled);
             EXPECT_TRUE(ABTestVariables::RwChestsEnabled);
             EXPECT_EQ(ABTestVariables::IntDelay, 30);
         },
         true},
        {"an integer beyond 32 bits is skipped too",
         {{"int_delay", 1e12}, {"int_force_delay", 80.0}},
         [] {
             EXPECT_EQ(ABTestVariables::IntDelay, 60);
             EXPECT_EQ(ABTestVariables::IntForceDelay, 80);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The variables are static and survive the engine restart, so without this a value from
        // the previous row could satisfy the next check.
        ABTestVariables::ResetProcessState();
        HandClient client;
        auto* service = StartService<LMAInitializer>("LMAInitializer");
        // The service asks for the fetch in its first frame. An answer given earlier would find no
        // callback to run and would just fill the table.
        Frames(1);
        client.Answer(c.answer);
        c.check();
        EXPECT_EQ(service->ReceivedSettings(), c.received);
    }
    // Looked up after the loop although a later row restarts the engine again: the captured log
    // spans the restarts.
    EXPECT_TRUE(log.Contains("the remote value 'is_rw_destroy_flying' (text \"yes\") is not a boolean"));
}

TEST_F(LiveOpsTest, WithoutAnAnswerTheGameStartsAfterTenSecondsAndLaterAnswersStillApply) {
    HandClient client;
    // Consent is settled first, so the missing remote answer is the one thing left that can hold
    // the start.
    AnswerConsent();
    auto* service = StartService<LMAInitializer>("LMAInitializer");
    const double started = engine::Time::RealTime();
    // At 60 frames a second 1200 frames are 20 simulated seconds, twice the expected wait, so a
    // service that hangs fails here instead of looping on.
    ASSERT_TRUE(PumpUntil([service] { return service->IsLoaded(); }, 1200));
    const double waited = engine::Time::RealTime() - started;
    EXPECT_GE(waited, 10.0);
    // Two frames of slack, about 0.033 s: the time-out can be noticed no sooner than the first
    // frame after the tenth second.
    EXPECT_LT(waited, 10.0 + 2.0 / 60.0);

    client.Answer({{"int_delay", 20.0}});  // arrives after the game started: the record follows
    EXPECT_EQ(ABTestVariables::IntDelay, 20);
}

// The opposite of the ten-second start: the settings have arrived and still the game must wait,
// because the time-out does not stand in for the player's consent.
TEST_F(LiveOpsTest, AnUnansweredConsentHoldsTheStartHoweverLong) {
    HandClient client;
    auto* service = StartService<LMAInitializer>("LMAInitializer");
    Frames(1);
    // An answer without values still counts as received, and the defaults stay in force.
    client.Answer({});
    EXPECT_TRUE(service->ReceivedSettings());
    // One simulated second per frame turns the 120 frames below into two minutes, well past the
    // ten-second limit, without running thousands of frames.
    simClock->SetStep(1.0);
    Frames(120);
    EXPECT_FALSE(service->IsLoaded());
    store->SetInt("isGdrpAnswered", 2);
    EXPECT_FALSE(service->IsLoaded());
    AnswerConsent();
    // No frame passes between storing the answer and this check, so the new consent value must
    // show in IsLoaded() at once.
    EXPECT_TRUE(service->IsLoaded());
}

// Starts the game with both service addresses pointing at something that does not answer. The
// settings are installed in the constructor because the SDK modules placed later in StartGame()
// work from them.
class OutsideServicesDown : public LiveOpsTest {
protected:
    OutsideServicesDown() { sdktest::InstallSettings(sdktest::DeadServiceUrl(), sdktest::DeadServiceUrl()); }
    // The SDK's modules and the start-up service, as InitScene has them.
    LMAInitializer* StartGame() {
        // The modules go in before the service, so that they are there to take its fetch request
        // when its first frame runs.
        sdk::PlaceSdkModules();
        auto* service = StartService<LMAInitializer>("LMAInitializer");
        const double started = engine::Time::RealTime();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. Callers get the service even when the wait has failed.
        EXPECT_TRUE(PumpUntil([service] { return service->IsLoaded(); }, 1200));
        EXPECT_LT(engine::Time::RealTime() - started, 1.0);  // not the forced delay: the fetch failed fast
        return service;
    }
};

TEST_F(OutsideServicesDown, AFirstStartRunsOnTheDefaults) {
    LMAInitializer* service = StartGame();
    // A fetch that fails still ends with the game's callback, so the service counts its settings
    // as received and does not sit out the ten seconds.
    EXPECT_TRUE(service->ReceivedSettings());
    // The test never calls AnswerConsent(): the start-up itself must record the consent as 1 even
    // with the services down, or the gate would stay shut.
    EXPECT_EQ(store->GetInt("isGdrpAnswered"), 1);
    EXPECT_EQ(ABTestVariables::IntDelay, 60);
    EXPECT_EQ(ABTestVariables::IntForceDelay, 75);
    EXPECT_TRUE(ABTestVariables::ShowNoInternet);
    EXPECT_FALSE(ABTestVariables::GemsEnabled);
}

TEST_F(OutsideServicesDown, ALaterStartRunsOnWhatTheLastFetchCached) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // StartGame() reads the cache. The cached 45.5 takes the same conversion as a live answer and
    // becomes 46.
    std::ofstream(sdk::RemoteConfigCache::CachePath())
        << R"({"base":{"type":"CONFIG","name":"base","params":{"int_delay":45.5,"gems_enabled":true}}})";
    StartGame();
    EXPECT_EQ(ABTestVariables::IntDelay, 46);
    EXPECT_TRUE(ABTestVariables::GemsEnabled);
}

TEST_F(OutsideServicesDown, AnUnreadableCachedValueDoesNotHoldUpTheStart) {
    // One unreadable and one good value in the same cache: the first must fall back to its default
    // alone, without discarding the second or delaying the start.
    std::ofstream(sdk::RemoteConfigCache::CachePath())
        << R"({"base":{"type":"CONFIG","name":"base","params":{"int_delay":"soon","gems_enabled":true}}})";
    LMAInitializer* service = StartGame();  // within a second, not after the forced delay
    EXPECT_TRUE(service->ReceivedSettings());
    EXPECT_EQ(ABTestVariables::IntDelay, 60) << "the unreadable value keeps its default";
    EXPECT_TRUE(ABTestVariables::GemsEnabled) << "the readable one applies";
    EXPECT_TRUE(log.Contains("the remote value 'int_delay' (text \"soon\") is not a 32-bit integer"));
}

class CloudConfigTest : public LiveOpsTest {
protected:
    CloudConfigTest() { platform::ICloudRemoteConfig::SetDefaultInstance(&cloud); }
    ~CloudConfigTest() override {
        eng.reset();
        platform::ICloudRemoteConfig::SetDefaultInstance(nullptr);
    }
    platform::LocalCloudRemoteConfig cloud{platform::CloudRemoteConfigSettings{}};
};

TEST_F(CloudConfigTest, StartsUpUnderEveryFaultAndNeverHangs) {
    using platform::CloudCallKind;
    struct Case {
        const char* name;
        std::function<void(platform::CloudRemoteConfigSettings&)> fault;
        bool valueArrives;
        const char* logged;
    };
    // A failed initialisation is survivable, and the value still arrives. A failed fetch or an
    // activation without an answer leaves the local default, the latter after a 10 s wait.
    const Case cases[] = {
        {"healthy", {}, true, "CloudConfigs: configs activated"},
        {"fetch reports failure", [](auto& s) { s.fetchFailure = platform::CloudFetchFailureReason::Throttled; }, false,
         "CloudConfigs: fetch failed: Throttled"},
        {"initialisation fails", [](auto& s) { s.failingCall = CloudCallKind::EnsureInitialized; }, true,
         "CloudConfigs: ensuring initialisation failed"},
        {"activation never answers", [](auto& s) { s.unansweredCall = CloudCallKind::Activate; }, false,
         "CloudConfigs: activating did not answer within 10 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        cloud.Reset();
        platform::CloudRemoteConfigSettings settings;
        settings.serverValues = {{"use_original_textures", true}};
        // The healthy row has an empty function, and calling that would throw.
        if (c.fault) c.fault(settings);
        cloud.SetSettings(settings);

        auto* service = StartService<game::CloudConfigInitializer>("CloudConfigInitializer");
        ASSERT_NE(service, nullptr);
        // The boot may delete the service's object once it has loaded, which is why the configs
        // live on an object of their own.
        EXPECT_TRUE(service->DestroyObjectInstance());
        game::CloudConfigs* configs = game::CloudConfigs::Instance();
        ASSERT_NE(configs, nullptr);
        EXPECT_FALSE(configs->GetUseOriginTextures());  // the local default until started
        // Twelve seconds of frames, a little more than the 10 s limit on a single call, so the row
        // whose activation stays silent can still finish.
        ASSERT_TRUE(PumpUntil([service] { return service->IsLoaded(); }, 60 * 12));
        // Set after failures as well: it says that the start-up is over, not that the server's
        // values came in.
        EXPECT_TRUE(configs->Initialized);
        EXPECT_EQ(configs->GetUseOriginTextures(), c.valueArrives);
        // Kept in the persistent scene, so the configs survive scene loads after the boot.
        EXPECT_EQ(configs->gameObject()->GetScene(), &eng->PersistentScene());
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
}

// Every game start (a new engine, social SDK and game-analytics SDK over the same store and data
// folder) runs AppInitializer as the boot does.
class AnalyticsStartUp : public LiveOpsTest {
protected:
    AnalyticsStartUp() { Install(); }
    ~AnalyticsStartUp() override {
        // The engine is released before the two global pointers are cleared, and the SDK objects
        // are freed last as members, so nothing the engine still runs can call into a freed SDK.
        eng.reset();
        platform::SocialSdk::SetCurrent(nullptr);
        platform::GameAnalytics::SetCurrent(nullptr);
    }
    // Makes both SDKs anew and points the globals at them. Counters such as Activations() and any
    // planned failures therefore begin again with each start.
    void Install() {
        social = std::make_unique<platform::LocalSocialSdk>();
        platform::SocialSdk::SetCurrent(social.get());
        analytics = std::make_unique<platform::FileGameAnalytics>();
        platform::GameAnalytics::SetCurrent(analytics.get());
    }
    void NextStart() {
        // The old engine must be gone before Install() replaces the SDK objects it was using.
        Restart();
        Install();
        game::RegisterLiveOpsPrefabs();
    }
    // What the game-analytics file holds: "design <id>" and "progression <status> <level>" lines.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        std::ifstream in(analytics->Path());
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line);
            if (j["category"] == "design") out.push_back("design " + j["eventId"].get<std::string>());
            if (j["category"] == "progression")
                out.push_back("progression " + j["status"].get<std::string>() + " " + j["progression01"].get<std::string>());
        }
        return out;
    }

    std::unique_ptr<platform::LocalSocialSdk> social;
    std::unique_ptr<platform::FileGameAnalytics> analytics;
};

TEST_F(AnalyticsStartUp, TheFirstLaunchIsReportedOnceAndEveryLaunchAfterIt) {
    using Texts = std::vector<std::string>;
    auto* service = StartService<game::AppInitializer>("AppInitializer");
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(service->IsLoaded()) << "the social SDK answers on a later frame";
    EXPECT_TRUE(analytics->IsInitialized());
    // Both launch events are written during StartLoad, before the social SDK has answered, so a
    // slow social SDK cannot delay or lose them.
    EXPECT_EQ(Events(), (Texts{"design app_first_launch", "design app_launch"}));
    ASSERT_TRUE(PumpUntil([service] { return service->IsLoaded(); }, 10));
    EXPECT_TRUE(game::AnalyticsManager::Instance()->IsInitialized);
    EXPECT_EQ(social->Activations(), 1u);
    // This stored mark keeps the next start from reporting a first launch again.
    EXPECT_EQ(store->GetInt(game::AnalyticsManager::kLaunchedKey), 1);
    EXPECT_EQ(game::AnalyticsManager::Instance()->gameObject()->GetScene(), &eng->PersistentScene());

    game::AnalyticsManager::Instance()->SendCompleteLevel(3);
    NextStart();
    StartService<game::AppInitializer>("AppInitializer");
    // The second start adds a single app_launch. The first three lines come from the earlier
    // start, whose file is appended to and not rewritten.
    EXPECT_EQ(Events(), (Texts{"design app_first_launch", "design app_launch", "progression Complete level_3",
                               "design app_launch"}));
}

TEST_F(AnalyticsStartUp, ASecondManagerRemovesItselfAndTheServiceWaitsForTheFirst) {
    // Placed before the service so that the manager the service brings along is the duplicate. The
    // service must then follow this one, and the launch events must not be sent twice.
    auto* first = engine::GameObject::Create("AnalyticsManager")->AddComponent<game::AnalyticsManager>();
    auto* service = StartService<game::AppInitializer>("AppInitializer");
    EXPECT_TRUE(log.Contains("AnalyticsManager already exists!"));
    Frames(2);
    EXPECT_EQ(game::AnalyticsManager::Instance(), first);
    EXPECT_TRUE(service->IsLoaded());
    EXPECT_EQ(Events(), (std::vector<std::string>{"design app_first_launch", "design app_launch"}));
}

TEST_F(AnalyticsStartUp, AFailingSocialSdkIsRetriedAndADeadOneDoesNotHoldTheBoot) {
    social->FailNextInits(2);
    auto* service = StartService<game::AppInitializer>("AppInitializer");
    ASSERT_TRUE(PumpUntil([service] { return service->IsLoaded(); }, 10));
    // Two failed calls and the one that succeeded. The activation follows the success alone, hence
    // a count of one.
    EXPECT_EQ(social->InitCalls(), 3u);
    EXPECT_EQ(social->Activations(), 1u);

    NextStart();
    // Set after NextStart(), which has just made a new social SDK. A million failures are more
    // than this test can use up.
    social->FailNextInits(1'000'000);
    service = StartService<game::AppInitializer>("AppInitializer");
    simClock->SetStep(1.0);
    // Nine one-second frames stay below the 10 s limit and two more reach 11 s, so the service
    // must give up somewhere between the two checks.
    Frames(9);
    EXPECT_FALSE(service->IsLoaded());
    Frames(2);
    EXPECT_TRUE(service->IsLoaded());
    EXPECT_TRUE(log.Contains("the analytics start-up did not finish within 10 s"));
    // Loaded does not mean initialised here: the boot goes on while the manager stays without its
    // social SDK.
    EXPECT_FALSE(game::AnalyticsManager::Instance()->IsInitialized);
}

// The real boot: the framework's Initializer with the live-ops services listed, the SDK's
// modules in InitScene, every outside service down. The first playable scene loads.
TEST_F(OutsideServicesDown, TheBootReachesTheFirstSceneWithTheLiveOpsServices) {
    // A local of the test body, so the engine has to be released and the default instance cleared
    // before the body ends.
    platform::LocalCloudRemoteConfig cloud{platform::CloudRemoteConfigSettings{}};
    platform::ICloudRemoteConfig::SetDefaultInstance(&cloud);
    // The Initializer keeps state for the whole process, so it is reset before this boot and again
    // after it.
    framework::Initializer::ResetProcessState();
    auto settings = std::make_unique<framework::AppCoreSettings>();
    settings->initialization.serviceInitializers = {"LMAInitializer", "CloudConfigInitializer", "AppInitializer"};
    settings->sceneManagement.firstSceneToLoad = framework::SceneName::Level;
    // The settings are in place before InitScene loads, because the Initializer created there
    // takes its list of services and the first scene from them.
    framework::AppCoreSettings::SetInstance(std::move(settings));
    eng->RegisterScene("Level", [](engine::SceneBuild&) {});
    eng->RegisterScene("InitScene", [](engine::SceneBuild&) {
        engine::GameObject::Create("Initializer")->AddComponent<framework::Initializer>();
        sdk::PlaceSdkModules();
    });
    eng->LoadScene("InitScene");
    EXPECT_TRUE(PumpUntil([this] { return eng->ActiveScene().Name() == "Level"; }, 600));
    // Below the 10 s limits of the services, so passing shows that none of them ran into its
    // time-out.
    EXPECT_LT(engine::Time::RealTime(), 5.0);
    EXPECT_EQ(ABTestVariables::IntDelay, 60);
    EXPECT_NE(eng->Find("CloudConfigs"), nullptr);
    EXPECT_EQ(eng->Find("CloudConfigInitializer"), nullptr);  // removed once loaded
    ASSERT_NE(game::AnalyticsManager::Instance(), nullptr);
    EXPECT_TRUE(game::AnalyticsManager::Instance()->IsInitialized);

    eng.reset();
    framework::AppCoreSettings::SetInstance(nullptr);
    framework::Initializer::ResetProcessState();
    platform::ICloudRemoteConfig::SetDefaultInstance(nullptr);
}

}  // namespace
