/*
 * Builds a demonstration scene, a canvas of UI kit widgets over a small 3D stage, and then keeps
 * it moving on timers. BuildGalleryScene makes the services first, then the stage, then one UI
 * area at a time; the helpers set component fields in code and hand back just the pointers that
 * are needed later. Those go into a GalleryDirector on the canvas, whose Start plays the entrances
 * and begins the endless tweens, and whose Update compares one running clock with a next-due time
 * per widget. Click handlers and tween callbacks capture an engine::Ref and test it before use,
 * because they can outlive the component they act on.
 */
#include "content/gallery/GalleryScene.h"

#include <cmath>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "content/audio/SoundSynth.h"
#include "content/meshes/Meshes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/audio/SFXManager.h"
#include "framework/boot/Initializer.h"
#include "framework/pools/Pool.h"
#include "uikit/AnchorMoveAnimation.h"
#include "uikit/BasePage.h"
#include "uikit/CoinsCounter.h"
#include "uikit/EarnedCoinsPanel.h"
#include "uikit/FloatingText.h"
#include "uikit/ImageSpriteToggle.h"
#include "uikit/ProgressBar.h"
#include "uikit/RotationToggleAnim.h"
#include "uikit/ScalableButton.h"
#include "uikit/SettingsPanel.h"
#include "uikit/ShadowRotator.h"
#include "uikit/SettingsToggleButton.h"
#include "uikit/StartScreen.h"
#include "uikit/SwipeToMoveHandAnimation.h"
#include "uikit/Theme.h"
#include "uikit/Widgets.h"

