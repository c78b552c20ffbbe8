/*
 * Drives the ad network for one interstitial, one rewarded and one banner unit. Facade events come
 * in as show, hide and start requests, and the network's callbacks come back to update load flags,
 * retry counters, analytics and the waiting status callbacks. Each full-screen format keeps a
 * pending list: a show request is added before the network is asked, and a later display, reward,
 * close or failure resolves the whole list. Initialize must run before InitializeAds, because it
 * reads the ad unit ids that the loads use.
 */
#include "sdk/mediation/LMMediationSdk.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <limits>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "sdk/analytics/LMAnalytics.h"
#include "sdk/consent/LMTrackingAutorization.h"
#include "sdk/mediation/LMMediationSettings.h"

namespace sdk {

namespace {

using platform::AdFormat;

// Failures the SDK reports have no network of their own: they carry the mediation's name.
constexpr const char* kMediationName = "Max";
constexpr const char* kBannerPlacement = "default";

// The initializers follow the field order of LMadInfo, where the placement comes before the
// creative identifier. ToString prints those two the other way round, and since both are strings
// the compiler would not notice a swap here.
LMadInfo ToLMadInfo(const platform::AdInfo& info) {
    return LMadInfo{info.adUnitIdentifier, info.adFormat,         info.networkName, info.networkPlacement,
                    info.placement,        info.creativeIdentifier, info.revenue,   info.revenuePrecision};
}

}  // namespace

// The name can be asked for before InitializeCallbacks has set network_, hence the fallback to the
// current network.
std::string LMMediationSdk::ModuleName() const { return (network_ ? *network_ : platform::AdNetwork::Current()).ProductName(); }

// The wait doubles with each failure: attempt 1 gives 2 seconds, attempt 2 gives 4 and attempt 3
// gives 8, as far as kMaxRetryExponent allows. The clamp also keeps the shift count from being
// negative or growing with the counter.
double LMMediationSdk::RetryDelaySeconds(int attempt) {
    const int exponent = std::clamp(attempt, 0, kMaxRetryExponent);
    return static_cast<double>(1 << exponent);
}

// Stays at the largest int instead of overflowing, which would be undefined behaviour for a signed
// value.
int LMMediationSdk::NextAttempt(int attempt) {
    return attempt < std::numeric_limits<int>::max() ? attempt + 1 : attempt;
}

void LMMediationSdk::ResetProcessState() {
    isInit = false;
    // A negative value means that no ad has been shown yet; Update leaves it alone until a display
    // sets it to zero.
    _timeSinceLastAd = -1.0f;
}

// ---- Registration and start ----------------------------------------------------------------------

void LMMediationSdk::InitializeCallbacks() {
    // Set before anything is subscribed, because the listeners below and the methods they call use
    // this pointer.
    network_ = &platform::AdNetwork::Current();
    subscriptions.Add(LMMediation::Initialisation, [this] { Initialize(); });
    LMMediation::RegisterInitializeAds(this, [this] { InitializeAds(); });
    // The ads handler is no event subscription, so its removal is added by hand. The handler
    // captures this and must not outlive the module. If another module has registered since, the
    // owner check in the facade leaves that one in place.
    subscriptions.AddRemover([this] { LMMediation::RemoveInitializeAds(this); });
    subscriptions.Add(LMMediation::ShowBannerEvent, [this] { ShowBannerAd(); });
    subscriptions.Add(LMMediation::HideBannerEvent, [this] { HideBannerAd(); });
    subscriptions.Add(LMMediation::ShowInter, [this](const StatusCallback& callback, const std::string& placement,
                                                     const std::string& argString, std::int32_t argInt) {
        ShowInterstitial(callback, placement, argString, argInt);
    });
    subscriptions.Add(LMMediation::ShowRV, [this](const StatusCallback& callback, const std::string& placement,
                                                  const std::string& argString, std::int32_t argInt) {
        ShowRewarded(callback, placement, argString, argInt);
    });

    // The SDK's callbacks. They name the ad unit, so one listener per kind serves all three
    // units; units this module does not own are ignored.
    platform::AdNetwork& n = *network_;
    subscriptions.Add(n.OnAdLoaded, [this](AdFormat f, const std::string& u, const platform::AdInfo& i) { OnLoaded(f, u, i); });
    subscriptions.Add(n.OnAdLoadFailed,
                      [this](AdFormat f, const std::string& u, const platform::AdError& e) { OnLoadFailed(f, u, e); });
    subscriptions.Add(n.OnAdDisplayed,
                      [this](AdFormat f, const std::string& u, const platform::AdInfo& i) { OnDisplayed(f, u, i); });
    subscriptions.Add(n.OnAdDisplayFailed,
                      [this](AdFormat f, const std::string& u, const platform::AdError& e, const platform::AdInfo& i) {
                          OnDisplayFailed(f, u, e, i);
                      });
    subscriptions.Add(n.OnAdHidden, [this](AdFormat f, const std::string& u, const platform::AdInfo& i) { OnHidden(f, u, i); });
    subscriptions.Add(n.OnAdClicked, [this](AdFormat f, const std::string& u, const platform::AdInfo& i) { OnClicked(f, u, i); });
    subscriptions.Add(n.OnAdExpanded,
                      [this](AdFormat f, const std::string& u, const platform::AdInfo& i) { OnExpanded(f, u, i); });
    subscriptions.Add(n.OnRewardReceived, [this](const std::string& u, const platform::AdReward& r,
                                                 const platform::AdInfo& i) { OnReward(u, r, i); });
    subscriptions.Add(n.OnAdRevenuePaid,
                      [this](AdFormat f, const std::string& u, const platform::AdInfo& i) { OnRevenue(f, u, i); });
    subscriptions.Add(n.OnSdkInitialized, [](const platform::SdkConfiguration& configuration) {
        // Only the Applies state sets the flag; any other consent dialog state clears it.
        LMTrackingAutorization::isGDPRApplied = configuration.consentDialogState == platform::ConsentDialogState::Applies;
    });
}

void LMMediationSdk::Initialize() {
    if (isInit) return;  // the family starts once per process
    isInit = true;
    Log("Initialize started");
    const LMMediationSettings& settings = LMMediationSettings::Get();
    // The ids are copied before the network starts, so that UnitFormat can already recognise the
    // units when callbacks arrive.
    interstitialAdUnitId = settings.androidInterstitialAdUnitId;
    rewardedAdUnitId = settings.androidRewardedAdUnitId;
    bannerAdUnitId = settings.androidBannerAdUnitId;

    // Consent, privacy flags, key and user id are handed over ahead of InitializeSdk, so that the
    // SDK has them when it starts.
    network_->SetHasUserConsent(LMTrackingAutorization::HasFullConsent());
    network_->SetIsAgeRestrictedUser(false);
    network_->SetDoNotSell(false);
    network_->SetSdkKey(settings.sdkKey);
    network_->SetUserId(engine::Device::UniqueIdentifier());
    network_->InitializeSdk();
    engine::Log::Info("Initializing LumoraAds");
}

// Runs as the facade's ads handler unless another module has replaced the registration. A format
// without an ad unit id logs an error and does not hold up the others.
void LMMediationSdk::InitializeAds() {
    Log("Initialize Ads");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
}

void LMMediationSdk::InitializeInterstitialAds() {
    if (interstitialAdUnitId.empty()) {
        engine::Log::Error("Failed Load Interstitials : Please Check Ad Unit");
        return;
    }
    LoadInterstitial();
}

void LMMediationSdk::InitializeRewardedAds() {
    if (rewardedAdUnitId.empty()) {
        engine::Log::Error("Failed Load Rewarded : Please Check Ad Unit");
        return;
    }
    LoadRewardedAd();
}

void LMMediationSdk::InitializeBannerAds() {
    // There is no test for an empty id here, unlike the other two formats: the result of
    // CreateBanner decides whether the error is logged.
    if (!network_->CreateBanner(bannerAdUnitId, platform::BannerPosition::BottomCenter, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)))
        engine::Log::Error("Failed Create Banner : Please Check Ad Unit");
}

