/*
 * Evaluates a uniform Catmull-Rom spline and lets callers walk it by distance instead of by raw
 * parameter. BuildCatmullRomLengths steps along the curve through EvaluateCatmullRom and stores
 * running chord lengths; SampleCatmullRomByLength searches that table and converts the hit back
 * into a parameter for the same evaluator. Nothing is kept between calls, so the table must be
 * rebuilt whenever the points or the resolution change.
 */
#include "engine/tween/CatmullRom.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine {

glm::vec3 EvaluateCatmullRom(std::span<const glm::vec3> points, float u) {
    const std::size_t n = points.size();
    if (n == 0) return glm::vec3(0.f);
    if (n == 1) return points[0];
    const std::size_t segments = n - 1;
    u = std::clamp(u, 0.f, static_cast<float>(segments));
    // With four points and u = 3 the truncated index would be 3, one past the last segment; the
    // min keeps segment 2 and t becomes 1.
    std::size_t seg = std::min(static_cast<std::size_t>(u), segments - 1);
    const float t = u - static_cast<float>(seg);
    if (t <= 0.f) return points[seg];
    if (t >= 1.f) return points[seg + 1];
    const glm::vec3 p1 = points[seg];
    const glm::vec3 p2 = points[seg + 1];
    // With only two points both ends are reflected, the squared and cubic terms cancel, and the
    // curve is a straight line.
    const glm::vec3 p0 = seg > 0 ? points[seg - 1] : 2.f * p1 - p2;
    const glm::vec3 p3 = seg + 2 < n ? points[seg + 2] : 2.f * p2 - p1;
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * (2.f * p1 + (p2 - p0) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                   (3.f * p1 - p0 - 3.f * p2 + p3) * t3);
}

void BuildCatmullRomLengths(std::span<const glm::vec3> points, int resolution, std::vector<float>& lengths) {
    lengths.clear();
    // With fewer than two points the table stays {0}, which SampleCatmullRomByLength answers with
    // the first point.
    lengths.push_back(0.f);
    if (points.size() < 2) return;
    resolution = std::max(1, resolution);
    const std::size_t samples = (points.size() - 1) * static_cast<std::size_t>(resolution);
    glm::vec3 previous = points[0];
    for (std::size_t i = 1; i <= samples; ++i) {
        const glm::vec3 p = EvaluateCatmullRom(points, static_cast<float>(i) / static_cast<float>(resolution));
        lengths.push_back(lengths.back() + glm::length(p - previous));
        previous = p;
    }
}

glm::vec3 SampleCatmullRomByLength(std::span<const glm::vec3> points, int resolution,
                                   std::span<const float> lengths, float progress) {
    if (points.empty()) return glm::vec3(0.f);
    if (progress >= 1.f) return points.back();
    if (progress <= 0.f || lengths.size() < 2 || lengths.back() <= 0.f) return points.front();
    resolution = std::max(1, resolution);
    const float target = progress * lengths.back();
    // First sample at or beyond the target; the one before it starts the interval.
    const auto it = std::lower_bound(lengths.begin() + 1, lengths.end(), target);
    // The search starts at entry 1, so hi is at least 1 and lo cannot wrap below zero.
    const std::size_t hi = std::min(static_cast<std::size_t>(it - lengths.begin()), lengths.size() - 1);
    const std::size_t lo = hi - 1;
    const float span = lengths[hi] - lengths[lo];
    // Lengths {0, 2, 6}, resolution 1, progress 0.5: target 3 gives lo 1, frac 0.25 and u 1.25.
    const float frac = span > 0.f ? (target - lengths[lo]) / span : 0.f;
    const float u = (static_cast<float>(lo) + frac) / static_cast<float>(resolution);
    return EvaluateCatmullRom(points, u);
}

}  // namespace engine
