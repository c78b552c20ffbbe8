// platform/ads/LocalAdBidder.h — the desktop stand-in for the bidding SDK: bids arrive after a
// random latency and win at the settings' fill rate, with the settings' price; a request made
// before Initialize fails. Runs on the real clock like the local ad network ("~AdBidder").
#pragma once

#include <map>
#include <string>

#include "platform/ads/AdBidder.h"
#include "platform/ads/AdNetworkSettings.h"
#include "platform/ads/RealTimeScheduler.h"

namespace platform {

class LocalAdBidder final : public AdBidder {
public:
    explicit LocalAdBidder(BidderSettings settings = AdNetworkSettings::Load().bidder);

    std::string VendorName() const override { return "Local Bidder"; }
    void Initialize(const std::string& appId) override;
    bool IsInitialized() const override { return initialized_; }
    void SetMediationNetwork(const std::string& mediationName) override { mediation_ = mediationName; }
    void SetUseGeoLocation(bool use) override { geoLocation_ = use; }
    void SetTestMode(bool testing) override { testMode_ = testing; }
    void SetLogging(bool logging) override { logging_ = logging; }
    BidRequestId RequestBid(const BidRequest& request, SuccessCallback onSuccess, ErrorCallback onError) override;
    void ReleaseBid(BidRequestId id) override { pending_.erase(id); }

    const std::string& MediationNetwork() const { return mediation_; }
    bool UsesGeoLocation() const { return geoLocation_; }
    bool IsTestMode() const { return testMode_; }
    bool IsLogging() const { return logging_; }
    std::size_t PendingCount() const { return pending_.size(); }
    std::uint64_t RequestCount() const { return requests_; }
    void SetSettings(const BidderSettings& settings) { settings_ = settings; }

private:
    struct Pending {
        BidRequest request;
        SuccessCallback onSuccess;
        ErrorCallback onError;
    };
    void Answer(BidRequestId id);

    BidderSettings settings_;
    bool initialized_ = false, geoLocation_ = false, testMode_ = false, logging_ = false;
    std::string mediation_;
    std::map<BidRequestId, Pending> pending_;
    BidRequestId nextId_ = 0;
    std::uint64_t requests_ = 0;
    RealTimeScheduler scheduler_;  // last: its host goes before the state it drives
};

}  // namespace platform
