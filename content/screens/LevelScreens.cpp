/*
 * Builds the UI of the mining level under one canvas and returns the component that manages it.
 * The page builders make a page, wire its buttons to that page's component and leave it inactive;
 * BuildLevelScreens calls them in drawing order, since later children cover earlier ones. What
 * they return is then handed to the UIManger, which is created after the pages. Parts of the HUD
 * are found again by child name, so those names are a contract with BuildDevelopPanel in
 * LevelPanels.
 */
#include "content/screens/LevelScreens.h"

#include <array>
#include <cmath>

#include <glm/trigonometric.hpp>
#include <string>

#include "content/boss/BossContent.h"
#include "content/mining/LevelScene.h"
#include "content/screens/LevelPanels.h"
#include "content/screens/MetaScreens.h"
#include "content/screens/ScreenParts.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/scenes/SceneManager.h"
#include "game/liveops/ButtonTransparencyBasedOnAdAvailability.h"
#include "game/mining/LevelManager.h"
#include "game/mining/CameraController.h"
#include "game/screens/Decorators.h"
#include "game/screens/EarnedMoneyViewController.h"
#include "game/screens/HudViews.h"
#include "game/screens/NoInternetPanel.h"
#include "game/screens/PageBoss.h"
#include "game/screens/PageChests.h"
#include "game/screens/PageWin.h"
#include "game/screens/ToolUIView.h"
#include "game/screens/Tutorial.h"
#include "game/screens/UIManger.h"
#include "game/screens/UpgradeButton.h"
#include "uikit/EarnedCoinsPanel.h"
#include "uikit/FloatingText.h"
#include "uikit/RotatedObject.h"
#include "uikit/Theme.h"
#include "uikit/Widgets.h"

