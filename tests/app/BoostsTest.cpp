// The HUD's timed boosts through the automation protocol, as QA drives them: bought with a
// rewarded ad, they double the miners' strike rate or the money for 300 s, the badge counts down,
// the next level keeps them and a restart of the application clears them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/anim/Animator.h"
#include "game/mining/Block.h"
#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

using nlohmann::json;

class Boosts : public ::testing::Test {
protected:
    void Launch() {
        game.reset();
        game = std::make_unique<miningtest::Game>(dir.Path(), 7, /*developer=*/true);
        Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}});  // no walkthrough
        ASSERT_TRUE(game->StartLevel());
        Send({{"cmd", "advance"}, {"seconds", 1}});  // the HUD fades in
    }
    json Send(const json& c) { return game->Send(c); }
    // A field of the component whose type name ends in `type` ("EffectPanel" finds both boosts).
    json Field(const std::string& path, const std::string& type, const std::string& field) {
        const json object = Send({{"cmd", "find"}, {"path", path}})["object"];
        for (const json& c : object["components"]) {
            const std::string name = c["type"];
            if (name.size() >= type.size() && name.compare(name.size() - type.size(), type.size(), type) == 0 &&
                c.contains(field))
                return c[field];
        }
        ADD_FAILURE() << "no " << type << "." << field << " at " << path << ": " << object.dump().substr(0, 300);
        return nullptr;
    }
    float Level(const char* field) { return Field("LevelManager", "LevelManager", field).get<float>(); }
    // The first slot's miner animation speed: its strikes per second follow it.
    float MinerSpeed() {
        auto* animator = game->Slot(0).gameObject()->GetComponentInChildren<engine::Animator>();
        EXPECT_NE(animator, nullptr);
        return animator ? animator->speed : 0.0f;
    }
    bool BoostActive(const char* panel) { return Field(std::string("UI/HUD/") + panel, "EffectPanel", "isActive") == true; }
    // The panel's rewarded offer, watched to the end once an ad has loaded.
    void Buy(const char* panel) {
        const std::string button = std::string("UI/HUD/") + panel + "/Button";
        ASSERT_TRUE(game->Within(30, [&] { return Send({{"cmd", "find"}, {"path", button}})["object"]["alpha"] == 1.0; }))
            << "no rewarded ad loaded";
        ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", button}})["ok"]);
        ASSERT_TRUE(game->Within(30, [&] { return BoostActive(panel); })) << "the ad did not pay";
    }
    // What one strike of the level-1 miner pays, measured over a few seconds in which no block
    // broke (strikes damage a block by 1 each), and what the strike formula says it should pay.
    struct StrikePay {
        int measured = -1;
        int expected = 0;
    };
    StrikePay StrikePayNow() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const game::Block* block = game->Group().CurrentBlock();
            const int money = game->Int("Money");
            const int health = game->Group().CurrentBlocksHealth();
            Send({{"cmd", "advance"}, {"seconds", 3}});
            const int strikes = health - game->Group().CurrentBlocksHealth();
            if (game->Group().CurrentBlock() != block || strikes == 0) continue;  // a break pays too
            const int earnedLevel = game->Level().Settings()->EarnedLevel();
            const float income = game->Level().IncomeEffect;
            return {(game->Int("Money") - money) / strikes,
                    earnedLevel + static_cast<int>(block->MoneyMultiplier() * 1.0f * income)};
        }
        ADD_FAILURE() << "every window had a block break";
        return {};
    }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::unique_ptr<miningtest::Game> game;
};

