// Money for the time away, through the automation protocol as QA checks it: quit, move the wall
// clock, start again; and a kill -9 of the real executable, which pays for the time away and not
// for the time played.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "engine/core/Time.h"
#include "support/GameProcess.h"
#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

using nlohmann::json;

constexpr const char* kPopup = "UI/OfflineEarning/Dim/Popup";
constexpr std::int64_t kTicksPerSecond = engine::kTicksPerSecond;

class OfflineEarnings : public ::testing::Test {
protected:
    // A launch whose wall clock starts at `clockTicks` (0: the simulated clock's own start).
    void Launch(std::int64_t clockTicks = 0) {
        game.reset();
        game = std::make_unique<miningtest::Game>(dir.Path());
        Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}});
        if (clockTicks) Send({{"cmd", "clock"}, {"set", clockTicks}});
        ASSERT_TRUE(game->StartLevel());
        Send({{"cmd", "advance"}, {"seconds", 1}});
    }
    json Send(const json& c) { return game->Send(c); }
    std::int64_t Now() { return Send({{"cmd", "clock"}})["utcTicks"].get<std::int64_t>(); }
    // Plays a little, quits, and starts again `away` seconds of wall clock later.
    void QuitAndComeBackAfter(double away) {
        Send({{"cmd", "advance"}, {"seconds", 5}});
        const std::int64_t left = Now();
        Send({{"cmd", "quit"}});
        ASSERT_NO_FATAL_FAILURE(Launch(left + static_cast<std::int64_t>(away * kTicksPerSecond)));
    }
    bool Shown() { return game->Active(kPopup); }
    std::string Offer() { return game->Text(std::string(kPopup) + "/Amount"); }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::unique_ptr<miningtest::Game> game;
};

TEST_F(OfflineEarnings, TheAbsenceSetsTheOffer) {
    struct Case {
        const char* name;
        double away;
        const char* offer;  // nullptr: no popup
    };
    for (const Case& c : {Case{"four minutes", 4 * 60.0, nullptr}, Case{"two hours", 2 * 3600.0, "600"},
                          Case{"a week", 7 * 24 * 3600.0, "25000"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_NO_FATAL_FAILURE(QuitAndComeBackAfter(c.away));
        EXPECT_EQ(Shown(), c.offer != nullptr);
        if (c.offer) {
            EXPECT_EQ(Offer(), c.offer);
        }
        if (Shown()) Send({{"cmd", "tap"}, {"path", std::string(kPopup) + "/Claim"}});
    }
}

TEST_F(OfflineEarnings, TheRewardedClaimPaysThreeTimesAndTheNextLevelOffersNothing) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(QuitAndComeBackAfter(2 * 3600.0));
    ASSERT_TRUE(Shown());
    ASSERT_EQ(Offer(), "600");
    Send({{"cmd", "ads"}, {"viewer", "watch_to_end"}});
    const std::string triple = std::string(kPopup) + "/ClaimTriple";
    ASSERT_TRUE(game->Within(60, [&] { return Send({{"cmd", "find"}, {"path", triple}})["object"]["alpha"] == 1.0; }))
        << "no rewarded ad loaded";
    const int before = game->Int("Money");
    ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", triple}})["ok"]);
    EXPECT_TRUE(Shown()) << "the popup waits for the ad";
    ASSERT_TRUE(game->Within(30, [&] { return !Shown(); }));
    EXPECT_EQ(game->Int("Money"), before + 1800);
    EXPECT_TRUE(miningtest::RewardedPlacements(dir.Path()).count("claim_3x_offline_reward"));

    // A day later in the same launch, the next level's load offers nothing.
    Send({{"cmd", "clock"}, {"advance", 86400}});
    game->Level().Win();
    ASSERT_TRUE(game->Within(20, [&] { return game->Active("UI/WinPage/Panel/ClaimButton"); }));
    Send({{"cmd", "tap"}, {"path", "UI/WinPage/Panel/ClaimButton"}});
    ASSERT_TRUE(game->Within(10, [&] { return game->Active("UI/WinPage/Panel/NextButton"); }));
    Send({{"cmd", "tap"}, {"path", "UI/WinPage/Panel/NextButton"}});
    ASSERT_TRUE(game->Within(20, [&] { return game->Text("UI/HUD/TopBar/LevelPill/LevelText") == "Level 2"; }));
    EXPECT_FALSE(Shown()) << "at most once per launch";
}

TEST_F(OfflineEarnings, ABackwardClockPaysNothingAndSaysWhy) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(QuitAndComeBackAfter(-3 * 3600.0));
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(log.Contains("minutes behind the moment the game was last left; nothing is paid")) << log.All();
}

