// sdk/analytics/LMAnalytics.h — the static analytics facade of the publisher SDK.
//
// SDK code reports through these calls; each raises a multicast event that every registered
// analytics back-end module listens to. With no listener a call does nothing. The enumeration
// names are part of the wire format (some back ends send them as text): see ToString.
//
//   LMAnalytics::NewDesignEvent("RemoteConfigCohort:12:shop_prices");
//   LMAnalytics::NewAdEvent(AdAction::Show, AdType::RewardedVideo, "app_lovin", "x");
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Event.h"

namespace sdk {

enum class LevelStatus : std::int32_t { Start = 1, Complete = 2, Fail = 3 };
enum class AdAction : std::int32_t { Clicked = 1, FailedShow = 2, Loaded = 3, Request = 4, RewardReceived = 5, Show = 6, Undefined = 7 };
enum class AdType : std::int32_t { Banner = 1, Interstitial = 2, OfferWall = 3, Playable = 4, RewardedVideo = 5, Video = 6, Undefined = 7 };

// The member names ("Complete", "RewardReceived", "RewardedVideo"); "Undefined" for a value
// outside the enumeration.
const char* ToString(LevelStatus status);
const char* ToString(AdAction action);
const char* ToString(AdType type);

// A design event's custom fields, in insertion order.
using CustomFieldValue = std::variant<std::string, double, bool>;
using CustomFields = std::vector<std::pair<std::string, CustomFieldValue>>;
// The text form used in log lines and tracking values: "{key: value, key: value}"; "" when empty.
std::string FormatCustomFields(const CustomFields& fields);

class LMAnalytics {
public:
    static inline engine::Event<> Initialisation;
    static inline engine::Event<LevelStatus, const std::string&, const std::string&, std::int32_t> ProgressionEvent;
    static inline engine::Event<const std::string&, float> DesignEventSimple;
    static inline engine::Event<const std::string&, const CustomFields&, float> DesignEventDictio;
    static inline engine::Event<AdAction, AdType, const std::string&, const std::string&> AdEvent;

    static void Init();
    static void NewProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel,
                                    std::int32_t score);
    static void NewDesignEvent(const std::string& eventId, float eventValue = 0.0f);
    static void NewDesignEvent(const std::string& eventId, const CustomFields& customFields, float eventValue = 0.0f);
    static void NewAdEvent(AdAction adAction, AdType adType, const std::string& adSdkName, const std::string& adPlacement);

    // Drops every listener (tests start several engines in one process).
    static void ResetProcessState();
};

}  // namespace sdk
