// The village walkthrough and the mining HUD's way in: the top-up that makes the first purchase
// affordable, the pointer's two steps, interstitials held while it runs, and a visit left early.
#include <gtest/gtest.h>

#include "game/liveops/AdsManager.h"
#include "tests/game/village/VillageTestSupport.h"

namespace {

using nlohmann::json;

const glm::vec3 kCottagePoint = villagetest::Plan("Cottage").point;

class VillageWalkthrough : public ::testing::Test {
protected:
    void Save(json prefs) {
        prefs["TutorialComplete"] = 1;
        if (!prefs.contains("Level")) prefs["Level"] = 1;
        game.reset();
        dir = std::make_unique<testsupport::TempDir>();  // every save starts from a fresh folder
        game = std::make_unique<villagetest::VillageGame>(dir->Path());
        ASSERT_TRUE(game->StartWith(prefs)) << log.All();
        Restart();
    }
    void Restart() {
        game.reset();
        game = std::make_unique<villagetest::VillageGame>(dir->Path());
        ASSERT_TRUE(game->Start()) << log.All();
    }
    void Leave() {
        ASSERT_TRUE(game->Send({{"cmd", "tap"}, {"path", "UI/HUD/MineButton"}})["ok"]);
        ASSERT_TRUE(game->game.Within(10, [&] { return game->game.InLevel(); }));
    }
    std::string Caption() { return game->Component("WorldPointer", "WorldPointer")["text"].get<std::string>(); }
    bool Held() { return game::AdsManager::Instance()->IsInterstitialDelayPaused(); }

    testsupport::LogCapture log;
    std::unique_ptr<testsupport::TempDir> dir;
    std::unique_ptr<villagetest::VillageGame> game;
};

TEST_F(VillageWalkthrough, TheVillageButtonShowsFromTheSecondLevelWithAPointerUntilTheWalkthroughIsDone) {
    struct Case {
        int level;
        int done;
        bool button, pointer;
    };
    for (const Case c : {Case{0, 0, false, false}, Case{1, 0, true, true}, Case{3, 1, true, false}}) {
        SCOPED_TRACE(c.level);
        Save({{"Level", c.level}, {"VillageTutorialComplete", c.done}});
        game->Seconds(1);
        EXPECT_EQ(game->Active("UI/HUD/VillageButton"), c.button);
        EXPECT_EQ(game->Active("UI/HUD/VillageButton/Pointer"), c.pointer);
    }
}

TEST_F(VillageWalkthrough, TheFirstPurchaseIsAlwaysAffordable) {
    struct Case {
        const char* what;
        json prefs;
        int money;  // -1: as the mine left it
    };
    const Case cases[] = {
        {"an empty wallet gets the price", {{"Money", 0}}, 200},
        {"a fuller one keeps its money", {{"Money", 500}}, -1},
        {"a part-paid price is topped up to what remains", {{"Money", 50}, {"CottagePoint_Cost", 120}}, 120},
        {"also once the walkthrough is done", {{"Money", 3}, {"VillageTutorialComplete", 1}}, 200},
        {"not once the first point is paid", {{"Money", 3}, {"CottagePoint_Cost", 0}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json prefs = c.prefs;
        if (!prefs.contains("CottagePoint_Cost")) prefs["CottagePoint_Cost"] = 200;
        Save(prefs);
        game->Seconds(1);
        const int before = game->Int("Money");  // (the mine may have paid a coin meanwhile)
        ASSERT_TRUE(game->EnterVillage());
        EXPECT_EQ(game->Int("Money"), c.money < 0 ? before : c.money);
    }
}

TEST_F(VillageWalkthrough, BuyThenThrowBlocksAndLeavingEarlyShowsItAgain) {
    Save({{"Money", 0}, {"BlocksCount", 0}});
    ASSERT_TRUE(game->EnterVillage());
    EXPECT_TRUE(game->Active("WorldPointer"));
    EXPECT_EQ(Caption(), "Buy building");
    EXPECT_NEAR(glm::length(game->Position("WorldPointer") - kCottagePoint), 0.0f, 0.01f);
    EXPECT_TRUE(Held()) << "no interstitial while the walkthrough runs";

    // Away before buying: interstitials run again, and the next visit starts over.
    Leave();
    EXPECT_FALSE(Held());
    EXPECT_EQ(game->Int("VillageTutorialComplete"), 0);
    ASSERT_TRUE(game->EnterVillage());
    EXPECT_EQ(Caption(), "Buy building");
    EXPECT_TRUE(Held());

    // Buy: the pointer moves to the building; with no blocks to lay it is done 0.5 s later.
    ASSERT_TRUE(game->WalkTo(kCottagePoint, 0.3f));
    // Frame by frame: the 0.5 s below count from the purchase itself.
    for (int frame = 0; frame < 300 && game->Int("CottagePoint_Cost") != 0; ++frame) game->Frames(1);
    ASSERT_EQ(game->Int("CottagePoint_Cost"), 0);
    game->Frames(2);
    EXPECT_EQ(Caption(), "Throw blocks");
    EXPECT_NEAR(glm::length(game->Position("WorldPointer") - game->Position("Buildings/Cottage")), 0.0f, 0.01f);
    game->Seconds(0.4);
    EXPECT_TRUE(game->Active("WorldPointer"));
    game->Seconds(0.3);
    EXPECT_FALSE(game->Active("WorldPointer"));
    EXPECT_EQ(game->Int("VillageTutorialComplete"), 1);
    EXPECT_FALSE(Held());

    Leave();
    ASSERT_TRUE(game->EnterVillage());
    EXPECT_FALSE(game->Active("WorldPointer")) << "done for good";
}

}  // namespace
