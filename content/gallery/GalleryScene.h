// content/gallery/GalleryScene.h — the "Gallery" scene: every UI kit component and a few lit
// models on one portrait screen, laid out for 1080×1920, to look at the game's visual style.
//
// Started directly (`--scene Gallery`) it creates the framework services the settings switches
// drive, when the boot has not. GalleryDirector runs the demo on the game clock, so a headless run
// shows the same picture at the same frame. From 2 s to 3 s every entrance has finished and only
// the last "+25" label, the primary button's pulse, the pointer beside it, the hand, the rocking
// "x5" tag, the swinging coin and the draining boost bar move.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "uikit/OwnedTween.h"

namespace engine {
class GameObject;
class SceneBuild;
}  // namespace engine

namespace uikit {
class BasePage;
class CoinsCounter;
class EarnedCoinsPanel;
class ProgressBar;
class RotationToggleAnim;
class SettingsPanel;
class StartScreen;
}  // namespace uikit

namespace content {

void BuildGalleryScene(engine::SceneBuild& build);

// The stage coin's orientation at `swing` degrees of its to-and-fro turn.
glm::quat CoinTilt(float swing);

// Drives the demo: entrances at the start, then timers (seconds of game time since the start).
class GalleryDirector : public engine::Component {
public:
    engine::Ref<uikit::CoinsCounter> counter;
    engine::Ref<uikit::ProgressBar> levelProgress;
    engine::Ref<uikit::ProgressBar> boostBar;
    engine::Ref<uikit::EarnedCoinsPanel> earnedCoins;
    engine::Ref<uikit::BasePage> tipPage;
    engine::Ref<uikit::BasePage> noThanks;
    engine::Ref<uikit::SettingsPanel> settings;
    engine::Ref<uikit::RotationToggleAnim> arrow;
    engine::Ref<uikit::StartScreen> startScreen;
    engine::Ref<engine::GameObject> claimPulse;
    engine::Ref<engine::GameObject> coin;
    engine::Ref<engine::GameObject> multiplierTag;

    static constexpr float kCoinInterval = 1.5f;   // "+25" on the counter
    static constexpr float kPagePeriod = 4.5f;     // tip page: shown 3 s, hidden 1.5 s
    static constexpr float kNoThanksDelay = 1.0f;

    double Elapsed() const { return elapsed_; }
    void OnClaim();

    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    double elapsed_ = 0.0;
    double nextCoin_ = kCoinInterval;
    double nextPageToggle_ = 3.0;
    double nextArrow_ = 3.5;
    double nextBoost_ = 0.0;
    double nextCard_ = 5.0;
    int coinsAdded_ = 0;
    bool pageShown_ = true;
    bool noThanksShown_ = false;
    bool cardShown_ = true;
    uikit::OwnedTween<> pulse_, rock_;
};

}  // namespace content
