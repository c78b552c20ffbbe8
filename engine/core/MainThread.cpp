/*
 * Queues closures under a mutex and runs them in batches, moving the batch out of the shared queue
 * before the first closure runs.
 */
#include "engine/core/MainThread.h"

#include <mutex>
#include <vector>

namespace engine::MainThread {
namespace {
std::mutex mutex;
std::vector<std::function<void()>> pending;
std::vector<std::function<void()>> running;  // kept to reuse its capacity
}  // namespace

void Post(std::function<void()> work) {
    std::lock_guard lock(mutex);
    pending.push_back(std::move(work));
}

bool HasPending() {
    std::lock_guard lock(mutex);
    return !pending.empty();
}

int Drain() {
    {
        std::lock_guard lock(mutex);
        if (pending.empty()) return 0;
        // Closures run after the lock is released, so one that calls Post itself doesn't deadlock
        // on this non-recursive mutex.
        running.swap(pending);
    }
    int n = 0;
    for (auto& work : running) {
        if (work) work();
        ++n;
    }
    running.clear();
    return n;
}

}  // namespace engine::MainThread
