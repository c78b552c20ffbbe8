// The mining level's screens and boss finish, in the shipped level run headless: HUD values,
// purchase buttons through the wallet and the rewarded road, the wheel's sectors, the win payouts
// and the boss throw that picks the multiplier.
#include "tests/game/screens/ScreensTestSupport.h"

#include <vector>

#include "content/mining/LevelScene.h"
#include "content/screens/LevelScreens.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/prefs/DataManager.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/BossFinish.h"
#include "game/mining/LevelSettings.h"
#include "game/mining/Tool.h"
#include "game/screens/HudViews.h"
#include "game/screens/PageBoss.h"
#include "game/screens/PageWin.h"
#include "game/screens/ToolUIView.h"
#include "game/screens/UIManger.h"
#include "game/screens/UpgradeButton.h"
#include "platform/ads/AdNetwork.h"

namespace {

using Screens = screenstest::ScreensTest;

// The level starts with a balance of 4, and each change made below is followed by at least one
// frame before the HUD is read. Large figures are shortened on screen, so 2500 reads 2.5K and 1234
// reads 1.2K.
TEST_F(Screens, HudShowsMoneyLevelBlocksAndProgress) {
    Start();
    EXPECT_EQ(TextAt("UI/HUD/TopBar/LevelPill/LevelText"), "Level 1");
    EXPECT_EQ(TextAt("UI/HUD/TopBar/Money/MoneyText"), "4");
    // Going from the starting 4 to 2500 is a gain of 2496, the figure the floating label has to
    // show in full although the balance beside it is shortened.
    game.Wallet().SetMoney(2500);
    game.Wallet().SetBlocksCount(1234);
    game.Frames(1);
    EXPECT_EQ(TextAt("UI/HUD/TopBar/Money/MoneyText"), "2.5K");
    std::vector<std::string> labels;
    // Only active children of the pool count as labels on screen. Comparing the whole list also
    // proves that there is exactly one of them, and a missing pool leaves the list empty so the
    // comparison fails instead of crashing.
    engine::GameObject* pool = Find("UI/HUD/TopBar/Money/MoneyChanges/Pool");
    for (std::size_t i = 0; pool && i < pool->ChildCount(); ++i)
        if (pool->Child(i)->ActiveSelf()) labels.push_back(pool->Child(i)->GetComponent<engine::Text>()->GetText());
    EXPECT_EQ(labels, std::vector<std::string>{"+2496"}) << "the exact change floats up";
    EXPECT_EQ(TextAt("UI/HUD/TopBar/Blocks/BlocksText"), "1.2K");
    engine::Image* fill = Find("UI/HUD/TopBar/ProgressBar/Fill")->GetComponent<engine::Image>();
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.0f) << "an untouched stack";
    game.Group().DestroyBlocks(5);
    game.Frames(3);
    EXPECT_NEAR(fill->FillAmount(), 0.5f, 1e-4f) << "half of ten blocks";
    // With both arguments zero a plain division would give NaN, so the result has to be exactly 0.
    EXPECT_FLOAT_EQ(game::ProgressBarView::Progress(0.0f, 0.0f), 0.0f);
}

