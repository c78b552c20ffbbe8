/*
 * Builds the parts that surround the mining level's main screens as trees of UI objects and hooks
 * their buttons to components. BuildBoost and BuildSwitch are templates, so one layout serves
 * several component types. BuildHudPanels returns the objects it made; BuildDevelopPanel takes
 * that result and finds the rest of the HUD by child name, so the HUD has to be complete before it
 * is called. The offline popup and the developer column are switched off before their builders
 * return, while the object holding their controlling component stays active.
 */
#include "content/screens/LevelPanels.h"

#include <functional>
#include <string>

#include "content/audio/SoundSynth.h"
#include "content/screens/ScreenParts.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/audio/BackgroundMusic.h"
#include "game/liveops/ButtonTransparencyBasedOnAdAvailability.h"
#include "game/mining/DeveloperSettings.h"
#include "game/screens/DevelopPanel.h"
#include "game/screens/EffectPanel.h"
#include "game/screens/HudViews.h"
#include "game/screens/PageOfflineEarning.h"
#include "uikit/ImageSpriteToggle.h"
#include "uikit/SettingsPanel.h"
#include "uikit/SettingsToggleButton.h"
#include "uikit/Theme.h"
#include "uikit/Widgets.h"

namespace content {

namespace {

using uikit::AddBadge;
using uikit::AddButton;
using uikit::AddIcon;
using uikit::AddLabel;
using uikit::ButtonKind;
using uikit::RectOf;
namespace theme = uikit::theme;

// ---- Boosts ------------------------------------------------------------------------------------

struct BoostLook {
    // Names the panel object and, with "Active" appended, its countdown badge. BuildDevelopPanel
    // puts that second name together again to find the badge, so the suffix has to match in both
    // places.
    const char* name;
    const char* icon;
    const char* caption;
    float top;  // canvas units from the top of the screen
};

// Used for the panel, its button and the step between the two panels: the second one starts at 150
// + 180 + 16 = 346 units from the top, 16 below the end of the first.
constexpr float kBoostHeight = 180.0f;

// Panel has to be a kind of game::EffectPanel, since the click is bound to
// EffectPanel::TryAddSeconds, and it must have the fields filled in at the end. The badge is made
// a child of the HUD and not of the panel, so moving or hiding the panel leaves it in place.
template <class Panel>
engine::GameObject* BuildBoost(engine::GameObject* hud, const BoostLook& look) {
    // The panel slides between anchored x 0 (in) and -500 (out) at the left edge.
    engine::RectTransform* rect = engine::CreateUiObject(look.name, hud);
    // Placed by its top-left corner with y running upwards, hence the minus: a top of 150 becomes
    // -150.
    rect->Place({0.0f, 1.0f}, {250.0f, kBoostHeight}, {0.0f, -look.top});
    engine::GameObject* object = rect->gameObject();

    // Rows from the bottom, each clear of the next: the AD badge, the caption, then the icon and
    // the factor side by side.
    engine::Button* button = AddButton(object, "Button", ButtonKind::Offer);
    RectOf(button)->Place({0.0f, 1.0f}, {220.0f, kBoostHeight}, {22.0f, 0.0f});
    WithClick(button);
    engine::GameObject* b = button->gameObject();
    engine::Image* icon = AddIcon(b, "Icon", look.icon);
    icon->preserveAspect = true;
    // Measured up from the button's bottom, the AD badge takes 16 to 54, the caption 58 to 100 and
    // the icon 102 to 168 of the 180 units. Across, the icon ends at 84 and the factor starts at
    // 220 - 12 - 112 = 96, so a larger icon or factor soon makes them touch.
    RectOf(icon)->Place({0.0f, 1.0f}, {66.0f, 66.0f}, {18.0f, -12.0f});
    engine::Text* factor = AddLabel(b, "Factor", "2x", 58.0f, theme::kGold);
    RectOf(factor)->Place({1.0f, 1.0f}, {112.0f, 70.0f}, {-12.0f, -10.0f});
    engine::Text* caption = AddLabel(b, "Caption", look.caption, 34.0f, theme::kText, engine::FontFace::Regular);
    RectOf(caption)->Place({0.5f, 0.0f}, {200.0f, 42.0f}, {0.0f, 58.0f});
    engine::Image* ad = AddBadge(b, "AdBadge", "AD", theme::kOfferLip);
    RectOf(ad)->Place({0.5f, 0.0f}, {90.0f, 38.0f}, {0.0f, 16.0f});
    b->AddComponent<engine::CanvasGroup>();
    b->AddComponent<game::ButtonTransparencyBasedOnAdAvailability>();  // dim until an ad loaded

    // The running boost's badge stays on screen where the panel was.
    engine::Image* badge = uikit::AddPill(hud, std::string(look.name) + "Active");
    engine::RectTransform* badgeRect = RectOf(badge);
    badgeRect->Place({0.0f, 1.0f}, {236.0f, 96.0f}, {22.0f, -look.top - 20.0f});
    CentrePivot(badgeRect);
    engine::Image* badgeIcon = AddIcon(badge->gameObject(), "Icon", look.icon);
    badgeIcon->preserveAspect = true;
    RectOf(badgeIcon)->Place({0.0f, 0.5f}, {70.0f, 70.0f}, {12.0f, 0.0f});
    engine::Text* timer = AddLabel(badge->gameObject(), "Timer", "05:00", theme::kTypeValue, theme::kGold);
    // Starts at 88, just past the icon, which ends at 12 + 70 = 82.
    RectOf(timer)->SetStretch({88.0f, 0.0f, 14.0f, 0.0f});
    badge->gameObject()->SetActive(false);

    // The component comes last because it is handed objects built above: the button, the badge and
    // the badge's timer text.
    auto* panel = object->AddComponent<Panel>();
    panel->addSecondsButton = button;
    panel->activePanel = badge->gameObject();
    panel->timerDisplay = timer;
    panel->animation = RectOf(button);
    OnClick<game::EffectPanel>(button, panel, &game::EffectPanel::TryAddSeconds);
    return object;
}

// ---- Settings ----------------------------------------------------------------------------------

// A round switch in the row: the circle, and on it the icon that is the toggle.
template <class Switch>
Switch* BuildSwitch(engine::GameObject* row, const char* name, const char* onSprite, const char* offSprite) {
    // The circle is the background and gives the layout its size. The Toggle, the sprite swap and
    // Switch all go on the icon inside it, and Switch is returned so that the caller can set what
    // it controls.
    engine::Image* circle = uikit::AddShape(row, name, theme::kSecondary, 1000.0f);
    auto* element = circle->gameObject()->AddComponent<engine::LayoutElement>();
    // Three of these fill the row exactly: 3 × 110 + 2 × 20 spacing + 2 × 20 padding = 410 wide,
    // and 110 + 2 × 10 = 130 high. With another size or a fourth switch, the row's size in
    // BuildHudPanels must follow.
    element->preferredWidth = element->preferredHeight = 110.0f;
    engine::Image* icon = AddIcon(circle->gameObject(), "Toggle", onSprite);
    icon->preserveAspect = true;
    // The toggle sits on the icon and not on the circle, so the icon itself has to receive
    // touches.
    icon->raycastTarget = true;
    RectOf(icon)->SetStretch(glm::vec4(20.0f));
    engine::GameObject* o = icon->gameObject();
    o->AddComponent<engine::Toggle>()->transition = engine::Selectable::Transition::None;
    // Just the off picture is handed over; the on picture is the one the icon was created with.
    // The swap is the visible feedback, so the Toggle's own transition is turned off.
    o->AddComponent<uikit::ImageSpriteToggle>()->offTogglSprite = offSprite;
    return o->AddComponent<Switch>();
}

}  // namespace

// Returns the objects that BuildDevelopPanel needs to show or hide. The speed boost is pushed
// before the income boost, and that order carries over into the developer panel's list.
HudPanels BuildHudPanels(engine::GameObject* hud) {
    // The boosts stand at the left edge under the gem counter (the top bar's left end).
    constexpr float kBoostsTop = 150.0f;
    HudPanels panels;
    panels.boosts.push_back(BuildBoost<game::SpeedEffectPanel>(hud, {"SpeedBoost", "lightning", "Speed", kBoostsTop}));
    panels.boosts.push_back(BuildBoost<game::IncomeEffectPanel>(hud, {"IncomeBoost", "dollar", "Income", kBoostsTop + kBoostHeight + 16.0f}));

    // The gear at the right edge under the skins button's caption (centred on the button), over
    // the miners' badges; the switches unfold to its left.
    engine::RectTransform* settingsRect = engine::CreateUiObject("Settings", hud);
    settingsRect->Place({1.0f, 1.0f}, {120.0f, 120.0f}, {-35.0f, -536.0f});
    engine::GameObject* settings = settingsRect->gameObject();
    auto* group = settings->AddComponent<engine::CanvasGroup>();
    engine::Button* gear = uikit::AddIconButton(settings, "Gear", "gear", ButtonKind::Secondary);
    RectOf(gear)->SetStretch();
    WithClick(gear);
    engine::Image* row = uikit::AddPill(settings, "Row");
    row->raycastTarget = true;  // taps between the switches stay on the row
    engine::RectTransform* rowRect = RectOf(row);
    rowRect->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    // Anchored to the gear's left edge with the pivot at the row's right end, so the row extends
    // leftwards and its right end stays 16 units clear of the gear whatever its width.
    rowRect->SetPivot({1.0f, 0.5f});
    rowRect->SetAnchoredPosition({-16.0f, 0.0f});
    rowRect->SetSizeDelta({410.0f, 130.0f});
    auto* layout = row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    layout->padding = {20, 20, 10, 10};
    layout->spacing = 20.0f;
    layout->childAlignment = engine::Alignment::MiddleCenter;
    // Sound and Music share one component class and differ in the layer set here; without it both
    // would keep the same default layer.
    BuildSwitch<uikit::SoundToggleButton>(row->gameObject(), "Sound", "sound_on", "sound_off")->layer =
        uikit::SoundLayer::Effects;
    BuildSwitch<uikit::SoundToggleButton>(row->gameObject(), "Music", "music_on", "music_off")->layer =
        uikit::SoundLayer::Music;
    BuildSwitch<uikit::TapticToggleButton>(row->gameObject(), "Vibration", "haptics_on", "haptics_off");
    auto* panel = settings->AddComponent<uikit::SettingsPanel>();
    panel->horizontalLayout = layout;
    panel->canvasGroup = group;
    OnClick<uikit::SettingsPanel>(gear, panel, &uikit::SettingsPanel::OpenClosePanel);
    panels.settings = settings;
    return panels;
}

// The page component sits on the outer object, which stays active; what gets switched off is the
// dim with the popup inside it. The component therefore stays alive while the popup is hidden.
void BuildOfflineEarning(engine::GameObject* root) {
    engine::RectTransform* rect = engine::CreateUiObject("OfflineEarning", root);
    rect->SetStretch();
    engine::Image* dim = uikit::AddBackdrop(rect->gameObject(), "Dim");
    engine::Image* card = uikit::AddCard(dim->gameObject(), "Popup");
    RectOf(card)->Place({0.5f, 0.5f}, {880.0f, 1040.0f}, {0.0f, 40.0f});
    engine::GameObject* popup = card->gameObject();
    uikit::AddCardHeader(card, "WELCOME BACK!");

    engine::Text* body = AddLabel(popup, "Body", "Your miners kept digging\nwhile you were away!", theme::kTypeBody,
                                  theme::kTextMuted, engine::FontFace::Regular);
    RectOf(body)->Place({0.5f, 1.0f}, {780.0f, 140.0f}, {0.0f, -190.0f});
    engine::Image* well = uikit::AddShape(popup, "Well", theme::kCardInset, theme::kRadiusPill);
    RectOf(well)->Place({0.5f, 1.0f}, {640.0f, 200.0f}, {0.0f, -360.0f});
    engine::Image* coin = AddIcon(well->gameObject(), "Coin", "coin");
    RectOf(coin)->Place({0.0f, 0.5f}, {140.0f, 140.0f}, {40.0f, 0.0f});
    engine::Text* amount = AddLabel(popup, "Amount", "0", theme::kTypeHero, theme::kGold);
    amount->alignment = engine::TextAlign::Left;
    // A sibling of the well and not its child, so the two must be moved together. It spans -120 to
    // 300 from the card's centre, 20 units right of the coin (-280 to -140) and inside the well's
    // edge at 320.
    RectOf(amount)->Place({0.5f, 1.0f}, {420.0f, 160.0f}, {90.0f, -380.0f});

    engine::Button* triple = AddButton(popup, "ClaimTriple", ButtonKind::Offer, "CLAIM x3");
    RectOf(triple)->Place({0.5f, 0.0f}, {640.0f, 170.0f}, {0.0f, 230.0f});
    WithClick(triple);
    // Searched before the AD badge is added, so the text found can only be the button's own
    // caption. Its left inset of 150 clears the badge, which will end at 34 + 110 = 144.
    if (engine::Text* label = triple->gameObject()->GetComponentInChildren<engine::Text>(true))
        RectOf(label)->SetStretch({150.0f, theme::kButtonLipDepth, 30.0f, 0.0f});
    engine::Image* ad = AddBadge(triple->gameObject(), "AdBadge", "AD", theme::kOfferLip);
    RectOf(ad)->Place({0.0f, 0.5f}, {110.0f, 60.0f}, {34.0f, 5.0f});
    triple->gameObject()->AddComponent<engine::CanvasGroup>();
    triple->gameObject()->AddComponent<game::ButtonTransparencyBasedOnAdAvailability>();

    engine::Button* plain = AddButton(popup, "Claim", ButtonKind::Secondary, "Claim", theme::kTypeLabel);
    RectOf(plain)->Place({0.5f, 0.0f}, {360.0f, 110.0f}, {0.0f, 70.0f});
    WithClick(plain);

    auto* page = rect->gameObject()->AddComponent<game::PageOfflineEarning>();
    page->bg = dim->gameObject();
    page->popup = popup;
    page->earnedMoneyDisplay = amount;
    // The page gets the plain claim button as a CanvasGroup, through which the button and its
    // label can be faded or blocked as a whole; the click is wired separately below.
    page->claimButton = plain->gameObject()->AddComponent<engine::CanvasGroup>();
    OnClick<game::PageOfflineEarning>(plain, page, &game::PageOfflineEarning::Claim);
    OnClick<game::PageOfflineEarning>(triple, page, &game::PageOfflineEarning::Claim3xReward);
    dim->gameObject()->SetActive(false);
}

// Returns at once unless developer settings are enabled, so in ordinary runs none of these objects
// exist, the TestHelper included.
void BuildDevelopPanel(engine::GameObject* root, engine::GameObject* hud, const HudPanels& panels) {
    if (!game::DeveloperSettings::enabled) return;
    engine::RectTransform* rect = engine::CreateUiObject("DevelopPanel", root);
    rect->SetStretch();
    engine::GameObject* object = rect->gameObject();
    auto* dev = object->AddComponent<game::DevelopPanel>();

    // Invisible, so that footage stays clean: the top-left corner opens and closes the panel.
    engine::Image* corner = uikit::AddShape(object, "Corner", theme::kClear);
    corner->raycastTarget = true;
    // Ends 140 units down, while the view starts at 150, so the open panel does not cover the
    // corner that closes it.
    RectOf(corner)->Place({0.0f, 1.0f}, {140.0f, 140.0f});
    auto* cornerButton = corner->gameObject()->AddComponent<engine::Button>();
    cornerButton->transition = engine::Selectable::Transition::None;
    OnClick(cornerButton, dev, &game::DevelopPanel::ChangeDevelopPanelState);

    engine::RectTransform* view = engine::CreateUiObject("View", object);
    // The height fits the fourteen rows of the table: the last button starts at 20 + 13 × 92 =
    // 1216 and ends at 1296, leaving 36 units. One more row would end at 1388, so the view has to
    // grow with the table.
    view->Place({0.0f, 1.0f}, {340.0f, 1332.0f}, {20.0f, -150.0f});
    engine::Image* back = uikit::AddShape(view->gameObject(), "Back", theme::kPill, theme::kRadiusPill);
    back->raycastTarget = true;  // a tap between the buttons stays on the panel
    RectOf(back)->SetStretch();

    // TestHelper waits, inactive, for its button: it sets the blocks counter when it starts.
    engine::GameObject* helper = engine::GameObject::Create("TestHelper", object);
    helper->AddComponent<game::TestHelper>();
    helper->SetActive(false);

    struct Entry {
        const char* name;
        const char* caption;
        std::function<void()> action;
    };
    // A Ref lets a click find out whether the panel still exists: Get() gives null once it is gone
    // and the click then does nothing, where a raw pointer would dangle.
    engine::Ref<game::DevelopPanel> ref(dev);
    // Turns a member function of the panel into a click action. The inner lambda holds its own
    // copies of ref and op, so it does not depend on this function's locals after the return.
    auto call = [ref](void (game::DevelopPanel::*op)()) {
        return [ref, op] {
            if (game::DevelopPanel* p = ref.Get()) (p->*op)();
        };
    };
    engine::Ref<engine::GameObject> helperRef(helper);
    const Entry entries[] = {
        {"Hud", "HUD", call(&game::DevelopPanel::ChangeUIState)},
        {"ProgressBar", "Progress bar", call(&game::DevelopPanel::ChangeProgressBarState)},
        {"Money", "Counters", call(&game::DevelopPanel::ChangeMoneyCounterState)},
        {"Shop", "Buy button", call(&game::DevelopPanel::ChangeShopButtonState)},
        {"Upgrades", "Upgrades", call(&game::DevelopPanel::ChangeUpgradeButtonsState)},
        {"LevelBackground", "Level bg", call(&game::DevelopPanel::ChangeLevelBgState)},
        {"GreenScreen", "Green screen", call(&game::DevelopPanel::ChangeGreenScreen)},
        {"Banner", "Ad banner", call(&game::DevelopPanel::ChangeBannerState)},
        {"MinerLevels", "Miner levels", call(&game::DevelopPanel::ChangeMinersLevelState)},
        {"Keys", "Keys", call(&game::DevelopPanel::ChangeKeysContainerState)},
        {"Settings", "Settings", call(&game::DevelopPanel::ChangeSettingsState)},
        {"Boosts", "Boosts", call(&game::DevelopPanel::ChangeBonusEffectsState)},
        {"AddMoney", "+1000 money", call(&game::DevelopPanel::AddMoney)},
        {"Blocks", "1500 blocks",
         [helperRef] {
             if (engine::GameObject* h = helperRef.Get()) h->SetActive(true);
         }},
    };
    float y = -20.0f;
    for (const Entry& entry : entries) {
        engine::Button* button = AddButton(view->gameObject(), entry.name, ButtonKind::Secondary, entry.caption, 34.0f);
        RectOf(button)->Place({0.5f, 1.0f}, {300.0f, 80.0f}, {0.0f, y});
        button->onClick.Add(entry.action);
        y -= 92.0f;
    }

    dev->developPanelView = view->gameObject();
    dev->ui = hud;
    engine::GameObject* topBar = hud->FindChild("TopBar");
    // Gives null instead of failing when the top bar is missing. The names must match those
    // BuildTopBar gives its children; a renamed child would no longer be found, and the compiler
    // would not notice.
    auto inTopBar = [topBar](const char* name) { return topBar ? topBar->FindChild(name) : nullptr; };
    dev->progressBars = {inTopBar("ProgressBar"), inTopBar("LevelPill")};
    dev->moneyCounters = {inTopBar("Money"), inTopBar("Blocks")};
    dev->shopButton = hud->FindChild("BuyButton");
    dev->upgradeButtons = {hud->FindChild("SpeedButton"), hud->FindChild("EarningButton")};
    dev->minersLevelContainer = hud->FindChild("ToolBadges");
    dev->keysContainer = inTopBar("Keys");
    dev->settings = panels.settings;
    for (engine::GameObject* boost : panels.boosts) {
        // Adds the panel and then its badge, so the list reads SpeedBoost, SpeedBoostActive,
        // IncomeBoost, IncomeBoostActive.
        dev->bonusEffects.push_back(boost);
        dev->bonusEffects.push_back(hud->FindChild((boost->Name() + "Active").c_str()));
    }
    // The corner lies outside the view, so it still takes taps while the view is inactive.
    view->gameObject()->SetActive(false);
}

// Sets the clip and the volume; starting the playback is left to the component.
void BuildLevelMusic(engine::GameObject* root) {
    auto* music = engine::GameObject::Create("LevelMusic", root)->AddComponent<framework::BackgroundMusic>();
    music->clip = SoundSynth::MusicLoop();
    music->volume = 0.6f;
}

}  // namespace content
