// engine/core/RoutineInternal.h — the scheduler's record of one started routine (engine only).
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine::detail {

struct RoutineRecord {
    std::uint32_t generation = 1;
    bool used = false;
    bool finished = false;      // the top-level coroutine reached its end
    bool running = false;       // being resumed right now
    bool stopRequested = false; // stopped while running: destroyed once it suspends
    Routine::Handle top;        // owned
    std::coroutine_handle<> resumePoint;  // innermost suspended coroutine
    HandleId owner;
    WaitKind wait = WaitKind::None;
    double until = 0.0;
    std::int64_t frame = 0;
    std::function<bool()> predicate;
};

// The record being resumed on this thread (routines are main-thread only).
extern RoutineRecord* currentRecord;

}  // namespace engine::detail
