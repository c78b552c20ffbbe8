// The remote values' reading rules and the A/B tests' end dates.
#include <gtest/gtest.h>

#include "sdk/remoteconfig/Iso8601.h"
#include "sdk/remoteconfig/RemoteValue.h"

namespace {

using sdk::RemoteValue;

// Numbers are true when not zero, so -3 and 0.25 both count. Text must be true or false, in any
// case and with blanks around it allowed; "1" and "yes" give no value rather than false.
TEST(RemoteValueTest, BooleanReadings) {
    struct Case {
        RemoteValue value;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {true, true},           {std::int32_t{0}, false},   {std::int32_t{-3}, true},     {0.0, false},
        {0.25, true},           {std::string(" TRUE\t"), true}, {std::string("False"), false}, {std::string("yes"), std::nullopt},
        {std::string("1"), std::nullopt}, {std::string(""), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sdk::ToText(c.value));
        EXPECT_EQ(sdk::ToBoolean(c.value), c.expected);
    }
}

// Halves go to the even neighbour: 45.5 to 46 but 44.5 to 44, and -2.5 to -2 but -3.5 to -4. Text
// must be a whole integer, so "4.5" is refused, not rounded. NaN and anything beyond 32 bits give
// no value, while 2147483647.0 just fits.
TEST(RemoteValueTest, IntegerReadingsRoundHalvesToEven) {
    struct Case {
        RemoteValue value;
        std::optional<std::int32_t> expected;
    };
    const Case cases[] = {
        {45.5, 46},   {44.5, 44},  {-2.5, -2},  {-3.5, -4},  {44.6, 45},  {44.4, 44}, {std::int32_t{75}, 75},
        {true, 1},    {std::string(" -12 "), -12}, {std::string("+7"), 7}, {std::string("4.5"), std::nullopt},
        {std::string("12abc"), std::nullopt}, {std::string("99999999999"), std::nullopt},
        {3.0e10, std::nullopt}, {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {2147483647.0, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sdk::ToText(c.value));
        EXPECT_EQ(sdk::ToInt32(c.value), c.expected);
    }
}

TEST(Iso8601Test, ZonesAreHonouredAndNonsenseRefused) {
    // Several cases name this same instant: 02:00 at +02:00 and 19:00 the day before at -0500 are
    // both midnight UTC, and a time without a zone is read as UTC.
    const std::int64_t midnight = 1767225600000;  // 2026-01-01T00:00:00Z
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // February 29 is accepted in 2024 and refused in 2025, so days are checked against the
    // calendar. A date without a time, or text after the zone, is refused.
    const Case cases[] = {
        {"2026-01-01T00:00:00Z", midnight},
        {"2026-01-01T00:00:00.250Z", midnight + 250},
        {"2026-01-01T02:00:00+02:00", midnight},
        {"2025-12-31T19:00:00-0500", midnight},
        {"2026-01-01 00:00:00", midnight},
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29T00:00:00Z", 1709164800000},
        {"2025-02-29T00:00:00Z", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-01-01", std::nullopt},
        {"2026-01-01T00:00:00Zjunk", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sdk::ParseIso8601ToUnixMilliseconds(c.text), c.expected);
    }
}

}  // namespace
