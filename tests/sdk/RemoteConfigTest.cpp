// The A/B-test client against the loopback service: the signed request, the cache file, the
// cohort rules, the value table, and the failure path.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "engine/core/Device.h"
#include "engine/core/GameObject.h"
#include "engine/net/Signing.h"
#include "sdk/analytics/LMAnalytics.h"
#include "sdk/remoteconfig/LMCorvaneRC.h"
#include "sdk/remoteconfig/LMRemoteConfig.h"
#include "sdk/remoteconfig/LMRemoteConfigManager.h"
#include "sdk/remoteconfig/RemoteConfigCache.h"
#include "sdk/ServicesSupport.h"

namespace {

using json = nlohmann::ordered_json;
using sdk::LMRemoteConfig;
using sdk::RemoteValue;

// Far enough ahead that a test ending then counts as running, unless the simulated clock is moved
// on by decades.
constexpr const char* kFuture = "2099-01-01T00:00:00Z";
constexpr const char* kPast = "2020-01-01T00:00:00Z";

// The updateTime is there so that a test can see it disappear from the cached entry.
json Config(const std::string& name, json params) {
    return {{"type", "CONFIG"}, {"name", name}, {"updateTime", "2025-06-01T00:00:00Z"}, {"params", std::move(params)}};
}
// The start is the same in each entry, so the cases differ by endTs, which decides whether the
// player's test is still valid.
json AbTest(const std::string& name, int id, const std::string& endTs, json params) {
    return {{"type", "ABTEST"}, {"name", name},  {"id", id},           {"startTs", "2025-01-01T00:00:00Z"},
            {"endTs", endTs},   {"cohort", "b"}, {"app_id", "x"},       {"params", std::move(params)}};
}

class RemoteConfigTest : public sdktest::SdkTest {
protected:
    // The order matters: the settings need the running service's address, and the client fixes its
    // address at initialisation, so the modules come last.
    void SetUp() override {
        services = sdktest::StartServices();
        ASSERT_NE(services, nullptr);
        sdktest::InstallSettings(services->BaseUrl(), sdktest::DeadServiceUrl());
        StartModules();
    }

    // The remote-config family in a live scene, started; analytics design events recorded.
    void StartModules() {
        // Emptied on each start, so Count() covers only the current run of the game.
        events.clear();
        engine::GameObject* root = engine::GameObject::Create("RemoteConfig");
        engine::GameObject::Create("Manager", root)->AddComponent<sdk::LMRemoteConfigManager>();
        engine::GameObject::Create("Client", root)->AddComponent<sdk::LMCorvaneRC>();
        // Added anew on each start. Counts of exactly 1 after NextStart() rely on Restart() having
        // dropped the earlier handlers.
        sdk::LMAnalytics::DesignEventSimple.Add([this](const std::string& id, float) { events.push_back(id); });
        // The overload with fields records the id too, so Count() sees both kinds of event;
        // lastFields keeps only the latest call's fields.
        sdk::LMAnalytics::DesignEventDictio.Add([this](const std::string& id, const sdk::CustomFields& fields, float) {
            events.push_back(id);
            lastFields = fields;
        });
        // Lets the new components start before a test fetches.
        Frames(1);
    }
    // The next start of the game.
    void NextStart() {
        // Restart() leaves the cache file in place, which is what lets a second start find the
        // test the player had joined.
        Restart();
        StartModules();
    }

    // Registers the defaults and fetches, waiting for the callback.
    void Fetch(const sdk::RemoteDefaults& defaults = {{"int_delay", 60}, {"gems_enabled", false}, {"show_no_internet", true}}) {
        bool called = false;
        // Registered before the fetch, because only registered keys take values from the answer.
        LMRemoteConfig::SetDefaultValues(defaults);
        LMRemoteConfig::FetchValue([&called] { called = true; });
        // The callback comes after a failed fetch as well, so the offline and fault tests can use
        // this same helper.
        ASSERT_TRUE(PumpUntil([&called] { return called; }));
    }

