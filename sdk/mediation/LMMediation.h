// sdk/mediation/LMMediation.h — the static ad-mediation facade of the publisher SDK.
//
// The game asks it to show the banner, an interstitial or a rewarded ad and gets a status
// callback; the mediation family's modules listen behind it (LMMediationSdk shows the ads,
// LMBidderWithMediation may run bids first). Calls with no listener do nothing.
//
//   LMMediation::ShowRewarded(callback, "tnt_reward", "", 0);
//   callback("succeeded", "", 0)   display started (rewarded ads only)
//   callback("success", "", 0)     reward earned / interstitial displayed
//   callback("fail", "", 0)        no ad ready (possibly before the call returns), display
//                                  failed, closed without the reward, or a load failure
// argString and argInt are echoed unchanged from the show request. Callbacks arrive on the
// main thread.
//
// `InitializeAds` is a single handler: registering replaces the previous one (the module made
// later owns the ads start); removal removes only the owner's own. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/core/Event.h"

namespace sdk {

using StatusCallback = std::function<void(const std::string& status, const std::string& argString, std::int32_t argInt)>;

// Impression information handed to revenue listeners.
struct LMadInfo {
    std::string AdUnitIdentifier;
    std::string AdFormat;
    std::string NetworkName;
    std::string NetworkPlacement;
    std::string Placement;
    std::string CreativeIdentifier;
    double Revenue = 0.0;
    std::string RevenuePrecision;

    // "[AdInfo adUnitIdentifier: ..., adFormat: ..., networkName: ..., networkPlacement: ...,
    //  creativeIdentifier: ..., placement: ..., revenue: ..., revenuePrecision: ...]"
    std::string ToString() const;
};

class LMMediation {
public:
    using RevenueEvent = engine::Event<const std::string&, const LMadInfo&>;
    using ShowEvent = engine::Event<const StatusCallback&, const std::string&, const std::string&, std::int32_t>;

    static inline engine::Event<> Initialisation;
    // Raised by ShowBanner() and HideBanner().
    static inline engine::Event<> ShowBannerEvent;
    static inline engine::Event<> HideBannerEvent;
    // (callback, placement, argString, argInt), raised by ShowInterstial() and ShowRewarded().
    static inline ShowEvent ShowInter;
    static inline ShowEvent ShowRV;
    // (ad unit identifier, impression) for every paid impression.
    static inline RevenueEvent OnInterstitialAdRevenuePaidEvent;
    static inline RevenueEvent OnBannerAdRevenuePaidEvent;
    static inline RevenueEvent OnRewardedAdRevenuePaidEvent;
    static inline RevenueEvent OnCrossPromoAdRevenuePaidEvent;
    static inline RevenueEvent OnMRecAdRevenuePaidEvent;
    static inline RevenueEvent OnRewardedInterstitialAdRevenuePaidEvent;
    // Every paid-impression event above, with the format name its revenue records carry.
    struct RevenueSource {
        RevenueEvent* event;
        const char* format;
    };
    static std::span<const RevenueSource> RevenueSources();

    static void RegisterInitializeAds(const void* owner, std::function<void()> handler);
    static void RemoveInitializeAds(const void* owner);
    static bool HasInitializeAds();

    // Raises Initialisation, then calls the InitializeAds handler (if any).
    static void Initialize();
    static void ShowBanner();
    static void HideBanner();
    // Spelled so (the game's callers use this name).
    static void ShowInterstial(StatusCallback callback, const std::string& interstitalPlacementName,
                               const std::string& callbackArgsString, std::int32_t callbackArgsInt);
    static void ShowRewarded(StatusCallback callback, const std::string& rewardedPlacementName,
                             const std::string& callbackArgsString, std::int32_t callbackArgsInt);

    // Drops every listener and the handler (tests start several engines in one process).
    static void ResetProcessState();
};

}  // namespace sdk
