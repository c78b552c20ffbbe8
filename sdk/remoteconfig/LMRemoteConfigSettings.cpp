#include "sdk/remoteconfig/LMRemoteConfigSettings.h"

#include <nlohmann/json.hpp>

#include "sdk/modules/LMSettingsAsset.h"

namespace sdk {

LMRemoteConfigSettings& LMRemoteConfigSettings::settings() { return LMSettingsAsset<LMRemoteConfigSettings>::Get(); }
LMApiSettings& LMApiSettings::settings() { return LMSettingsAsset<LMApiSettings>::Get(); }

void from_json(const nlohmann::json& j, LMRemoteConfigSettings& s) {
    s.abTestBaseUrl = j.value("abTestBaseUrl", s.abTestBaseUrl);
    s.connectTimeoutSeconds = j.value("connectTimeoutSeconds", s.connectTimeoutSeconds);
    s.timeoutSeconds = j.value("timeoutSeconds", s.timeoutSeconds);
}

void from_json(const nlohmann::json& j, LMApiSettings& s) {
    s.keyMaterial = j.value("keyMaterial", s.keyMaterial);
    s.signingSecret = j.value("signingSecret", s.signingSecret);
}

}  // namespace sdk
