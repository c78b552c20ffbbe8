// game/screens/EffectPanel.h — the HUD's timed boosts on the left edge: a panel whose rewarded ad
// starts a 300 s boost of one factor of the level manager.
//
// Contents: EffectPanel (the shared panel), SpeedEffectPanel (SpeedEffect 2, then the level's
// OnToolSpeedChanged), IncomeEffectPanel (IncomeEffect 2).
//
// Idle: slid in (anchored x 0), its button takes taps, an attention animation replays every
// `animDelay` s of game time. Bought: the stored seconds become `defaultTotalSeconds` (replaced,
// never added), the panel slides out (x -500) and its badge counts "mm:ss" down, one step per
// second of real time. At 0 the factor goes back to 1 and the panel slides in again.
//
// The remaining seconds are stored under the panel object's name + "_effect_seconds" every step,
// so a boost survives the reload of the mining scene between levels. A new launch always starts
// idle: the application's quit clears the value, and the first load of a panel in a process
// clears what a killed process left behind. While another activity covers the game (a
// full-screen ad) the countdown holds after its current step, as time spent away from the game
// counts as at most one step.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class EffectPanel : public engine::Component {
public:
    static constexpr const char* kSecondsKeySuffix = "_effect_seconds";
    static constexpr float kShownX = 0.0f;
    static constexpr float kHiddenX = -500.0f;
    static constexpr float kAttentionStartX = -150.0f;  // from the object's rest

    // ---- Editor fields ----
    engine::Ref<engine::Text> timerDisplay;            // "{0:00}:{1:00}" minutes and seconds left
    engine::Ref<engine::GameObject> activePanel;       // the running-boost badge
    engine::Ref<engine::Button> addSecondsButton;      // the rewarded-ad button
    engine::Ref<engine::RectTransform> animation;      // the attention animation's object
    float animDelay = 5.0f;                            // game seconds between attention replays
    int defaultTotalSeconds = 300;

    // ---- Events ----
    engine::Event<> OnActivate;     // a boost was bought
    engine::Event<> OnEffectEnded;  // a boost ran out

    bool IsShowed() const { return isShowed_; }
    bool IsActive() const { return isActive_; }

    // Bound to addSecondsButton: a rewarded ad ("2x_effect_buster") whose reward runs AddSeconds.
    void TryAddSeconds();
    // The reward: 300 s from now (not added to what is left), the boost on, the panel out.
    void AddSeconds();

    // The stored remaining seconds (0 when absent).
    int RemainingSeconds() const;
    const std::string& SecondsKey() const { return secondsKey_; }

    void Inspect(nlohmann::json& out) const override;

    // A fresh process: every panel clears what an earlier process left (tests run several
    // games in one process).
    static void ResetProcessState();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    virtual void StartEffect();
    virtual void StopEffect();

private:
    void Show();
    void Hide();
    void SetRemainingSeconds(int seconds) const;
    void PlayAttention();
    engine::Routine AttentionLoop();
    engine::Routine Countdown();

    bool isShowed_ = false;
    bool isActive_ = false;
    float attentionRestX_ = 0.0f;  // the attention object's local x at rest
    std::string secondsKey_;
    engine::Ref<engine::RectTransform> rectTransform_;
    uikit::OwnedTween<> moveTweener_;
    uikit::OwnedTween<> activePanelScaleTweener_;
    uikit::OwnedTween<> attentionTweener_;
};

class SpeedEffectPanel final : public EffectPanel {
protected:
    void StartEffect() override;
    void StopEffect() override;
};

class IncomeEffectPanel final : public EffectPanel {
protected:
    void StartEffect() override;
    void StopEffect() override;
};

}  // namespace game
