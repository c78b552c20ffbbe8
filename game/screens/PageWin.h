// game/screens/PageWin.h — the win page and its swinging reward wheel.
//
// Contents: AdWheel (a pointer sweeping -87..87 degrees over five sectors: 2x, 2.5x, 3x, 2.5x, 2x),
// PageWin (the rewarded claim freezes the wheel and pays the level's earnings times the frozen
// multiplier after a rewarded ad; the plain claim, shown after 1.5 s, pays nothing more; then the
// result rows pop in, the coin counter counts up and the next button fades in).
//
// The wheel's angle is the pointer's signed local z rotation in degrees (positive: toward the left
// edge). Angles of 180 or more, the way an engine may report a negative rotation, are read as
// 360 minus their size on the negative side, so both forms give the same multiplier and sector.
#pragma once

#include <string>

#include <array>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"
#include "game/screens/UIManger.h"
#include "uikit/OwnedTween.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace engine
namespace uikit {
class EarnedCoinsPanel;
}

namespace game {

class AdWheel final : public engine::Component {
public:
    engine::Event<> OnMultiplierChanged;
    engine::Ref<engine::RectTransform> pointer;
    float rotateDuration = 1.0f;
    float firstMultiplier = 3.0f;
    float secondMultiplier = 2.5f;
    float thirdMultiplier = 2.0f;
    float secondMultiplierAngle = 17.3f;
    float thirdMultiplierAngle = 52.0f;
    std::array<engine::Ref<engine::Image>, 5> segments;  // segment1 .. segment5
    // The sectors' value labels, same order (optional): the frozen sector's label turns dark on
    // a light outline, so it stays readable while its sector flashes white.
    std::array<engine::Ref<engine::Text>, 5> labels;

    float CurrentMultiplier() const { return currentMultiplier_; }
    void StartRotate();
    void StopRotate();
    void Hide();

    // The pointer's local z angle in degrees; writes the pointer.
    float PointerAngle() const { return angle_; }
    void SetPointerAngle(float signedDegrees);
    // The live multiplier for an angle (the sweep's rule).
    float MultiplierForAngle(float engineDegrees) const;
    // The sector (0..4 for segment1..segment5) under an angle (the freeze's rule).
    static int SectorForAngle(float engineDegrees);
    // The sector flashing after a freeze, or -1.
    int FlashingSector() const { return flashingSector_; }
    bool IsRotating() const { return pointerRotateTweener.IsPlaying(); }

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void OnSweepUpdate();
    float currentMultiplier_ = 1.0f;
    float angle_ = 0.0f;
    int flashingSector_ = -1;
    engine::Ref<engine::CanvasGroup> canvasGroup;
    uikit::OwnedTween<> pointerRotateTweener;
    uikit::OwnedTween<> flashingTweener;
    uikit::OwnedTween<> hideTweener;
};

class PageWin final : public Page {
public:
    engine::Ref<uikit::EarnedCoinsPanel> earnedCoinsPanel;
    engine::Ref<engine::GameObject> bossMultiplierView;
    engine::Ref<engine::GameObject> rewardMultiplierView;
    engine::Ref<engine::Text> bossMultiplierDisplay;
    engine::Ref<engine::Text> rewardMultiplierDisplay;
    engine::Ref<engine::CanvasGroup> nextButton;
    engine::Ref<engine::CanvasGroup> claimButton;
    engine::Ref<engine::CanvasGroup> claimWithRewardButton;
    engine::Ref<AdWheel> adWheel;
    engine::Ref<engine::CanvasGroup> wheelPanel;
    engine::Ref<engine::Text> wheelMultiplierDisplay;
    engine::Ref<engine::Text> earnedText;
    // Optional: the sum behind the total, written when the total counts up ("418 × 5x + 418 ×
    // 2.5x"), so the player sees the figures add up. Empty where the total is not such a sum.
    engine::Ref<engine::Text> sumDisplay;
    float rewardMultiplier = 1.0f;

    // The sum line for the coins held at the finish, the boss plate's multiplier and, after a
    // rewarded claim, the wheel's (the plain claim adds nothing, so it has no second term).
    static std::string SumText(int earnedMoney, float bossMultiplier, bool rewarded, float rewardMultiplier);

    void Open() override;
    void ClaimReward();
    void ClaimRewardWithMultiplier();
    // The rewarded ad's completion: pays the wheel's bonus and moves on.
    void CompleteRewardedClaim();

    // What the wheel pays on top of the win, and what the counter counts up to.
    static int RewardBonus(float multiplier, int earnedMoney, int collectedGems, int earnedLevel, bool gemsEnabled);
    static int FinalGemsFigure(float bossMultiplier, float multiplier, int collectedGems, int earnedLevel);

    const std::vector<engine::Ref<engine::GameObject>>& WinAnimatedObjects() const { return winAnimatedObjects; }
    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool rewardedClaim_ = false;  // the wheel's multiplier was paid
    void ShowNextLevelPanel();
    void PlayWinAnimations();
    std::vector<engine::Ref<engine::GameObject>> winAnimatedObjects;
    uikit::OwnedTween<engine::Sequence> winAnimSequence;
    uikit::OwnedTween<engine::Sequence> claimSequence;
    uikit::OwnedTween<> wheelPanelFade;
    uikit::OwnedTween<> claimFade;  // the plain claim leaving once either claim is made
    uikit::OwnedTween<> nextButtonFade;
    uikit::OwnedTween<> adDelay;
};

}  // namespace game
