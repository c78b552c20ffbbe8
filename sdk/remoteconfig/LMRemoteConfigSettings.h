// sdk/remoteconfig/LMRemoteConfigSettings.h — deployment settings of the A/B-test client and of
// the request signing the publisher's services share.
//
//   LMRemoteConfigSettings (asset "LMRemoteConfigSettings"): the A/B-test service's base address
//     and the request timeouts.
//   LMApiSettings (asset "LMApiSettings"): the key material the key identifier is derived from
//     and the signing secret.
// Both hold values that are never written to any log: base address, key material, secret.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace sdk {

struct LMRemoteConfigSettings {
    static constexpr const char* ResourcesPath = "LMRemoteConfigSettings";

    // e.g. "https://abtest.example"; a trailing "/" is ignored. "/v1/abtests/" + the application
    // identifier is appended.
    std::string abTestBaseUrl;
    double connectTimeoutSeconds = 5.0;
    double timeoutSeconds = 10.0;

    static LMRemoteConfigSettings& settings();
};
void from_json(const nlohmann::json& j, LMRemoteConfigSettings& s);

struct LMApiSettings {
    static constexpr const char* ResourcesPath = "LMApiSettings";

    std::string keyMaterial;
    std::string signingSecret;

    static LMApiSettings& settings();
};
void from_json(const nlohmann::json& j, LMApiSettings& s);

}  // namespace sdk
