/*
 * Converts table values to text, boolean or 32-bit integer by visiting the variant with one
 * overload for each stored type. Numbers and booleans convert directly, while texts are trimmed
 * and must match in full. A value that does not fit yields nullopt, leaving the fallback to the
 * caller.
 */
#include "sdk/remoteconfig/RemoteValue.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace sdk {

namespace {

// Returns a view into the caller's characters, so it must not outlive them. The unsigned char
// casts matter because isspace is undefined for negative char values.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// Round half to even without depending on the floating-point environment's rounding mode.
std::optional<std::int32_t> RoundHalfEven(double v) {
    // Must come first: NaN would pass both range comparisons below and reach the cast.
    if (!std::isfinite(v)) return std::nullopt;
    const double floor = std::floor(v);
    // Lies from 0 up to 1 for negative input too, since floor goes downwards: -2.5 gives floor -3
    // and fraction 0.5.
    const double fraction = v - floor;
    double rounded = floor;
    if (fraction > 0.5) {
        rounded = floor + 1.0;
    } else if (fraction == 0.5) {
        // On a tie, an even floor stays and an odd one moves up: -2.5 has floor -3, so the result
        // is -2.
        rounded = std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
    }
    // Checked after rounding and before the cast, which is undefined outside the range:
    // 2147483647.4 rounds down and passes, 2147483647.5 rounds to 2147483648 and is refused.
    if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    text = Trim(text);
    // from_chars accepts a leading minus but not a plus, so the plus is dropped here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // Parsing must consume the whole text: "12abc" and "45.5" stop early and are refused, while
    // "2147483648" fails with a range error.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string ToText(const RemoteValue& value) {
    struct Visitor {
        std::string operator()(bool b) const { return b ? "True" : "False"; }
        std::string operator()(std::int32_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return fmt::format("{}", d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

const char* KindName(const RemoteValue& value) {
    // Indexed by the variant's alternative, so the order must follow the type list of RemoteValue.
    static constexpr const char* kNames[] = {"boolean", "integer", "double", "text"};
    return kNames[value.index()];
}

std::optional<bool> ToBoolean(const RemoteValue& value) {
    struct Visitor {
        std::optional<bool> operator()(bool b) const { return b; }
        std::optional<bool> operator()(std::int32_t i) const { return i != 0; }
        std::optional<bool> operator()(double d) const { return d != 0.0; }
        // Only the two words count: a text "1" gives nullopt, although the integer 1 is true.
        std::optional<bool> operator()(const std::string& s) const {
            const std::string_view t = Trim(s);
            if (EqualsNoCase(t, "true")) return true;
            if (EqualsNoCase(t, "false")) return false;
            return std::nullopt;
        }
    };
    return std::visit(Visitor{}, value);
}

std::optional<std::int32_t> ToInt32(const RemoteValue& value) {
    struct Visitor {
        std::optional<std::int32_t> operator()(bool b) const { return b ? 1 : 0; }
        std::optional<std::int32_t> operator()(std::int32_t i) const { return i; }
        std::optional<std::int32_t> operator()(double d) const { return RoundHalfEven(d); }
        std::optional<std::int32_t> operator()(const std::string& s) const { return ParseDecimal(s); }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace sdk
