// engine/tween/TweenHandle.h — tween handles: settings, callbacks, controls and queries.
//
// Contents
//   LoopType, TweenClock, TweenAxis       options
//   Getter<T>, Setter<T>, TweenCallback   the callables a tween drives (small captures stay inline)
//   Tween                                 weak handle to a running tween, with its settings and controls
//   Sequence                              weak handle to a timeline of tweens, intervals and callbacks
//
// Tweens are created by TweenManager (TweenManager.h) or, for game code, by the engine::tween
// functions in Tween.h.
//
// Time model. A tween waits its delay, then starts: it reads its start value through the getter and
// calls OnStart. Each loop lasts `duration` seconds of its clock (the game clock follows the time
// scale, the real clock does not); loops restart, play back and forth (yoyo) or add their change
// again (incremental). After the last loop it calls OnStepComplete and OnComplete, then is killed
// (OnKill) unless auto-kill is off. Time left over at a joint (delay → start, loop → loop, one step
// of a sequence → the next) is carried over, so nothing drifts by a frame; a step that ends within
// 10 µs of a joint counts as reaching it (summed float frame times fall short by an ulp).
//
// Handles are weak: once a tween is killed (finished, killed by hand, or its linked Object died) its
// handle reads inactive, even after the slot is reused, and every operation on it does nothing.
// A default-constructed handle is empty. Main thread only.
//
// Tweens placed in a sequence belong to it: their settings and callbacks still apply, but playing,
// pausing and killing go through the sequence.
#pragma once

#include "engine/tween/Easing.h"
#include "engine/tween/InlineFunction.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <span>
#include <utility>

namespace engine {

class Object;
class TweenManager;

enum class LoopType : unsigned char {
    Restart,      // every loop starts again from the start value
    Yoyo,         // every other loop plays backwards (easing included)
    Incremental,  // every loop adds its change again (values; sequences restart)
};

enum class TweenClock : unsigned char {
    Game,  // scaled time: stops when the time scale is 0
    Real,  // unscaled time
};

// Components a vector tween writes; the others are read back live, so another tween may move them.
enum class TweenAxis : unsigned char { X = 1, Y = 2, Z = 4, W = 8 };

template <class T>
using Getter = InlineFunction<T()>;
template <class T>
using Setter = InlineFunction<void(T)>;
using TweenCallback = InlineFunction<void()>;

struct TweenId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    std::uint32_t manager = 0;  // 0: empty handle
    friend bool operator==(TweenId, TweenId) = default;
};

namespace tween_detail {
struct Access;
enum class CallbackKind : unsigned char { Start, Update, StepComplete, Complete, Kill };
// Implemented by TweenManager; each looks the id up and does nothing when it is dead.
bool IsActive(TweenId id);
bool IsPlaying(TweenId id);
bool IsComplete(TweenId id);
bool IsPaused(TweenId id);
float Elapsed(TweenId id);
float Duration(TweenId id);
int CompletedLoops(TweenId id);
void SetEase(TweenId id, Ease ease, float overshoot, float period);
void SetLoops(TweenId id, int loops, LoopType type);
void SetDelay(TweenId id, float seconds);
void SetClock(TweenId id, TweenClock clock);
void SetLink(TweenId id, const Object* target);
void SetRelative(TweenId id, bool relative);
void SetSnapping(TweenId id, bool snapping);
void SetAutoKill(TweenId id, bool autoKill);
void SetCallback(TweenId id, CallbackKind kind, TweenCallback callback);
void Pause(TweenId id);
void Play(TweenId id);
void Restart(TweenId id);
void Goto(TweenId id, float seconds, bool play);
void Complete(TweenId id);
void Kill(TweenId id, bool complete);
// Kill when playing (active, not paused, not finished); true when it was.
bool KillIfPlaying(TweenId id, bool complete);
}  // namespace tween_detail

// What Tween and Sequence share. Setters return the handle, so settings chain:
//   tween::To(get, set, 1.f, 0.3f).SetEase(Ease::OutBack).SetOnComplete([this] { ... });
template <class Self>
class TweenControls {
public:
    // Not killed yet. Finished tweens are killed unless auto-kill is off.
    bool IsActive() const { return tween_detail::IsActive(id_); }
    // Active, not paused and not finished (waiting for its delay counts as playing).
    bool IsPlaying() const { return tween_detail::IsPlaying(id_); }
    // Active and finished (only observable with auto-kill off).
    bool IsComplete() const { return tween_detail::IsComplete(id_); }
    bool IsPaused() const { return tween_detail::IsPaused(id_); }
    // Seconds played since the start, loops included, delay excluded.
    float Elapsed() const { return tween_detail::Elapsed(id_); }
    // Seconds of one loop.
    float Duration() const { return tween_detail::Duration(id_); }
    int CompletedLoops() const { return tween_detail::CompletedLoops(id_); }
    bool IsSet() const { return id_.manager != 0; }  // refers to a tween, dead or alive
    TweenId Id() const { return id_; }

