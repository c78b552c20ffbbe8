/*
 * Checks that engine formatting gives the same text as .NET composite formatting, from plain {0}
 * items to standard formats, custom patterns, alignment and escaped braces. Most tests are tables
 * of cases that Render runs through AppendComposite into an empty string, with the result compared
 * byte for byte. Malformed formats go through the same path, but must come back unchanged with a
 * single error line. The last test takes seeded random numbers instead of a table and uses the fmt
 * library as its reference.
 */
#include "engine/core/Format.h"

#include "support/EngineFixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using engine::FormatArg;
using engine::FormatComposite;

namespace {

struct Case {
    const char* format;
    // The argument's C++ type is part of the case: 0.1f and 0.1 are rounded to different numbers
    // of digits, and int and int64 differ in hex width.
    std::vector<FormatArg> args;
    // Null in the malformed table, where the format itself is the expected text.
    const char* expected;
};

// Drops the bool from AppendComposite, so a failure shows only in the text and in the log.
std::string Render(const Case& c) {
    std::string out;
    engine::AppendComposite(out, c.format, c.args);
    return out;
}

std::size_t ErrorCount(const testsupport::LogCapture& log) {
    std::size_t count = 0;
    for (const std::string& line : log.Lines()) count += line.rfind("error: ", 0) == 0;
    return count;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

// The texts the game shows, and the .NET results they must reproduce.
TEST(Format, GameTexts) {
    const float price = 1234.5f;
    // A pattern such as 00 sets a minimum, not a limit: 5 becomes 05, but 125 minutes stay 125.
    const Case cases[] = {
        {"{0:F1}K", {price / 1000}, "1.2K"},
        {"{0:F1}M", {2500000.f / 1000000}, "2.5M"},
        {"{0:00}:{1:00}", {5, 7}, "05:07"},
        {"{0:00}:{1:00}", {125, 0}, "125:00"},
        {"x{0:0.00}", {2.5f}, "x2.50"},
        {"Level {0}", {3}, "Level 3"},
        {"level{0}_destroyed_blocks", {12}, "level12_destroyed_blocks"},
        {"level{0}_{1}_KeyUp", {4, 2}, "level4_2_KeyUp"},
        {"+{0}", {1.5f}, "+1.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(Render(c), c.expected) << c.format;
}

TEST(Format, GeneralFormat) {
    // Without a format, a float gets 7 significant digits and a double 15, which is why 0.1 + 0.2
    // shows as 0.3. Scientific form starts when the exponent reaches the digit count or falls
    // below -5: 1234567 stays plain, 12345678 becomes 1.234568E+07, 0.0001 stays plain and 0.00001
    // becomes 1E-05. The value 9007199254740993 is 2^53 + 1, which would lose its last digit on a
    // detour through double.
    const Case cases[] = {
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {1234567.0f}, "1234567"},
        {"{0}", {12345678.0f}, "1.234568E+07"},
        {"{0}", {16777216.f}, "1.677722E+07"},
        {"{0}", {100.f}, "100"},
        {"{0}", {0.0001f}, "0.0001"},
        {"{0}", {0.00001f}, "1E-05"},
        {"{0}", {-2.5e-9f}, "-2.5E-09"},
        {"{0}", {0.f}, "0"},
        {"{0}", {-0.f}, "-0"},
        {"{0}", {0.1 + 0.2}, "0.3"},
        {"{0}", {1.0 / 3.0}, "0.333333333333333"},
        {"{0}", {1e20}, "1E+20"},
        {"{0}", {123456789012345680.0}, "1.23456789012346E+17"},
        {"{0:g}", {1e20}, "1e+20"},
        {"{0:G3}", {12345}, "1.23E+04"},
        {"{0:G3}", {2.0f / 3}, "0.667"},
        {"{0}", {-5}, "-5"},
        {"{0}", {INT_MIN}, "-2147483648"},
        {"{0}", {std::int64_t{9007199254740993}}, "9007199254740993"},
        {"{0}", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
        {"{0}", {4000000000u}, "4000000000"},
        {"{0:R}", {1.f / 3}, "0.33333334"},
        {"{0}", {1.f / 3}, "0.3333333"},
        {"{0:R}", {0.1}, "0.1"},
        {"{0:R}", {-60.f}, "-60"},
        {"{0}", {kNaN}, "NaN"},
        {"{0:F2}", {-kInf}, "-Infinity"},
        {"{0:0.0}", {kInf}, "Infinity"},
    };
    for (const Case& c : cases) EXPECT_EQ(Render(c), c.expected) << c.format;
}

TEST(Format, StandardNumberFormats) {
    // F rounds the stored binary value, not the number as typed: 0.05f lies just above 0.05 and
    // gives 0.1, while 2.675 lies just below and gives 2.67. A negative value that rounds to zero
    // keeps its sign. In D3 the sign is not counted among the digits, so -7 gives -007. X shows
    // two's complement at the argument's own width, so -1 has 8 digits as an int and 16 as an
    // int64. Without a precision, F, N and P use two decimals and E uses six.
    const Case cases[] = {
        // Fixed: exact decimal value, halves away from zero.
        {"{0:F1}", {0.05f}, "0.1"},
        {"{0:F1}", {0.25f}, "0.3"},
        {"{0:F1}", {-1.25f}, "-1.3"},
        {"{0:F0}", {2.5f}, "3"},
        {"{0:F0}", {0.5f}, "1"},
        {"{0:F0}", {0.4f}, "0"},
        {"{0:F2}", {2.675}, "2.67"},  // 2.67499999...
        {"{0:F2}", {1.005}, "1.00"},
        {"{0:F1}", {9.96f}, "10.0"},
        {"{0:F}", {3}, "3.00"},
        {"{0:f3}", {1e-10f}, "0.000"},
        {"{0:F1}", {-0.01f}, "-0.0"},
        {"{0:F1}", {-3}, "-3.0"},
        {"{0:F1}", {-0.04}, "-0.0"},
        {"{0:F0}", {-1}, "-1"},
        {"{0:F20}", {0.1f}, "0.10000000149011611938"},
        {"{0:F2}", {1e22}, "10000000000000000000000.00"},
        // Integers.
        {"{0:D5}", {42}, "00042"},
        {"{0:D3}", {-7}, "-007"},
        {"{0:D}", {INT_MIN}, "-2147483648"},
        {"{0:X2}", {255}, "FF"},
        {"{0:x4}", {255}, "00ff"},
        {"{0:X}", {-1}, "FFFFFFFF"},
        {"{0:X}", {INT_MIN}, "80000000"},
        {"{0:X}", {std::int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
        // Grouped, percent, scientific, currency.
        {"{0:N}", {1234.5f}, "1,234.50"},
        {"{0:N0}", {1234567}, "1,234,567"},
        {"{0:N0}", {INT_MIN}, "-2,147,483,648"},
        {"{0:N1}", {999.96}, "1,000.0"},
        {"{0:N0}", {999}, "999"},
        {"{0:P}", {0.125f}, "12.50 %"},
        {"{0:P0}", {0.5}, "50 %"},
        {"{0:P1}", {-0.0125}, "-1.3 %"},
        {"{0:E}", {12345.6789}, "1.234568E+004"},
        {"{0:e2}", {0.000123f}, "1.23e-004"},
        {"{0:E0}", {5}, "5E+000"},
        {"{0:E2}", {0.0}, "0.00E+000"},
        {"{0:C}", {1234.5}, "\xC2\xA4" "1,234.50"},
        {"{0:C0}", {-3}, "(\xC2\xA4" "3)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Render(c), c.expected) << c.format;
}

TEST(Format, CustomPatterns) {
    // A 0 always prints a digit, a # only a significant one, so 0 under # gives nothing. Commas
    // after the last digit each divide by 1000: 1234567890 with two of them is 1234.56789, shown
    // as 1235. Sections split by semicolons serve positive, negative and zero values; the negative
    // one supplies its own sign, so -5 gives (5). The zero section is chosen after rounding, so
    // -0.01 under 0.0 lands there.
    const Case cases[] = {
        {"{0:0.#}", {1.25f}, "1.3"},
        {"{0:0.#}", {2.0f}, "2"},
        {"{0:0.##}", {0.1f}, "0.1"},
        {"{0:#,##0}", {1234567}, "1,234,567"},
        {"{0:#,##0}", {0}, "0"},
        {"{0:#,##0}", {-1234}, "-1,234"},
        {"{0:#,##0.00}", {1234.5}, "1,234.50"},
        {"{0:#,0}", {12}, "12"},
        {"{0:0.00}", {2.675f}, "2.68"},  // rounded to 7 digits first, as .NET does for floats
        {"{0:00.0}", {5.55f}, "05.6"},
        {"{0:00}", {-5}, "-05"},
        {"{0:00}", {INT_MIN}, "-2147483648"},
        {"{0:#.##}", {0.5}, ".5"},
        {"{0:#}", {0}, ""},
        {"{0:0%}", {0.25}, "25%"},
        {"{0:0.0\xE2\x80\xB0}", {0.0125}, "12.5\xE2\x80\xB0"},
        {"{0:0,,}", {1234567890}, "1235"},
        {"{0:0.00E+00}", {12345}, "1.23E+04"},
        {"{0:0E0}", {0.00012}, "1E-4"},
        {"{0:'#'0}", {5}, "#5"},
        {"{0:\\#0}", {5}, "#5"},
        {"{0:0 'pts'}", {7}, "7 pts"},
        {"{0:0;(0)}", {-5}, "(5)"},
        {"{0:0;(0);'zero'}", {0}, "zero"},
        {"{0:0.0;(0.0);zero}", {-0.01}, "zero"},
        {"{0:0.0}", {-0.04}, "-0.0"},
        {"{0:0.0}", {-0.5f}, "-0.5"},
        {"{0:0.00}", {3}, "3.00"},
        {"{0:#0.0#}", {12.345}, "12.35"},
    };
    for (const Case& c : cases) EXPECT_EQ(Render(c), c.expected) << c.format;
}

TEST(Format, CompositeSyntax) {
    const std::string name = "héllo";
    // The width is a minimum and never cuts: the five characters of the name stay whole at width
    // 3. In {{{0}}} the outer pairs are escapes, leaving {0} in the middle. A number format on a
    // text argument is ignored.
    const Case cases[] = {
        {"[{0,5}]", {42}, "[   42]"},
        {"[{0,-5}]", {42}, "[42   ]"},
        {"[{0,6}]", {name}, "[ héllo]"},  // width counts characters, not bytes
        {"[{0,3}]", {name}, "[héllo]"},
        {"[{0 , 6:F1}]", {1.5f}, "[   1.5]"},
        {"{{{0}}}", {7}, "{7}"},
        {"{{}}", {}, "{}"},
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"{0} {1}", {"a", true}, "a True"},
        {"{0:F2}", {"text"}, "text"},
        {"no items", {}, "no items"},
        {"", {}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Render(c), c.expected) << c.format;
}

TEST(Format, MalformedFormatsComeBackLiterallyWithAnError) {
    // Besides broken braces, the table holds items that parse but cannot be served: an index
    // beyond the arguments, D or X on a fraction, R on an integer, an unknown letter, and a
    // precision of 100 where 99 is the most allowed.
    const Case cases[] = {
        {"{0", {1}, nullptr},        {"{0}}", {1}, nullptr},     {"}", {}, nullptr},
        {"{", {}, nullptr},          {"{a}", {1}, nullptr},      {"{ 0}", {1}, nullptr},
        {"{-1}", {1}, nullptr},      {"{1}", {1}, nullptr},      {"{0,}", {1}, nullptr},
        {"{0,x}", {1}, nullptr},     {"{0:F1", {1}, nullptr},    {"{0:{1}}", {1, 2}, nullptr},
        {"{0:D2}", {1.5f}, nullptr}, {"{0:X}", {1.5}, nullptr},  {"{0:Z}", {1}, nullptr},
        {"{0:R}", {1}, nullptr},     {"{0:F100}", {1.f}, nullptr}, {"{99999999}", {1}, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that the count of one belongs to this format alone.
        testsupport::LogCapture log;
        EXPECT_EQ(Render(c), c.format);
        EXPECT_EQ(ErrorCount(log), 1u) << c.format;
    }
    std::string out = "kept ";
    EXPECT_FALSE(engine::AppendComposite(out, "{0} {1}", std::vector<FormatArg>{1}));
    // Text already in the string survives, and {0} is not filled in although its argument exists:
    // the format is appended whole or not at all.
    EXPECT_EQ(out, "kept {0} {1}");
}

TEST(Format, SingleValues) {
    EXPECT_EQ(engine::FormatValue(0.5f, "P0"), "50 %");
    EXPECT_EQ(engine::FormatValue(7), "7");
    EXPECT_EQ(engine::FormatValue(-12.5, "0.0"), "-12.5");
    EXPECT_EQ(FormatComposite("{0:F1}K", {1500 / 1000.f}), "1.5K");
    testsupport::LogCapture log;
    // D takes integers only. With no composite text to give back, the failing call returns the
    // bare format instead.
    EXPECT_EQ(engine::FormatValue(2.f, "D"), "D");
    EXPECT_EQ(ErrorCount(log), 1u);
}

// Fixed-point text of any float or double with as many decimals as it has binary fraction digits
// is its exact value, digit for digit what the fmt library prints; and fewer decimals round that
// exact value half away from zero. Seeded values over the whole range, small, large, whole and
// fractional, plus the ties and near-ties a money label meets.
TEST(Format, FixedPointTextIsTheExactValueAndRoundsFromIt) {
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(20261225);
    int compared = 0;
    for (int i = 0; i < 4000; ++i) {
        const bool single = i % 2 == 0;
        const int power = static_cast<int>(random() % 140) - 70;  // 2^-70 .. 2^69
        double value = std::ldexp(std::uniform_real_distribution<double>(0.5, 1.0)(random), power);
        // Every fourth a short one (a whole number, a few halves and quarters): its decimals end
        // long before the binary fraction digits do.
        if (i % 4 == 1) value = std::ldexp(static_cast<double>(random() % 100000 + 1), -static_cast<int>(random() % 12));
        if (i % 3 == 0) value = -value;
        // Narrowing to float and back makes value exactly the number the float holds, so that fmt
        // and FormatValue are given the same one.
        if (single) value = static_cast<float>(value);
        int exponent = 0;
        std::frexp(value, &exponent);
        // frexp gives a fraction in [0.5, 1) times 2^exponent, so the lowest bit of a float is
        // worth 2^(exponent - 24), and that many binary places need as many decimals. For 1.5f the
        // exponent is 1, giving 23 decimals; for large whole values the difference is negative and
        // max makes it 0.
        const int decimals = std::max(0, (single ? 24 : 53) - exponent);
        // Reached only by doubles with an exponent below -46, since 53 + 47 is 100; the smallest
        // floats need about 94.
        if (decimals > 99) continue;  // more than a format may ask for
        const FormatArg arg = single ? FormatArg(static_cast<float>(value)) : FormatArg(value);
        const std::string got = engine::FormatValue(arg, "F" + std::to_string(decimals));
        // With this many decimals nothing is left to round, so the two rounding rules cannot
        // differ and the texts must match exactly.
        const std::string exact = fmt::format("{:.{}f}", value, decimals);
        ASSERT_EQ(got, exact) << (single ? "float " : "double ") << value;
        ++compared;
    }
    // Keeps the test from passing emptily if a change made the loop skip most values; about 170 of
    // the 4000 are expected to be skipped.
    EXPECT_GT(compared, 2500);
    // 2.25 and 1250 / 1000 are exact in binary, true ties that go away from zero to 2.3 and 1.3.
    // 2.35 and 2.45f are stored slightly above the tie and go up, while 1.005 is stored slightly
    // below and stays at 1.00.
    const Case rounded[] = {
        {"{0:F1}", {2.25}, "2.3"},      {"{0:F1}", {-2.25}, "-2.3"},   {"{0:F1}", {2.35}, "2.4"},
        {"{0:F1}", {2.45f}, "2.5"},     {"{0:F1}", {0.05}, "0.1"},     {"{0:F1}", {0.04999f}, "0.0"},
        {"{0:F1}", {1234.f / 1000.f}, "1.2"}, {"{0:F1}", {1250.f / 1000.f}, "1.3"}, {"{0:F2}", {1.005}, "1.00"},
        {"{0:F0}", {0.5}, "1"},         {"{0:F0}", {1e15}, "1000000000000000"}, {"{0:F3}", {1e-9}, "0.000"},
        {"{0:F1}M", {2147483647 / 1e6f}, "2147.5M"}, {"{0}", {0.1f}, "0.1"}, {"{0}", {1.0 / 3}, "0.333333333333333"},
    };
    for (const Case& c : rounded) EXPECT_EQ(Render(c), c.expected) << c.format;
}
