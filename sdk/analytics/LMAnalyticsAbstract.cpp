/*
 * Builds the texts that the back ends share, so that an event value looks the same in a log line
 * and in a tracking record.
 */
#include "sdk/analytics/LMAnalyticsAbstract.h"

#include <fmt/format.h>

namespace sdk {

std::string FormatEventValue(float value) { return fmt::format("{}", value); }

std::string ProgressionLogLine(LevelStatus status, const std::string& level, const std::string& subLevel, std::int32_t score) {
    // Doubled braces print as single ones: Start, "w1", "2" and 5 end in "{ Start ; w1 ; 2 ; 5}".
    return fmt::format("Progression Event triggered : {{ {} ; {} ; {} ; {}}}", ToString(status), level, subLevel, score);
}

std::string DesignLogLine(const std::string& eventId, float eventValue) {
    return "Design Event triggered : {" + eventId + " ; " + FormatEventValue(eventValue) + "}";
}

std::string DesignDictioLogLine(const std::string& eventId, const CustomFields& customFields, float eventValue) {
    return "Design Event triggered : {" + eventId + " ; " + FormatCustomFields(customFields) + " ; " + FormatEventValue(eventValue) +
           "}";
}

}  // namespace sdk