// The stored levels count from zero while the buttons count from one: after one purchase
// ToolLevel() is 1 and the button reads "lvl. 2". The starting 4 coins equal the first price, so a
// single tap empties the wallet.
TEST_F(Screens, PurchaseButtonsShowPricesAndLevelsAndBuyThroughTheWallet) {
    Start();
    EXPECT_EQ(TextAt("UI/HUD/BuyButton/Price"), "4");
    EXPECT_EQ(TextAt("UI/HUD/BuyButton/Level"), "lvl. 1");
    EXPECT_EQ(TextAt("UI/HUD/SpeedButton/Price"), "10");
    EXPECT_EQ(TextAt("UI/HUD/EarningButton/Price"), "20");
    Tap("UI/HUD/BuyButton");
    EXPECT_EQ(game.Wallet().Money(), 0);
    EXPECT_EQ(Settings().ToolLevel(), 1);
    // Summing the five slots keeps the check free of which slot the miner lands in. A total of 1
    // means a single miner of level 1.
    EXPECT_EQ(game.Slot(0).Level() + game.Slot(1).Level() + game.Slot(2).Level() + game.Slot(3).Level() +
                  game.Slot(4).Level(),
              1)
        << "one miner arrived";
    EXPECT_EQ(TextAt("UI/HUD/BuyButton/Price"), "12");
    EXPECT_EQ(TextAt("UI/HUD/BuyButton/Level"), "lvl. 2");

    // 30 covers the two prices exactly, 10 for speed and 20 for earnings, so the wallet ends at 0
    // only if both taps buy and each charges its own price.
    game.Wallet().SetMoney(30);
    game.Frames(1);
    Tap("UI/HUD/SpeedButton");
    Tap("UI/HUD/EarningButton");
    EXPECT_EQ(Settings().SpeedLevel(), 1);
    EXPECT_EQ(Settings().EarnedLevel(), 1);
    EXPECT_EQ(game.Wallet().Money(), 0);
    EXPECT_EQ(TextAt("UI/HUD/SpeedButton/Price"), "20");
    EXPECT_EQ(TextAt("UI/HUD/EarningButton/Level"), "lvl. 2");
}

// The balance of 9 is one short of the speed price of 10 in both halves. What differs between them
// is the tutorial flag and the time given for an ad to load.
TEST_F(Screens, AnUnaffordableUpgradeIsOfferedForAnAdOnlyAfterTheTutorial) {
    Start(false);
    game.Wallet().SetMoney(9);
    game.Frames(1);
    EXPECT_FALSE(Active("UI/HUD/SpeedButton/AdBadge"));
    EXPECT_TRUE(Active("UI/HUD/SpeedButton/Price"));
    EXPECT_FALSE(Find("UI/HUD/SpeedButton")->GetComponent<engine::Button>()->interactable) << "before the tutorial";

    Data().SetTutorialComplete(true);
    game.Seconds(5.0);          // a rewarded ad has loaded
    game.Wallet().SetMoney(9);  // the display follows money changes
    game.Frames(1);
    EXPECT_TRUE(Active("UI/HUD/SpeedButton/AdBadge"));
    EXPECT_FALSE(Active("UI/HUD/SpeedButton/Price"));
    int speedChanged = 0;
    // The counter shows that an upgrade paid for by an ad raises the same event, and raises it
    // once.
    game.Level().OnToolSpeedChanged.Add([&] { ++speedChanged; });
    // The outcome is queued before the tap, so the ad that the tap opens is the one watched to its
    // end.
    platform::AdNetwork::SetNextOutcomes(platform::AdFormat::Rewarded, {platform::AdOutcome::WatchToEnd});
    Tap("UI/HUD/SpeedButton");
    game.Seconds(40.0);
    EXPECT_EQ(Settings().SpeedLevel(), 1) << log.All();
    EXPECT_EQ(speedChanged, 1);
    EXPECT_EQ(game.Wallet().Money(), 9) << "the ad paid for it";
    EXPECT_EQ(TextAt("UI/HUD/SpeedButton/Price"), "20");
}

