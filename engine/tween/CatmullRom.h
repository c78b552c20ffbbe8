// engine/tween/CatmullRom.h — Catmull-Rom curves through control points, sampled by arc length.
// The curve passes through every point; the ends are extended by reflecting the neighbouring
// point, so the first and last segments leave and arrive without a kink.
#pragma once

#include <glm/vec3.hpp>

#include <span>
#include <vector>

namespace engine {

// The point at curve parameter `u` in [0, points - 1]: integer values are the control points.
glm::vec3 EvaluateCatmullRom(std::span<const glm::vec3> points, float u);

// Fills `lengths` with the cumulative length at `resolution` evenly spaced parameters per segment
// (first entry 0, last the total length). Reuses the vector's memory.
void BuildCatmullRomLengths(std::span<const glm::vec3> points, int resolution, std::vector<float>& lengths);

// The point at fraction `progress` (clamped to [0, 1]) of the curve's length, so a linearly driven
// tween moves at constant speed. `lengths` comes from BuildCatmullRomLengths with the same inputs.
glm::vec3 SampleCatmullRomByLength(std::span<const glm::vec3> points, int resolution,
                                   std::span<const float> lengths, float progress);

}  // namespace engine
