/*
 * Reads the attribution settings from JSON, with the retention and rewarded-ad entries under
 * numbered names.
 */
#include "sdk/attribution/LMAttributionSettings.h"

#include <nlohmann/json.hpp>

#include "sdk/modules/LMSettingsAsset.h"

namespace sdk {

LMAttributionSettings& LMAttributionSettings::settings() { return LMSettingsAsset<LMAttributionSettings>::Get(); }

// Each member falls back to the field's current value, so a partial JSON keeps the defaults. A
// member of the wrong type makes value() throw.
void from_json(const nlohmann::json& j, LMAttributionSettings& s) {
    s.version = j.value("version", s.version);
    s.AppToken = j.value("AppToken", s.AppToken);
    s.logLevel = j.value("logLevel", s.logLevel);
    s.environment = j.value("environment", s.environment);
    s.sendInBackground = j.value("sendInBackground", s.sendInBackground);
    s.interstitialImpressionToken = j.value("interstitialImpressionToken", s.interstitialImpressionToken);
    s.rewardedImpressionToken = j.value("rewardedImpressionToken", s.rewardedImpressionToken);
    for (std::size_t i = 0; i < s.retentionTokens.size(); ++i) {
        // The name comes from the day, not the index: i = 2 gives "retentionDay5Token".
        const std::string key = "retentionDay" + std::to_string(LMAttributionSettings::kRetentionDays[i]) + "Token";
        s.retentionTokens[i] = j.value(key, s.retentionTokens[i]);
    }
    for (std::size_t i = 0; i < s.nbRV.size(); ++i) {
        // Names count from 1: i = 0 reads "nbRV1" and "nbRV1Token", which keeps each threshold and
        // its token at the same index.
        const std::string key = "nbRV" + std::to_string(i + 1);
        s.nbRV[i] = j.value(key, s.nbRV[i]);
        s.nbRVToken[i] = j.value(key + "Token", s.nbRVToken[i]);
    }
}

}  // namespace sdk
