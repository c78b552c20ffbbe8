// engine/tween/TweenInternal.h — the pooled slot a tween lives in, and what each kind of tween drives.
// Only TweenManager reads these; game code goes through handles.
#pragma once

#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine::tween_detail {

inline constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();

// A start/end pair written through a setter. `mask` (TweenAxis bits, 0 = all) limits which
// components are written; `clampUnit` keeps written values in [0, 1] (fills, alphas). A float
// tween's `set` is empty: its setter lives in the slot's HotFloat (below).
template <class T>
struct ValueBody {
    T from{};
    T to{};
    bool hasFrom = false;
    bool clampUnit = false;
    unsigned char mask = 0;
    Setter<T> set;
    Getter<T> get;
};

// Oscillates around the start value and comes back to it.
template <class T>
struct PunchBody {
    Getter<T> get;
    Setter<T> set;
    T origin{};
    T punch{};
    int vibrato = 10;
    float elasticity = 1.f;
};

struct JumpBody {
    Getter<glm::vec3> get;
    Setter<glm::vec3> set;
    glm::vec3 from{};
    glm::vec3 to{};
    float power = 1.f;
    int jumps = 1;
};

// Control points and arc-length table live in the slot, so their memory is reused.
struct PathBody {
    Getter<glm::vec3> get;
    Setter<glm::vec3> set;
    int resolution = 10;
};

struct CallBody {};      // delayed calls and sequence callbacks: only callbacks
struct SequenceBody {};  // children live in the slot

