/*
 * Answers link queries from a cached integer instead of asking the OS each time. A query consults
 * the process-wide override first; only when none is set does it reach the function-local Watcher,
 * whose constructor scans the interfaces and starts the refreshing thread. That thread stores into
 * one atomic which callers load, so readers take no lock; the mutex is there only because the
 * timed wait needs one.
 */
#include "engine/net/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {

namespace {

constexpr int kNoOverride = -1;

NetworkReachability LookNow() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool linked = false;
    for (const ifaddrs* a = list; a && !linked; a = a->ifa_next) {
        // An entry without an address has a null ifa_addr, so that test must come before sa_family
        // is read below.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
            continue;
        linked = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    // A desktop cannot tell a phone's data network from a wired or wireless LAN: both read as LAN.
    return linked ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

class Watcher {
public:
    // Members are built in declaration order, so the first scan is stored before the thread starts
    // and Get has a real answer at once.
    Watcher() : state_(static_cast<int>(LookNow())), thread_([this](std::stop_token stop) { Run(stop); }) {}
    NetworkReachability Get() const { return static_cast<NetworkReachability>(state_.load(std::memory_order_relaxed)); }

private:
    void Run(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        // The stop-aware wait wakes at once when the process ends and the thread is joined.
        while (!stop.stop_requested()) {
            // The predicate is constantly false, so a spurious wake-up cannot cut the second
            // short; only the timeout or a stop request ends the wait.
            wake_.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
            if (!stop.stop_requested()) state_.store(static_cast<int>(LookNow()), std::memory_order_relaxed);
        }
    }

    std::atomic<int> state_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::jthread thread_;  // last: stopped and joined before the state it writes goes
};

std::atomic<int>& Override() {
    static std::atomic<int> value{kNoOverride};
    return value;
}

}  // namespace

const char* ToString(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable: return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    return "NotReachable";
}

NetworkReachability DeviceNetwork::InternetReachability() {
    if (const int forced = Override().load(std::memory_order_relaxed); forced != kNoOverride)
        return static_cast<NetworkReachability>(forced);
    // Built by the first call that finds no override. A later override hides its answer but leaves
    // its thread running.
    static Watcher watcher;
    return watcher.Get();
}

void DeviceNetwork::SetOverride(std::optional<NetworkReachability> reachability) {
    Override().store(reachability ? static_cast<int>(*reachability) : kNoOverride, std::memory_order_relaxed);
}

}  // namespace engine
