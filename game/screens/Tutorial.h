// game/screens/Tutorial.h — walks a first-time player through the core loop on the gameplay
// screen, one line of text and a pulsing hand at a time: buy a miner, tap to mine until the next
// one is affordable, buy it, merge the two. Each step waits for the player.
//
// When the merge is done the data container's TutorialComplete is set; 30 s of real time later
// the ads manager's interstitial delay, held since the tutorial began, resumes. During the merge
// step the gameplay screen's buttons ignore input (the miners stay touchable). A scene left midway
// starts the tutorial again from the buy step next time (steps already done pass at once).
//
// From the second level on it also points at the village button until the village tutorial is
// complete (while there is no village button, nothing shows).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "uikit/OwnedTween.h"

namespace engine {
class CanvasGroup;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class BuyToolButton;

class Tutorial : public engine::Component {
public:
    static constexpr float kPulseScale = 1.2f;
    static constexpr float kPulseSeconds = 0.5f;
    static constexpr float kMergeSwipeSeconds = 1.0f;
    static constexpr double kInterstitialResumeSeconds = 30.0;

    // Scene-set.
    engine::Ref<engine::Text> tutorialText;
    engine::Ref<engine::RectTransform> pointer;
    engine::Ref<engine::GameObject> villageButtonPointer, villageButtonBg, openVillageButton;
    engine::Ref<BuyToolButton> buyToolButton, secondBuyToolButton;
    engine::Ref<engine::RectTransform> canvasRect;
    engine::Ref<engine::CanvasGroup> pageGameplay;

    std::string buyToolT = "Buy tool";
    std::string speedUpT = "Tap to speed up mining";
    std::string buyAnotherToolT = "Buy another tool";
    std::string mergeT = "Drag and drop or double tap on character to merge";

    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine TutorialRoutine();
    void ShowStep(const std::string& text);
    void PointAtBuyButton();
    void Pulse(engine::Transform& target, uikit::OwnedTween<>& tweener);
    void OnMerged() { merged = true; }

    uikit::OwnedTween<> pointerTweener;
    uikit::OwnedTween<> villageButtonPointerTweener;
    bool merged = false;
    std::string step_ = "none";  // for the automation `find`
};

}  // namespace game