// The sectors run from 0 at the positive end to 4 at the negative end, and the multipliers mirror
// each other around the middle. The angles sit on both sides of the limits: 52.0 still belongs to
// sector 0 while 51.9 is in sector 1, and 17.3 is in sector 1 while 17.2 is in sector 2.
TEST_F(Screens, TheWheelsSectorsFollowTheAngleTable) {
    Start();
    game::AdWheel& wheel = *Win().adWheel;
    struct Case {
        float angle;
        float multiplier;
        int sector;
    };
    const std::vector<Case> cases{{87.0f, 2.0f, 0},   {52.0f, 2.0f, 0},  {51.9f, 2.5f, 1}, {17.3f, 2.5f, 1},
                                  {17.2f, 3.0f, 2},   {0.0f, 3.0f, 2},   {-17.2f, 3.0f, 2}, {-17.3f, 2.5f, 3},
                                  {-52.0f, 2.0f, 4},  {-87.0f, 2.0f, 4}};
    for (const Case& c : cases) {
        wheel.SetPointerAngle(c.angle);
        EXPECT_FLOAT_EQ(wheel.MultiplierForAngle(wheel.PointerAngle()), c.multiplier) << c.angle;
        // Stopping picks the flashing sector from the angle just set, so the angle must come
        // first. The index is needed besides the multiplier because sectors 0 and 4 both give 2
        // and sectors 1 and 3 both give 2.5.
        wheel.StopRotate();
        EXPECT_EQ(wheel.FlashingSector(), c.sector) << c.angle;
    }
}

TEST_F(Screens, WinPayoutsPlainAndRewarded) {
    struct Case {
        float multiplier;
        int earnedMoney, gems, earnedLevel;
        bool gemsEnabled;
        int bonus;
    };
    // The rows with gems disabled are plain products, 3 times 1000 and 2 times 7. The gems row has
    // no earned money, so its 30 comes from the other arguments alone.
    const std::vector<Case> cases{{3.0f, 1000, 0, 0, false, 3000}, {2.5f, 0, 10, 1, true, 30}, {2.0f, 7, 0, 0, false, 14}};
    for (const Case& c : cases)
        EXPECT_EQ(game::PageWin::RewardBonus(c.multiplier, c.earnedMoney, c.gems, c.earnedLevel, c.gemsEnabled), c.bonus);
    EXPECT_EQ(game::PageWin::FinalGemsFigure(2.0f, 2.5f, 10, 1), 90);

    Start();
    game.Wallet().SetMoney(1000);
    game.Level().Win();
    game.Frames(2);
    ASSERT_TRUE(Active("UI/WinPage")) << "two keys or fewer";
    // The earned amount is the whole balance of 1000, not the 996 gained over the starting 4.
    EXPECT_EQ(game.Level().EarnedMoney, 1000);
    EXPECT_EQ(TextAt("UI/WinPage/Panel/Earned"), "1.0K");
    game.Seconds(0.5);
    EXPECT_FALSE(Active("UI/WinPage/Panel/ClaimButton")) << "the plain claim waits 1.5 s";
    // Together with the half second before, this makes two seconds since the page was seen open,
    // past the 1.5 s delay.
    game.Seconds(1.5);
    ASSERT_TRUE(Active("UI/WinPage/Panel/ClaimButton"));
    Tap("UI/WinPage/Panel/ClaimButton");
    game.Seconds(2.0);
    EXPECT_EQ(game.Wallet().Money(), 1000) << "the plain claim pays nothing more";
    EXPECT_EQ(TextAt("UI/WinPage/Panel/RewardMultiplierRow/Value"), "1x");
    EXPECT_TRUE(Active("UI/WinPage/Panel/NextButton"));
    EXPECT_FALSE(Active("UI/WinPage/Panel/WheelPanel"));
    EXPECT_EQ(TextAt("UI/WinPage/Panel/EarnedCoinsPanel/Value"), "1.0K") << "counts up to the wallet";
}

