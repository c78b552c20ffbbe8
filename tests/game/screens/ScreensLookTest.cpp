// The mining screens as a player sees them, in the shipped level: what covers what, what stays
// readable, what leaves when its moment is over; and the faults a play-through found (a bonus level
// mined before its start, screens without the ads service).
#include "tests/game/screens/ScreensTestSupport.h"

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/net/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "game/screens/Decorators.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/BossFinish.h"
#include "game/mining/MiningTapArea.h"
#include "game/screens/EarnedMoneyViewController.h"
#include "game/screens/PageChests.h"
#include "game/screens/PageBoss.h"
#include "game/screens/ToolUIView.h"
#include "platform/rating/RatingPrompt.h"
#include "uikit/Theme.h"
#include "uikit/Widgets.h"

namespace {

namespace theme = uikit::theme;

// Judges the running level's screens by rectangles, sibling order, colours and text, not by
// comparing pictures. A test starts the level, brings a page to the moment of interest, steps a
// few frames so that the layout settles, then looks elements up by path and compares them. Most
// size checks repeat this for the sizes in kSizes. Screen size, safe area and the A/B switches
// live outside the fixture's level, so tests that change them put them back at their end; the
// faked link is cleared by the destructor.
class ScreensLook : public screenstest::ScreensTest {
protected:
    ~ScreensLook() override { engine::DeviceNetwork::SetOverride(std::nullopt); }

    engine::Rect ScreenRectOf(const std::string& path) {
        engine::GameObject* o = Find(path);
        engine::RectTransform* rect = o ? o->GetComponent<engine::RectTransform>() : nullptr;
        // The failure is recorded without stopping the test, and the empty rectangle lets the
        // remaining elements be measured.
        EXPECT_NE(rect, nullptr) << path;
        return rect ? rect->ScreenRect() : engine::Rect{};
    }
    bool Overlap(const std::string& a, const std::string& b) {
        const engine::Rect both = engine::Rect::Intersect(ScreenRectOf(a), ScreenRectOf(b));
        // Both sides of the shared area must exceed half a pixel, so edges that touch or round
        // into each other do not count: a strip 0.4 wide and 100 high is still apart.
        return both.width > 0.5f && both.height > 0.5f;
    }
    // Gives the position among siblings, which the layering tests use as drawing order: a higher
    // index is drawn later and therefore on top.
    int SiblingIndex(const std::string& path) {
        engine::GameObject* o = Find(path);
        engine::GameObject* parent = o ? o->transform().Parent()->Owner() : nullptr;
        for (std::size_t i = 0; parent && i < parent->ChildCount(); ++i)
            if (parent->Child(i) == o) return static_cast<int>(i);
        // Reached when the object is missing or has no parent entry. The -1 keeps the caller going
        // after the failure is recorded.
        ADD_FAILURE() << "no " << path;
        return -1;
    }
    // An unknown path gives an empty list, just like a parent whose children are all inactive, so
    // a test that expects emptiness should first have seen the same path filled.
    std::vector<engine::GameObject*> ActiveChildren(const std::string& path) {
        std::vector<engine::GameObject*> out;
        engine::GameObject* o = Find(path);
        for (std::size_t i = 0; o && i < o->ChildCount(); ++i)
            if (o->Child(i)->ActiveSelf()) out.push_back(o->Child(i));
        return out;
    }
    // Returns null for a missing face, so a caller that is unsure of the path checks the result
    // before reading the colour.
    engine::Image* FaceOf(const std::string& button) {
        engine::GameObject* face = Find(button + "/Face");
        return face ? face->GetComponent<engine::Image>() : nullptr;
    }
    // Parts of a page that can show together: each inside `frame`, none over another (an element
    // and its own children excepted).
    void ExpectApartInside(const std::string& where, const std::string& frame, const std::vector<std::string>& parts) {
        const engine::Rect outer = ScreenRectOf(frame);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const engine::Rect r = ScreenRectOf(parts[i]);
            EXPECT_TRUE(r.Left() >= outer.Left() - 0.5f && r.Right() <= outer.Right() + 0.5f &&
                        r.Bottom() >= outer.Bottom() - 0.5f && r.Top() <= outer.Top() + 0.5f)
                << where << ": " << parts[i] << " leaves " << frame;
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                // rfind from position 0 works as a starts-with test. The added slash keeps a mere
                // common beginning from counting as parenthood, and since the second index runs
                // ahead of the first, a parent must be listed before its children.
                if (parts[j].rfind(parts[i] + "/", 0) == 0) continue;
                EXPECT_FALSE(Overlap(parts[i], parts[j])) << where << ": " << parts[i] << " / " << parts[j];
            }
        }
    }
    void WinWithMoney(int money) {
        // Set before the win, so that the sum the page starts from is the one the test chose.
        game.Wallet().SetMoney(money);
        game.Level().Win();
        game.Frames(2);
        // A fatal assertion inside a helper leaves the helper alone; the calling test continues.
        ASSERT_TRUE(Active("UI/WinPage"));
    }
};

// ---- Faults ------------------------------------------------------------------------------------

TEST_F(ScreensLook, ABonusLevelMinesOnlyOnceItsStartIsPressed) {
    Start();
    game.Level().CurrentLevelType = game::LevelType::Bonus;
    Ui().pageBonusLevel->Open();
    game.Seconds(0.3);
    // Both values are read with the page already open, so whatever changes afterwards comes from
    // the taps.
    const int money = game.Wallet().Money();
    const float health = game.Group().CurrentBlocksHealth();
    // Calls the tap handler directly instead of tapping the screen. The page lying over the mine
    // therefore cannot be what stops the taps; the level itself has to refuse them.
    for (int i = 0; i < 5; ++i) game::MiningTapArea::Tap();
    game.Frames(2);
    EXPECT_EQ(game.Wallet().Money(), money) << "no income before the start";
    EXPECT_FLOAT_EQ(game.Group().CurrentBlocksHealth(), health) << "no damage before the start";

    Tap("UI/BonusPage/StartButton");
    for (int i = 0; i < 5; ++i) game::MiningTapArea::Tap();
    game.Frames(2);
    EXPECT_GT(game.Wallet().Money(), money) << "the countdown runs: taps mine";
    EXPECT_LT(game.Group().CurrentBlocksHealth(), health);
}

