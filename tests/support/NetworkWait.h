// Runs frames until a condition holds while SDK requests may be on a real (loopback) socket: as
// long as a request is out and its answer has not reached the main thread, it yields instead of
// running frames, so the simulated clock stands still and no game timeout runs out first.
#pragma once

#include <functional>
#include <thread>

#include "engine/core/MainThread.h"
#include "sdk/modules/SdkHttpClient.h"

namespace testsupport {

// `frame` runs one frame; at most `maxFrames` frames run. The spin bound only stops a broken test.
inline bool FramesUntil(const std::function<void()>& frame, const std::function<bool()>& done, int maxFrames) {
    int frames = 0;
    for (long spins = 0; spins < 200'000'000L; ++spins) {
        if (done()) return true;
        if (sdk::SdkHttpClient::InFlightRequests() > 0 && !engine::MainThread::HasPending()) {
            std::this_thread::yield();
            continue;
        }
        if (frames++ >= maxFrames) return false;
        frame();
    }
    return false;
}

}  // namespace testsupport
