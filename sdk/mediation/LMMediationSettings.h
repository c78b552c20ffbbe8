// sdk/mediation/LMMediationSettings.h — the mediation SDK's account settings (asset
// "LMMediationSettings"): the SDK key and the ad unit ids per platform. All are deployment
// secrets: never logged. A missing asset leaves them empty (ads then fail to start, logged).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace sdk {

struct LMMediationSettings {
    static constexpr const char* ResourcesPath = "LMMediationSettings";

    std::string sdkKey;
    std::string iosInterstitialAdUnitId, iosRewardedAdUnitId, iosBannerAdUnitId;
    std::string androidInterstitialAdUnitId, androidRewardedAdUnitId, androidBannerAdUnitId;

    static LMMediationSettings& Get();
};

void from_json(const nlohmann::json& j, LMMediationSettings& s);

// The bidding SDK's account settings (asset "LMBidderSettings"); an empty slot id means no bid
// for that format.
struct LMBidderSettings {
    static constexpr const char* ResourcesPath = "LMBidderSettings";

    std::string iosAppId, iosBannerSlotId, iosInterstitialSlotId, iosInterstitialVideoSlotId, iosRewardedVideoSlotId;
    std::string androidAppId, androidBannerSlotId, androidInterstitialSlotId, androidInterstitialVideoSlotId,
        androidRewardedVideoSlotId;
    bool enableTesting = false;
    bool enableLogging = false;
    bool useGeoLocation = false;

    static LMBidderSettings& Get();
};

void from_json(const nlohmann::json& j, LMBidderSettings& s);

}  // namespace sdk