TEST_F(Screens, TheRewardedClaimPaysTheFrozenMultiplier) {
    Start();
    // The wait comes before the win because the wheel is sampled soon after the page opens, which
    // leaves no time for loading an ad then.
    game.Seconds(5.0);  // a rewarded ad has loaded
    game.Wallet().SetMoney(1000);
    game.Level().Win();
    game.Frames(2);
    ASSERT_TRUE(Active("UI/WinPage"));
    // The sweep runs from -87 to 87 degrees in one second; a quarter second later it is on the
    // shoulders, half a second later over the middle.
    game.Seconds(0.5);
    EXPECT_TRUE(Win().adWheel->IsRotating());
    EXPECT_FLOAT_EQ(Win().adWheel->CurrentMultiplier(), 3.0f) << Win().adWheel->PointerAngle();
    EXPECT_EQ(TextAt("UI/WinPage/Panel/WheelPanel/WheelMultiplier"), "3x");
    platform::AdNetwork::SetNextOutcomes(platform::AdFormat::Rewarded, {platform::AdOutcome::WatchToEnd});
    Tap("UI/WinPage/Panel/WheelPanel/ClaimWithRewardButton");
    // The multiplier is read back from the page after the tap instead of being assumed to be 3, so
    // the payout check holds wherever the pointer stopped.
    const float frozen = Win().rewardMultiplier;
    EXPECT_FALSE(Win().adWheel->IsRotating());
    EXPECT_FALSE(Win().claimWithRewardButton->interactable) << "a second tap does nothing";
    game.Seconds(40.0);
    // The bonus is added to the 1000 already in the wallet: a frozen multiplier of 3 ends at 4000,
    // and one of 2.5 at 3500.
    EXPECT_EQ(game.Wallet().Money(), 1000 + static_cast<int>(frozen * 1000.0f)) << log.All();
    EXPECT_TRUE(Active("UI/WinPage/Panel/NextButton"));
}

TEST_F(Screens, BossCandidatesGrowWithProgress) {
    Start();
    auto* finish = Find("FinishBoss")->GetComponent<game::FinishBoss>();
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->Candidates(0).size(), 2u);
    EXPECT_EQ(finish->Candidates(3).size(), 2u) << "only the first group before level 5";
    EXPECT_EQ(finish->Candidates(5).size(), 4u);
}

TEST_F(Screens, TappingTheBossFullThrowsItToTheTopPlateAndWins) {
    Start();
    game.Group().DestroyBlocks(static_cast<int>(game.Group().Blocks().size()));
    // The balance is set after the blocks are gone, so the boss multiplier works on a known 100
    // whatever their destruction paid.
    game.Wallet().SetMoney(100);
    game.Seconds(1.5);
    ASSERT_TRUE(Active("UI/BossPage")) << log.All();
    game.Seconds(1.0);  // the plates have risen
    for (int i = 0; i < 15; ++i) Tap("UI/BossPage/TapArea");  // faster than the strength drains
    game.Seconds(4.0);
    ASSERT_TRUE(game.Level().IsWon()) << log.All();
    // This has to be a fatal check, since the next line dereferences the pointer.
    ASSERT_NE(game.Level().BossMultiplier(), nullptr);
    EXPECT_FLOAT_EQ(game.Level().BossMultiplier()->multiplier, 5.0f);
    EXPECT_EQ(game.Wallet().Money(), 500) << "the top plate multiplies the wallet";
    EXPECT_TRUE(Active("UI/WinPage"));
    EXPECT_EQ(TextAt("UI/WinPage/Panel/BossMultiplierRow/Value"), "5x");
}

// The untapped counterpart of the test above: the lowest plate multiplies by 1, so the level is
// won and the wallet keeps its 100.
TEST_F(Screens, WithoutTapsTheBossIsThrownAfterFiveSecondsToTheLowestPlate) {
    Start();
    game.Group().DestroyBlocks(static_cast<int>(game.Group().Blocks().size()));
    game.Wallet().SetMoney(100);
    // At 5.5 seconds the level is not yet won, since the throw still has to play out; the three
    // seconds that follow cover it.
    game.Seconds(5.5);
    EXPECT_FALSE(game.Level().IsWon());
    game.Seconds(3.0);
    ASSERT_TRUE(game.Level().IsWon()) << log.All();
    ASSERT_NE(game.Level().BossMultiplier(), nullptr);
    EXPECT_FLOAT_EQ(game.Level().BossMultiplier()->multiplier, 1.0f);
    EXPECT_EQ(game.Wallet().Money(), 100);
}

