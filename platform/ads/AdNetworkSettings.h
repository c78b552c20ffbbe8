// platform/ads/AdNetworkSettings.h — how the local ad network and bidder behave: fill rates,
// latencies, failure rates, countdowns, revenue, and the viewer used when nothing is scripted.
//
// Asset "AdNetworkSettings" (assets/AdNetworkSettings.json). A missing asset or field keeps the
// defaults below; rates are clamped to 0..1 and times to 0 or more when read.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "platform/ads/AdTypes.h"

namespace platform {

struct AdFormatSettings {
    float fillRate = 0.9f;             // chance that a load succeeds
    float loadSecondsMin = 1.0f;       // load latency, drawn from [min, max] (real seconds)
    float loadSecondsMax = 3.0f;
    float displayFailureRate = 0.0f;   // chance that a show fails to display
    float countdownSeconds = 5.0f;     // full-screen ads: the countdown on screen
    double revenueUsd = 0.01;          // per impression
};

struct BidderSettings {
    float fillRate = 0.8f;             // chance that a bid request gets a bid
    float bidSecondsMin = 0.2f;
    float bidSecondsMax = 0.8f;
    double bidPriceUsd = 0.02;
};

struct AdNetworkSettings {
    static constexpr const char* AssetName = "AdNetworkSettings";

    std::string productName = "Local Mediation";
    std::string networkName = "LocalNetwork";   // the network that serves the creatives
    float sdkStartSeconds = 0.5f;
    ConsentDialogState consentDialogState = ConsentDialogState::DoesNotApply;
    std::string countryCode = "US";

    AdFormatSettings interstitial{0.9f, 1.0f, 3.0f, 0.0f, 5.0f, 0.012};
    AdFormatSettings rewarded{0.9f, 1.0f, 3.0f, 0.0f, 15.0f, 0.03};
    AdFormatSettings banner{0.95f, 0.5f, 1.5f, 0.0f, 0.0f, 0.0008};
    float bannerRefreshSeconds = 30.0f;  // a shown banner reloads (a new impression) this often
    float bannerRetrySeconds = 10.0f;    // a banner that failed to load tries again after this
    float bannerHeight = 150.0f;         // reference pixels of the 1080x1920 canvas

    AdViewer unscriptedViewer = AdViewer::Person;
    float closeEarlyAfterSeconds = 1.0f;  // a viewer who closes early does it this long after display
    float autoCloseSeconds = 0.5f;        // a viewer who watched to the end closes this long after

    BidderSettings bidder;

    static AdNetworkSettings Load();  // the asset, or the defaults
    const AdFormatSettings& For(AdFormat format) const;
};

void from_json(const nlohmann::json& j, AdFormatSettings& s);
void from_json(const nlohmann::json& j, BidderSettings& s);
void from_json(const nlohmann::json& j, AdNetworkSettings& s);

}  // namespace platform
