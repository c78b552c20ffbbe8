/*
 * Fills the boot scene and runs its loading bar. BuildInitScene creates the objects that carry the
 * start-up services, then the sound registry, then the loading canvas, whose root gets the
 * LoadingScreen component and its references to the bar and the caption. From there progress
 * travels in two steps: the scene manager's event only stores a target in progress_, and Update
 * moves the drawn value shown_ toward it frame by frame. The listener added in Start captures the
 * component, so OnDestroy has to take it off again.
 */
#include "content/boot/BootScene.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "content/audio/SoundSynth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/audio/SFXManager.h"
#include "framework/boot/Initializer.h"
#include "framework/scenes/SceneManager.h"
#include "game/liveops/AdsManager.h"
#include "game/screens/Decorators.h"
#include "game/liveops/NotificationManager.h"
#include "sdk/modules/SdkModules.h"
#include "uikit/Theme.h"
#include "uikit/Widgets.h"

namespace content {

namespace {

// The registry of every game sound, kept across scenes (a later copy removes itself).
void placeSoundRegistry() {
    auto* sfx = engine::GameObject::Create("SFXManager")->AddComponent<framework::SFXManager>();
    // Clips() makes the clips on its first call, so unless something asked for them earlier the
    // synthesis or the cache load takes place here, while the scene is being built.
    const SfxClips& c = SoundSynth::Clips();
    sfx->WinClip = c.WinClip;
    sfx->HitClip = c.HitClip;
    sfx->BlockBreakClip = c.BlockBreakClip;
    sfx->BuyToolClip = c.BuyToolClip;
    sfx->TakeTool = c.TakeTool;
    sfx->SuccessfulMergeClip = c.SuccessfulMergeClip;
    sfx->MultiplierClip = c.MultiplierClip;
    sfx->MultiplierSelectedClip = c.MultiplierSelectedClip;
    sfx->ChestOpenClip = c.ChestOpenClip;
    sfx->PickUpKeyClip = c.PickUpKeyClip;
    sfx->TakeMoneyClip = c.TakeMoneyClip;
    sfx->TakeGemClip = c.TakeGemClip;
    sfx->ButtonClip = c.ButtonClip;
    sfx->PutBlock = c.PutBlock;
    sfx->GiveMoney = c.GiveMoney;
    sfx->Confetti = c.Confetti;
    // The extras declared after footSteps in SfxClips are not copied; the boss, for one, takes its
    // clips straight from SoundSynth::Clips().
    sfx->footSteps = c.footSteps;
}

void placeLoadingScreen() {
    namespace theme = uikit::theme;
    using uikit::RectOf;
    auto* canvas = engine::GameObject::Create("LoadingCanvas")->AddComponent<engine::Canvas>();
    canvas->sortOrder = -10;  // the consent panel and other start-up screens draw above it
    engine::GameObject* root = canvas->gameObject();

    // Night sky with the cave rising into it through a soft gradient (no hard horizon line).
    RectOf(uikit::AddShape(root, "Background", theme::kNightSky))->SetStretch();
    engine::Image* cave = uikit::AddIcon(root, "Cave", "fade_up", theme::kCaveShade);
    engine::RectTransform* caveRect = RectOf(cave);
    // Anchors are fractions of the parent, so the cave covers the lower 62% at whatever size the
    // screen has.
    caveRect->SetAnchors({0.0f, 0.0f}, {1.0f, 0.62f});
    caveRect->SetOffsetMin({-20.0f, -20.0f});  // its soft edges off the screen
    caveRect->SetOffsetMax({20.0f, 0.0f});

    engine::Image* glow = uikit::AddIcon(root, "Glow", "glow", theme::kLampGlow);
    RectOf(glow)->Place({0.5f, 0.6f}, {900, 900});
    engine::Image* pick = uikit::AddIcon(root, "Pickaxe", "pickaxe");
    RectOf(pick)->Place({0.5f, 0.62f}, {360, 360});

    engine::Text* title = uikit::AddLabel(root, "Title", "{0}", 128.0f, theme::kGold);
    RectOf(title)->Place({0.5f, 0.44f}, {1000, 200});
    title->gameObject()->AddComponent<game::TextAdapter>()->text = title;  // the game's name
    engine::Text* tagline = uikit::AddLabel(root, "Tagline", "Dig deep. Merge miners. Beat the boss.", theme::kTypeBody,
                                            theme::kTextMuted, engine::FontFace::Regular);
    RectOf(tagline)->Place({0.5f, 0.385f}, {1000, 80});

    engine::Image* fill = uikit::AddBar(root, "ProgressTrack", theme::kGold);
    // AddBar returns the fill, not the track around it. Placing the fill would shift it inside its
    // track, so the code climbs to the parent and places that.
    RectOf(fill->gameObject()->transform().Parent()->Owner()->GetComponent<engine::Image>())->Place({0.5f, 0.16f}, {760, 56});
    engine::Text* caption = uikit::AddLabel(root, "Caption", "Loading", 44.0f);
    RectOf(caption)->Place({0.5f, 0.11f}, {760, 70});

    auto* screen = root->AddComponent<LoadingScreen>();
    screen->bar = fill;
    screen->caption = caption;
}

}  // namespace

void BuildInitScene(engine::SceneBuild&) {
    engine::GameObject::Create("Initializer")->AddComponent<framework::Initializer>();
    sdk::PlaceSdkModules();
    engine::GameObject::Create("AdsManager")->AddComponent<game::AdsManager>();
    auto* reminders = engine::GameObject::Create("NotificationManager")->AddComponent<game::NotificationManager>();
    reminders->notifications = {
        "There are diamonds ahead! We need you!",
        "Your miners are waiting for their next strike.",
        "A boss is guarding the bottom of the stack!",
        "Fresh blocks to break: come and dig!",
        "Merge two miners and watch them hit harder.",
        "The wheel of rewards is ready to spin.",
    };
    placeSoundRegistry();
    placeLoadingScreen();
}

// Without a scene manager nothing is subscribed: listener_ stays 0, the target stays 0 and the bar
// rests at its minimum width.
void LoadingScreen::Start() {
    if (auto* scenes = framework::SceneManager::Instance())
        listener_ = scenes->OnSceneLoadPercentChangedEvent.Add([this](float p) { OnProgress(p); });
}

// The manager is looked up again because it may be gone by now; a zero listener_ means there is
// nothing to remove.
void LoadingScreen::OnDestroy() {
    if (auto* scenes = framework::SceneManager::Instance(); scenes && listener_) scenes->OnSceneLoadPercentChangedEvent.Remove(listener_);
}

void LoadingScreen::OnProgress(float progress) { progress_ = std::clamp(progress, 0.0f, 1.0f); }

void LoadingScreen::Update() {
    // Unscaled time keeps the bar and the caption moving even when game time is slowed or stopped.
    const float dt = engine::Engine::Current().UnscaledDeltaTime();
    clock_ += dt;
    // The bar eases toward the reported progress so that it never jumps.
    shown_ += (progress_ - shown_) * std::min(1.0f, dt * 8.0f);
    // The easing factor reaches its cap of 1 at a frame of 0.125 s, so a long hitch lands on the
    // target and cannot overshoot it. At least 4% of the bar is drawn, even at zero progress.
    if (auto* b = bar.Get()) b->SetFillAmount(std::max(shown_, 0.04f));
    // Alpha swings between 0.30 and 1.0, one pulse in about 1.6 s (2π / 4).
    if (auto* c = caption.Get()) c->color.a = 0.65f + 0.35f * std::sin(clock_ * 4.0f);
}

void LoadingScreen::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    // Reports the target last received, which can be ahead of the eased value on screen.
    out["progress"] = progress_;
}

}  // namespace content