// The page is opened directly, without playing a bonus level. The first second is taken off by the
// tap itself, so 29 more bring the timer to 0, and the win comes one second after that, 30 seconds
// after the tap.
TEST_F(Screens, TheBonusCountdownWinsAfterThirtySeconds) {
    Start();
    Ui().pageBonusLevel->Open();
    game.Seconds(0.3);
    EXPECT_EQ(TextAt("UI/BonusPage/Timer"), "30");
    Tap("UI/BonusPage/StartButton");
    EXPECT_FALSE(Active("UI/BonusPage/StartButton"));
    EXPECT_TRUE(Active("UI/BonusPage/TapHint"));
    EXPECT_EQ(TextAt("UI/BonusPage/Timer"), "29") << "at once";
    game.Seconds(29.0);
    EXPECT_EQ(TextAt("UI/BonusPage/Timer"), "0");
    EXPECT_FALSE(game.Level().IsWon());
    game.Seconds(1.0);
    EXPECT_TRUE(game.Level().IsWon());
}

TEST_F(Screens, BadgesShowTheMinersLevelAndTheTimedUpgrade) {
    Start();
    // Slots count from zero in code and from one in the object names, so Slot(0) belongs to
    // ToolBadgeSlot1.
    game.Slot(0).TrySpawnTool(3);
    game.Frames(2);
    EXPECT_EQ(TextAt("UI/HUD/ToolBadges/ToolBadgeSlot1/Level"), "Lvl 3");
    EXPECT_FALSE(Active("UI/HUD/ToolBadges/ToolBadgeSlot2/Level")) << "an empty slot";
    auto* badge = Find("UI/HUD/ToolBadges/ToolBadgeSlot1")->GetComponent<game::ToolUIView>();
    // Calling the badge directly tests its timing without waiting for the level to make an offer.
    badge->ShowUpgradeButton();
    game.Frames(1);
    EXPECT_TRUE(Active("UI/HUD/ToolBadges/ToolBadgeSlot1/UpgradeButton"));
    EXPECT_FALSE(badge->upgradeButton->interactable) << "not while it scales in";
    game.Seconds(0.5);
    EXPECT_TRUE(badge->upgradeButton->interactable);
    game.Seconds(4.0);
    EXPECT_FALSE(Active("UI/HUD/ToolBadges/ToolBadgeSlot1/UpgradeButton")) << "hidden after its countdown";
}

// With miners of levels 3, 5 and 1, just one qualifies: 5 is the best and 1 is too low. The offer
// therefore has a single place to go, and the result does not depend on how a miner is picked.
TEST_F(Screens, TheUpgradeOfferGoesToAMinerBelowTheBestAndUpgradesItForAnAd) {
    Start();
    game.Slot(0).TrySpawnTool(3);
    game.Slot(1).TrySpawnTool(5);
    game.Slot(2).TrySpawnTool(1);
    game.Seconds(31.0);
    EXPECT_TRUE(Active("UI/HUD/ToolBadges/ToolBadgeSlot1/UpgradeButton")) << "level 3, below the best";
    EXPECT_FALSE(Active("UI/HUD/ToolBadges/ToolBadgeSlot2/UpgradeButton")) << "the best miner";
    EXPECT_FALSE(Active("UI/HUD/ToolBadges/ToolBadgeSlot3/UpgradeButton")) << "below level 3";
    platform::AdNetwork::SetNextOutcomes(platform::AdFormat::Rewarded, {platform::AdOutcome::WatchToEnd});
    Tap("UI/HUD/ToolBadges/ToolBadgeSlot1/UpgradeButton");
    game.Seconds(20.0);  // the ad's countdown
    EXPECT_EQ(game.Slot(0).Level(), 4) << log.All();
    EXPECT_EQ(TextAt("UI/HUD/ToolBadges/ToolBadgeSlot1/Level"), "Lvl 4");
}

// A page class the game does not have: the manager finds any kind of page.
class TestPage final : public game::Page {};

using ScreenPages = testsupport::EngineTest;