namespace content {

namespace {

// Colours and elements come from the UI kit's theme and builders; the stage's materials below are
// the only colours of its own (3D art, like the mining level's).
namespace theme = uikit::theme;
using uikit::RectOf;

constexpr glm::vec4 kStageCave{0.13f, 0.12f, 0.19f, 1.0f};  // camera background
constexpr glm::vec4 kStageFloor{0.36f, 0.30f, 0.28f, 1.0f};
constexpr glm::vec4 kStageWall{0.24f, 0.20f, 0.29f, 1.0f};

// A settings switch: a round icon button whose icon shows its "on" sprite as built; the behaviour
// reads the service.
template <class Behaviour>
engine::RectTransform* SwitchButton(const char* name, engine::GameObject* parent, const char* onSprite,
                                    const char* offSprite) {
    // The returned rect is the outer button's, so the caller can size it, while the toggle, the
    // sprite swap and the behaviour all sit on its "Icon" child.
    engine::Button* button = uikit::AddIconButton(parent, name, onSprite, uikit::ButtonKind::Secondary);
    engine::GameObject* icon = button->gameObject()->FindChild("Icon");
    icon->GetComponent<engine::Image>()->raycastTarget = true;  // the toggle takes the tap
    // ImageSpriteToggle shows the state by changing the sprite, so the toggle itself plays no
    // transition over it.
    icon->AddComponent<engine::Toggle>()->transition = engine::Selectable::Transition::None;
    icon->AddComponent<uikit::ImageSpriteToggle>()->offTogglSprite = offSprite;
    icon->AddComponent<Behaviour>();
    // Two of these fill the settings row exactly: padding 20 + 120 + spacing 20 + 120 + padding 20
    // = 300 wide, and 10 + 120 + 10 = 140 high. A change of size, or a third switch, needs a new
    // row size in BuildSettings.
    auto* layout = button->gameObject()->AddComponent<engine::LayoutElement>();
    layout->preferredWidth = layout->preferredHeight = 120.0f;
    return RectOf(button);
}

// A bar of the theme with the UI kit's bar component on its track.
uikit::ProgressBar* Bar(const char* name, engine::GameObject* parent, glm::vec2 anchor, glm::vec2 size, glm::vec2 position,
                        glm::vec4 fillColor) {
    // AddBar returns the fill, whose parent is the track. Placement and the ProgressBar go on the
    // track, so the returned component's gameObject() is the whole bar, and icons added to it
    // later are anchored to the track rather than to the moving fill.
    engine::Image* fill = uikit::AddBar(parent, name, fillColor);
    engine::GameObject* track = fill->gameObject()->transform().Parent()->Owner();
    track->GetComponent<engine::RectTransform>()->Place(anchor, size, position);
    auto* bar = track->AddComponent<uikit::ProgressBar>();
    bar->fillImage = fill;
    return bar;
}

// ---- The HUD along the top --------------------------------------------------------------------

struct Hud {
    // Plain pointers that live just long enough to be copied into the director's references; the
    // components belong to their GameObjects, not to this struct.
    uikit::CoinsCounter* counter = nullptr;
    uikit::ProgressBar* levelProgress = nullptr;
    uikit::SettingsPanel* settings = nullptr;
    uikit::RotationToggleAnim* arrow = nullptr;
};

// Two nested rects keep two motions apart: the slide moves the outer root on and off the screen,
// while the counter's shift moves the inner bar. On a single rect both would write the same
// anchored position.
uikit::CoinsCounter* BuildCoinsCounter(engine::GameObject* parent) {
    // Shown at the top right; hidden it waits past the right edge.
    engine::RectTransform* root = engine::CreateUiObject("CoinsCounter", parent);
    root->Place({1, 1}, {300, 100});
    root->SetPivot({1, 1});
    auto* slide = root->gameObject()->AddComponent<uikit::AnchorMoveAnimation>();
    slide->_startPos = {-28, -36};
    // With the pivot on the right edge, x = 420 puts the left edge of the 300-wide root at 420 -
    // 300 = 120 units beyond its parent's right edge, so the whole counter is outside. A wider
    // root needs a larger value.
    slide->_endPos = {420, -36};
    slide->_duration = 0.45f;
    // Begins at the hidden end; GalleryDirector::Start calls Show to bring it in.
    root->SetAnchoredPosition(slide->_endPos);

    // The bar grows to the left with its number and dips while it counts.
    engine::RectTransform* bar = RectOf(uikit::AddPill(root->gameObject(), "Bar"));
    bar->SetAnchors({1, 1}, {1, 1});
    bar->SetPivot({1, 1});
    bar->SetAnchoredPosition({0, 0});
    auto* row = bar->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    row->padding = {14, 34, 8, 8};
    row->spacing = 14;
    row->childAlignment = engine::Alignment::MiddleLeft;
    // The bar takes its size from its content: 8 + 84 + 8 gives a height of 100, the same as the
    // root, and the width is 14 + 84 + 14 + 34 = 146 plus that of the number.
    auto* fit = bar->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fit->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    fit->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    engine::Image* icon = uikit::AddIcon(bar->gameObject(), "Coin", "coin");
    icon->preserveAspect = true;
    RectOf(icon)->Place({0.5f, 0.5f}, {84, 84});
    engine::Text* value = uikit::AddLabel(bar->gameObject(), "Value", "0", theme::kTypeHeading);
    // The font size must stay fixed here. The fitter below sizes the box to the text, and best fit
    // would size the text to the box, so each would depend on the other.
    value->bestFit = false;
    value->alignment = engine::TextAlign::Left;
    RectOf(value)->Place({0.5f, 0.5f}, {120, 84});
    auto* valueFit = value->gameObject()->AddComponent<engine::ContentSizeFitter>();
    valueFit->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;

    // "+25" labels rise under the counter toward it.
    engine::GameObject* label = engine::Engine::Current().CreatePrefab("GalleryFloatingLabel");
    label->AddComponent<engine::RectTransform>()->SetSize({260, 70});
    engine::Text* labelText = label->AddComponent<engine::Text>("");
    labelText->fontSize = 52.0f;
    labelText->color = theme::kGold;
    labelText->outlineWidth = theme::TextOutlineFor(52.0f);
    labelText->outlineColor = theme::kInk;
    labelText->raycastTarget = false;
    label->AddComponent<uikit::FloatingText>();
    // The label prefab is never shown itself; the pool makes the copies, up from 4, under the
    // counter's root so that they slide away with it.
    auto* pool = framework::Pool::Create(label, 4, "FloatingTexts", root->gameObject());
    auto* spawner = root->gameObject()->AddComponent<uikit::FloatingTextSpawner>();
    spawner->pool = pool;
    // Each label climbs 90 units, from -120 to -30, in 0.9 s and fades over the same time. The
    // random offset is horizontal only, so labels that follow closely do not lie exactly on each
    // other yet start at one height.
    spawner->spawnAnchorPos = {60, -120};
    spawner->floatEndAnchorPos = {60, -30};
    spawner->randomMaxOffset = {24, 0};
    spawner->moveDuration = 0.9f;
    spawner->fadeDuration = 0.9f;
    spawner->fadeEase = engine::Ease::InQuad;

    // Added after the fitter, the slide and the spawner because it is handed all three. SetValue
    // comes last, when the counter already has the label its first number goes to.
    auto* counter = root->gameObject()->AddComponent<uikit::CoinsCounter>();
    counter->_txtValue = value;
    counter->_sizeFilter = fit;
    counter->_showHideAnimation = slide;
    counter->_updateDuration = 0.6f;
    counter->_useTextScale = true;
    counter->_useBarShift = true;
    counter->_pivot = bar;
    counter->_anchorShift = {0, -10};
    counter->_shiftDuration = 0.3f;
    counter->_useFloatingText = true;
    counter->_floatingTextSpawner = spawner;
    counter->_addingColor = theme::kGold;
    counter->_removingColor = theme::kLoss;
    counter->SetValue(1250);
    return counter;
}

uikit::ProgressBar* BuildLevelProgress(engine::GameObject* parent) {
    // The level pill: "Level" and its number laid out in a row.
    engine::RectTransform* pill = RectOf(uikit::AddPill(parent, "LevelPill"));
    pill->Place({0.5f, 1}, {340, 96}, {0, -78});
    engine::RectTransform* row = engine::CreateUiObject("Label", pill->gameObject());
    row->SetStretch();
    auto* layout = row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    layout->childAlignment = engine::Alignment::MiddleCenter;
    layout->spacing = 14;
    layout->childControlWidth = layout->childControlHeight = true;
    uikit::AddLabel(row->gameObject(), "Word", "Level", 52)->bestFit = false;
    engine::Text* number = uikit::AddLabel(row->gameObject(), "Number", "3", 52, theme::kGold);
    number->bestFit = false;

    // The level is shown twice, in the pill above and in the badge on the bar. Both labels are
    // given to the bar so that SetLevelNumber can keep them the same; the "3" they are built with
    // matches the call at the end.
    uikit::ProgressBar* bar = Bar("LevelProgress", parent, {0.5f, 1}, {620, 48}, {0, -182}, theme::kGold);
    engine::Image* badge = uikit::AddIcon(bar->gameObject(), "Badge", "circle", theme::kOffer);
    RectOf(badge)->Place({0, 0.5f}, {96, 96});
    engine::Text* inBadge = uikit::AddLabel(badge->gameObject(), "Level", "3", 48);
    engine::Image* emblem = uikit::AddIcon(bar->gameObject(), "FinishEmblem", "star");
    emblem->preserveAspect = true;
    RectOf(emblem)->Place({1, 0.5f}, {104, 104});
    bar->txtLevelInRect = inBadge;
    bar->txtLevelAbove = number;
    bar->finishEmblem = RectOf(emblem);
    bar->punch = {0.35f, 0.35f, 0.0f};
    bar->duration = 0.5f;
    bar->vibrato = 8;
    bar->SetLevelNumber(3);
    return bar;
}

uikit::SettingsPanel* BuildSettings(engine::GameObject* parent) {
    // The gear at the right edge; the row of switches unfolds to its left.
    engine::RectTransform* panelRect = engine::CreateUiObject("SettingsPanel", parent);
    panelRect->Place({1, 1}, {120, 120}, {-88, -330});
    auto* group = panelRect->gameObject()->AddComponent<engine::CanvasGroup>();
    engine::Button* gear = uikit::AddIconButton(panelRect->gameObject(), "SettingsButton", "gear", uikit::ButtonKind::Secondary);
    RectOf(gear)->SetStretch();
    engine::RectTransform* row = RectOf(uikit::AddPill(panelRect->gameObject(), "SettingsRow"));
    // Anchored to the gear's left edge with its own pivot on the right, so the row extends
    // leftward: its right edge lies 16 units from the gear and its left edge 316. A change of
    // width moves the left edge only.
    row->SetAnchors({0, 0.5f}, {0, 0.5f});
    row->SetPivot({1, 0.5f});
    row->SetAnchoredPosition({-16, 0});
    row->SetSize({300, 140});
    auto* layout = row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    layout->padding = {20, 20, 10, 10};
    layout->spacing = 20;
    layout->childAlignment = engine::Alignment::MiddleCenter;
    SwitchButton<uikit::SoundToggleButton>("SoundToggle", row->gameObject(), "sound_on", "sound_off")->SetSize({120, 120});
    SwitchButton<uikit::TapticToggleButton>("HapticsToggle", row->gameObject(), "haptics_on", "haptics_off")->SetSize({120, 120});

    auto* panel = panelRect->gameObject()->AddComponent<uikit::SettingsPanel>();
    panel->horizontalLayout = layout;
    panel->canvasGroup = group;
    engine::Ref<uikit::SettingsPanel> ref(panel);
    // The gear holds this handler for as long as it lives, so it captures a Ref and tests it; a
    // raw pointer would dangle if the panel component were destroyed first.
    gear->onClick.Add([ref] {
        if (ref) ref->OpenClosePanel();
    });
    gear->gameObject()->AddComponent<uikit::ScalableButton>();
    return panel;
}

uikit::RotationToggleAnim* BuildArrowButton(engine::GameObject* parent) {
    engine::Button* button = uikit::AddIconButton(parent, "ArrowButton", "arrow", uikit::ButtonKind::Secondary);
    RectOf(button)->Place({0, 1}, {120, 120}, {88, -330});
    engine::GameObject* icon = button->gameObject()->FindChild("Icon");
    // The turn is put on the icon and not on the button, so the round background and its touch
    // area stay still. Rotate is called from the press below and also by GalleryDirector::Update
    // every 2 s.
    auto* rot = icon->AddComponent<uikit::RotationToggleAnim>();
    rot->duration = 0.4f;
    rot->targetRotation = {0, 0, 180};
    // Turns as soon as the pointer goes down, not on release.
    auto* press = button->gameObject()->AddComponent<uikit::PointerDownButton>();
    engine::Ref<uikit::RotationToggleAnim> ref(rot);
    press->PointerDown.Add([ref] {
        if (ref) ref->Rotate();
    });
    return rot;
}

Hud BuildHud(engine::GameObject* safe) {
    Hud hud;
    engine::RectTransform* top = engine::CreateUiObject("TopBar", safe);
    top->SetStretch();
    hud.levelProgress = BuildLevelProgress(top->gameObject());
    hud.counter = BuildCoinsCounter(top->gameObject());
    hud.settings = BuildSettings(top->gameObject());
    hud.arrow = BuildArrowButton(top->gameObject());
    return hud;
}

// ---- Over the stage -----------------------------------------------------------------------------

uikit::BasePage* BuildTipPage(engine::GameObject* parent) {
    engine::Image* card = uikit::AddCard(parent, "TipPage");
    RectOf(card)->Place({0.5f, 1}, {700, 104}, {0, -462});
    engine::Text* text = uikit::AddLabel(card->gameObject(), "Text", "Pages fade in and out", 44);
    RectOf(text)->SetStretch({24, 0, 24, 0});
    // Unlike SettingsPanel, BasePage is handed no group here; the group sits on the same object
    // and is added first, as it is for the "No thanks" button.
    card->gameObject()->AddComponent<engine::CanvasGroup>();
    return card->gameObject()->AddComponent<uikit::BasePage>();
}

uikit::StartScreen* BuildStartCard(engine::GameObject* parent) {
    // A tutorial card on the left that slides away now and then and comes back.
    engine::RectTransform* screenRect = engine::CreateUiObject("StartScreen", parent);
    screenRect->SetStretch();
    engine::Button* button = uikit::AddButton(screenRect->gameObject(), "TutorialCard", uikit::ButtonKind::Offer, "Tap to dig!", 44);
    RectOf(button)->Place({0, 0.5f}, {330, 104}, {40, -96});
    auto* screen = screenRect->gameObject()->AddComponent<uikit::StartScreen>();
    screen->tutorial = RectOf(button);
    screen->tutBtn = button;
    // The slide is longer than the card's 330 width and its 40 margin together (370), so the card
    // goes clear of the left edge. Widening the card means raising this too.
    screen->offset = 420;
    screen->duration = 0.6f;
    engine::Ref<uikit::StartScreen> ref(screen);
    // The tap hides the card without telling the director, whose cardShown_ still counts it as
    // shown. The next timer step therefore calls Hide again, and the step after that brings the
    // card back.
    button->onClick.Add([ref] {
        if (ref) ref->Hide();
    });
    return screen;
}

engine::GameObject* BuildStageOverlays(engine::GameObject* safe) {
    // A hand tracing a figure of eight over the floor: "swipe to move".
    engine::RectTransform* hint = engine::CreateUiObject("SwipeHint", safe);
    // A tiny parent that serves as the centre of the path: the animation moves the hand inside it,
    // so the whole figure can be relocated here without touching the animation's numbers.
    hint->Place({0.5f, 0.5f}, {10, 10}, {40, -110});
    engine::Image* hand = uikit::AddIcon(hint->gameObject(), "Hand", "hand");
    hand->preserveAspect = true;
    RectOf(hand)->Place({0.5f, 0.5f}, {130, 130});
    auto* swipe = hand->gameObject()->AddComponent<uikit::SwipeToMoveHandAnimation>();
    swipe->speed = 0.05f;
    swipe->xLenght = 110;
    swipe->yLenght = 50;

    // A multiplier tag that rocks while its shadow keeps pointing down and right.
    engine::Text* label = uikit::AddLabel(safe, "MultiplierTag", "x5", 88, theme::kGold);
    label->bestFit = false;
    RectOf(label)->Place({1, 0.5f}, {200, 110}, {-50, -96});
    label->shadowOffset = {3, -5};
    label->shadowColor = {0, 0, 0, 0.7f};
    label->gameObject()->AddComponent<uikit::ShadowRotator>();
    return label->gameObject();
}

// ---- The reward panel -------------------------------------------------------------------------

struct RewardPanel {
    uikit::EarnedCoinsPanel* earned = nullptr;
    uikit::ProgressBar* boost = nullptr;
    engine::GameObject* claimPulse = nullptr;
    // Returned as well as its wrapper because the click needs the director, which does not exist
    // yet; BuildGalleryScene attaches the handler at the end.
    engine::Button* claim = nullptr;
    uikit::BasePage* noThanks = nullptr;
};

RewardPanel BuildRewardPanel(engine::GameObject* safe) {
    RewardPanel out;
    engine::Image* card = uikit::AddCard(safe, "RewardPanel");
    engine::RectTransform* panel = RectOf(card);
    panel->Place({0.5f, 0}, {960, 720}, {0, 60});
    engine::Text* title = uikit::AddCardHeader(card, "Rewards", 130.0f);
    title->alignment = engine::TextAlign::Left;

    engine::RectTransform* earnedRect = engine::CreateUiObject("EarnedCoins", panel->gameObject());
    earnedRect->Place({0.5f, 1}, {520, 120}, {0, -168});
    engine::Image* coin = uikit::AddIcon(earnedRect->gameObject(), "Coin", "coin");
    coin->preserveAspect = true;
    RectOf(coin)->Place({0, 0.5f}, {100, 100}, {60, 0});
    engine::Text* value = uikit::AddLabel(earnedRect->gameObject(), "Value", "0", 92, theme::kGold);
    // The left inset of 120 keeps the centred number off the coin, however many digits it has.
    RectOf(value)->SetStretch({120, 0, 0, 0});
    out.earned = earnedRect->gameObject()->AddComponent<uikit::EarnedCoinsPanel>();
    out.earned->_txtValue = value;
    out.earned->_updateDuration = 1.0f;

    out.boost = Bar("BoostBar", panel->gameObject(), {0.5f, 1}, {700, 40}, {0, -300}, theme::kAccentBlue);
    engine::Image* boostIcon = uikit::AddIcon(out.boost->gameObject(), "Icon", "lightning");
    boostIcon->preserveAspect = true;
    RectOf(boostIcon)->Place({0, 0.5f}, {76, 76}, {-6, 0});

    // The primary button pulses on a wrapper so that its own squash never fights the pulse.
    engine::RectTransform* pulse = engine::CreateUiObject("ClaimPulse", panel->gameObject());
    pulse->Place({0.5f, 1}, {560, 150}, {0, -420});
    out.claim = uikit::AddButton(pulse->gameObject(), "ClaimButton", uikit::ButtonKind::Primary, "CLAIM", 68);
    RectOf(out.claim)->SetStretch();
    out.claim->gameObject()->AddComponent<uikit::ScalableButton>();
    out.claimPulse = pulse->gameObject();

    // A pointer beside the primary button bobs toward it.
    engine::Image* pointer = uikit::AddIcon(panel->gameObject(), "ClaimPointer", "arrow", theme::kGold);
    pointer->preserveAspect = true;
    RectOf(pointer)->Place({0.5f, 1}, {90, 90});
    RectOf(pointer)->SetPivot({0.5f, 0.5f});  // turned about its middle
    pointer->transform().SetLocalEulerAngles({0, 0, 180});
    auto* bob = pointer->gameObject()->AddComponent<uikit::LoopedAnchorAnimation>();
    bob->startPos = {372, -495};
    // At its nearest the 90-wide pointer's left edge is at 342 - 45 = 297. The 560-wide button
    // reaches 280, and 280 × 1.06 = 296.8 at the peak of its pulse, so the two never overlap. The
    // height is the wrapper's -420 less half of its 150, which is the button's middle. Changing
    // the pulse scale or the button's width means checking this again.
    bob->endPos = {342, -495};
    bob->duration = 0.45f;
    bob->ease = engine::Ease::InOutQuad;
    bob->playOnEnable = true;

    engine::Button* noThanks = uikit::AddButton(panel->gameObject(), "NoThanks", uikit::ButtonKind::Secondary, "No thanks",
                                                theme::kTypeLabel);
    RectOf(noThanks)->Place({0.5f, 0}, {320, 80}, {0, 36});
    noThanks->gameObject()->AddComponent<uikit::ScalableButton>();
    noThanks->gameObject()->AddComponent<engine::CanvasGroup>();
    out.noThanks = noThanks->gameObject()->AddComponent<uikit::BasePage>();
    // Switched off only after its components are in place; GalleryDirector::Update shows it once,
    // when kNoThanksDelay has passed.
    noThanks->gameObject()->SetActive(false);  // appears later
    return out;
}

// ---- The 3D stage -----------------------------------------------------------------------------

std::shared_ptr<engine::Material> LitVertexColors(const char* name) {
    // Sets no _Color, unlike `flat` in BuildStage: one material serves the whole miner, whose
    // colours are given part by part to the model.
    return std::make_shared<engine::Material>(engine::ShaderKind::LitFlat, name);
}

std::shared_ptr<const engine::Mesh> MinerMesh() {
    // Wraps each box in a shared mesh, the form Model::Add takes its parts in.
    auto box = [](glm::vec3 s) { return std::make_shared<engine::Mesh>(CreateBox(s)); };
    const glm::vec4 skin{0.96f, 0.76f, 0.60f, 1}, shirt{0.86f, 0.42f, 0.20f, 1}, pants{0.22f, 0.30f, 0.52f, 1},
        helmet{1.0f, 0.80f, 0.18f, 1}, lamp{1.0f, 0.98f, 0.80f, 1}, wood{0.55f, 0.36f, 0.20f, 1}, steel{0.70f, 0.72f, 0.76f, 1};
    Model m;
    m.name = "GalleryMiner";
    // Origin at the middle of the body, so the object's position is its visual centre.
    m.Add("LegL", box({0.26f, 0.5f, 0.3f}), pants, PartTransform({-0.15f, -0.62f, 0}));
    m.Add("LegR", box({0.26f, 0.5f, 0.3f}), pants, PartTransform({0.15f, -0.62f, 0}));
    m.Add("Body", box({0.62f, 0.72f, 0.4f}), shirt, PartTransform({0, 0, 0}));
    m.Add("ArmL", box({0.2f, 0.6f, 0.24f}), shirt, PartTransform({-0.42f, 0.02f, 0}, {0, 0, -12}));
    m.Add("ArmR", box({0.2f, 0.6f, 0.24f}), shirt, PartTransform({0.44f, 0.1f, -0.1f}, {-50, 0, 10}));
    m.Add("Head", box({0.5f, 0.46f, 0.46f}), skin, PartTransform({0, 0.62f, 0}));
    m.Add("Helmet", std::make_shared<engine::Mesh>(CreateRoundedBox({0.58f, 0.22f, 0.54f}, 0.06f)), helmet,
          PartTransform({0, 0.92f, 0}));
    // The lamp and the pick lie at negative z, the side the camera stands on, so the miner faces
    // the viewer.
    m.Add("Lamp", std::make_shared<engine::Mesh>(CreateCylinder(0.09f, 0.08f, 10)), lamp,
          PartTransform({0, 0.9f, -0.29f}, {90, 0, 0}));
    m.Add("Handle", std::make_shared<engine::Mesh>(CreateCylinder(0.05f, 0.9f, 8)), wood,
          PartTransform({0.5f, 0.4f, -0.45f}, {-40, 0, 0}));
    // Shares the handle's -40 degree turn and sits at its upper end: half the 0.9 length along the
    // tilted handle leads from (y 0.4, z -0.45) to about (0.74, -0.74). Turn or move the two parts
    // together.
    m.Add("PickHead", std::make_shared<engine::Mesh>(CreateWedge({0.7f, 0.12f, 0.14f})), steel,
          PartTransform({0.5f, 0.72f, -0.8f}, {-40, 0, 0}));
    // Baked on the first call only; later calls return the same shared mesh. That works because
    // the function takes no arguments, so the model is the same each time. Giving it a parameter
    // would need a mesh per value.
    static const auto mesh = std::make_shared<engine::Mesh>(BakeModel(m));
    return mesh;
}

}  // namespace

// Standing on its edge, turned `swing` degrees about the vertical and leaning back toward the
// light, so its face always shows.
glm::quat CoinTilt(float swing) {
    // The right factor applies first: the coin is tipped 70 degrees about X, then turned about the
    // vertical, so the lean keeps its angle to the coin throughout the swing. Update passes -35 to
    // 35, which the -20 bias makes a turn of -55 to 15 degrees. BuildStage uses a swing of 0,
    // where the sine also starts, so the first frame does not jump.
    return glm::angleAxis(glm::radians(swing - 20.0f), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(70.0f), glm::vec3(1, 0, 0));
}

namespace {

engine::GameObject* Prop(const char* name, engine::GameObject* parent, std::shared_ptr<const engine::Mesh> mesh,
                         std::shared_ptr<engine::Material> material, glm::vec3 position, float shadowRadius) {
    engine::GameObject* o = engine::GameObject::Create(name, parent);
    o->transform().SetLocalPosition(position);
    auto* r = o->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
    // A radius of 0 means no shadow disc, as for the floor, the wall, the crystals and the block.
    r->castShadowDisc = shadowRadius > 0.0f;
    r->shadowRadius = shadowRadius;
    // Cancels the prop's own height so that the disc lies 0.02 above y = 0, just clear of the
    // floor to avoid flicker between the two surfaces: the miner at 0.92 gets -0.90. This holds
    // only while `position.y` is the height over the floor, so the parent must stay at height 0.
    r->shadowOffset = {0, -position.y + 0.02f, 0};
    return o;
}

engine::GameObject* BuildStage() {
    auto* cameraObject = engine::GameObject::Create("GalleryCamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->clear = engine::ClearMode::SolidColor;
    camera->backgroundColor = kStageCave;
    camera->fieldOfView = 30.0f;
    cameraObject->transform().SetPosition({0, 6.0f, -19.0f});
    cameraObject->transform().LookAt({0, 0.2f, 0});
    engine::GameObject::Create("GalleryLighting")->AddComponent<engine::SceneLighting>();

    engine::GameObject* stage = engine::GameObject::Create("Stage");
    const auto flat = [](const char* name, glm::vec4 color, glm::vec3 emission = glm::vec3(0.0f)) {
        auto m = std::make_shared<engine::Material>(engine::ShaderKind::LitFlat, name);
        m->SetColor("_Color", color);
        // Emission is written only when asked for; otherwise the material keeps its own default.
        if (emission != glm::vec3(0.0f)) m->SetColor("_EmissionColor", glm::vec4(emission, 1.0f));
        return m;
    };
    Prop("Floor", stage, std::make_shared<engine::Mesh>(CreatePlane({60, 60}, 1)), flat("GalleryFloor", kStageFloor), {0, 0, 10}, 0);
    // The cave wall behind, with a few glowing crystals.
    Prop("Wall", stage, std::make_shared<engine::Mesh>(CreateBox({40, 16, 1})), flat("GalleryWall", kStageWall), {0, 7.5f, 8}, 0);
    const auto crystal = flat("GalleryCrystal", {0.45f, 0.95f, 1.0f, 1}, {0.10f, 0.45f, 0.55f});
    const auto shard = std::make_shared<engine::Mesh>(CreateCone(0.3f, 1.1f, 5));
    const glm::vec3 shards[] = {{-3.4f, 0.5f, 6.6f}, {-2.9f, 0.4f, 6.9f}, {3.5f, 0.55f, 6.5f}, {2.8f, 0.35f, 7.0f}};
    // The tilt follows the side each shard stands on: x = -3.4 gives -13.6 degrees and x = 3.5
    // gives 14. All four share one mesh and one material.
    for (const glm::vec3& p : shards) Prop("Crystal", stage, shard, crystal, p, 0)->transform().SetLocalEulerAngles({0, 0, p.x * 4});

    auto block = Prop("Block", stage, std::make_shared<engine::Mesh>(CreateRoundedBox({2, 1, 2}, 0.16f)),
                      flat("GalleryBlock", {0.56f, 0.37f, 0.23f, 1}), {0, 0.5f, 1.5f}, 0);
    block->transform().SetLocalEulerAngles({0, 20, 0});
    // The model's origin is the middle of the body and its feet end 0.87 below that, so a height
    // of 0.92 leaves them 0.05 above the floor.
    auto miner = Prop("Miner", stage, MinerMesh(), LitVertexColors("GalleryMiner"), {-1.55f, 0.92f, -0.8f}, 0.55f);
    miner->transform().SetLocalEulerAngles({0, 25, 0});
    auto coin = Prop("Coin", stage, std::make_shared<engine::Mesh>(CreateCylinder(0.5f, 0.14f, 28)),
                     flat("GalleryCoin", theme::kGold, {0.28f, 0.20f, 0.02f}), {1.6f, 0.9f, -0.8f}, 0.4f);
    coin->transform().SetLocalRotation(CoinTilt(0.0f));
    // Only the coin is returned, as it is the one prop the director animates.
    return coin;
}

// ---- Services ---------------------------------------------------------------------------------

// Started on its own the gallery makes the services its switches drive, as the boot would.
void EnsureServices() {
    // After a normal boot the services already exist, and making them again would leave two of
    // each.
    if (framework::Initializer::IsInitialized()) return;
    engine::Engine& eng = engine::Engine::Current();
    for (const auto& service : framework::Initializer::Services()) {
        // `enabled` is optional: a service without the predicate is always made.
        if (service.enabled && !service.enabled()) continue;
        // These objects survive scene loads, so a second build of the gallery finds them by name
        // and skips them.
        if (eng.Find(service.name)) continue;
        engine::GameObject* o = engine::GameObject::Create(service.name);
        service.add(*o);
        engine::DontDestroyOnLoad(o);
    }
    // Handled apart from the list because it also needs its button clip. It is made only when
    // neither a live instance nor an object of that name is found.
    if (!framework::SFXManager::Instance() && !eng.Find("SFXManager")) {
        auto* sfx = engine::GameObject::Create("SFXManager")->AddComponent<framework::SFXManager>();
        sfx->ButtonClip = SoundSynth::Clips().ButtonClip;
    }
}

}  // namespace

void BuildGalleryScene(engine::SceneBuild&) {
    // Must come before the UI is built, since the settings switches read the services.
    EnsureServices();
    engine::GameObject* coin = BuildStage();

    auto* canvas = engine::GameObject::Create("GalleryCanvas")->AddComponent<engine::Canvas>();
    engine::RectTransform* safe = engine::CreateUiObject("Safe", canvas->gameObject());
    safe->SetStretch();
    safe->gameObject()->AddComponent<engine::SafeArea>();

    Hud hud = BuildHud(safe->gameObject());
    uikit::BasePage* tip = BuildTipPage(safe->gameObject());
    uikit::StartScreen* start = BuildStartCard(safe->gameObject());
    engine::GameObject* tag = BuildStageOverlays(safe->gameObject());
    RewardPanel reward = BuildRewardPanel(safe->gameObject());

    // Added last, when everything it refers to exists. Start, Update and OnClaim test each
    // reference before use, so a field left unset here makes that widget stand still instead of
    // crashing.
    auto* director = canvas->gameObject()->AddComponent<GalleryDirector>();
    director->counter = hud.counter;
    director->levelProgress = hud.levelProgress;
    director->settings = hud.settings;
    director->arrow = hud.arrow;
    director->tipPage = tip;
    director->startScreen = start;
    director->earnedCoins = reward.earned;
    director->boostBar = reward.boost;
    director->noThanks = reward.noThanks;
    director->claimPulse = reward.claimPulse;
    director->coin = coin;
    director->multiplierTag = tag;
    engine::Ref<GalleryDirector> ref(director);
    reward.claim->onClick.Add([ref] {
        if (ref) ref->OnClaim();
    });
}

// ---- GalleryDirector ----------------------------------------------------------------------------

void GalleryDirector::Start() {
    // The counter was built off screen and the number panels at zero, so these calls are what
    // makes the entrance visible.
    if (auto* c = counter.Get()) c->Show();
    if (auto* bar = levelProgress.Get()) bar->SetValue(0.65f, 1.0f);
    if (auto* e = earnedCoins.Get()) e->SetValue(0)->AnimateTo(2500);
    if (auto* p = tipPage.Get()) p->Show();
    if (auto* s = settings.Get()) s->Show();
    if (engine::GameObject* pulse = claimPulse.Get())
        pulse_ = uikit::ScaleTo(*pulse, glm::vec3(1.06f), 0.6f).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
    if (engine::GameObject* t = multiplierTag.Get()) {
        engine::Ref<engine::GameObject> tagRef(t);
        // This sets the tween's starting pose, which its getter reads. The tag then rocks from -12
        // to 12 degrees in 1.1 s and back, 2.2 s for a full cycle. Without it the tag would start
        // upright and rock to one side only.
        t->transform().SetLocalEulerAngles({0, 0, -12});
        rock_ = engine::tween::To([tagRef] { return tagRef ? tagRef->transform().LocalRotation() : glm::quat(1, 0, 0, 0); },
                                  [tagRef](glm::quat q) {
                                      if (tagRef) tagRef->transform().SetLocalRotation(q);
                                  },
                                  glm::quat(glm::radians(glm::vec3(0, 0, 12))), 1.1f)
                    .SetEase(engine::Ease::InOutSine)
                    .SetLoops(-1, engine::LoopType::Yoyo)
                    .SetLink(t);
    }
}

void GalleryDirector::Update() {
    const float dt = engine::Time::DeltaTime();
    // Each timer below moves its due time on by a fixed step rather than from the current time, so
    // the rhythm does not drift with the frame rate. A timer fires at most once per frame; after a
    // long frame it catches up over the following ones.
    elapsed_ += dt;
    // The coin swings to and fro rather than spinning, so it never turns its thin edge to the camera.
    if (engine::GameObject* c = coin.Get()) c->transform().SetLocalRotation(CoinTilt(35.0f * static_cast<float>(std::sin(elapsed_ * 1.6))));

    if (elapsed_ >= nextCoin_) {
        nextCoin_ += kCoinInterval;
        ++coinsAdded_;
        if (auto* c = counter.Get()) {
            // Three gains of 25 and one loss of 100 make each round of four cost 25: a counter at
            // 1250 ends the round at 1225. Both the gaining and the losing look are thus shown in
            // turn.
            if (coinsAdded_ % 4 == 0) c->Remove(100);
            else c->Add(25);
        }
        // Every amount moves the level on; a full bar punches its emblem and starts the next.
        if (auto* bar = levelProgress.Get(); bar && coinsAdded_ > 1) {
            const float next = bar->Value() + 0.1f;
            if (next > 1.0f + 1e-4f) {
                bar->SetValue(0.05f, 0.3f);
            } else {
                bar->SetValue(next, 0.4f);
                if (next >= 1.0f - 1e-4f) bar->PunchFinishEmblem();
            }
        }
    }
    if (!noThanksShown_ && elapsed_ >= kNoThanksDelay) {
        noThanksShown_ = true;
        if (auto* p = noThanks.Get()) p->Show();
    }
    if (elapsed_ >= nextPageToggle_) {
        pageShown_ = !pageShown_;
        // The flag is flipped first, so it names the new state: 3 s shown, then the rest of
        // kPagePeriod hidden. kPagePeriod must be more than 3, or the due time would stop
        // advancing and the page would toggle every frame.
        nextPageToggle_ += pageShown_ ? 3.0 : kPagePeriod - 3.0;
        if (auto* p = tipPage.Get()) pageShown_ ? p->Show() : p->Hide();
    }
    if (elapsed_ >= nextArrow_) {
        nextArrow_ += 2.0;
        if (auto* a = arrow.Get()) a->Rotate();
    }
    if (elapsed_ >= nextBoost_) {
        // A boost countdown: full, then draining over 5 s.
        nextBoost_ += 6.0;
        if (auto* b = boostBar.Get()) {
            // The refill takes 0.3 s and the drain starts at 0.4 s, so the two animations do not
            // overlap. The drain ends at 5.4 s, 0.6 s before the next cycle; a longer drain must
            // raise the 6 s step as well. The delayed call is linked to the bar's object, so it
            // goes when the bar does.
            b->SetValue(1.0f, 0.3f);
            engine::Ref<uikit::ProgressBar> bar(b);
            engine::tween::DelayedCall(0.4f, [bar] {
                if (bar) bar->SetValue(0.0f, 5.0f, engine::Ease::Linear);
            }).SetLink(b->gameObject());
        }
    }
    if (elapsed_ >= nextCard_) {
        // Here the flag still names the old state, as it is flipped last: a shown card is hidden
        // for 2 s, a hidden one is shown for 6 s.
        nextCard_ += cardShown_ ? 2.0 : 6.0;
        if (auto* s = startScreen.Get()) cardShown_ ? s->Hide() : s->Show();
        cardShown_ = !cardShown_;
    }
}

void GalleryDirector::OnClaim() {
    if (auto* c = counter.Get()) c->Add(2500);
    // Going back to 0 first makes the count-up play again on every claim; without it a panel
    // already at 2500 would have nothing to animate. The amount matches the one added to the
    // counter.
    if (auto* e = earnedCoins.Get()) e->SetValue(0)->AnimateTo(2500);
}

void GalleryDirector::OnDisable() {
    // Both tweens loop without end, so they have to be stopped by hand when the director is
    // disabled.
    pulse_.Stop();
    rock_.Stop();
}

void GalleryDirector::Inspect(nlohmann::json& out) const {
    // The base writes its own fields first; the running clock is then added to the same object.
    Component::Inspect(out);
    out["elapsed"] = elapsed_;
}

}  // namespace content