// The real executable: half an hour of play, a kill -9, and a start an hour later pays for about
// the hour away (the moment of leaving is kept current while playing, once a minute).
TEST(OfflineEarningsKill, AKilledGamePaysForTheTimeAwayNotForTheTimePlayed) {
    testsupport::TempDir dir;
    const std::vector<std::string> offline{"--offline"};
    std::int64_t killedAt = 0;
    {
        testsupport::GameProcess game(dir.Path(), offline);
        ASSERT_TRUE(game.Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}})["ok"]);
        ASSERT_TRUE(game.Send({{"cmd", "advance"}, {"seconds", 1800}})["ok"]);
        ASSERT_EQ(game.Send({{"cmd", "scene"}})["scene"], "Level");
        killedAt = game.Send({{"cmd", "clock"}})["utcTicks"].get<std::int64_t>();
        game.Kill9();
    }
    testsupport::GameProcess game(dir.Path(), offline);
    ASSERT_TRUE(game.Send({{"cmd", "clock"}, {"set", killedAt + 3600 * kTicksPerSecond}})["ok"]);
    ASSERT_TRUE(game.Send({{"cmd", "advance"}, {"seconds", 15}})["ok"]);
    const json amount = game.Send({{"cmd", "find"}, {"path", std::string(kPopup) + "/Amount"}});
    ASSERT_TRUE(amount["ok"]) << amount.dump();
    ASSERT_TRUE(amount["object"]["activeInHierarchy"]) << "the popup is up";
    const int offer = std::stoi(amount["object"]["text"].get<std::string>());
    EXPECT_GE(offer, 300);
    EXPECT_LE(offer, 306) << "an hour and at most a minute more, not the half hour played";
}

// Left by losing focus or going to the background, and then killed there (as a phone kills an app
// in the background): the moment of leaving was stored when it was left, so two hours later the
// offer is exactly two hours' worth, not the minute-old moment the keeper last wrote.
TEST(OfflineEarningsKill, LeftByFocusLossOrTheBackgroundThenKilledItPaysFromTheMomentItWasLeft) {
    struct Case {
        const char* name;
        json leave;
    };
    for (const Case& c : {Case{"focus lost", {{"cmd", "focus"}, {"focused", false}}},
                          Case{"background", {{"cmd", "pause"}, {"paused", true}}}}) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::vector<std::string> offline{"--offline"};
        std::int64_t leftAt = 0;
        {
            testsupport::GameProcess game(dir.Path(), offline);
            ASSERT_TRUE(game.Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}})["ok"]);
            ASSERT_TRUE(game.Send({{"cmd", "advance"}, {"seconds", 110}})["ok"]);  // the keeper wrote at a minute
            ASSERT_EQ(game.Send({{"cmd", "scene"}})["scene"], "Level");
            ASSERT_TRUE(game.Send(c.leave)["ok"]);
            leftAt = game.Send({{"cmd", "clock"}})["utcTicks"].get<std::int64_t>();
            game.Kill9();
        }
        testsupport::GameProcess game(dir.Path(), offline);
        ASSERT_TRUE(game.Send({{"cmd", "clock"}, {"set", leftAt + 2 * 3600 * kTicksPerSecond}})["ok"]);
        ASSERT_TRUE(game.Send({{"cmd", "advance"}, {"seconds", 15}})["ok"]);
        const json amount = game.Send({{"cmd", "find"}, {"path", std::string(kPopup) + "/Amount"}});
        ASSERT_TRUE(amount["ok"]) << amount.dump();
        ASSERT_TRUE(amount["object"]["activeInHierarchy"]) << "the popup is up";
        EXPECT_EQ(amount["object"]["text"], "600");
    }
}

}  // namespace
