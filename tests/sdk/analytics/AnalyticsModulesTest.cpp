// The analytics family behind the LMAnalytics facade: what the cloud analytics file, the
// game-analytics file and the loopback tracking service receive, the start-up guards, and that no
// secret reaches the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Device.h"
#include "engine/core/GameObject.h"
#include "engine/net/Signing.h"
#include "platform/cloudanalytics/CloudAnalytics.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "sdk/analytics/LMAPIManager.h"
#include "sdk/analytics/LMAnalytics.h"
#include "sdk/analytics/LMAnalyticsManager.h"
#include "sdk/analytics/LMCloudAnalytics.h"
#include "sdk/analytics/LMGameEvents.h"
#include "sdk/analytics/LMGameEventsSettings.h"
#include "sdk/mediation/LMMediation.h"
#include "sdk/ServicesSupport.h"

namespace {

using json = nlohmann::ordered_json;
using sdk::AdAction;
using sdk::AdType;
using sdk::LevelStatus;
using sdk::LMAnalytics;

// Both values are searched for in the whole log further down, so they must stay distinctive
// strings that no ordinary log line could contain.
constexpr const char* kGameKey = "ga-test-game-key-31f7";
constexpr const char* kGameSecret = "ga-test-secret-key-88d0";

// Reads a file of one JSON document per line. A file that does not exist gives an empty list,
// which the tests use to say that nothing was written; a blank or malformed line makes json::parse
// throw and fails the test.
std::vector<json> ReadLines(const std::filesystem::path& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// Puts file-backed cloud and game analytics plus a loopback tracking service behind the real
// modules, so a test makes a report through the facade and then reads back what each one received.
// The back ends are registered as raw pointers to members of this fixture, so the engine has to
// end before they do.
class AnalyticsModulesTest : public sdktest::SdkTest {
protected:
    AnalyticsModulesTest() {
        platform::CloudAnalytics::SetCurrent(&cloud);
        platform::GameAnalytics::SetCurrent(&ga);
        auto keys = std::make_unique<sdk::LMGameEventsSettings>();
        keys->gameKey = kGameKey;
        keys->secretKey = kGameSecret;
        sdk::LMSettingsAsset<sdk::LMGameEventsSettings>::Set(std::move(keys));
    }
    // The engine cannot be left to the base destructor: that one runs after cloud and ga are
    // already destroyed, and modules still alive would then hold on to dead back ends.
    ~AnalyticsModulesTest() override {
        eng.reset();  // the modules go before the back ends they report to
        platform::CloudAnalytics::SetCurrent(nullptr);
        platform::GameAnalytics::SetCurrent(nullptr);
        sdk::LMSettingsAsset<sdk::LMGameEventsSettings>::Set(nullptr);
    }

    // Runs after the constructors, so it replaces the empty addresses the base class installed.
    // Only tracking and A/B tests get the live service; geolocation points at a port where nothing
    // listens.
    void SetUp() override {
        services = sdktest::StartServices();
        ASSERT_NE(services, nullptr);
        sdktest::InstallSettings(services->BaseUrl(), sdktest::DeadServiceUrl());
    }

    // The family as the SDK places it, started: the cloud check and the advertising identifier
    // answer on the second frame, then the first tracking record goes out.
    void StartFamily() {
        PlaceFamily();
        StartPlacedFamily();
    }
    // Awake and subscribed, not started yet.
    void PlaceFamily() {
        // Each component sits on its own child object, and no frame runs in here. A test can
        // therefore report between placing and starting, to see what a module does before it is
        // ready.
        engine::GameObject* root = engine::GameObject::Create("Analytics");
        engine::GameObject::Create("Manager", root)->AddComponent<sdk::LMAnalyticsManager>();
        engine::GameObject::Create("Cloud", root)->AddComponent<sdk::LMCloudAnalytics>();
        engine::GameObject::Create("GameEvents", root)->AddComponent<sdk::LMGameEvents>();
        engine::GameObject::Create("Api", root)->AddComponent<sdk::LMAPIManager>();
    }
    // The two frames come first because PumpUntilQuiet only looks for requests on the wire and
    // pending main-thread work; called too early it could find neither and return before the first
    // record is posted. The ASSERT leaves this helper only, so the calling test goes on after a
    // failure.
    void StartPlacedFamily() {
        Frames(2);
        ASSERT_TRUE(PumpUntilQuiet());
    }

    // The file is read again on each call, so a list taken earlier does not grow with later
    // reports.
    std::vector<json> CloudLines() const { return ReadLines(cloud.Path()); }
    std::vector<json> GaLines() const { return ReadLines(ga.Path()); }
    // Counts lines, not occurrences: a line holding the fragment twice counts once. Restart() does
    // not clear the log, so within a test the counts add up over all its starts.
    int LogCount(const std::string& fragment) const {
        const auto lines = log.Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(fragment) != std::string::npos; }));
    }

    platform::FileCloudAnalytics cloud;
    platform::FileGameAnalytics ga;
    std::unique_ptr<tools::PublisherServices> services;
};

