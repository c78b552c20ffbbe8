// The level as a player meets it: the wallet floor, breaking blocks, saved progress, restarts
// and the win.
#include "tests/game/mining/MiningTestSupport.h"

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "game/mining/Block.h"
#include "game/mining/DeveloperSettings.h"
#include "game/mining/LevelHooks.h"
#include "game/mining/Tool.h"
#include "platform/gameanalytics/GameAnalytics.h"

namespace {

using miningtest::Game;

// The top of the wallet's range, used to drive the win's payment past what an int can hold.
constexpr int kMax = std::numeric_limits<int>::max();

// A plate of the finish track, as the boss would leave it.
class TestPlate final : public game::MultiplierPlate {
public:
    // Needs no reaction: the tests hand the plate straight to SetBossMultiplier(), and its
    // multiplier field is what counts.
    void OnMultiplierSelected() override {}
};

// Holds just the folder and the log. Each test makes its own Game over the folder, so two games in
// turn on the same path act as quitting and coming back.
class LevelFlow : public ::testing::Test {
protected:
    int SavedIndex(Game& game, int level) {
        // The fallback of -1 tells "nothing saved" apart from a saved index of 0. Level 0 reads
        // the key "level0_destroyed_blocks".
        return game.Store().GetInt("level" + std::to_string(level) + "_destroyed_blocks", -1);
    }
    testsupport::LogCapture log;
    testsupport::TempDir dir;
};

TEST_F(LevelFlow, AFreshInstallCanAffordAToolAndBreakingPaysMoneyAndBlocks) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel()) << log.All();
    EXPECT_EQ(game.Wallet().Money(), 4);
    EXPECT_EQ(game.Group().Blocks().size(), 10u) << "the first template";

    game::Block* block = game.Group().CurrentBlock();
    block->moneyMultiplier = 1.5f;
    game.Level().IncomeEffect = 2.0f;
    // Measured as differences, because a fresh wallet already holds 4.
    const int money = game.Wallet().Money(), blocks = game.Wallet().BlocksCount();
    game.Group().DestroyBlocks(1);
    EXPECT_EQ(game.Wallet().Money() - money, 90);
    EXPECT_EQ(game.Wallet().BlocksCount() - blocks, 20);
    EXPECT_EQ(game.Group().CurrentBlock(), game.Group().Blocks()[1].Get());
    game.Seconds(1.2);
    EXPECT_FALSE(block->gameObject()->ActiveSelf()) << "the pieces are gone after a second";
}

TEST_F(LevelFlow, TheLastBlockSavesTheLastIndexAndEndsTheBlocksOnce) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    int ended = 0, changed = 0;
    game.Group().OnBlocksEnded.Add([&] { ++ended; });
    game.Group().OnBlockChanged.Add([&] { ++changed; });
    const int count = static_cast<int>(game.Group().Blocks().size());
    // With the first template's ten blocks this breaks eight, so index 8 is saved and two blocks
    // remain.
    game.Group().DestroyBlocks(count - 2);
    EXPECT_EQ(SavedIndex(game, 0), count - 2);
    game.Group().DestroyBlocks(3);  // only two are left
    EXPECT_EQ(ended, 1);
    // Ten blocks broken give nine changes: the last one has no successor, so it raises
    // OnBlocksEnded instead.
    EXPECT_EQ(changed, count - 1);
    EXPECT_EQ(game.Group().CurrentBlock(), nullptr);
    EXPECT_EQ(SavedIndex(game, 0), count - 1) << "never past the last block";
}

