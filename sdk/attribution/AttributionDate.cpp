/*
 * Converts launch dates between tick counts and text, and counts the days between them.
 * ParseLaunchDate() tries a plain tick count first, then the device format that FormatLaunchDate()
 * writes, then ISO 8601. The device format is read by small helpers that consume a string_view
 * from the front, and the fields are then checked and turned into ticks by FromCivil(). Text that
 * cannot be read gives nullopt, so callers choose their own fallback.
 */
#include "sdk/attribution/AttributionDate.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>

#include "sdk/remoteconfig/Iso8601.h"

namespace sdk {

namespace {

// With 100 ns ticks this is 864,000,000,000, which needs 64-bit arithmetic.
constexpr engine::WallTicks kTicksPerDay = 86'400LL * engine::kTicksPerSecond;
// 0001-01-01 counted in days from 1970-01-01.
constexpr std::int64_t kEpochDaysOfTickZero = -(engine::kUnixEpochTicks / kTicksPerDay);

// Reads digits into `out`; advances `text`. False when there are none or too many.
bool ReadNumber(std::string_view& text, int minDigits, int maxDigits, int& out) {
    // Counting stops at maxDigits and leaves further digits in the text, so a month of "123" reads
    // as 12 and the following Expect('/') then fails on the 3.
    std::size_t n = 0;
    while (n < text.size() && n < static_cast<std::size_t>(maxDigits) && text[n] >= '0' && text[n] <= '9') ++n;
    if (n < static_cast<std::size_t>(minDigits)) return false;
    // The result is not checked because the characters are known to be digits and callers ask for
    // at most four, which fits an int.
    std::from_chars(text.data(), text.data() + n, out);
    text.remove_prefix(n);
    return true;
}

// Consumes the character only when it matches; on a mismatch or at the end of the text, nothing is
// removed.
bool Expect(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

std::optional<engine::WallTicks> FromCivil(int year, int month, int day, int hour, int minute, int second) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    // This check has to come before the conversion to sys_days, which would carry February 30 over
    // into March instead of rejecting it. Negative times need no test, as ReadNumber() accepts no
    // sign.
    if (!date.ok() || year < 1 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // kEpochDaysOfTickZero is negative, so subtracting it moves the day count from 1970 to
    // 0001-01-01, which becomes day 0.
    const std::int64_t days = sys_days{date}.time_since_epoch().count() - kEpochDaysOfTickZero;
    return days * kTicksPerDay + ((hour * 60LL + minute) * 60LL + second) * engine::kTicksPerSecond;
}

// "M/d/yyyy H:mm:ss" with an optional " AM"/" PM".
std::optional<engine::WallTicks> ParseDeviceFormat(std::string_view text) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // The || chain stops at the first mismatch, and each step relies on the one before having
    // consumed its part of the text.
    if (!ReadNumber(text, 1, 2, month) || !Expect(text, '/') || !ReadNumber(text, 1, 2, day) || !Expect(text, '/') ||
        !ReadNumber(text, 4, 4, year) || !Expect(text, ' ') || !ReadNumber(text, 1, 2, hour) || !Expect(text, ':') ||
        !ReadNumber(text, 2, 2, minute) || !Expect(text, ':') || !ReadNumber(text, 2, 2, second))
        return std::nullopt;
    if (text == " AM" || text == " PM") {
        if (hour < 1 || hour > 12) return std::nullopt;
        // The remainder handles twelve o'clock: 12 AM becomes 0, 12 PM becomes 0 + 12 = 12, and 1
        // PM becomes 13.
        hour = hour % 12 + (text == " PM" ? 12 : 0);
        text = {};
    }
    // Leftover characters reject the whole text, so a date followed by something else is not half
    // accepted.
    if (!text.empty()) return std::nullopt;
    return FromCivil(year, month, day, hour, minute, second);
}

}  // namespace

std::string FormatLaunchDate(engine::WallTicks localTicks) {
    using namespace std::chrono;
    const std::int64_t days = localTicks / kTicksPerDay;
    // Fractions of a second are dropped here, so a date that is written and read back can be up to
    // one second earlier than the original.
    const std::int64_t secondsOfDay = (localTicks % kTicksPerDay) / engine::kTicksPerSecond;
    const year_month_day date{sys_days{std::chrono::days{days + kEpochDaysOfTickZero}}};
    return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}:{:02}", static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()), static_cast<int>(date.year()), secondsOfDay / 3600,
                       secondsOfDay / 60 % 60, secondsOfDay % 60);
}

std::optional<engine::WallTicks> ParseLaunchDate(std::string_view text) {
    // Text made only of digits is settled in this branch: it is a tick count or, if it overflows,
    // nullopt. It does not go on to the other formats.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
        engine::WallTicks ticks = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
        if (ec == std::errc() && end == text.data() + text.size()) return ticks;
        return std::nullopt;  // too large
    }
    if (auto device = ParseDeviceFormat(text)) return device;
    if (auto ms = ParseIso8601ToUnixMilliseconds(text)) {
        // One millisecond is 10,000 ticks. The limit is divided instead of multiplying the input,
        // so the test itself cannot overflow.
        if (*ms > (std::numeric_limits<engine::WallTicks>::max() - engine::kUnixEpochTicks) / 10'000) return std::nullopt;
        return engine::kUnixEpochTicks + *ms * 10'000;
    }
    return std::nullopt;
}

std::int32_t WholeDaysBetween(engine::WallTicks from, engine::WallTicks to) {
    // Counts full 24-hour spans, not calendar days: 23:00 to 01:00 the next morning is 0, and 47
    // hours is 1.
    const std::int64_t days = (to - from) / kTicksPerDay;
    if (days > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (days < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(days);
}

}  // namespace sdk
