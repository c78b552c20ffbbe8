// sdk/modules/LMDebug.h — coloured lines in the engine log, in the rich-text markup the on-screen
// console understands: "<color=NAME>text</color>" or "<color=#RRGGBB>text</color>".
#pragma once

#include <glm/vec4.hpp>

#include <string>
#include <string_view>

namespace sdk::LMDebug {

void Log(std::string_view text, std::string_view colourName);
// Alpha is ignored: the markup carries red, green and blue only.
void Log(std::string_view text, const glm::vec4& colour);

// Six upper-case hexadecimal digits of the colour's red, green and blue (channels clamped to 0..1).
std::string ToHexRgb(const glm::vec4& colour);

}  // namespace sdk::LMDebug
