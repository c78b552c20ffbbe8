#include "content/boot/BootScene.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "content/audio/SoundSynth.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/audio/SFXManager.h"
#include "framework/boot/Initializer.h"
#include "framework/scenes/SceneManager.h"
#include "game/liveops/AdsManager.h"
#include "game/liveops/NotificationManager.h"
#include "sdk/modules/SdkModules.h"

namespace content {

namespace {

constexpr glm::vec4 kNight{0.09f, 0.10f, 0.17f, 1.0f};
constexpr glm::vec4 kCave{0.20f, 0.16f, 0.22f, 1.0f};
constexpr glm::vec4 kGold{1.0f, 0.80f, 0.25f, 1.0f};
constexpr glm::vec4 kTrack{0.05f, 0.05f, 0.09f, 0.85f};

// The registry of every game sound, kept across scenes (a later copy removes itself).
void placeSoundRegistry() {
    auto* sfx = engine::GameObject::Create("SFXManager")->AddComponent<framework::SFXManager>();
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
    sfx->footSteps = c.footSteps;
}

engine::Image* image(const char* name, engine::GameObject* parent, glm::vec4 color, const char* sprite = "white") {
    auto* rect = engine::CreateUiObject(name, parent);
    auto* img = rect->gameObject()->AddComponent<engine::Image>(sprite);
    img->color = color;
    return img;
}

engine::Text* text(const char* name, engine::GameObject* parent, std::string value, float size, glm::vec4 color) {
    auto* rect = engine::CreateUiObject(name, parent);
    auto* t = rect->gameObject()->AddComponent<engine::Text>(std::move(value));
    t->fontSize = size;
    t->color = color;
    t->outlineWidth = size * 0.06f;
    t->outlineColor = {0.05f, 0.03f, 0.08f, 1.0f};
    return t;
}

void placeLoadingScreen() {
    auto* canvas = engine::GameObject::Create("LoadingCanvas")->AddComponent<engine::Canvas>();
    canvas->sortOrder = -10;  // the consent panel and other start-up screens draw above it
    engine::GameObject* root = canvas->gameObject();

    auto* sky = image("Background", root, kNight);
    sky->gameObject()->GetComponent<engine::RectTransform>()->SetStretch();
    auto* ground = image("Cave", root, kCave);
    auto* groundRect = ground->gameObject()->GetComponent<engine::RectTransform>();
    groundRect->SetAnchors({0.0f, 0.0f}, {1.0f, 0.42f});
    groundRect->SetSizeDelta({0.0f, 0.0f});

    auto* glow = image("Glow", root, {1.0f, 0.75f, 0.3f, 0.35f}, "glow");
    glow->gameObject()->GetComponent<engine::RectTransform>()->Place({0.5f, 0.6f}, {900, 900});
    auto* pick = image("Pickaxe", root, glm::vec4(1.0f), "pickaxe");
    pick->gameObject()->GetComponent<engine::RectTransform>()->Place({0.5f, 0.62f}, {360, 360});

    auto* title = text("Title", root, "GRAVELORN", 128.0f, kGold);
    title->gameObject()->GetComponent<engine::RectTransform>()->Place({0.5f, 0.44f}, {1000, 200});
    auto* tagline = text("Tagline", root, "Dig deep. Merge miners. Beat the boss.", 46.0f, {0.9f, 0.88f, 0.95f, 1.0f});
    tagline->font = engine::FontFace::Regular;
    tagline->gameObject()->GetComponent<engine::RectTransform>()->Place({0.5f, 0.385f}, {1000, 80});

    auto* track = image("ProgressTrack", root, kTrack, "bar");
    track->type = engine::Image::Type::Sliced;
    track->gameObject()->GetComponent<engine::RectTransform>()->Place({0.5f, 0.16f}, {760, 56});
    auto* fill = image("ProgressFill", track->gameObject(), kGold, "bar_fill");
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    fill->gameObject()->GetComponent<engine::RectTransform>()->SetStretch({6, 6, 6, 6});
    auto* caption = text("Caption", root, "Loading", 44.0f, glm::vec4(1.0f));
    caption->gameObject()->GetComponent<engine::RectTransform>()->Place({0.5f, 0.11f}, {760, 70});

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

void LoadingScreen::Start() {
    if (auto* scenes = framework::SceneManager::Instance())
        listener_ = scenes->OnSceneLoadPercentChangedEvent.Add([this](float p) { OnProgress(p); });
}

void LoadingScreen::OnDestroy() {
    if (auto* scenes = framework::SceneManager::Instance(); scenes && listener_) scenes->OnSceneLoadPercentChangedEvent.Remove(listener_);
}

void LoadingScreen::OnProgress(float progress) { progress_ = std::clamp(progress, 0.0f, 1.0f); }

void LoadingScreen::Update() {
    const float dt = engine::Engine::Current().UnscaledDeltaTime();
    clock_ += dt;
    // The bar eases toward the reported progress so that it never jumps.
    shown_ += (progress_ - shown_) * std::min(1.0f, dt * 8.0f);
    if (auto* b = bar.Get()) b->SetFillAmount(std::max(shown_, 0.04f));
    if (auto* c = caption.Get()) c->color.a = 0.65f + 0.35f * std::sin(clock_ * 4.0f);
}

void LoadingScreen::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["progress"] = progress_;
}

}  // namespace content
