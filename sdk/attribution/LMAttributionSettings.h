// sdk/attribution/LMAttributionSettings.h — deployment settings of the attribution module (asset
// "LMAttributionSettings"): the attribution SDK's app token and start options, and the event
// tokens the module sends.
//
// JSON members: "version", "AppToken", "logLevel", "environment", "sendInBackground",
// "interstitialImpressionToken", "rewardedImpressionToken", "retentionDay1Token" ...
// "retentionDay7Token", "nbRV1" ... "nbRV5" (rewarded ads in a session) and "nbRV1Token" ...
// "nbRV5Token". Tokens are short opaque ids issued by the attribution service; the app token is
// handed to the SDK and never written to any log.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <string>

namespace sdk {

struct LMAttributionSettings {
    static constexpr const char* ResourcesPath = "LMAttributionSettings";
    // The retention days, in the order of `retentionTokens`.
    static constexpr std::array<std::int32_t, 4> kRetentionDays{1, 3, 5, 7};

    std::string version;
    std::string AppToken;
    std::int32_t logLevel = 3;
    std::string environment = "sandbox";
    bool sendInBackground = false;
    std::string interstitialImpressionToken;
    std::string rewardedImpressionToken;
    std::array<std::string, 4> retentionTokens;
    std::array<std::int32_t, 5> nbRV{5, 10, 15, 20, 25};
    std::array<std::string, 5> nbRVToken;

    // The loaded asset; LMSettingsAsset<LMAttributionSettings>::Set replaces it.
    static LMAttributionSettings& settings();
};
void from_json(const nlohmann::json& j, LMAttributionSettings& s);

}  // namespace sdk