// Creates no banner, unlike InitializeAds; it only asks for the existing one to be shown and loads
// both full-screen formats again.
void LMMediationSdk::LoadAds() {
    ShowBannerAd();
    LoadRewardedAd();
    LoadInterstitial();
}

void LMMediationSdk::LoadInterstitial() {
    // The flag stays false until OnLoaded sets it again. Whether an ad can be shown is not decided
    // by this flag but by asking the network in IsInterstitialReady.
    isInterLoaded = false;
    network_->LoadAd(AdFormat::Interstitial, interstitialAdUnitId);
}

void LMMediationSdk::LoadRewardedAd() {
    isRewardedLoaded = false;
    network_->LoadAd(AdFormat::Rewarded, rewardedAdUnitId);
}

bool LMMediationSdk::IsRewardedAdReady() const {
    // The tests run from left to right, so a missing network or an empty id gives false without a
    // call to the network. Inspect can therefore ask at any time, even before the module has
    // started.
    return network_ && !rewardedAdUnitId.empty() && network_->IsAdReady(AdFormat::Rewarded, rewardedAdUnitId);
}

bool LMMediationSdk::IsInterstitialReady() const {
    return network_ && !interstitialAdUnitId.empty() && network_->IsAdReady(AdFormat::Interstitial, interstitialAdUnitId);
}

