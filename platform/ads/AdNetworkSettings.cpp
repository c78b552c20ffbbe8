/*
 * Reads the local ad network's settings from JSON and forces the numbers into usable ranges. The
 * top-level from_json hands nested objects to the overloads for formats and the bidder. Each field
 * falls back on the value its target already holds, so a partial file changes just the keys it
 * names.
 */
#include "platform/ads/AdNetworkSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace platform {

namespace {

// The fallback covers an absent key only; a key that holds a non-numeric type makes value() throw.
float Rate(const nlohmann::json& j, const char* key, float fallback) {
    return std::clamp(j.value(key, fallback), 0.0f, 1.0f);
}
float Seconds(const nlohmann::json& j, const char* key, float fallback) { return std::max(0.0f, j.value(key, fallback)); }

}  // namespace

void from_json(const nlohmann::json& j, AdFormatSettings& s) {
    s.fillRate = Rate(j, "fillRate", s.fillRate);
    s.loadSecondsMin = Seconds(j, "loadSecondsMin", s.loadSecondsMin);
    // The minimum must be read first, because the maximum is raised to meet it: with defaults 1
    // and 3, a file giving only loadSecondsMin 4 ends with 4 and 4, not an inverted range.
    s.loadSecondsMax = std::max(s.loadSecondsMin, Seconds(j, "loadSecondsMax", s.loadSecondsMax));
    s.displayFailureRate = Rate(j, "displayFailureRate", s.displayFailureRate);
    s.countdownSeconds = Seconds(j, "countdownSeconds", s.countdownSeconds);
    s.revenueUsd = std::max(0.0, j.value("revenueUsd", s.revenueUsd));
}

void from_json(const nlohmann::json& j, BidderSettings& s) {
    s.fillRate = Rate(j, "fillRate", s.fillRate);
    s.bidSecondsMin = Seconds(j, "bidSecondsMin", s.bidSecondsMin);
    // Same rule as for loads: a bidSecondsMax of 0.1 against the default minimum of 0.2 becomes
    // 0.2.
    s.bidSecondsMax = std::max(s.bidSecondsMin, Seconds(j, "bidSecondsMax", s.bidSecondsMax));
    s.bidPriceUsd = std::max(0.0, j.value("bidPriceUsd", s.bidPriceUsd));
}

void from_json(const nlohmann::json& j, AdNetworkSettings& s) {
    s.productName = j.value("productName", s.productName);
    s.networkName = j.value("networkName", s.networkName);
    s.sdkStartSeconds = Seconds(j, "sdkStartSeconds", s.sdkStartSeconds);
    // An unknown word is logged and leaves the field alone, but a value that is not a string
    // throws.
    if (j.contains("consentDialogState")) {
        const std::string text = j.at("consentDialogState").get<std::string>();
        if (text == "applies") s.consentDialogState = ConsentDialogState::Applies;
        else if (text == "does_not_apply") s.consentDialogState = ConsentDialogState::DoesNotApply;
        else if (text == "unknown") s.consentDialogState = ConsentDialogState::Unknown;
        else engine::Log::Errorf("AdNetworkSettings: unknown consentDialogState '{}'; kept the default.", text);
    }
    s.countryCode = j.value("countryCode", s.countryCode);
    // Filling the existing member keeps that format's own defaults. A rewarded block without
    // countdownSeconds stays at 15, where a fresh AdFormatSettings would give 5.
    if (j.contains("interstitial")) from_json(j.at("interstitial"), s.interstitial);
    if (j.contains("rewarded")) from_json(j.at("rewarded"), s.rewarded);
    if (j.contains("banner")) from_json(j.at("banner"), s.banner);
    s.bannerRefreshSeconds = Seconds(j, "bannerRefreshSeconds", s.bannerRefreshSeconds);
    s.bannerRetrySeconds = Seconds(j, "bannerRetrySeconds", s.bannerRetrySeconds);
    // Seconds serves here just as a floor at zero; the height is in reference pixels.
    s.bannerHeight = Seconds(j, "bannerHeight", s.bannerHeight);
    if (j.contains("unscriptedViewer")) {
        const std::string text = j.at("unscriptedViewer").get<std::string>();
        // Unlike consentDialogState, which needs the exact spelling, this accepts any letter case,
        // and hyphens or spaces for underscores.
        if (auto viewer = ParseAdViewer(text)) s.unscriptedViewer = *viewer;
        else engine::Log::Errorf("AdNetworkSettings: unknown unscriptedViewer '{}'; kept the default.", text);
    }
    s.closeEarlyAfterSeconds = Seconds(j, "closeEarlyAfterSeconds", s.closeEarlyAfterSeconds);
    s.autoCloseSeconds = Seconds(j, "autoCloseSeconds", s.autoCloseSeconds);
    if (j.contains("bidder")) from_json(j.at("bidder"), s.bidder);
}

AdNetworkSettings AdNetworkSettings::Load() { return engine::Assets::LoadSettings<AdNetworkSettings>(AssetName); }

const AdFormatSettings& AdNetworkSettings::For(AdFormat format) const {
    switch (format) {
        case AdFormat::Rewarded: return rewarded;
        case AdFormat::Banner: return banner;
        case AdFormat::Interstitial: break;
    }
    // Interstitial shares this return with values outside the enum. The reference points into this
    // object and must not outlive it.
    return interstitial;
}

}  // namespace platform
