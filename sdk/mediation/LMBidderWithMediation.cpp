/*
 * Puts a bid request in front of the start of each ad format that has a slot id. Initialize copies
 * the slot ids and starts the bidder; InitializeAds then chooses, format by format, between a bid
 * and a direct start. Both bid callbacks end in OnBidAnswer, which gives the payload or the error
 * to the ad network and then starts the format, so a failed bid delays the ads but does not stop
 * them.
 */
#include "sdk/mediation/LMBidderWithMediation.h"

#include "engine/core/Device.h"
#include "platform/ads/AdNetwork.h"
#include "sdk/mediation/LMMediation.h"
#include "sdk/mediation/LMMediationSdk.h"
#include "sdk/mediation/LMMediationSettings.h"

namespace sdk {

namespace {

bool InEditor() { return engine::Device::Platform() == engine::DevicePlatform::Editor; }

}  // namespace

// Can be called before InitializeCallbacks has set bidder_, so it falls back to the current
// bidder.
std::string LMBidderWithMediation::ModuleName() const { return (bidder_ ? *bidder_ : platform::AdBidder::Current()).VendorName(); }

LMMediationSdk* LMBidderWithMediation::Mediation() { return LMSingleton<LMMediationSdk>::Instance(); }

void LMBidderWithMediation::InitializeCallbacks() {
    // Kept so that releases go to the same bidder that took the requests, even if the current one
    // changes.
    bidder_ = &platform::AdBidder::Current();
    subscriptions.Add(LMMediation::Initialisation, [this] { Initialize(); });
    LMMediation::RegisterInitializeAds(this, [this] { InitializeAds(); });
    // Id 0 means that no request is open. The callbacks zero the id when a bid answers, so
    // answered bids are left out of the release.
    subscriptions.AddRemover([this] {
        LMMediation::RemoveInitializeAds(this);
        // A bid that answers after the module is gone must not reach it.
        for (platform::BidRequestId id : {bannerRequest_, interstitialRequest_, interstitialVideoRequest_, rewardedVideoRequest_})
            if (id) bidder_->ReleaseBid(id);
    });
}

void LMBidderWithMediation::Initialize() {
    // In the editor isInit stays false and no bidder is started; InitializeAds makes the same
    // editor check and starts the formats directly.
    if (isInit || InEditor()) return;
    isInit = true;
    Log("Initialization started");
    const LMBidderSettings& settings = LMBidderSettings::Get();
    _appId = settings.androidAppId;
    _bannerSlotId = settings.androidBannerSlotId;
    _interstitialSlotId = settings.androidInterstitialSlotId;
    _interstitialVideoSlotId = settings.androidInterstitialVideoSlotId;
    _rewardedVideoSlotId = settings.androidRewardedVideoSlotId;
    if (_appId.empty()) return;
    bidder_->Initialize(_appId);
    bidder_->SetMediationNetwork(platform::AdNetwork::Current().ProductName());
    bidder_->SetUseGeoLocation(settings.useGeoLocation);
    bidder_->SetTestMode(settings.enableTesting);
    bidder_->SetLogging(settings.enableLogging);
}

void LMBidderWithMediation::InitializeAds() {
    const bool editor = InEditor();
    if (_bannerSlotId.empty() || editor) {
        if (LMMediationSdk* mediation = Mediation()) mediation->InitializeBannerAds();
    } else {
        RequestBid(Format::Banner);
    }
    // The video slot wins: with both slots set, only the video bid is requested. In the editor the
    // first test fails and the second holds, so the ads start without a bid.
    if (!_interstitialVideoSlotId.empty() && !editor) {
        RequestBid(Format::InterstitialVideo);
    } else if (_interstitialSlotId.empty() || editor) {
        if (LMMediationSdk* mediation = Mediation()) mediation->InitializeInterstitialAds();
    } else {
        RequestBid(Format::Interstitial);
    }
    if (_rewardedVideoSlotId.empty() || editor) {
        if (LMMediationSdk* mediation = Mediation()) mediation->InitializeRewardedAds();
    } else {
        RequestBid(Format::Rewarded);
    }
}

void LMBidderWithMediation::RequestBid(Format format) {
    // The interstitial and rewarded bids are asked for once; later starts skip the bid.
    bool* first = format == Format::Interstitial        ? &_isFirstInterRequest
                  : format == Format::InterstitialVideo ? &_isFirstInterVideoRequest
                  : format == Format::Rewarded          ? &_isFirstRewardedVideoRequest
                                                        : nullptr;
    // A cleared flag means this format has had its bid. Passing two nulls starts the ads with no
    // extra parameter set; a banner has no flag and asks again on each start.
    if (first && !*first) {
        OnBidAnswer(format, nullptr, nullptr);
        return;
    }
    // Cleared when asking, not when answered, so a failed bid is not retried on a later start.
    if (first) *first = false;

    platform::BidRequest request;
    // Points to the member that holds this format's request id, so the callbacks can zero it
    // without another switch.
    platform::BidRequestId* slot = nullptr;
    switch (format) {
        case Format::Banner:
            request = {platform::BidFormat::Banner, _bannerSlotId, 320, 50};
            slot = &bannerRequest_;
            // Only the banner can be asked for again while its bid is open; the old request is
            // released before its id is overwritten.
            if (bannerRequest_) bidder_->ReleaseBid(bannerRequest_);
            break;
        case Format::Interstitial:
            request = {platform::BidFormat::Interstitial, _interstitialSlotId, 0, 0};
            slot = &interstitialRequest_;
            break;
        case Format::InterstitialVideo:
            request = {platform::BidFormat::InterstitialVideo, _interstitialVideoSlotId, 320, 480};
            slot = &interstitialVideoRequest_;
            break;
        case Format::Rewarded:
            request = {platform::BidFormat::RewardedVideo, _rewardedVideoSlotId, 320, 480};
            slot = &rewardedVideoRequest_;
            break;
    }
    *slot = bidder_->RequestBid(
        request,
        [this, format, slot](const platform::BidResponse& response) {
            *slot = 0;
            OnBidAnswer(format, &response.payload, nullptr);
        },
        [this, format, slot](const platform::BidError& error) {
            *slot = 0;
            OnBidAnswer(format, nullptr, &error.message);
        });
}

// At most one of `response` and `error` is set; two nulls mean the bid was skipped. Without a
// mediation module the answer is dropped.
void LMBidderWithMediation::OnBidAnswer(Format format, const std::string* response, const std::string* error) {
    LMMediationSdk* mediation = Mediation();
    if (!mediation) return;
    const LMMediationSettings& ids = LMMediationSettings::Get();
    auto handOver = [&](const std::string& adUnitId) {
        platform::AdNetwork& network = platform::AdNetwork::Current();
        if (response) network.SetLocalExtraParameter(adUnitId, kBidResponseKey, *response);
        if (error) network.SetLocalExtraParameter(adUnitId, kBidErrorKey, *error);
    };
    const bool answered = response || error;
    switch (format) {
        case Format::Banner:
            handOver(ids.androidBannerAdUnitId);
            // Called after handOver so that the parameter is in place when the format starts.
            mediation->InitializeBannerAds();
            if (answered) Log(response ? "Ad Banner Request - succeeded" : "Ad Banner Request - error");
            break;
        case Format::Interstitial:
        case Format::InterstitialVideo:
            // Both interstitial kinds feed the same ad unit; InitializeAds requests at most one of
            // them per start.
            if (answered) handOver(ids.androidInterstitialAdUnitId);
            mediation->InitializeInterstitialAds();
            if (answered && format == Format::Interstitial)
                Log(response ? "Ad Interstitial Request - succeeded" : "Ad Interstitial Request - error");
            break;
        case Format::Rewarded:
            if (answered) handOver(ids.androidRewardedAdUnitId);
            mediation->InitializeRewardedAds();
            if (answered) Log(response ? "Ad Rewarded Request - succeded" : "Ad Rewarded Request - error");
            break;
    }
}

}  // namespace sdk