// ---- Pending callbacks and retries -----------------------------------------------------------------

void LMMediationSdk::Call(const PendingCallback& pending, const char* status) {
    // A request may come without a callback, and calling an empty std::function would throw.
    if (!pending.callback) return;
    // A standard exception from one callback ends here, so Resolve still reaches the remaining
    // callbacks and the network's own event handling is not interrupted.
    try {
        pending.callback(status, pending.argString, pending.argInt);
    } catch (const std::exception& ex) {
        engine::Log::Errorf("[LM Mediation] An ad status callback failed: {}", ex.what());
    }
}

void LMMediationSdk::Resolve(Pending& pending, const char* status) {
    // Taken first: a callback may ask for the next ad, which starts a new pending list.
    Pending callbacks = std::exchange(pending, {});
    // All waiting requests get the same status. With two pending and a failed load, both hear
    // "fail", each with its own arguments.
    for (const PendingCallback& p : callbacks) Call(p, status);
}

// Both parameters are taken by value, so they are kept in the coroutine's frame during the wait.
engine::Routine LMMediationSdk::RetryLoad(double seconds, bool rewarded) {
    co_await engine::WaitRealSeconds{seconds};
    if (rewarded) {
        LoadRewardedAd();
    } else {
        LoadInterstitial();
    }
}

void LMMediationSdk::ScheduleRetry(bool rewarded) {
    // A reference to the member, so that the new handle assigned at the end is stored in the
    // module and the next call can stop it.
    engine::RoutineHandle& handle = rewarded ? rewardedRetry_ : interstitialRetry_;
    // Stopping the earlier wait keeps at most one retry per format, even when failures arrive
    // close together.
    StopRoutine(handle);
    const int attempt = rewarded ? _rewardedRetryAttempt : _interstitialRetryAttempt;
    handle = StartRoutine(RetryLoad(RetryDelaySeconds(attempt), rewarded));
}

// ---- SDK callbacks ---------------------------------------------------------------------------------

std::optional<AdFormat> LMMediationSdk::UnitFormat(AdFormat format, const std::string& unit) const {
    const std::string* own = format == AdFormat::Interstitial ? &interstitialAdUnitId
                             : format == AdFormat::Rewarded   ? &rewardedAdUnitId
                                                              : &bannerAdUnitId;
    // An unset id never matches. Without the empty test, a callback with an empty unit name would
    // be taken for a format that has no ad unit.
    if (own->empty() || *own != unit) return std::nullopt;
    return format;
}

