// platform/ads/AdNetwork.h — the ad-mediation SDK as the game's SDK code sees it.
//
// Contents
//   AdNetwork                 the narrow interface (privacy flags, start, load/ready/show per ad
//                             unit, banner, local extra parameters, callbacks as events)
//   AdNetwork::Current        the network in use (a LocalAdNetwork unless another is installed)
//   AdNetwork::SetNextOutcomes  scripted outcomes for tests and the automation `ads` command
//
// Contract every implementation keeps:
// - Answers are asynchronous: no event is raised inside the call that caused it; they arrive
//   on the main thread in a later frame.
// - Show works only for a loaded ad of that unit; otherwise OnAdDisplayFailed (NotReady) follows.
//   One full-screen ad is on screen at a time. A show of the ad that is already about to be
//   displayed is the same display, not a second one.
// - A full-screen ad, once displayed, is hidden exactly once (OnAdHidden); it must be loaded
//   again before it can be shown again.
// - Every impression raises OnAdRevenuePaid.
// - The SDK key is a secret: implementations never log it.
// Main thread only.
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "platform/ads/AdTypes.h"

namespace platform {

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // The SDK's product name (the mediation module's log tag).
    virtual std::string ProductName() const = 0;

    // ---- Start-up ---------------------------------------------------------------------------
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual void SetIsAgeRestrictedUser(bool restricted) = 0;
    virtual void SetDoNotSell(bool doNotSell) = 0;
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    // Starts the SDK; OnSdkInitialized follows. Loads asked for before it has finished wait for it.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;

    // ---- Interstitial and rewarded ----------------------------------------------------------
    // Starts loading an ad for the unit. False when the request is refused at once (an empty ad
    // unit id, or the banner format); then no event follows.
    virtual bool LoadAd(AdFormat format, const std::string& adUnitId) = 0;
    virtual bool IsAdReady(AdFormat format, const std::string& adUnitId) const = 0;
    virtual void ShowAd(AdFormat format, const std::string& adUnitId, const std::string& placement) = 0;

    // ---- Banner -----------------------------------------------------------------------------
    // Creates the unit's banner (hidden) and starts loading it; it refreshes and retries by itself.
    // False when refused at once (an empty ad unit id).
    virtual bool CreateBanner(const std::string& adUnitId, BannerPosition position, const glm::vec4& background) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;
    virtual void HideBanner(const std::string& adUnitId) = 0;

    // A value handed to the unit's next loads (a bid response, for example).
    virtual void SetLocalExtraParameter(const std::string& adUnitId, const std::string& key, const std::string& value) = 0;

    // ---- Callbacks --------------------------------------------------------------------------
    engine::Event<const SdkConfiguration&> OnSdkInitialized;
    engine::Event<AdFormat, const std::string&, const AdInfo&> OnAdLoaded;
    engine::Event<AdFormat, const std::string&, const AdError&> OnAdLoadFailed;
    engine::Event<AdFormat, const std::string&, const AdInfo&> OnAdDisplayed;
    engine::Event<AdFormat, const std::string&, const AdError&, const AdInfo&> OnAdDisplayFailed;
    engine::Event<AdFormat, const std::string&, const AdInfo&> OnAdHidden;
    engine::Event<AdFormat, const std::string&, const AdInfo&> OnAdClicked;
    engine::Event<AdFormat, const std::string&, const AdInfo&> OnAdExpanded;  // banners
    engine::Event<const std::string&, const AdReward&, const AdInfo&> OnRewardReceived;
    engine::Event<AdFormat, const std::string&, const AdInfo&> OnAdRevenuePaid;

    // The network the game uses. Without one installed, a process-wide LocalAdNetwork with the
    // settings of the AdNetworkSettings asset. The caller of SetCurrent keeps ownership.
    static AdNetwork& Current();
    static void SetCurrent(AdNetwork* network);

    // Scripted outcomes: replaces what is queued for the format. Load outcomes (Fill, FailToLoad)
    // answer the format's next loads, the others its next shows, in order; once a queue is empty
    // the settings decide again. Kept process-wide, so a script survives a network swap.
    static void SetNextOutcomes(AdFormat format, const std::vector<AdOutcome>& outcomes);
    static void ClearNextOutcomes();
    // What is still queued for the format (loads first, then shows).
    static std::vector<AdOutcome> PendingOutcomes(AdFormat format);
    // For implementations: the next scripted outcome for a load or a show, taken off its queue.
    static std::optional<AdOutcome> TakeNextLoadOutcome(AdFormat format);
    static std::optional<AdOutcome> TakeNextShowOutcome(AdFormat format);
};

}  // namespace platform