namespace content {

namespace {

using uikit::AddBadge;
using uikit::AddBar;
using uikit::AddButton;
using uikit::AddCard;
using uikit::AddIcon;
using uikit::AddLabel;
using uikit::AddPill;
using uikit::AddShape;
using uikit::ButtonKind;
using uikit::RectOf;
namespace theme = uikit::theme;


// ---- HUD ---------------------------------------------------------------------------------------

void BuildTopBar(engine::GameObject* hud) {
    // Stretched across the HUD by its anchors, so a width delta of 0 means the full width; it is
    // 360 high and starts 40 below the top. Its children hang from the top edge, so their negative
    // y values count down from there. BuildDevelopPanel looks several of them up by name.
    engine::RectTransform* bar = engine::CreateUiObject("TopBar", hud);
    bar->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    bar->SetPivot({0.5f, 1.0f});
    bar->SetSizeDelta({0.0f, 360.0f});
    bar->SetAnchoredPosition({0.0f, -40.0f});
    engine::GameObject* top = bar->gameObject();

    engine::Image* pill = AddPill(top, "LevelPill");
    RectOf(pill)->Place({0.5f, 1.0f}, {360.0f, 96.0f}, {0.0f, 0.0f});
    engine::Text* level = AddLabel(pill->gameObject(), "LevelText", "Level 1", 58.0f);
    RectOf(level)->SetStretch({20.0f, 0.0f, 20.0f, 0.0f});
    level->gameObject()->AddComponent<game::LevelNumberView>()->format = "Level {0}";

    engine::Image* fill = AddBar(top, "ProgressBar", theme::kGold);
    // AddBar returns the fill, and the track is its parent. The track is the one to place and to
    // hide, as the fill goes with it.
    engine::GameObject* track = fill->gameObject()->transform().Parent()->Owner();
    RectOf(track->GetComponent<engine::Image>())->Place({0.5f, 1.0f}, {460.0f, 36.0f}, {0.0f, -116.0f});
    track->AddComponent<game::ProgressBarView>()->fillImage = fill;

    // With the flying-TNT switch on, the level shows as a short line where the pill was, without
    // the pill and the bar, leaving the upper screen to the flying TNT (the corners hold the gem
    // counter and the money).
    engine::Text* compact = AddLabel(top, "LevelCompact", "Level 1", theme::kTypeValue);
    RectOf(compact)->Place({0.5f, 1.0f}, {300.0f, 80.0f}, {0.0f, -6.0f});
    compact->gameObject()->AddComponent<game::LevelNumberView>()->format = "Level {0}";
    compact->gameObject()->SetActive(false);
    auto* levelSwitch = top->AddComponent<game::ProgressBar_ABTest>();
    levelSwitch->levelTextDisplay = compact->gameObject();
    // The normal layout starts visible and the compact line hidden; the switch component gets both
    // sides so that it can swap them. Anything added to the normal level display belongs in this
    // list too.
    levelSwitch->otherProgressBar = {pill->gameObject(), track};

    // Money on the right, the blocks and the keys under it; the wallet's changes rise into the
    // money pill from the lane below it, clear of the level pill.
    engine::Image* money = AddPill(top, "Money");
    RectOf(money)->Place({1.0f, 1.0f}, {300.0f, 84.0f}, {-30.0f, 0.0f});
    engine::Image* coin = AddIcon(money->gameObject(), "Coin", "coin");
    RectOf(coin)->Place({0.0f, 0.5f}, {76.0f, 76.0f}, {6.0f, 0.0f});
    engine::Text* moneyText = AddLabel(money->gameObject(), "MoneyText", "0", theme::kTypeValue);
    moneyText->alignment = engine::TextAlign::Right;
    RectOf(moneyText)->SetStretch({90.0f, 0.0f, 22.0f, 0.0f});
    // The money pill ends at 84 and the blocks pill starts at 162, which leaves a lane of 78 units
    // for the change texts, which travel from y -84 up to -38.
    moneyText->gameObject()->AddComponent<game::MoneyView>()->floatingTextSpawner =
        uikit::AddFloatingTexts(money->gameObject(), "MoneyChanges", {15.0f, -84.0f}, {15.0f, -38.0f}, 40.0f, 250.0f);

    engine::Image* blocks = AddPill(top, "Blocks");
    RectOf(blocks)->Place({1.0f, 1.0f}, {240.0f, 68.0f}, {-30.0f, -162.0f});
    engine::Image* cube = AddShape(blocks->gameObject(), "Cube", theme::kAccentBrown, 8.0f);
    RectOf(cube)->Place({0.0f, 0.5f}, {46.0f, 46.0f}, {14.0f, 0.0f});
    engine::Text* blocksText = AddLabel(blocks->gameObject(), "BlocksText", "0", 44.0f);
    blocksText->alignment = engine::TextAlign::Right;
    RectOf(blocksText)->SetStretch({70.0f, 0.0f, 20.0f, 0.0f});
    blocksText->gameObject()->AddComponent<game::BlocksCountView>();

    engine::RectTransform* keys = engine::CreateUiObject("Keys", top);
    keys->Place({1.0f, 1.0f}, {240.0f, 70.0f}, {-30.0f, -244.0f});
    for (int i = 0; i < 3; ++i) {
        engine::Image* key = AddIcon(keys->gameObject(), "Key" + std::to_string(i + 1), "key");
        // Left edges at 10, 90 and 170, so the third 70-unit icon ends at 240, exactly the width
        // of the row; a fourth key would need a wider one.
        RectOf(key)->Place({0.0f, 0.5f}, {70.0f, 70.0f}, {10.0f + 80.0f * static_cast<float>(i), 0.0f});
    }
    keys->gameObject()->AddComponent<game::KeysCountDisplay>();
}

// The purchase row stands above the banner strip at the bottom of the screen (150 units high).
constexpr float kPurchaseRowBottom = 175.0f;

// A purchase button, 320 × 260, in rows from the bottom: the price (or, while it is offered for an
// ad, the AD badge in its place), the caption, the icon, the level.
template <class T>
T* BuildPurchaseButton(engine::GameObject* hud, const char* name, const char* icon, const char* caption, int index) {
    // T can be any component with the fields filled in at the end; BuildLevelScreens uses it for
    // buying miners and for the speed and income upgrades. The typed pointer is returned so that
    // the caller can pass the buy buttons on to the tutorial.
    engine::Button* button = WithClick(AddButton(hud, name, ButtonKind::Primary));
    // Index 0, 1 and 2 give centres at -340, 0 and 340; at a width of 320 that leaves 20 units
    // between neighbours and a row 1000 wide in all. The row's top is at 175 + 260 = 435, and the
    // tutorial's text is placed above that.
    RectOf(button)->Place({0.5f, 0.0f}, {320.0f, 260.0f}, {-340.0f + 340.0f * static_cast<float>(index), kPurchaseRowBottom});
    engine::GameObject* b = button->gameObject();
    engine::Text* level = AddLabel(b, "Level", "lvl. 1", theme::kTypeLabel);
    RectOf(level)->Place({0.5f, 1.0f}, {280.0f, 48.0f}, {0.0f, -8.0f});
    engine::Image* picture = AddIcon(b, "Icon", icon);
    picture->preserveAspect = true;
    // From the bottom: price 18 to 76, caption 78 to 116, icon 116 to 200, level 204 to 252. The
    // rows nearly touch, so a taller one has to take its space from a neighbour.
    RectOf(picture)->Place({0.5f, 0.0f}, {84.0f, 84.0f}, {0.0f, 116.0f});
    engine::Text* title = AddLabel(b, "Caption", caption, 32.0f, theme::kText, engine::FontFace::Regular);
    RectOf(title)->Place({0.5f, 0.0f}, {290.0f, 38.0f}, {0.0f, 78.0f});
    engine::Image* coin = AddIcon(b, "Coin", "coin");
    // The coin spans -109 to -55 and the left-aligned price starts at 40 - 90 = -50, so the pair
    // reads as one amount with a gap of 5 units.
    RectOf(coin)->Place({0.5f, 0.0f}, {54.0f, 54.0f}, {-82.0f, 20.0f});
    engine::Text* price = AddLabel(b, "Price", "0", 48.0f);
    price->alignment = engine::TextAlign::Left;
    RectOf(price)->Place({0.5f, 0.0f}, {180.0f, 58.0f}, {40.0f, 18.0f});
    engine::Image* ad = AddBadge(b, "AdBadge", "AD", theme::kOfferLip);
    RectOf(ad)->Place({0.5f, 0.0f}, {120.0f, 54.0f}, {0.0f, 20.0f});
    // Hidden at the start because it lies over the coin and the price. The same object goes to the
    // ButtonLook, which AddButton must have put on the button, and to the upgrade component, so
    // both refer to one badge.
    ad->gameObject()->SetActive(false);
    b->GetComponent<uikit::ButtonLook>()->offerShown = ad->gameObject();

    auto* upgrade = b->AddComponent<T>();
    upgrade->moneyIcon = coin;
    upgrade->costDisplay = price;
    upgrade->lvlDisplay = level;
    upgrade->adIcon = ad->gameObject();
    upgrade->floatingTextSpawner = uikit::AddFloatingTexts(b, "PlusOne", {0.0f, 120.0f}, {0.0f, 240.0f}, 60.0f);
    return upgrade;
}

// Makes the pattern for the miners' badges; BuildLevelScreens hands it to the UIManger together
// with the ToolBadges container. It is left inactive so that the pattern itself does not show.
engine::GameObject* BuildBadgeTemplate(engine::GameObject* root) {
    engine::RectTransform* rect = engine::CreateUiObject("ToolBadgeTemplate", root);
    rect->SetSize({180.0f, 150.0f});
    engine::GameObject* badge = rect->gameObject();
    auto* display = badge->AddComponent<game::AboveTargetDisplay>();
    // Just over the miner's helmet, low enough that the badges stay under the right edge's buttons.
    display->offset = {0.0f, 1.5f, 0.0f};

    engine::Text* level = AddLabel(badge, "Level", "Lvl 1", 40.0f);
    // With best fit on, the text size would depend on the length of the text; off, "Lvl 1" and a
    // longer level are written at the same size.
    level->bestFit = false;
    RectOf(level)->Place({0.5f, 0.0f}, {180.0f, 56.0f});

    engine::Button* button = WithClick(uikit::AddIconButton(badge, "UpgradeButton", "arrow", ButtonKind::Offer));
    // The level takes 0 to 56 and the button 62 to 138 of the 150 units. The AD badge sticks out
    // 10 above the button, up to 148, so it still lies within the template's own rect.
    RectOf(button)->Place({0.5f, 0.0f}, {76.0f, 76.0f}, {0.0f, 62.0f});
    engine::GameObject* upgrade = button->gameObject();
    engine::Image* timer = uikit::AddTimerRing(upgrade, 8.0f);
    // Added after the timer ring, so it is drawn over it.
    engine::Image* ad = AddBadge(upgrade, "AdBadge", "AD", theme::kOfferLip);
    RectOf(ad)->Place({1.0f, 1.0f}, {50.0f, 30.0f}, {14.0f, 10.0f});

    auto* view = badge->AddComponent<game::ToolUIView>();
    view->levelView = level;
    view->upgradeButton = button;
    view->upgradeButtonTimerFill = timer;
    badge->SetActive(false);
    return badge;
}

// Creates a fixed stock of eight income texts and ten flying coins, all inactive, on one
// full-screen layer. The controller on that layer is given just the target point; the texts and
// coins are there as its children.
game::EarnedMoneyViewController* BuildEarnedMoney(engine::GameObject* root) {
    engine::RectTransform* layer = engine::CreateUiObject("EarnedMoney", root);
    layer->SetStretch();
    engine::GameObject* object = layer->gameObject();
    for (int i = 0; i < 8; ++i) {
        engine::RectTransform* viewRect = engine::CreateUiObject("Income" + std::to_string(i + 1), object);
        viewRect->SetSize({320.0f, 90.0f});
        engine::Text* text = AddLabel(viewRect->gameObject(), "Text", "$0", 64.0f, theme::kGold);
        text->bestFit = false;
        text->shadowOffset = {0.0f, -4.0f};
        RectOf(text)->Place({0.5f, 0.5f}, {320.0f, 90.0f});
        auto* view = viewRect->gameObject()->AddComponent<game::EarnedMoneyView>();
        view->textDisplay = text;
        viewRect->gameObject()->SetActive(false);
    }
    for (int i = 0; i < 10; ++i) {
        engine::Image* coin = AddIcon(object, "FlyingCoin" + std::to_string(i + 1), "coin");
        RectOf(coin)->Place({0.5f, 0.5f}, {72.0f, 72.0f});
        coin->gameObject()->AddComponent<game::MoneySpriteView>();
        coin->gameObject()->SetActive(false);
    }
    // A bare rect with no image, so it marks a position without drawing anything. It is measured
    // from the centre of the layer, 330 to the right and 880 up, towards the money counter's
    // corner.
    engine::RectTransform* target = engine::CreateUiObject("MoneyMovePoint", object);
    target->Place({0.5f, 0.5f}, {10.0f, 10.0f}, {330.0f, 880.0f});
    auto* controller = object->AddComponent<game::EarnedMoneyViewController>();
    controller->moneyMovePoint = target;
    return controller;
}

// ---- Pages -------------------------------------------------------------------------------------

game::PageBoss* BuildBossPage(engine::GameObject* root) {
    // The tap area is the first child, so the title, the bar and the hand are drawn over it. It is
    // transparent and is there to catch taps anywhere on the page and pass them to PageBoss::Tap;
    // without a transition the button shows no reaction of its own.
    engine::GameObject* page = PageObject(root, "BossPage");
    engine::Image* area = AddShape(page, "TapArea", theme::kClear);
    area->raycastTarget = true;
    RectOf(area)->SetStretch();
    auto* tapButton = area->gameObject()->AddComponent<engine::Button>();
    tapButton->transition = engine::Selectable::Transition::None;

    // The call to tap sits under the strength bar with the hand, leaving the top of the screen to
    // the plates the throw aims at (on a tall phone the top plates reach the top edge).
    engine::Text* title = AddLabel(page, "Title", "Tap to throw the boss!", theme::kTypeHeading);
    // Stacked upwards from the bottom of the screen: title 290 to 400, bar 420 to 484, hand 540 to
    // 760.
    RectOf(title)->Place({0.5f, 0.0f}, {960.0f, 110.0f}, {0.0f, 290.0f});
    engine::Image* fill = AddBar(page, "StrengthBar", theme::kDanger);
    // As in the top bar, the track is the fill's parent; placing the fill instead would leave the
    // track where AddBar put it.
    RectOf(fill->gameObject()->transform().Parent()->Owner()->GetComponent<engine::Image>())
        ->Place({0.5f, 0.0f}, {760.0f, 64.0f}, {0.0f, 420.0f});
    engine::Image* hand = AddIcon(page, "TapImage", "hand");
    RectOf(hand)->Place({0.5f, 0.0f}, {220.0f, 220.0f}, {0.0f, 540.0f});

    auto* boss = page->AddComponent<game::PageBoss>();
    boss->hitStrengthFill = fill;
    boss->tapImage = hand;
    OnClick(tapButton, boss, &game::PageBoss::Tap);
    page->SetActive(false);
    return boss;
}

// Two sets of controls share the page: the start button with its prompt, visible at first, and the
// tap hint, hidden at first. No click handler is wired here; PageBonusLevel receives the start
// button itself, along with the texts and the timer.
game::PageBonusLevel* BuildBonusPage(engine::GameObject* root) {
    engine::GameObject* page = PageObject(root, "BonusPage");
    engine::Text* banner = AddLabel(page, "Title", "BONUS LEVEL", theme::kTypeTitle, theme::kGold);
    RectOf(banner)->Place({0.5f, 1.0f}, {960.0f, 130.0f}, {0.0f, -200.0f});
    engine::Text* timerText = AddLabel(page, "Timer", "30", theme::kTypeHero);
    RectOf(timerText)->Place({0.5f, 1.0f}, {300.0f, 150.0f}, {0.0f, -340.0f});
    // The timer sits on the very text it is given as its display. The 30 in that text and in the
    // prompt below are plain strings that do not follow any setting, so a different bonus time
    // means editing them as well.
    auto* timer = timerText->gameObject()->AddComponent<game::Timer>();
    timer->timerDisplay = timerText;

    engine::Button* startButton = WithClick(AddButton(page, "StartButton", ButtonKind::Primary, "Start digging", 62.0f));
    RectOf(startButton)->Place({0.5f, 0.0f}, {640.0f, 170.0f}, {0.0f, 300.0f});
    engine::Text* prompt = AddLabel(page, "TapToStart", "Dig as much as you can in 30 seconds!", 52.0f);
    RectOf(prompt)->Place({0.5f, 0.0f}, {960.0f, 100.0f}, {0.0f, 520.0f});
    engine::Text* hint = AddLabel(page, "TapHint", "Tap fast!", 80.0f, theme::kGold);
    RectOf(hint)->Place({0.5f, 0.5f}, {800.0f, 140.0f}, {0.0f, -300.0f});
    hint->gameObject()->SetActive(false);

    auto* bonus = page->AddComponent<game::PageBonusLevel>();
    bonus->startDiggingButton = startButton;
    bonus->tapToStartDisplay = prompt;
    bonus->tapDisplay = hint;
    bonus->timer = timer;
    page->SetActive(false);
    return bonus;
}

// Draws the half-disc from back to front: rim, sectors, labels, pointer, hub, all around one point
// at the middle of the rect's bottom edge. AdWheel receives the segments, labels and pointer but
// no angles or factors, so look at that component before changing the ranges or the labels in the
// table.
game::AdWheel* BuildWheel(engine::GameObject* parent) {
    engine::RectTransform* rect = engine::CreateUiObject("Wheel", parent);
    rect->Place({0.5f, 1.0f}, {760.0f, 400.0f}, {0.0f, -30.0f});
    engine::GameObject* wheel = rect->gameObject();
    // Sectors by their angle range, from the positive-angle (left) edge to the negative one.
    struct Sector {
        // Degrees from straight up, positive to the left. Neighbours share their edges and the
        // five together cover 87 to -87, so 3 degrees of the half-disc stay free at either end,
        // where the rim shows.
        float from, to;
        glm::vec4 colour;
        const char* label;
    };
    constexpr std::array<Sector, 5> kSectors{{
        {52.0f, 87.0f, theme::kAccentRed, "2x"},
        {17.3f, 52.0f, theme::kAccentOrange, "2.5x"},
        {-17.3f, 17.3f, theme::kAccentGreen, "3x"},
        {-52.0f, -17.3f, theme::kAccentOrange, "2.5x"},
        {-87.0f, -52.0f, theme::kAccentRed, "2x"},
    }};
    auto* adWheel = wheel->AddComponent<game::AdWheel>();
    // A dark rim behind the sectors gives the half-disc an outline like every other panel.
    engine::Image* rim = AddIcon(wheel, "Rim", "circle", theme::kCardRim);
    rim->type = engine::Image::Type::Filled;
    rim->fillMethod = engine::FillMethod::Radial360;
    rim->fillOrigin = 3;
    // Half of a circle 748 across, against 720 for the sectors, which leaves a border of (748 -
    // 720) / 2 = 14 units.
    rim->SetFillAmount(0.5f);
    engine::RectTransform* rimRect = RectOf(rim);
    rimRect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    rimRect->SetPivot({0.5f, 0.5f});
    rimRect->SetSizeDelta({748.0f, 748.0f});
    rimRect->SetAnchoredPosition({0.0f, 0.0f});
    for (std::size_t i = 0; i < kSectors.size(); ++i) {
        const Sector& s = kSectors[i];
        engine::Image* segment = AddIcon(wheel, "Segment" + std::to_string(i + 1), "circle", s.colour);
        segment->type = engine::Image::Type::Filled;
        segment->fillMethod = engine::FillMethod::Radial360;
        segment->fillOrigin = 2;  // from the top, clockwise
        segment->fillClockwise = true;
        // The arc starts at the top and runs clockwise for the sector's width; turning the image
        // left by "to" then moves that start onto the sector's left edge. For the range 52 to 87
        // the fill is 35 / 360, about 0.097, and after a turn of 87 the arc runs from 87 back to
        // 52.
        segment->SetFillAmount((s.to - s.from) / 360.0f);
        // Centred on the hub, so turning it about its pivot turns the sector about the hub.
        engine::RectTransform* segmentRect = RectOf(segment);
        segmentRect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
        segmentRect->SetPivot({0.5f, 0.5f});
        segmentRect->SetSizeDelta({720.0f, 720.0f});
        segmentRect->SetAnchoredPosition({0.0f, 0.0f});
        segment->transform().SetLocalEulerAngles({0.0f, 0.0f, s.to});
        // Segment i and label i stand for the same sector, counted from the left, so both loops
        // must keep the table's order.
        adWheel->segments[i] = segment;
    }
    // Labels after every sector, so none is hidden under its neighbour.
    for (std::size_t i = 0; i < kSectors.size(); ++i) {
        const Sector& s = kSectors[i];
        engine::Text* label = AddLabel(wheel, "Label" + std::to_string(i + 1), s.label, 48.0f);
        const float mid = glm::radians(0.5f * (s.from + s.to));
        // The sine is negated because positive angles lie to the left. The first sector's middle
        // is 69.5 degrees, which gives about (-253, 95); the green one's is 0, which gives (0,
        // 270). That point is the bottom middle of the label, three quarters of the way out along
        // the 360-unit radius.
        RectOf(label)->Place({0.5f, 0.0f}, {140.0f, 64.0f}, {-std::sin(mid) * 270.0f, std::cos(mid) * 270.0f});
        adWheel->labels[i] = label;
    }
    engine::Image* pointer = AddShape(wheel, "Pointer", theme::kText, 8.0f);
    engine::RectTransform* pointerRect = RectOf(pointer);
    pointerRect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    // The pivot is at the bottom end, on the hub, so turning the pointer swings its tip along the
    // outer edge of the sectors: its length of 360 equals their radius.
    pointerRect->SetPivot({0.5f, 0.0f});
    pointerRect->SetSizeDelta({18.0f, 360.0f});
    pointerRect->SetAnchoredPosition({0.0f, 0.0f});
    engine::Image* hub = AddIcon(wheel, "Hub", "circle", theme::kInk);
    // Placed by its bottom edge, so -35, half its height, brings its centre onto the hub point.
    // Coming after the pointer, it covers the pointer's foot.
    RectOf(hub)->Place({0.5f, 0.0f}, {70.0f, 70.0f}, {0.0f, -35.0f});
    adWheel->pointer = pointerRect;
    return adWheel;
}

// One labelled line of the win's sum: a caption on the left, the value on the right.
engine::Text* AddSumRow(engine::GameObject* panel, const char* name, const char* caption, float fromTop) {
    // Returns the value text, since that is the part that changes; whoever needs the whole row
    // takes the text's parent, as BuildWinPage does.
    engine::Image* row = AddShape(panel, name, theme::kCardInset, theme::kRadiusBadge);
    RectOf(row)->Place({0.5f, 1.0f}, {820.0f, 100.0f}, {0.0f, fromTop});
    engine::Text* text = AddLabel(row->gameObject(), "Caption", caption, theme::kTypeBody, theme::kTextMuted,
                                  engine::FontFace::Regular);
    text->alignment = engine::TextAlign::Left;
    // Wide enough that both captions keep the same size; the value needs only a few characters.
    RectOf(text)->SetStretch({36.0f, 0.0f, 300.0f, 0.0f});
    engine::Text* value = AddLabel(row->gameObject(), "Value", "1x", 60.0f, theme::kGold);
    value->alignment = engine::TextAlign::Right;
    // The caption's field ends at 820 - 300 = 520 and this one starts at 540, so the two do not
    // overlap.
    RectOf(value)->SetStretch({540.0f, 0.0f, 36.0f, 0.0f});
    return value;
}

// Lays out two stages on one card: first the wheel with the two claim buttons, then the sum with
// the next button. They use the same space, the wheel panel from 330 to 1150 below the card's top
// and the sum from 350 to 760, so both cannot be shown at once. PageWin is handed the pieces of
// both stages and controls the change from one to the other.
game::PageWin* BuildWinPage(engine::GameObject* root) {
    engine::GameObject* page = PageObject(root, "WinPage");
    uikit::AddBackdrop(page);
    engine::Image* card = AddCard(page, "Panel");
    RectOf(card)->Place({0.5f, 0.5f}, {980.0f, 1500.0f});
    engine::GameObject* panel = card->gameObject();
    uikit::AddCardHeader(card, "LEVEL COMPLETE!", 150.0f);

    // What the level earned: the coins held at the finish.
    engine::Text* earnedCaption = AddLabel(panel, "EarnedCaption", "Coins at the finish", theme::kTypeLabel,
                                           theme::kTextMuted, engine::FontFace::Regular);
    RectOf(earnedCaption)->Place({0.5f, 1.0f}, {800.0f, 50.0f}, {0.0f, -170.0f});
    engine::Image* earnedCoin = AddIcon(panel, "EarnedCoin", "coin");
    RectOf(earnedCoin)->Place({0.5f, 1.0f}, {80.0f, 80.0f}, {-120.0f, -225.0f});
    engine::Text* earned = AddLabel(panel, "Earned", "0", 72.0f);
    earned->alignment = engine::TextAlign::Left;
    RectOf(earned)->Place({0.5f, 1.0f}, {300.0f, 100.0f}, {90.0f, -215.0f});

    // The wheel panel: the wheel, its live multiplier and the rewarded claim.
    engine::RectTransform* wheelRect = engine::CreateUiObject("WheelPanel", panel);
    wheelRect->Place({0.5f, 1.0f}, {940.0f, 820.0f}, {0.0f, -330.0f});
    engine::GameObject* wheelPanel = wheelRect->gameObject();
    // This group covers the wheel, its live multiplier and the rewarded button, so they can be
    // faded together.
    auto* wheelGroup = wheelPanel->AddComponent<engine::CanvasGroup>();
    game::AdWheel* wheel = BuildWheel(wheelPanel);
    engine::Text* live = AddLabel(wheelPanel, "WheelMultiplier", "2x", 90.0f, theme::kGold);
    // The wheel ends 430 below the panel's top, this text takes 450 to 570, and the rewarded
    // button starts at 820 - 210 = 610.
    RectOf(live)->Place({0.5f, 1.0f}, {400.0f, 120.0f}, {0.0f, -450.0f});
    engine::Button* rewardedButton = WithClick(AddButton(wheelPanel, "ClaimWithRewardButton", ButtonKind::Primary));
    engine::GameObject* rewarded = rewardedButton->gameObject();
    RectOf(rewardedButton)->Place({0.5f, 0.0f}, {680.0f, 170.0f}, {0.0f, 40.0f});
    engine::Text* rewardedLabel = AddLabel(rewarded, "Label", "CLAIM MORE", 60.0f);
    // The left inset of 170 clears the AD badge, which ends at 34 + 120 = 154. The bottom inset
    // keeps the label on the button's face, above the lip, and the badge is raised by half the lip
    // for the same reason.
    RectOf(rewardedLabel)->SetStretch({170.0f, theme::kButtonLipDepth, 30.0f, 0.0f});
    engine::Image* adBadge = AddBadge(rewarded, "AdBadge", "AD", theme::kOffer);
    RectOf(adBadge)->Place({0.0f, 0.5f}, {120.0f, 70.0f}, {34.0f, theme::kButtonLipDepth * 0.5f});

    // The sum that appears after the claim: coins × boss multiplier (+ coins × the wheel's, when
    // an ad was watched) = the wallet's total.
    engine::Text* bossValue = AddSumRow(panel, "BossMultiplierRow", "Boss multiplier", -350.0f);
    engine::Text* rewardValue = AddSumRow(panel, "RewardMultiplierRow", "Reward multiplier", -470.0f);
    engine::Image* coins = AddShape(panel, "EarnedCoinsPanel", theme::kCardInset, theme::kRadiusPill);
    RectOf(coins)->Place({0.5f, 1.0f}, {820.0f, 160.0f}, {0.0f, -600.0f});
    engine::Text* totalCaption = AddLabel(coins->gameObject(), "Caption", "TOTAL", theme::kTypeLabel, theme::kTextMuted);
    totalCaption->alignment = engine::TextAlign::Left;
    RectOf(totalCaption)->SetStretch({36.0f, 0.0f, 560.0f, 0.0f});
    engine::Image* coinIcon = AddIcon(coins->gameObject(), "Coin", "coin");
    RectOf(coinIcon)->Place({0.0f, 0.5f}, {100.0f, 100.0f}, {250.0f, 0.0f});
    engine::Text* coinsValue = AddLabel(coins->gameObject(), "Value", "0", 80.0f, theme::kGold);
    coinsValue->alignment = engine::TextAlign::Right;
    RectOf(coinsValue)->SetStretch({370.0f, 0.0f, 36.0f, 0.0f});
    // The sum behind the total, under it, when it counts up.
    engine::Text* sum = AddLabel(coins->gameObject(), "Sum", "", theme::kTypeLabel, theme::kTextMuted, engine::FontFace::Regular);
    // Hangs under the total's panel: y -70 with a height of 56 puts it 14 to 70 units below the
    // panel's bottom edge.
    RectOf(sum)->Place({0.5f, 0.0f}, {800.0f, 56.0f}, {0.0f, -70.0f});
    auto* coinsPanel = coins->gameObject()->AddComponent<uikit::EarnedCoinsPanel>();
    coinsPanel->_txtValue = coinsValue;
    coinsPanel->_updateDuration = 1.0f;
    // The panel works with plain ints; this hook turns them into LevelManager's abbreviated form.
    // It captures nothing, so it has no lifetime to look after.
    coinsPanel->numberFormat = [](int n) { return game::LevelManager::GetNumberAbbreviations(n); };

    engine::Button* plainButton =
        WithClick(AddButton(panel, "ClaimButton", ButtonKind::Secondary, "No, thanks", theme::kTypeLabel));
    engine::GameObject* plain = plainButton->gameObject();
    // Takes 250 to 360 from the card's bottom, between the next button, which ends at 230, and the
    // rewarded button, which starts at 350 + 40 = 390.
    RectOf(plainButton)->Place({0.5f, 0.0f}, {420.0f, 110.0f}, {0.0f, 250.0f});

    engine::Button* nextButton = WithClick(AddButton(panel, "NextButton", ButtonKind::Primary, "NEXT LEVEL", theme::kTypeHeading));
    engine::GameObject* next = nextButton->gameObject();
    RectOf(nextButton)->Place({0.5f, 0.0f}, {680.0f, 170.0f}, {0.0f, 60.0f});
    auto* loader = next->AddComponent<framework::LoadSceneButton>();
    // Names the scene for LoadLevel, the handler wired to this button further down.
    loader->sceneLoad = framework::SceneName::Level;

    auto* win = page->AddComponent<game::PageWin>();
    win->earnedCoinsPanel = coinsPanel;
    // AddSumRow returned the value text, so one step up the tree is its row. The page gets both,
    // the row as the view and the text as the display to fill in.
    win->bossMultiplierView = RectOf(bossValue)->transform().Parent()->Owner();
    win->rewardMultiplierView = RectOf(rewardValue)->transform().Parent()->Owner();
    win->bossMultiplierDisplay = bossValue;
    win->rewardMultiplierDisplay = rewardValue;
    win->nextButton = GroupOf(nextButton);
    win->claimButton = GroupOf(plainButton);
    win->claimWithRewardButton = GroupOf(rewardedButton);
    rewarded->AddComponent<game::ButtonTransparencyBasedOnAdAvailability>();  // dim until an ad loaded
    win->adWheel = wheel;
    win->wheelPanel = wheelGroup;
    win->wheelMultiplierDisplay = live;
    win->earnedText = earned;
    win->sumDisplay = sum;

    OnClick(plainButton, win, &game::PageWin::ClaimReward);
    OnClick(rewardedButton, win, &game::PageWin::ClaimRewardWithMultiplier);
    OnClick(nextButton, loader, &framework::LoadSceneButton::LoadLevel);
    // These two start hidden, unlike the rewarded button; the page holds them through their
    // groups.
    plain->SetActive(false);
    next->SetActive(false);
    page->SetActive(false);
    return win;
}

// Returns the backdrop, which is the parent of the card and the label, so one SetActive shows or
// hides the whole notice.
engine::GameObject* BuildInterstitialNotice(engine::GameObject* root) {
    engine::Image* dim = uikit::AddBackdrop(root, "InterstitialNotice");
    engine::Image* card = AddCard(dim->gameObject(), "Card");
    RectOf(card)->Place({0.5f, 0.5f}, {760.0f, 260.0f});
    engine::Text* label = AddLabel(card->gameObject(), "Label", "Advertisement coming up...", 54.0f);
    RectOf(label)->SetStretch({40.0f, 20.0f, 40.0f, 20.0f});
    dim->gameObject()->SetActive(false);
    return dim->gameObject();
}

// The first-time walkthrough over the HUD: a line of text above the buttons and a hand whose
// fingertip (the pivot) points; neither takes touches. The hand hangs upside down from its
// fingertip, so when it points at a purchase button it covers the button's top, not the price.
game::Tutorial* BuildTutorial(engine::GameObject* hud, engine::RectTransform* canvas, game::BuyToolButton* buy,
                              game::BuyToolButton* buyAB) {
    // Both buy buttons are passed in because the flying-TNT switch decides which of the two is
    // shown, and the walkthrough has to work with either.
    auto* tutorial = hud->AddComponent<game::Tutorial>();
    engine::Text* text = AddLabel(hud, "TutorialText", "", 58.0f);
    RectOf(text)->Place({0.5f, 0.0f}, {980.0f, 130.0f}, {0.0f, 640.0f});
    text->gameObject()->SetActive(false);
    engine::Image* hand = AddIcon(hud, "TutorialPointer", "hand");
    RectOf(hand)->Place({0.5f, 0.5f}, {170.0f, 170.0f});
    // Set after Place, which would put the pivot back at the centre. It marks the fingertip, 42%
    // across and 90% up the picture, so positioning the pointer positions the fingertip. Turned by
    // 180 degrees about that point, the 170-unit hand reaches 153 units above it and 17 below.
    RectOf(hand)->SetPivot({0.42f, 0.9f});
    hand->transform().SetLocalEulerAngles({0.0f, 0.0f, 180.0f});
    hand->gameObject()->SetActive(false);
    tutorial->tutorialText = text;
    tutorial->pointer = RectOf(hand);
    tutorial->buyToolButton = buy;
    tutorial->secondBuyToolButton = buyAB;
    tutorial->canvasRect = canvas;
    // The HUD must already carry its CanvasGroup when this runs, as it is looked up here and not
    // added.
    tutorial->pageGameplay = hud->GetComponent<engine::CanvasGroup>();
    return tutorial;
}

// The way to the village on the right edge: hidden in the first level; from the second on it
// glows with a pulsing hand until the village's own walkthrough is done (the tutorial decides).
void BuildVillageButton(engine::GameObject* hud, game::Tutorial& tutorial) {
    // The button is left active here; the tutorial receives it together with its glow and pointer.
    // Both are children of the button, so hiding the button hides them as well.
    engine::Button* button = uikit::AddIconButton(hud, "VillageButton", "house", uikit::ButtonKind::Primary);
    // Under the miners' badges and over the tutorial's line, at every screen size.
    uikit::RectOf(button)->Place({1.0f, 0.47f}, {160.0f, 160.0f}, {-30.0f, 0.0f});
    engine::Image* glow = uikit::AddIcon(button->gameObject(), "Highlight", "glow", uikit::theme::kGold);
    // Centred and 100 units larger than the button, so the glow reaches 50 units beyond it on all
    // sides.
    uikit::RectOf(glow)->Place({0.5f, 0.5f}, {260.0f, 260.0f});
    glow->gameObject()->SetActive(false);
    engine::Text* caption = uikit::AddLabel(button->gameObject(), "Label", "Village", uikit::theme::kTypeSmall);
    uikit::RectOf(caption)->Place({0.5f, 0.0f}, {180.0f, 44.0f}, {0.0f, -36.0f});
    // Beside the button, pointing at it from the left, clear of its caption.
    engine::Image* hand = uikit::AddIcon(button->gameObject(), "Pointer", "hand");
    uikit::RectOf(hand)->Place({0.0f, 0.5f}, {130.0f, 130.0f}, {-125.0f, 0.0f});
    // A quarter turn clockwise makes the upright finger point to the right, at the button.
    hand->transform().SetLocalEulerAngles({0.0f, 0.0f, -90.0f});
    hand->gameObject()->SetActive(false);
    auto* loader = button->gameObject()->AddComponent<framework::LoadVillageSceneButton_ABTest>();
    OnClick(button, loader, &framework::LoadVillageSceneButton_ABTest::LoadLevel);
    tutorial.openVillageButton = button->gameObject();
    tutorial.villageButtonBg = glow->gameObject();
    tutorial.villageButtonPointer = hand->gameObject();
}

// Above every page: a dimmed, touch-eating screen with the offline card and a spinner.
void BuildNoInternetPanel(engine::GameObject* root) {
    // The controller is put on the canvas root and not on the panel it controls, so it stays
    // active while the panel is hidden.
    auto* controller = root->AddComponent<game::NoInternetPanel>();
    engine::Image* dim = uikit::AddBackdrop(root, "NoInternetPanel");
    engine::Image* card = AddCard(dim->gameObject(), "Card");
    RectOf(card)->Place({0.5f, 0.5f}, {820.0f, 640.0f});
    engine::Image* icon = AddIcon(card->gameObject(), "Icon", "no_signal", theme::kGold);
    RectOf(icon)->Place({0.5f, 1.0f}, {170.0f, 170.0f}, {0.0f, -50.0f});
    engine::Text* title = AddLabel(card->gameObject(), "Title", "No internet connection", 58.0f);
    RectOf(title)->Place({0.5f, 1.0f}, {740.0f, 90.0f}, {0.0f, -240.0f});
    engine::Text* body = AddLabel(card->gameObject(), "Body", "Your miners wait for you.\nReconnect to keep digging!",
                                  theme::kTypeLabel, theme::kTextMuted, engine::FontFace::Regular);
    RectOf(body)->Place({0.5f, 1.0f}, {720.0f, 130.0f}, {0.0f, -340.0f});
    engine::Image* spinner = AddIcon(card->gameObject(), "Spinner", "spinner");
    // Placed by its bottom edge, turned about its centre.
    RectOf(spinner)->Place({0.5f, 0.0f}, {90.0f, 90.0f}, {0.0f, 40.0f});
    // Place left the pivot on the bottom edge, and spinning about that would swing the icon round
    // in a circle. With the pivot at the centre, the position has to rise by half the height, 40 +
    // 45 = 85, to keep the icon where it was.
    RectOf(spinner)->SetPivot({0.5f, 0.5f});
    RectOf(spinner)->SetAnchoredPosition({0.0f, 85.0f});
    auto* spin = spinner->gameObject()->AddComponent<uikit::RotatedObject>();
    spin->_rotationAxis = {0.0f, 0.0f, -1.0f};  // clockwise on screen
    spin->_speed = 240.0f;
    dim->gameObject()->SetActive(false);
    controller->_panelView = dim->gameObject();
}

}  // namespace

// Builds all the screens under one canvas and ties them to the world: the UIManger goes to the
// level manager and the boss page to the boss finish. Order matters within the HUD too, because
// the tutorial takes the buy buttons, the village button takes the tutorial, and the developer
// panel looks up what the earlier calls have named.
game::UIManger* BuildLevelScreens(LevelWorld& world) {
    engine::GameObject* root = engine::GameObject::Create("UI");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortOrder = 10;

    engine::GameObject* hud = PageObject(root, "HUD");
    hud->AddComponent<game::PageGameplay>();
    // The first child added to the HUD, so the miners' badges are drawn beneath the top bar and
    // the buttons.
    engine::RectTransform* badges = engine::CreateUiObject("ToolBadges", hud);
    badges->SetStretch();
    BuildTopBar(hud);
    auto* buy = BuildPurchaseButton<game::BuyToolButton>(hud, "BuyButton", "pickaxe", "New miner", 0);
    // The other layout of the buy button, shown instead with the flying-TNT switch on: its
    // pickaxe hops to draw the eye.
    auto* buyAB = BuildPurchaseButton<game::BuyToolButton>(hud, "BuyButtonAB", "pickaxe", "Buy miner", 0);
    // Depends on BuildPurchaseButton naming its picture "Icon".
    buyAB->gameObject()->FindChild("Icon")->AddComponent<game::RectJumpAnimation>()->jumpOffset = 14.0f;
    buy->gameObject()->AddComponent<game::ButtonsGroup_ABTest>()->abTestButtonsGroup = buyAB->gameObject();
    BuildPurchaseButton<game::SpeedUpgradeButton>(hud, "SpeedButton", "lightning", "Speed", 1);
    BuildPurchaseButton<game::EarningUpgradeButton>(hud, "EarningButton", "dollar", "Income", 2);
    BuildVillageButton(hud, *BuildTutorial(hud, RectOf(canvas), buy, buyAB));
    // The HUD keeps clear of notches and rounded corners.
    hud->AddComponent<game::SafeArea>();
    const HudPanels panels = BuildHudPanels(hud);

    // Drawn in this order: the HUD and the bonus page, the floating incomes over them, then the
    // modal pages and popups, which own the screen and cover the incomes.
    game::PageBonusLevel* bonus = BuildBonusPage(root);
    game::EarnedMoneyViewController* incomes = BuildEarnedMoney(root);
    game::PageBoss* boss = BuildBossPage(root);
    game::PageWin* win = BuildWinPage(root);
    // Takes the HUD and the world besides the root. The chests page is what comes back, for the
    // UIManger.
    game::PageChests* chests = BuildMetaScreens(root, hud, world);
    engine::GameObject* badgeTemplate = BuildBadgeTemplate(root);
    engine::GameObject* notice = BuildInterstitialNotice(root);
    BuildOfflineEarning(root);
    BuildNoInternetPanel(root);
    // Needs the finished HUD and its panels. Being built after the popups, its corner and column
    // are drawn above them.
    BuildDevelopPanel(root, hud, panels);
    BuildLevelMusic(root);

    // Last, so that it finds every page when it is created.
    auto* ui = root->AddComponent<game::UIManger>();
    ui->earnedMoneyViewController = incomes;
    ui->pageGameplay = hud->GetComponent<game::PageGameplay>();
    ui->pageBonusLevel = bonus;
    ui->pageBoss = boss;
    ui->pageWin = win;
    ui->pageChests = chests;
    // The pattern and the place for the badges are kept apart: the template hangs on the root,
    // while the container is the HUD's ToolBadges layer, so badges put there are hidden along with
    // the HUD.
    ui->toolUIViewTemplate = badgeTemplate;
    ui->toolsViewContainer = badges->gameObject();
    ui->InterstitialAdPopup = notice;
    // Switched off once its parts are built and linked; like the other pages, the HUD starts
    // closed.
    hud->SetActive(false);
    // Without a level manager the screens are still built and returned, just not linked to one.
    if (world.levelManager) world.levelManager->ui = ui;

    // Takes the boss page as well as the world, so it has to come after BuildBossPage.
    BuildBossFinish(world, boss);
    return ui;
}

}  // namespace content
