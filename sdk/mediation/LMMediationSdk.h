// sdk/mediation/LMMediationSdk.h — the mediation family's child module over the ad-mediation
// SDK (platform::AdNetwork): three ad units (interstitial, rewarded, banner), loading with
// retries, showing, the status callbacks, analytics ad and design events, and the facade's
// impression-revenue events.
//
// Reached through LMSingleton<LMMediationSdk>::Instance(): the ads manager and the win screen
// read IsRewardedAdReady every frame and IsInterstitialReady before asking for an ad.
//
// Lifecycle of a format: not loaded -> loading -> loaded -> shown -> (hidden) -> loading again.
// A load failure retries by itself after 2^n seconds of real time, n the consecutive failures
// (2, 4, 8 ... s), the exponent capped at kMaxRetryExponent so the wait stays bounded; a load
// that succeeds resets n. Real time, because the game's time scale may be zero while ads load.
//
// Pending status callbacks: a show request adds its callback (with its own echo arguments) to
// the format's pending list; the format's first outcome (displayed or reward, display failure,
// dismissal without reward, load failure) goes to every pending callback and clears the list.
// A request that finds no ad ready is answered "fail" at once and leaves earlier requests
// pending, since their ad is still on screen.
//
// The network is platform::AdNetwork::Current() as it is when the module is created. Ad unit
// ids and the SDK key are secrets: never logged. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "platform/ads/AdNetwork.h"
#include "sdk/mediation/LMMediation.h"
#include "sdk/modules/LMModuleTemplate.h"

namespace sdk {

class LMMediationSdk : public LMModuleChild<LMMediationSdk> {
public:
    static constexpr int kMaxRetryExponent = 6;  // at most 64 s between load attempts

    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override;
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().mediationColor; }
    // On the family's Initialisation, once per process: consent flags, key, user id, SDK start.
    void Initialize() override;

    bool IsRewardedAdReady() const;
    bool IsInterstitialReady() const;

    // The ads start (the facade's InitializeAds, or the bidding module per format).
    void InitializeAds();
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void LoadAds();
    void LoadInterstitial();
    void LoadRewardedAd();

    // The facade's show and banner events.
    void ShowInterstitial(const StatusCallback& callback, const std::string& placement, const std::string& argString,
                          std::int32_t argInt);
    void ShowRewarded(const StatusCallback& callback, const std::string& placement, const std::string& argString,
                      std::int32_t argInt);
    void ShowBannerAd();
    void HideBannerAd();

    // ---- Inspection -----------------------------------------------------------------------------
    int InterstitialRetryAttempt() const { return _interstitialRetryAttempt; }
    int RewardedRetryAttempt() const { return _rewardedRetryAttempt; }
    bool IsInterLoaded() const { return isInterLoaded; }
    bool IsRewardedLoaded() const { return isRewardedLoaded; }
    bool IsBannerLoaded() const { return isBannerLoaded; }
    bool IsBannerShowing() const { return _isBannerShowing; }
    bool ShowBannerAsked() const { return _showBannerAsked; }
    std::size_t PendingInterstitialCallbacks() const { return _interstitialCallbacks.size(); }
    std::size_t PendingRewardedCallbacks() const { return _rewardedCallbacks.size(); }
    // Seconds since the last ad was displayed, dismissed or rewarded; -1 before the first.
    static float TimeSinceLastAd() { return _timeSinceLastAd; }
    // 2^min(attempt, kMaxRetryExponent) seconds; 1 s for attempt 0 or less.
    static double RetryDelaySeconds(int attempt);
    void Inspect(nlohmann::json& out) const override;

    static void ResetProcessState();

protected:
    void InitializeCallbacks() override;
    void Update() override;

private:
    struct PendingCallback {
        StatusCallback callback;
        std::string argString;
        std::int32_t argInt = 0;
    };
    using Pending = std::vector<PendingCallback>;

    // Every pending callback gets `status`; the list is empty before the first one runs.
    static void Resolve(Pending& pending, const char* status);
    // A callback that throws is logged; the others still run.
    static void Call(const PendingCallback& pending, const char* status);
    static int NextAttempt(int attempt);
    engine::Routine RetryLoad(double seconds, bool rewarded);
    void ScheduleRetry(bool rewarded);

    void OnLoaded(platform::AdFormat format, const std::string& unit, const platform::AdInfo& info);
    void OnLoadFailed(platform::AdFormat format, const std::string& unit, const platform::AdError& error);
    void OnDisplayed(platform::AdFormat format, const std::string& unit, const platform::AdInfo& info);
    void OnDisplayFailed(platform::AdFormat format, const std::string& unit, const platform::AdError& error,
                         const platform::AdInfo& info);
    void OnHidden(platform::AdFormat format, const std::string& unit, const platform::AdInfo& info);
    void OnClicked(platform::AdFormat format, const std::string& unit, const platform::AdInfo& info);
    void OnExpanded(platform::AdFormat format, const std::string& unit, const platform::AdInfo& info);
    void OnReward(const std::string& unit, const platform::AdReward& reward, const platform::AdInfo& info);
    void OnRevenue(platform::AdFormat format, const std::string& unit, const platform::AdInfo& info);
    // Which of the three units an event is about; nullopt for other units.
    std::optional<platform::AdFormat> UnitFormat(platform::AdFormat format, const std::string& unit) const;

    platform::AdNetwork* network_ = nullptr;  // set at creation
    std::string interstitialAdUnitId, rewardedAdUnitId, bannerAdUnitId;
    std::string _interstitalPlacementName, _rewardedPlacementName;
    int _interstitialRetryAttempt = 0, _rewardedRetryAttempt = 0;
    Pending _interstitialCallbacks, _rewardedCallbacks;
    bool _showBannerAsked = false, _isBannerShowing = false;
    bool isInterLoaded = false, isRewardedLoaded = false, isBannerLoaded = false;
    engine::RoutineHandle interstitialRetry_, rewardedRetry_;

    static inline float _timeSinceLastAd = -1.0f;
    static inline bool isInit = false;
};

}  // namespace sdk