TEST_F(Boosts, BoughtWithAnAdTheyDoubleForThreeHundredSecondsKeepThroughTheNextLevelAndEndWithTheLaunch) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    Send({{"cmd", "ads"}, {"viewer", "watch_to_end"}});
    ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", "UI/HUD/BuyButton"}})["ok"]);
    Send({{"cmd", "advance"}, {"seconds", 2}});
    const float speed = MinerSpeed();
    const StrikePay plain = StrikePayNow();
    EXPECT_EQ(plain.measured, plain.expected);

    // Speed: the miners' animation, and so their strike rate, runs twice as fast.
    ASSERT_NO_FATAL_FAILURE(Buy("SpeedBoost"));
    EXPECT_EQ(Level("speedEffect"), 2.0f);
    EXPECT_NEAR(MinerSpeed() / 2.0f, speed, 0.1f) << "a little jitter per change";
    EXPECT_FALSE(Field("UI/HUD/SpeedBoost", "EffectPanel", "isShowed").get<bool>()) << "the panel slid out";
    EXPECT_EQ(game->Text("UI/HUD/SpeedBoostActive/Timer"), "04:59");
    Send({{"cmd", "advance"}, {"seconds", 60}});
    EXPECT_EQ(game->Text("UI/HUD/SpeedBoostActive/Timer"), "03:59");

    // Income: strikes and broken blocks pay twice as much.
    ASSERT_NO_FATAL_FAILURE(Buy("IncomeBoost"));
    EXPECT_EQ(Level("incomeEffect"), 2.0f);
    const StrikePay boosted = StrikePayNow();
    EXPECT_EQ(boosted.measured, boosted.expected) << "the strike formula with the income factor 2";
    EXPECT_GE(boosted.measured, 2 * plain.measured);
    // Broken blocks pay twice too: the shortcut breaks three in one frame; whatever a strike of
    // that same frame adds comes in whole strikes.
    {
        ASSERT_GT(boosted.measured, 0);
        const int index = game->Group().blockIndex;
        int blockPay = 0;
        for (int i = index; i < index + 3; ++i)
            blockPay += static_cast<int>(game->Group().Blocks()[static_cast<std::size_t>(i)]->MoneyMultiplier() *
                                         static_cast<float>(game->Level().Settings()->moneyForBrokenBlock) * 2.0f);
        const int money = game->Int("Money");
        Send({{"cmd", "key"}, {"key", "q"}});
        ASSERT_EQ(game->Group().blockIndex, index + 3);
        const int extra = game->Int("Money") - money - blockPay;
        EXPECT_GE(extra, 0) << "the three blocks paid less than twice their money";
        EXPECT_EQ(extra % boosted.measured, 0) << "only whole strikes on top of the blocks' pay";
    }
    EXPECT_TRUE(miningtest::RewardedPlacements(dir.Path()).count("2x_effect_buster"));

    // The level is won with the boosts running; the next level's scene picks them up.
    const int speedLeft = Field("UI/HUD/SpeedBoost", "EffectPanel", "remainingSeconds").get<int>();
    for (int i = 0; i < 40 && !game->Active("UI/BossPage"); ++i) {
        Send({{"cmd", "key"}, {"key", "q"}});
        Send({{"cmd", "advance"}, {"seconds", 0.5}});
    }
    ASSERT_TRUE(game->Within(30, [&] { return game->Active("UI/BossPage"); }));
    Send({{"cmd", "advance"}, {"seconds", 2}});
    for (int i = 0; i < 40; ++i) Send({{"cmd", "tap"}, {"path", "UI/BossPage/TapArea"}});
    ASSERT_TRUE(game->Within(20, [&] { return game->Active("UI/WinPage/Panel/ClaimButton"); }));
    Send({{"cmd", "tap"}, {"path", "UI/WinPage/Panel/ClaimButton"}});
    ASSERT_TRUE(game->Within(10, [&] { return game->Active("UI/WinPage/Panel/NextButton"); }));
    Send({{"cmd", "tap"}, {"path", "UI/WinPage/Panel/NextButton"}});
    ASSERT_TRUE(game->Within(20, [&] { return game->Text("UI/HUD/TopBar/LevelPill/LevelText") == "Level 2"; }));
    EXPECT_TRUE(BoostActive("SpeedBoost"));
    EXPECT_TRUE(BoostActive("IncomeBoost"));
    EXPECT_EQ(Level("speedEffect"), 2.0f);
    EXPECT_EQ(Level("incomeEffect"), 2.0f);
    const int speedNow = Field("UI/HUD/SpeedBoost", "EffectPanel", "remainingSeconds").get<int>();
    EXPECT_LT(speedNow, speedLeft);
    EXPECT_GT(speedNow, speedLeft - 60) << "the countdown went on, it did not start again";

    // 300 s after the purchase the speed boost ends, to the second: with n seconds stored, the
    // boost has more than n and at most n + 1 seconds to run.
    Send({{"cmd", "advance"}, {"seconds", speedNow - 0.5}});
    EXPECT_EQ(Level("speedEffect"), 2.0f);
    Send({{"cmd", "advance"}, {"seconds", 1.6}});
    EXPECT_EQ(Level("speedEffect"), 1.0f);
    EXPECT_TRUE(Field("UI/HUD/SpeedBoost", "EffectPanel", "isShowed").get<bool>()) << "the panel slides back in";

    // The income boost runs, the player quits: the next launch starts with both at 1.
    ASSERT_TRUE(BoostActive("IncomeBoost"));
    Send({{"cmd", "quit"}});
    ASSERT_NO_FATAL_FAILURE(Launch());
    EXPECT_EQ(Level("speedEffect"), 1.0f);
    EXPECT_EQ(Level("incomeEffect"), 1.0f);
    EXPECT_FALSE(BoostActive("IncomeBoost"));
    EXPECT_EQ(game->Int("IncomeBoost_effect_seconds"), 0);
}

}  // namespace