// Sends three kinds of report through the facade, then one paid impression through the mediation
// event, and compares what came out at each end.
TEST_F(AnalyticsModulesTest, EachReportReachesEveryBackEndInItsOwnForm) {
    StartFamily();
    struct Case {
        const char* name;
        std::function<void()> report;
        json cloudLine;  // without "ts"
        const char* evt;
        const char* value;
        const char* logLine;  // written once per back end
    };
    // The same report is shaped differently per back end. For level_3 with an empty sub-level and
    // score 120, the cloud joins with semicolons and keeps the empty part, "level_3;;120", while
    // the tracking value has no separators, "level_3120". For the design event the cloud gets the
    // prefixed name and the value but not the fields, and the tracking value carries both as
    // "2.5-{item: pick, n: 2}".
    const Case cases[] = {
        {"ad event", [] { LMAnalytics::NewAdEvent(AdAction::Show, AdType::RewardedVideo, "app_lovin", "x"); },
         {{"event", "Show-RewardedVideo"}, {"params", {{"ad_Placement", "x"}, {"ad_Network", "app_lovin"}}}},
         "Show-RewardedVideo", "app_lovin-x", nullptr},
        {"progression with an empty sub-level",
         [] { LMAnalytics::NewProgressionEvent(LevelStatus::Complete, "level_3", "", 120); },
         {{"event", "Complete"}, {"params", {{"level_name", "level_3;;120"}}}}, "Complete", "level_3120",
         "Progression Event triggered : { Complete ; level_3 ;  ; 120}"},
        {"design event with fields",
         [] { LMAnalytics::NewDesignEvent("Shop", sdk::CustomFields{{"item", std::string("pick")}, {"n", 2.0}}, 2.5f); },
         {{"event", "DesignEvent:Shop"}, {"params", {{"value", 2.5}}}}, "Shop", "2.5-{item: pick, n: 2}",
         "Design Event triggered : {Shop ; {item: pick, n: 2} ; 2.5}"},
    };
    // Each case looks at the last line and the last record, so the requests of one case must be
    // finished before the next one reports.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.report();
        ASSERT_TRUE(PumpUntilQuiet());

        json line = CloudLines().back();
        // The time stamp differs from run to run and is taken out before the comparison. What
        // remains is compared as ordered JSON, so the order of the keys counts too.
        line.erase("ts");
        EXPECT_EQ(line, c.cloudLine);
        const tools::TrackingRecord record = services->TrackingRecords().back();
        EXPECT_EQ(record.evt, c.evt);
        EXPECT_EQ(record.value, c.value);
        // A null logLine skips the log check, as for the ad event. Otherwise the line must appear
        // exactly once under each of the three tags.
        if (c.logLine) {
            for (const char* tag : {"[LM Cloud Analytics] ", "[LM GameAnalytics] ", "[LM APIManager] "})
                EXPECT_EQ(LogCount(tag + std::string(c.logLine)), 1) << tag;
        }
    }
    // The last three lines are the three cases in table order: ad at size - 3, progression at size
    // - 2, design at the end. The size is asserted first because an unsigned subtraction on a
    // shorter list would wrap around.
    const std::vector<json> gaLines = GaLines();
    ASSERT_GE(gaLines.size(), 3u);
    EXPECT_EQ(gaLines[gaLines.size() - 3]["action"], "Show");
    EXPECT_EQ(gaLines[gaLines.size() - 2]["score"], 120);
    EXPECT_EQ(gaLines.back()["fields"], json({{"item", "pick"}, {"n", 2.0}}));

    // Paid impressions are the vendor's ad-impression event, parameters in their order.
    sdk::LMadInfo info;
    // No ad format is filled in here; the expected REWARDED_INTER belongs to the
    // rewarded-interstitial event that is raised. The cloud line is read without pumping, so it
    // has to be written during Raise.
    info.AdUnitIdentifier = "unit-7";
    info.NetworkName = "LocalNet";
    info.Revenue = 0.0125;
    sdk::LMMediation::OnRewardedInterstitialAdRevenuePaidEvent.Raise("unit-7", info);
    json impression = CloudLines().back();
    impression.erase("ts");
    EXPECT_EQ(impression, json({{"event", "ad_impression"},
                                {"params",
                                 {{"ad_platform", "AppLovin"},
                                  {"ad_source", "LocalNet"},
                                  {"ad_unit_name", "unit-7"},
                                  {"ad_format", "REWARDED_INTER"},
                                  {"currency", "USD"},
                                  {"value", 0.0125}}}}));
}

