/*
 * Reads both settings structs from their assets and derives from them what callers of the
 * publisher's service share: the normalised base address, its redaction in texts and a configured
 * HTTP client. ServiceBase is the common source for building and hiding the address.
 */
#include "sdk/remoteconfig/LMRemoteConfigSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Device.h"
#include "engine/net/HttpClient.h"
#include "sdk/modules/LMSettingsAsset.h"

namespace sdk {

LMRemoteConfigSettings& LMRemoteConfigSettings::settings() { return LMSettingsAsset<LMRemoteConfigSettings>::Get(); }
LMApiSettings& LMApiSettings::settings() { return LMSettingsAsset<LMApiSettings>::Get(); }

std::string LMRemoteConfigSettings::ServiceBase() {
    std::string base = settings().abTestBaseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string LMRemoteConfigSettings::RedactServiceBase(std::string text, std::string_view label) {
    return engine::RedactAddress(std::move(text), ServiceBase(), label);
}

void LMRemoteConfigSettings::PrepareClient(engine::HttpClient& http, std::size_t maxResponseBytes) {
    const LMRemoteConfigSettings& s = settings();
    http.SetConnectTimeout(s.connectTimeoutSeconds);
    http.SetTimeout(s.timeoutSeconds);
    http.SetMaxResponseBytes(maxResponseBytes);
    http.SetDefaultHeader("Content-Type", "application/json");
    // The publisher's services see which device and build every request comes from.
    http.SetDefaultHeader("x-device-id", engine::Device::UniqueIdentifier());
    http.SetDefaultHeader("x-app-build", engine::Device::Version());
}

void from_json(const nlohmann::json& j, LMRemoteConfigSettings& s) {
    // An absent key keeps the field's current value, so a partial asset retains the defaults; a
    // key present with the wrong type makes value() throw.
    s.abTestBaseUrl = j.value("abTestBaseUrl", s.abTestBaseUrl);
    s.connectTimeoutSeconds = j.value("connectTimeoutSeconds", s.connectTimeoutSeconds);
    s.timeoutSeconds = j.value("timeoutSeconds", s.timeoutSeconds);
}

void from_json(const nlohmann::json& j, LMApiSettings& s) {
    s.keyMaterial = j.value("keyMaterial", s.keyMaterial);
    s.signingSecret = j.value("signingSecret", s.signingSecret);
}

}  // namespace sdk
