// A rewarded ad from the win screen, through the automation protocol as QA would drive it: the
// wheel's "claim more" button asks for the ad, the person watches it to the end or closes it
// early, the win screen pays what it promised, and the game-analytics file holds the ad events.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

using nlohmann::json;
using Texts = std::vector<std::string>;

class RewardedAd : public ::testing::Test {
protected:
    // A fresh game: its own data folder, so its own wallet and analytics file.
    void StartGame() {
        game.reset();
        dir = std::make_unique<testsupport::TempDir>();
        game = std::make_unique<miningtest::Game>(dir->Path(), 5);
        game->runtime->Start();
    }
    json Send(const json& c) { return game->Send(c); }
    int Int(const char* key) { return game->Int(key); }
    bool Active(const std::string& path) { return game->Active(path); }
    template <class F>
    bool Within(double seconds, F done) {
        return game->Within(seconds, done);
    }
    json Object(const std::string& path) { return Send({{"cmd", "find"}, {"path", path}})["object"]; }
    json Component(const std::string& path, const std::string& type) {
        const json object = Object(path);
        for (const json& c : object["components"])
            if (c["type"] == type) return c;
        ADD_FAILURE() << "no " << type << " at " << path;
        return json::object();
    }
    // Miners bought whenever the wallet allows mine the first level to its boss, which forty taps
    // throw: the win screen is up.
    void WinTheFirstLevel() {
        ASSERT_TRUE(Within(20, [&] { return Active("UI/HUD/BuyButton"); })) << log.All();
        ASSERT_TRUE(Within(900, [&] {
            if (Active("UI/BossPage")) return true;
            Send({{"cmd", "tap"}, {"path", "UI/HUD/BuyButton"}});  // refused while it cannot be paid
            return false;
        })) << "the blocks never ended";
        Send({{"cmd", "advance"}, {"seconds", 2}});
        for (int i = 0; i < 40; ++i) Send({{"cmd", "tap"}, {"path", "UI/BossPage/TapArea"}});
        ASSERT_TRUE(Within(20, [&] { return Active(kClaimMore) && Active("UI/WinPage/Panel/ClaimButton"); }));
    }
    // The game-analytics file: "Action AdType placement" of the ads manager's events (network
    // "app_lovin"; the publisher SDK reports under the ad network's own name), and the paid
    // impressions by format.
    struct Analytics {
        Texts adEvents;
        Texts impressions;
    };
    Analytics Read() const {
        Analytics out;
        std::ifstream in(dir->Path() / "gameanalytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            const json j = json::parse(line);
            if (j["category"] == "impression") out.impressions.push_back(j["adFormat"].get<std::string>());
            if (j["category"] != "ads" || j["network"] != "app_lovin") continue;
            out.adEvents.push_back(j["action"].get<std::string>() + " " + j["adType"].get<std::string>() + " " +
                                   j["placement"].get<std::string>());
        }
        return out;
    }
    int RewardedImpressions() const {
        const Texts all = Read().impressions;
        return static_cast<int>(std::count(all.begin(), all.end(), "REWARDED"));
    }

    static constexpr const char* kClaimMore = "UI/WinPage/Panel/WheelPanel/ClaimWithRewardButton";
    testsupport::LogCapture log;
    std::unique_ptr<testsupport::TempDir> dir;  // before the game, which it outlives
    std::unique_ptr<miningtest::Game> game;
};

TEST_F(RewardedAd, WatchedToTheEndPaysTheWheelsMultiplierAndClosedEarlyPaysThePlainReward) {
    struct Case {
        const char* name;
        double watchSeconds;  // before the person taps the ad's close button
        bool rewarded;
        Texts events;
    };
    const Case cases[] = {
        {"watched to the end", 16.0, true,
         {"Show RewardedVideo finish_reward_multiplier", "RewardReceived RewardedVideo finish_reward_multiplier"}},
        {"closed early", 3.0, false,
         {"Show RewardedVideo finish_reward_multiplier", "FailedShow RewardedVideo finish_reward_multiplier"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartGame();
        // The person on the couch: an ad stays until its close button is tapped.
        ASSERT_TRUE(Send({{"cmd", "ads"}, {"viewer", "person"}})["ok"]);
        WinTheFirstLevel();
        if (HasFatalFailure()) return;

        const int wonWith = Int("Money");
        const int earned = Component("LevelManager", "LevelManager")["earnedMoney"].get<int>();
        ASSERT_TRUE(Within(10, [&] { return Object(kClaimMore)["alpha"].get<float>() == 1.0f; }))
            << "a rewarded ad loaded: the button is lit";
        ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", kClaimMore}})["ok"]);
        const float multiplier = Component("UI/WinPage", "PageWin")["rewardMultiplier"].get<float>();
        EXPECT_GE(multiplier, 2.0f) << "the wheel stopped on a sector";
        ASSERT_TRUE(Within(2, [&] { return Send({{"cmd", "ads"}})["fullScreen"] == "rewarded"; }))
            << "the ad is asked for a second after the tap";
        EXPECT_EQ(Read().adEvents, Texts{c.events[0]});
        EXPECT_EQ(RewardedImpressions(), 1) << "the display is paid for, watched or not";
        EXPECT_EQ(Int("Money"), wonWith) << "nothing is paid while the ad runs";

        Send({{"cmd", "advance"}, {"seconds", c.watchSeconds}});
        json closed = Send({{"cmd", "ads"}, {"tap", "close"}});
        ASSERT_TRUE(closed["ok"]) << closed.dump();
        ASSERT_TRUE(Within(2, [&] { return Active("UI/WinPage/Panel/NextButton"); }));
        EXPECT_EQ(Send({{"cmd", "ads"}})["fullScreen"], nullptr);
        const int bonus = c.rewarded ? static_cast<int>(multiplier * static_cast<float>(earned)) : 0;
        EXPECT_EQ(Int("Money"), wonWith + bonus);
        EXPECT_EQ(Read().adEvents, c.events);
        EXPECT_EQ(RewardedImpressions(), 1);
    }
}

}  // namespace