void LMMediationSdk::OnLoaded(AdFormat format, const std::string& unit, const platform::AdInfo& info) {
    if (!UnitFormat(format, unit)) return;
    switch (format) {
        case AdFormat::Interstitial:
            // A successful load ends the series of failures, so the next one waits 2 seconds
            // again.
            _interstitialRetryAttempt = 0;
            isInterLoaded = true;
            break;
        case AdFormat::Rewarded:
            _rewardedRetryAttempt = 0;
            isRewardedLoaded = true;
            LMAnalytics::NewAdEvent(AdAction::Loaded, AdType::RewardedVideo, info.networkName, _rewardedPlacementName);
            break;
        case AdFormat::Banner:
            isBannerLoaded = true;
            LMAnalytics::NewAdEvent(AdAction::Loaded, AdType::Banner, info.networkName, kBannerPlacement);
            // When a banner that is already on screen loads again, the new content counts as
            // another show, this time under the name of the network that supplied it.
            if (_isBannerShowing) LMAnalytics::NewAdEvent(AdAction::Show, AdType::Banner, info.networkName, kBannerPlacement);
            // On the first load after an early request, _isBannerShowing is still false: the line
            // above logs nothing, and ShowBannerAd shows the banner and logs the show. On later
            // loads ShowBannerAd returns at once because the banner is already showing.
            if (_showBannerAsked) ShowBannerAd();
            break;
    }
}

void LMMediationSdk::OnLoadFailed(AdFormat format, const std::string& unit, const platform::AdError&) {
    if (!UnitFormat(format, unit)) return;
    switch (format) {
        case AdFormat::Interstitial:
            // Counted before the retry is scheduled, because ScheduleRetry reads the counter. The
            // first failure takes it from 0 to 1 and so waits 2 seconds, not 1.
            _interstitialRetryAttempt = NextAttempt(_interstitialRetryAttempt);
            ScheduleRetry(false);
            LMAnalytics::NewAdEvent(AdAction::FailedShow, AdType::Interstitial, kMediationName, _interstitalPlacementName);
            // Comes after the retry is set up, so a callback that asks for another ad finds the
            // module's state already updated.
            Resolve(_interstitialCallbacks, "fail");
            break;
        case AdFormat::Rewarded:
            _rewardedRetryAttempt = NextAttempt(_rewardedRetryAttempt);
            ScheduleRetry(true);
            LMAnalytics::NewAdEvent(AdAction::FailedShow, AdType::RewardedVideo, kMediationName, _rewardedPlacementName);
            Resolve(_rewardedCallbacks, "fail");
            break;
        case AdFormat::Banner:
            // The SDK retries banners by itself.
            LMAnalytics::NewAdEvent(AdAction::FailedShow, AdType::Banner, kMediationName, kBannerPlacement);
            break;
    }
}

void LMMediationSdk::OnDisplayed(AdFormat format, const std::string& unit, const platform::AdInfo& info) {
    if (!UnitFormat(format, unit)) return;
    if (format == AdFormat::Interstitial) {
        LMAnalytics::NewAdEvent(AdAction::Show, AdType::Interstitial, info.networkName, _interstitalPlacementName);
        _timeSinceLastAd = 0.0f;
        // For an interstitial the display itself is the success, so nothing is left waiting when
        // it closes.
        Resolve(_interstitialCallbacks, "success");
    } else if (format == AdFormat::Rewarded) {
        // A rewarded display resolves nothing: the requests keep waiting for OnReward or, if no
        // reward comes, for OnHidden.
        LMAnalytics::NewAdEvent(AdAction::Show, AdType::RewardedVideo, info.networkName, _rewardedPlacementName);
        _timeSinceLastAd = 0.0f;
    }
}

void LMMediationSdk::OnDisplayFailed(AdFormat format, const std::string& unit, const platform::AdError&,
                                     const platform::AdInfo& info) {
    if (!UnitFormat(format, unit)) return;
    if (format == AdFormat::Interstitial) {
        // The failed ad is replaced at once, without the growing delay, which applies only to
        // failed loads. The new load is requested before the callbacks run.
        LoadInterstitial();
        LMAnalytics::NewAdEvent(AdAction::FailedShow, AdType::Interstitial, info.networkName, _interstitalPlacementName);
        Resolve(_interstitialCallbacks, "fail");
    } else if (format == AdFormat::Rewarded) {
        LoadRewardedAd();
        LMAnalytics::NewAdEvent(AdAction::FailedShow, AdType::RewardedVideo, info.networkName, _rewardedPlacementName);
        Resolve(_rewardedCallbacks, "fail");
    }
}

