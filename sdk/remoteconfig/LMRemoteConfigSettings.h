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

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {
class HttpClient;
}

namespace sdk {

struct LMRemoteConfigSettings {
    static constexpr const char* ResourcesPath = "LMRemoteConfigSettings";

    // e.g. "https://abtest.example"; a trailing "/" is ignored. "/v1/abtests/" + the application
    // identifier is appended.
    std::string abTestBaseUrl;
    double connectTimeoutSeconds = 5.0;
    double timeoutSeconds = 10.0;

    static LMRemoteConfigSettings& settings();

    // The publisher service's base address without trailing "/" (the A/B tests and the tracking
    // records share it).
    static std::string ServiceBase();
    // `text` with the base address, in either of its forms, replaced by `label`: what a log line
    // may say of the service.
    static std::string RedactServiceBase(std::string text, std::string_view label);
    // The timeouts of these settings, a cap on the answer's size, the JSON content type and the
    // device headers "x-device-id" and "x-app-build".
    static void PrepareClient(engine::HttpClient& http, std::size_t maxResponseBytes);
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