// Starting the family posts ga_user and the design event posts a second record, which makes the
// two expected below. Their contents and signatures are checked, then a post is made to fail and
// the whole log is searched.
TEST_F(AnalyticsModulesTest, TrackingRecordsAreSignedAndNoSecretIsLogged) {
    StartFamily();
    LMAnalytics::NewDesignEvent("app_launch");
    ASSERT_TRUE(PumpUntilQuiet());

    const auto records = services->TrackingRecords();
    ASSERT_EQ(records.size(), 2u);
    const tools::TrackingRecord& first = records.front();
    EXPECT_EQ(first.evt, "ga_user");
    EXPECT_EQ(first.value, first.ts);  // the start time
    EXPECT_EQ(first.idfa, sdk::LMAPIManager::kLimitedAdvertisingIdentifier);
    EXPECT_EQ(first.bundleId, engine::Device::ApplicationIdentifier());
    // The store is new for each test and holds no saved run count, so this is run 1.
    EXPECT_EQ(first.sessionId, "1");
    EXPECT_EQ(first.os, engine::Device::OperatingSystem());
    EXPECT_EQ(first.build, engine::Device::Version());
    // The ordered JSON type keeps keys as they stand in the text, so this checks which key the
    // body begins with; plain nlohmann json would sort them.
    EXPECT_EQ(json::parse(first.body).begin().key(), "idfa");
    // The design event was sent without a value, and the record then carries "0".
    EXPECT_EQ(records.back().value, "0");

    const std::string keyId = engine::Signing::KeyIdentifier(sdktest::kKeyMaterial);
    // The search is case-sensitive, so "hmac " is written in lower case like the scheme these
    // requests use. The tokens join the list in the loop, since each depends on the body that was
    // sent.
    std::vector<std::string> secrets{sdktest::kKeyMaterial, sdktest::kSecret, keyId, "hmac ", kGameKey, kGameSecret,
                                     services->BaseUrl()};
    for (const tools::SeenRequest& r : services->Requests(tools::Endpoint::Tracking)) {
        EXPECT_TRUE(r.signatureValid);
        EXPECT_EQ(r.scheme, "hmac");
        EXPECT_EQ(r.keyId, keyId);
        EXPECT_EQ(r.Header("User-Agent"), engine::Device::DeviceModel());
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
        // Tracking requests are signed over their body, so the token is worked out from the body
        // the service received.
        secrets.push_back(engine::Signing::CreateToken(sdktest::kSecret, r.body));
    }
    // One line each for ga_user and app_launch. This has to be counted before the refused post
    // below.
    EXPECT_EQ(LogCount("API POST"), 2);

    // A failed post is logged without the address either.
    services->SetFault(tools::Endpoint::Tracking, {tools::FaultMode::ErrorStatus});
    LMAnalytics::NewDesignEvent("refused");
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_TRUE(log.Contains("<tracking service>/v1/tracking"));
    // Taken at the very end, so the search covers the start, the accepted posts and the failed
    // one.
    const std::string all = log.All();
    for (const std::string& secret : secrets) EXPECT_EQ(all.find(secret), std::string::npos) << "the log holds " << secret;
}