void LMMediationSdk::OnHidden(AdFormat format, const std::string& unit, const platform::AdInfo&) {
    if (!UnitFormat(format, unit)) return;
    if (format == AdFormat::Interstitial) {
        // The next ad is requested as soon as this one closes, so that it has time to load before
        // the following show request.
        LoadInterstitial();
        LMAnalytics::NewDesignEvent("Interstitial:Dismissed", 0.0f);
    } else if (format == AdFormat::Rewarded) {
        LoadRewardedAd();
        // Restarted at the close, so the time counts from the end of the ad and does not include
        // its playing time.
        _timeSinceLastAd = 0.0f;
        Resolve(_rewardedCallbacks, "fail");  // still pending only when no reward was received
    }
}

void LMMediationSdk::OnClicked(AdFormat format, const std::string& unit, const platform::AdInfo& info) {
    if (!UnitFormat(format, unit)) return;
    // Clicks on interstitials are not recorded.
    if (format == AdFormat::Rewarded)
        LMAnalytics::NewAdEvent(AdAction::Clicked, AdType::RewardedVideo, info.networkName, _rewardedPlacementName);
    else if (format == AdFormat::Banner)
        LMAnalytics::NewAdEvent(AdAction::Clicked, AdType::Banner, info.networkName, kBannerPlacement);
}

void LMMediationSdk::OnExpanded(AdFormat format, const std::string& unit, const platform::AdInfo& info) {
    if (format == AdFormat::Banner && UnitFormat(format, unit))
        LMAnalytics::NewAdEvent(AdAction::Undefined, AdType::Banner, info.networkName, kBannerPlacement);
}

void LMMediationSdk::OnReward(const std::string& unit, const platform::AdReward&, const platform::AdInfo& info) {
    if (!UnitFormat(AdFormat::Rewarded, unit)) return;
    LMAnalytics::NewAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, info.networkName, _rewardedPlacementName);
    _timeSinceLastAd = 0.0f;
    // Empties the list, so the close that follows finds nothing to answer and the "fail" in
    // OnHidden reaches nobody.
    Resolve(_rewardedCallbacks, "success");
}

void LMMediationSdk::OnRevenue(AdFormat format, const std::string& unit, const platform::AdInfo& info) {
    // Revenue is passed on for whatever unit the network names, without the UnitFormat test used
    // by the other ad callbacks. Converting first keeps the platform type out of the facade's
    // events.
    const LMadInfo adInfo = ToLMadInfo(info);
    switch (format) {
        case AdFormat::Interstitial: LMMediation::OnInterstitialAdRevenuePaidEvent.Raise(unit, adInfo); break;
        case AdFormat::Rewarded: LMMediation::OnRewardedAdRevenuePaidEvent.Raise(unit, adInfo); break;
        case AdFormat::Banner: LMMediation::OnBannerAdRevenuePaidEvent.Raise(unit, adInfo); break;
    }
}

// ---- Showing ---------------------------------------------------------------------------------------

void LMMediationSdk::ShowInterstitial(const StatusCallback& callback, const std::string& placement,
                                      const std::string& argString, std::int32_t argInt) {
    Log("Show Interstitial Ad");
    // A copy of its own, so the request can still be answered after its entry has been taken off
    // the list.
    const PendingCallback request{callback, argString, argInt};
    bool pending = false;
    try {
        // Added before ShowAd, so that OnDisplayed or OnDisplayFailed finds the request even if
        // the network answers during that call. The pending flag is set only afterwards: if
        // push_back itself throws, the catch block removes nothing.
        _interstitialCallbacks.push_back(request);
        pending = true;
        // Kept for the analytics events of later callbacks, which do not carry the game's
        // placement.
        _interstitalPlacementName = placement;
        if (IsInterstitialReady()) {
            network_->ShowAd(AdFormat::Interstitial, interstitialAdUnitId, "");
        } else {
            // Without a ready ad the request leaves the list before it is answered, so that a
            // later load failure does not answer it a second time.
            _interstitialCallbacks.pop_back();
            pending = false;
            Call(request, "fail");
        }
    } catch (const std::exception& ex) {
        // Never let a failure escape to the game: the caller hears "fail".
        if (pending) _interstitialCallbacks.pop_back();
        Call(request, "fail");
        LMAnalytics::NewDesignEvent("Error:UserQuitBeforeEndingAd", 0.0f);
        LogError(std::string("Show Interstitial failed: ") + ex.what());
    }
}

