// Keys, gems and the TNT charge in the shipped level: what a tap takes, what a restart keeps, and
// what the gems switch shows.
#include "tests/game/mining/MiningTestSupport.h"

#include <string>
#include <vector>

#include "framework/prefs/DataManager.h"
#include "game/mining/Block.h"
#include "game/mining/MiningServices.h"
#include "game/mining/Pickups.h"

namespace {

using miningtest::Game;
using nlohmann::json;

// Tests boot a whole game over a temporary folder, act on it through automation commands or direct
// component calls, and read the outcome from prefs, scene objects, the wallet and the log. The
// running level was set up under the old values, so a changed switch, level number or gem count is
// followed by Reload before its effect is checked. Lookups go through the current engine or the
// game's singletons, so the helpers need a living Game. A restart is made by destroying one Game
// and building another over the same folder.
class Pickups : public ::testing::Test {
protected:
    // Loads the level again through the scene manager, the way the next-level button does.
    static void Reload(Game& game) {
        // A failed ASSERT leaves only this helper, which must return void for that reason; the
        // calling test carries on after it.
        ASSERT_EQ(game.Send({{"cmd", "scene"}, {"load", "Level"}})["scene"], "Level");
        game.Frames(2);  // the level's first frame places its pick-ups
    }
    static void SetSwitch(Game& game, const char* name, bool on) {
        ASSERT_TRUE(game.Send({{"cmd", "switches"}, {"set", {{name, on}}}})["ok"]);
    }
    // A missing controller gives an empty list, not a failure, so callers can't tell "no
    // controller" from "no gems".
    static std::vector<game::Gem*> Gems() {
        std::vector<game::Gem*> gems;
        if (auto* controller = engine::Engine::Current().Find("GemsController"))
            controller->GetComponentsInChildren(gems, false);
        return gems;
    }
    static int Keys() { return game::Data()->Keys(); }

    // Fixture members outlive the Game locals of the test bodies: the log listens from before the
    // boot, and the folder is still there while a Game shuts down.
    testsupport::LogCapture log;
    testsupport::TempDir dir;
};

TEST_F(Pickups, ATappedKeyCountsOnceAndStaysTakenAcrossARestart) {
    const char* key = "Level01/Keys/Key1";
    {
        // The inner scope destroys this game before the second one opens the same folder; that is
        // what makes it a restart.
        Game game(dir.Path());
        ASSERT_TRUE(game.StartLevel()) << log.All();
        ASSERT_TRUE(game.Active(key)) << "the first level hides a key";
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", key}})["ok"]);
        EXPECT_EQ(game.Int("Keys"), 1);
        EXPECT_FALSE(game.Active(key));
        // The flag's name carries the level number counted from zero and the object's name, while
        // the scene object counts from one (Level01).
        EXPECT_EQ(game.Int("level0_Key1_KeyUp"), 1);
        // The reply goes unchecked because the key is inactive by now; only the count matters.
        game.Send({{"cmd", "tap"}, {"path", key}});  // where it was
        EXPECT_EQ(game.Int("Keys"), 1) << "a taken key counts once";
        game.Frames(1);
    }
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    EXPECT_FALSE(game.Active(key)) << "a restarted level does not offer a taken key";
    EXPECT_EQ(game.Int("Keys"), 1);
    // The next level's keys are its own.
    game::Data()->SetLevel(2);
    // Level numbers count from zero, so 2 brings up Level03. Its Key1 shares its name with the
    // taken one and must still be offered.
    Reload(game);
    EXPECT_TRUE(game.Active("Level03/Keys/Key1"));
    EXPECT_TRUE(game.Active("Level03/Keys/Key2"));
}

TEST_F(Pickups, TheHudKeysFillWhiteAsKeysAreTaken) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    // Collects the red channel of each key's Image, 0.5 for grey and 1.0 for white. A key without
    // an Image would shorten the list and fail the comparison.
    auto tints = [&] {
        std::vector<float> out;
        for (int i = 1; i <= 3; ++i) {
            const json object =
                game.Send({{"cmd", "find"}, {"path", "UI/HUD/TopBar/Keys/Key" + std::to_string(i)}})["object"];
            for (const json& c : object["components"])
                if (c["type"] == "Image") out.push_back(c["color"][0].get<float>());
        }
        return out;
    };
    EXPECT_EQ(tints(), (std::vector<float>{0.5f, 0.5f, 0.5f}));
    game.Send({{"cmd", "tap"}, {"path", "Level01/Keys/Key1"}});
    EXPECT_EQ(tints(), (std::vector<float>{1.0f, 0.5f, 0.5f}));
}

TEST_F(Pickups, WithGemsOffNothingAboutGemsShows) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    // No switch is set in this test: it relies on gems being off by default.
    EXPECT_FALSE(game.Active("GemsController"));
    EXPECT_FALSE(game.Active("UI/HUD/TopBar/Gems"));
    EXPECT_TRUE(Gems().empty());
    game.Group().DestroyBlocks(2);
    EXPECT_EQ(game.Wallet().GemsCount(), 0);
}

