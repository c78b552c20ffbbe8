// Saved levels and counters are outside input: whatever a damaged or edited save holds, the level
// starts, the wallet, prices and badges stay sane, and one log line names each bad key.
#include "tests/game/mining/MiningTestSupport.h"

#include <functional>
#include <limits>
#include <string>

#include "framework/prefs/DataManager.h"
#include "framework/prefs/StoredNumbers.h"
#include "game/mining/Block.h"
#include "game/mining/LevelSettings.h"
#include "game/mining/MiningServices.h"

namespace {

using miningtest::Game;

// The tests write a bad number straight into the store of a game that is built but not yet
// started, then boot it, so the value comes in the way a damaged save would. They then check what
// the level made of it and count the log lines that name the key. The store must be written before
// StartLevel, since the level takes up its saved values while it starts.
constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

// Counts lines, not occurrences: a line that holds the fragment twice still adds one.
int LinesWith(const testsupport::LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const std::string& line : log.Lines()) n += line.find(fragment) != std::string::npos;
    return n;
}

TEST(StoredValues, OutOfRangeValuesAreClampedWhereTheyEnterTheGame) {
    struct Case {
        const char* key;
        int stored;
        std::function<void(Game&)> check;
    };
    const Case cases[] = {
        {"EarnedLevel", kMin,
         [](Game& g) {
             EXPECT_EQ(g.Level().Settings()->EarnedLevel(), 0);
             // Empties the slot first, so the strike comes from a level 1 miner whatever the level
             // had put there.
             g.Slot(0).RemoveTool(false);
             g.Slot(0).TrySpawnTool(1);
             g.Seconds(0.5);  // the spawn scale-up ends
             const int before = g.Wallet().Money();
             g.Slot(0).Hit();
             EXPECT_GT(g.Wallet().Money(), before) << "a strike pays, it never drains the wallet";
         }},
        {"ToolLevel", kMin,
         [](Game& g) {
             const game::LevelSettings& s = *g.Level().Settings();
             EXPECT_EQ(s.GetCostByBoughtToolCount(), s.toolBaseCost) << "never a negative price";
         }},
        {"SpeedLevel", -40,
         [](Game& g) {
             const game::LevelSettings& s = *g.Level().Settings();
             // -40 is treated as no upgrade bought, so both the price and the speed are the base
             // ones.
             EXPECT_EQ(s.GetSpeedUpgradeCost(), s.speedBaseCost);
             EXPECT_EQ(s.ToolDefaultMineSpeed(), s.toolDefaultMineSpeed);
         }},
        {"Slot1_level", -1,
         [](Game& g) {
             EXPECT_EQ(g.Slot(0).Level(), 0);
             EXPECT_TRUE(g.Slot(0).IsEmpty()) << "no miner of level -1";
         }},
        {"Slot2_level", 99,
         [](Game& g) {
             // The saved keys count slots from one and Slot() from zero, so Slot2_level belongs to
             // Slot(1).
             EXPECT_EQ(g.Slot(1).Level(), g.Slot(1).MaxLvl());
             EXPECT_FALSE(g.Slot(1).IsEmpty()) << "the highest miner there is";
         }},
        // Progress at the 32-bit maximum: "+ 1" for the next level's number must not overflow.
        {"Level", kMax, [](Game&) { EXPECT_EQ(game::CompletedLevels(), framework::kMaxStoredCount); }},
        {"Keys", kMin, [](Game&) { EXPECT_EQ(game::Data()->Keys(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Log, folder and game are new for each case, so one bad key can't add to another's line
        // count.
        testsupport::LogCapture log;
        testsupport::TempDir dir;
        Game game(dir.Path());
        game.Store().SetInt(c.key, c.stored);
        ASSERT_TRUE(game.StartLevel()) << log.All();
        c.check(game);
        // A further second of play gives repeated reads of the key a chance to log again; the
        // check below wants exactly one line.
        game.Seconds(1);
        EXPECT_EQ(LinesWith(log, "Saved value '" + std::string(c.key) + "' is " + std::to_string(c.stored)), 1)
            << log.All();
    }
}

TEST(StoredValues, ABlockCountPastTheStackStartsInsideIt) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    Game game(dir.Path());
    game.Store().SetInt("level0_destroyed_blocks", kMax);
    ASSERT_TRUE(game.StartLevel()) << log.All();
    // A count limited to the full stack would leave no current block, so the limit must keep at
    // least one block unbroken.
    EXPECT_NE(game.Group().CurrentBlock(), nullptr);
    EXPECT_EQ(LinesWith(log, "Saved value 'level0_destroyed_blocks' is 2147483647"), 1) << log.All();
}

}  // namespace
