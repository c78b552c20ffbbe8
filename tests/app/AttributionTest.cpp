// The attribution records as QA reads them: the game driven through the automation protocol,
// launched again and again over one data folder with the wall clock set day by day, and
// attribution.jsonl and the analytics files read field by field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "sdk/attribution/LMAttributionSettings.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

using nlohmann::json;
using Texts = std::vector<std::string>;

constexpr engine::WallTicks kFirstLaunch = engine::kUnixEpochTicks + 1'767'225'600LL * engine::kTicksPerSecond;  // 2026-01-01
constexpr double kHour = 3600.0;
constexpr double kDay = 24 * kHour;

std::vector<json> ReadLines(const std::filesystem::path& path) {
    std::vector<json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
    return out;
}

class Attribution : public ::testing::Test {
protected:
    // A new launch of the game over the same data folder, its wall clock `secondsAfterFirst`
    // after the first launch; runs until the attribution SDK reported back.
    void Launch(double secondsAfterFirst) {
        game.reset();
        game = std::make_unique<miningtest::Game>(dir.Path(), 11);
        const auto ticks = kFirstLaunch + static_cast<engine::WallTicks>(secondsAfterFirst * engine::kTicksPerSecond);
        ASSERT_TRUE(Send({{"cmd", "clock"}, {"set", ticks}})["ok"]);
        game->runtime->Start();
        const std::size_t before = Count("attribution");
        ASSERT_TRUE(game->Within(30, [&] { return Count("attribution") > before && game->InLevel(); })) << log.All();
    }
    json Send(const json& c) { return game->Send(c); }
    std::vector<json> Records() const { return ReadLines(dir.Path() / "attribution.jsonl"); }
    std::size_t Count(const std::string& call) const {
        std::size_t n = 0;
        for (const json& r : Records()) n += r["call"] == call;
        return n;
    }
    // The event tokens, in order, of the records from index `from` on.
    Texts Events(std::size_t from = 0) const {
        Texts out;
        const auto all = Records();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i]["call"] == "event") out.push_back(all[i]["event"].get<std::string>());
        return out;
    }
    // Design events whose id starts with `prefix` in the game-analytics and cloud-analytics files.
    Texts GameDesign(const std::string& prefix) const {
        Texts out;
        for (const json& j : ReadLines(dir.Path() / "gameanalytics.jsonl"))
            if (j["category"] == "design" && j["eventId"].get<std::string>().rfind(prefix, 0) == 0)
                out.push_back(j["eventId"].get<std::string>());
        return out;
    }
    Texts CloudDesign(const std::string& prefix) const {
        Texts out;
        for (const json& j : ReadLines(dir.Path() / "cloudanalytics.jsonl"))
            if (j["event"].get<std::string>().rfind("DesignEvent:" + prefix, 0) == 0) out.push_back(j["event"].get<std::string>());
        return out;
    }
    json Pref(const char* key) { return Send({{"cmd", "prefs.get"}, {"key", key}})["value"]; }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::unique_ptr<miningtest::Game> game;
};

TEST_F(Attribution, RetentionGoesOnDaysOneThreeFiveAndSevenOnceEachAfterTheStart) {
    const auto& settings = sdk::LMAttributionSettings::settings();
    struct LaunchCase {
        double at;
        const char* retention;  // the token this launch sends, or ""
    };
    const LaunchCase launches[] = {
        {0, ""},
        {1 * kDay + 1 * kHour, settings.retentionTokens[0].c_str()},
        {1 * kDay + 5 * kHour, ""},  // day 1 again: already sent
        {2 * kDay, ""},
        {3 * kDay + 4 * kHour, settings.retentionTokens[1].c_str()},
        {3 * kDay + 9 * kHour, ""},
        {4 * kDay + 23 * kHour, ""},  // still day 4: whole days are truncated
        {5 * kDay, settings.retentionTokens[2].c_str()},
        {6 * kDay, ""},
        {7 * kDay + 2 * kHour, settings.retentionTokens[3].c_str()},
        {8 * kDay, ""},
        {21 * kDay, ""},
    };
    int session = 0;
    for (const LaunchCase& c : launches) {
        SCOPED_TRACE("launch " + std::to_string(session) + " at " + std::to_string(c.at / kDay) + " days");
        const std::size_t from = Records().size();
        Launch(c.at);
        if (HasFatalFailure()) return;
        const auto records = Records();
        ASSERT_GT(records.size(), from);
        const json& start = records[from];
        EXPECT_EQ(start["call"], "start") << "nothing reaches the SDK before it started";
        EXPECT_EQ(start["environment"], settings.environment);
        EXPECT_EQ(start["logLevel"], settings.logLevel);
        EXPECT_EQ(start["preinstallTracking"], true);
        EXPECT_EQ(start["sendInBackground"], settings.sendInBackground);
        EXPECT_FALSE(start.dump().find(settings.AppToken) != std::string::npos) << "the app token is not written";

        Texts expected;
        if (*c.retention) expected.push_back(c.retention);
        EXPECT_EQ(Events(from), expected);
        for (std::size_t i = from; i < records.size(); ++i) {
            const json& r = records[i];
            EXPECT_FALSE(r.contains("beforeStart")) << r.dump();
            if (r["call"] == "event") {
                EXPECT_FALSE(r.contains("revenue")) << "a retention event carries no revenue";
            }
        }
        EXPECT_EQ(Pref("nbSession"), session);
        EXPECT_EQ(Pref("dateFirstCo"), "01/01/2026 00:00:00");
        EXPECT_EQ(Pref("sessionLenght"), 0);
        EXPECT_EQ(Pref("playtime"), 0);
        ++session;
    }
    for (int day : {1, 3, 5, 7}) EXPECT_EQ(Pref(("AdjustTokenRet" + std::to_string(day)).c_str()), day);
    EXPECT_EQ(Pref("dateLastCo"), "01/22/2026 00:00:00");

    // Every launch heard its attribution once, and each time the design event followed it into
    // both analytics back ends.
    Texts attributed;
    for (const json& r : Records())
        if (r["call"] == "attribution") attributed.push_back("NetworkAttribution:" + r["trackerName"].get<std::string>());
    ASSERT_EQ(attributed.size(), std::size(launches));
    EXPECT_EQ(attributed[0], "NetworkAttribution:LocalNetwork::launch_portrait::miners_merge::video_15s");
    EXPECT_EQ(GameDesign("NetworkAttribution:"), attributed);
    Texts cloud;
    for (const std::string& id : attributed) cloud.push_back("DesignEvent:" + id);
    EXPECT_EQ(CloudDesign("NetworkAttribution:"), cloud);
}

