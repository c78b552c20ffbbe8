/*
 * Passes the game's ad requests on to whichever modules listen, through static events. The start
 * of the ads goes through a single replaceable handler instead, stored together with its owner's
 * address. Initialize raises the start event first and runs that handler second, so listeners can
 * prepare what the handler needs.
 */
#include "sdk/mediation/LMMediation.h"

#include <fmt/format.h>

namespace sdk {

namespace {

struct InitializeAdsHandler {
    const void* owner = nullptr;
    std::function<void()> run;
};

// A function-local static is built at first use, so a registration can never meet an unconstructed
// handler.
InitializeAdsHandler& Handler() {
    static InitializeAdsHandler handler;
    return handler;
}

}  // namespace

std::string LMadInfo::ToString() const {
    return fmt::format(
        "[AdInfo adUnitIdentifier: {}, adFormat: {}, networkName: {}, networkPlacement: {}, creativeIdentifier: {}, "
        "placement: {}, revenue: {}, revenuePrecision: {}]",
        AdUnitIdentifier, AdFormat, NetworkName, NetworkPlacement, CreativeIdentifier, Placement, Revenue, RevenuePrecision);
}

void LMMediation::RegisterInitializeAds(const void* owner, std::function<void()> handler) {
    Handler() = InitializeAdsHandler{owner, std::move(handler)};
}

void LMMediation::RemoveInitializeAds(const void* owner) {
    // Suppose A registers and then B: the stored owner is B, so A's later removal changes nothing
    // and B still starts the ads.
    if (Handler().owner == owner) Handler() = {};
}

bool LMMediation::HasInitializeAds() { return static_cast<bool>(Handler().run); }

void LMMediation::Initialize() {
    // The order matters: LMMediationSdk reads its ad unit ids and starts the network on this
    // event, and the handler then loads ads with those ids.
    Initialisation.Raise();
    // A copy: the handler may re-register while it runs.
    if (std::function<void()> run = Handler().run) run();
}

void LMMediation::ShowBanner() { ShowBannerEvent.Raise(); }
void LMMediation::HideBanner() { HideBannerEvent.Raise(); }

void LMMediation::ShowInterstial(StatusCallback callback, const std::string& interstitalPlacementName,
                                 const std::string& callbackArgsString, std::int32_t callbackArgsInt) {
    ShowInter.Raise(callback, interstitalPlacementName, callbackArgsString, callbackArgsInt);
}

void LMMediation::ShowRewarded(StatusCallback callback, const std::string& rewardedPlacementName,
                               const std::string& callbackArgsString, std::int32_t callbackArgsInt) {
    ShowRV.Raise(callback, rewardedPlacementName, callbackArgsString, callbackArgsInt);
}

void LMMediation::ResetProcessState() {
    Handler() = {};
    Initialisation.Clear();
    ShowBannerEvent.Clear();
    HideBannerEvent.Clear();
    ShowInter.Clear();
    ShowRV.Clear();
    for (const RevenueSource& source : RevenueSources()) source.event->Clear();
}

std::span<const LMMediation::RevenueSource> LMMediation::RevenueSources() {
    // The array is static because the returned span only points at it. ResetProcessState clears
    // the revenue events through this table, so an event left out of it would keep its listeners.
    static const RevenueSource sources[] = {
        {&OnInterstitialAdRevenuePaidEvent, "INTER"},
        {&OnBannerAdRevenuePaidEvent, "BANNER"},
        {&OnRewardedAdRevenuePaidEvent, "REWARDED"},
        {&OnCrossPromoAdRevenuePaidEvent, "XPROMO"},
        {&OnMRecAdRevenuePaidEvent, "MREC"},
        {&OnRewardedInterstitialAdRevenuePaidEvent, "REWARDED_INTER"},
    };
    return sources;
}

}  // namespace sdk
