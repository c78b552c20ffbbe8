// The row of slots in the shipped level: strike income, purchases, drops and merges.
#include "tests/game/mining/MiningTestSupport.h"

#include <vector>

#include "engine/ui/Camera.h"
#include "game/mining/Block.h"
#include "game/mining/Tool.h"

namespace {

using miningtest::Game;

class ToolSlots : public ::testing::Test {
protected:
    ToolSlots() : game(dir.Path()) {}
    void SetUp() override { ASSERT_TRUE(game.StartLevel()); }

    // Puts miners of these levels into the slots from the first (0 = empty), the rest empty.
    void Fill(std::vector<int> levels) {
        for (int i = 0; i < 5; ++i) {
            game::Tool& slot = game.Slot(i);
            slot.RemoveTool(false);
            slot.SetLevel(0);
            const int level = i < static_cast<int>(levels.size()) ? levels[static_cast<std::size_t>(i)] : 0;
            if (level > 0) slot.TrySpawnTool(level);
        }
        game.Seconds(0.5);  // the spawn scale-ups end and mining starts
    }
    std::vector<int> Levels() {
        std::vector<int> out;
        for (int i = 0; i < 5; ++i) out.push_back(game.Slot(i).IsEmpty() ? 0 : game.Slot(i).Level());
        return out;
    }
    std::string SlotPath(int i) { return "ToolsController/Slot" + std::to_string(i + 1) + "/Pivot"; }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    Game game;
};

TEST_F(ToolSlots, AStrikePaysTheEarningLevelPlusTheDoubledBlockMultiplier) {
    struct Case {
        int level;
        float blockMultiplier;
        float incomeEffect;
        int earnedLevel;
        int pays;
    };
    const Case cases[] = {{1, 1.0f, 1.0f, 0, 1}, {4, 1.0f, 1.0f, 0, 8}, {4, 1.5f, 2.0f, 3, 27}, {2, 1.1f, 1.0f, 0, 2}};
    for (const Case& c : cases) {
        Fill({c.level});
        game::Block* block = game.Group().CurrentBlock();
        ASSERT_NE(block, nullptr);
        block->moneyMultiplier = c.blockMultiplier;
        game.Level().IncomeEffect = c.incomeEffect;
        game.Level().Settings()->SetEarnedLevel(c.earnedLevel);
        const int money = game.Wallet().Money();
        const int health = block->CurrentHealth();
        game.Slot(0).Hit();
        EXPECT_EQ(game.Wallet().Money() - money, c.pays) << "level " << c.level;
        EXPECT_EQ(block->CurrentHealth(), health - 1);
    }
}

TEST_F(ToolSlots, ABoughtToolThatFillsTheRowAlwaysLeavesAPairToMerge) {
    struct Case {
        std::vector<int> row;
        int bought;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 1},  // filling the row: a copy of the lowest
        {{2, 3, 4, 5}, 2},
        {{2, 2, 5, 6}, 1},  // a pair already exists
        {{3}, 1},           // the row is not filling up
    };
    for (const Case& c : cases) {
        Fill(c.row);
        game.Tools().TryBuyTool();
        const std::size_t filled = c.row.size();
        EXPECT_EQ(game.Slot(static_cast<int>(filled)).Level(), c.bought) << testing::PrintToString(c.row);
    }
    Fill({1, 1, 1, 1, 1});
    game.Tools().TryBuyTool();
    EXPECT_EQ(Levels(), (std::vector<int>{1, 1, 1, 1, 1})) << "a full row takes no purchase";
    EXPECT_FALSE(game.Tools().HasEmptyTool());
}

TEST_F(ToolSlots, ADropGoesToTheNearestSlotAndATieToTheEarlierOne) {
    const glm::vec3 a = game.Slot(1).transform().Position(), b = game.Slot(2).transform().Position();
    EXPECT_EQ(game.Tools().NearestTool(glm::mix(a, b, 0.45f)), &game.Slot(1));
    EXPECT_EQ(game.Tools().NearestTool(glm::mix(a, b, 0.55f)), &game.Slot(2));
    EXPECT_EQ(game.Tools().NearestTool((a + b) * 0.5f), &game.Slot(1)) << "an exact tie";
    EXPECT_EQ(game.Tools().NearestTool(glm::vec3(0.0f, -0.5f, -40.0f)), &game.Slot(2)) << "no maximum distance";

    // A player's drag from the first slot to the fourth: a move into an empty slot.
    Fill({3});
    ASSERT_TRUE(game.Send({{"cmd", "drag"}, {"from", SlotPath(0)}, {"to", SlotPath(3)}})["ok"]);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 0, 3, 0})) << log.All();
    // Onto a miner of another level nothing happens; onto its own level they merge.
    Fill({2, 3});
    game.Send({{"cmd", "drag"}, {"from", SlotPath(0)}, {"to", SlotPath(1)}});
    EXPECT_EQ(Levels(), (std::vector<int>{2, 3, 0, 0, 0}));
    Fill({3, 3});
    int merges = 0;
    game.Tools().OnToolsMerged.Add([&] { ++merges; });
    game.Send({{"cmd", "drag"}, {"from", SlotPath(0)}, {"to", SlotPath(1)}});
    EXPECT_EQ(Levels(), (std::vector<int>{0, 4, 0, 0, 0}));
    EXPECT_EQ(merges, 1);
}

TEST_F(ToolSlots, MergingStopsBelowTheTopLevel) {
    ASSERT_EQ(game.Slot(0).MaxLvl(), 10);
    struct Case {
        std::vector<int> row;
        std::vector<int> afterDoubleTap;
    };
    const Case cases[] = {
        {{9, 9}, {9, 9, 0, 0, 0}},        // a pair at the ceiling stays
        {{8, 0, 8}, {9, 0, 0, 0, 0}},     // a pair below it makes the ceiling
        {{4, 5, 4}, {5, 5, 0, 0, 0}},     // with the first other slot of the same level
        {{2}, {2, 0, 0, 0, 0}},           // nobody to merge with
    };
    for (const Case& c : cases) {
        Fill(c.row);
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", SlotPath(0)}, {"count", 2}})["ok"]);
        game.Seconds(0.5);
        EXPECT_EQ(Levels(), c.afterDoubleTap) << testing::PrintToString(c.row);
    }
    Fill({9, 9});
    game.Send({{"cmd", "drag"}, {"from", SlotPath(0)}, {"to", SlotPath(1)}});
    EXPECT_EQ(Levels(), (std::vector<int>{9, 9, 0, 0, 0})) << "nor by dropping";
    // The top level comes only from the rewarded upgrade.
    game.Slot(0).UpgradeLevel();
    EXPECT_EQ(game.Slot(0).Level(), 10);
}

TEST_F(ToolSlots, ASingleTapNeverShowsTheGhostNorMovesAMiner) {
    Fill({2, 0, 2});
    game.Send({{"cmd", "tap"}, {"path", SlotPath(0)}});
    game.Seconds(0.5);
    EXPECT_EQ(Levels(), (std::vector<int>{2, 0, 2, 0, 0}));
    EXPECT_FALSE(game.Slot(0).toolClone->Active());
}

}  // namespace
