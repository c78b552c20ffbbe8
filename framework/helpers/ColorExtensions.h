// framework/helpers/ColorExtensions.h — alpha edits and hexadecimal colour texts.
// Float colours are glm::vec4 (0..1 channels), 8-bit colours glm::u8vec4.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>
#include <glm/gtc/type_precision.hpp>

namespace framework {

inline void SetAlpha(glm::vec4& color, float alpha) { color.a = alpha; }
inline glm::vec4 GetWithAlpha(glm::vec4 color, float alpha) {
    color.a = alpha;
    return color;
}

// Converts channels clamped to 0..1 into bytes (rounded).
glm::u8vec4 ToColor32(glm::vec4 color);
// "RRGGBB": six upper-case hexadecimal digits, no prefix, no alpha.
std::string ToHex(glm::vec4 color);
std::string ToHex(glm::u8vec4 color);
// Every "0x" and "#" removed, then red, green and blue from characters 0-1, 2-3, 4-5; alpha from
// 6-7 when the cleaned text has exactly 8 characters, else 255. nullopt (and an error in the log)
// for malformed text.
std::optional<glm::u8vec4> ToColor(std::string_view hex);

}  // namespace framework