TEST_F(ScreensLook, WithoutTheAdsServiceTheRewardedButtonsSayWhyAndTheWinStillCompletes) {
    Start();
    game.Slot(0).TrySpawnTool(3);
    game.Slot(1).TrySpawnTool(5);
    game.Seconds(31.0);  // the badge offers its upgrade
    ASSERT_TRUE(Active("UI/HUD/ToolBadges/ToolBadgeSlot1/UpgradeButton"));
    // With an empty wallet the upgrade cannot be bought for money, which is what brings up its ad
    // offer.
    game.Wallet().SetMoney(0);
    game.Frames(1);
    ASSERT_TRUE(Active("UI/HUD/SpeedButton/AdBadge")) << "the speed upgrade is offered for an ad";

    // Removed only after both offers are on screen, so the buttons are still there to be tapped
    // when the service behind them is gone.
    engine::Destroy(game::AdsManager::Instance()->gameObject());
    game.Frames(1);
    ASSERT_EQ(game::AdsManager::Instance(), nullptr);

    Tap("UI/HUD/SpeedButton");
    Tap("UI/HUD/ToolBadges/ToolBadgeSlot1/UpgradeButton");
    game.Frames(2);
    // Neither reward may be handed out: the speed level stays at 0 and the miner at 3.
    EXPECT_EQ(Settings().SpeedLevel(), 0);
    EXPECT_EQ(game.Slot(0).Level(), 3);
    EXPECT_TRUE(log.Contains("no ads manager")) << log.All();

    // The boss's arrival and the rewarded claim, with no ads manager either.
    game.Group().DestroyBlocks(static_cast<int>(game.Group().Blocks().size()));
    game.Seconds(9.0);
    ASSERT_TRUE(game.Level().IsWon()) << log.All();
    game.Seconds(2.0);
    Win().ClaimRewardWithMultiplier();
    game.Frames(2);
    EXPECT_TRUE(Win().claimWithRewardButton->interactable) << "nothing to watch: the choice stays open";
    // The plain claim needs no ad, so it is the way on to the next level when the rewarded one
    // cannot run.
    Tap("UI/WinPage/Panel/ClaimButton");
    game.Seconds(1.0);
    EXPECT_TRUE(Active("UI/WinPage/Panel/NextButton"));
}

TEST_F(ScreensLook, TheBossReachesThePlateItsStrengthAimsAtAndNoHigher) {
    // Plates every quarter of the strength: x1 at 0, x2 from 0.25, ... x5 only at full strength.
    struct Case {
        int taps;  // 0.1 strength each, thrown in the same frame
        float multiplier;
    };
    // The counts sit on both sides of a plate's edge. Two taps make 0.2 and stay below the 0.25
    // plate, three make 0.3 and reach x2; six give 0.6 for x3, nine give 0.9 for x4, and ten reach
    // the full 1.0 for x5.
    const Case cases[] = {{0, 1.0f}, {2, 1.0f}, {3, 2.0f}, {6, 3.0f}, {9, 4.0f}, {10, 5.0f}};
    for (const Case& c : cases) {
        // Each case plays a level of its own in a new folder, so neither the saved progress nor
        // the multiplier of one case reaches the next.
        testsupport::TempDir folder;
        screenstest::Game level(folder.Path());
        level.Store().SetInt("TutorialComplete", 1);
        ASSERT_TRUE(level.StartLevel());
        level.Group().DestroyBlocks(static_cast<int>(level.Group().Blocks().size()));
        level.Seconds(2.5);  // the boss is shown, the plates have risen
        auto* finish = level.runtime->Engine().Find("FinishBoss")->GetComponent<game::FinishBoss>();
        ASSERT_NE(finish->CurrentBoss(), nullptr);
        for (int i = 0; i < c.taps; ++i) finish->AddTap();
        // Full strength can throw the boss by itself on the last tap, so the throw is requested
        // only while it is still due.
        if (!finish->IsThrown()) finish->PickTheBoss();
        level.Seconds(4.0);
        ASSERT_TRUE(level.Level().IsWon()) << c.taps;
        ASSERT_NE(level.Level().BossMultiplier(), nullptr) << c.taps;
        EXPECT_FLOAT_EQ(level.Level().BossMultiplier()->multiplier, c.multiplier) << c.taps << " taps";
    }
}

// ---- Components the scene places -----------------------------------------------------------------

TEST_F(ScreensLook, TheFlyingTntSwitchSwapsTheLevelDisplayAndTheBuyButtonsLayout) {
    Start();
    EXPECT_TRUE(Active("UI/HUD/TopBar/LevelPill"));
    EXPECT_TRUE(Active("UI/HUD/TopBar/ProgressBar"));
    EXPECT_FALSE(Active("UI/HUD/TopBar/LevelCompact"));
    EXPECT_TRUE(Active("UI/HUD/BuyButton"));
    EXPECT_FALSE(Active("UI/HUD/BuyButtonAB"));

    // The level is loaded again after the switch changes, because the layout is chosen as the
    // scene is set up.
    game::ABTestVariables::RwDestroyFlyingEnabled = true;
    game.runtime->Engine().LoadScene("Level");
    game.Seconds(0.5);
    EXPECT_FALSE(Active("UI/HUD/TopBar/LevelPill"));
    EXPECT_FALSE(Active("UI/HUD/TopBar/ProgressBar"));
    EXPECT_TRUE(Active("UI/HUD/TopBar/LevelCompact"));
    EXPECT_EQ(TextAt("UI/HUD/TopBar/LevelCompact"), "Level 1");
    EXPECT_FALSE(Active("UI/HUD/BuyButton"));
    ASSERT_TRUE(Active("UI/HUD/BuyButtonAB"));
    EXPECT_TRUE(Find("UI/HUD/BuyButtonAB/Icon")->GetComponent<game::RectJumpAnimation>()->IsJumping());
    Tap("UI/HUD/BuyButtonAB");
    EXPECT_EQ(Settings().ToolLevel(), 1) << "the other layout buys too";
    // The switch is static and would otherwise carry this layout into later tests.
    game::ABTestVariables::RwDestroyFlyingEnabled = false;
}

TEST_F(ScreensLook, TheHudKeepsClearOfANotch) {
    Start();
    // The second value is the bottom inset and the fourth the top one, as the checks below use
    // them. The scene is reloaded afterwards so that the HUD is laid out with them.
    engine::Screen::SetSafeAreaInsets({0.0f, 60.0f, 0.0f, 140.0f});
    game.runtime->Engine().LoadScene("Level");
    game.Seconds(0.5);
    const float top = static_cast<float>(engine::Screen::Height()) - 140.0f;
    EXPECT_LE(ScreenRectOf("UI/HUD/TopBar/LevelPill").Top(), top + 0.5f);
    EXPECT_LE(ScreenRectOf("UI/HUD/TopBar/Money").Top(), top + 0.5f);
    EXPECT_GE(ScreenRectOf("UI/HUD/BuyButton").Bottom(), 60.0f);
    engine::Screen::SetSafeAreaInsets(glm::vec4(0.0f));
}

