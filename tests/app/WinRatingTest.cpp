// The win page's request for a store rating, through the automation protocol: asked when the
// next-level button comes (not before the claim), answered by a person tapping a star, and held
// back by the stand-in once the platforms' quota of dialogs is used up, until a year has passed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

using nlohmann::json;

class WinRating : public ::testing::Test {
protected:
    WinRating() : game(dir.Path()) {}

    json Send(const json& c) { return game.Send(c); }
    json Rating() { return Send({{"cmd", "rating"}}); }
    // Wins the current level and takes the plain claim; true once the next button has come.
    bool WinAndClaim() {
        game.Level().Win();
        if (!game.Within(20, [&] { return game.Active("UI/WinPage/Panel/ClaimButton"); })) return false;
        if (Rating()["onScreen"] == true) {
            ADD_FAILURE() << "asked before the claim";
            return false;
        }
        Send({{"cmd", "tap"}, {"path", "UI/WinPage/Panel/ClaimButton"}});
        return game.Within(10, [&] { return game.Active("UI/WinPage/Panel/NextButton"); });
    }
    // The next level has loaded: its HUD names it, or (the fifth) its bonus page is up.
    bool NextLevel(int number) {
        Send({{"cmd", "tap"}, {"path", "UI/WinPage/Panel/NextButton"}});
        return game.Within(20, [&] {
            return game.Text("UI/HUD/TopBar/LevelPill/LevelText") == "Level " + std::to_string(number) ||
                   game.Active("UI/BonusPage");
        });
    }
    // The stand-in's record of requests and answers, one event per line.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        std::ifstream in(dir.Path() / "rating.jsonl");
        for (std::string line; std::getline(in, line);) {
            const json j = json::parse(line, nullptr, false);
            out.push_back(j.value("event", "?") + (j.contains("result") ? ":" + j["result"].get<std::string>() : ""));
        }
        return out;
    }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    miningtest::Game game;
};

TEST_F(WinRating, AskedWithTheNextButtonAtMostThreeTimesAYear) {
    Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}});
    ASSERT_TRUE(game.StartLevel()) << log.All();
    ASSERT_TRUE(Send({{"cmd", "rating"}, {"viewer", "person"}})["ok"]);

    // Three wins: each shows the dialog as the next button comes; a person rates it.
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(WinAndClaim());
        EXPECT_EQ(Rating()["onScreen"], true);
        EXPECT_EQ(Rating()["shownInYear"], level);
        ASSERT_TRUE(Send({{"cmd", "rating"}, {"tap", "star"}, {"stars", 5}})["ok"]);
        EXPECT_EQ(Rating()["onScreen"], false);
        ASSERT_TRUE(NextLevel(level + 1));
    }
    // The fourth within the year: nothing shows, the log says why, the game goes on.
    ASSERT_TRUE(WinAndClaim());
    EXPECT_EQ(Rating()["onScreen"], false);
    EXPECT_TRUE(log.Contains("Rating prompt: declined, the quota of 3 dialogs in 365 days is used up.")) << log.All();
    ASSERT_TRUE(NextLevel(5));

    // A year and a day after the first: the quota has room again.
    Send({{"cmd", "clock"}, {"advance", 366 * 86400}});
    ASSERT_TRUE(WinAndClaim());
    EXPECT_EQ(Rating()["onScreen"], true);
    EXPECT_EQ(Events(), (std::vector<std::string>{"request:shown", "rated", "request:shown", "rated", "request:shown",
                                                  "rated", "request:declined", "request:shown"}));
}

}  // namespace
