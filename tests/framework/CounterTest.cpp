// The value counter: clamping before rounding, rounding modes, operations with multipliers and
// the events every change raises.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/helpers/Counter.h"

using framework::Counter;
using Round = Counter::RoundType;

namespace {

// DropDecimal cuts toward zero, so -2.7 gives -2. ToNearest sends halves to the even neighbour:
// 0.5 gives 0, while 1.5 and 2.5 both give 2.
TEST(Counter, RoundingModes) {
    struct Case {
        Round mode;
        float in, out;
    };
    const Case cases[] = {
        {Round::None, 2.7f, 2.7f},        {Round::DropDecimal, 2.7f, 2.0f}, {Round::DropDecimal, -2.7f, -2.0f},
        {Round::ToNearest, 0.5f, 0.0f},   {Round::ToNearest, 1.5f, 2.0f},   {Round::ToNearest, 2.5f, 2.0f},
        {Round::ToNearest, -2.5f, -2.0f}, {Round::ToNearest, 2.51f, 3.0f},  {Round::ToNearest, -0.4f, 0.0f},
    };
    for (const Case& c : cases) {
        Counter counter;
        // Clamping is off, so the range of 0 to 1 doesn't cut the inputs.
        counter.Init(0, c.mode, false, 0, 1);
        counter.SetValue(c.in);
        EXPECT_EQ(counter.Value(), c.out) << static_cast<int>(c.mode) << " " << c.in;
    }
}

TEST(Counter, ClampingComesBeforeRounding) {
    Counter counter;
    counter.Init(0, Round::DropDecimal, true, 0, 10);
    counter.Add().Invoke(12.7f);
    EXPECT_EQ(counter.Value(), 10.0f);

    // This value tells the two orders apart: rounding first would turn 0.1 into 0 and then raise
    // it to 0.3.
    counter.ClampRange().SetMin(0.3f);
    counter.SetValue(0.1f);
    EXPECT_EQ(counter.Value(), 0.0f);  // 0.1 → 0.3 → 0
}

TEST(Counter, OperationsUseTheirOwnMultipliers) {
    Counter counter;
    counter.Init(1, Round::None, false, 0, 1);
    std::vector<float> invoked;
    counter.Add().OnInvoked.Add([&](float m) { invoked.push_back(m); });
    counter.Add().SetMultiplier(2);
    // 1 + 3 · 2 = 7. The event carries the amount after the multiplier, 6.
    counter.Add().Invoke(3);
    EXPECT_EQ(counter.Value(), 7.0f);
    EXPECT_EQ(invoked, (std::vector<float>{6.0f}));
    // Add's multiplier of 2 doesn't apply here: 7 · 3 = 21, then 21 - 1 = 20.
    counter.Multiply().Invoke(3);
    counter.Substract().Invoke(1);
    EXPECT_EQ(counter.Value(), 20.0f);
    // Division by zero isn't caught; it follows float rules and gives infinity.
    counter.Divide().Invoke(0);
    EXPECT_TRUE(std::isinf(counter.Value()));
}

TEST(Counter, EveryAssignmentRaisesOnChangedAndSettingsReapplyTheValue) {
    Counter counter;
    counter.Init(5, Round::None, false, 0, 1);
    std::vector<float> changed, set, maxima;
    // Added after Init, so the initial 5 isn't recorded.
    counter.OnChanged.Add([&](float v) { changed.push_back(v); });
    counter.OnSet.Add([&](float v) { set.push_back(v); });
    counter.ClampRange().OnMaxChanged.Add([&](float v) { maxima.push_back(v); });

    counter.SetValue(5);  // same value again
    counter.SetClamp(true);  // 5 is outside [0, 1]
    EXPECT_EQ(counter.Value(), 1.0f);
    // A new maximum cuts the current 1 to 0.5 at once, which raises OnChanged as well as
    // OnMaxChanged.
    counter.ClampRange().SetMax(0.5f);
    // Set raises both OnSet and OnChanged; the SetValue call above reached only OnChanged.
    counter.Set(0.25f);
    EXPECT_EQ(changed, (std::vector<float>{5.0f, 1.0f, 0.5f, 0.25f}));
    EXPECT_EQ(set, (std::vector<float>{0.25f}));
    EXPECT_EQ(maxima, (std::vector<float>{0.5f}));
}

}  // namespace