TEST_F(ScreensLook, TheLanternFollowsThePlatformAndTheBossSwaysUntilThrown) {
    Start();
    EXPECT_TRUE(Active("ToolsController/Lantern/AndroidModel"));
    EXPECT_FALSE(Active("ToolsController/Lantern/IosModel"));
    // The variation alone picks the lantern's model here, which lets one build check both. It
    // takes effect with the reload and is set back below, since settings outlast a scene.
    Settings().CurrentVisualVariation = 1;
    game.runtime->Engine().LoadScene("Level");
    game.Frames(2);
    EXPECT_FALSE(Active("ToolsController/Lantern/AndroidModel"));
    EXPECT_TRUE(Active("ToolsController/Lantern/IosModel"));
    Settings().CurrentVisualVariation = 0;

    game.Group().DestroyBlocks(static_cast<int>(game.Group().Blocks().size()));
    game.Seconds(2.0);
    auto* finish = Find("FinishBoss")->GetComponent<game::FinishBoss>();
    game::BossEntity* boss = finish->CurrentBoss();
    ASSERT_NE(boss, nullptr);
    // The sway turns the boss about its vertical axis, so two readings of y taken 0.4 s apart must
    // differ by more than a degree.
    const float before = boss->transform().LocalEulerAngles().y;
    game.Seconds(0.4);
    EXPECT_GT(std::abs(boss->transform().LocalEulerAngles().y - before), 1.0f) << "it sways while it waits";
    finish->PickTheBoss();
    // The reference angle is taken one frame after the throw; a reading from before it could still
    // include a last step of the sway.
    game.Frames(1);
    const float thrown = boss->transform().LocalEulerAngles().y;
    game.Seconds(0.3);
    EXPECT_NEAR(boss->transform().LocalEulerAngles().y, thrown, 1e-3f) << "the throw stops the sway";
}

// ---- HUD ---------------------------------------------------------------------------------------

TEST_F(ScreensLook, WalletChangesFloatAtTheMoneyCounterOneLabelAtATime) {
    Start();
    // Three frames between payments are short enough for the label to be still up when the next
    // one arrives, so the amounts add up in it: 1 + 2 + 3 + 4 + 5 + 6 = 21.
    for (int i = 1; i <= 6; ++i) {
        game.Wallet().AddMoney(i);
        game.Frames(3);
    }
    const std::vector<engine::GameObject*> shown = ActiveChildren("UI/HUD/TopBar/Money/MoneyChanges/Pool");
    ASSERT_EQ(shown.size(), 1u) << "quick changes join one label instead of piling up";
    EXPECT_EQ(shown[0]->GetComponent<engine::Text>()->GetText(), "+21") << "their sum";
    // The pool decides which label is used, so its path is built from the name of the one found
    // active.
    const std::string label = "UI/HUD/TopBar/Money/MoneyChanges/Pool/" + shown[0]->Name();
    // The label moves while it shows, so it is measured ten times, five frames apart, and not just
    // where it starts.
    for (int frame = 0; frame < 50; frame += 5) {
        EXPECT_FALSE(Overlap(label, "UI/HUD/TopBar/LevelPill")) << "frame " << frame;
        EXPECT_FALSE(Overlap(label, "UI/HUD/TopBar/ProgressBar")) << "frame " << frame;
        EXPECT_FALSE(Overlap(label, "UI/HUD/TopBar/Blocks")) << "frame " << frame;
        game.Frames(5);
    }
    game.Seconds(1.0);
    EXPECT_TRUE(ActiveChildren("UI/HUD/TopBar/Money/MoneyChanges/Pool").empty());
    game.Wallet().TryTakeMoney(5);
    game.Frames(1);
    const std::vector<engine::GameObject*> spend = ActiveChildren("UI/HUD/TopBar/Money/MoneyChanges/Pool");
    ASSERT_EQ(spend.size(), 1u);
    EXPECT_EQ(spend[0]->GetComponent<engine::Text>()->GetText(), "-5");
    // Compared without alpha, because the label fades while its colour stays the same.
    EXPECT_EQ(glm::vec3(spend[0]->GetComponent<engine::Text>()->color), glm::vec3(theme::kLoss));
}

TEST_F(ScreensLook, PurchaseButtonsKeepTheirRowsApartAndGreyOutOpaquely) {
    Start(false);  // a first-time player: an unaffordable upgrade is simply disabled
    game.Wallet().SetMoney(0);
    // Gives the buttons time to take on their new state before their colours and rows are read.
    // The later changes of the wallet wait equally long.
    game.Frames(12);
    for (const char* button : {"UI/HUD/BuyButton", "UI/HUD/SpeedButton", "UI/HUD/EarningButton"}) {
        const std::string b = button;
        EXPECT_FALSE(Overlap(b + "/Level", b + "/Icon")) << b;
        EXPECT_FALSE(Overlap(b + "/Icon", b + "/Caption")) << b;
        EXPECT_FALSE(Overlap(b + "/Caption", b + "/Price")) << b;
        EXPECT_FALSE(Overlap(b + "/Coin", b + "/Price")) << b;
    }
    ASSERT_FALSE(Find("UI/HUD/SpeedButton")->GetComponent<engine::Button>()->IsInteractable());
    engine::Image* disabled = FaceOf("UI/HUD/SpeedButton");
    ASSERT_NE(disabled, nullptr);
    EXPECT_EQ(disabled->color, theme::kDisabled);
    // Reads the colour as it is drawn, not just as it is set, since the disabled state could still
    // thin it out on the way to the screen.
    EXPECT_FLOAT_EQ(disabled->DrawColor(1.0f).a, 1.0f) << "a disabled button is not see-through";

    // An ad offer needs a finished tutorial, a loaded ad and too little money. With the first two
    // in place, the wallet alone switches the button between the offer at 0 and the normal
    // purchase at 100.
    Data().SetTutorialComplete(true);
    game.Seconds(5.0);  // a rewarded ad has loaded
    game.Wallet().SetMoney(0);
    game.Frames(12);
    ASSERT_TRUE(Active("UI/HUD/SpeedButton/AdBadge"));
    EXPECT_FALSE(Overlap("UI/HUD/SpeedButton/AdBadge", "UI/HUD/SpeedButton/Caption")) << "the badge takes the price's place";
    EXPECT_FALSE(Overlap("UI/HUD/SpeedButton/AdBadge", "UI/HUD/SpeedButton/Level"));
    EXPECT_EQ(FaceOf("UI/HUD/SpeedButton")->color, theme::kOffer) << "purple while offered for an ad";
    game.Wallet().SetMoney(100);
    game.Frames(12);
    EXPECT_EQ(FaceOf("UI/HUD/SpeedButton")->color, theme::kPrimary) << "green when affordable";
}

