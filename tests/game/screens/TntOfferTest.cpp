// The HUD's rewarded TNT offer through the automation protocol: when it appears, how long it
// stays, what a watched and a closed ad do, in both presentations, and where it never shows.
#include "tests/game/screens/ScreensTestSupport.h"

#include <string>

#include "framework/prefs/DataManager.h"
#include "game/mining/Block.h"
#include "game/mining/MiningServices.h"

namespace {

using nlohmann::json;
using screenstest::Game;

constexpr const char* kDisplay = "UI/HUD/TntOffer";

class TntOffer : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        game = std::make_unique<Game>(dir.Path(), 7, /*developer=*/true);  // the Q key breaks three blocks
        ASSERT_TRUE(game->StartLevel()) << log.All();
        ASSERT_TRUE(Send({{"cmd", "switches"}, {"set", {{"is_rw_destroy_flying", Flying()}}}})["ok"]);
        ASSERT_EQ(Send({{"cmd", "scene"}, {"load", "Level"}})["scene"], "Level");
        game->Frames(2);
    }

    bool Flying() const { return GetParam(); }
    std::string Button() const { return std::string(kDisplay) + (Flying() ? "/FlyingTntButton" : "/TntButton"); }
    json Send(const json& c) { return game->Send(c); }
    json Display() {
        const json reply = Send({{"cmd", "find"}, {"path", kDisplay}});
        for (const json& c : reply["object"]["components"])
            if (c["type"] == "DestroyBlocksRewardDisplay") return c;
        ADD_FAILURE() << "no offer display: " << reply.dump();
        return json{{"offered", false}, {"brokenBlocks", -1}};
    }
    bool Offered() { return Display()["offered"].get<bool>(); }
    // Game time since the level started (the clock runs from the boot, so count from here).
    void Advance(double seconds) { Send({{"cmd", "advance"}, {"seconds", seconds}}); }
    void BreakThree() { Send({{"cmd", "key"}, {"key", "q"}}); }
    int BlockIndex() { return game->Group().blockIndex; }
    // Taps the offer once it can be taken and waits for the ad's answer and what it set off.
    void TakeOffer(const char* outcome) {
        Advance(0.5);  // past the plain button's pop-in
        ASSERT_TRUE(game->Within(30, [&] { return game->RewardedAdReady(); }));
        game->NextRewarded(outcome);
        ASSERT_TRUE(Send({{"cmd", "tap"}, {"path", Button()}})["ok"]);
        game->Within(40, [&] { return Send({{"cmd", "ads"}})["fullScreen"] == nullptr && !Offered(); });
        // The game stood still under the ad; a watched one's charge now flashes (0.6 s) and blows.
        Advance(1.0);
    }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    std::unique_ptr<Game> game;
};

TEST_P(TntOffer, ShowsOnlyAfterFortySecondsAndThreeBlocksAndHidesAfterFive) {
    EXPECT_FALSE(game->Active(Button())) << "hidden until an offer";
    BreakThree();
    Advance(38.0);
    EXPECT_FALSE(Offered()) << "three blocks, but not yet 40 s";
    Advance(2.5);
    ASSERT_TRUE(Offered());
    EXPECT_TRUE(game->Active(Button()));
    EXPECT_EQ(Display()["brokenBlocks"], 0) << "the count starts again at the offer";

    Advance(5.2);
    EXPECT_FALSE(Offered()) << "left alone, it goes after 5 s";
    // The next one needs another 40 s and three more blocks, in either order.
    Advance(60.0);
    EXPECT_FALSE(Offered()) << "no block broken since";
    game->Group().DestroyBlocks(2);
    game->Frames(2);
    EXPECT_FALSE(Offered());
    game->Group().DestroyBlocks(1);
    game->Frames(2);
    EXPECT_TRUE(Offered()) << "the third block shows it at once";
}

TEST_P(TntOffer, AWatchedAdBreaksThreeBlocksAndPaysThemAClosedOneBreaksNone) {
    struct Case {
        const char* viewer;  // the ad's outcome
        int broken;
    };
    int offers = 0;
    for (const Case c : {Case{"close_early", 0}, Case{"watch_to_end", 3}}) {
        SCOPED_TRACE(c.viewer);
        BreakThree();
        ASSERT_TRUE(game->Within(90, [&] { return Offered(); }));
        ++offers;
        const int index = BlockIndex();
        const int money = game->Int("Money");
        const int blocks = game->Int("BlocksCount");
        int pay = 0;  // what the next three blocks pay when they break
        for (int i = index; i < index + c.broken; ++i)
            pay += static_cast<int>(game->Group().Blocks()[static_cast<std::size_t>(i)]->MoneyMultiplier() *
                                    static_cast<float>(game->Level().Settings()->moneyForBrokenBlock));
        TakeOffer(c.viewer);
        EXPECT_EQ(BlockIndex() - index, c.broken);
        EXPECT_EQ(game->Int("BlocksCount") - blocks, 20 * c.broken);
        EXPECT_GE(game->Int("Money") - money, pay) << "the blocks pay (and any miner's strikes)";
        EXPECT_FALSE(Offered());
    }
    EXPECT_EQ(offers, 2);
    EXPECT_TRUE(miningtest::RewardedPlacements(dir.Path()).count("tnt_reward"));
}

INSTANTIATE_TEST_SUITE_P(Presentations, TntOffer, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Winged" : "Plain"; });

class TntOfferPlaces : public ::testing::Test {
protected:
    testsupport::LogCapture log;
    testsupport::TempDir dir;
};

TEST_F(TntOfferPlaces, NeverDuringTheBossOrABonusLevel) {
    Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    // The bonus level: its own page, the HUD (and with it the offer) closed.
    game::Data()->SetLevel(4);
    ASSERT_EQ(game.Send({{"cmd", "scene"}, {"load", "Level"}})["scene"], "Level");
    game.Frames(2);
    ASSERT_EQ(game.Level().CurrentLevelType, game::LevelType::Bonus);
    game.Group().DestroyBlocks(3);
    game.Send({{"cmd", "advance"}, {"seconds", 45}});
    EXPECT_FALSE(game.Active("UI/HUD/TntOffer/TntButton"));

    // A default level's boss: the blocks are gone before the wait is over.
    game::Data()->SetLevel(0);
    ASSERT_EQ(game.Send({{"cmd", "scene"}, {"load", "Level"}})["scene"], "Level");
    game.Frames(2);
    game.Group().DestroyBlocks(static_cast<int>(game.Group().Blocks().size()));
    game.Send({{"cmd", "advance"}, {"seconds", 3}});
    EXPECT_TRUE(game.Active("UI/BossPage"));
    game.Send({{"cmd", "advance"}, {"seconds", 42}});
    EXPECT_FALSE(game.Active("UI/HUD")) << "the HUD stays closed from the boss on";
    EXPECT_FALSE(game.Active("UI/HUD/TntOffer/TntButton"));
    EXPECT_FALSE(game.Active("UI/HUD/TntOffer/FlyingTntButton"));
}

}  // namespace
