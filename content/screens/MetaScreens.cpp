/*
 * Builds the gem counter, skins button, TNT offer, new-skin popup, skins page and chests page as
 * trees of UI objects, and binds their buttons to game components. BuildMetaScreens makes the
 * pages and popup first, because the HUD builders and the links between pages need pointers to
 * them. Each builder lays out its widgets, hands them to a component through its fields, then
 * connects clicks to that component's methods. The pages and the popup are left inactive. One
 * new-skin popup serves both the chests and the skins page.
 */
#include "content/screens/MetaScreens.h"

#include <string>

#include "content/mining/LevelScene.h"
#include "content/mining/PickupContent.h"
#include "content/screens/ScreenParts.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiResources.h"
#include "game/mining/Pickups.h"
#include "game/screens/DestroyBlocksRewardDisplay.h"
#include "game/screens/EarnedMoneyViewController.h"
#include "game/screens/HudViews.h"
#include "game/screens/PageChests.h"
#include "game/screens/SkinsPage.h"
#include "uikit/Theme.h"
#include "uikit/Widgets.h"

namespace content {

namespace {

using uikit::AddBadge;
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

void BuildGemsCounter(engine::GameObject* hud) {
    // Without a TopBar child the counter hangs directly on the HUD, so it is still built, only
    // with its offsets measured from another parent.
    engine::GameObject* top = hud->FindChild("TopBar");
    engine::Image* pill = AddPill(top ? top : hud, "Gems");
    RectOf(pill)->Place({0.0f, 1.0f}, {240.0f, 84.0f}, {30.0f, 0.0f});
    engine::Image* gem = AddIcon(pill->gameObject(), "Gem", "gem");
    RectOf(gem)->Place({0.0f, 0.5f}, {76.0f, 76.0f}, {6.0f, 0.0f});
    engine::Text* count = AddLabel(pill->gameObject(), "GemsText", "0", theme::kTypeValue);
    count->alignment = engine::TextAlign::Right;
    // The left inset of 90 keeps the right-aligned number off the gem, which is 76 wide and starts
    // at 6, so ends at 82.
    RectOf(count)->SetStretch({90.0f, 0.0f, 22.0f, 0.0f});
    // The view lives on the label's object, while its badge field points at the whole pill, gem
    // included.
    auto* view = count->gameObject()->AddComponent<game::GemsCounterView>();
    view->badge = pill->gameObject();
}

// Needs the finished skins page, since the click is bound to that component. The caption hangs
// below the button's bottom edge through its negative y offset.
void BuildSkinsButton(engine::GameObject* hud, game::SkinsPage* skins) {
    engine::Button* button = WithClick(uikit::AddIconButton(hud, "SkinsButton", "shirt", ButtonKind::Secondary));
    RectOf(button)->Place({1.0f, 1.0f}, {130.0f, 130.0f}, {-30.0f, -360.0f});
    engine::Text* caption = AddLabel(button->gameObject(), "Label", "Skins", theme::kTypeSmall);
    RectOf(caption)->Place({0.5f, 0.0f}, {160.0f, 40.0f}, {0.0f, -34.0f});
    OnClick(button, skins, &game::SkinsPage::Open);
}

// Builds two forms of one offer, a fixed button and a flying one. Both report to the same display
// component and end in the same DestroyBlocks call, so a change to the reward belongs there and
// not in either button.
void BuildTntOffer(engine::GameObject* hud, game::Tnt* tnt) {
    engine::RectTransform* layer = engine::CreateUiObject("TntOffer", hud);
    // The layer fills the HUD, so the anchors below refer to the whole HUD area: the upper left
    // for the plain button, the centre for the winged one and its path.
    layer->SetStretch();
    auto* display = layer->gameObject()->AddComponent<game::DestroyBlocksRewardDisplay>();
    // The pointer is copied once, here, so world.tnt has to be set before BuildMetaScreens runs; a
    // later change in the world does not reach the display.
    display->tnt = tnt;

    // The plain offer pops in beside the boosts, over the cave wall: clear of the top bar, the
    // boosts and the miners' badges (which stand lower, over the ledge) at every screen size.
    engine::Button* plain = WithClick(uikit::AddIconButton(layer->gameObject(), "TntButton", "tnt", ButtonKind::Offer));
    RectOf(plain)->Place({0.0f, 1.0f}, {170.0f, 170.0f}, {270.0f, -380.0f});
    // Each button has a timer ring of its own: this one goes to fillImage, the winged button's to
    // flyingImage.
    display->fillImage = uikit::AddTimerRing(plain->gameObject(), 12.0f);
    engine::Image* ad = AddBadge(plain->gameObject(), "AdBadge", "AD", theme::kOfferLip);
    RectOf(ad)->Place({1.0f, 1.0f}, {64.0f, 36.0f}, {14.0f, 10.0f});
    OnClick(plain, display, &game::DestroyBlocksRewardDisplay::DestroyBlocks);
    display->button = plain;

    // The winged one flaps across the upper middle of the screen.
    engine::Button* winged =
        WithClick(uikit::AddIconButton(layer->gameObject(), "FlyingTntButton", "tnt", ButtonKind::Offer));
    RectOf(winged)->Place({0.5f, 0.5f}, {160.0f, 160.0f});
    engine::GameObject* w = winged->gameObject();
    auto* flight = w->AddComponent<game::FlyingDestroyButton>();
    // One pass per wing. The side factor mirrors the x offsets, giving hinges at -62 and 62 and
    // feathers at -70 and 70 from their hinge, while the heights stay equal.
    for (float side : {-1.0f, 1.0f}) {
        engine::RectTransform* hinge = engine::CreateUiObject(side < 0 ? "LeftWing" : "RightWing", w);
        // An empty object between button and picture. The flight component receives this hinge
        // rather than the feathers, so turning it swings the wing about its joint and leaves the
        // picture's own offset and mirroring alone.
        hinge->Place({0.5f, 0.5f}, {10.0f, 10.0f}, {side * 62.0f, 20.0f});
        engine::Image* feathers = AddIcon(hinge->gameObject(), "Feathers", "wing");
        // The sprite's root is its left edge: the right wing grows rightwards from the hinge.
        RectOf(feathers)->Place({0.5f, 0.5f}, {150.0f, 150.0f}, {side * 70.0f, 30.0f});
        // Both wings use the same picture; an x scale of -1 flips it for the left side.
        feathers->transform().SetLocalScale({side, 1.0f, 1.0f});
        (side < 0 ? flight->leftWing : flight->rightWing) = hinge->gameObject();
    }
    display->flyingImage = uikit::AddTimerRing(w, 12.0f);
    engine::Image* wingedAd = AddBadge(w, "AdBadge", "AD", theme::kOfferLip);
    RectOf(wingedAd)->Place({0.5f, 0.0f}, {70.0f, 38.0f}, {0.0f, -30.0f});
    // Offsets from the layer's centre. Every y is positive, from 220 to 500, which keeps the
    // points in the upper half; x runs from -560 to 420.
    constexpr glm::vec2 kPath[] = {{-560.0f, 330.0f}, {-300.0f, 460.0f}, {-40.0f, 360.0f},
                                   {240.0f, 500.0f},  {420.0f, 330.0f},  {160.0f, 220.0f}, {-200.0f, 300.0f}};
    // The points are handed to the flight in array order, and the names count from 1, so kPath[0]
    // becomes PathPoint1. The loop takes its length from the array, so points can be added or
    // removed there alone.
    for (std::size_t i = 0; i < std::size(kPath); ++i) {
        engine::RectTransform* point = engine::CreateUiObject("PathPoint" + std::to_string(i + 1), layer->gameObject());
        point->Place({0.5f, 0.5f}, {10.0f, 10.0f}, kPath[i]);
        flight->pathPoints.emplace_back(point->gameObject());
    }
    OnClick(winged, display, &game::DestroyBlocksRewardDisplay::DestroyBlocks);
    display->flyingButton = winged;
}

// ---- New skin popup ----------------------------------------------------------------------------

game::NewSkinPanel* BuildNewSkinPanel(engine::GameObject* root) {
    // The backdrop itself is the popup's root, so switching this one object on or off takes the
    // dimming and the card with it.
    engine::Image* dim = uikit::AddBackdrop(root, "NewSkinPanel");
    engine::GameObject* panel = dim->gameObject();
    engine::Image* card = AddCard(panel, "Card");
    RectOf(card)->Place({0.5f, 0.5f}, {820.0f, 980.0f});
    uikit::AddCardHeader(card, "NEW SKIN!");

    engine::Image* rays = AddIcon(card->gameObject(), "Glow", "glow", theme::kGold);
    // Shares its centre with the 440 frame below, so at 640 the glow shows for 100 units on each
    // side. Move or resize the two together.
    RectOf(rays)->Place({0.5f, 0.5f}, {640.0f, 640.0f}, {0.0f, 40.0f});
    engine::Image* popup = AddIcon(card->gameObject(), "Popup", "skin_slot");
    // Slicing keeps the frame's corners undistorted when the sprite is enlarged to 440 by 440.
    popup->type = engine::Image::Type::Sliced;
    RectOf(popup)->Place({0.5f, 0.5f}, {440.0f, 440.0f}, {0.0f, 40.0f});
    engine::Image* picture = AddIcon(popup->gameObject(), "Picture", "skin_SkinOveralls");
    picture->preserveAspect = true;
    // The inset of 40 on all sides leaves a 360 square inside the frame, and the kept aspect stops
    // a narrower skin picture from being stretched to fill it.
    RectOf(picture)->SetStretch({40.0f, 40.0f, 40.0f, 40.0f});
    engine::Text* line = AddLabel(card->gameObject(), "Caption", "Every miner wears it when you choose it.",
                                  theme::kTypeLabel, theme::kTextMuted, engine::FontFace::Regular);
    RectOf(line)->Place({0.5f, 0.0f}, {740.0f, 60.0f}, {0.0f, 230.0f});
    engine::Button* close = WithClick(AddButton(card->gameObject(), "CloseButton", ButtonKind::Primary, "AWESOME!"));
    RectOf(close)->Place({0.5f, 0.0f}, {560.0f, 150.0f}, {0.0f, 50.0f});

    // Added once the widgets exist, because its fields point at them. The frame and the picture
    // are passed separately, so each can be changed without the other.
    auto* component = panel->AddComponent<game::NewSkinPanel>();
    component->newSkinPopup = popup;
    component->newSkinPicture = picture;
    OnClick(close, component, &game::NewSkinPanel::Close);
    panel->SetActive(false);
    return component;
}

// ---- Skins page --------------------------------------------------------------------------------

constexpr float kHeaderHeight = 200.0f;
// Used with kHeaderHeight for both the preview window and the body's top inset, 200 + 640 = 840.
// Changing either constant moves the two together and leaves no gap.
constexpr float kPreviewHeight = 640.0f;

// Fills a tab with slots that are all built alike, down to the starting picture and the counter
// text. Only the object's name carries its number; nothing here ties a slot to a particular skin.
void BuildSkinButtons(engine::GameObject* tab, int count) {
    // Both backgrounds are looked up once and shared by every slot of the tab.
    const engine::Sprite* plain = engine::UiResources::FindSprite("skin_slot");
    const engine::Sprite* chosen = engine::UiResources::FindSprite("skin_slot_selected");
    for (int i = 0; i < count; ++i) {
        // Three slots per row, filled left to right. Index 4 gives column 1, row 1, so x = -310 +
        // 310 = 0 and y = -20 - 350 = -370. With slots of 290 by 330 this leaves gaps of 20 both
        // ways.
        const int column = i % 3, row = i / 3;
        engine::Image* bg = AddIcon(tab, "SkinButton" + std::to_string(i + 1), "skin_slot");
        bg->type = engine::Image::Type::Sliced;
        // The button is added to this same object, so the background has to accept the pointer for
        // taps to reach it.
        bg->raycastTarget = true;
        RectOf(bg)->Place({0.5f, 1.0f}, {290.0f, 330.0f},
                          {-310.0f + 310.0f * static_cast<float>(column), -20.0f - 350.0f * static_cast<float>(row)});
        engine::GameObject* b = bg->gameObject();
        auto* button = WithClick(b->AddComponent<engine::Button>());
        // Turns off the button's own press and hover look, which leaves the background's
        // appearance to BuySkinButton and its two sprites.
        button->transition = engine::Selectable::Transition::None;
        engine::Image* picture = AddIcon(b, "Picture", "skin_SkinOveralls");
        picture->preserveAspect = true;
        RectOf(picture)->Place({0.5f, 1.0f}, {210.0f, 210.0f}, {0.0f, -24.0f});
        engine::Text* ads = AddLabel(b, "AdsViewed", "0 / 1", theme::kTypeLabel);
        RectOf(ads)->Place({0.5f, 0.0f}, {200.0f, 54.0f}, {0.0f, 26.0f});
        engine::Image* badge = AddBadge(b, "AdBadge", "AD", theme::kOffer);
        RectOf(badge)->Place({1.0f, 1.0f}, {76.0f, 42.0f}, {-12.0f, -12.0f});
        auto* skin = b->AddComponent<game::BuySkinButton>();
        skin->bgImage = bg;
        skin->skinUIView = picture;
        skin->defaultSprite = plain;
        skin->selectedSprite = chosen;
        skin->adsViewedDisplay = ads;
        // The whole badge object is passed, not just its image, so the label inside goes with it
        // when it is hidden.
        skin->adsPanel = badge->gameObject();
    }
}

// Stacks a header, a see-through preview window and a body with two tabs, then connects them to
// one SkinsPage. Two of that component's fields, newSkinPanel and coveredPage, are not set here;
// BuildMetaScreens fills them in afterwards.
game::SkinsPage* BuildSkinsPage(engine::GameObject* root, LevelWorld& world) {
    engine::RectTransform* pageRect = engine::CreateUiObject("SkinsPage", root);
    pageRect->SetStretch();
    engine::GameObject* page = pageRect->gameObject();

    // The header and the body are opaque; between them the preview window shows the 3D stage.
    engine::Image* header = AddCard(page, "Header");
    // Anchored along the page's top edge. The card is 40 taller than kHeaderHeight and pushed up
    // by 40, so its top lies off the page and exactly 200 units stay visible; the extra width of
    // 40 hides 20 at each side.
    RectOf(header)->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    RectOf(header)->SetPivot({0.5f, 1.0f});
    RectOf(header)->SetSizeDelta({40.0f, kHeaderHeight + 40.0f});
    RectOf(header)->SetAnchoredPosition({0.0f, 40.0f});
    engine::Text* title = AddLabel(header->gameObject(), "Title", "SKINS", theme::kTypeTitle, theme::kGold);
    RectOf(title)->Place({0.5f, 0.0f}, {600.0f, 120.0f}, {0.0f, 30.0f});
    engine::Button* close = WithClick(uikit::AddIconButton(header->gameObject(), "CloseButton", "close", ButtonKind::Secondary));
    RectOf(close)->Place({1.0f, 0.0f}, {120.0f, 120.0f}, {-50.0f, 30.0f});

    engine::RectTransform* preview = engine::CreateUiObject("Preview", page);
    // Full page width, starting 200 below the top and 640 tall, so it ends at 840, where the body
    // begins.
    preview->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    preview->SetPivot({0.5f, 1.0f});
    preview->SetSizeDelta({0.0f, kPreviewHeight});
    preview->SetAnchoredPosition({0.0f, -kHeaderHeight});
    // A fully transparent shape that exists to catch drags over the whole window. The component
    // that handles them is added further down, once there is a SkinsPage for it to point to.
    engine::Image* drag = AddShape(preview->gameObject(), "DragArea", theme::kClear);
    drag->raycastTarget = true;
    RectOf(drag)->SetStretch();
    // In the window's upper left corner, clear of the miner and its pedestal.
    engine::Image* hintPill = AddPill(preview->gameObject(), "HintPill");
    RectOf(hintPill)->Place({0.0f, 1.0f}, {250.0f, 56.0f}, {30.0f, -24.0f});
    engine::Text* hint = AddLabel(hintPill->gameObject(), "Hint", "Drag to turn", theme::kTypeSmall, theme::kTextMuted,
                                  engine::FontFace::Regular);
    RectOf(hint)->SetStretch({16.0f, 0.0f, 16.0f, 0.0f});

    engine::Image* body = AddCard(page, "Body");
    // The top inset of 840 clears the header and the preview. The negative insets push the other
    // three edges 40 past the page, out of sight.
    RectOf(body)->SetStretch({-40.0f, -40.0f, -40.0f, kHeaderHeight + kPreviewHeight});
    engine::GameObject* b = body->gameObject();
    engine::Button* defaultTab = WithClick(AddButton(b, "DefaultTabButton", ButtonKind::Secondary, "Default", theme::kTypeBody));
    // At 400 wide and 215 either side of the centre, the two tabs leave a gap of 30 between them.
    RectOf(defaultTab)->Place({0.5f, 1.0f}, {400.0f, 120.0f}, {-215.0f, -40.0f});
    engine::Button* legendaryTab =
        WithClick(AddButton(b, "LegendaryTabButton", ButtonKind::Secondary, "Legendary", theme::kTypeBody));
    RectOf(legendaryTab)->Place({0.5f, 1.0f}, {400.0f, 120.0f}, {215.0f, -40.0f});
    // Both marks start visible, and so do both tab pages below; nothing here picks a tab, so that
    // choice rests with SkinsPage.
    engine::Image* defaultMark = AddShape(defaultTab->gameObject(), "Selected", theme::kGold, 6.0f);
    RectOf(defaultMark)->Place({0.5f, 0.0f}, {300.0f, 12.0f}, {0.0f, -20.0f});
    engine::Image* legendaryMark = AddShape(legendaryTab->gameObject(), "Selected", theme::kGold, 6.0f);
    RectOf(legendaryMark)->Place({0.5f, 0.0f}, {300.0f, 12.0f}, {0.0f, -20.0f});

    auto tabPage = [b](const char* name) {
        engine::RectTransform* tab = engine::CreateUiObject(name, b);
        // The top inset of 190 clears the tab buttons, which end at 40 + 120 = 160, and the bottom
        // inset of 150 clears the footer, which ends at 70 + 50 = 120. That leaves 30 on both
        // ends.
        tab->SetStretch({40.0f, 150.0f, 40.0f, 190.0f});
        return tab->gameObject();
    };
    engine::GameObject* defaults = tabPage("DefaultSkins");
    // Six slots make two rows. The second starts at -370 and is 330 tall, so the tab page needs at
    // least 700 units of height to hold them.
    BuildSkinButtons(defaults, 6);
    engine::GameObject* legendary = tabPage("LegendarySkins");
    BuildSkinButtons(legendary, 6);
    engine::Text* footer = AddLabel(b, "Footer", "Watch ads to unlock a skin, tap an unlocked one to wear it",
                                    theme::kTypeSmall, theme::kTextMuted, engine::FontFace::Regular);
    RectOf(footer)->Place({0.5f, 0.0f}, {900.0f, 50.0f}, {0.0f, 70.0f});

    // The preview stands in the window, a little in front of the level.
    const mining::SkinPreviewStage stage =
        world.camera ? mining::BuildSkinPreviewStage(*world.camera, preview) : mining::SkinPreviewStage{};

    auto* skins = page->AddComponent<game::SkinsPage>();
    skins->defaultPage = defaults;
    skins->legendaryPage = legendary;
    skins->defaultTabMark = defaultMark->gameObject();
    skins->legendaryTabMark = legendaryMark->gameObject();
    skins->previewStage = stage.stage;
    skins->selectedSkinPreviewModel = stage.model;
    skins->selectedPreviewModelAnimator = stage.animator;
    // Without a camera the stage is a default-made one, and this check keeps a null mesh out of
    // the list. The three fields above are copied whatever they hold.
    if (stage.skinMesh) skins->selectSkinPreviewMeshes.emplace_back(stage.skinMesh);
    drag->gameObject()->AddComponent<game::SkinPreviewDragArea>()->skinsPage = skins;
    OnClick(close, skins, &game::SkinsPage::Close);
    OnClick(defaultTab, skins, &game::SkinsPage::ShowDefaultSkins);
    OnClick(legendaryTab, skins, &game::SkinsPage::ShowLegendarySkins);
    // The page is handed back hidden; the HUD's skins button calls SkinsPage::Open.
    page->SetActive(false);
    return skins;
}

// ---- Chests page -------------------------------------------------------------------------------

std::shared_ptr<const engine::AnimatorController> ChestAnimation() {
    // Built on the first call and kept for the rest of the run, so all chests share one read-only
    // controller while each has its own animator to hold its state.
    static const auto controller = [] {
        // Closed has no keys at all: it is the resting state a chest waits in until the trigger
        // fires.
        auto closed = std::make_shared<engine::AnimationClip>("Closed", 1.0f, true);
        auto open = std::make_shared<engine::AnimationClip>("Open", 1.4f, false);
        // The lid rattles, the chest swells, light spills out before it goes. The clip moves the
        // picture, not "Model": the page shrinks "Model" away afterwards, and a clip holding its
        // last pose there would keep the chest on screen under its prize.
        open->EulerAngles("Model/Picture", {{0.0f, {0, 0, 0}}, {0.1f, {0, 0, -9}}, {0.2f, {0, 0, 9}}, {0.3f, {0, 0, -7}},
                                            {0.4f, {0, 0, 7}}, {0.5f, {0, 0, 0}}});
        // The scale holds at 1 for the first 0.5 s, while the rattle plays, then swells to 1.18 at
        // 0.8 s and settles at 1.1 by 1.4 s, the end of the clip.
        open->Scale("Model/Picture", {{0.0f, {1, 1, 1}}, {0.5f, {1, 1, 1}}, {0.8f, {1.18f, 1.18f, 1}}, {1.4f, {1.1f, 1.1f, 1}}},
                    engine::Interpolation::Smooth);
        // The glow appears at 0.5 s, just as the rattle stops, and its scale keys start at the
        // same moment. Shift both tracks together, or the light shows at the wrong size.
        open->Active("Model/Glow", {{0.0f, false}, {0.5f, true}});
        open->Scale("Model/Glow", {{0.5f, {0.4f, 0.4f, 1}}, {1.0f, {1.3f, 1.3f, 1}}}, engine::Interpolation::Smooth);
        auto c = std::make_shared<engine::AnimatorController>();
        c->AddTrigger("Open");
        c->AddState("Closed", closed);
        c->AddState("Open", open);
        // The trigger switches at once, without blending. There is no transition back, so this
        // controller alone never returns a chest to Closed.
        c->AddTransition("Closed", "Open").When("Open", engine::AnimatorConditionMode::If).Duration(0.0f);
        return c;
    }();
    return controller;
}

// Nine chests fill three rows of three. The last row starts at -490 and ends at -720, just inside
// the 740 high grid, so a fourth row would need a taller grid and a new layout below it.
constexpr int kChestCount = 9;
constexpr int kCoinsPerChest = 4;

// Builds one cell; index counts from 0, the object's name from 1. Index 5 gives Chest6 in column
// 2, row 1, at x = -295 + 590 = 295 and y = -10 - 240 = -250.
void BuildChest(engine::GameObject* grid, int index, engine::RectTransform* movePoint, game::PageChests* page) {
    const int column = index % 3, row = index / 3;
    engine::Image* cell = AddShape(grid, "Chest" + std::to_string(index + 1), theme::kCardInset, theme::kRadiusBadge);
    cell->raycastTarget = true;
    RectOf(cell)->Place({0.5f, 1.0f}, {270.0f, 230.0f},
                        {-295.0f + 295.0f * static_cast<float>(column), -10.0f - 240.0f * static_cast<float>(row)});
    engine::GameObject* c = cell->gameObject();
    auto* button = WithClick(c->AddComponent<engine::Button>());
    button->transition = engine::Selectable::Transition::None;

    // The names Model, Picture and Glow are the paths used by the clip in ChestAnimation. Renaming
    // or moving one of them here means changing the tracks there as well.
    engine::RectTransform* model = engine::CreateUiObject("Model", c);
    model->Place({0.5f, 0.5f}, {200.0f, 200.0f});
    engine::Image* glow = AddIcon(model->gameObject(), "Glow", "glow", theme::kGold);
    // Negative insets let the glow reach 40 past the 200 square model on each side, so it shows
    // around the chest.
    RectOf(glow)->SetStretch({-40.0f, -40.0f, -40.0f, -40.0f});
    // Starts hidden to match the clip's first key; the clip turns it on.
    glow->gameObject()->SetActive(false);
    AddIcon(model->gameObject(), "Picture", "chest")->preserveAspect = true;
    // The picture fills Model, so shrinking Model shrinks the chest with it, even while the clip
    // scales the picture separately.
    RectOf(model->gameObject()->FindChild("Picture")->GetComponent<engine::Image>())->SetStretch();

    // The prizes hang on the cell, not on Model, so they keep their size when the chest shrinks
    // away. The amount is a child of the coin and is shown, hidden and moved along with it.
    engine::Image* coin = AddIcon(c, "MoneyIcon", "coin");
    RectOf(coin)->Place({0.5f, 0.5f}, {120.0f, 120.0f}, {0.0f, 24.0f});
    engine::Text* amount = AddLabel(coin->gameObject(), "MoneyCount", "0", theme::kTypeValue, theme::kGold);
    RectOf(amount)->Place({0.5f, 0.0f}, {250.0f, 64.0f}, {0.0f, -70.0f});
    engine::Image* skin = AddIcon(c, "SkinIcon", "skin_SkinOveralls");
    skin->preserveAspect = true;
    RectOf(skin)->Place({0.5f, 0.5f}, {190.0f, 190.0f});
    // The coins wait hidden in the middle of the cell, each with its own MoneySpriteView.
    for (int k = 0; k < kCoinsPerChest; ++k) {
        engine::Image* flying = AddIcon(c, "FlyingCoin" + std::to_string(k + 1), "coin");
        RectOf(flying)->Place({0.5f, 0.5f}, {70.0f, 70.0f});
        flying->gameObject()->AddComponent<game::MoneySpriteView>();
        flying->gameObject()->SetActive(false);
    }

    // Sits on the cell because the clip's paths begin with Model, which is the cell's direct
    // child.
    auto* animator = c->AddComponent<engine::Animator>();
    animator->SetController(ChestAnimation());
    auto* chest = c->AddComponent<game::Chest>();
    chest->chestModel = model->gameObject();
    chest->moneyIcon = coin;
    chest->moneyCount = amount;
    chest->skinIcon = skin;
    // The same target object is shared by every chest.
    chest->moneySpriteViewMovePoint = movePoint;
    chest->chestAnimator = animator;
    OnClick(button, chest, &game::Chest::Open);
    (void)page;
}

// A group-faded button (its group on the button's object).
engine::CanvasGroup* FadedButton(engine::Button* button) {
    // Hides a button in two ways, by zero alpha and by being inactive. Whoever shows it has to
    // undo both: activating it alone leaves it invisible. The group is returned because that is
    // what the PageChests fields hold.
    engine::CanvasGroup* group = GroupOf(button);
    group->alpha = 0.0f;
    button->gameObject()->SetActive(false);
    return group;
}

// Builds every stage of the page at once: the keys, the offer of more keys and the claims. They
// share the space under the grid, so they have to be shown in turn.
game::PageChests* BuildChestsPage(engine::GameObject* root) {
    engine::GameObject* page = PageObject(root, "ChestsPage");
    uikit::AddBackdrop(page);
    engine::Image* card = AddCard(page, "Card");
    RectOf(card)->Place({0.5f, 0.5f}, {1000.0f, 1640.0f}, {0.0f, 80.0f});  // clear of the banner strip
    engine::GameObject* c = card->gameObject();
    uikit::AddCardHeader(card, "TREASURE CHESTS");

    // The announced best prize: a skin's picture or a coin with its amount.
    engine::Image* best = AddShape(c, "BestPrize", theme::kCardInset, theme::kRadiusBadge);
    RectOf(best)->Place({0.5f, 1.0f}, {760.0f, 150.0f}, {0.0f, -180.0f});
    engine::Text* bestCaption = AddLabel(best->gameObject(), "Caption", "Best prize:", theme::kTypeBody);
    bestCaption->alignment = engine::TextAlign::Left;
    RectOf(bestCaption)->Place({0.0f, 0.5f}, {300.0f, 80.0f}, {40.0f, 0.0f});
    engine::Image* bestSkin = AddIcon(best->gameObject(), "SkinIcon", "skin_SkinOveralls");
    bestSkin->preserveAspect = true;
    // The skin spans x from 50 to 190 and the coin from -5 to 85, so the two overlap and only one
    // kind of prize can be shown at a time.
    RectOf(bestSkin)->Place({0.5f, 0.5f}, {140.0f, 140.0f}, {120.0f, 0.0f});
    engine::Image* bestCoin = AddIcon(best->gameObject(), "MoneyIcon", "coin");
    RectOf(bestCoin)->Place({0.5f, 0.5f}, {90.0f, 90.0f}, {40.0f, 0.0f});
    // Unlike in the chests, this amount is a sibling of the coin and not its child, so hiding the
    // coin does not hide the number.
    engine::Text* bestAmount = AddLabel(best->gameObject(), "MoneyCount", "0", theme::kTypeValue, theme::kGold);
    bestAmount->alignment = engine::TextAlign::Left;
    RectOf(bestAmount)->Place({0.5f, 0.5f}, {260.0f, 80.0f}, {230.0f, 0.0f});
    engine::RectTransform* movePoint = engine::CreateUiObject("CoinsTarget", best->gameObject());
    // Same anchor and offset as the coin above, so flying coins head for the middle of the
    // best-prize coin. Move the two together.
    movePoint->Place({0.5f, 0.5f}, {10.0f, 10.0f}, {40.0f, 0.0f});

    // Added before the chests because BuildChest takes it as an argument; its fields are filled at
    // the end, when the widgets exist.
    auto* chests = page->AddComponent<game::PageChests>();
    engine::RectTransform* grid = engine::CreateUiObject("Chests", c);
    grid->Place({0.5f, 1.0f}, {900.0f, 740.0f}, {0.0f, -340.0f});
    for (int i = 0; i < kChestCount; ++i) BuildChest(grid->gameObject(), i, movePoint, chests);

    engine::RectTransform* keys = engine::CreateUiObject("Keys", c);
    // In the middle of the space the offers and claims take later (the keys leave before they come).
    keys->Place({0.5f, 0.0f}, {300.0f, 90.0f}, {0.0f, 330.0f});
    for (int i = 0; i < 3; ++i) {
        engine::Image* key = AddIcon(keys->gameObject(), "Key" + std::to_string(i + 1), "key");
        // The keys start at 10, 110 and 210; the last one ends at 296, inside the 300 wide row.
        RectOf(key)->Place({0.0f, 0.5f}, {86.0f, 86.0f}, {10.0f + 100.0f * static_cast<float>(i), 0.0f});
    }
    keys->gameObject()->AddComponent<game::KeysCountDisplay>();
    // One group covers the icons and the hint below them, so they fade as one.
    engine::CanvasGroup* keysGroup = keys->gameObject()->AddComponent<engine::CanvasGroup>();
    engine::Text* tapHint = AddLabel(keys->gameObject(), "Hint", "Tap a chest to open it with a key", theme::kTypeLabel,
                                     theme::kTextMuted, engine::FontFace::Regular);
    RectOf(tapHint)->Place({0.5f, 0.0f}, {800.0f, 50.0f}, {0.0f, -60.0f});

    // Out of keys: three more for an ad, or decline.
    engine::RectTransform* more = engine::CreateUiObject("MoreKeys", c);
    more->Place({0.5f, 0.0f}, {900.0f, 260.0f}, {0.0f, 150.0f});
    engine::Text* out = AddLabel(more->gameObject(), "Caption", "Out of keys!", theme::kTypeHeading, theme::kGold);
    RectOf(out)->Place({0.5f, 1.0f}, {800.0f, 80.0f});
    engine::Button* getKeys = WithClick(AddButton(more->gameObject(), "GetKeysButton", ButtonKind::Offer, "+3 KEYS"));
    RectOf(getKeys)->Place({0.5f, 0.0f}, {620.0f, 170.0f});
    engine::Image* adBadge = AddBadge(getKeys->gameObject(), "AdBadge", "AD", theme::kOfferLip);
    RectOf(adBadge)->Place({0.0f, 0.5f}, {96.0f, 54.0f}, {30.0f, 4.0f});
    engine::CanvasGroup* moreGroup = more->gameObject()->AddComponent<engine::CanvasGroup>();
    // Inactive but with its alpha left alone, unlike the buttons that go through FadedButton.
    more->gameObject()->SetActive(false);
    // Placed on the card rather than inside MoreKeys, so it has a fade group of its own and can
    // appear later than the offer.
    engine::Button* decline = WithClick(AddButton(c, "NoThanksButton", ButtonKind::Secondary, "No, thanks", theme::kTypeLabel));
    RectOf(decline)->Place({0.5f, 0.0f}, {380.0f, 100.0f}, {0.0f, 30.0f});

    // The claims: the doubled one first, the plain one two seconds later.
    engine::Button* doubled = WithClick(AddButton(c, "Claim2xButton", ButtonKind::Offer));
    RectOf(doubled)->Place({0.5f, 0.0f}, {680.0f, 180.0f}, {0.0f, 230.0f});
    engine::Image* doubledBadge = AddBadge(doubled->gameObject(), "AdBadge", "AD", theme::kOfferLip);
    RectOf(doubledBadge)->Place({0.0f, 0.5f}, {96.0f, 54.0f}, {30.0f, 4.0f});
    engine::Text* doubledCaption = AddLabel(doubled->gameObject(), "Caption", "CLAIM x2", theme::kTypeLabel);
    RectOf(doubledCaption)->Place({0.5f, 1.0f}, {400.0f, 56.0f}, {40.0f, -16.0f});
    engine::Image* doubledCoin = AddIcon(doubled->gameObject(), "Coin", "coin");
    RectOf(doubledCoin)->Place({0.5f, 0.0f}, {64.0f, 64.0f}, {-60.0f, 34.0f});
    engine::Text* doubledTotal = AddLabel(doubled->gameObject(), "Total", "0", theme::kTypeHeading, theme::kGold);
    doubledTotal->alignment = engine::TextAlign::Left;
    RectOf(doubledTotal)->Place({0.5f, 0.0f}, {300.0f, 76.0f}, {130.0f, 28.0f});
    engine::Button* plain = WithClick(AddButton(c, "ClaimButton", ButtonKind::Secondary));
    // Covers heights 80 to 200 in the card, while the decline button covers 30 to 130. The two
    // would overlap if shown together.
    RectOf(plain)->Place({0.5f, 0.0f}, {440.0f, 120.0f}, {0.0f, 80.0f});
    engine::Text* plainCaption = AddLabel(plain->gameObject(), "Caption", "Claim", theme::kTypeLabel);
    plainCaption->alignment = engine::TextAlign::Left;
    RectOf(plainCaption)->Place({0.0f, 0.5f}, {140.0f, 60.0f}, {36.0f, 6.0f});
    engine::Image* plainCoin = AddIcon(plain->gameObject(), "Coin", "coin");
    RectOf(plainCoin)->Place({0.5f, 0.5f}, {54.0f, 54.0f}, {10.0f, 6.0f});
    engine::Text* plainTotal = AddLabel(plain->gameObject(), "Total", "0", theme::kTypeValue);
    plainTotal->alignment = engine::TextAlign::Left;
    RectOf(plainTotal)->Place({0.5f, 0.5f}, {180.0f, 66.0f}, {130.0f, 6.0f});

    chests->bestPrizeSkinIcon = bestSkin;
    chests->bestPrizeMoneyIcon = bestCoin;
    chests->bestPrizeMoneyCount = bestAmount;
    chests->collectedKeys = keysGroup;
    chests->moreKeysView = moreGroup;
    // These calls do more than fetch the groups: they also make the three buttons transparent and
    // inactive.
    chests->noThanksButton = FadedButton(decline);
    chests->claimX2PrizeButton = FadedButton(doubled);
    chests->claimPrizeButton = FadedButton(plain);
    // The plain button's total goes here and the doubled button's in the next field; swapping them
    // would show each sum on the wrong button.
    chests->moneyPrizeCountDisplay = plainTotal;
    chests->x2moneyPrizeCountDisplay = doubledTotal;
    OnClick(getKeys, chests, &game::PageChests::GetMoreKeys);
    OnClick(decline, chests, &game::PageChests::FinishOpening);
    OnClick(doubled, chests, &game::PageChests::Claim2xRewards);
    OnClick(plain, chests, &game::PageChests::ClaimRewards);
    page->SetActive(false);
    return chests;
}

}  // namespace

// Expects root and hud to exist already. Only the chests page is returned; the skins page is
// reached through its HUD button.
game::PageChests* BuildMetaScreens(engine::GameObject* root, engine::GameObject* hud, LevelWorld& world) {
    game::PageChests* chests = BuildChestsPage(root);
    game::SkinsPage* skins = BuildSkinsPage(root, world);
    game::NewSkinPanel* newSkin = BuildNewSkinPanel(root);
    // Both pages point at the same popup, so a newly won skin is announced by one shared panel
    // wherever it came from.
    chests->newSkinPanel = newSkin;
    skins->newSkinPanel = newSkin;
    BuildGemsCounter(hud);
    // Only looks the group up and does not create one, so the HUD must have its CanvasGroup before
    // this call for the skins page to receive it.
    skins->coveredPage = hud->GetComponent<engine::CanvasGroup>();
    BuildSkinsButton(hud, skins);
    BuildTntOffer(hud, world.tnt);
    return chests;
}

}  // namespace content
