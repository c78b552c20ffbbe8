/*
 * Checks one automation command field by field into local variables, then applies it to the
 * current ad network and replies with that network's state. The checks finish before the first
 * change, which is what lets a refused command leave no trace. Scripted outcomes go through static
 * functions of AdNetwork, while the viewer and the taps need a LocalAdNetwork, found by
 * dynamic_cast.
 */
#include "platform/ads/AdsCommand.h"

#include <optional>
#include <vector>

#include "platform/ads/LocalAdNetwork.h"

namespace platform {

namespace {

// The pending queues are reported for whichever network is current; the remaining fields appear
// only when it is a LocalAdNetwork.
nlohmann::json StateOf(AdNetwork& network) {
    nlohmann::json reply = nlohmann::json::object();
    nlohmann::json pending = nlohmann::json::object();
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner}) {
        nlohmann::json list = nlohmann::json::array();
        for (AdOutcome outcome : AdNetwork::PendingOutcomes(format)) list.push_back(std::string(ToString(outcome)));
        pending[std::string(ToString(format))] = std::move(list);
    }
    reply["pending"] = std::move(pending);
    if (auto* local = dynamic_cast<LocalAdNetwork*>(&network)) {
        reply["viewer"] = std::string(ToString(local->Settings().unscriptedViewer));
        const std::optional<AdFormat> format = local->FullScreenFormat();
        // With no ad the key is still present and holds JSON null. An ad that ShowAd accepted but
        // that is not displayed yet already counts.
        reply["fullScreen"] = format ? nlohmann::json(std::string(ToString(*format))) : nlohmann::json();
        reply["secondsLeft"] = local->FullScreenSecondsLeft();
        reply["bannerOnScreen"] = local->IsAnyBannerOnScreen();
    }
    return reply;
}

}  // namespace

nlohmann::json RunAdsCommand(const nlohmann::json& command, std::string& error) {
    error.clear();
    AdNetwork& network = AdNetwork::Current();
    auto* local = dynamic_cast<LocalAdNetwork*>(&network);

    // Read everything first, so a bad field changes nothing.
    const bool clear = command.contains("clear") && command["clear"].is_boolean() && command["clear"].get<bool>();
    std::optional<AdFormat> format;
    std::vector<AdOutcome> outcomes;
    // Either key makes both required. An empty outcomes array passes and gives an empty list.
    if (command.contains("format") || command.contains("outcomes")) {
        if (!command.contains("format") || !command["format"].is_string()) {
            error = "\"format\" (interstitial, rewarded or banner) is required with \"outcomes\"";
            return {};
        }
        format = ParseAdFormat(command["format"].get<std::string>());
        if (!format) {
            error = "unknown ad format '" + command["format"].get<std::string>() + "'";
            return {};
        }
        if (!command.contains("outcomes") || !command["outcomes"].is_array()) {
            error = "\"outcomes\" (an array of outcome names) is required";
            return {};
        }
        for (const auto& item : command["outcomes"]) {
            // An item that is not a string, such as 3, becomes nullopt and is refused like an
            // unknown name.
            std::optional<AdOutcome> outcome = item.is_string() ? ParseAdOutcome(item.get<std::string>()) : std::nullopt;
            if (!outcome) {
                error = "unknown ad outcome " + item.dump() +
                        " (fill, fail_to_load, fail_to_display, watch_to_end, close_early)";
                return {};
            }
            if (*format == AdFormat::Banner && !IsLoadOutcome(*outcome)) {
                error = "a banner takes only fill and fail_to_load";
                return {};
            }
            outcomes.push_back(*outcome);
        }
    }
    std::optional<AdViewer> viewer;
    if (command.contains("viewer")) {
        viewer = command["viewer"].is_string() ? ParseAdViewer(command["viewer"].get<std::string>()) : std::nullopt;
        if (!viewer) {
            error = "unknown viewer (person, watch_to_end, close_early)";
            return {};
        }
    }
    std::string tap;
    if (command.contains("tap")) {
        // A value that is not a string turns into an empty one and fails the next check, so below
        // this block an empty tap means that none was asked for.
        tap = command["tap"].is_string() ? command["tap"].get<std::string>() : std::string();
        if (tap != "close" && tap != "ad" && tap != "banner") {
            error = "unknown tap (close, ad, banner)";
            return {};
        }
    }
    // Guards the calls through local further down, which is null for another kind of network.
    if ((viewer || !tap.empty()) && !local) {
        error = "the ad network in use is not the local stand-in";
        return {};
    }

    // Clearing runs first so that outcomes given in the same command survive it.
    if (clear) AdNetwork::ClearNextOutcomes();
    if (format) AdNetwork::SetNextOutcomes(*format, outcomes);
    if (viewer) local->SetUnscriptedViewer(*viewer);
    if (tap == "close") local->TapClose();
    else if (tap == "ad") local->TapAd();
    else if (tap == "banner") local->TapBanner();
    return StateOf(network);
}

}  // namespace platform
