/*
 * Fills the mediation and bidding account settings from JSON and gives access to the shared object
 * of each kind. The readers pass a field's present value as the fallback, so a key missing from
 * the JSON leaves that field as it was. Both accessors return references obtained from
 * LMSettingsAsset, so callers work on the same object instead of a copy.
 */
#include "sdk/mediation/LMMediationSettings.h"

#include <nlohmann/json.hpp>

#include "sdk/modules/LMSettingsAsset.h"

namespace sdk {

LMMediationSettings& LMMediationSettings::Get() { return LMSettingsAsset<LMMediationSettings>::Get(); }
LMBidderSettings& LMBidderSettings::Get() { return LMSettingsAsset<LMBidderSettings>::Get(); }

// nlohmann::json finds this overload by argument-dependent lookup, so it has to stay in namespace
// sdk with the type. A key that holds null or anything but a string makes value() throw, and the
// fields read before it keep their new values.
void from_json(const nlohmann::json& j, LMMediationSettings& s) {
    s.sdkKey = j.value("sdkKey", s.sdkKey);
    s.iosInterstitialAdUnitId = j.value("iosInterstitialAdUnitId", s.iosInterstitialAdUnitId);
    s.iosRewardedAdUnitId = j.value("iosRewardedAdUnitId", s.iosRewardedAdUnitId);
    s.iosBannerAdUnitId = j.value("iosBannerAdUnitId", s.iosBannerAdUnitId);
    s.androidInterstitialAdUnitId = j.value("androidInterstitialAdUnitId", s.androidInterstitialAdUnitId);
    s.androidRewardedAdUnitId = j.value("androidRewardedAdUnitId", s.androidRewardedAdUnitId);
    s.androidBannerAdUnitId = j.value("androidBannerAdUnitId", s.androidBannerAdUnitId);
}

void from_json(const nlohmann::json& j, LMBidderSettings& s) {
    s.iosAppId = j.value("iosAppId", s.iosAppId);
    s.iosBannerSlotId = j.value("iosBannerSlotId", s.iosBannerSlotId);
    s.iosInterstitialSlotId = j.value("iosInterstitialSlotId", s.iosInterstitialSlotId);
    s.iosInterstitialVideoSlotId = j.value("iosInterstitialVideoSlotId", s.iosInterstitialVideoSlotId);
    s.iosRewardedVideoSlotId = j.value("iosRewardedVideoSlotId", s.iosRewardedVideoSlotId);
    s.androidAppId = j.value("androidAppId", s.androidAppId);
    s.androidBannerSlotId = j.value("androidBannerSlotId", s.androidBannerSlotId);
    s.androidInterstitialSlotId = j.value("androidInterstitialSlotId", s.androidInterstitialSlotId);
    s.androidInterstitialVideoSlotId = j.value("androidInterstitialVideoSlotId", s.androidInterstitialVideoSlotId);
    s.androidRewardedVideoSlotId = j.value("androidRewardedVideoSlotId", s.androidRewardedVideoSlotId);
    // The switches need JSON true or false: a number such as 1 throws instead of counting as true.
    s.enableTesting = j.value("enableTesting", s.enableTesting);
    s.enableLogging = j.value("enableLogging", s.enableLogging);
    s.useGeoLocation = j.value("useGeoLocation", s.useGeoLocation);
}

}  // namespace sdk
