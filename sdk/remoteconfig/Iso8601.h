// sdk/remoteconfig/Iso8601.h — ISO 8601 date and time texts as UTC instants.
//
// Accepts "YYYY-MM-DDTHH:MM:SS" (a space may stand for the T) with optional fractional seconds
// and an optional zone: "Z", "+HH:MM", "+HHMM" or "+HH" (or "-"). The zone is honoured; a text
// without one is read as UTC. Anything else, or an impossible date, gives nullopt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sdk {

// Milliseconds since 1970-01-01T00:00:00Z.
std::optional<std::int64_t> ParseIso8601ToUnixMilliseconds(std::string_view text);

}  // namespace sdk
