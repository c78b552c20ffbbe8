// The simulated wall clock at the ends of its dates: every move past an end stops there, so no
// offset or sum overflows (the automation `clock` command and the tests move it freely).
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::kMaxWallTicks;
using engine::kMinWallTicks;
using engine::SimulatedClock;
using engine::WallTicks;

// The ends of the integer type itself, so adding them to a clock already at its last or first date
// would overflow in a plain sum.
constexpr WallTicks kHighest = std::numeric_limits<WallTicks>::max();
constexpr WallTicks kLowest = std::numeric_limits<WallTicks>::min();

TEST(SimulatedClock, MovesPastEitherEndOfTheDatesStopThere) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they use only
        // namespace constants and their argument.
        void (*move)(SimulatedClock&);
        WallTicks expected;
    };
    const Case cases[] = {
        {"set beyond the last date", [](SimulatedClock& c) { c.SetUtcNow(kHighest); }, kMaxWallTicks},
        {"set before the first date", [](SimulatedClock& c) { c.SetUtcNow(kLowest); }, kMinWallTicks},
        {"ticks forward from the last date", [](SimulatedClock& c) {
             c.SetUtcNow(kMaxWallTicks);
             c.AdvanceWallTicks(kHighest);
         }, kMaxWallTicks},
        {"ticks back from the first date", [](SimulatedClock& c) {
             c.SetUtcNow(kMinWallTicks);
             c.AdvanceWallTicks(kLowest);
         }, kMinWallTicks},
        {"seconds beyond any date", [](SimulatedClock& c) { c.AdvanceWall(1e300); }, kMaxWallTicks},
        {"seconds before any date", [](SimulatedClock& c) { c.AdvanceWall(-1e300); }, kMinWallTicks},
        {"infinite seconds", [](SimulatedClock& c) { c.AdvanceWall(std::numeric_limits<double>::infinity()); },
         kMaxWallTicks},
        {"one second short of the end", [](SimulatedClock& c) {
             // Landing exactly on the last date is a full move, not a cut one: the end itself is a
             // valid time.
             c.SetUtcNow(kMaxWallTicks - engine::kTicksPerSecond);
             c.AdvanceWall(1.0);
         }, kMaxWallTicks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedClock clock;
        c.move(clock);
        EXPECT_EQ(clock.UtcNow(), c.expected);
        // A move of zero shows that the stored time is the end itself, with no excess kept behind
        // the value that was read.
        clock.AdvanceWallTicks(0);
        EXPECT_EQ(clock.UtcNow(), c.expected) << "a later move starts from the end, not past it";
    }
}

TEST(SimulatedClock, NotANumberMovesNothingAndFramesStillRun) {
    // The argument is the length of one tick in seconds, as the RealSeconds check after a single
    // Tick shows.
    SimulatedClock clock(0.5);
    const WallTicks start = clock.UtcNow();
    // Comparisons with NaN are false, so limits tested by comparison alone would let it through to
    // the conversion to ticks.
    clock.AdvanceWall(std::nan(""));
    EXPECT_EQ(clock.UtcNow(), start);
    clock.SetUtcNow(kMaxWallTicks);
    // Steps back from the end to leave room: the half-second tick below then ends half a second
    // short of the last date and is not cut off.
    clock.AdvanceWall(-1.0);
    EXPECT_EQ(clock.UtcNow(), kMaxWallTicks - engine::kTicksPerSecond);
    clock.Tick();
    EXPECT_EQ(clock.RealSeconds(), 0.5);
    EXPECT_EQ(clock.UtcNow(), kMaxWallTicks - engine::kTicksPerSecond / 2) << "the wall clock follows real time";
}

}  // namespace
