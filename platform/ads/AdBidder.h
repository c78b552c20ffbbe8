// platform/ads/AdBidder.h — the ad-network bidding SDK: one bid request per ad slot, whose
// answer the mediation SDK receives as a local extra parameter before it loads.
//
// Contract: Initialize before requesting; a request answers exactly once, asynchronously on the
// main thread (success or error), unless it is released first, after which it never answers.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

enum class BidFormat : std::int32_t { Banner = 0, Interstitial = 1, InterstitialVideo = 2, RewardedVideo = 3 };

struct BidRequest {
    BidFormat format = BidFormat::Banner;
    std::string slotId;
    int width = 0;  // creative size in points: 320 x 50 banners, 320 x 480 videos
    int height = 0;
};

struct BidResponse {
    std::string slotId;
    std::string payload;  // opaque: handed to the mediation SDK unchanged
    double priceUsd = 0.0;
};

struct BidError {
    int code = 0;
    std::string message;
};

using BidRequestId = std::uint64_t;  // 0 is no request

class AdBidder {
public:
    virtual ~AdBidder() = default;

    virtual std::string VendorName() const = 0;
    virtual void Initialize(const std::string& appId) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetMediationNetwork(const std::string& mediationName) = 0;
    virtual void SetUseGeoLocation(bool use) = 0;
    virtual void SetTestMode(bool testing) = 0;
    virtual void SetLogging(bool logging) = 0;

    using SuccessCallback = std::function<void(const BidResponse&)>;
    using ErrorCallback = std::function<void(const BidError&)>;
    virtual BidRequestId RequestBid(const BidRequest& request, SuccessCallback onSuccess, ErrorCallback onError) = 0;
    virtual void ReleaseBid(BidRequestId id) = 0;

    // The bidder the game uses: a LocalAdBidder unless another is installed (the caller of
    // SetCurrent keeps ownership).
    static AdBidder& Current();
    static void SetCurrent(AdBidder* bidder);
};

}  // namespace platform
