// engine/core/Time.h — every clock the game reads, from one injectable source.
//
// `ClockSource` supplies real (monotonic) seconds and the wall clock; the engine turns one tick of
// it per frame into the frame's times. Windowed runs use `SystemClock`; headless runs and tests use
// `SimulatedClock`, which advances by a fixed step per frame, so everything is deterministic.
// `Time` is the read side that game code uses (scaled and unscaled deltas, game and real clocks,
// time scale, frame count, wall clock).
#pragma once

#include <cstdint>

namespace engine {

// Wall-clock ticks: 100-nanosecond intervals since 0001-01-01 00:00:00 (the usual date-time ticks).
using WallTicks = std::int64_t;
inline constexpr WallTicks kTicksPerSecond = 10'000'000;
inline constexpr WallTicks kUnixEpochTicks = 621'355'968'000'000'000;
// The date range a wall clock can show: 0001-01-01 to the last tick of 9999-12-31.
inline constexpr WallTicks kMinWallTicks = 0;
inline constexpr WallTicks kMaxWallTicks = 3'155'378'975'999'999'999;

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual void Tick() {}  // called once at the start of every frame
    virtual double RealSeconds() const = 0;  // monotonic, since the source started
    virtual WallTicks UtcNow() const = 0;
    virtual WallTicks LocalNow() const = 0;
};

class SystemClock final : public ClockSource {
public:
    SystemClock();
    double RealSeconds() const override;
    WallTicks UtcNow() const override;
    WallTicks LocalNow() const override;

private:
    double start_;
};

// Advances real time by `step` seconds each frame; the wall clock follows real time from a start
// value and can be moved (the automation `clock` command, offline-earnings tests).
class SimulatedClock final : public ClockSource {
public:
    explicit SimulatedClock(double step = 1.0 / 60.0, WallTicks utcStart = kUnixEpochTicks + 1'767'225'600LL * kTicksPerSecond);
    void Tick() override { now_ += step_; }
    double RealSeconds() const override { return now_; }
    WallTicks UtcNow() const override;
    WallTicks LocalNow() const override { return UtcNow(); }

    double Step() const { return step_; }
    void SetStep(double step) { step_ = step; }
    // Both keep the wall clock inside [kMinWallTicks, kMaxWallTicks]: a move past either end
    // stops there, so no sum of offsets can overflow.
    void SetUtcNow(WallTicks ticks);
    void AdvanceWall(double seconds);
    void AdvanceWallTicks(WallTicks ticks);

private:
    double step_;
    double now_ = 0.0;
    WallTicks utcStart_;
    WallTicks wallOffset_ = 0;
};

// Read side of the frame's times (valid inside and between frames of the current engine).
class Time {
public:
    static float DeltaTime();          // scaled, seconds
    static float UnscaledDeltaTime();  // seconds
    static float FixedDeltaTime();     // the physics step (0.02 s of scaled time)
    static double GameTime();          // scaled seconds since start
    static double RealTime();          // unscaled seconds since start (not affected by pauses)
    static float TimeScale();
    static void SetTimeScale(float scale);
    static std::int64_t FrameCount();
    static WallTicks UtcNow();
    static WallTicks LocalNow();
    // Whole seconds since 1970-01-01 UTC on the engine's wall clock (the system's when no engine
    // runs): the time stamp outside services expect.
    static std::int64_t UnixSeconds();
};

}  // namespace engine
