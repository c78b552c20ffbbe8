// framework/helpers/MathExtensions.h — fractional parts and clamping inside a box.
#pragma once

#include <cmath>

#include <glm/common.hpp>
#include <glm/vec3.hpp>

namespace framework {

// x − floor(x), in [0, 1): Frac(-0.25) is 0.75.
inline float Frac(float x) { return x - std::floor(x); }

// Each coordinate between the two borders' coordinates, whichever order they come in.
inline glm::vec3 Clamp(glm::vec3 value, glm::vec3 topRightBorder, glm::vec3 bottomLeftBorder) {
    return glm::clamp(value, glm::min(topRightBorder, bottomLeftBorder), glm::max(topRightBorder, bottomLeftBorder));
}

}  // namespace framework
