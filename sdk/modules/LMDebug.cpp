/*
 * Wraps log text in colour markup, from a colour name or a vector, and writes it at Info level.
 */
#include "sdk/modules/LMDebug.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace sdk::LMDebug {

std::string ToHexRgb(const glm::vec4& colour) {
    auto channel = [](float v) {
        // std::clamp lets NaN through and lround has no defined result for it, so NaN and
        // infinities become 0.
        if (!std::isfinite(v)) v = 0.0f;
        // Rounds to nearest: 0.5 gives 127.5, hence 128, printed as 80.
        return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return fmt::format("{:02X}{:02X}{:02X}", channel(colour.r), channel(colour.g), channel(colour.b));
}

void Log(std::string_view text, std::string_view colourName) {
    engine::Log::Info(fmt::format("<color={}>{}</color>", colourName, text));
}

void Log(std::string_view text, const glm::vec4& colour) {
    engine::Log::Info(fmt::format("<color=#{}>{}</color>", ToHexRgb(colour), text));
}

}  // namespace sdk::LMDebug
