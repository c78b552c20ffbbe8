/*
 * Implements the facade between the code that reports and the back ends that listen: each call
 * raises the matching event with its arguments unchanged. It also holds the text forms of the
 * enumerations and custom fields that back ends put into their records. The events are static, so
 * listeners stay registered across runs in one process until ResetProcessState clears them.
 */
#include "sdk/analytics/LMAnalytics.h"

#include <fmt/format.h>

namespace sdk {

const char* ToString(LevelStatus status) {
    switch (status) {
    case LevelStatus::Start: return "Start";
    case LevelStatus::Complete: return "Complete";
    case LevelStatus::Fail: return "Fail";
    }
    // Reached only by a value cast from outside the enumeration, such as 0, because the members
    // start at 1. The switch has no default, so compilers can warn when a new member lacks a case.
    return "Undefined";
}

const char* ToString(AdAction action) {
    switch (action) {
    case AdAction::Clicked: return "Clicked";
    case AdAction::FailedShow: return "FailedShow";
    case AdAction::Loaded: return "Loaded";
    case AdAction::Request: return "Request";
    case AdAction::RewardReceived: return "RewardReceived";
    case AdAction::Show: return "Show";
    case AdAction::Undefined: return "Undefined";
    }
    return "Undefined";
}

const char* ToString(AdType type) {
    switch (type) {
    case AdType::Banner: return "Banner";
    case AdType::Interstitial: return "Interstitial";
    case AdType::OfferWall: return "OfferWall";
    case AdType::Playable: return "Playable";
    case AdType::RewardedVideo: return "RewardedVideo";
    case AdType::Video: return "Video";
    case AdType::Undefined: return "Undefined";
    }
    return "Undefined";
}

// Fields a = "b", n = 2.5 and ok = true give "{a: b, n: 2.5, ok: True}". Keys and texts are not
// escaped, so a comma or brace inside them cannot be told from the separators.
std::string FormatCustomFields(const CustomFields& fields) {
    if (fields.empty()) return {};
    std::string out = "{";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ", ";
        out += fields[i].first;
        out += ": ";
        std::visit(
            [&out](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // The bool and double branches are needed: appending either directly to a string
                // would compile, but convert it to a single character.
                if constexpr (std::is_same_v<V, bool>) {
                    out += v ? "True" : "False";
                } else if constexpr (std::is_same_v<V, double>) {
                    out += fmt::format("{}", v);
                } else {
                    out += v;
                }
            },
            fields[i].second);
    }
    out += "}";
    return out;
}

void LMAnalytics::Init() { Initialisation.Raise(); }

void LMAnalytics::NewProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                      std::int32_t score) {
    ProgressionEvent.Raise(status, level, subLevel, score);
}

void LMAnalytics::NewDesignEvent(const std::string& eventId, float eventValue) { DesignEventSimple.Raise(eventId, eventValue); }

// The overload picks the event, not the content: an empty field list still raises
// DesignEventDictio.
void LMAnalytics::NewDesignEvent(const std::string& eventId, const CustomFields& customFields, float eventValue) {
    DesignEventDictio.Raise(eventId, customFields, eventValue);
}

void LMAnalytics::NewAdEvent(AdAction adAction, AdType adType, const std::string& adSdkName, const std::string& adPlacement) {
    AdEvent.Raise(adAction, adType, adSdkName, adPlacement);
}

void LMAnalytics::ResetProcessState() {
    Initialisation.Clear();
    ProgressionEvent.Clear();
    DesignEventSimple.Clear();
    DesignEventDictio.Clear();
    AdEvent.Clear();
}

}  // namespace sdk