TEST_F(ScreensLook, TheTutorialHandPointsAtTheBuyButtonWithoutCoveringItsPrice) {
    Start(false);
    game.Seconds(1.0);
    ASSERT_TRUE(Active("UI/HUD/TutorialPointer"));
    engine::RectTransform* hand = Find("UI/HUD/TutorialPointer")->GetComponent<engine::RectTransform>();
    // The fingertip is the rectangle's local origin. The third component of 1 makes the matrix
    // apply its translation too; with 0 the result would ignore where the hand stands.
    const glm::vec2 fingertip = hand->LocalToScreenMatrix() * glm::vec3(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(ScreenRectOf("UI/HUD/BuyButton").Contains(fingertip)) << "it points at the button";
    EXPECT_FALSE(Overlap("UI/HUD/TutorialPointer", "UI/HUD/BuyButton/Price"));
    EXPECT_FALSE(Overlap("UI/HUD/TutorialPointer", "UI/HUD/BuyButton/Coin"));
    EXPECT_FALSE(Overlap("UI/HUD/TutorialPointer", "UI/HUD/TutorialText"));
}

TEST_F(ScreensLook, AMinerAtTheTopLevelReadsMax) {
    Start();
    // Slots count from 0 and badges from 1, so slot 0 appears as ToolBadgeSlot1. Level 9 is the
    // highest that still reads as a number; 10 is the top.
    game.Slot(0).TrySpawnTool(9);
    game.Slot(1).TrySpawnTool(10);
    game.Frames(2);
    EXPECT_EQ(TextAt("UI/HUD/ToolBadges/ToolBadgeSlot1/Level"), "Lvl 9");
    EXPECT_EQ(TextAt("UI/HUD/ToolBadges/ToolBadgeSlot2/Level"), "MAX");
}

TEST_F(ScreensLook, FloatingIncomesStayReadableForMostOfTheirRise) {
    Start();
    engine::GameObject* first = Find("UI/EarnedMoney/Income1");
    ASSERT_NE(first, nullptr);
    auto* view = first->GetComponent<game::EarnedMoneyView>();
    engine::Text* text = view->textDisplay.Get();
    // The view is shown directly with a known amount, so the test does not have to wait for a
    // miner to earn it.
    view->Show(78.0f, game.Slot(2).transform());
    EXPECT_EQ(text->GetText(), "$78");
    EXPECT_GE(text->outlineWidth, 4.0f) << "a dark outline reads on gold and on rock";
    EXPECT_EQ(text->outlineColor, theme::kInk);
    // Half-way up it is still nearly opaque (a linear fade would be at one half: olive on rock).
    const int half = static_cast<int>(view->animDuration * 60.0f * 0.5f);
    game.Frames(half);
    EXPECT_GT(text->color.a, 0.8f);
    // Another whole duration on top of the first half is sure to pass the end of the rise.
    game.Seconds(view->animDuration);
    EXPECT_FALSE(first->ActiveSelf()) << "gone once risen";
}

// Every text under `root` that shows: at the size it is drawn, it fits its box (unwrapped width;
// a small tolerance for the outline).
void ExpectTextsFitTheirBoxes(engine::GameObject& root, const std::string& where) {
    std::vector<engine::Text*> texts;
    // The false leaves out inactive children, so pages have to be shown before their texts are
    // measured.
    root.GetComponentsInChildren(texts, false);
    for (engine::Text* text : texts) {
        // A wrapping text breaks into lines to fit its box, so its unwrapped width says nothing
        // about it.
        if (text->GetText().empty() || text->wrap) continue;
        const glm::vec2 box = text->GetRectTransform()->Size();
        // A best-fit text may be drawn smaller than its nominal size, and its preferred width
        // shrinks in proportion: nominal 40 drawn at 30 gives 0.75, so a width of 400 counts as
        // 300.
        const float scale = text->ResolvedFontSize() / text->fontSize;
        const float width = text->PreferredSize().x * (text->bestFit ? scale : 1.0f);
        // With an outline of 4 the text may exceed its box by 9 units: 4 on either side and 1 for
        // rounding.
        EXPECT_LE(width, box.x + 2.0f * text->outlineWidth + 1.0f)
            << where << ": '" << text->GetText() << "' in " << text->gameObject()->Name();
    }
}

constexpr glm::ivec2 kSizes[] = {{1080, 1920}, {1080, 2400}, {1536, 2048}};  // phone, tall phone, tablet

std::string SizeName(glm::ivec2 size) { return std::to_string(size.x) + "x" + std::to_string(size.y); }

// Allows half a pixel on each side, the same tolerance as for overlaps, so an element flush with
// the edge passes after rounding.
bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.Left() >= outer.Left() - 0.5f && inner.Right() <= outer.Right() + 0.5f &&
           inner.Bottom() >= outer.Bottom() - 0.5f && inner.Top() <= outer.Top() + 0.5f;
}

// Every element the HUD can show at once, shown or not at this moment: each on the screen, none
// over another (an element and its own children excepted, and the pairs that take turns in one
// place).
const std::vector<std::string> kHud = {
    "UI/HUD/TopBar/LevelPill",      "UI/HUD/TopBar/ProgressBar",  "UI/HUD/TopBar/Money",
    "UI/HUD/TopBar/Blocks",         "UI/HUD/TopBar/Keys",         "UI/HUD/TopBar/Gems",
    "UI/HUD/BuyButton",             "UI/HUD/SpeedButton",         "UI/HUD/EarningButton",
    "UI/HUD/SpeedBoost/Button",     "UI/HUD/IncomeBoost/Button",  "UI/HUD/SpeedBoostActive",
    "UI/HUD/IncomeBoostActive",     "UI/HUD/SkinsButton",         "UI/HUD/SkinsButton/Label",
    "UI/HUD/Settings",              "UI/HUD/Settings/Row",        "UI/HUD/VillageButton",
    "UI/HUD/VillageButton/Label",   "UI/HUD/TntOffer/TntButton",
};
bool TakeTurns(const std::string& a, const std::string& b) {
    // Matches the pair in either order, so the result does not depend on how the list is sorted.
    const auto pair = [&](const char* x, const char* y) { return (a == x && b == y) || (a == y && b == x); };
    // A running boost's badge stands where its panel was.
    return pair("UI/HUD/SpeedBoost/Button", "UI/HUD/SpeedBoostActive") ||
           pair("UI/HUD/IncomeBoost/Button", "UI/HUD/IncomeBoostActive");
}

