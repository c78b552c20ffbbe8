/*
 * Supplies real and wall-clock time from either the system or a simulation, and forwards the
 * game's time queries to the current engine. The simulated wall clock is a sum of start value,
 * elapsed time and an offset; moving it changes only the offset, so real time is unaffected.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/core/Engine.h"

namespace engine {

namespace {
double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
WallTicks utcTicksNow() {
    using namespace std::chrono;
    auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // Nanoseconds divided by 100 give ticks, which are then shifted from the Unix epoch to year 1.
    return kUnixEpochTicks + ns / 100;
}
}  // namespace

SystemClock::SystemClock() : start_(monotonicSeconds()) {}
double SystemClock::RealSeconds() const { return monotonicSeconds() - start_; }
WallTicks SystemClock::UtcNow() const { return utcTicksNow(); }
WallTicks SystemClock::LocalNow() const {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds east of UTC, so a zone two hours ahead adds 7200 * 10,000,000 ticks.
    return utcTicksNow() + static_cast<WallTicks>(local.tm_gmtoff) * kTicksPerSecond;
}

SimulatedClock::SimulatedClock(double step, WallTicks utcStart) : step_(step), utcStart_(utcStart) {}
WallTicks SimulatedClock::UtcNow() const {
    return utcStart_ + static_cast<WallTicks>(now_ * static_cast<double>(kTicksPerSecond)) + wallOffset_;
}
void SimulatedClock::SetUtcNow(WallTicks ticks) {
    // The offset is kept relative to the clock without it, which stays near its start for any
    // run a test or a player makes; clamping the target keeps the sum in range.
    const WallTicks target = std::clamp(ticks, kMinWallTicks, kMaxWallTicks);
    // Subtracting the old offset makes this a replacement, not an addition. If the clock without
    // offset is 1000, the old offset 50 and the target 1200, the new offset is 1200 - (1050 - 50)
    // = 200.
    wallOffset_ = target - (UtcNow() - wallOffset_);
}

void SimulatedClock::AdvanceWall(double seconds) {
    if (std::isnan(seconds)) return;
    const double ticks = seconds * static_cast<double>(kTicksPerSecond);
    // The bound stays below the 64-bit limit of about 9.22e18, so the cast further down is
    // defined. Infinity also ends up here and goes to the end matching its sign.
    if (!(std::abs(ticks) < 9e18)) {  // beyond any date
        SetUtcNow(ticks > 0 ? kMaxWallTicks : kMinWallTicks);
        return;
    }
    AdvanceWallTicks(static_cast<WallTicks>(ticks));
}

void SimulatedClock::AdvanceWallTicks(WallTicks ticks) {
    const WallTicks now = UtcNow();
    // now is in range, so these differences cannot overflow.
    SetUtcNow(ticks > 0 ? (ticks > kMaxWallTicks - now ? kMaxWallTicks : now + ticks)
                        : (ticks < kMinWallTicks - now ? kMinWallTicks : now + ticks));
}

float Time::DeltaTime() { return Engine::Current().DeltaTime(); }
float Time::UnscaledDeltaTime() { return Engine::Current().UnscaledDeltaTime(); }
float Time::FixedDeltaTime() { return Engine::kFixedDeltaTime; }
double Time::GameTime() { return Engine::Current().GameTime(); }
double Time::RealTime() { return Engine::Current().RealTime(); }
float Time::TimeScale() { return Engine::Current().TimeScale(); }
void Time::SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
std::int64_t Time::FrameCount() { return Engine::Current().FrameCount(); }
WallTicks Time::UtcNow() { return Engine::Current().Clock().UtcNow(); }
WallTicks Time::LocalNow() { return Engine::Current().Clock().LocalNow(); }
std::int64_t Time::UnixSeconds() {
    // Without an engine, a temporary system clock serves, since its UtcNow doesn't depend on when
    // it was constructed.
    const WallTicks now = Engine::Exists() ? UtcNow() : SystemClock().UtcNow();
    return (now - kUnixEpochTicks) / kTicksPerSecond;
}

}  // namespace engine
