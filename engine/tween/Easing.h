// engine/tween/Easing.h — stateless easing curves over normalised time.
//
// Every curve maps t in [0, 1] (clamped) to a progress value that starts at 0 and ends at 1;
// Back and Elastic overshoot on the way, the Flash family may end at 0 (see below).
// Contents: the `Ease` set, per-curve default parameters, `Evaluate`, and name conversion
// (names as written in settings files: "OutQuad", "InOutBack", ...).
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : unsigned char {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    // Flash curves swing between the start (0) and the end (1) `overshoot` times, rounded up to a
    // whole number of strokes: an odd count ends on 1, an even count on 0. `period` in [-1, 1]
    // fades the swings as time goes on: > 0 they settle toward 1, < 0 toward 0, 0 keeps them full.
    // Within each stroke: Flash moves linearly, InFlash accelerates, OutFlash decelerates, InOutFlash
    // does both.
    Flash, InFlash, OutFlash, InOutFlash,
};

// Tweens start with this curve unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutFlash) + 1;

// Parameters a curve uses when none are given: Back's overshoot 1.70158; Elastic's amplitude 1 and
// period 0.3 (0.45 for InOutElastic); Flash's stroke count 1 and period 0. Others ignore them.
float DefaultOvershoot(Ease ease);
float DefaultPeriod(Ease ease);

// `overshoot`: Back's overshoot, Elastic's amplitude (values below 1 act as 1), Flash's stroke count.
// `period`: Elastic's period in normalised time (0 = the default), Flash's fade in [-1, 1].
// The two curves most tweens use are worked out inline, exactly as the general switch does.
float EvaluateCurve(Ease ease, float t, float overshoot, float period);
inline float Evaluate(Ease ease, float t, float overshoot, float period) {
    if (ease == Ease::OutQuad) {
        t = std::clamp(t, 0.f, 1.f);
        return t * (2.f - t);
    }
    if (ease == Ease::Linear) return std::clamp(t, 0.f, 1.f);
    return EvaluateCurve(ease, t, overshoot, period);
}
inline float Evaluate(Ease ease, float t) { return Evaluate(ease, t, DefaultOvershoot(ease), DefaultPeriod(ease)); }

const char* ToString(Ease ease);
std::optional<Ease> ParseEase(std::string_view name);  // exact names, as ToString writes them

}  // namespace engine
