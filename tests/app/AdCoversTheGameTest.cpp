// A full-screen ad through the automation protocol: while it is up the game has lost focus and
// its game time stands still, so the level does not play on unseen; when it closes the level goes
// on from where it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

using nlohmann::json;

TEST(AdCoversTheGame, TheLevelStandsStillBehindAFullScreenAdAndResumesWhenItCloses) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    miningtest::Game game(dir.Path());
    game.Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}});
    ASSERT_TRUE(game.StartLevel());
    game.Send({{"cmd", "ads"}, {"viewer", "person"}});  // an ad stays until its close is tapped
    game.Send({{"cmd", "advance"}, {"seconds", 1}});
    game.Send({{"cmd", "tap"}, {"path", "UI/HUD/BuyButton"}});
    auto onScreen = [&] { return !game.Send({{"cmd", "ads"}})["fullScreen"].is_null(); };
    auto gameTime = [&] { return game.Send({{"cmd", "clock"}})["gameTime"].get<double>(); };

    struct Case {
        const char* name;
        std::function<void()> open;  // puts the ad on screen
    };
    const Case cases[] = {
        {"rewarded, from a boost",
         [&] {
             ASSERT_TRUE(game.Within(60, [&] {
                 return game.Send({{"cmd", "find"}, {"path", "UI/HUD/SpeedBoost/Button"}})["object"]["alpha"] == 1.0;
             }));
             game.Send({{"cmd", "tap"}, {"path", "UI/HUD/SpeedBoost/Button"}});
         }},
        {"interstitial, on its forced timer", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.open());
        ASSERT_TRUE(game.Within(120, onScreen));
        game.Send({{"cmd", "step"}, {"frames", 2}});
        const double frozenAt = gameTime();
        const int health = game.Group().CurrentBlocksHealth();
        const int money = game.Int("Money");
        game.Send({{"cmd", "advance"}, {"seconds", 60}});
        EXPECT_TRUE(onScreen());
        EXPECT_DOUBLE_EQ(gameTime(), frozenAt) << "game time stands still behind the ad";
        EXPECT_EQ(game.Group().CurrentBlocksHealth(), health) << "the miners do not dig unseen";
        EXPECT_EQ(game.Int("Money"), money);

        ASSERT_TRUE(game.Send({{"cmd", "ads"}, {"tap", "close"}})["ok"]);
        EXPECT_FALSE(onScreen());
        game.Send({{"cmd", "advance"}, {"seconds", 5}});
        EXPECT_NEAR(gameTime() - frozenAt, 5.0, 0.1) << "the level goes on from where it was";
        EXPECT_LT(game.Group().CurrentBlocksHealth(), health);
    }
}

}  // namespace
