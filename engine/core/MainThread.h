// engine/core/MainThread.h — hands work from other threads to the main thread.
// Worker threads (HTTP, audio callbacks, log sources) `Post` a continuation; the frame loop runs
// everything posted so far once per frame, in posting order, on the main thread.
#pragma once

#include <functional>

namespace engine::MainThread {

void Post(std::function<void()> work);  // any thread
// Runs what was posted before the call; work posted meanwhile waits for the next frame.
// Returns how many items ran. Main thread only (the frame loop calls it).
int Drain();
bool HasPending();

}  // namespace engine::MainThread