    Self SetEase(Ease ease) { return SetEase(ease, DefaultOvershoot(ease), DefaultPeriod(ease)); }
    Self SetEase(Ease ease, float overshoot, float period) {
        tween_detail::SetEase(id_, ease, overshoot, period);
        return self();
    }
    // `loops` < 0: endless; 0 counts as 1.
    Self SetLoops(int loops, LoopType type = LoopType::Restart) {
        tween_detail::SetLoops(id_, loops, type);
        return self();
    }
    // Only before the tween has started; a nested tween's delay shifts it within its sequence.
    Self SetDelay(float seconds) {
        tween_detail::SetDelay(id_, seconds);
        return self();
    }
    Self SetClock(TweenClock clock) {
        tween_detail::SetClock(id_, clock);
        return self();
    }
    // Ties the tween to `target`: once it is destroyed, the tween is killed at the next step
    // without completing (OnKill still runs). nullptr unlinks.
    Self SetLink(const Object* target) {
        tween_detail::SetLink(id_, target);
        return self();
    }
    // The end value is an offset from the start value read when the tween starts (rotations:
    // applied after the start rotation).
    Self SetRelative(bool relative = true) {
        tween_detail::SetRelative(id_, relative);
        return self();
    }
    // Values are rounded to whole numbers before they are written.
    Self SetSnapping(bool snapping = true) {
        tween_detail::SetSnapping(id_, snapping);
        return self();
    }
    // With auto-kill off a finished tween stays active (IsComplete) and can be restarted.
    Self SetAutoKill(bool autoKill) {
        tween_detail::SetAutoKill(id_, autoKill);
        return self();
    }
    Self SetOnStart(TweenCallback f) { return Set(tween_detail::CallbackKind::Start, std::move(f)); }
    Self SetOnUpdate(TweenCallback f) { return Set(tween_detail::CallbackKind::Update, std::move(f)); }
    Self SetOnStepComplete(TweenCallback f) { return Set(tween_detail::CallbackKind::StepComplete, std::move(f)); }
    Self SetOnComplete(TweenCallback f) { return Set(tween_detail::CallbackKind::Complete, std::move(f)); }
    Self SetOnKill(TweenCallback f) { return Set(tween_detail::CallbackKind::Kill, std::move(f)); }

    void Pause() { tween_detail::Pause(id_); }
    void Play() { tween_detail::Play(id_); }
    // Back to the start values and the full delay, playing. Start values are not read again.
    void Restart() { tween_detail::Restart(id_); }
    // Jumps to `seconds` after the start (loops included) without calling callbacks on the way;
    // landing on the end completes the tween as usual.
    void Goto(float seconds, bool play = false) { tween_detail::Goto(id_, seconds, play); }
    // Jumps to the end (an endless tween: the end of its current loop), running what a normal finish
    // runs; then killed unless auto-kill is off.
    void Complete() { tween_detail::Complete(id_); }
    // Kills the tween; with `complete` it first jumps to the end like Complete. Calls OnKill.
    void Kill(bool complete = false) { tween_detail::Kill(id_, complete); }

    friend bool operator==(const TweenControls& a, const TweenControls& b) { return a.id_ == b.id_; }

protected:
    TweenControls() = default;
    explicit TweenControls(TweenId id) : id_(id) {}
    TweenId id_;

private:
    Self self() const { return Self(id_); }
    Self Set(tween_detail::CallbackKind kind, TweenCallback f) {
        tween_detail::SetCallback(id_, kind, std::move(f));
        return self();
    }
};

class Tween : public TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(TweenId id) : TweenControls(id) {}
};

// A timeline. Items are placed at times in seconds; `Append` puts an item at the current end,
// `Join` at the start of the previously placed item, `Insert` at a given time. Only a sequence that
// has not started and is not itself nested can be changed. Sequences ease linearly by default.
class Sequence : public TweenControls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) : TweenControls(id) {}
    operator Tween() const { return Tween(id_); }  // NOLINT(google-explicit-constructor)

    Sequence Append(Tween tween);
    Sequence Join(Tween tween);
    Sequence Insert(float atSeconds, Tween tween);
    Sequence Prepend(Tween tween);  // moves everything later by the tween's length
    Sequence AppendInterval(float seconds);
    Sequence PrependInterval(float seconds);
    // Callbacks run when the timeline passes their time, in either direction (yoyo loops).
    Sequence AppendCallback(TweenCallback callback);
    Sequence InsertCallback(float atSeconds, TweenCallback callback);
    Sequence PrependCallback(TweenCallback callback);
};

}  // namespace engine
