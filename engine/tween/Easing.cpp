/*
 * Turns normalised time into eased progress and converts curve names to and from enum values.
 * EvaluateCurve clamps the time once and dispatches on the curve; simple curves are computed in
 * the switch, while Elastic, Bounce and Flash go to helpers that rely on that clamp. The two shape
 * parameters are passed through unchanged and mean something different for each family. ToString
 * and ParseEase share one name table indexed by the enum value.
 */
#include "engine/tween/Easing.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.f;
constexpr float kBackOvershoot = 1.70158f;

// Four parabolas with the same curvature, each shifted so that it touches 1 where it meets the
// next. Since n is d squared, the first reaches 1 at t = 1/d. The second is centred on 1.5/d and
// is 0.5/d wide on either side, so it rises 0.25 above its low point of 0.75; the later ones use
// the same arithmetic with 0.0625 and 0.015625.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Amplitude below 1 cannot reach the end value, so it is raised to 1 (the curve's phase shift then
// degenerates to a quarter period).
float ElasticPhase(float& amplitude, float period) {
    if (amplitude < 1.f) {
        amplitude = 1.f;
        return period / 4.f;
    }
    // This shift makes the sine equal -1/amplitude at zero time, which cancels the amplitude so
    // the curve meets its end value. An amplitude below 1 would put asin outside its domain.
    return period / kTwoPi * std::asin(1.f / amplitude);
}

float InElastic(float t, float a, float p) {
    // The decaying term is still about 2^-10 in size at the far end, so both ends are returned
    // exactly.
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    // A zero or negative period falls back here, which also keeps the division below valid. The
    // value matches DefaultPeriod; keep the two in step.
    if (p <= 0.f) p = 0.3f;
    const float s = ElasticPhase(a, p);
    const float u = t - 1.f;
    return -(a * std::exp2(10.f * u) * std::sin((u - s) * kTwoPi / p));
}

float OutElastic(float t, float a, float p) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    if (p <= 0.f) p = 0.3f;
    const float s = ElasticPhase(a, p);
    return a * std::exp2(-10.f * t) * std::sin((t - s) * kTwoPi / p) + 1.f;
}

float InOutElastic(float t, float a, float p) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    if (p <= 0.f) p = 0.45f;
    const float s = ElasticPhase(a, p);
    // u runs from -1 to 1, so the wave grows up to the middle and decays after it. At u = 0 the
    // wave is -1/a and both branches give 0.5, so they join without a jump.
    const float u = 2.f * t - 1.f;
    const float wave = std::sin((u - s) * kTwoPi / p);
    if (u < 0.f) return -0.5f * a * std::exp2(10.f * u) * wave;
    return 0.5f * a * std::exp2(-10.f * u) * wave + 1.f;
}

// Shape of one Flash stroke: 0 = linear, 1 = in, 2 = out, 3 = in-out (quadratic).
float FlashStroke(float s, int shape) {
    switch (shape) {
        case 1: return s * s;
        case 2: return s * (2.f - s);
        case 3: return s < 0.5f ? 2.f * s * s : 1.f - 2.f * (1.f - s) * (1.f - s);
        default: return s;
    }
}

// Value at the edge between strokes: even edges are low points, odd ones are peaks. The first and
// last edges ignore the fade, so the start and end values stay exact. With 4 strokes, fade 1 lifts
// edge 2 to 0.5, while fade -1 lowers edge 3 to 0.25.
float FlashBoundary(int j, int strokes, float fade) {
    const float nominal = (j % 2 == 1) ? 1.f : 0.f;
    if (j == 0 || j == strokes || fade == 0.f) return nominal;
    const float progress = static_cast<float>(j) / static_cast<float>(strokes);
    if (fade > 0.f) return nominal + (1.f - nominal) * fade * progress;  // low points rise toward 1
    return nominal * (1.f + fade * progress);                              // peaks sink toward 0
}

float EvaluateFlash(float t, float count, float fade, int shape) {
    // The small tolerance stops a count such as 3.0004 from gaining a stroke, while 2.5 still
    // becomes 3. Zero and negative counts give one stroke.
    const int strokes = std::max(1, static_cast<int>(std::ceil(count - 1e-3f)));
    fade = std::clamp(fade, -1.f, 1.f);
    const float x = t * static_cast<float>(strokes);
    // At t = 1 the truncated value equals strokes; the min keeps the last stroke, with s = 1.
    const int k = std::min(static_cast<int>(x), strokes - 1);
    const float s = x - static_cast<float>(k);
    const float a = FlashBoundary(k, strokes, fade);
    const float b = FlashBoundary(k + 1, strokes, fade);
    // A falling stroke has b below a, so the same shape serves both directions. Count 2, no fade,
    // linear, t = 0.75: k = 1, s = 0.5, going from 1 to 0, gives 0.5.
    return a + (b - a) * FlashStroke(s, shape);
}

// The order must match the Ease enum, because entries are found by enum value. A missing name
// would still compile and leave a null pointer at the end, which ParseEase would then compare
// against.
constexpr std::array<const char*, kEaseCount> kNames = {
    "Linear",
    "InSine", "OutSine", "InOutSine",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack", "OutBack", "InOutBack",
    "InBounce", "OutBounce", "InOutBounce",
    "Flash", "InFlash", "OutFlash", "InOutFlash",
};

}  // namespace