TEST_F(LevelFlow, QuittingMidLevelResumesTheBlockAndEveryMiner) {
    // Miner levels by slot, where 0 is a slot left empty. Gaps and unequal levels show that each
    // miner returns to its own place.
    const std::vector<int> row{3, 0, 5, 1, 0};
    {
        Game game(dir.Path());
        ASSERT_TRUE(game.StartLevel());
        for (int i = 0; i < 5; ++i)
            if (row[static_cast<std::size_t>(i)] > 0) game.Slot(i).TrySpawnTool(row[static_cast<std::size_t>(i)]);
        game.Group().DestroyBlocks(3);
        game.Wallet().SetMoney(777);
        // Without this frame the broken blocks, the miners and the money would not be on disk when
        // the first game closes at the brace below.
        game.Frames(1);  // the frame's end writes the store
    }
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    game::BlocksGroup& group = game.Group();
    EXPECT_EQ(group.blockIndex, 3);
    EXPECT_EQ(group.CurrentBlock(), group.Blocks()[3].Get());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(group.Blocks()[static_cast<std::size_t>(i)]->gameObject()->ActiveSelf());
        EXPECT_EQ(group.Blocks()[static_cast<std::size_t>(i)]->CurrentHealth(), 0);
    }
    // The total covers the broken blocks too: ten blocks of 100 make 1000 even though three of
    // them stand at zero.
    EXPECT_FLOAT_EQ(group.TotalBlocksHealth(), 100.0f * static_cast<float>(group.Blocks().size()));
    EXPECT_EQ(game.Wallet().Money(), 777);
    // Miners start work after their scale-up, so IsMining() would be too early to ask for right
    // after the load.
    game.Seconds(0.5);
    for (int i = 0; i < 5; ++i) {
        const int level = row[static_cast<std::size_t>(i)];
        EXPECT_EQ(game.Slot(i).Level(), level) << "slot " << i;
        EXPECT_EQ(game.Slot(i).IsEmpty(), level == 0) << "slot " << i;
        EXPECT_EQ(game.Slot(i).IsMining(), level > 0) << "mining again after the scale-up, slot " << i;
    }
    // The row and the camera stand at the resumed block.
    EXPECT_FLOAT_EQ(game.Tools().transform().Position().y, group.CurrentBlock()->transform().Position().y);
}

TEST_F(LevelFlow, TheWinPaysByTheBossPlateAndSaturates) {
    // The wallet, plate and level before the win, and the money expected after it.
    struct Case {
        bool gems;
        float plate;  // 0: no plate reached
        int money;
        int gemCount;
        int earnedLevel;
        int expected;
    };
    // With gems on, 10 gems × 2.5 give 25, and at earned level 3 they give 10 × 2.5 × 4 = 100.
    // With gems off the wallet itself is multiplied, 1000 × 2 = 2000, and without a plate it stays
    // as it is. The last two rows go past the int range and must stop at the maximum instead of
    // wrapping round.
    const Case cases[] = {
        {true, 2.5f, 0, 10, 0, 25},
        {true, 2.5f, 0, 10, 3, 100},
        {false, 2.0f, 1000, 0, 0, 2000},
        {false, 0.0f, 1000, 0, 0, 1000},
        {false, 5.0f, kMax / 2, 0, 0, kMax},           // the whole wallet times the plate
        {true, 5.0f, kMax - 100, kMax, kMax - 1, kMax},  // gems × plate × (earned level + 1)
    };
    for (const Case& c : cases) {
        // A new folder per row, since the win saves the next level and the wallet, which would
        // change the start of the following row.
        testsupport::TempDir fresh;
        Game game(fresh.Path());
        ASSERT_TRUE(game.StartLevel());
        game::ABTestVariables::GemsEnabled = c.gems;
        game.Wallet().SetMoney(c.money);
        game.Wallet().SetGemsCount(c.gemCount);
        game.Level().Settings()->SetEarnedLevel(c.earnedLevel);
        if (c.plate > 0.0f) {
            auto* plate = engine::GameObject::Create("Plate")->AddComponent<TestPlate>();
            plate->multiplier = c.plate;
            game.Level().SetBossMultiplier(plate);
        }
        int wins = 0;
        game.Level().OnWin.Add([&] { ++wins; });
        game.Level().Win();
        game.Level().Win();  // a level is won once
        EXPECT_EQ(game.Wallet().Money(), c.expected) << c.gems << " x" << c.plate;
        // The gems are turned into money and leave the wallet, while CollectedGems keeps how many
        // there were.
        EXPECT_EQ(game.Wallet().GemsCount(), 0);
        EXPECT_EQ(game.Level().CollectedGems, c.gemCount);
        EXPECT_EQ(wins, 1);
        // The saved level moved from 0 to 1 although Win() was called twice.
        EXPECT_EQ(game.Send({{"cmd", "prefs.get"}, {"key", "Level"}})["value"], 1);
        if (!c.gems) {
            // EarnedMoney is the sum before the plate: 1000 in the row that ends with 2000.
            EXPECT_EQ(game.Level().EarnedMoney, c.money);
        }
    }
}