// The manager's pages come from the list of pages, not from a walk of its tree; after any edit of
// the tree (objects and pages added, copied, moved in and out, deactivated, destroyed, both before
// and after the end of the frame) they are the pages a walk finds, in the walk's order.
TEST_F(ScreenPages, TheManagersPagesAreThePagesAWalkOfItsTreeFinds) {
    engine::GameObject* root = engine::GameObject::Create("UI");
    auto* ui = root->AddComponent<game::UIManger>();
    // A second root gives objects somewhere to live outside the manager's tree. Neither root is
    // ever moved, copied, deactivated or destroyed below, though both can receive children and
    // pages.
    engine::GameObject* outside = engine::GameObject::Create("Elsewhere");
    // The list is never trimmed, so it holds references that can be asked whether their object
    // still exists, not raw pointers that would dangle after a destroy.
    std::vector<engine::Ref<engine::GameObject>> objects{root, outside};
    // A fixed seed makes the sequence of edits repeatable, so a failing step number can be reached
    // again.
    engine::Random::Seed(41);
    // Picks a random live object. After eight picks that hit destroyed ones it falls back to the
    // root, which always exists.
    auto any = [&]() -> engine::GameObject* {
        for (int tries = 0; tries < 8; ++tries)
            if (engine::GameObject* o = objects[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(objects.size())))].Get())
                return o;
        return root;
    };
    // Tells whether an object is the given top or lies somewhere under it. The object itself
    // counts, which matters for the move below.
    auto below = [](const engine::GameObject* o, const engine::GameObject* top) {
        for (; o; o = o->Parent())
            if (o == top) return true;
        return false;
    };
    int found = 0;
    for (int step = 0; step < 600; ++step) {
        engine::GameObject* target = any();
        // The upper bound is exclusive, so the values are 0 to 9 and only 9 runs a frame. Several
        // edits usually pile up between frames, which is how objects already marked for
        // destruction get compared before the frame ends.
        switch (engine::Random::Range(0, 10)) {
            case 0:
            case 1: {
                engine::GameObject* child = engine::GameObject::Create("Object");
                child->SetParent(target, false);
                objects.emplace_back(child);
                break;
            }
            case 2: target->AddComponent<game::Page>(); break;
            case 3: target->AddComponent<game::PageGameplay>(); break;
            case 4: target->AddComponent<TestPage>(); break;
            case 5:
                if (target != root && target != outside) {
                    engine::GameObject* parent = any();
                    // Moving an object under itself or one of its descendants would make a cycle
                    // in the tree, so such a pick is skipped.
                    if (!below(parent, target)) target->SetParent(parent, false);
                }
                break;
            case 6:
                // The copy brings along the pages and children of its source. Only its top object
                // joins the list, so the copied children are reached through the tree but never
                // picked directly.
                if (target != root && target != outside) objects.emplace_back(engine::Instantiate(target, any()));
                break;
            case 7:
                if (target != root && target != outside) target->SetActive(!target->ActiveSelf());
                break;
            case 8:
                // Half of the picks that are not roots destroy the whole object. The other half,
                // and every pick of a root, destroy just one page if the object has any.
                if (target != root && target != outside && engine::Random::Range(0, 2)) {
                    engine::Destroy(target);
                } else if (auto* page = target->GetComponent<game::Page>()) {
                    engine::Destroy(page);
                }
                break;
            default: Frames(1); break;
        }
        std::vector<game::Page*> walked, listed;
        // The flag includes inactive objects, so pages switched off by the toggling step must be
        // listed as well.
        root->GetComponentsInChildren(walked, true);
        ui->CollectPages(listed);
        // Comparing the vectors checks the order as well as the members, and the fatal check stops
        // at the first step where they part.
        ASSERT_EQ(listed, walked) << "at step " << step;
        found += static_cast<int>(walked.size());
    }
    // Guards against a test that passes by comparing empty lists: the pages found must average
    // more than four a step, over 2400 in total.
    EXPECT_GT(found, 600 * 4) << "the tree held pages most of the time";
}

}  // namespace
