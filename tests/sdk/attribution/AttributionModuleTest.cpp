// The attribution family on its own: the launch dates it stores and reads back, what one start
// sends for a given first-launch date, the formats of paid impressions, the settings' tokens,
// and a second copy of the module.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "platform/attribution/AttributionSdk.h"
#include "sdk/analytics/LMAnalytics.h"
#include "sdk/attribution/AttributionDate.h"
#include "sdk/attribution/LMAttribution.h"
#include "sdk/attribution/LMAttributionSettings.h"
#include "sdk/mediation/LMMediation.h"
#include "sdk/modules/LMSettingsAsset.h"
#include "sdk/SdkTestSupport.h"

namespace {

using json = nlohmann::ordered_json;
using engine::kTicksPerSecond;
using engine::WallTicks;
using Texts = std::vector<std::string>;

// 2026-03-04 05:06:07, as date-time ticks.
constexpr WallTicks kMarch4 = engine::kUnixEpochTicks + 1'772'600'767LL * kTicksPerSecond;

// Pins the text format in which launch dates are saved, the other forms accepted when reading, and
// the day count that decides on retention events.
TEST(AttributionDate, TheDeviceFormatTicksAndIsoAreReadAndNothingElse) {
    EXPECT_EQ(sdk::FormatLaunchDate(kMarch4), "03/04/2026 05:06:07");
    struct Case {
        const char* text;
        std::optional<WallTicks> ticks;
    };
    // With AM or PM the hour runs from 1 to 12: 5:06:07 PM is 17:06:07, twelve hours after
    // kMarch4, and 12:06:07 AM is 00:06:07, five hours before it. Text made of digits alone is
    // taken as the tick count itself. Anything left over after a valid date, a two-digit year or a
    // number too large for a tick count gives no date at all.
    const Case cases[] = {
        {"03/04/2026 05:06:07", kMarch4},
        {"3/4/2026 5:06:07", kMarch4},
        {"3/4/2026 5:06:07 AM", kMarch4},
        {"3/4/2026 5:06:07 PM", kMarch4 + 12 * 3600 * kTicksPerSecond},
        {"3/4/2026 12:06:07 AM", kMarch4 - 5 * 3600 * kTicksPerSecond},
        {"639081977670000000", 639'081'977'670'000'000LL},
        {"2026-03-04T05:06:07Z", kMarch4},
        {"2026-03-04 05:06:07", kMarch4},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"13/04/2026 05:06:07", std::nullopt},       // no 13th month
        {"02/30/2026 05:06:07", std::nullopt},       // no 30 February
        {"03/04/2026 24:00:00", std::nullopt},
        {"3/4/2026 13:06:07 PM", std::nullopt},
        {"03/04/26 05:06:07", std::nullopt},
        {"03/04/2026 05:06:07 tomorrow", std::nullopt},
        {"99999999999999999999999", std::nullopt},  // beyond any tick count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sdk::ParseLaunchDate(c.text), c.ticks);
    }
    // kMarch4 falls on a whole second; the saved text has no fraction, so a finer time would not
    // come back equal.
    EXPECT_EQ(sdk::ParseLaunchDate(sdk::FormatLaunchDate(kMarch4)), kMarch4);
    const WallTicks day = 86'400LL * kTicksPerSecond;
    // One tick short of three days still counts as two.
    EXPECT_EQ(sdk::WholeDaysBetween(kMarch4, kMarch4 + 3 * day - 1), 2);
    EXPECT_EQ(sdk::WholeDaysBetween(kMarch4, kMarch4 + 3 * day), 3);
    // Half a day backwards gives 0, where rounding down would give -1.
    EXPECT_EQ(sdk::WholeDaysBetween(kMarch4, kMarch4 - day / 2), 0) << "a clock set back is not a day";
}

// Runs the real attribution module against a desktop attribution SDK that writes each call as a
// line of JSON. Tests arrange the store, start the game's modules and read the calls back in
// order.
class AttributionModuleTest : public sdktest::SdkTest {
protected:
    AttributionModuleTest() {
        NewSdk();
        auto settings = std::make_unique<sdk::LMAttributionSettings>();
        settings->AppToken = "apptoken";
        settings->interstitialImpressionToken = "inter";
        settings->rewardedImpressionToken = "rewarded";
        // The four tokens stand for days 1, 3, 5 and 7 in that order, and the five below for each
        // fifth rewarded video. Every token is a different text, so a record shows which entry was
        // picked.
        settings->retentionTokens = {"ret1", "ret3", "ret5", "ret7"};
        settings->nbRVToken = {"rv5", "rv10", "rv15", "rv20", "rv25"};
        sdk::LMSettingsAsset<sdk::LMAttributionSettings>::Set(std::move(settings));
    }
    ~AttributionModuleTest() override {
        // The engine has to end while the attribution member still exists; the base destructor
        // would end it only after this fixture's members are gone.
        eng.reset();
        platform::AttributionSdk::SetCurrent(nullptr);
        sdk::LMSettingsAsset<sdk::LMAttributionSettings>::Set(nullptr);
    }
    // A fresh attribution SDK (the vendor's SDK lives as long as the process).
    void NewSdk() {
        // The old file goes first so that records of an earlier case are not read again; removing
        // a file that does not exist is no error. Call this only while no module is running,
        // because the previous SDK object is destroyed here.
        std::filesystem::remove(dataDir.Path() / "attribution.jsonl");
        attribution = std::make_unique<platform::DesktopAttributionSdk>(dataDir.Path() / "attribution.jsonl");
        platform::AttributionSdk::SetCurrent(attribution.get());
    }
    // The SDK's modules as InitScene places them, run until the attribution has come back.
    void StartGame() {
        // After the facade was reset (Restart): the design events the analytics modules hear.
        sdk::LMAnalytics::DesignEventSimple.Add([this](const std::string& id, float) { designs.push_back(id); });
        // The listener above is added before the modules are placed, so it cannot miss a design
        // event they send while starting.
        sdk::PlaceSdkModules();
        Frames(2);
        // Eight frames of 0.25 s pass two simulated seconds, enough for the attribution answer,
        // which would take 120 frames at the normal step. The step is then set back so that later
        // frames in a test are ordinary ones.
        simClock->SetStep(0.25);
        Frames(8);
        simClock->SetStep(1.0 / 60.0);
    }
    std::vector<json> Records() const {
        std::vector<json> out;
        std::ifstream in(attribution->Path());
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
    // Shortens each record to its call name, followed by the event token where there is one: a
    // record with call "event" and event "ret3" becomes "event ret3", and one with only call
    // "start" stays "start".
    Texts Calls() const {
        Texts out;
        for (const json& r : Records())
            out.push_back(r["call"].get<std::string>() + (r.contains("event") ? " " + r["event"].get<std::string>() : ""));
        return out;
    }
    // Only the revenue varies; the unit, network and placement are fixed so the records can be
    // compared with known texts.
    static sdk::LMadInfo Impression(double revenue) {
        sdk::LMadInfo info;
        info.AdUnitIdentifier = "unit-1";
        info.NetworkName = "NetA";
        info.Placement = "place";
        info.Revenue = revenue;
        return info;
    }

    std::unique_ptr<platform::DesktopAttributionSdk> attribution;
    Texts designs;
};

// Each row prepares the store, starts the game once and compares the calls, the day count, the
// saved dates and the log.
TEST_F(AttributionModuleTest, OneStartSendsWhatItsFirstLaunchDateSays) {
    // An empty arrange leaves the store blank, as on a first launch, and an empty logged text
    // skips the log check. Logged texts are matched letter for letter, so their spelling must
    // follow the module's.
    struct Case {
        const char* name;
        std::function<void(engine::KeyValueStore&)> arrange;
        Texts calls;
        int daysSinceFirst;
        const char* logged;
    };
    // Each Restart() makes a new clock, so every row starts at this same moment and the stored
    // dates can be given relative to it.
    const WallTicks now = engine::kUnixEpochTicks + 1'767'225'600LL * kTicksPerSecond;  // the simulated clock's start
    const WallTicks day = 86'400LL * kTicksPerSecond;
    // Only the token of the exact day is sent. Three days and 4.8 hours (day / 5) count as day 3
    // and send ret3 but not the missed ret1; day 4 has no token and sends nothing extra.
    const Case cases[] = {
        {"first launch", {}, {"start", "attribution"}, 0, "Initiallization started"},
        {"three days and a few hours", [&](auto& s) { s.SetString("dateFirstCo", sdk::FormatLaunchDate(now - 3 * day - day / 5)); },
         {"start", "event ret3", "attribution"}, 3, "Retention day 3 reached"},
        {"day three already sent", [&](auto& s) {
             s.SetString("dateFirstCo", sdk::FormatLaunchDate(now - 3 * day));
             // The saved mark for day 3 keeps ret3 from going out again, although the day count is
             // still 3.
             s.SetInt("AdjustTokenRet3", 3);
         }, {"start", "attribution"}, 3, ""},
        {"day four", [&](auto& s) { s.SetString("dateFirstCo", sdk::FormatLaunchDate(now - 4 * day)); }, {"start", "attribution"}, 4, ""},
        {"day seven stored as ticks", [&](auto& s) { s.SetString("dateFirstCo", std::to_string(now - 7 * day)); },
         {"start", "event ret7", "attribution"}, 7, ""},
        {"an unreadable date counts as now", [](auto& s) { s.SetString("dateFirstCo", "the day we met"); },
         {"start", "attribution"}, 0, "The first launch date 'the day we met' cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the running modules end first, then the store and the SDK are
        // replaced, and only then is the row's saved state written, since DeleteAll would wipe it.
        Restart();
        store->DeleteAll();
        NewSdk();
        designs.clear();
        if (c.arrange) c.arrange(*store);
        StartGame();
        EXPECT_EQ(Calls(), c.calls);
        const auto modules = sdk::FindLiveComponents<sdk::LMAttribution>();
        ASSERT_EQ(modules.size(), 1u);
        EXPECT_EQ(modules[0]->daysSinceFirstConnection, c.daysSinceFirst);
        EXPECT_TRUE(store->HasKey("dateFirstCo"));
        // The run lasts about two simulated seconds, yet the saved text equals the clock's start,
        // so the date is taken at launch and not when the attribution answers.
        EXPECT_EQ(store->GetString("dateLastCo"), sdk::FormatLaunchDate(now));
        // Compared as a whole list, so a second design event or a missing attribution answer fails
        // the row as well.
        EXPECT_EQ(designs, Texts{"NetworkAttribution:LocalNetwork::launch_portrait::miners_merge::video_15s"});
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << log.All();
        }
    }
}

TEST_F(AttributionModuleTest, EachFormatOfPaidImpressionSendsItsRecords) {
    StartGame();
    // The start has already written records of its own; this count marks where those of the
    // impressions begin.
    const std::size_t before = Records().size();
    using sdk::LMMediation;
    LMMediation::OnBannerAdRevenuePaidEvent.Raise("unit-1", Impression(0.001));
    LMMediation::OnMRecAdRevenuePaidEvent.Raise("unit-1", Impression(0.002));
    LMMediation::OnInterstitialAdRevenuePaidEvent.Raise("unit-1", Impression(0.01));
    // Six in a row step past the threshold at five, showing that rv5 goes out on the fifth only
    // and not on each one after it.
    for (int i = 0; i < 6; ++i) LMMediation::OnRewardedAdRevenuePaidEvent.Raise("unit-1", Impression(0.03));
    LMMediation::OnRewardedInterstitialAdRevenuePaidEvent.Raise("unit-1", Impression(0.02));
    // An impression worth nothing is still reported.
    LMMediation::OnCrossPromoAdRevenuePaidEvent.Raise("unit-1", Impression(0.0));

    Texts calls = Calls();
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(before));
    // Where a format has an event token, the event goes out before the ad revenue. The rewarded
    // interstitial sends no rewarded event, and it does not add to the saved count of 6 checked at
    // the end.
    const Texts expected{
        "adRevenue",                               // banner: the ad revenue only
        "adRevenue",                               // medium rectangle
        "event inter", "adRevenue",                // interstitial
        "event rewarded", "adRevenue",             // rewarded 1 .. 4
        "event rewarded", "adRevenue", "event rewarded", "adRevenue", "event rewarded", "adRevenue",
        "event rewarded", "event rv5", "adRevenue",  // the fifth
        "event rewarded", "adRevenue",             // the sixth: no threshold
        "adRevenue",                               // rewarded interstitial
        "adRevenue",                               // cross promotion
    };
    EXPECT_EQ(calls, expected);
    // The first record after the start is the banner's, hence the revenue of 0.001.
    const json ad = Records()[before];
    EXPECT_EQ(ad["source"], "applovin_max_sdk");
    EXPECT_EQ(ad["revenue"], 0.001);
    EXPECT_EQ(ad["currency"], "USD");
    EXPECT_EQ(ad["network"], "NetA");
    EXPECT_EQ(ad["adUnit"], "unit-1");
    EXPECT_EQ(ad["placement"], "place");
    EXPECT_EQ(store->GetInt("nbRV"), 6);
}

TEST_F(AttributionModuleTest, ASecondCopyRemovesItselfAndMissingTokensAreSaidNotSent) {
    StartGame();
    // Made from the registered prefab while the first module is alive; the frame that follows lets
    // the copy find that out.
    engine::GameObject* copy = engine::Instantiate(eng->GetPrefab("LMAttribution"));
    ASSERT_NE(copy, nullptr);
    Frames(1);
    EXPECT_TRUE(log.Contains("[LM Local Attribution] Module already initialized"));
    EXPECT_EQ(store->GetInt("nbSession"), 0) << "the copy counted no launch";

    // Starts from a copy of the installed settings, so only the interstitial token is missing. The
    // module is already running and must read the settings when the impression arrives for the
    // change to count.
    auto settings = std::make_unique<sdk::LMAttributionSettings>(sdk::LMAttributionSettings::settings());
    settings->interstitialImpressionToken.clear();
    sdk::LMSettingsAsset<sdk::LMAttributionSettings>::Set(std::move(settings));
    const std::size_t before = Records().size();
    sdk::LMMediation::OnInterstitialAdRevenuePaidEvent.Raise("unit-1", Impression(0.01));
    // One new record instead of the two an interstitial normally gives: the event is left out and
    // the revenue remains.
    ASSERT_EQ(Records().size(), before + 1);
    EXPECT_EQ(Records().back()["call"], "adRevenue") << "the revenue still goes";
    EXPECT_TRUE(log.Contains("An event token is missing from the attribution settings"));
}

// The counters come from the save, so they are outside input: at the 32-bit ends they neither
// overflow when counted on nor go negative, and one line names the key.
TEST_F(AttributionModuleTest, StoredCountersOutOfRangeCountOnFromTheirLimits) {
    struct Case {
        int stored;
        int session;
    };
    // A count that is too high is brought down to kMaxStoredCount and a negative one up to 0, and
    // then this launch is added. The maximum therefore gives kMaxStoredCount + 1, and both -1 and
    // the minimum give 1.
    for (const Case& c : {Case{std::numeric_limits<int>::max(), sdk::LMAttribution::kMaxStoredCount + 1},
                          Case{std::numeric_limits<int>::min(), 1}, Case{-1, 1}}) {
        SCOPED_TRACE(c.stored);
        Restart();
        store->DeleteAll();
        NewSdk();
        // Set after the wipe and before the start, because the launch is counted while the module
        // starts.
        store->SetInt("nbSession", c.stored);
        StartGame();
        const auto modules = sdk::FindLiveComponents<sdk::LMAttribution>();
        ASSERT_EQ(modules.size(), 1u);
        EXPECT_EQ(modules[0]->nbSessionToday, c.session);
        EXPECT_EQ(store->GetInt("nbSession"), c.session);
        // The line shows the value as it was saved, before it was brought into range. The log
        // keeps the lines of earlier rows, but the three values differ, so a match belongs to its
        // own row.
        EXPECT_TRUE(log.Contains("Saved value 'nbSession' is " + std::to_string(c.stored))) << log.All();

        // A rewarded count set out of range during the session counts on from its limit too.
        store->SetInt("nbRV", c.stored);
        // The stored count was changed behind the running module, so this passes only if the
        // module reads the count from the store again for each rewarded impression.
        sdk::LMMediation::OnRewardedAdRevenuePaidEvent.Raise("unit-1", Impression(0.03));
        EXPECT_EQ(modules[0]->nbRV, c.stored < 0 ? 1 : sdk::LMAttribution::kMaxStoredCount + 1);
        EXPECT_TRUE(log.Contains("Saved value 'nbRV' is " + std::to_string(c.stored))) << log.All();
    }
}

}  // namespace