TEST_F(ScreensLook, AtEverySizeEveryHudElementIsOnTheScreenAndClearOfTheOthers) {
    Start();
    game::ABTestVariables::GemsEnabled = true;  // the gem counter shows
    game.runtime->Engine().LoadScene("Level");
    game.Seconds(0.5);
    // Fills the five slots with miners of levels 1 to 5, because the badges measured below belong
    // to occupied slots.
    for (int slot = 0; slot < 5; ++slot) game.Slot(slot).TrySpawnTool(1 + slot);
    ASSERT_TRUE(Tap("UI/HUD/Settings/Gear")["ok"]);  // the switches unfold, to be measured open
    game.Seconds(1.0);
    // Makes sure the row has really unfolded. Folded, it would take little room and pass the
    // overlap checks without being tested.
    ASSERT_GT(ScreenRectOf("UI/HUD/Settings/Row").width, 300.0f);
    for (const glm::ivec2 size : kSizes) {
        engine::Screen::SetSize(size);
        // The new size reaches the rectangles through the layout, so frames must pass before
        // anything is measured.
        game.Frames(2);
        const std::string where = SizeName(size);
        const engine::Rect screen{0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
        for (std::size_t i = 0; i < kHud.size(); ++i) {
            EXPECT_TRUE(Inside(ScreenRectOf(kHud[i]), screen)) << where << ": " << kHud[i];
            // Starting at i + 1 compares a pair once. The 20 elements make 190 pairs; three are
            // parent and child and two take turns, which leaves 185 to compare.
            for (std::size_t j = i + 1; j < kHud.size(); ++j) {
                if (kHud[j].rfind(kHud[i] + "/", 0) == 0 || TakeTurns(kHud[i], kHud[j])) continue;
                EXPECT_FALSE(Overlap(kHud[i], kHud[j])) << where << ": " << kHud[i] << " / " << kHud[j];
            }
        }
        // The miners' level badges stand over the ledge, under every HUD element.
        for (int slot = 1; slot <= 5; ++slot) {
            const std::string badge = "UI/HUD/ToolBadges/ToolBadgeSlot" + std::to_string(slot);
            ASSERT_TRUE(Active(badge)) << badge;
            for (const std::string& element : kHud)
                EXPECT_FALSE(Overlap(badge, element)) << where << ": " << badge << " / " << element;
        }
        // Inside a boost panel: the AD badge, the caption, the icon and the factor, apart.
        for (const std::string panel : {"UI/HUD/SpeedBoost/Button", "UI/HUD/IncomeBoost/Button"}) {
            const std::vector<std::string> parts = {panel + "/Icon", panel + "/Factor", panel + "/Caption", panel + "/AdBadge"};
            for (std::size_t i = 0; i < parts.size(); ++i) {
                EXPECT_TRUE(Inside(ScreenRectOf(parts[i]), ScreenRectOf(panel))) << where << ": " << parts[i];
                for (std::size_t j = i + 1; j < parts.size(); ++j)
                    EXPECT_FALSE(Overlap(parts[i], parts[j])) << where << ": " << parts[i] << " / " << parts[j];
            }
        }
        // Runs at each size, because a box that follows the screen's width can become too narrow
        // for a text that fits elsewhere.
        ExpectTextsFitTheirBoxes(*Find("UI/HUD"), where);
    }
    // Screen size and switch are shared by the process, so both return to their defaults.
    engine::Screen::SetSize(engine::Screen::kDefaultSize);
    game::ABTestVariables::GemsEnabled = false;
}

TEST_F(ScreensLook, WithTheFlyingTntLayoutTheLevelLineKeepsClearOfTheCorners) {
    Start();
    game::ABTestVariables::GemsEnabled = true;
    // Both switches are on for the tightest top bar: the compact level line shares it with the gem
    // counter.
    game::ABTestVariables::RwDestroyFlyingEnabled = true;
    game.runtime->Engine().LoadScene("Level");
    game.Seconds(0.5);
    for (const glm::ivec2 size : kSizes) {
        engine::Screen::SetSize(size);
        game.Frames(2);
        ASSERT_TRUE(Active("UI/HUD/TopBar/LevelCompact"));
        for (const char* other : {"UI/HUD/TopBar/Gems", "UI/HUD/TopBar/Money", "UI/HUD/SpeedBoost/Button"})
            EXPECT_FALSE(Overlap("UI/HUD/TopBar/LevelCompact", other)) << SizeName(size) << ": " << other;
    }
    engine::Screen::SetSize(engine::Screen::kDefaultSize);
    game::ABTestVariables::RwDestroyFlyingEnabled = false;
    game::ABTestVariables::GemsEnabled = false;
}

TEST_F(ScreensLook, AtEverySizeTheWinCardFitsTheScreen) {
    Start();
    WinWithMoney(1000);
    // Parts of the win card appear with a delay, so the card is measured after they have come in.
    game.Seconds(2.0);
    for (const glm::ivec2 size : kSizes) {
        engine::Screen::SetSize(size);
        game.Frames(2);
        const std::string where = SizeName(size);
        const engine::Rect screen{0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
        EXPECT_TRUE(Inside(ScreenRectOf("UI/WinPage/Panel"), screen)) << where;
        ExpectTextsFitTheirBoxes(*Find("UI/WinPage"), where);
    }
    engine::Screen::SetSize(engine::Screen::kDefaultSize);
}

TEST_F(ScreensLook, AtEverySizeThePopupsAndTheChestsPageFitAndKeepTheirPartsApart) {
    Start();
    // The popups are switched on directly. Their normal conditions, such as time away or a new
    // skin, do not matter for measuring, and being shown together does no harm because a page is
    // compared with its own parts.
    Find("UI/OfflineEarning/Dim")->SetActive(true);
    Find("UI/NewSkinPanel")->SetActive(true);
    dynamic_cast<game::PageChests*>(Ui().pageChests.Get())->Open();
    game.Frames(2);
    const std::string chests = "UI/ChestsPage/Card";
    // The offers and the claims, shown for the measure (they take turns below the chests).
    for (const char* part : {"MoreKeys", "NoThanksButton", "Claim2xButton", "ClaimButton"}) Find(chests + "/" + part)->SetActive(true);
    for (const glm::ivec2 size : kSizes) {
        engine::Screen::SetSize(size);
        game.Frames(2);
        const std::string where = SizeName(size);
        const engine::Rect screen{0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
        for (const char* card : {"UI/OfflineEarning/Dim/Popup", "UI/NewSkinPanel/Card", "UI/ChestsPage/Card"})
            EXPECT_TRUE(Inside(ScreenRectOf(card), screen)) << where << ": " << card;

        const std::string offline = "UI/OfflineEarning/Dim/Popup";
        ExpectApartInside(where, offline, {offline + "/Body", offline + "/Well", offline + "/ClaimTriple", offline + "/Claim"});
        const std::string skin = "UI/NewSkinPanel/Card";
        ExpectApartInside(where, skin, {skin + "/Popup", skin + "/Caption", skin + "/CloseButton"});

        const std::vector<std::string> always = {chests + "/BestPrize", chests + "/Chests"};
        // Takes its list by value and puts the two permanent parts in front, leaving the caller's
        // list alone. The three calls below stand for states that share one place under the
        // chests; measured together they would report overlaps a player does not see.
        const auto with = [&](std::vector<std::string> parts) {
            parts.insert(parts.begin(), always.begin(), always.end());
            return parts;
        };
        ExpectApartInside(where, chests, with({chests + "/Keys", chests + "/Keys/Hint"}));
        ExpectApartInside(where, chests, with({chests + "/MoreKeys", chests + "/NoThanksButton"}));
        ExpectApartInside(where, chests, with({chests + "/Claim2xButton", chests + "/ClaimButton"}));
        std::vector<std::string> cells;
        // The nine cells are checked as a group of their own, since the calls above treat the
        // whole grid as a single part.
        for (int i = 1; i <= 9; ++i) cells.push_back(chests + "/Chests/Chest" + std::to_string(i));
        ExpectApartInside(where, chests, cells);

        for (const char* page : {"UI/OfflineEarning", "UI/NewSkinPanel", "UI/ChestsPage"}) ExpectTextsFitTheirBoxes(*Find(page), where);
    }
    engine::Screen::SetSize(engine::Screen::kDefaultSize);
}

TEST_F(ScreensLook, AtEverySizeTheBossBonusAndNoticePagesKeepTheirPartsApart) {
    Start();
    // The pages are active at the same time, so they may lie over one another. That is harmless,
    // as parts are compared within one page.
    for (const char* page : {"UI/BossPage", "UI/BonusPage", "UI/InterstitialNotice", "UI/NoInternetPanel"}) Find(page)->SetActive(true);
    Find("UI/BonusPage/TapHint")->SetActive(true);
    game.Frames(2);
    for (const glm::ivec2 size : kSizes) {
        engine::Screen::SetSize(size);
        game.Frames(2);
        const std::string where = SizeName(size);
        ExpectApartInside(where, "UI/BossPage", {"UI/BossPage/Title", "UI/BossPage/StrengthBar", "UI/BossPage/TapImage"});
        // Before the start: the prompt and the button; once digging: the hint, as the prompt fades.
        ExpectApartInside(where, "UI/BonusPage",
                          {"UI/BonusPage/Title", "UI/BonusPage/Timer", "UI/BonusPage/TapToStart", "UI/BonusPage/StartButton"});
        ExpectApartInside(where, "UI/BonusPage", {"UI/BonusPage/Title", "UI/BonusPage/Timer", "UI/BonusPage/TapHint"});
        // With a single part there is no pair to compare; this checks that the card stays inside
        // the page.
        ExpectApartInside(where, "UI/InterstitialNotice", {"UI/InterstitialNotice/Card"});
        ExpectApartInside(where, "UI/NoInternetPanel/Card",
                          {"UI/NoInternetPanel/Card/Icon", "UI/NoInternetPanel/Card/Title", "UI/NoInternetPanel/Card/Body",
                           "UI/NoInternetPanel/Card/Spinner"});
        for (const char* page : {"UI/BossPage", "UI/BonusPage", "UI/InterstitialNotice", "UI/NoInternetPanel"})
            ExpectTextsFitTheirBoxes(*Find(page), where);
    }
    engine::Screen::SetSize(engine::Screen::kDefaultSize);
}

TEST_F(ScreensLook, AtEverySizeTheSkinsPageKeepsItsPreviewInItsWindow) {
    Start();
    Tap("UI/HUD/SkinsButton");
    game.Frames(2);
    ASSERT_TRUE(Active("UI/SkinsPage"));
    engine::GameObject* stage = nullptr;
    // The stage hangs under a camera and outside the page, so it is found by asking the cameras
    // for a child of that name.
    for (engine::Camera* camera : engine::Camera::AllCameras())
        if (engine::GameObject* s = camera->gameObject()->FindChild("SkinPreviewStage")) stage = s;
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(stage->ActiveInHierarchy()) << "the page shows its stage";
    // The points below must be projected by the camera that carries the stage; another camera
    // would place them elsewhere on the screen.
    engine::Camera* camera = stage->transform().Parent()->Owner()->GetComponent<engine::Camera>();
    engine::GameObject* miner = stage->FindPath("Turntable/Miner");
    ASSERT_NE(miner, nullptr);
    for (const glm::ivec2 size : kSizes) {
        engine::Screen::SetSize(size);
        game.Frames(2);
        const std::string where = SizeName(size);
        const engine::Rect window = ScreenRectOf("UI/SkinsPage/Preview");
        // Projects the stage's origin to the screen and expects it at the middle of the preview
        // window within a pixel, so the camera has to follow the window at each size.
        const glm::vec3 centre = camera->WorldToScreenPoint(stage->transform().Position());
        EXPECT_NEAR(centre.x, window.x + window.width * 0.5f, 1.0f) << where;
        EXPECT_NEAR(centre.y, window.y + window.height * 0.5f, 1.0f) << where;
        // The miner, feet to pickaxe, stays between the header and the body.
        const glm::vec3 feet = camera->WorldToScreenPoint(miner->transform().Position());
        // The top is taken 1.45 units above the miner's feet in its own space, so its scale and
        // turn are included before the point is projected.
        const glm::vec3 head = camera->WorldToScreenPoint(miner->transform().TransformPoint({0.0f, 1.45f, 0.0f}));
        EXPECT_GT(feet.y, window.Bottom()) << where;
        EXPECT_LT(head.y, window.Top()) << where << ": the header would cut the miner's head";
        // Being inside the window is not enough, as a tiny figure would be too; it has to span
        // more than half the height.
        EXPECT_GT(head.y - feet.y, window.height * 0.5f) << where << ": the miner fills the window";
        EXPECT_FALSE(Overlap("UI/SkinsPage/Preview/HintPill", "UI/SkinsPage/Body")) << where;
        std::vector<std::string> parts = {"UI/SkinsPage/Body/DefaultTabButton", "UI/SkinsPage/Body/LegendaryTabButton",
                                          "UI/SkinsPage/Body/Footer"};
        for (int i = 1; i <= 6; ++i) parts.push_back("UI/SkinsPage/Body/DefaultSkins/SkinButton" + std::to_string(i));
        const engine::Rect screen{0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
        for (const std::string& part : parts) EXPECT_TRUE(Inside(ScreenRectOf(part), screen)) << where << ": " << part;
        ExpectApartInside(where, "UI/SkinsPage/Body", parts);
        ExpectTextsFitTheirBoxes(*Find("UI/SkinsPage"), where);
    }
    engine::Screen::SetSize(engine::Screen::kDefaultSize);
}

TEST_F(ScreensLook, AnOpenedChestLeavesItsPrizeAlone) {
    Start();
    // Three keys are ready, so opening one chest does not run them out and bring up the offer.
    game.Store().SetInt("Keys", 3);
    auto* page = dynamic_cast<game::PageChests*>(Ui().pageChests.Get());
    ASSERT_NE(page, nullptr);
    page->Open();
    game.Seconds(1.0);
    const std::string chest = "UI/ChestsPage/Card/Chests/Chest2";
    ASSERT_TRUE(Tap(chest)["ok"]);
    // Waits past the opening animation, because the model's scale is judged by what remains after
    // the clip and not during it.
    game.Seconds(3.0);
    EXPECT_TRUE(Active(chest + "/MoneyIcon") || Active(chest + "/SkinIcon")) << "the prize shows";
    // The model should have shrunk to almost nothing. A clip that kept writing its own scale would
    // hold it near full size.
    const glm::vec3 scale = Find(chest + "/Model")->transform().LocalScale();
    EXPECT_LT(scale.x, 0.01f) << "the opening clip does not keep the chest under its prize";
    EXPECT_LT(scale.y, 0.01f);
}

TEST_F(ScreensLook, TheChestsDeclineLeavesWithTheKeysOffer) {
    const char* kDecline = "UI/ChestsPage/Card/NoThanksButton";
    // Covers both ways out of the offer, since either one has to take the decline button away.
    for (const bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "extra keys watched" : "declined");
        testsupport::TempDir folder;
        screenstest::Game level(folder.Path());
        level.Store().SetInt("TutorialComplete", 1);
        ASSERT_TRUE(level.StartLevel());
        level.Seconds(5.0);  // a rewarded ad has loaded
        // A single key is spent on the first chest, which leads straight to the offer of more.
        level.Store().SetInt("Keys", 1);
        auto* page = dynamic_cast<game::PageChests*>(dynamic_cast<game::UIManger*>(level.Level().UI())->pageChests.Get());
        ASSERT_NE(page, nullptr);
        page->Open();
        level.Seconds(1.0);
        ASSERT_TRUE(level.Send({{"cmd", "tap"}, {"path", "UI/ChestsPage/Card/Chests/Chest1"}})["ok"]);
        level.Seconds(4.0);
        ASSERT_TRUE(level.Active(kDecline)) << "out of keys: the offer and, later, its decline";
        if (watch) {
            // Decides the result of the next rewarded ad before it is requested, so the ad runs to
            // its end and the keys are granted.
            platform::AdNetwork::SetNextOutcomes(platform::AdFormat::Rewarded, {platform::AdOutcome::WatchToEnd});
            ASSERT_TRUE(level.Send({{"cmd", "tap"}, {"path", "UI/ChestsPage/Card/MoreKeys/GetKeysButton"}})["ok"]);
            // Long enough for the ad to play through and for the page to react to its reward.
            level.Seconds(40.0);
            EXPECT_EQ(level.Int("Keys"), 3);
        } else {
            ASSERT_TRUE(level.Send({{"cmd", "tap"}, {"path", kDecline}})["ok"]);
            level.Seconds(4.0);
            EXPECT_TRUE(level.Active("UI/ChestsPage/Card/ClaimButton"));
        }
        EXPECT_FALSE(level.Active(kDecline)) << "nothing dead under the claims or the chests";
        EXPECT_FALSE(level.Active("UI/ChestsPage/Card/MoreKeys"));
    }
}

TEST_F(ScreensLook, TheRatingDialogIsDrawnInTheGamesKitFitsEverySizeAndItsStarsRate) {
    Start();
    // The dialog belongs to the local prompt, so the test needs that type and stops if another one
    // is current.
    auto* prompt = dynamic_cast<platform::LocalRatingPrompt*>(&platform::RatingPrompt::Current());
    ASSERT_NE(prompt, nullptr);
    prompt->viewer = platform::RatingViewer::Person;
    prompt->RequestReview();
    game.Seconds(0.5);
    engine::Engine& eng = game.runtime->Engine();
    engine::GameObject* card = eng.Find("RatingPrompt/Card");
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->ActiveInHierarchy());
    EXPECT_EQ(card->GetComponent<engine::Image>()->color, theme::kCardRim) << "the kit's card";
    // Finds elements from the engine's root by full path, as the dialog stands beside the UI tree
    // and not in it. A missing one is reported and measured as empty.
    const auto rectOf = [&](const std::string& path) {
        engine::GameObject* o = eng.Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->GetComponent<engine::RectTransform>()->ScreenRect() : engine::Rect{};
    };
    for (const glm::ivec2 size : kSizes) {
        engine::Screen::SetSize(size);
        game.Frames(2);
        const std::string where = SizeName(size);
        const engine::Rect screen{0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
        EXPECT_TRUE(Inside(rectOf("RatingPrompt/Card"), screen)) << where;
        std::vector<std::string> parts = {"RatingPrompt/Card/Header", "RatingPrompt/Card/Body", "RatingPrompt/Card/NotNow"};
        for (int i = 1; i <= 5; ++i) parts.push_back("RatingPrompt/Card/Star" + std::to_string(i));
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(Inside(rectOf(parts[i]), rectOf("RatingPrompt/Card"))) << where << ": " << parts[i];
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                // The same half-pixel rule as Overlap, written out here because the rectangles
                // come from rectOf.
                const engine::Rect both = engine::Rect::Intersect(rectOf(parts[i]), rectOf(parts[j]));
                EXPECT_FALSE(both.width > 0.5f && both.height > 0.5f) << where << ": " << parts[i] << " / " << parts[j];
            }
        }
        ExpectTextsFitTheirBoxes(*card, where);
    }
    engine::Screen::SetSize(engine::Screen::kDefaultSize);
    // Lets the layout return to the default size first, so the tap lands where the star now
    // stands.
    game.Frames(2);
    ASSERT_TRUE(Tap("RatingPrompt/Card/Star4")["ok"]);
    game.Frames(2);
    EXPECT_FALSE(prompt->IsDialogOnScreen()) << "a star rates and closes it";
    EXPECT_TRUE(log.Contains("rated 4 of 5")) << log.All();
}

// ---- Layering ----------------------------------------------------------------------------------

TEST_F(ScreensLook, IncomesAndFlyingCoinsDrawUnderEveryModal) {
    Start();
    // The index is compared with siblings under the same parent: above the HUD and the bonus page,
    // below the modals.
    const int incomes = SiblingIndex("UI/EarnedMoney");
    EXPECT_GT(incomes, SiblingIndex("UI/HUD"));
    EXPECT_GT(incomes, SiblingIndex("UI/BonusPage")) << "a bonus level's incomes show over its page";
    for (const char* modal : {"UI/BossPage", "UI/WinPage", "UI/InterstitialNotice", "UI/NoInternetPanel"})
        EXPECT_LT(incomes, SiblingIndex(modal)) << modal;
}

// ---- Win page ----------------------------------------------------------------------------------

TEST_F(ScreensLook, TheWinCardIsOpaqueAndItsSumIsLabelled) {
    Start();
    WinWithMoney(1000);
    // The card is made of two images, the face and the panel behind it, and either one could let
    // the plates through.
    engine::Image* face = Find("UI/WinPage/Panel/Face")->GetComponent<engine::Image>();
    EXPECT_FLOAT_EQ(face->color.a, 1.0f) << "the plates do not show through";
    EXPECT_FLOAT_EQ(Find("UI/WinPage/Panel")->GetComponent<engine::Image>()->color.a, 1.0f);
    EXPECT_EQ(TextAt("UI/WinPage/Panel/EarnedCaption"), "Coins at the finish");
    EXPECT_EQ(TextAt("UI/WinPage/Panel/BossMultiplierRow/Caption"), "Boss multiplier");
    EXPECT_EQ(TextAt("UI/WinPage/Panel/RewardMultiplierRow/Caption"), "Reward multiplier");
    EXPECT_EQ(TextAt("UI/WinPage/Panel/EarnedCoinsPanel/Caption"), "TOTAL");
    for (const char* row : {"UI/WinPage/Panel/BossMultiplierRow", "UI/WinPage/Panel/RewardMultiplierRow"}) {
        EXPECT_FALSE(Overlap(std::string(row) + "/Caption", std::string(row) + "/Value")) << row;
        EXPECT_FALSE(Overlap(row, "UI/WinPage/Panel/EarnedCoinsPanel")) << row;
    }
}

TEST_F(ScreensLook, TheTotalShowsTheSumItIsMadeOf) {
    // The arguments are the coins, the boss multiplier, whether a rewarded claim was made, and the
    // reward multiplier. Without that claim the last one is left out of the text; with it a second
    // product is added, here 1500 * 2 + 1500 * 2.5.
    EXPECT_EQ(game::PageWin::SumText(418, 5.0f, false, 1.0f), "418 \u00d7 5x");
    EXPECT_EQ(game::PageWin::SumText(1500, 2.0f, true, 2.5f), "1.5K \u00d7 2x + 1.5K \u00d7 2.5x");
    Start();
    WinWithMoney(1000);
    game.Seconds(2.0);
    Tap("UI/WinPage/Panel/ClaimButton");
    game.Seconds(3.0);
    // The level was won without throwing a boss, so the multiplier is 1 and the sum equals the
    // 1000 coins set before.
    EXPECT_EQ(TextAt("UI/WinPage/Panel/EarnedCoinsPanel/Sum"), "1.0K \u00d7 1x") << "no plate passed: the plain total";
    EXPECT_EQ(TextAt("UI/WinPage/Panel/EarnedCoinsPanel/Value"), "1.0K");
    EXPECT_FALSE(Overlap("UI/WinPage/Panel/EarnedCoinsPanel/Sum", "UI/WinPage/Panel/NextButton"));
}

TEST_F(ScreensLook, NoThanksLeavesOnceEitherClaimIsMade) {
    struct Case {
        const char* name;
        double tapAt;  // seconds after the page opened
        bool rewarded;
    };
    // The plain claim appears some time after the page opens. Tapping at 2.0 s comes after that
    // and at 0.6 s before it, so the last case catches a button whose appearance is still pending
    // when the claim is made.
    const Case cases[] = {
        {"plain claim", 2.0, false},
        {"rewarded claim after the plain one appeared", 2.0, true},
        {"rewarded claim before the plain one appeared", 0.6, true},
    };
    Start();
    game.Seconds(5.0);  // a rewarded ad has loaded
    WinWithMoney(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Win().Open();  // the page afresh, as at the win
        game.Seconds(c.tapAt);
        platform::AdNetwork::SetNextOutcomes(platform::AdFormat::Rewarded, {platform::AdOutcome::WatchToEnd});
        Tap(c.rewarded ? "UI/WinPage/Panel/WheelPanel/ClaimWithRewardButton" : "UI/WinPage/Panel/ClaimButton");
        // A rewarded claim has to sit through the ad, hence the much longer wait.
        game.Seconds(c.rewarded ? 40.0 : 2.0);
        ASSERT_TRUE(Active("UI/WinPage/Panel/NextButton")) << log.All();
        EXPECT_FALSE(Active("UI/WinPage/Panel/ClaimButton")) << "nothing dead beside NEXT LEVEL";
        // A second look later would show a delayed appearance that the claim failed to cancel.
        game.Seconds(3.0);
        EXPECT_FALSE(Active("UI/WinPage/Panel/ClaimButton")) << "and it does not come back";
    }
}

TEST_F(ScreensLook, TheFrozenSectorsLabelStaysReadableWhileItFlashes) {
    Start();
    game::AdWheel& wheel = *Win().adWheel;
    // Fixing the angle before the stop makes the outcome known: at 0 the wheel freezes on the
    // sector with index 2.
    wheel.SetPointerAngle(0.0f);
    wheel.StopRotate();
    game.Seconds(0.5);  // the flash at its whitest
    const engine::Text* label = wheel.labels[2].Get();
    ASSERT_NE(label, nullptr);
    const glm::vec4 sector = wheel.segments[2]->color;
    // The three channels add up to 3 for white. Above 2.4 the sector averages more than 0.8, and
    // below 1.0 the label averages less than a third, which keeps them well apart.
    EXPECT_GT(sector.r + sector.g + sector.b, 2.4f) << "the flash went light";
    EXPECT_LT(label->color.r + label->color.g + label->color.b, 1.0f) << "a dark label on the light sector";
    EXPECT_GT(label->outlineWidth, 0.0f);
    EXPECT_EQ(wheel.labels[0]->color, theme::kText) << "the other labels stay white";
}

// ---- Popups ------------------------------------------------------------------------------------

TEST_F(ScreensLook, TheNoNetworkSpinnerTurnsAboutItsCentre) {
    Start();
    ASSERT_TRUE(game.Send({{"cmd", "net"}, {"set", false}})["ok"]);
    game.Frames(2);
    ASSERT_TRUE(Active("UI/NoInternetPanel"));
    engine::RectTransform* spinner = Find("UI/NoInternetPanel/Card/Spinner")->GetComponent<engine::RectTransform>();
    // The centre is noted once and compared after each turn. A pivot away from the middle would
    // make it travel in a circle while the angle changed.
    const glm::vec2 centre = spinner->ScreenCenter();
    for (int i = 0; i < 6; ++i) {
        game.Frames(7);
        EXPECT_NEAR(glm::distance(spinner->ScreenCenter(), centre), 0.0f, 0.5f) << "no wobble";
    }
    // Without this check a spinner that stood still would pass as free of wobble.
    EXPECT_GT(std::abs(spinner->transform().LocalEulerAngles().z), 1.0f) << "it does turn";
}

}  // namespace