TEST_F(Pickups, GemsFillTheMiddleBlocksAndATapCountsOnce) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    SetSwitch(game, "gems_enabled", true);
    Reload(game);
    ASSERT_TRUE(game.Active("UI/HUD/TopBar/Gems"));
    EXPECT_EQ(game.Text("UI/HUD/TopBar/Gems/GemsText"), "0");

    // Ten blocks: the eight between the first and the last each hold one or two gems.
    const std::vector<game::Gem*> gems = Gems();
    const auto& blocks = game.Group().Blocks();
    std::vector<int> perBlock(blocks.size(), 0);
    for (const game::Gem* gem : gems) {
        // A gem is matched to its block by height: it sits one unit below the block's position, so
        // its y plus 1 must equal the block's y to within 0.01.
        const float y = gem->transform().Position().y + 1.0f;
        for (std::size_t i = 0; i < blocks.size(); ++i)
            if (std::abs(blocks[i]->transform().Position().y - y) < 0.01f) ++perBlock[i];
    }
    EXPECT_EQ(perBlock.front(), 0);
    EXPECT_EQ(perBlock.back(), 0);
    int doubles = 0;
    for (std::size_t i = 1; i + 1 < blocks.size(); ++i) {
        EXPECT_GE(perBlock[i], 1) << "block " << i;
        EXPECT_LE(perBlock[i], 2) << "block " << i;
        doubles += perBlock[i] == 2;
    }
    // One in five of eight blocks is 1.6 on average, so 5 is a loose bound that leaves room for an
    // unlucky draw.
    EXPECT_LE(doubles, 5) << "about one in five holds two";

    game::Gem& gem = *gems.front();
    gem.CollectGem();
    // No frame has run since the first call, so the gem is still on its way. One gem pays 10; a
    // second payment would show as 20.
    gem.CollectGem();
    EXPECT_EQ(game.Wallet().GemsCount(), 10) << "a gem counts once";
    EXPECT_EQ(game.Text("UI/HUD/TopBar/Gems/GemsText"), "10");
    game.Seconds(1.0);
    EXPECT_FALSE(gem.gameObject()->ActiveSelf()) << "it flew to the counter and went";
}

TEST_F(Pickups, GemsHeldBeforeARestartLowerTheGemBlocks) {
    struct Case {
        int held;
        bool anyGem;
    };
    // 10 is what a single gem pays, and holding that much already leaves no gem in the level.
    for (const Case c : {Case{0, true}, Case{20, false}, Case{10, false}}) {
        // A folder for each case, so that no save from the case before reaches this one. Declared
        // before the game, it is also removed after it.
        testsupport::TempDir fresh;
        Game game(fresh.Path());
        ASSERT_TRUE(game.StartLevel());
        SetSwitch(game, "gems_enabled", true);
        // Set before the reload, because the gems are placed while the level starts.
        game.Wallet().SetGemsCount(c.held);
        Reload(game);
        EXPECT_EQ(!Gems().empty(), c.anyGem) << c.held << " gems held";
    }
}

TEST_F(Pickups, ABonusLevelPaysTenGemsPerBrokenBlockWithoutATap) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    SetSwitch(game, "gems_enabled", true);
    game::Data()->SetLevel(4);
    Reload(game);
    ASSERT_EQ(game.Level().CurrentLevelType, game::LevelType::Bonus);
    EXPECT_TRUE(Gems().empty()) << "nothing is scattered in a bonus level";
    EXPECT_FALSE(game.Active("Level05/Keys/Key1")) << "the bonus level has no keys";
    const int money = game.Wallet().Money();
    game.Group().DestroyBlocks(3);
    // Three blocks at 10 gems each.
    EXPECT_EQ(game.Wallet().GemsCount(), 30);
    EXPECT_EQ(game.Wallet().Money(), money) << "a bonus level's blocks pay in gems";
}

TEST_F(Pickups, TheTntFlashesThenBreaksThreeBlocksAndNoMoreThanAreLeft) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    auto* tnt = engine::Engine::Current().Find("Tnt")->GetComponent<game::Tnt>();
    game::BlocksGroup& group = game.Group();
    int ended = 0;
    group.OnBlocksEnded.Add([&] { ++ended; });

    tnt->Activate();
    EXPECT_TRUE(tnt->gameObject()->ActiveSelf());
    EXPECT_TRUE(tnt->IsFlashing());
    EXPECT_EQ(group.blockIndex, 0) << "nothing breaks while it flashes";
    // 0.7 seconds is 42 frames, enough for the flash to end and the blast to follow.
    game.Seconds(0.7);
    EXPECT_EQ(group.blockIndex, 3);
    EXPECT_FALSE(tnt->gameObject()->ActiveSelf());

    const int count = static_cast<int>(group.Blocks().size());
    // Three blocks are already gone, so breaking count - 5 more leaves exactly two, one fewer than
    // a blast takes. With ten blocks: 3 + 5 = 8 broken.
    group.DestroyBlocks(count - 5);
    // Read after the blocks above have paid, so the difference below holds the second blast alone:
    // 40 for two blocks, where three would give 60.
    const int blocks = game.Wallet().BlocksCount();
    tnt->Activate();
    game.Seconds(0.7);
    EXPECT_EQ(group.CurrentBlock(), nullptr) << "the last two broke";
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(game.Wallet().BlocksCount() - blocks, 2 * 20) << "each pays as a mined block";

    tnt->Activate();  // no block left: nothing to blast
    EXPECT_FALSE(tnt->gameObject()->ActiveSelf());
    EXPECT_NE(log.All().find("no current block"), std::string::npos);
}

}  // namespace
