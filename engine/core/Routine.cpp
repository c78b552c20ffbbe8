/*
 * Links suspended coroutines to the scheduler's record of the routine they belong to. A wait
 * stores the innermost handle and its resume condition in the current record, while awaiting
 * another routine jumps straight into it and back again at its end.
 */
#include "engine/core/Routine.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineInternal.h"

namespace engine {

namespace detail {
RoutineRecord* currentRecord = nullptr;


void SetWait(std::coroutine_handle<> resumePoint, WaitKind kind, double seconds, std::function<bool()> predicate) {
    RoutineRecord* r = currentRecord;
    if (!r) {
        Log::Error("A routine waited without being started by a component; it will never resume.");
        return;
    }
    Engine& e = Engine::Current();
    r->resumePoint = resumePoint;
    r->wait = kind;
    r->frame = e.FrameCount();
    r->predicate = std::move(predicate);
    if (kind == WaitKind::GameSeconds) r->until = e.GameTime() + seconds;
    if (kind == WaitKind::RealSeconds) r->until = e.RealTime() + seconds;
}
}  // namespace detail

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) return p.continuation;  // back to the routine that awaited this one
    // Reached only without a continuation, so a nested routine's end doesn't mark the whole record
    // finished.
    if (p.record) p.record->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<> awaiting) noexcept {
    handle_.promise().continuation = awaiting;
    handle_.promise().record = detail::currentRecord;
    return handle_;  // start the awaited routine now
}

void Routine::await_resume() {
    // An exception from the awaited routine resurfaces at the co_await, where the awaiting routine
    // can catch it.
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

}  // namespace engine
