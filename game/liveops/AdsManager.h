// game/liveops/AdsManager.h — the game's single road to advertisements.
//
// Screens ask for a rewarded ad with a placement name (AdPlacement below) and a completion
// callback; the ads manager forwards it to the mediation facade (sdk::LMMediation), reports the
// outcome to the game-analytics SDK (platform::GameAnalytics, network "app_lovin") and calls the
// screen back when the reward is earned, or, when the screen asked for it, when it is not. It
// also runs the interstitial timers of the remote switches (ABTestVariables::IntDelay and
// IntForceDelay, integer seconds of real time, read each time a delay starts) and shows the
// banner once at start.
//
// Interstitial state: blocked (the ordinary delay runs) until IntDelay has passed, then open
// until an ad calls back; the forced delay shows one by itself at IntForceDelay unless paused,
// in which case it waits for the resume. Every ad callback (interstitial, and every status of a
// rewarded ad) blocks again and restarts both delays. The process starts blocked.
//
// ShowInterstitial() gates, in order: not blocked; no mining level, or not a bonus level; the
// tutorial is complete; an interstitial is ready; no notice already counting down. Then the
// level's interstitial notice is shown (if a level is loaded and the screens installed a notice,
// SetInterstitialAdPopupLookup) and 0.4 s of real time later the ad is asked for ("show_delay").
//
// Instance() is the live manager, placed by the boot scene, or nullptr when there is none (a test
// or a build without the ads service): every caller checks. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
}

namespace game {

class LevelManager;

// The rewarded placements, sent unchanged to the mediation facade and to analytics.
namespace AdPlacement {
inline constexpr const char* UpgradeMiner = "UpgradeMiner";
inline constexpr const char* UpgradeSpeed = "UpgradeSpeed";
inline constexpr const char* UpgradeEarning = "UpgradeEarning";
inline constexpr const char* UpgradeToolLevel = "upgrade_steve_level";
inline constexpr const char* Boost = "2x_effect_buster";
inline constexpr const char* FinishRewardMultiplier = "finish_reward_multiplier";
inline constexpr const char* MoreKeys = "get_more_keys";
inline constexpr const char* ChestsDoubleReward = "claim_2x_chests_rewards";
inline constexpr const char* OfflineTripleReward = "claim_3x_offline_reward";
inline constexpr const char* NewSkinRewardPrefix = "new_skin_reward_";
inline constexpr const char* Tnt = "tnt_reward";
inline std::string NewSkinReward(const std::string& skinName) { return NewSkinRewardPrefix + skinName; }
}  // namespace AdPlacement

class AdsManager : public engine::Component {
public:
    using Callback = std::function<void()>;
    // The notice shown before an interstitial, for the loaded level (nullptr: none).
    using PopupLookup = std::function<engine::GameObject*(LevelManager& level)>;

    static constexpr double kInterstitialNoticeSeconds = 0.4;
    static constexpr const char* kAdNetworkName = "app_lovin";
    static constexpr const char* kInterstitialPlacement = "show_delay";

    AdsManager() = default;
    AdsManager(const AdsManager&) = default;

    static AdsManager* Instance();
    // The live manager, or nullptr; never makes one.
    static AdsManager* Find() { return instance_.Get(); }

    // onComplete runs when the reward is earned, onSkipped (if given) when it is not: no ad was
    // ready (at once), the ad failed to display or it was closed early. A new request replaces
    // the callbacks of one still pending.
    void ShowRewardAd(Callback onComplete, const std::string& placement, Callback onSkipped = nullptr);
    void ShowInterstitial();
    // The banner strip the manager puts up at its start; taken down and back for clean footage.
    void ShowBanner();
    void HideBanner();
    // Holds back the forced interstitial only; merges may still show one.
    void PauseInterstitialDelay() { interstitialDelayPaused = true; }
    void ResumeInterstitialDelay() { interstitialDelayPaused = false; }
    // Whether a rewarded ad can be shown at once; refreshed every frame.
    bool IsRewardAdReady() const { return isRewardAdReady_; }

    bool CantShowInterstitial() const { return cantShowInterstitial; }
    bool IsInterstitialDelayPaused() const { return interstitialDelayPaused; }
    bool IsRewardPending() const { return static_cast<bool>(rewardAction) || static_cast<bool>(rewardSkippedAction); }

    // How the screens plug in the level's interstitial notice (UIManger's InterstitialAdPopup).
    static void SetInterstitialAdPopupLookup(PopupLookup lookup);

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void StartInterstitialDelay();
    engine::Routine InterstitialDelay(double seconds);
    engine::Routine ForceInterstitialDelay(double seconds);
    engine::Routine ShowInterstitialAfterNotice();
    void OnInterstitialStatus(const std::string& status);
    void OnRewardStatus(const std::string& status);
    static void SetPopupActive(bool active);
    static void Run(Callback& callback);  // takes it, runs it, logs a failure

    bool isRewardAdReady_ = true;
    Callback rewardAction;
    Callback rewardSkippedAction;
    std::string rewardPlacement;
    engine::RoutineHandle interstitialDelayRoutine;
    engine::RoutineHandle forceInterstitialDelayRoutine;
    engine::RoutineHandle noticeRoutine_;
    bool interstitialDelayPaused = false;
    bool cantShowInterstitial = false;

    static engine::Ref<AdsManager> instance_;
};

}  // namespace game
