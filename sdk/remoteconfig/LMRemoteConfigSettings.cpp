#include "sdk/remoteconfig/LMRemoteConfigSettings.h"

#include <nlohmann/json.hpp>

#include "engine/net/HttpClient.h"
#include "sdk/modules/LMSettingsAsset.h"

namespace sdk {

LMRemoteConfigSettings& LMRemoteConfigSettings::settings() { return LMSettingsAsset<LMRemoteConfigSettings>::Get(); }
LMApiSettings& LMApiSettings::settings() { return LMSettingsAsset<LMApiSettings>::Get(); }

namespace {

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

std::string LMRemoteConfigSettings::ServiceBase() {
    std::string base = settings().abTestBaseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string LMRemoteConfigSettings::RedactServiceBase(std::string text, std::string_view label) {
    const std::string base = ServiceBase();
    ReplaceAll(text, base, label);
    ReplaceAll(text, engine::UrlForLog(base), label);
    return text;
}

void LMRemoteConfigSettings::PrepareClient(engine::HttpClient& http, std::size_t maxResponseBytes) {
    const LMRemoteConfigSettings& s = settings();
    http.SetConnectTimeout(s.connectTimeoutSeconds);
    http.SetTimeout(s.timeoutSeconds);
    http.SetMaxResponseBytes(maxResponseBytes);
    http.SetDefaultHeader("Content-Type", "application/json");
}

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
