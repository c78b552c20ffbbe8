#include "engine/core/Time.h"

#include <chrono>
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
    return utcTicksNow() + static_cast<WallTicks>(local.tm_gmtoff) * kTicksPerSecond;
}

SimulatedClock::SimulatedClock(double step, WallTicks utcStart) : step_(step), utcStart_(utcStart) {}
WallTicks SimulatedClock::UtcNow() const {
    return utcStart_ + static_cast<WallTicks>(now_ * static_cast<double>(kTicksPerSecond)) + wallOffset_;
}
void SimulatedClock::SetUtcNow(WallTicks ticks) { wallOffset_ += ticks - UtcNow(); }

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
    const WallTicks now = Engine::Exists() ? UtcNow() : SystemClock().UtcNow();
    return (now - kUnixEpochTicks) / kTicksPerSecond;
}

}  // namespace engine
