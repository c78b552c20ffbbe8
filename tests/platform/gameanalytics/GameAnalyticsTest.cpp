/*
 * Calls the file-backed analytics and reads back the JSON lines it writes, one per event. Keys and
 * build are configured before Initialize(), and events sent before that call are dropped. The
 * fixture builds on the ad network's one, so a test can also show a simulated ad and find its
 * impression in the same file. Line counts are checked before fields, which exposes a lost or
 * doubled event first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads/AdTestSupport.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;
using platform::GAAdAction;
using platform::GAAdType;
using platform::GAProgressionStatus;

class GameAnalyticsTest : public adtest::AdNetworkTest {
protected:
    // Reads the file anew on each call, so it shows what has been written up to that moment. A
    // line that is not valid JSON throws and fails the test.
    std::vector<json> Lines() const {
        std::vector<json> out;
        std::ifstream in(analytics.Path());
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
    testsupport::TempDir dir;
    // The "ga" folder is not created here, so the writer has to make it. The path comes from dir,
    // which must stay declared first.
    platform::FileGameAnalytics analytics{dir.Path() / "ga" / "gameanalytics.jsonl"};
};

TEST_F(GameAnalyticsTest, SendsNothingBeforeItStartsThenOneLinePerEvent) {
    analytics.AddDesignEvent("early");
    EXPECT_TRUE(log.Contains("not initialised; the design event was dropped"));
    analytics.ConfigureKeys("game-key-123", "secret-key-456");
    analytics.ConfigureBuild("1.2.3");
    analytics.Initialize();
    analytics.Initialize();
    EXPECT_TRUE(log.Contains("already initialised"));

    analytics.AddProgressionEvent(GAProgressionStatus::Start, "Level0");
    analytics.AddProgressionEvent(GAProgressionStatus::Complete, "level_3", "", "", 120);
    analytics.AddDesignEvent("app_launch");
    analytics.AddDesignEvent("Rewarded:succeeded", 0.1f, json{{"placement", "x"}});
    analytics.AddAdEvent(GAAdAction::RewardReceived, GAAdType::RewardedVideo, "app_lovin", "tnt_reward");

    const std::vector<json> lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["category"], "progression");
    EXPECT_EQ(lines[0]["status"], "Start");
    EXPECT_EQ(lines[0]["progression01"], "Level0");
    // Optional parts left empty or unset are omitted from the line, not written as empty strings
    // or zeros.
    EXPECT_FALSE(lines[0].contains("progression02"));
    EXPECT_FALSE(lines[0].contains("score"));
    EXPECT_EQ(lines[1]["score"], 120);
    EXPECT_EQ(lines[2]["eventId"], "app_launch");
    EXPECT_FALSE(lines[2].contains("value"));
    // The float must be written in its short form: plainly widened to double, 0.1f would print as
    // 0.10000000149011612.
    EXPECT_EQ(lines[3]["value"].dump(), "0.1");
    EXPECT_EQ(lines[3]["fields"]["placement"], "x");
    // Comparing the whole object also catches unexpected extra keys. The time is copied from the
    // line itself and gets its own check below.
    EXPECT_EQ(lines[4], (json{{"ts", lines[4]["ts"]}, {"build", "1.2.3"}, {"category", "ads"}, {"action", "RewardReceived"},
                              {"adType", "RewardedVideo"}, {"network", "app_lovin"}, {"placement", "tnt_reward"}}));
    // The engine's simulated wall clock starts on 2026-01-01.
    EXPECT_EQ(lines[4]["ts"], 1'767'225'600);

    // Searches the raw text of the file, so a key would be found in whatever field it was written.
    std::ifstream in(analytics.Path());
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("secret-key-456"), std::string::npos);
    EXPECT_EQ(all.find("game-key-123"), std::string::npos);
}

TEST_F(GameAnalyticsTest, BrokenTextIsReplacedNotLost) {
    analytics.Initialize();
    analytics.AddAdEvent(GAAdAction::Show, GAAdType::Interstitial, "net\xff", "show_delay");
    const std::vector<json> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The byte FF cannot occur in UTF-8; it comes back as EF BF BD, the encoding of the
    // replacement character U+FFFD, and the rest of the text is kept.
    EXPECT_EQ(lines[0]["network"], "net\xEF\xBF\xBD");
}

TEST_F(GameAnalyticsTest, ImpressionsOfTheAdNetworkAreReportedUntilTheSdkGoes) {
    analytics.Initialize();
    analytics.SubscribeToAdImpressions(network);
    analytics.SubscribeToAdImpressions(network);  // once is enough
    {
        // This subscriber is destroyed at the end of the block while the network lives on, so the
        // impression shown later must not call into it.
        platform::FileGameAnalytics gone(dir.Path() / "gone.jsonl");
        gone.Initialize();
        gone.SubscribeToAdImpressions(network);
    }
    Start();
    network.LoadAd(platform::AdFormat::Interstitial, "inter");
    Seconds(1.1);
    network.ShowAd(platform::AdFormat::Interstitial, "inter", "show_delay");
    Frames(1);
    const std::vector<json> lines = Lines();
    // One line for one impression, although analytics subscribed twice.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["category"], "impression");
    EXPECT_EQ(lines[0]["adFormat"], "INTER");
    EXPECT_EQ(lines[0]["network"], "LocalNetwork");
    EXPECT_DOUBLE_EQ(lines[0]["revenue"].get<double>(), 0.012);
    EXPECT_EQ(lines[0]["placement"], "show_delay");
}

}  // namespace
