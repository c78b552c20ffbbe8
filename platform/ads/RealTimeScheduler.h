// platform/ads/RealTimeScheduler.h — delayed work on the real clock for the local stand-ins.
//
// Work runs on the main thread, in the frame loop, never inside the call that scheduled it: a
// timer runs in a later frame than the one it was made in, once its real-time delay has passed
// (earliest first, then in scheduling order). The frames come from a persistent host object
// (named by the owner) made on first need. When that object goes (its engine ended), pending
// work is dropped and the owner hears of it, as a real SDK's work dies with its process.
// Main thread only.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"

namespace platform {

class SchedulerHost;

class RealTimeScheduler {
public:
    struct Hooks {
        std::function<void()> onFrame;                  // after the frame's due timers ran
        std::function<void()> onHostGone;               // pending work was dropped
        std::function<void(nlohmann::json&)> inspect;   // fields for the automation `find`
    };

    RealTimeScheduler(std::string hostName, Hooks hooks);
    ~RealTimeScheduler();  // removes the host object
    RealTimeScheduler(const RealTimeScheduler&) = delete;
    RealTimeScheduler& operator=(const RealTimeScheduler&) = delete;

    // False (with an error in the log) when no engine runs; the work is dropped then.
    bool Schedule(double delaySeconds, std::function<void()> run);
    bool EnsureHost();
    double Now() const;  // the engine's real clock, 0 without an engine
    std::size_t PendingCount() const { return timers_.size(); }

    // Called by the host object.
    void Tick(double realNow, std::int64_t frame);
    void OnHostDestroyed();
    void Inspect(nlohmann::json& out) const;

private:
    struct Timer {
        double due;
        std::int64_t frame;  // runs only in a later frame than this
        std::uint64_t order;
        std::function<void()> run;
    };

    std::string hostName_;
    Hooks hooks_;
    engine::Ref<SchedulerHost> host_;
    std::vector<Timer> timers_;
    std::uint64_t order_ = 0;
};

}  // namespace platform
