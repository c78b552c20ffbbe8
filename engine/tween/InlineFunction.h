// engine/tween/InlineFunction.h — a move-only callable that keeps small captures inline.
//
// Tween getters, setters and callbacks are stored in pooled slots; std::function allocates for any
// capture larger than two pointers, so assigning `[this, ref, value]` would allocate on every tween.
// InlineFunction keeps callables up to `Capacity` bytes (a std::function fits) inside the object and
// falls back to the heap only for larger ones. Calling never allocates. Main-thread data, not shared.
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature, std::size_t Capacity = 32>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, InlineFunction> &&
                 std::is_invocable_r_v<R, std::remove_cvref_t<F>&, Args...>)
    InlineFunction(F&& f) {  // NOLINT(google-explicit-constructor): lambdas convert implicitly
        using Fn = std::remove_cvref_t<F>;
        if constexpr (std::is_constructible_v<bool, const Fn&>) {
            if (!static_cast<bool>(f)) return;  // empty std::function or null function pointer
        }
        if constexpr (kStoredInline<Fn>) {
            ::new (static_cast<void*>(storage_)) Fn(std::forward<F>(f));
            invoke_ = [](void* p, Args... a) -> R { return std::invoke(*static_cast<Fn*>(p), std::forward<Args>(a)...); };
            manage_ = [](Op op, void* self, void* other) noexcept {
                Fn* fn = static_cast<Fn*>(self);
                if (op == Op::MoveTo) ::new (other) Fn(std::move(*fn));
                fn->~Fn();
            };
        } else {
            Fn* heap = new Fn(std::forward<F>(f));
            ::new (static_cast<void*>(storage_)) Fn*(heap);
            invoke_ = [](void* p, Args... a) -> R { return std::invoke(**static_cast<Fn**>(p), std::forward<Args>(a)...); };
            manage_ = [](Op op, void* self, void* other) noexcept {
                Fn** fn = static_cast<Fn**>(self);
                if (op == Op::MoveTo) {
                    ::new (other) Fn*(*fn);
                } else {
                    delete *fn;
                }
            };
        }
    }

    InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return invoke_ != nullptr; }

    // Calling an empty InlineFunction is a programming error; callers check first.
    R operator()(Args... args) const { return invoke_(storage_, std::forward<Args>(args)...); }

    void Reset() noexcept {
        if (manage_) manage_(Op::Destroy, storage_, nullptr);
        invoke_ = nullptr;
        manage_ = nullptr;
    }

private:
    enum class Op { MoveTo, Destroy };
    template <class Fn>
    static constexpr bool kStoredInline = sizeof(Fn) <= Capacity &&
                                          alignof(Fn) <= alignof(std::max_align_t) &&
                                          std::is_nothrow_move_constructible_v<Fn>;

    void MoveFrom(InlineFunction& other) noexcept {
        if (!other.manage_) return;
        other.manage_(Op::MoveTo, other.storage_, storage_);
        invoke_ = other.invoke_;
        manage_ = other.manage_;
        other.invoke_ = nullptr;
        other.manage_ = nullptr;
    }

    // The call pointer comes first so a call reads it and a small capture from one cache line.
    R (*invoke_)(void*, Args...) = nullptr;
    void (*manage_)(Op, void*, void*) noexcept = nullptr;
    alignas(std::max_align_t) mutable unsigned char storage_[Capacity];
};

}  // namespace engine
