#include "content/screens/LevelScreens.h"

#include <array>
#include <cmath>

#include <glm/trigonometric.hpp>
#include <string>

#include "content/boss/BossContent.h"
#include "content/mining/LevelScene.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/pools/Pool.h"
#include "framework/scenes/SceneManager.h"
#include "game/liveops/ButtonTransparencyBasedOnAdAvailability.h"
#include "game/mining/LevelManager.h"
#include "game/screens/EarnedMoneyViewController.h"
#include "game/screens/HudViews.h"
#include "game/screens/NoInternetPanel.h"
#include "game/screens/PageBoss.h"
#include "game/screens/PageWin.h"
#include "game/screens/ToolUIView.h"
#include "game/screens/Tutorial.h"
#include "game/screens/UIManger.h"
#include "game/screens/UpgradeButton.h"
#include "uikit/EarnedCoinsPanel.h"
#include "uikit/FloatingText.h"
#include "uikit/RotatedObject.h"

namespace content {

namespace {

// Palette: white text with dark outlines over the scene; green buys, purple ad offers.
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kInk{0.10f, 0.08f, 0.14f, 1.0f};
constexpr glm::vec4 kPill{0.12f, 0.10f, 0.18f, 0.78f};
constexpr glm::vec4 kTrack{0.10f, 0.08f, 0.14f, 0.85f};
constexpr glm::vec4 kGold{1.0f, 0.82f, 0.22f, 1.0f};
constexpr glm::vec4 kGreen{0.24f, 0.72f, 0.33f, 1.0f};
constexpr glm::vec4 kPurple{0.55f, 0.32f, 0.85f, 1.0f};
constexpr glm::vec4 kDim{0.02f, 0.02f, 0.05f, 0.72f};
constexpr glm::vec4 kCard{0.20f, 0.17f, 0.28f, 0.96f};
constexpr glm::vec4 kClear{1.0f, 1.0f, 1.0f, 0.0f};

engine::RectTransform* Rect(engine::Component* c) { return c->gameObject()->GetComponent<engine::RectTransform>(); }

engine::Image* Img(engine::GameObject* parent, const std::string& name, const char* sprite, glm::vec4 colour) {
    engine::RectTransform* rect = engine::CreateUiObject(name, parent);
    auto* image = sprite ? rect->gameObject()->AddComponent<engine::Image>(sprite) : rect->gameObject()->AddComponent<engine::Image>();
    image->color = colour;
    return image;
}

engine::Image* Panel(engine::GameObject* parent, const std::string& name, glm::vec4 colour, float radius) {
    engine::Image* image = Img(parent, name, nullptr, colour);
    image->cornerRadius = radius;
    return image;
}

engine::Text* Label(engine::GameObject* parent, const std::string& name, const std::string& text, float size,
                    glm::vec4 colour = kWhite, engine::FontFace face = engine::FontFace::Bold) {
    engine::RectTransform* rect = engine::CreateUiObject(name, parent);
    auto* t = rect->gameObject()->AddComponent<engine::Text>(text);
    t->font = face;
    t->fontSize = size;
    t->color = colour;
    t->outlineWidth = size > 40.0f ? 3.0f : 2.0f;
    t->outlineColor = kInk;
    t->bestFit = true;
    t->minFontSize = size * 0.5f;
    rect->SetStretch();
    return t;
}

engine::Button* MakeButton(engine::Image* image) {
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->disabledColor = {0.55f, 0.55f, 0.58f, 0.9f};
    image->gameObject()->AddComponent<game::ButtonClickImpact>();
    return button;
}

// A label template and a pool of its copies on `owner`, drifting from `from` to `to` (canvas units
// from the owner's centre).
uikit::FloatingTextSpawner* AddFloatingTexts(engine::GameObject* owner, const std::string& name, glm::vec2 from,
                                            glm::vec2 to, float size) {
    engine::RectTransform* layer = engine::CreateUiObject(name, owner);
    layer->SetStretch();
    engine::Text* label = Label(layer->gameObject(), "Template", "+1", size);
    label->bestFit = false;
    Rect(label)->Place({0.5f, 0.5f}, {400.0f, size * 1.6f});
    label->gameObject()->AddComponent<uikit::FloatingText>()->text = label;
    label->gameObject()->SetActive(false);
    framework::Pool* pool = framework::Pool::Create(label->gameObject(), 4, "Pool", layer->gameObject());
    pool->gameObject()->AddComponent<engine::RectTransform>()->SetStretch();
    auto* spawner = layer->gameObject()->AddComponent<uikit::FloatingTextSpawner>();
    spawner->pool = pool;
    spawner->spawnAnchorPos = from;
    spawner->floatEndAnchorPos = to;
    spawner->randomMaxOffset = {30.0f, 10.0f};
    spawner->moveDuration = 0.9f;
    spawner->fadeDuration = 0.9f;
    return spawner;
}

// ---- HUD ---------------------------------------------------------------------------------------

void BuildTopBar(engine::GameObject* hud) {
    engine::RectTransform* bar = engine::CreateUiObject("TopBar", hud);
    bar->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    bar->SetPivot({0.5f, 1.0f});
    bar->SetSizeDelta({0.0f, 330.0f});
    bar->SetAnchoredPosition({0.0f, -40.0f});
    engine::GameObject* top = bar->gameObject();

    engine::Image* pill = Panel(top, "LevelPill", kPill, 44.0f);
    Rect(pill)->Place({0.5f, 1.0f}, {380.0f, 96.0f}, {0.0f, 0.0f});
    pill->raycastTarget = false;
    engine::Text* level = Label(pill->gameObject(), "LevelText", "Level 1", 58.0f);
    level->gameObject()->AddComponent<game::LevelNumberView>()->format = "Level {0}";

    engine::Image* track = Panel(top, "ProgressBar", kTrack, 18.0f);
    Rect(track)->Place({0.5f, 1.0f}, {520.0f, 36.0f}, {0.0f, -116.0f});
    track->raycastTarget = false;
    engine::Image* fill = Panel(track->gameObject(), "Fill", kGold, 14.0f);
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    fill->raycastTarget = false;
    Rect(fill)->SetStretch({5.0f, 5.0f, 5.0f, 5.0f});
    track->gameObject()->AddComponent<game::ProgressBarView>()->fillImage = fill;

    engine::Image* money = Panel(top, "Money", kPill, 40.0f);
    Rect(money)->Place({1.0f, 1.0f}, {300.0f, 84.0f}, {-30.0f, 0.0f});
    money->raycastTarget = false;
    engine::Image* coin = Img(money->gameObject(), "Coin", "coin", kWhite);
    Rect(coin)->Place({0.0f, 0.5f}, {76.0f, 76.0f}, {6.0f, 0.0f});
    coin->raycastTarget = false;
    engine::Text* moneyText = Label(money->gameObject(), "MoneyText", "0", 54.0f);
    moneyText->alignment = engine::TextAlign::Right;
    Rect(moneyText)->SetStretch({90.0f, 0.0f, 22.0f, 0.0f});
    moneyText->gameObject()->AddComponent<game::MoneyView>()->floatingTextSpawner =
        AddFloatingTexts(money->gameObject(), "MoneyChanges", {-250.0f, 0.0f}, {-250.0f, -90.0f}, 46.0f);

    engine::Image* blocks = Panel(top, "Blocks", kPill, 34.0f);
    Rect(blocks)->Place({1.0f, 1.0f}, {240.0f, 68.0f}, {-30.0f, -100.0f});
    blocks->raycastTarget = false;
    engine::Image* cube = Panel(blocks->gameObject(), "Cube", {0.70f, 0.50f, 0.30f, 1.0f}, 8.0f);
    Rect(cube)->Place({0.0f, 0.5f}, {46.0f, 46.0f}, {14.0f, 0.0f});
    cube->raycastTarget = false;
    engine::Text* blocksText = Label(blocks->gameObject(), "BlocksText", "0", 44.0f);
    blocksText->alignment = engine::TextAlign::Right;
    Rect(blocksText)->SetStretch({70.0f, 0.0f, 20.0f, 0.0f});
    blocksText->gameObject()->AddComponent<game::BlocksCountView>();

    engine::RectTransform* keys = engine::CreateUiObject("Keys", top);
    keys->Place({1.0f, 1.0f}, {240.0f, 70.0f}, {-30.0f, -186.0f});
    for (int i = 0; i < 3; ++i) {
        engine::Image* key = Img(keys->gameObject(), "Key" + std::to_string(i + 1), "key", kWhite);
        Rect(key)->Place({0.0f, 0.5f}, {70.0f, 70.0f}, {10.0f + 80.0f * static_cast<float>(i), 0.0f});
        key->raycastTarget = false;
    }
    keys->gameObject()->AddComponent<game::KeysCountDisplay>();
}

// The purchase row stands above the banner strip at the bottom of the screen (150 units high).
constexpr float kPurchaseRowBottom = 175.0f;

template <class T>
T* BuildPurchaseButton(engine::GameObject* hud, const char* name, const char* icon, const char* caption, int index) {
    engine::Image* back = Panel(hud, name, kGreen, 40.0f);
    Rect(back)->Place({0.5f, 0.0f}, {320.0f, 260.0f}, {-340.0f + 340.0f * static_cast<float>(index), kPurchaseRowBottom});
    MakeButton(back);
    engine::GameObject* b = back->gameObject();
    engine::Text* level = Label(b, "Level", "lvl. 1", 40.0f);
    Rect(level)->Place({0.5f, 1.0f}, {280.0f, 56.0f}, {0.0f, -12.0f});
    engine::Image* picture = Img(b, "Icon", icon, kWhite);
    Rect(picture)->Place({0.5f, 0.5f}, {100.0f, 100.0f}, {0.0f, 22.0f});
    picture->raycastTarget = false;
    engine::Text* title = Label(b, "Caption", caption, 32.0f, kWhite, engine::FontFace::Regular);
    Rect(title)->Place({0.5f, 0.5f}, {290.0f, 44.0f}, {0.0f, -44.0f});
    engine::Image* coin = Img(b, "Coin", "coin", kWhite);
    Rect(coin)->Place({0.5f, 0.0f}, {58.0f, 58.0f}, {-70.0f, 14.0f});
    coin->raycastTarget = false;
    engine::Text* price = Label(b, "Price", "0", 50.0f);
    price->alignment = engine::TextAlign::Left;
    Rect(price)->Place({0.5f, 0.0f}, {170.0f, 66.0f}, {50.0f, 10.0f});
    engine::Image* ad = Img(b, "AdBadge", "ad_badge", kWhite);
    Rect(ad)->Place({0.5f, 0.0f}, {120.0f, 75.0f}, {0.0f, 10.0f});
    ad->raycastTarget = false;
    ad->gameObject()->SetActive(false);

    auto* upgrade = b->AddComponent<T>();
    upgrade->moneyIcon = coin;
    upgrade->costDisplay = price;
    upgrade->lvlDisplay = level;
    upgrade->adIcon = ad->gameObject();
    upgrade->floatingTextSpawner = AddFloatingTexts(b, "PlusOne", {0.0f, 120.0f}, {0.0f, 240.0f}, 60.0f);
    return upgrade;
}

engine::GameObject* BuildBadgeTemplate(engine::GameObject* root) {
    engine::RectTransform* rect = engine::CreateUiObject("ToolBadgeTemplate", root);
    rect->SetSize({180.0f, 150.0f});
    engine::GameObject* badge = rect->gameObject();
    auto* display = badge->AddComponent<game::AboveTargetDisplay>();
    display->offset = {0.0f, 2.1f, 0.0f};

    engine::Text* level = Label(badge, "Level", "Lvl 1", 40.0f);
    level->bestFit = false;
    Rect(level)->Place({0.5f, 0.0f}, {180.0f, 56.0f});

    engine::Image* upgrade = Img(badge, "UpgradeButton", "circle", kPurple);
    Rect(upgrade)->Place({0.5f, 0.0f}, {70.0f, 70.0f}, {0.0f, 64.0f});
    auto* button = MakeButton(upgrade);
    engine::Image* timer = Img(upgrade->gameObject(), "Timer", "ring", kGold);
    timer->type = engine::Image::Type::Filled;
    timer->fillMethod = engine::FillMethod::Radial360;
    timer->fillOrigin = 2;
    timer->raycastTarget = false;
    Rect(timer)->SetStretch({-6.0f, -6.0f, -6.0f, -6.0f});
    engine::Image* arrow = Img(upgrade->gameObject(), "Arrow", "arrow", kWhite);
    Rect(arrow)->SetStretch({14.0f, 14.0f, 14.0f, 14.0f});
    arrow->raycastTarget = false;
    engine::Image* ad = Img(upgrade->gameObject(), "AdBadge", "ad_badge", kWhite);
    Rect(ad)->Place({1.0f, 1.0f}, {40.0f, 25.0f}, {8.0f, 8.0f});
    ad->raycastTarget = false;

    auto* view = badge->AddComponent<game::ToolUIView>();
    view->levelView = level;
    view->upgradeButton = button;
    view->upgradeButtonTimerFill = timer;
    badge->SetActive(false);
    return badge;
}

void BuildEarnedMoney(engine::GameObject* root, game::UIManger& ui) {
    engine::RectTransform* layer = engine::CreateUiObject("EarnedMoney", root);
    layer->SetStretch();
    engine::GameObject* object = layer->gameObject();
    for (int i = 0; i < 8; ++i) {
        engine::RectTransform* viewRect = engine::CreateUiObject("Income" + std::to_string(i + 1), object);
        viewRect->SetSize({320.0f, 90.0f});
        engine::Text* text = Label(viewRect->gameObject(), "Text", "$0", 60.0f, kGold);
        text->bestFit = false;
        Rect(text)->Place({0.5f, 0.5f}, {320.0f, 90.0f});
        auto* view = viewRect->gameObject()->AddComponent<game::EarnedMoneyView>();
        view->textDisplay = text;
        viewRect->gameObject()->SetActive(false);
    }
    for (int i = 0; i < 10; ++i) {
        engine::Image* coin = Img(object, "FlyingCoin" + std::to_string(i + 1), "coin", kWhite);
        Rect(coin)->Place({0.5f, 0.5f}, {72.0f, 72.0f});
        coin->raycastTarget = false;
        coin->gameObject()->AddComponent<game::MoneySpriteView>();
        coin->gameObject()->SetActive(false);
    }
    engine::RectTransform* target = engine::CreateUiObject("MoneyMovePoint", object);
    target->Place({0.5f, 0.5f}, {10.0f, 10.0f}, {330.0f, 880.0f});
    auto* controller = object->AddComponent<game::EarnedMoneyViewController>();
    controller->moneyMovePoint = target;
    ui.earnedMoneyViewController = controller;
}

// ---- Pages -------------------------------------------------------------------------------------

engine::GameObject* PageObject(engine::GameObject* root, const char* name) {
    engine::RectTransform* rect = engine::CreateUiObject(name, root);
    rect->SetStretch();
    rect->gameObject()->AddComponent<engine::CanvasGroup>();
    return rect->gameObject();
}

game::PageBoss* BuildBossPage(engine::GameObject* root) {
    engine::GameObject* page = PageObject(root, "BossPage");
    engine::Image* area = Img(page, "TapArea", nullptr, kClear);
    Rect(area)->SetStretch();
    auto* tapButton = area->gameObject()->AddComponent<engine::Button>();
    tapButton->transition = engine::Selectable::Transition::None;

    engine::Text* title = Label(page, "Title", "Tap to throw the boss!", 64.0f);
    Rect(title)->Place({0.5f, 1.0f}, {960.0f, 110.0f}, {0.0f, -240.0f});
    engine::Image* bar = Panel(page, "StrengthBar", kTrack, 26.0f);
    Rect(bar)->Place({0.5f, 0.0f}, {760.0f, 64.0f}, {0.0f, 420.0f});
    bar->raycastTarget = false;
    engine::Image* fill = Panel(bar->gameObject(), "Fill", {0.95f, 0.35f, 0.25f, 1.0f}, 20.0f);
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    fill->raycastTarget = false;
    Rect(fill)->SetStretch({6.0f, 6.0f, 6.0f, 6.0f});
    engine::Image* hand = Img(page, "TapImage", "hand", kWhite);
    Rect(hand)->Place({0.5f, 0.0f}, {220.0f, 220.0f}, {0.0f, 540.0f});
    hand->raycastTarget = false;

    auto* boss = page->AddComponent<game::PageBoss>();
    boss->hitStrengthFill = fill;
    boss->tapImage = hand;
    engine::Ref<game::PageBoss> ref(boss);
    tapButton->onClick.Add([ref] {
        if (game::PageBoss* p = ref.Get()) p->Tap();
    });
    page->SetActive(false);
    return boss;
}

game::PageBonusLevel* BuildBonusPage(engine::GameObject* root) {
    engine::GameObject* page = PageObject(root, "BonusPage");
    engine::Text* banner = Label(page, "Title", "BONUS LEVEL", 84.0f, kGold);
    Rect(banner)->Place({0.5f, 1.0f}, {960.0f, 130.0f}, {0.0f, -200.0f});
    engine::Text* timerText = Label(page, "Timer", "30", 110.0f);
    Rect(timerText)->Place({0.5f, 1.0f}, {300.0f, 150.0f}, {0.0f, -340.0f});
    auto* timer = timerText->gameObject()->AddComponent<game::Timer>();
    timer->timerDisplay = timerText;

    engine::Image* start = Panel(page, "StartButton", kGreen, 50.0f);
    Rect(start)->Place({0.5f, 0.0f}, {640.0f, 170.0f}, {0.0f, 300.0f});
    auto* startButton = MakeButton(start);
    Label(start->gameObject(), "Label", "Start digging", 62.0f);
    engine::Text* prompt = Label(page, "TapToStart", "Dig as much as you can in 30 seconds!", 52.0f);
    Rect(prompt)->Place({0.5f, 0.0f}, {960.0f, 100.0f}, {0.0f, 520.0f});
    engine::Text* hint = Label(page, "TapHint", "Tap fast!", 80.0f, kGold);
    Rect(hint)->Place({0.5f, 0.5f}, {800.0f, 140.0f}, {0.0f, -300.0f});
    hint->gameObject()->SetActive(false);

    auto* bonus = page->AddComponent<game::PageBonusLevel>();
    bonus->startDiggingButton = startButton;
    bonus->tapToStartDisplay = prompt;
    bonus->tapDisplay = hint;
    bonus->timer = timer;
    page->SetActive(false);
    return bonus;
}

engine::CanvasGroup* GroupOf(engine::Component* c) { return c->gameObject()->AddComponent<engine::CanvasGroup>(); }

game::AdWheel* BuildWheel(engine::GameObject* parent) {
    engine::RectTransform* rect = engine::CreateUiObject("Wheel", parent);
    rect->Place({0.5f, 1.0f}, {760.0f, 400.0f}, {0.0f, -30.0f});
    engine::GameObject* wheel = rect->gameObject();
    // Sectors by their angle range, from the positive-angle (left) edge to the negative one.
    struct Sector {
        float from, to;
        glm::vec4 colour;
        const char* label;
    };
    constexpr std::array<Sector, 5> kSectors{{
        {52.0f, 87.0f, {0.90f, 0.28f, 0.25f, 1.0f}, "2x"},
        {17.3f, 52.0f, {0.98f, 0.58f, 0.18f, 1.0f}, "2.5x"},
        {-17.3f, 17.3f, {0.30f, 0.78f, 0.32f, 1.0f}, "3x"},
        {-52.0f, -17.3f, {0.98f, 0.58f, 0.18f, 1.0f}, "2.5x"},
        {-87.0f, -52.0f, {0.90f, 0.28f, 0.25f, 1.0f}, "2x"},
    }};
    auto* adWheel = wheel->AddComponent<game::AdWheel>();
    for (std::size_t i = 0; i < kSectors.size(); ++i) {
        const Sector& s = kSectors[i];
        engine::Image* segment = Img(wheel, "Segment" + std::to_string(i + 1), "circle", s.colour);
        segment->type = engine::Image::Type::Filled;
        segment->fillMethod = engine::FillMethod::Radial360;
        segment->fillOrigin = 2;  // from the top, clockwise
        segment->fillClockwise = true;
        segment->SetFillAmount((s.to - s.from) / 360.0f);
        segment->raycastTarget = false;
        // Centred on the hub, so turning it about its pivot turns the sector about the hub.
        engine::RectTransform* segmentRect = Rect(segment);
        segmentRect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
        segmentRect->SetPivot({0.5f, 0.5f});
        segmentRect->SetSizeDelta({720.0f, 720.0f});
        segmentRect->SetAnchoredPosition({0.0f, 0.0f});
        segment->transform().SetLocalEulerAngles({0.0f, 0.0f, s.to});
        adWheel->segments[i] = segment;
        engine::Text* label = Label(wheel, "Label" + std::to_string(i + 1), s.label, 44.0f);
        const float mid = glm::radians(0.5f * (s.from + s.to));
        Rect(label)->Place({0.5f, 0.0f}, {130.0f, 60.0f}, {-std::sin(mid) * 270.0f, std::cos(mid) * 270.0f});
    }
    engine::Image* pointer = Panel(wheel, "Pointer", kWhite, 8.0f);
    engine::RectTransform* pointerRect = Rect(pointer);
    pointerRect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
    pointerRect->SetPivot({0.5f, 0.0f});
    pointerRect->SetSizeDelta({18.0f, 360.0f});
    pointerRect->SetAnchoredPosition({0.0f, 0.0f});
    pointer->raycastTarget = false;
    engine::Image* hub = Img(wheel, "Hub", "circle", kInk);
    Rect(hub)->Place({0.5f, 0.0f}, {70.0f, 70.0f}, {0.0f, -35.0f});
    hub->raycastTarget = false;
    adWheel->pointer = pointerRect;
    return adWheel;
}

game::PageWin* BuildWinPage(engine::GameObject* root) {
    engine::GameObject* page = PageObject(root, "WinPage");
    Rect(Img(page, "Dim", nullptr, kDim))->SetStretch();
    engine::Image* card = Panel(page, "Panel", kCard, 48.0f);
    Rect(card)->Place({0.5f, 0.5f}, {980.0f, 1500.0f});
    engine::GameObject* panel = card->gameObject();

    engine::Text* title = Label(panel, "Title", "LEVEL COMPLETE!", 84.0f, kGold);
    Rect(title)->Place({0.5f, 1.0f}, {900.0f, 130.0f}, {0.0f, -40.0f});
    engine::Image* earnedCoin = Img(panel, "EarnedCoin", "coin", kWhite);
    Rect(earnedCoin)->Place({0.5f, 1.0f}, {80.0f, 80.0f}, {-120.0f, -190.0f});
    earnedCoin->raycastTarget = false;
    engine::Text* earned = Label(panel, "Earned", "0", 72.0f);
    earned->alignment = engine::TextAlign::Left;
    Rect(earned)->Place({0.5f, 1.0f}, {300.0f, 100.0f}, {90.0f, -180.0f});

    // The wheel panel: the wheel, its live multiplier and the rewarded claim.
    engine::RectTransform* wheelRect = engine::CreateUiObject("WheelPanel", panel);
    wheelRect->Place({0.5f, 1.0f}, {940.0f, 820.0f}, {0.0f, -300.0f});
    engine::GameObject* wheelPanel = wheelRect->gameObject();
    auto* wheelGroup = wheelPanel->AddComponent<engine::CanvasGroup>();
    game::AdWheel* wheel = BuildWheel(wheelPanel);
    engine::Text* live = Label(wheelPanel, "WheelMultiplier", "2x", 90.0f, kGold);
    Rect(live)->Place({0.5f, 1.0f}, {400.0f, 120.0f}, {0.0f, -450.0f});
    engine::Image* rewarded = Panel(wheelPanel, "ClaimWithRewardButton", kGreen, 50.0f);
    Rect(rewarded)->Place({0.5f, 0.0f}, {680.0f, 170.0f}, {0.0f, 40.0f});
    auto* rewardedButton = MakeButton(rewarded);
    engine::Text* rewardedLabel = Label(rewarded->gameObject(), "Label", "CLAIM MORE", 60.0f);
    Rect(rewardedLabel)->SetStretch({140.0f, 0.0f, 30.0f, 0.0f});
    engine::Image* adBadge = Img(rewarded->gameObject(), "AdBadge", "ad_badge", kWhite);
    Rect(adBadge)->Place({0.0f, 0.5f}, {120.0f, 75.0f}, {30.0f, 0.0f});
    adBadge->raycastTarget = false;

    // The result rows that pop in after the claim.
    engine::RectTransform* bossRow = engine::CreateUiObject("BossMultiplierRow", panel);
    bossRow->Place({0.5f, 1.0f}, {800.0f, 100.0f}, {0.0f, -420.0f});
    Label(bossRow->gameObject(), "Caption", "Boss multiplier", 50.0f, kWhite, engine::FontFace::Regular)->alignment =
        engine::TextAlign::Left;
    engine::Text* bossValue = Label(bossRow->gameObject(), "Value", "1x", 60.0f, kGold);
    bossValue->alignment = engine::TextAlign::Right;
    engine::RectTransform* rewardRow = engine::CreateUiObject("RewardMultiplierRow", panel);
    rewardRow->Place({0.5f, 1.0f}, {800.0f, 100.0f}, {0.0f, -540.0f});
    Label(rewardRow->gameObject(), "Caption", "Reward multiplier", 50.0f, kWhite, engine::FontFace::Regular)->alignment =
        engine::TextAlign::Left;
    engine::Text* rewardValue = Label(rewardRow->gameObject(), "Value", "1x", 60.0f, kGold);
    rewardValue->alignment = engine::TextAlign::Right;
    engine::Image* coins = Panel(panel, "EarnedCoinsPanel", kPill, 40.0f);
    Rect(coins)->Place({0.5f, 1.0f}, {600.0f, 140.0f}, {0.0f, -680.0f});
    engine::Image* coinIcon = Img(coins->gameObject(), "Coin", "coin", kWhite);
    Rect(coinIcon)->Place({0.0f, 0.5f}, {100.0f, 100.0f}, {24.0f, 0.0f});
    engine::Text* coinsValue = Label(coins->gameObject(), "Value", "0", 80.0f, kGold);
    Rect(coinsValue)->SetStretch({130.0f, 0.0f, 20.0f, 0.0f});
    auto* coinsPanel = coins->gameObject()->AddComponent<uikit::EarnedCoinsPanel>();
    coinsPanel->_txtValue = coinsValue;
    coinsPanel->_updateDuration = 1.0f;
    coinsPanel->numberFormat = [](int n) { return game::LevelManager::GetNumberAbbreviations(n); };

    engine::Image* plain = Panel(panel, "ClaimButton", glm::vec4(1.0f, 1.0f, 1.0f, 0.12f), 36.0f);
    Rect(plain)->Place({0.5f, 0.0f}, {420.0f, 110.0f}, {0.0f, 230.0f});
    auto* plainButton = MakeButton(plain);
    Label(plain->gameObject(), "Label", "No, thanks", 46.0f, kWhite, engine::FontFace::Regular);

    engine::Image* next = Panel(panel, "NextButton", kGreen, 50.0f);
    Rect(next)->Place({0.5f, 0.0f}, {680.0f, 170.0f}, {0.0f, 60.0f});
    auto* nextButton = MakeButton(next);
    Label(next->gameObject(), "Label", "NEXT LEVEL", 64.0f);
    auto* loader = next->gameObject()->AddComponent<framework::LoadSceneButton>();
    loader->sceneLoad = framework::SceneName::Level;

    auto* win = page->AddComponent<game::PageWin>();
    win->earnedCoinsPanel = coinsPanel;
    win->bossMultiplierView = bossRow->gameObject();
    win->rewardMultiplierView = rewardRow->gameObject();
    win->bossMultiplierDisplay = bossValue;
    win->rewardMultiplierDisplay = rewardValue;
    win->nextButton = GroupOf(next);
    win->claimButton = GroupOf(plain);
    win->claimWithRewardButton = GroupOf(rewarded);
    rewarded->gameObject()->AddComponent<game::ButtonTransparencyBasedOnAdAvailability>();  // dim until an ad loaded
    win->adWheel = wheel;
    win->wheelPanel = wheelGroup;
    win->wheelMultiplierDisplay = live;
    win->earnedText = earned;

    engine::Ref<game::PageWin> ref(win);
    plainButton->onClick.Add([ref] {
        if (game::PageWin* p = ref.Get()) p->ClaimReward();
    });
    rewardedButton->onClick.Add([ref] {
        if (game::PageWin* p = ref.Get()) p->ClaimRewardWithMultiplier();
    });
    engine::Ref<framework::LoadSceneButton> loaderRef(loader);
    nextButton->onClick.Add([loaderRef] {
        if (framework::LoadSceneButton* l = loaderRef.Get()) l->LoadLevel();
    });
    plain->gameObject()->SetActive(false);
    next->gameObject()->SetActive(false);
    page->SetActive(false);
    return win;
}

engine::GameObject* BuildInterstitialNotice(engine::GameObject* root) {
    engine::Image* dim = Img(root, "InterstitialNotice", nullptr, kDim);
    Rect(dim)->SetStretch();
    engine::Image* card = Panel(dim->gameObject(), "Card", kCard, 40.0f);
    Rect(card)->Place({0.5f, 0.5f}, {760.0f, 260.0f});
    Label(card->gameObject(), "Label", "Advertisement coming up...", 54.0f);
    dim->gameObject()->SetActive(false);
    return dim->gameObject();
}

// The first-time walkthrough over the HUD: a line of text above the buttons and a hand whose
// fingertip (the pivot) points; neither takes touches.
void BuildTutorial(engine::GameObject* hud, engine::RectTransform* canvas, game::BuyToolButton* buy) {
    auto* tutorial = hud->AddComponent<game::Tutorial>();
    engine::Text* text = Label(hud, "TutorialText", "", 58.0f);
    Rect(text)->Place({0.5f, 0.0f}, {980.0f, 130.0f}, {0.0f, 470.0f});
    text->raycastTarget = false;
    text->gameObject()->SetActive(false);
    engine::Image* hand = Img(hud, "TutorialPointer", "hand", kWhite);
    Rect(hand)->Place({0.5f, 0.5f}, {170.0f, 170.0f});
    Rect(hand)->SetPivot({0.42f, 0.9f});
    hand->raycastTarget = false;
    hand->gameObject()->SetActive(false);
    tutorial->tutorialText = text;
    tutorial->pointer = Rect(hand);
    tutorial->buyToolButton = buy;
    tutorial->canvasRect = canvas;
    tutorial->pageGameplay = hud->GetComponent<engine::CanvasGroup>();
}

// Above every page: a dimmed, touch-eating screen with the offline card and a spinner.
void BuildNoInternetPanel(engine::GameObject* root) {
    auto* controller = root->AddComponent<game::NoInternetPanel>();
    engine::Image* dim = Img(root, "NoInternetPanel", nullptr, kDim);
    Rect(dim)->SetStretch();
    engine::Image* card = Panel(dim->gameObject(), "Card", kCard, 40.0f);
    Rect(card)->Place({0.5f, 0.5f}, {820.0f, 640.0f});
    engine::Image* icon = Img(card->gameObject(), "Icon", "no_signal", kGold);
    Rect(icon)->Place({0.5f, 1.0f}, {170.0f, 170.0f}, {0.0f, -50.0f});
    engine::Text* title = Label(card->gameObject(), "Title", "No internet connection", 58.0f);
    Rect(title)->Place({0.5f, 1.0f}, {740.0f, 90.0f}, {0.0f, -240.0f});
    engine::Text* body = Label(card->gameObject(), "Body", "Your miners wait for you.\nReconnect to keep digging!", 40.0f,
                               kWhite, engine::FontFace::Regular);
    Rect(body)->Place({0.5f, 1.0f}, {720.0f, 130.0f}, {0.0f, -340.0f});
    engine::Image* spinner = Img(card->gameObject(), "Spinner", "spinner", kWhite);
    Rect(spinner)->Place({0.5f, 0.0f}, {90.0f, 90.0f}, {0.0f, 40.0f});
    spinner->raycastTarget = false;
    auto* spin = spinner->gameObject()->AddComponent<uikit::RotatedObject>();
    spin->_rotationAxis = {0.0f, 0.0f, -1.0f};  // clockwise on screen
    spin->_speed = 240.0f;
    dim->gameObject()->SetActive(false);
    controller->_panelView = dim->gameObject();
}

}  // namespace

game::UIManger* BuildLevelScreens(LevelWorld& world) {
    engine::GameObject* root = engine::GameObject::Create("UI");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortOrder = 10;

    engine::GameObject* hud = PageObject(root, "HUD");
    hud->AddComponent<game::PageGameplay>();
    engine::RectTransform* badges = engine::CreateUiObject("ToolBadges", hud);
    badges->SetStretch();
    BuildTopBar(hud);
    auto* buy = BuildPurchaseButton<game::BuyToolButton>(hud, "BuyButton", "pickaxe", "New miner", 0);
    BuildPurchaseButton<game::SpeedUpgradeButton>(hud, "SpeedButton", "lightning", "Speed", 1);
    BuildPurchaseButton<game::EarningUpgradeButton>(hud, "EarningButton", "dollar", "Income", 2);
    BuildTutorial(hud, Rect(canvas), buy);

    game::PageBonusLevel* bonus = BuildBonusPage(root);
    game::PageBoss* boss = BuildBossPage(root);
    game::PageWin* win = BuildWinPage(root);
    engine::GameObject* badgeTemplate = BuildBadgeTemplate(root);
    engine::GameObject* notice = BuildInterstitialNotice(root);
    BuildNoInternetPanel(root);

    auto* ui = root->AddComponent<game::UIManger>();
    BuildEarnedMoney(root, *ui);
    ui->pageGameplay = hud->GetComponent<game::PageGameplay>();
    ui->pageBonusLevel = bonus;
    ui->pageBoss = boss;
    ui->pageWin = win;
    ui->toolUIViewTemplate = badgeTemplate;
    ui->toolsViewContainer = badges->gameObject();
    ui->InterstitialAdPopup = notice;
    hud->SetActive(false);
    if (world.levelManager) world.levelManager->ui = ui;

    BuildBossFinish(world, boss);
    return ui;
}

}  // namespace content