void LMMediationSdk::ShowRewarded(const StatusCallback& callback, const std::string& placement, const std::string& argString,
                                  std::int32_t argInt) {
    Log("Show Rewarded Ad");
    const PendingCallback request{callback, argString, argInt};
    bool pending = false;
    try {
        _rewardedCallbacks.push_back(request);
        pending = true;
        _rewardedPlacementName = placement;
        if (IsRewardedAdReady()) {
            network_->ShowAd(AdFormat::Rewarded, rewardedAdUnitId, "");
            // The argument becomes part of the event name: "_shop" gives
            // "Rewarded_shop:succeeded", and an empty argument gives "Rewarded:succeeded".
            LMAnalytics::NewDesignEvent("Rewarded" + argString + ":succeeded", 0.0f);
            // Sent through Call and not Resolve, so the request stays on the list. The caller
            // hears this first status now and the final one from OnReward, OnHidden or
            // OnDisplayFailed.
            Call(request, "succeeded");
        } else {
            _rewardedCallbacks.pop_back();
            // Cleared along with the entry, so that an exception in the lines after it does not
            // make the catch block remove another request's entry.
            pending = false;
            Call(request, "fail");
            LMAnalytics::NewDesignEvent("RewardedNoAd" + argString + ":NoAdReady", 0.0f);
        }
    } catch (const std::exception& ex) {
        if (pending) _rewardedCallbacks.pop_back();
        // Exceptions thrown by the status callback do not lead here, since Call handles them
        // itself; this block deals with failures such as one in ShowAd.
        Call(request, "fail");
        LMAnalytics::NewDesignEvent("RewardedError" + argString + ":UserQuitBeforeEndingAd", 0.0f);
        LogError(std::string("Show Rewarded failed: ") + ex.what());
    }
}

void LMMediationSdk::ShowBannerAd() {
    Log("Show Banner Ad");
    if (_isBannerShowing) return;
    // Remembered before the load test, because OnLoaded reads this flag to decide whether to call
    // back here.
    _showBannerAsked = true;
    if (!isBannerLoaded) return;  // it shows as soon as it loads
    network_->ShowBanner(bannerAdUnitId);
    _isBannerShowing = true;
    LMAnalytics::NewAdEvent(AdAction::Show, AdType::Banner, kMediationName, kBannerPlacement);
}

void LMMediationSdk::HideBannerAd() {
    Log("Hide Banner Ad");
    if (!isBannerLoaded) return;
    network_->HideBanner(bannerAdUnitId);
    // With both flags cleared, a banner that loads again while hidden is neither counted as a show
    // nor brought back; only a new request shows it.
    _showBannerAsked = false;
    _isBannerShowing = false;
}

// ---- Frames ----------------------------------------------------------------------------------------

void LMMediationSdk::Update() {
    // Starts counting only after the first ad: -1 stays -1, while a display sets 0 and each frame
    // then adds its duration.
    if (_timeSinceLastAd >= 0.0f) _timeSinceLastAd += engine::Time::DeltaTime();
}

void LMMediationSdk::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    // Readiness is asked of the network at this moment, while the banner values below are the
    // module's own flags.
    out["interstitialReady"] = IsInterstitialReady();
    out["rewardedReady"] = IsRewardedAdReady();
    out["bannerLoaded"] = isBannerLoaded;
    out["bannerShowing"] = _isBannerShowing;
    out["interstitialRetryAttempt"] = _interstitialRetryAttempt;
    out["rewardedRetryAttempt"] = _rewardedRetryAttempt;
}

}  // namespace sdk