    // A missing key fails the test but still returns a marker text, so the checks after it can run
    // and report too.
    static RemoteValue Value(const char* key) {
        auto v = LMRemoteConfig::GetValueByKey(key);
        EXPECT_TRUE(v.has_value()) << key;
        return v.value_or(RemoteValue{std::string("<missing>")});
    }
    // Reads the raw bytes, so tests can require that the file did not change at all, not merely
    // that it means the same.
    static std::string CacheText() {
        std::ifstream in(sdk::RemoteConfigCache::CachePath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Parsing throws on a damaged file, so this is for tests that expect a good one.
    static json Cache() { return json::parse(CacheText()); }
    // Matches the whole event id, which for cohorts includes the id number and the name of the
    // test.
    int Count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }

    // Lives across NextStart(), so the entries and faults set on it hold for the next run until
    // they are changed or cleared.
    std::unique_ptr<tools::PublisherServices> services;
    std::vector<std::string> events;
    sdk::CustomFields lastFields;
};

TEST_F(RemoteConfigTest, FirstRunOfflineCreatesTheEmptyCacheAndKeepsTheDefaults) {
    sdktest::InstallSettings(sdktest::DeadServiceUrl(), sdktest::DeadServiceUrl());
    sdk::LMCorvaneRC::ResetProcessState();  // the address is fixed at initialisation
    NextStart();
    Fetch();
    // The member with the empty name marks a cache that has not yet taken in an answer.
    EXPECT_EQ(CacheText(), R"({"":{}})");
    // The integer kind matters: a number from the service would arrive as a double, so this is the
    // registered default.
    EXPECT_EQ(Value("int_delay"), RemoteValue{60});
    EXPECT_EQ(Value("show_no_internet"), RemoteValue{true});
    EXPECT_TRUE(log.Contains("[LM CV RemoteConfig] [Remote Config] Fetch KO"));
    // The event stands for an answer that arrived, so a failed fetch must not send it.
    EXPECT_EQ(Count("RemoteConfigResponseRecived"), 0);
}

TEST_F(RemoteConfigTest, TheServiceSeesASignedRequestWithTheDeviceHeaders) {
    Fetch();
    auto requests = services->Requests(tools::Endpoint::AbTests);
    // Exactly one request: starting the modules does not fetch by itself, and a good answer is not
    // asked for twice.
    ASSERT_EQ(requests.size(), 1u);
    const tools::SeenRequest& r = requests.front();
    EXPECT_TRUE(r.signatureValid);
    EXPECT_EQ(r.scheme, "HMAC");
    // The request names its key by an identifier derived from the key material, and the test
    // derives it with the same function.
    EXPECT_EQ(r.keyId, engine::Signing::KeyIdentifier(sdktest::kKeyMaterial));
    EXPECT_EQ(r.target, "/v1/abtests/" + engine::Device::ApplicationIdentifier());
    EXPECT_EQ(r.Header("x-device-id"), engine::Device::UniqueIdentifier());
    EXPECT_EQ(r.Header("x-app-build"), engine::Device::Version());
    EXPECT_EQ(r.Header("User-Agent"), engine::Device::DeviceModel());
    EXPECT_EQ(r.Header("Content-Type"), "application/json");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(Count("RemoteConfigResponseRecived"), 1);
    EXPECT_TRUE(log.Contains("[LM CV RemoteConfig] [Remote Config] Fetch OK"));
}

TEST_F(RemoteConfigTest, OnlyRegisteredKeysChangeAndTakeTheJsonKind) {
    // The CANCELED entry also carries int_delay, as 1; that must neither replace the 60 nor put
    // the entry in the cache.
    services->SetAbTestEntries(json::array(
        {Config("base", {{"int_delay", 60}, {"gems_enabled", true}, {"show_no_internet", "false"}, {"not_registered", 5}}),
         {{"type", "CANCELED"}, {"name", "old"}, {"params", {{"int_delay", 1}}}}}));
    Fetch();
    EXPECT_EQ(Value("int_delay"), RemoteValue{60.0});  // a JSON number is a double
    EXPECT_EQ(Value("gems_enabled"), RemoteValue{true});
    // Kinds are not converted: the text "false" replaces a boolean default and stays text until
    // someone reads it as a boolean.
    EXPECT_EQ(Value("show_no_internet"), RemoteValue{std::string("false")});
    // Sent by the service but never registered, so it does not enter the value table.
    EXPECT_FALSE(LMRemoteConfig::GetValueByKey("not_registered").has_value());

    const json cache = Cache();
    ASSERT_TRUE(cache.contains("base"));
    EXPECT_FALSE(cache.contains("old"));
    EXPECT_FALSE(cache.contains(""));             // the empty first-run member is dropped
    EXPECT_FALSE(cache["base"].contains("updateTime"));  // applied entries lose their bookkeeping
}

TEST_F(RemoteConfigTest, TheAbTestWinsAndTheFirstConfigurationIsAppliedLast) {
    // Both configurations set int_delay, and both "first" and the A/B test set gems_enabled, so
    // each rule has a conflict to settle.
    services->SetAbTestEntries(json::array({Config("first", {{"int_delay", 1}, {"gems_enabled", true}}),
                                            Config("second", {{"int_delay", 2}, {"show_no_internet", false}}),
                                            AbTest("shop_prices", 12, kFuture, {{"gems_enabled", false}})}));
    Fetch();
    // "second" is applied before "first", so int_delay goes from 2 to 1 and the earlier entry in
    // the answer wins.
    EXPECT_EQ(Value("int_delay"), RemoteValue{1.0});
    // Only "second" sets this key, so its value survives although "first" is applied after it.
    EXPECT_EQ(Value("show_no_internet"), RemoteValue{false});
    // "first" says true, but the A/B test has the last word over configurations.
    EXPECT_EQ(Value("gems_enabled"), RemoteValue{false});
    // The event id is built from the entry's id and name, here 12 and shop_prices.
    EXPECT_EQ(Count("RemoteConfigCohort:12:shop_prices"), 1);
    EXPECT_TRUE(log.Contains("Attribution changed with new A/B Test : shop_prices"));
}

TEST_F(RemoteConfigTest, ASingleParameterEntryIsApplied) {
    // The short form of an entry: one param_name and param_value pair in place of the params
    // object.
    services->SetAbTestEntries(json::array({{{"type", "CONFIG"}, {"name", "one"}, {"param_name", "int_delay"}, {"param_value", 33}}}));
    Fetch();
    EXPECT_EQ(Value("int_delay"), RemoteValue{33.0});
}

TEST_F(RemoteConfigTest, AnotherTestWhileOneIsValidIsRefusedWithAWarning) {
    services->SetAbTestEntries(json::array({AbTest("A", 1, kFuture, {{"int_delay", 11}})}));
    Fetch();
    // A is in the cache and runs until 2099, so the player is still bound to it when the service
    // offers B.
    NextStart();
    services->SetAbTestEntries(json::array({AbTest("B", 2, kFuture, {{"int_delay", 22}})}));
    Fetch();
    EXPECT_EQ(Value("int_delay"), RemoteValue{11.0});
    EXPECT_EQ(Count("MultipleCohortWarning"), 1);
    EXPECT_EQ(Count("RemoteConfigCohort:2:B"), 0);
    // The warning carries two fields in a fixed order, the request first and the response second.
    ASSERT_EQ(lastFields.size(), 2u);
    EXPECT_EQ(lastFields[0].first, "RequestInfo");
    EXPECT_EQ(lastFields[1].first, "ResponseInfo");
    // The quotes are part of the search, so it finds the name B as a JSON string and not a stray
    // letter.
    EXPECT_NE(std::get<std::string>(lastFields[1].second).find("\"B\""), std::string::npos);
    const json cache = Cache();
    // The refused test leaves no trace in the cache, so the next start finds the player in A
    // again.
    EXPECT_TRUE(cache.contains("A"));
    EXPECT_FALSE(cache.contains("B"));
    EXPECT_TRUE(log.Contains("User already affected to a valid A/B Test : A"));
}

TEST_F(RemoteConfigTest, TheSameTestAgainKeepsThePlayerInItQuietly) {
    services->SetAbTestEntries(json::array({AbTest("A", 1, kFuture, {{"int_delay", 11}})}));
    Fetch();
    NextStart();
    // The service still sends the entry for A set above, so this is the same answer a second time.
    Fetch();
    EXPECT_EQ(Value("int_delay"), RemoteValue{11.0});
    EXPECT_EQ(Count("MultipleCohortWarning"), 0);
    EXPECT_EQ(Count("RemoteConfigCohort:1:A"), 0);  // joined on the first start only
}

TEST_F(RemoteConfigTest, NoTestFromTheServiceTakesThePlayerOutOfAValidOne) {
    services->SetAbTestEntries(json::array({AbTest("A", 1, kFuture, {{"int_delay", 11}})}));
    Fetch();
    NextStart();
    // A good answer without a test counts as a decision: the player leaves A although it would run
    // until 2099. A failed fetch, by contrast, keeps the cached test.
    services->SetAbTestEntries(json::array({Config("base", {{"gems_enabled", true}})}));
    Fetch();
    EXPECT_EQ(Value("int_delay"), RemoteValue{60});  // the default again
    EXPECT_EQ(Value("gems_enabled"), RemoteValue{true});
    EXPECT_FALSE(Cache().contains("A"));
}

TEST_F(RemoteConfigTest, AnExpiredTestIsReplacedAndTheCohortReportedOnce) {
    // This end lies just after the simulated start, so A can still be joined now and is over two
    // days later; it also uses the +00:00 form of the zone.
    services->SetAbTestEntries(json::array({AbTest("A", 1, "2026-01-02T00:00:00+00:00", {{"int_delay", 11}})}));
    Fetch();
    EXPECT_EQ(Count("RemoteConfigCohort:1:A"), 1);

    NextStart();
    simClock->AdvanceWall(2 * 86400.0);  // two days later the test has ended
    services->SetAbTestEntries(json::array({AbTest("B", 7, kFuture, {{"int_delay", 22}})}));
    Fetch();
    EXPECT_EQ(Value("int_delay"), RemoteValue{22.0});
    EXPECT_EQ(Count("RemoteConfigCohort:7:B"), 1);
    // An expired test does not conflict with a new one, so B is joined without the warning that a
    // running A would cause.
    EXPECT_EQ(Count("MultipleCohortWarning"), 0);
    EXPECT_TRUE(log.Contains("Last A/B Test is expired"));
    const json cache = Cache();
    EXPECT_FALSE(cache.contains("A"));
    EXPECT_TRUE(cache.contains("B"));
}

TEST_F(RemoteConfigTest, AFailedFetchAppliesTheCacheAndLeavesTheFileAsItWas) {
    services->SetAbTestEntries(json::array({Config("base", {{"int_delay", 45}}), AbTest("A", 1, kFuture, {{"gems_enabled", true}})}));
    Fetch();
    // The reference for all the cases below: one good answer holding a configuration and a running
    // test.
    const std::string before = CacheText();

    struct Case {
        const char* name;
        tools::Fault fault;
    };
    // The fault drops one field from the answer; without endTs a test that would be joined cannot
    // be accepted.
    tools::Fault missingEnd{tools::FaultMode::MissingField};
    missingEnd.field = "endTs";
    tools::Fault deep{tools::FaultMode::Garbage};
    // The brackets balance, so the text is well-formed JSON and has to be refused for its depth,
    // not for its syntax.
    deep.body = std::string(100'000, '[') + std::string(100'000, ']');  // 200 KB of nested arrays
    const Case cases[] = {
        {"garbage body", {tools::FaultMode::Garbage}},
        {"nested 200 KB deep", deep},
        {"missing endTs", missingEnd},
        {"error status", {tools::FaultMode::ErrorStatus}},
        {"connection cut", {tools::FaultMode::Fail}},
    };
    // Every case starts from the same cache file, which holds only because each one leaves it
    // untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextStart();
        // Values that differ from the cached 45, so any part of a refused answer that slipped
        // through would show.
        services->SetAbTestEntries(json::array({Config("base", {{"int_delay", 99}}), AbTest("B", 2, kFuture, {{"int_delay", 98}})}));
        services->SetFault(tools::Endpoint::AbTests, c.fault);
        Fetch();
        EXPECT_EQ(CacheText(), before);
        EXPECT_EQ(Value("int_delay"), RemoteValue{45.0});
        EXPECT_EQ(Value("gems_enabled"), RemoteValue{true});
        EXPECT_EQ(Count("RemoteConfigCohort:2:B"), 0);
        // A fault stays in force until it is cleared.
        services->ClearFaults();
    }
}

// The test the player is in, sent again without its end time, is not joined or cached again,
// and the configurations sent beside it still apply; a test without an end that the player
// would join is still refused, with the whole answer (the failed-fetch path).
TEST_F(RemoteConfigTest, TheTestThePlayerIsInSentWithoutItsEndDoesNotHoldUpTheConfigurations) {
    services->SetAbTestEntries(json::array({Config("base", {{"int_delay", 45}}), AbTest("A", 1, kFuture, {{"gems_enabled", true}})}));
    Fetch();
    ASSERT_EQ(Count("RemoteConfigCohort:1:A"), 1);

    // Carries false where the cached A has true, so applying it by mistake would change
    // gems_enabled.
    json endless = AbTest("A", 1, kFuture, {{"gems_enabled", false}});
    endless.erase("endTs");
    NextStart();
    services->SetAbTestEntries(json::array({Config("base", {{"int_delay", 30}}), endless}));
    Fetch();
    EXPECT_EQ(Value("int_delay"), RemoteValue{30.0}) << "the configuration was updated";
    EXPECT_EQ(Value("gems_enabled"), RemoteValue{true}) << "the cached test's parameters still apply";
    EXPECT_EQ(Cache()["A"]["endTs"], kFuture) << "the cached test is kept as it was";
    EXPECT_EQ(Count("RemoteConfigCohort:1:A"), 0) << "not joined again";

    json endlessB = AbTest("B", 2, kFuture, {{"int_delay", 98}});
    endlessB.erase("endTs");
    NextStart();
    // 80 * 365 = 29,200 days, just under 80 years, which takes the clock past A's end in 2099.
    simClock->AdvanceWall(80.0 * 365 * 86400);  // A has ended: B would be joined
    services->SetAbTestEntries(json::array({Config("base", {{"int_delay", 31}}), endlessB}));
    // Taken after the restart and just before the fetch, so the comparison covers the fetch alone.
    const std::string before = CacheText();
    Fetch();
    EXPECT_TRUE(log.Contains("Fetch KO"));
    EXPECT_EQ(CacheText(), before);
    EXPECT_EQ(Count("RemoteConfigCohort:2:B"), 0);
    // The configuration sent beside B had 31; the answer is refused as a whole, so the cached 30
    // applies.
    EXPECT_EQ(Value("int_delay"), RemoteValue{30.0});
}

TEST_F(RemoteConfigTest, ADamagedCacheFileIsMovedAsideAndStartsEmpty) {
    Frames(1);
    {
        std::ofstream out(sdk::RemoteConfigCache::CachePath(), std::ios::trunc);
        // Cut off in the middle of a string, as an interrupted write could leave it. The enclosing
        // block closes the stream, so the text is on disk before the fetch.
        out << "{\"base\": {\"type\": \"CONF";
    }
    // With the service failing, the values and the new file can only come from how the cache is
    // handled.
    services->SetFault(tools::Endpoint::AbTests, {tools::FaultMode::Fail});
    Fetch();
    EXPECT_EQ(Value("int_delay"), RemoteValue{60});
    // The damaged file is replaced by the same empty cache that a first run makes.
    EXPECT_EQ(CacheText(), R"({"":{}})");
    auto aside = sdk::RemoteConfigCache::CachePath();
    aside += ".damaged";
    EXPECT_TRUE(std::filesystem::exists(aside));
    EXPECT_TRUE(log.Contains("is not a JSON object; moved to"));
}

// Whatever sits in the cache's place, the start goes on with the defaults and the next fetch
// writes a good file again; nothing hangs, overflows or fills the memory.
TEST_F(RemoteConfigTest, AnUnusableCacheFileIsMovedAsideWhateverItIs) {
    const auto path = sdk::RemoteConfigCache::CachePath();
    auto aside = path;
    aside += ".damaged";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    // Some cases are valid JSON refused for depth or size, the large one padded with 2 << 20 =
    // 2,097,152 characters; the others are not ordinary files at all, so opening or reading them
    // could block or never end.
    const Case cases[] = {
        {"nested 200 KB deep",
         [&] { std::ofstream(path, std::ios::trunc) << std::string(100'000, '[') << std::string(100'000, ']'); }},
        {"deep inside an entry",
         [&] {
             // Here the depth sits inside a parameter value of an otherwise normal entry; the
             // closing "}}}" ends params, base and the whole object.
             std::ofstream(path, std::ios::trunc) << R"({"base":{"type":"CONFIG","params":{"int_delay":)"
                                                   << std::string(50'000, '[') << std::string(50'000, ']') << "}}}";
         }},
        {"larger than a cache can be",
         [&] { std::ofstream(path, std::ios::trunc) << R"({"":{},"pad":")" << std::string(2 << 20, 'x') << R"("})"; }},
        {"an endless source", [&] { std::filesystem::create_symlink("/dev/zero", path); }},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
        {"a folder", [&] { std::filesystem::create_directory(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the game before the bad file is made, so it is the fetch that meets it.
        NextStart();
        // Clears what the previous case left. On a symbolic link this removes the link itself, not
        // what it points to.
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(aside);
        c.make();
        services->SetFault(tools::Endpoint::AbTests, {tools::FaultMode::Fail});
        Fetch();
        EXPECT_EQ(Value("int_delay"), RemoteValue{60});
        // Something ordinary now stands in the cache's place, whatever was there before.
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
        EXPECT_EQ(CacheText(), R"({"":{}})");
        // Looks at the moved entry itself without following it, since it may be a link.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside)));
        EXPECT_TRUE(log.Contains("is not a JSON object; moved to"));

        // The same run now gets a good answer, which shows that the recovery needs no restart.
        services->ClearFaults();
        services->SetAbTestEntries(json::array({Config("base", {{"int_delay", 45}})}));
        Fetch();
        EXPECT_EQ(Value("int_delay"), RemoteValue{45.0});
    }
}

TEST_F(RemoteConfigTest, AWriteThatCannotFinishLeavesThePreviousFileWhole) {
    services->SetAbTestEntries(json::array({Config("base", {{"int_delay", 45}})}));
    Fetch();
    const std::string before = CacheText();
    // The file beside the cache that a write goes to first cannot be made.
    auto aside = sdk::RemoteConfigCache::CachePath();
    aside += ".writing";
    // A folder under the name of the temporary file keeps the client from opening it for writing.
    std::filesystem::create_directory(aside);

    NextStart();
    services->SetAbTestEntries(json::array({Config("base", {{"int_delay", 46}})}));
    Fetch();
    // The write goes to the other file first, so when that fails the cache still holds the earlier
    // bytes.
    EXPECT_EQ(CacheText(), before);
    EXPECT_TRUE(log.Contains("Remote config cache: cannot write"));
    EXPECT_EQ(Value("int_delay"), RemoteValue{46.0});  // this run still got the new values
}

TEST_F(RemoteConfigTest, RegisteringAKeyTwiceKeepsTheFirstValue) {
    LMRemoteConfig::SetDefaultValues({{"int_delay", 60}});
    // The two keys are judged separately: int_delay is refused and reported with the value it
    // keeps, while meta_type in the same call is accepted.
    LMRemoteConfig::SetDefaultValues({{"int_delay", 10}, {"meta_type", 0}});
    EXPECT_EQ(Value("int_delay"), RemoteValue{60});
    EXPECT_EQ(Value("meta_type"), RemoteValue{0});
    EXPECT_TRUE(log.Contains("[LM CV RemoteConfig] Default variable already set : int_delay=60"));
}

// Uses no fixture, so no client component exists; it needs its own log capture.
TEST(LMRemoteConfigFacadeTest, WithoutAClientNothingIsThereAndCallsAreReported) {
    testsupport::LogCapture log;
    // Drops any client that an earlier test in the same process left registered.
    sdk::ResetSdkProcessState();
    EXPECT_EQ(LMRemoteConfig::GetValuesDictionary(), nullptr);
    EXPECT_FALSE(LMRemoteConfig::GetValueByKey("int_delay").has_value());
    bool called = false;
    LMRemoteConfig::SetDefaultValues({{"int_delay", 60}});
    LMRemoteConfig::FetchValue([&called] { called = true; });
    // The callback is not called at all without a client, so a caller must not wait for it here;
    // the log line is the only sign.
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.Contains("FetchValue called with no remote-config client registered"));
    // Setting defaults did not create a table either; it exists only with a client.
    EXPECT_EQ(LMRemoteConfig::GetValuesDictionary(), nullptr);
}

}  // namespace
