/*
 * Loads the SDK's debug switches and log colours from JSON. Each colour goes through ReadColor,
 * which looks up the key and stores the result of ParseColor only if the text is valid, so one bad
 * colour costs a log line and the rest are still read.
 */
#include "sdk/modules/LMDebugSettings.h"

#include <nlohmann/json.hpp>

#include <cctype>

#include "engine/core/Log.h"
#include "sdk/modules/LMSettingsAsset.h"

namespace sdk {

LMDebugSettings& LMDebugSettings::settings() { return LMSettingsAsset<LMDebugSettings>::Get(); }

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // The cast matters: std::tolower is undefined for negative values other than EOF, which a
    // plain char outside ASCII can have.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

void ReadColor(const nlohmann::json& j, const char* name, glm::vec4& colour) {
    auto it = j.find(name);
    // An absent key is normal and stays silent; only a key that is present but unusable is
    // reported.
    if (it == j.end()) return;
    if (it->is_string()) {
        if (auto parsed = ParseColor(it->get<std::string>())) {
            colour = *parsed;
            return;
        }
    }
    engine::Log::Errorf("LMDebugSettings: colour '{}' is not \"#RRGGBB\" or \"#RRGGBBAA\"; keeping white.", name);
}

}  // namespace

std::optional<glm::vec4> ParseColor(std::string_view text) {
    // With the length fixed at 7 or 9, the digit pairs read below are always complete and in
    // range.
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha starts at 1, so the six-digit form comes out opaque.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Length 7 gives three rounds and length 9 four. In "#FF8000" the second pair, 80, is 8 * 16 +
    // 0 = 128, or about 0.502.
    for (std::size_t c = 0; c * 2 + 1 < text.size(); ++c) {
        const int hi = HexDigit(text[1 + c * 2]);
        const int lo = HexDigit(text[2 + c * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return glm::vec4(channels[0], channels[1], channels[2], channels[3]);
}

void from_json(const nlohmann::json& j, LMDebugSettings& s) {
    // Unlike a bad colour, a switch that is not true or false makes value() throw and ends the
    // read.
    s.logEnabled = j.value("logEnabled", s.logEnabled);
    s.consoleEnabled = j.value("consoleEnabled", s.consoleEnabled);
    ReadColor(j, "analyticsColor", s.analyticsColor);
    ReadColor(j, "trackingApiColor", s.trackingApiColor);
    ReadColor(j, "cloudAnalyticsColor", s.cloudAnalyticsColor);
    ReadColor(j, "gameAnalyticsColor", s.gameAnalyticsColor);
    ReadColor(j, "attributionColor", s.attributionColor);
    ReadColor(j, "mediationColor", s.mediationColor);
    ReadColor(j, "biddingColor", s.biddingColor);
    ReadColor(j, "inGameAdsColor", s.inGameAdsColor);
    ReadColor(j, "consentColor", s.consentColor);
    ReadColor(j, "remoteConfigColor", s.remoteConfigColor);
    ReadColor(j, "notificationsColor", s.notificationsColor);
    ReadColor(j, "crossPromotionColor", s.crossPromotionColor);
    ReadColor(j, "purchasesColor", s.purchasesColor);
}

}  // namespace sdk