// Covers two ways of not being ready: all modules before their start, and the cloud module for
// good, because its dependency check answers "missing". A dropped report is not kept for later.
TEST_F(AnalyticsModulesTest, ABackEndThatIsNotReadyDropsTheReportAndTheOthersStillGetIt) {
    cloud.SetDependencyStatus("missing");
    PlaceFamily();
    // Sent between placing and starting, so all three modules refuse it with one warning each.
    LMAnalytics::NewAdEvent(AdAction::Request, AdType::Banner, "net", "before_start");
    for (const char* warning : {"[LM Cloud Analytics] Cloud Analytics is not initialized",
                                "[LM GameAnalytics] GameAnalytics is not initialized", "[LM APIManager] APIManager is not initialized"})
        EXPECT_EQ(LogCount(warning), 1) << warning;
    StartPlacedFamily();
    // Still empty after the start: the early ad event was dropped, not queued.
    EXPECT_TRUE(GaLines().empty());
    EXPECT_EQ(services->TrackingRecords().size(), 1u);  // ga_user only
    EXPECT_TRUE(log.Contains("[LM Cloud Analytics] Could not resolve all Cloud Analytics dependencies: missing"));
    EXPECT_FALSE(sdk::LMCloudAnalytics::IsInitialized());

    LMAnalytics::NewDesignEvent("early", 2.5f);
    ASSERT_TRUE(PumpUntilQuiet());
    // The second warning in all, one from before the start and one for this event. The other two
    // back ends are running by now and take it.
    EXPECT_EQ(LogCount("[LM Cloud Analytics] Cloud Analytics is not initialized"), 2);
    EXPECT_TRUE(CloudLines().empty());
    ASSERT_FALSE(GaLines().empty());
    EXPECT_EQ(GaLines().back()["eventId"], "early");
    EXPECT_EQ(services->TrackingRecords().back().evt, "early");
}

// The facade logs its start line on both calls, hence 2, while each module turns the second call
// away with one warning and no second ga_user record goes out.
TEST_F(AnalyticsModulesTest, ASecondStartOnlyWarns) {
    StartFamily();
    LMAnalytics::Init();
    ASSERT_TRUE(PumpUntilQuiet());
    for (const char* warning : {"[LM Cloud Analytics] Cloud Analytics is already initialized",
                                "[LM GameAnalytics] GameAnalytics is already initialized",
                                "[LM APIManager] APIManager is already initialized"})
        EXPECT_EQ(LogCount(warning), 1) << warning;
    EXPECT_EQ(LogCount("[LM Analytics] Initialization started !"), 2);
    EXPECT_EQ(services->TrackingRecords().size(), 1u);  // one ga_user only
    // This line, with an s and no module tag, is not the module's own warning counted above. Zero
    // means the module's guard stopped before the game-analytics SDK was initialised again.
    EXPECT_EQ(LogCount("GameAnalytics: already initialised"), 0);
}

TEST_F(AnalyticsModulesTest, TheGameAnalyticsModuleConfiguresTheSdkWhoeverStartedIt) {
    for (const bool gameStartedIt : {false, true}) {
        SCOPED_TRACE(gameStartedIt ? "started by the game" : "started by the module");
        Restart();
        // Restart() renews the engine and the SDK state but not this fixture's back end, so
        // without the reset the second round would find it already initialised and configured by
        // the first.
        ga.Reset();
        if (gameStartedIt) ga.Initialize();
        StartFamily();
        EXPECT_TRUE(ga.IsInitialized());
        EXPECT_TRUE(ga.HasKeys());
        EXPECT_FALSE(ga.InfoLogEnabled());
        EXPECT_FALSE(ga.VerboseLogEnabled());
        EXPECT_EQ(LogCount("GameAnalytics: already initialised"), 0);

        // A score of -1 stands for no score: the line leaves the key out, where 120 in the first
        // test was written as a score.
        LMAnalytics::NewProgressionEvent(LevelStatus::Fail, "level_2", "boss", -1);
        const json line = GaLines().back();
        EXPECT_EQ(line["build"], engine::Device::Version());
        EXPECT_EQ(line["status"], "Fail");
        EXPECT_EQ(line["progression02"], "boss");
        EXPECT_FALSE(line.contains("score"));
    }
}

