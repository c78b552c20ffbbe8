/*
 * Checks the easing functions as pure maps from a time fraction to a progress value. One loop
 * walks the enum by index to test both ends of each curve, a parameterised table pins values in
 * between, and separate tests cover the extra arguments of the flash and back curves. A last test
 * converts the enum to text and back. The loops cast plain integers to the enum, so they rely on
 * its values running from zero without gaps up to the count.
 */
#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Ease;

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < engine::kEaseCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        // The loop runs many curves through the same four checks, so a failure needs the curve's
        // name attached to tell which one broke.
        SCOPED_TRACE(engine::ToString(ease));
        EXPECT_NEAR(engine::Evaluate(ease, 0.f), 0.f, 1e-6f);
        EXPECT_NEAR(engine::Evaluate(ease, 1.f), 1.f, 1e-6f);
        // Input outside [0, 1] is clamped rather than extrapolated.
        EXPECT_NEAR(engine::Evaluate(ease, -0.5f), 0.f, 1e-6f);
        EXPECT_NEAR(engine::Evaluate(ease, 1.5f), 1.f, 1e-6f);
    }
}

struct Point {
    Ease ease;
    float t;
    float expected;
};

class EasingPoints : public ::testing::TestWithParam<Point> {};

TEST_P(EasingPoints, MatchesTheTextbookCurve) {
    const Point p = GetParam();
    // The tolerance is wider than the 1e-6 used at the ends because the table holds decimals
    // rounded to about seven places.
    EXPECT_NEAR(engine::Evaluate(p.ease, p.t), p.expected, 2e-5f) << engine::ToString(p.ease) << " at " << p.t;
}

// The halves mirror each other: InOutQuad gives 2 * 0.25^2 = 0.125 at 0.25 and 1 - 2 * 0.25^2 =
// 0.875 at 0.75. Likewise OutBack at 0.5 is 1 minus InBack at 0.5. Elastic and back rows lie
// outside [0, 1] on purpose, so the output must not be clamped.
INSTANTIATE_TEST_SUITE_P(
    KnownValues, EasingPoints,
    ::testing::Values(Point{Ease::Linear, 0.3f, 0.3f}, Point{Ease::InSine, 0.5f, 0.2928932f},
                      Point{Ease::OutSine, 0.5f, 0.7071068f}, Point{Ease::InOutSine, 0.25f, 0.1464466f},
                      Point{Ease::InQuad, 0.5f, 0.25f}, Point{Ease::OutQuad, 0.5f, 0.75f},
                      Point{Ease::InOutQuad, 0.25f, 0.125f}, Point{Ease::InOutQuad, 0.75f, 0.875f},
                      Point{Ease::InCubic, 0.5f, 0.125f}, Point{Ease::OutCubic, 0.5f, 0.875f},
                      Point{Ease::InOutCubic, 0.25f, 0.0625f}, Point{Ease::InQuart, 0.5f, 0.0625f},
                      Point{Ease::OutQuart, 0.5f, 0.9375f}, Point{Ease::InOutQuart, 0.75f, 0.96875f},
                      Point{Ease::InQuint, 0.5f, 0.03125f}, Point{Ease::OutQuint, 0.5f, 0.96875f},
                      Point{Ease::InExpo, 0.5f, 0.03125f}, Point{Ease::OutExpo, 0.5f, 0.96875f},
                      Point{Ease::InOutExpo, 0.25f, 0.015625f}, Point{Ease::InCirc, 0.5f, 0.1339746f},
                      Point{Ease::OutCirc, 0.5f, 0.8660254f}, Point{Ease::InOutCirc, 0.25f, 0.0669873f},
                      Point{Ease::InElastic, 0.5f, -0.015625f}, Point{Ease::OutElastic, 0.5f, 1.015625f},
                      Point{Ease::InOutElastic, 0.5f, 0.5f}, Point{Ease::InBack, 0.5f, -0.0876975f},
                      Point{Ease::OutBack, 0.5f, 1.0876975f}, Point{Ease::InOutBack, 0.5f, 0.5f},
                      Point{Ease::InBounce, 0.5f, 0.234375f}, Point{Ease::OutBounce, 0.5f, 0.765625f},
                      Point{Ease::OutBounce, 0.9f, 0.988125f}, Point{Ease::InOutBounce, 0.25f, 0.1171875f},
                      Point{Ease::Flash, 0.5f, 0.5f}, Point{Ease::InFlash, 0.5f, 0.25f},
                      Point{Ease::OutFlash, 0.5f, 0.75f}));

// The third argument is the stroke count and the fourth the period. With three strokes, 2/3 is the
// low point after the second stroke, and a period of 1 raises it from 0 to 2/3.
TEST(Easing, FlashStrokeCountDecidesWhereItEnds) {
    // Two strokes: out to the end and back to the start.
    EXPECT_NEAR(engine::Evaluate(Ease::Flash, 0.5f, 2.f, 0.f), 1.f, 1e-6f);
    EXPECT_NEAR(engine::Evaluate(Ease::Flash, 1.f, 2.f, 0.f), 0.f, 1e-6f);
    // A quarter of the time is half of the first stroke, and the quadratic ease-in makes that
    // 0.5^2 = 0.25.
    EXPECT_NEAR(engine::Evaluate(Ease::InFlash, 0.25f, 2.f, 0.f), 0.25f, 1e-6f);
    // Three strokes end on the end value.
    EXPECT_NEAR(engine::Evaluate(Ease::OutFlash, 1.f, 3.f, 0.f), 1.f, 1e-6f);
    // A positive period lifts the low points toward the end as time goes on.
    EXPECT_NEAR(engine::Evaluate(Ease::Flash, 2.f / 3.f, 3.f, 1.f), 2.f / 3.f, 1e-5f);
    // A negative one sinks the peaks toward the start.
    EXPECT_NEAR(engine::Evaluate(Ease::Flash, 1.f / 3.f, 3.f, -1.f), 2.f / 3.f, 1e-5f);
}

// The dip follows t^2 * ((s + 1) * t - s). At 0.3 an overshoot of 3 gives 0.09 * (1.2 - 3) =
// -0.162, deeper than the default's roughly -0.08.
TEST(Easing, BackOvershootParameterScalesTheDip) {
    EXPECT_LT(engine::Evaluate(Ease::InBack, 0.3f, 3.f, 0.f), engine::Evaluate(Ease::InBack, 0.3f));
    EXPECT_NEAR(engine::Evaluate(Ease::InBack, 0.5f, 0.f, 0.f), 0.125f, 1e-6f);  // no overshoot: cubic
}

TEST(Easing, NamesRoundTrip) {
    for (int i = 0; i < engine::kEaseCount; ++i) {
        const auto ease = static_cast<Ease>(i);
        const auto parsed = engine::ParseEase(engine::ToString(ease));
        // Stops the test here on failure, since the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value()) << engine::ToString(ease);
        EXPECT_EQ(*parsed, ease);
    }
    EXPECT_FALSE(engine::ParseEase("outquad").has_value());
    EXPECT_FALSE(engine::ParseEase("").has_value());
}

}  // namespace
