/*
 * Converts colours between float channels, bytes and hexadecimal text. Writing goes from floats to
 * bytes to digits, so both ToHex overloads share one rounding; reading strips the markers, parses
 * two digits at a time and gives a colour only when all the pairs it reads are valid.
 */
#include "framework/helpers/ColorExtensions.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace framework {

namespace {
std::uint8_t toByte(float channel) {
    const float clamped = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
    // A channel of 0.5 gives 127.5, which lround takes away from zero to 128.
    return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
}

void removeAll(std::string& text, std::string_view what) {
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

std::optional<std::uint8_t> parseByte(std::string_view digits) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // from_chars stops at the first non-digit, so "1G" would pass as 1 without the check on the
    // end.
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return static_cast<std::uint8_t>(value);
}
}  // namespace

glm::u8vec4 ToColor32(glm::vec4 color) { return {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)}; }

std::string ToHex(glm::vec4 color) { return ToHex(ToColor32(color)); }

std::string ToHex(glm::u8vec4 color) { return fmt::format("{:02X}{:02X}{:02X}", color.r, color.g, color.b); }

std::optional<glm::u8vec4> ToColor(std::string_view hex) {
    std::string text(hex);
    removeAll(text, "0x");
    removeAll(text, "#");
    if (text.size() >= 6) {
        const std::string_view t(text);
        auto r = parseByte(t.substr(0, 2)), g = parseByte(t.substr(2, 2)), b = parseByte(t.substr(4, 2));
        std::optional<std::uint8_t> a = std::uint8_t{255};
        // Only length 8 carries alpha: "#11223344" cleans to 8 characters and gets alpha 0x44 =
        // 68.
        if (text.size() == 8) a = parseByte(t.substr(6, 2));
        if (r && g && b && a) return glm::u8vec4(*r, *g, *b, *a);
    }
    engine::Log::Errorf("'{}' is not a hexadecimal colour.", hex);
    return std::nullopt;
}

}  // namespace framework