TEST_F(AnalyticsModulesTest, WithoutAUsableServiceAddressNothingIsSentAndOneLineSaysWhy) {
    struct Case {
        const char* baseUrl;
        const char* line;
    };
    // The first fragment matches at any log level; the second includes the "warning: " prefix and
    // so pins the level as well.
    const Case cases[] = {
        {"", "[LM APIManager] No publisher service address: tracking records are not sent"},
        {"http://tracking.example", "warning: [LM APIManager] Tracking records are not sent: signed requests go over https only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseUrl);
        Restart();
        // The address must be replaced after the old engine has ended and before the new modules
        // start, or they would use the one from SetUp.
        sdktest::InstallSettings(c.baseUrl, "");
        StartFamily();
        // With the ga_user record of the start this makes four records that could not be sent, yet
        // the reason may be logged only once.
        for (int i = 0; i < 3; ++i) LMAnalytics::NewDesignEvent("not_sent");
        ASSERT_TRUE(PumpUntilQuiet());
        EXPECT_EQ(LogCount(c.line), 1);
    }
    // The loopback service is still running, so a module that had held on to its earlier address
    // would show up here.
    EXPECT_TRUE(services->Requests(tools::Endpoint::Tracking).empty());
    EXPECT_FALSE(log.Contains("tracking.example"));
}

TEST_F(AnalyticsModulesTest, TheSdkPlacesTheFamilyAfterTheRemoteConfigModules) {
    const auto& names = sdk::SdkModulePrefabs();
    auto at = std::find(names.begin(), names.end(), "LMCorvaneRC");
    ASSERT_NE(at, names.end());
    // Takes the four names right after LMCorvaneRC, from at + 1 up to but not including at + 5,
    // and compares them in order.
    EXPECT_EQ(std::vector<std::string>(at + 1, std::min(at + 5, names.end())),
              (std::vector<std::string>{"LMAnalyticsManager", "LMCloudAnalytics", "LMGameEvents", "LMAPIManager"}));

    sdk::PlaceSdkModules();
    Frames(2);
    ASSERT_TRUE(PumpUntilQuiet());
    EXPECT_NE(sdk::LMAnalyticsManager::FindInstance(), nullptr);
    EXPECT_TRUE(sdk::LMCloudAnalytics::IsInitialized());
    EXPECT_TRUE(sdk::LMGameEvents::IsInitialized());
    ASSERT_FALSE(services->TrackingRecords().empty());
    EXPECT_EQ(services->TrackingRecords().front().evt, "ga_user");
}

// Uses the cloud back end directly, without any module, to pin the behaviour the other tests lean
// on.
TEST_F(AnalyticsModulesTest, TheCloudStandInKeepsNothingBeforeItsCheckOrWhileCollectionIsOff) {
    cloud.LogEvent("too_early");
    cloud.SetAnalyticsCollectionEnabled(false);
    EXPECT_TRUE(log.Contains("CloudAnalytics: dependencies not checked yet"));
    std::string answer;
    // The callback writes to a local by reference. That works because the frame that delivers the
    // answer runs before the test returns.
    cloud.CheckAndFixDependencies([&answer](const std::string& status) { answer = status; });
    EXPECT_EQ(answer, "");  // never inside the call
    Frames(1);
    EXPECT_EQ(answer, "available");
    EXPECT_TRUE(cloud.CollectionEnabled());  // the early switch was dropped
    cloud.LogEvent("kept", {{"n", std::int64_t{3}}});
    cloud.SetAnalyticsCollectionEnabled(false);
    cloud.LogEvent("not_collected");
    // Of the three events only one remains: too_early came before the check, and not_collected
    // came after collection was switched off, which takes effect this time.
    const auto lines = CloudLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "kept");
    EXPECT_EQ(lines[0]["params"]["n"], 3);
}

}  // namespace
