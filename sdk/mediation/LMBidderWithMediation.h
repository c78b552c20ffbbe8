// sdk/mediation/LMBidderWithMediation.h — the mediation family's bidding module: before the
// mediation SDK loads a format, it asks the bidding SDK (platform::AdBidder) for one bid for
// that format's slot and hands the answer (or the error) to the mediation SDK's ad unit as a
// local extra parameter, then starts the format in LMMediationSdk. A format whose slot is empty
// starts at once, exactly as without this module.
//
// It registers itself as the facade's InitializeAds handler at creation, so when it is made
// after LMMediationSdk it owns the ads start. Inside the editor it does nothing of its own.
// The interstitial, interstitial-video and rewarded bids are asked for once; later starts go
// straight to the mediation module. App and slot ids are account settings: never logged.
#pragma once

#include "platform/ads/AdBidder.h"
#include "sdk/modules/LMModuleTemplate.h"

namespace sdk {

class LMMediationSdk;

class LMBidderWithMediation : public LMModuleChild<LMBidderWithMediation> {
public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override;
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().biddingColor; }
    // On the family's Initialisation, once per process: starts the bidding SDK.
    void Initialize() override;
    void InitializeAds();

    // Local extra parameter names on the mediation SDK's ad units.
    static constexpr const char* kBidResponseKey = "amazon_ad_response";
    static constexpr const char* kBidErrorKey = "amazon_ad_error";

    static void ResetProcessState() { isInit = false; }

protected:
    void InitializeCallbacks() override;

private:
    enum class Format { Banner, Interstitial, InterstitialVideo, Rewarded };
    void RequestBid(Format format);
    void OnBidAnswer(Format format, const std::string* response, const std::string* error);
    static LMMediationSdk* Mediation();

    platform::AdBidder* bidder_ = nullptr;  // set at creation
    bool _isFirstInterRequest = true, _isFirstInterVideoRequest = true, _isFirstRewardedVideoRequest = true;
    platform::BidRequestId bannerRequest_ = 0, interstitialRequest_ = 0, interstitialVideoRequest_ = 0,
                           rewardedVideoRequest_ = 0;
    std::string _appId, _bannerSlotId, _interstitialSlotId, _interstitialVideoSlotId, _rewardedVideoSlotId;

    static inline bool isInit = false;
};

}  // namespace sdk
