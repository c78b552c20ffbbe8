// The first-time walkthrough on the shipped level, driven as a player would through the
// automation protocol: each step's line, the buttons locked for the merge, the completion flag
// and the held interstitials.
#include <gtest/gtest.h>

#include "game/liveops/AdsManager.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

// Plays the walkthrough in a real game object built over a temporary directory and reads its state
// back from the HUD, the stored values and the ads singleton. StartGame creates the game and
// starts the level. The directory outlives the game, so a second StartGame in the same test acts
// as quitting and coming back to the same save. Tests act, step a few frames or seconds, and only
// then look at the hint.
class Walkthrough : public ::testing::Test {
protected:
    void StartGame(std::uint64_t seed = 7) {
        // The old game has to be gone before the next one opens the same directory. Assigning
        // make_unique alone would construct the second game while the first still lived.
        game.reset();
        game = std::make_unique<miningtest::Game>(dir.Path(), seed);
        ASSERT_TRUE(game->StartLevel()) << log.All();
        game->Seconds(0.5);  // the HUD's fade-in
    }
    std::string Hint() { return game->Active("UI/HUD/TutorialText") ? game->Text("UI/HUD/TutorialText") : ""; }
    bool PointerShown() { return game->Active("UI/HUD/TutorialPointer"); }
    void Buy() { game->Send({{"cmd", "tap"}, {"path", "UI/HUD/BuyButton"}}); }
    // Mines until the wallet holds the next miner's price.
    void EarnTheNextMiner() {
        // The price is parsed anew at each poll, so its text must begin with a number or std::stoi
        // throws.
        ASSERT_TRUE(game->Within(120, [&] { return game->Int("Money") >= std::stoi(game->Text("UI/HUD/BuyButton/Price")); }));
    }
    bool InterstitialsHeld() { return game::AdsManager::Instance()->IsInterstitialDelayPaused(); }

    testsupport::LogCapture log;
    testsupport::TempDir dir;
    // Declared last so that it is destroyed first, while the directory and the log it runs with
    // still exist.
    std::unique_ptr<miningtest::Game> game;
};

TEST_F(Walkthrough, FourStepsEachWaitForThePlayerAndADoubleTapMergeCompletesIt) {
    StartGame();
    EXPECT_EQ(Hint(), "Buy tool");
    EXPECT_TRUE(PointerShown());
    EXPECT_TRUE(InterstitialsHeld());
    game->Seconds(5);
    EXPECT_EQ(Hint(), "Buy tool") << "nothing moves on until the player buys";

    Buy();
    game->Frames(2);
    EXPECT_EQ(Hint(), "Tap to speed up mining");
    EarnTheNextMiner();
    game->Frames(2);
    EXPECT_EQ(Hint(), "Buy another tool");
    Buy();
    game->Frames(2);
    EXPECT_EQ(Hint(), "Drag and drop or double tap on character to merge");

    // With the price already in the wallet, the ignored tap below cannot be put down to missing
    // money.
    EarnTheNextMiner();
    const std::string price = game->Text("UI/HUD/BuyButton/Price");
    Buy();
    EXPECT_EQ(game->Text("UI/HUD/BuyButton/Price"), price) << "the buttons ignore taps during the merge step";

    ASSERT_TRUE(game->Send({{"cmd", "tap"}, {"path", "ToolsController/Slot2"}, {"count", 2}})["ok"]);
    game->Seconds(0.5);
    EXPECT_EQ(game->Int("Slot1_level") + game->Int("Slot2_level"), 2) << "one miner of level 2";
    EXPECT_EQ(game->Int("TutorialComplete"), 1);
    EXPECT_EQ(Hint(), "");
    EXPECT_FALSE(PointerShown());
    Buy();
    EXPECT_NE(game->Text("UI/HUD/BuyButton/Price"), price) << "the buttons take taps again";

    EXPECT_TRUE(InterstitialsHeld());
    // Half a second has passed since the merge, so this reaches about 29.5 s, still held; the next
    // 1.5 s lead to about 31 s, past the limit of 30.
    game->Seconds(29.0);
    EXPECT_TRUE(InterstitialsHeld());
    game->Seconds(1.5);
    EXPECT_FALSE(InterstitialsHeld()) << "30 s after the walkthrough";
}

TEST_F(Walkthrough, LeavingMidwayStartsItAgainAndStepsAlreadyDonePassAtOnce) {
    StartGame();
    Buy();
    game->Frames(2);
    ASSERT_EQ(Hint(), "Tap to speed up mining");
    game->Frames(2);  // the frame's writes reach the store
    StartGame();      // the player quit and came back with one miner
    game->Frames(2);
    EXPECT_EQ(Hint(), "Tap to speed up mining");
    EXPECT_EQ(game->Int("TutorialComplete"), 0);
}

TEST_F(Walkthrough, AReturningPlayerSeesNoneAndInterstitialsAreNotHeld) {
    StartGame();
    game->Store().SetInt("TutorialComplete", 1);
    game->Frames(2);
    StartGame();
    EXPECT_EQ(Hint(), "");
    EXPECT_FALSE(PointerShown());
    EXPECT_FALSE(InterstitialsHeld());
}

}  // namespace