float DefaultOvershoot(Ease ease) {
    switch (ease) {
        case Ease::InBack: case Ease::OutBack: case Ease::InOutBack: return kBackOvershoot;
        default: return 1.f;  // Elastic amplitude, Flash stroke count
    }
}

float DefaultPeriod(Ease ease) {
    switch (ease) {
        case Ease::InElastic: case Ease::OutElastic: return 0.3f;
        case Ease::InOutElastic: return 0.45f;
        default: return 0.f;
    }
}

float EvaluateCurve(Ease ease, float t, float overshoot, float period) {
    // Besides bounding the result, the clamp keeps the Circ square roots from receiving negative
    // numbers.
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.f - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.f);
        case Ease::InQuad: return t * t;
        // Evaluate in the header has its own copy of this formula and of Linear, so a change must
        // be made in both places.
        case Ease::OutQuad: return t * (2.f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { const float u = 1.f - t; return 1.f - u * u * u; }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.f * t * t * t;
            // u falls from 1 to 0 over the second half, mirroring the first. At t = 0.75, u is 0.5
            // and the result is 0.9375. Quart and Quint use the same form.
            const float u = 2.f - 2.f * t;
            return 1.f - u * u * u * 0.5f;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: { const float u = 1.f - t; return 1.f - u * u * u * u; }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.f * t * t * t * t;
            const float u = 2.f - 2.f * t;
            return 1.f - u * u * u * u * 0.5f;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: { const float u = 1.f - t; return 1.f - u * u * u * u * u; }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.f * t * t * t * t * t;
            const float u = 2.f - 2.f * t;
            return 1.f - u * u * u * u * u * 0.5f;
        }
        // Pure 2^(10t - 10) misses 0 by 2^-10, so the ends are pinned.
        case Ease::InExpo: return t <= 0.f ? 0.f : std::exp2(10.f * t - 10.f);
        case Ease::OutExpo: return t >= 1.f ? 1.f : 1.f - std::exp2(-10.f * t);
        case Ease::InOutExpo:
            if (t <= 0.f) return 0.f;
            if (t >= 1.f) return 1.f;
            return t < 0.5f ? std::exp2(20.f * t - 10.f) * 0.5f : (2.f - std::exp2(10.f - 20.f * t)) * 0.5f;
        case Ease::InCirc: return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc: { const float u = t - 1.f; return std::sqrt(1.f - u * u); }
        case Ease::InOutCirc: {
            if (t < 0.5f) return (1.f - std::sqrt(1.f - 4.f * t * t)) * 0.5f;
            const float u = 2.f - 2.f * t;
            return (std::sqrt(1.f - u * u) + 1.f) * 0.5f;
        }
        case Ease::InElastic: return InElastic(t, overshoot, period);
        case Ease::OutElastic: return OutElastic(t, overshoot, period);
        case Ease::InOutElastic: return InOutElastic(t, overshoot, period);
        // The negative term dominates early, so progress dips below 0 first: with overshoot
        // 1.70158, t = 0.5 gives about -0.088.
        case Ease::InBack: return t * t * ((overshoot + 1.f) * t - overshoot);
        case Ease::OutBack: {
            const float u = t - 1.f;
            return u * u * ((overshoot + 1.f) * u + overshoot) + 1.f;
        }
        case Ease::InOutBack: {
            // Each half is scaled by 0.5, which would shrink the dip as well. The larger factor
            // makes up for it: at the default overshoot the dip stays near 0.1, as in InBack.
            const float s = overshoot * 1.525f;
            const float u = 2.f * t;
            if (u < 1.f) return 0.5f * (u * u * ((s + 1.f) * u - s));
            const float v = u - 2.f;
            return 0.5f * (v * v * ((s + 1.f) * v + s) + 2.f);
        }
        // OutBounce run backwards and flipped; InOutBounce joins both forms at half size, meeting
        // at 0.5.
        case Ease::InBounce: return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) * 0.5f : (1.f + OutBounce(2.f * t - 1.f)) * 0.5f;
        case Ease::Flash: return EvaluateFlash(t, overshoot, period, 0);
        case Ease::InFlash: return EvaluateFlash(t, overshoot, period, 1);
        case Ease::OutFlash: return EvaluateFlash(t, overshoot, period, 2);
        case Ease::InOutFlash: return EvaluateFlash(t, overshoot, period, 3);
    }
    // Reached only by a value outside the enum, which then behaves as Linear, in line with the
    // fallback in ToString.
    return t;
}

const char* ToString(Ease ease) {
    const int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kNames[static_cast<std::size_t>(i)] : "Linear";
}

// Linear scan with an exact, case-sensitive match: "outquad" or an empty name gives nullopt,
// leaving the fallback to the caller.
std::optional<Ease> ParseEase(std::string_view name) {
    for (int i = 0; i < kEaseCount; ++i) {
        if (name == kNames[static_cast<std::size_t>(i)]) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

}  // namespace engine