// What a slot drives: one of the bodies above, tagged. Hand-rolled instead of std::variant because
// the variant keeps its tag after its largest member, a cache line away from a float tween's data;
// here the tag comes first.
template <class... Kinds>
class TaggedBody {
public:
    TaggedBody() = default;
    TaggedBody(const TaggedBody&) = delete;
    TaggedBody& operator=(const TaggedBody&) = delete;
    TaggedBody(TaggedBody&& other) noexcept { MoveFrom(other); }
    TaggedBody& operator=(TaggedBody&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    template <class T>
        requires(std::is_same_v<std::remove_cvref_t<T>, Kinds> || ...)
    TaggedBody(T&& body) {  // NOLINT(google-explicit-constructor)
        using U = std::remove_cvref_t<T>;
        ::new (static_cast<void*>(storage_)) U(std::forward<T>(body));
        tag_ = TagOf<U>();
    }
    ~TaggedBody() { Reset(); }

    // Puts `body` in place of what was held: the one move a new tween's body makes.
    template <class T>
        requires(std::is_same_v<std::remove_cvref_t<T>, Kinds> || ...)
    void Emplace(T&& body) {
        using U = std::remove_cvref_t<T>;
        Reset();
        ::new (static_cast<void*>(storage_)) U(std::forward<T>(body));
        tag_ = TagOf<U>();
    }

    template <class T>
    bool Is() const {
        return tag_ == TagOf<T>();
    }
    template <class T>
    T* Get() {
        return Is<T>() ? std::launder(reinterpret_cast<T*>(storage_)) : nullptr;
    }
    template <class... Ts>
    bool IsOneOf() const {
        return (Is<Ts>() || ...);
    }
    bool IsEmpty() const { return tag_ == 0; }

    // Calls `f` with the held body (nothing when empty).
    template <class F>
    void Visit(F&& f) {
        VisitAs<F, Kinds...>(f, 1);
    }

    void Reset() noexcept {
        // Empty (a released slot's or a moved-from body) or a kind with nothing to destroy: no search.
        if ((kPlainKinds >> tag_) & 1u) {
            tag_ = 0;
            return;
        }
        Visit([](auto& body) {
            using U = std::remove_cvref_t<decltype(body)>;
            body.~U();
        });
        tag_ = 0;
    }

private:
    template <class T, class First, class... Rest>
    static constexpr unsigned char TagAmong(unsigned char tag) {
        if constexpr (std::is_same_v<T, First>) {
            return tag;
        } else {
            return TagAmong<T, Rest...>(static_cast<unsigned char>(tag + 1));
        }
    }
    template <class T>
    static constexpr unsigned char TagOf() {
        return TagAmong<T, Kinds...>(1);
    }
    template <class F, class First, class... Rest>
    void VisitAs(F& f, unsigned char tag) {
        if (tag_ == tag) {
            f(*std::launder(reinterpret_cast<First*>(storage_)));
        } else if constexpr (sizeof...(Rest) > 0) {
            VisitAs<F, Rest...>(f, static_cast<unsigned char>(tag + 1));
        }
    }
    void MoveFrom(TaggedBody& other) noexcept {
        if (other.tag_ == 0) return;
        if ((kPlainKinds >> other.tag_) & 1u) {  // no state to move
            tag_ = other.tag_;
            other.tag_ = 0;
            return;
        }
        other.Visit([this](auto& body) {
            using U = std::remove_cvref_t<decltype(body)>;
            ::new (static_cast<void*>(storage_)) U(std::move(body));
        });
        tag_ = other.tag_;
        other.Reset();
    }

    // Bit t set: tag t holds nothing to move or destroy (bit 0, the empty body, included).
    template <class T>
    static constexpr unsigned kPlainBit =
        std::is_empty_v<T> && std::is_trivially_copyable_v<T> ? 1u << TagOf<T>() : 0u;
    static constexpr unsigned kPlainKinds = 1u | (kPlainBit<Kinds> | ...);
    static_assert(sizeof...(Kinds) < 32);

    static constexpr std::size_t kSize = std::max({sizeof(Kinds)...});
    unsigned char tag_ = 0;  // 0: empty, else 1 + position in Kinds
    alignas(Kinds...) unsigned char storage_[kSize];
};

using Body = TaggedBody<ValueBody<float>, ValueBody<glm::vec2>, ValueBody<glm::vec3>, ValueBody<glm::vec4>,
                        ValueBody<glm::quat>, PunchBody<float>, PunchBody<glm::vec2>, PunchBody<glm::vec3>,
                        JumpBody, PathBody, CallBody, SequenceBody>;

// A sequence item: placed at `start` seconds, lasting `length` (all its loops).
struct Child {
    std::uint32_t index = kNoSlot;
    float start = 0.f;
    float length = 0.f;
};

// A control asked for from the tween's own callback, run once its step is over.
enum class PendingOp : unsigned char { None, Complete, CompleteKill, Restart, Goto };

// Callbacks a slot has, so stepping tests one byte instead of touching five function objects.
enum CallbackBit : unsigned char {
    kOnStart = 1,
    kOnUpdate = 2,
    kOnStepComplete = 4,
    kOnComplete = 8,
    kOnKill = 16,
};

// What a frame of a top-level float tween needs, kept in a dense array beside the slots (same
// index), so the usual frame reads this and nothing of the big, cold slot.
//
// A float value tween's setter lives here for the slot's whole life (its ValueBody's is empty), so
// it is never moved while it might be running. The rest is a copy of the slot, taken when the
// record is armed: after a step that left the tween playing with nothing a plain frame would not
// do (no update callback, no delay, no pending control). TweenManager keeps the armed flag in a
// byte array of its own, small enough to stay cached for looking ahead. An armed record steps
// frames inside a loop and, for restart and yoyo loops without a step-complete callback, the joint
// to the next loop; anything else goes the slot's way. While armed, `local` and `loop` are the
// tween's and the slot's copies are stale: whatever else touches the tween disarms it first
// (writing them back), and the next step that does more than the record can arms it again.
struct HotFloat {
    // `flags` bits
    static constexpr unsigned kSnapping = 1;
    static constexpr unsigned kClampUnit = 2;
    static constexpr unsigned kRealClock = 4;
    static constexpr unsigned kYoyo = 8;
    static constexpr unsigned kLoopsHere = 16;  // loop joints can be stepped here
    Setter<float> set;
    float local = 0.f;
    float duration = 0.f;
    float from = 0.f;
    float to = 0.f;
    float overshoot = 1.f;
    float period = 0.f;
    HandleId link{};
    std::uint32_t generation = 0;  // the slot's, to tell a reused slot from the tween an entry names
    int loop = 0;
    int loops = 1;
    Ease ease = kDefaultEase;
    bool back = false;  // a yoyo loop playing backwards
    unsigned char flags = 0;
};

// Laid out hot first: what every step the general way reads fits the first cache line, the body
// follows, and what only creation, sequences and callbacks need comes last. Slots start on a cache
// line, so such a step of a float tween reads two lines, not three.
//
// SlotState is everything but the callbacks and the lists: once its body is taken out, it is plain
// state, so releasing a slot assigns a fresh SlotState over it, and the callbacks (taken out too)
// and the lists (cleared, their memory kept) are left where they are.
struct alignas(64) SlotState {
    std::uint32_t generation = 1;  // bumped at kill, so handles die at once
    std::uint32_t parent = kNoSlot;
    float duration = 0.f;  // one loop; a sequence's grows as items are placed
    float local = 0.f;     // seconds into the current loop
    float delayLeft = 0.f;
    int loop = 0;          // completed loops
    int loops = 1;         // < 0: endless
    float overshoot = 1.f;
    float period = 0.f;
    HandleId link{};
    bool live = false;  // between creation and kill
    bool started = false;
    bool paused = false;
    bool complete = false;
    bool busy = false;       // being stepped: controls from its own callbacks are deferred
    bool finishing = false;  // completing an endless tween: the current loop is the last
    bool freshLoop = false;  // a sequence's next sweep includes items at its current time
    bool inert = false;      // nested tween whose linked target died: left alone
    bool rewindDue = false;  // a sequence reached a restart joint: its items rewind once time moves on
    bool snapping = false;
    unsigned char callbacks = 0;  // CallbackBit set
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    TweenClock clock = TweenClock::Game;
    PendingOp pending = PendingOp::None;

    Body body;

    bool inUse = false;  // between creation and release (a killed slot waits for release)
    bool autoKill = true;
    bool relative = false;
    float delay = 0.f;
    float pendingTime = 0.f;
    float lastPlaced = 0.f;  // where a sequence's Join places the next item
};

struct Slot : SlotState {
    TweenCallback onStart, onUpdate, onStepComplete, onComplete, onKill;
    std::vector<Child> children;
    std::vector<glm::vec3> pathPoints;
    std::vector<float> pathLengths;  // cumulative, `resolution` samples per segment
};

}  // namespace engine::tween_detail