TEST_F(Attribution, EveryImpressionOfASessionIsRecordedAndRewardedThresholdsFireAtFiveToTwentyFive) {
    const auto& settings = sdk::LMAttributionSettings::settings();
    Launch(0);
    if (HasFatalFailure()) return;
    // A player past the first-time walkthrough, in their next session.
    ASSERT_TRUE(Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}})["ok"]);
    Launch(kHour);
    if (HasFatalFailure()) return;
    // Back after an hour, the player first takes the offline earnings the popup offers.
    ASSERT_TRUE(game->Within(5, [&] { return game->Active("UI/OfflineEarning/Dim/Popup/Claim"); }));
    ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", "UI/OfflineEarning/Dim/Popup/Claim"}})["ok"]);
    const std::size_t sessionStart = Records().size() - 2;  // its start and attribution lines
    ASSERT_EQ(Records()[sessionStart]["call"], "start");
    ASSERT_TRUE(Send({{"cmd", "ads"}, {"viewer", "watch_to_end"}})["ok"]);

    // The speed upgrade that cannot be paid offers a rewarded ad: the player takes it each time
    // one is ready, interstitials come on their timers in between.
    auto rewardedShown = [&] {
        const Texts events = Events();
        return static_cast<int>(std::count(events.begin(), events.end(), settings.rewardedImpressionToken));
    };
    ASSERT_TRUE(game->Within(3000, [&] {
        if (rewardedShown() >= 26) return true;
        if (Send({{"cmd", "ads"}})["fullScreen"].is_null()) {
            Send({{"cmd", "prefs.set"}, {"key", "Money"}, {"value", 0}});
            Send({{"cmd", "tap"}, {"path", "UI/HUD/SpeedButton"}});
        }
        return false;
    })) << "only " << rewardedShown() << " rewarded ads were shown";
    // Then the player only watches: the forced interstitial comes on its timer.
    ASSERT_TRUE(game->Within(300, [&] {
        const Texts events = Events(sessionStart);
        return std::count(events.begin(), events.end(), settings.interstitialImpressionToken) >= 1;
    })) << "no interstitial was shown";
    game->Within(10, [] { return false; });  // the last ad closes

    // Field by field, in order: each impression's token event (revenue 0 in USD), the threshold
    // token after the 5th, 10th, ... 25th rewarded one, and each impression's ad revenue.
    auto records = Records();
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(sessionStart));
    Texts expected, seen;
    int rewarded = 0, interstitials = 0, revenues = 0;
    std::vector<double> revenue;
    for (const json& r : records) {
        if (r["call"] == "event") {
            seen.push_back(r["event"].get<std::string>());
            const bool perImpression =
                r["event"] == settings.interstitialImpressionToken || r["event"] == settings.rewardedImpressionToken;
            EXPECT_EQ(r.value("revenue", -1.0), perImpression ? 0.0 : -1.0) << r.dump();
            EXPECT_EQ(r.value("currency", ""), perImpression ? "USD" : "") << r.dump();
        }
        if (r["call"] != "adRevenue") continue;
        ++revenues;
        EXPECT_EQ(r["source"], "applovin_max_sdk");
        EXPECT_EQ(r["currency"], "USD");
        EXPECT_EQ(r["network"], "LocalNetwork");
        revenue.push_back(r["revenue"].get<double>());
        const std::string unit = r["adUnit"].get<std::string>();
        if (unit.find("interstitial") != std::string::npos) {
            ++interstitials;
            expected.push_back(settings.interstitialImpressionToken);
        } else if (unit.find("rewarded") != std::string::npos) {
            ++rewarded;
            expected.push_back(settings.rewardedImpressionToken);
            for (std::size_t i = 0; i < settings.nbRV.size(); ++i)
                if (rewarded == settings.nbRV[i]) expected.push_back(settings.nbRVToken[i]);
        }
    }
    EXPECT_GE(rewarded, 26);
    EXPECT_GE(interstitials, 1);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Pref("nbRV"), rewarded);

    // The same impressions of both sessions, with the same revenue, reached the game-analytics SDK.
    std::vector<double> attributed, analytics;
    for (const json& r : Records())
        if (r["call"] == "adRevenue") attributed.push_back(r["revenue"].get<double>());
    for (const json& j : ReadLines(dir.Path() / "gameanalytics.jsonl"))
        if (j["category"] == "impression") analytics.push_back(j["revenue"].get<double>());
    EXPECT_EQ(analytics, attributed);
    EXPECT_EQ(static_cast<int>(revenue.size()), revenues);

    // The next launch counts rewarded ads from zero again.
    Launch(2 * kHour);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Pref("nbRV"), 0);
}

}  // namespace
