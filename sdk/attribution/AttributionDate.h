// sdk/attribution/AttributionDate.h — the launch dates the attribution module stores as text.
//
// Written in the device's date format, which on the desktop is the invariant culture's
// "MM/dd/yyyy HH:mm:ss" (local time). Read back from any of: a decimal count of date-time ticks
// (100 ns since 0001-01-01), that format (one-digit month, day and hour allowed, with or without a
// trailing " AM"/" PM"), or an ISO 8601 date and time. Anything else gives nullopt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Time.h"

namespace sdk {

std::string FormatLaunchDate(engine::WallTicks localTicks);
std::optional<engine::WallTicks> ParseLaunchDate(std::string_view text);

// Whole days from `from` to `to`, truncated toward zero.
std::int32_t WholeDaysBetween(engine::WallTicks from, engine::WallTicks to);

}  // namespace sdk
