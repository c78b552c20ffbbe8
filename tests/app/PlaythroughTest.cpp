// The first level played through the automation protocol alone, as QA would: buy, merge, mine to
// the boss, throw it, claim the plain reward, and arrive at level 2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

using nlohmann::json;

class Playthrough : public ::testing::Test {
protected:
    Playthrough() { game.runtime->Start(); }
    json Send(const json& c) { return game.Send(c); }
    int Int(const char* key) { return game.Int(key); }
    bool Active(const std::string& path) { return game.Active(path); }
    std::string Text(const std::string& path) { return game.Text(path); }
    template <class F>
    bool Within(double seconds, F done) {
        return game.Within(seconds, done);
    }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    miningtest::Game game{dir.Path(), 3};
};

TEST_F(Playthrough, FromTheFirstMinerToLevelTwo) {
    ASSERT_TRUE(Within(20, [&] { return Active("UI/HUD/BuyButton"); })) << log.All();
    Send({{"cmd", "step"}, {"frames", 60}});  // the level's opening second
    const std::string price = "UI/HUD/BuyButton/Price";
    EXPECT_EQ(Text(price), "4");
    // A fresh wallet holds exactly the first miner's price, and no miner strikes yet.
    EXPECT_EQ(Int("Money"), 4);
    const std::string hint = "UI/HUD/TutorialText";
    EXPECT_EQ(Text(hint), "Buy tool") << "a first start walks the player through the loop";
    ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", "UI/HUD/BuyButton"}})["ok"]);
    EXPECT_EQ(Int("Money"), 0);
    EXPECT_EQ(Text(price), "12");
    Send({{"cmd", "step"}, {"frames", 2}});
    EXPECT_EQ(Text(hint), "Tap to speed up mining");
    // Buys the next miner once the wallet holds its price; the label then shows `next`.
    auto buyNext = [&](const char* next) {
        const std::string before = Text(price);
        ASSERT_TRUE(Within(120, [&] { return Int("Money") >= std::stoi(before); })) << "never afforded " << before;
        ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", "UI/HUD/BuyButton"}})["ok"]);
        EXPECT_EQ(Text(price), next);
    };
    buyNext("20");
    Send({{"cmd", "step"}, {"frames", 2}});
    EXPECT_EQ(Text(hint), "Drag and drop or double tap on character to merge");
    ASSERT_TRUE(Within(120, [&] { return Int("Money") >= 20; }));
    Send({{"cmd", "tap"}, {"path", "UI/HUD/BuyButton"}});
    EXPECT_EQ(Text(price), "20") << "until the merge the buttons ignore taps";
    EXPECT_EQ(Int("Slot1_level") + Int("Slot2_level"), 2);

    // Drag the first miner onto the second: two of level 1 make one of level 2.
    json merged = Send({{"cmd", "drag"}, {"from", "ToolsController/Slot1"}, {"to", "ToolsController/Slot2"}, {"steps", 12}});
    ASSERT_TRUE(merged["ok"]) << merged.dump();
    Send({{"cmd", "step"}, {"frames", 30}});
    EXPECT_EQ(Int("Slot2_level"), 2) << "the merged miner is level 2";
    EXPECT_EQ(Int("Slot1_level"), 0) << "its slot is free";
    EXPECT_EQ(Int("TutorialComplete"), 1);
    EXPECT_FALSE(Active(hint));
    buyNext("28");
    EXPECT_EQ(Int("ToolLevel"), 3) << "three miners bought";

    // With the walkthrough done, interstitials run again: this player watches each to its end.
    ASSERT_TRUE(Send({{"cmd", "ads"}, {"viewer", "watch_to_end"}})["ok"]);
    auto noAdOnScreen = [&] { return Send({{"cmd", "ads"}})["fullScreen"].is_null(); };

    // Mine every block; the boss page opens; tap it strong.
    ASSERT_TRUE(Within(900, [&] { return Active("UI/BossPage"); })) << "the blocks never ended";
    Send({{"cmd", "advance"}, {"seconds", 2}});  // the boss walks in
    ASSERT_TRUE(Within(20, noAdOnScreen));
    const int beforeWin = Int("Money");  // the blocks are all paid; nothing pays during the throw
    for (int i = 0; i < 40; ++i) Send({{"cmd", "tap"}, {"path", "UI/BossPage/TapArea"}});
    ASSERT_TRUE(Within(20, [&] { return Active("UI/WinPage/Panel/ClaimButton"); }));
    // The win multiplies the wallet by the plate the boss reached (float formula, truncated).
    json level = Send({{"cmd", "find"}, {"path", "LevelManager"}})["object"]["components"][0];
    ASSERT_TRUE(level.contains("bossMultiplier")) << level.dump();
    const float plate = level["bossMultiplier"].get<float>();
    EXPECT_GT(plate, 1.0f) << "forty quick taps throw beyond the first plate";
    EXPECT_EQ(level["earnedMoney"].get<int>(), beforeWin);
    const float basis = static_cast<float>(beforeWin);
    const int wonWith = Int("Money");
    EXPECT_EQ(wonWith, beforeWin + static_cast<int>(plate * basis - basis));
    ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", "UI/WinPage/Panel/ClaimButton"}})["ok"]);
    EXPECT_EQ(Int("Money"), wonWith) << "the plain claim keeps what the win paid";
    ASSERT_TRUE(Within(10, [&] { return Active("UI/WinPage/Panel/NextButton"); }));
    ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", "UI/WinPage/Panel/NextButton"}})["ok"]);
    ASSERT_TRUE(Within(20, [&] { return Text("UI/HUD/TopBar/LevelPill/LevelText") == "Level 2"; }))
        << Text("UI/HUD/TopBar/LevelPill/LevelText");
    EXPECT_EQ(Int("Level"), 1) << "one level completed";
}

}  // namespace
