// engine/tween/TweenInternal.h — the pooled slot a tween lives in, and what each kind of tween drives.
// Only TweenManager reads these; game code goes through handles.
#pragma once

#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"

#include <cstdint>
#include <limits>
#include <variant>
#include <vector>

namespace engine::tween_detail {

inline constexpr std::uint32_t kNoSlot = std::numeric_limits<std::uint32_t>::max();

// A start/end pair written through a setter. `mask` (TweenAxis bits, 0 = all) limits which
// components are written; `clampUnit` keeps written values in [0, 1] (fills, alphas).
template <class T>
struct ValueBody {
    Getter<T> get;
    Setter<T> set;
    T from{};
    T to{};
    bool hasFrom = false;
    bool clampUnit = false;
    unsigned char mask = 0;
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

using Body = std::variant<std::monostate,
                          ValueBody<float>, ValueBody<glm::vec2>, ValueBody<glm::vec3>, ValueBody<glm::vec4>,
                          ValueBody<glm::quat>,
                          PunchBody<float>, PunchBody<glm::vec2>, PunchBody<glm::vec3>,
                          JumpBody, PathBody, CallBody, SequenceBody>;

// A sequence item: placed at `start` seconds, lasting `length` (all its loops).
struct Child {
    std::uint32_t index = kNoSlot;
    float start = 0.f;
    float length = 0.f;
};

// A control asked for from the tween's own callback, run once its step is over.
enum class PendingOp : unsigned char { None, Complete, CompleteKill, Restart, Goto };

struct Slot {
    // Identity and place.
    std::uint32_t generation = 1;  // bumped at kill, so handles die at once
    bool live = false;             // between creation and kill
    bool inUse = false;            // between creation and release (a killed slot waits for release)
    std::uint32_t parent = kNoSlot;

    // Settings.
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    TweenClock clock = TweenClock::Game;
    bool autoKill = true;
    bool relative = false;
    bool snapping = false;
    float overshoot = 1.f;
    float period = 0.f;
    float duration = 0.f;  // one loop; a sequence's grows as items are placed
    float delay = 0.f;
    int loops = 1;         // < 0: endless
    HandleId link{};

    // Play state.
    bool started = false;
    bool paused = false;
    bool complete = false;
    bool busy = false;       // being stepped: controls from its own callbacks are deferred
    bool finishing = false;  // completing an endless tween: the current loop is the last
    bool freshLoop = false;  // a sequence's next sweep includes items at its current time
    bool inert = false;      // nested tween whose linked target died: left alone
    PendingOp pending = PendingOp::None;
    float pendingTime = 0.f;
    float delayLeft = 0.f;
    int loop = 0;            // completed loops
    float local = 0.f;       // seconds into the current loop

    // Sequence bookkeeping.
    float lastPlaced = 0.f;  // where Join places the next item

    TweenCallback onStart, onUpdate, onStepComplete, onComplete, onKill;
    Body body;
    std::vector<Child> children;
    std::vector<glm::vec3> pathPoints;
    std::vector<float> pathLengths;  // cumulative, `resolution` samples per segment
};

}  // namespace engine::tween_detail
