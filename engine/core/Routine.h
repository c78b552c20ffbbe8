// engine/core/Routine.h — resumable routines on C++20 coroutines.
//
// A routine is a function returning `Routine` that co_awaits one of:
//   NextFrame{}              resume in the next frame's routine phase
//   WaitSeconds{s}           s seconds of game (scaled) time
//   WaitRealSeconds{s}       s seconds of real time, unaffected by the time scale
//   WaitUntil{pred}          the first routine phase in which pred() holds (checked every frame)
//   WaitWhile{pred}          the first routine phase in which pred() no longer holds
//   EndOfFrame{}             after rendering, in the end-of-frame phase
//   another Routine          runs it to its end, then continues
// Routines are started by a component (Component::StartRoutine), run at once up to their first
// wait, and stop when the owner is destroyed or deactivated, or by handle. Exceptions thrown in a
// routine are logged and end that routine only.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
struct RoutineRecord;
}

class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;  // set when awaited by another routine
        detail::RoutineRecord* record = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine from another routine runs it as part of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept;
    void await_resume();

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Weak handle of a started routine; reads as not running once it ended or was stopped.
struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until, While, EndOfFrame };

namespace detail {
// Called by the awaitables: records what the running routine waits for.
void SetWait(std::coroutine_handle<> resumePoint, WaitKind kind, double seconds, std::function<bool()> predicate);
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::SetWait(h, WaitKind::NextFrame, 0, {}); }
    void await_resume() const noexcept {}
};
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::SetWait(h, WaitKind::GameSeconds, seconds, {}); }
    void await_resume() const noexcept {}
};
struct WaitRealSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::SetWait(h, WaitKind::RealSeconds, seconds, {}); }
    void await_resume() const noexcept {}
};
// g++ 12 destroys the temporaries of a co_await expression twice, so a predicate's captures must
// own nothing: capture pointers, references or plain values (a pointer to a shared object, not the
// shared pointer). The check below turns the mistake into a compile error.
template <class F>
struct WaitUntil {
    static_assert(std::is_trivially_destructible_v<F>, "WaitUntil: capture only what needs no destructor");
    F predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::SetWait(h, WaitKind::Until, 0, std::function<bool()>(predicate)); }
    void await_resume() const noexcept {}
};
template <class F>
WaitUntil(F) -> WaitUntil<F>;

template <class F>
struct WaitWhile {
    static_assert(std::is_trivially_destructible_v<F>, "WaitWhile: capture only what needs no destructor");
    F predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::SetWait(h, WaitKind::While, 0, std::function<bool()>(predicate)); }
    void await_resume() const noexcept {}
};
template <class F>
WaitWhile(F) -> WaitWhile<F>;

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { detail::SetWait(h, WaitKind::EndOfFrame, 0, {}); }
    void await_resume() const noexcept {}
};

}  // namespace engine