TEST_F(LevelFlow, StartAndCompleteOfALevelCarryTheSameNumber) {
    Game game(dir.Path());
    platform::GameAnalytics::Current().Initialize();  // the analytics start-up's job in the game
    // Stored before the level starts, so that it begins as level 6. Winning moves the saved level
    // on, so the Complete event must use the number the level was started with, not the one just
    // saved.
    game.Send({{"cmd", "prefs.set"}, {"key", "Level"}, {"value", 6}});
    ASSERT_TRUE(game.StartLevel());
    game.Level().Win();
    game.Frames(1);
    std::ifstream sent(dir.Path() / "gameanalytics.jsonl");
    std::vector<std::string> progression;
    for (std::string line; std::getline(sent, line);) {
        // With exceptions turned off a malformed line parses to a discarded value, which
        // is_object() then rejects.
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (event.is_object() && event.value("category", "") == "progression")
            progression.push_back(event.value("status", "") + " " + event.value("progression01", ""));
    }
    EXPECT_EQ(progression, (std::vector<std::string>{"Start Level6", "Complete Level6"}));
}

TEST_F(LevelFlow, TheNextLoadPlaysTheNextTemplateAndTheListRepeats) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    // The level number is picked up when the scene loads, so it is stored first and LoadScene
    // follows. 13 leaves a remainder of 1, the second template counting from 0.
    game.Send({{"cmd", "prefs.set"}, {"key", "Level"}, {"value", 13}});
    game.runtime->Engine().LoadScene("Level");
    game.Frames(2);
    EXPECT_EQ(game.Group().Blocks().size(), 12u) << "13 mod 12 plays the second template";
    EXPECT_EQ(game.Level().CurrentLevelType, game::LevelType::Default);
    game.Send({{"cmd", "prefs.set"}, {"key", "Level"}, {"value", 4}});
    game.runtime->Engine().LoadScene("Level");
    game.Frames(2);
    EXPECT_EQ(game.Level().CurrentLevelType, game::LevelType::Bonus);
    EXPECT_FALSE(game.Tools().gameObject()->ActiveInHierarchy()) << "the bonus tool mines alone";
    // A bonus block has the bonus health; a tap strikes once for EarnedLevel + trunc(multiplier × 10).
    game::Block* block = game.Group().CurrentBlock();
    EXPECT_FLOAT_EQ(block->MaxHealth(), 10.0f);
    game.Level().Settings()->SetEarnedLevel(2);
    const int money = game.Wallet().Money();
    game.Level().GetBonusTool()->SpeedUpMine();
    // With an earned level of 2 and a multiplier of 1.5, for instance, one tap pays 2 + 15 = 17.
    // The cast cuts off the fraction as the game does.
    EXPECT_EQ(game.Wallet().Money() - money, 2 + static_cast<int>(block->MoneyMultiplier() * 10.0f));
    EXPECT_EQ(block->CurrentHealth(), 9);
    // Its last block ends the level by itself.
    int wins = 0;
    game.Level().OnWin.Add([&] { ++wins; });
    // Win() is not called here, so the count of one shows that running out of bonus blocks
    // triggers it.
    game.Group().DestroyBlocks(static_cast<int>(game.Group().Blocks().size()));
    EXPECT_EQ(wins, 1);
}

TEST_F(LevelFlow, TheBreakThreeShortcutIsForDevelopersOnly) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    // The switch is static and shared with other tests, so its value is put back at the end.
    const bool saved = game::DeveloperSettings::enabled;
    for (bool developer : {false, true}) {
        game::DeveloperSettings::enabled = developer;
        const int before = game.Group().blockIndex;
        // The key command reports ok in both modes. Whether it had an effect shows in the block
        // index: three further for a developer, unchanged for a player.
        ASSERT_TRUE(game.Send({{"cmd", "key"}, {"key", "q"}})["ok"]);
        EXPECT_EQ(game.Group().blockIndex - before, developer ? 3 : 0);
    }
    game::DeveloperSettings::enabled = saved;
}

}  // namespace
