// engine/tween/TweenManager.h — owns and steps every tween.
//
// Contents
//   TweenManager::Current / SetCurrent       the manager engine::tween functions use
//   Step, KillAll, ActiveCount, Reserve      frame loop and housekeeping
//   To, FromTo, ToAxis, Fade, Fill, ColorAlpha, Punch, Jump, Path, DelayedCall, NewSequence   builders
//
// Tweens live in a pool of slots that never move (fixed-size chunks) and are reused through a free
// list, so a steady game creates and steps tweens without allocating (a callback whose capture
// exceeds InlineFunction's inline size is the one exception, at creation). Beside each slot is a
// small record (HotFloat, TweenInternal.h) from which most frames of a float tween are stepped.
//
// Step is called once per frame by the frame loop. Tweens created during Step (in a callback) wait
// for the next Step; callbacks may create, kill and complete tweens freely. A killed tween's slot
// is recycled only once no callback is running, so a callback never loses the function it runs in.
#pragma once

#include "engine/tween/TweenHandle.h"
#include "engine/tween/TweenInternal.h"

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class TweenManager {
public:
    TweenManager();
    ~TweenManager();  // kills what is left without callbacks
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The process-wide default manager unless another one was installed.
    static TweenManager& Current();
    // Installs `manager` (nullptr: back to the default) and returns the previous one.
    static TweenManager* SetCurrent(TweenManager* manager);

    // Advances every playing tween: game-clock tweens by `scaledDeltaTime`, real-clock tweens by
    // `unscaledDeltaTime` (seconds). Not re-entrant: a Step from inside a callback is ignored.
    void Step(float scaledDeltaTime, float unscaledDeltaTime);
    void KillAll(bool complete = false);
    int ActiveCount() const { return liveRoots_; }  // top-level tweens and sequences not yet killed
    std::size_t Capacity() const { return chunks_.size() * kChunkSize; }
    void Reserve(std::size_t slots);
    // Top-level steps that went the general way instead of a float tween's plain-frame record (see
    // TweenInternal.h), counted since creation; tests and benchmarks read it.
    std::uint64_t SlotSteps() const { return slotSteps_; }

    // Plain values from the getter's value at start to `end`; quaternions take the shortest way.
    Tween To(Getter<float> get, Setter<float> set, float end, float duration);
    Tween To(Getter<glm::vec2> get, Setter<glm::vec2> set, glm::vec2 end, float duration);
    Tween To(Getter<glm::vec3> get, Setter<glm::vec3> set, glm::vec3 end, float duration);
    Tween To(Getter<glm::vec4> get, Setter<glm::vec4> set, glm::vec4 end, float duration);
    Tween To(Getter<glm::quat> get, Setter<glm::quat> set, glm::quat end, float duration);
    // From a given value; it is written at once, so the target never shows its old value.
    Tween FromTo(Setter<float> set, float from, float to, float duration);
    Tween FromTo(Setter<glm::vec2> set, glm::vec2 from, glm::vec2 to, float duration);
    Tween FromTo(Setter<glm::vec3> set, glm::vec3 from, glm::vec3 to, float duration);
    Tween FromTo(Setter<glm::vec4> set, glm::vec4 from, glm::vec4 to, float duration);
    Tween FromTo(Setter<glm::quat> set, glm::quat from, glm::quat to, float duration);
    // One component of a vector (an anchored x, a local y); the others are read back live.
    Tween ToAxis(Getter<glm::vec2> get, Setter<glm::vec2> set, TweenAxis axis, float end, float duration);
    Tween ToAxis(Getter<glm::vec3> get, Setter<glm::vec3> set, TweenAxis axis, float end, float duration);
    // Alphas and fill amounts: written values stay in [0, 1] even while an easing overshoots.
    Tween Fade(Getter<float> get, Setter<float> set, float alpha, float duration);
    Tween Fill(Getter<float> get, Setter<float> set, float amount, float duration);
    // The alpha of an RGBA colour; the colour channels are read back live.
    Tween ColorAlpha(Getter<glm::vec4> get, Setter<glm::vec4> set, float alpha, float duration);

    // Swings from the start value toward start + punch and back, `vibrato` strokes in all, each
    // smaller than the last; `elasticity` in [0, 1] is how far strokes swing past the start the other
    // way (0: never). Ends exactly on the start value. For positions, scales and Euler angles.
    Tween Punch(Getter<float> get, Setter<float> set, float punch, float duration, int vibrato = 10,
                float elasticity = 1.f);
    Tween Punch(Getter<glm::vec2> get, Setter<glm::vec2> set, glm::vec2 punch, float duration,
                int vibrato = 10, float elasticity = 1.f);
    Tween Punch(Getter<glm::vec3> get, Setter<glm::vec3> set, glm::vec3 punch, float duration,
                int vibrato = 10, float elasticity = 1.f);
    // Travels to `end` (eased) while hopping `jumps` times `power` high along y (parabolic arcs
    // in time). Lands exactly on `end`.
    Tween Jump(Getter<glm::vec3> get, Setter<glm::vec3> set, glm::vec3 end, float power, int jumps,
               float duration);
    // Moves along a Catmull-Rom curve from the start value through `points` at constant speed
    // (`resolution` length samples per segment). A first point equal to the start is not repeated.
    Tween Path(Getter<glm::vec3> get, Setter<glm::vec3> set, std::span<const glm::vec3> points, float duration,
               int resolution = 10);
    // Calls `callback` after `seconds` of the given clock; killing it first cancels the call.
    Tween DelayedCall(float seconds, TweenCallback callback, TweenClock clock = TweenClock::Game);
    Sequence NewSequence();

private:
    friend class Sequence;
    friend struct tween_detail::Access;  // the handle operations in TweenManager.cpp

    using Slot = tween_detail::Slot;
    using HotFloat = tween_detail::HotFloat;
    static constexpr std::size_t kChunkSize = 256;

    struct Entry {
        std::uint32_t index;
        std::uint32_t generation;
    };
    // Counts callback nesting; slots killed meanwhile are released when it drops back to zero.
    class Scope {
    public:
        explicit Scope(TweenManager& m) : m_(m) { ++m_.depth_; }
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TweenManager& m_;
    };
    // Which top-level tween is being driven, to notice when a callback kills it.
    class RootScope {
    public:
        RootScope(TweenManager& m, std::uint32_t index);
        RootScope(TweenManager& m, Entry entry);  // the entry's generation: reads dead once it is killed
        ~RootScope() {
            m_.root_ = saved_;
            m_.rootSlot_ = savedSlot_;
        }
        RootScope(const RootScope&) = delete;
        RootScope& operator=(const RootScope&) = delete;

    private:
        TweenManager& m_;
        Entry saved_;
        const tween_detail::Slot* savedSlot_;
    };

    static TweenManager* FromId(TweenId id);
    Slot& At(std::uint32_t index) { return chunks_[index / kChunkSize][index % kChunkSize]; }
    const Slot& At(std::uint32_t index) const { return chunks_[index / kChunkSize][index % kChunkSize]; }
    HotFloat& Hot(std::uint32_t index) { return hot_[index / kChunkSize][index % kChunkSize]; }
    const HotFloat& Hot(std::uint32_t index) const { return hot_[index / kChunkSize][index % kChunkSize]; }
    // The setter a value tween writes through (a float's lives in its HotFloat).
    template <class T>
    Setter<T>& SetterOf(std::uint32_t index, tween_detail::ValueBody<T>& body);
    Slot* Resolve(TweenId id);
    TweenId IdOf(std::uint32_t index) const { return {index, At(index).generation, id_}; }
    std::uint32_t RootOf(std::uint32_t index) const;

    std::uint32_t Allocate();
    // `body` is one of the kinds a Body holds; it is moved once, into the slot.
    template <class B>
    std::uint32_t CreateRoot(B&& body, float duration);
    template <class B>
    std::uint32_t CreateNode(B&& body, float duration);
    template <class T>
    Tween CreateValue(Getter<T> get, Setter<T> set, T end, float duration, unsigned char mask, bool clampUnit);
    template <class T>
    Tween CreateFromTo(Setter<T> set, T from, T to, float duration);
    template <class T>
    Tween CreatePunch(Getter<T> get, Setter<T> set, T punch, float duration, int vibrato, float elasticity);

    // Copies what a plain frame needs into the slot's HotFloat when the tween can take one.
    void Arm(std::uint32_t index);
    // Hands the tween back to its slot (time written back); from inside the armed step's own
    // setter the slot is marked busy, so controls asked from there wait for the step's end.
    void Disarm(std::uint32_t index);
    // An armed tween's step from its record; false, with nothing done, when the slot must take it.
    bool StepArmed(Entry entry, HotFloat& h, float dt);
    bool StepArmedJoint(Entry entry, HotFloat& h, float dt);  // a step reaching the loop's end
    // The rest of an armed step whose setter reached the tween through a handle (and so disarmed it
    // and made it busy): after a write inside a loop, and after the write at a loop's end.
    void FinishArmedStep(Entry entry);
    void FinishArmedJoint(Entry entry, float amount);
    void StepRoot(std::uint32_t index, Slot& s, float dt);
    void RunPending(std::uint32_t index);
    bool Start(std::uint32_t index);
    // `moved`: this step already wrote a value, so it ends with OnUpdate whatever is left.
    bool Forward(std::uint32_t index, float amount, bool moved = false);
    bool Backward(std::uint32_t index, float amount);
    bool MoveInner(std::uint32_t index, float from, float to);
    bool MoveSequence(std::uint32_t index, float from, float to);
    bool DriveForward(const tween_detail::Child& child, float from, float to, bool includeFrom);
    bool DriveBackward(const tween_detail::Child& child, float from, float to);
    bool Apply(std::uint32_t index, float inner);
    // Writes a value tween's value at eased progress `e`; false (nothing done) for other kinds.
    bool WriteIfValue(std::uint32_t index, Slot& s, float e);
    bool Rewind(std::uint32_t index);       // back to the start, values included, silently
    bool RewindItems(std::uint32_t index);  // a sequence's items only (a loop restarting)
    // Calls the callback if the slot has it (and callbacks are not silenced); false once the
    // top-level tween being driven is dead.
    bool Fire(Slot& s, tween_detail::CallbackBit which);
    bool Call(Slot& s, tween_detail::CallbackBit which);  // Fire's call, out of line
    bool RootAlive() const;
    bool LinkDead(const Slot& s) const;
    // Kills the tween (with its kill callback) when its linked object is gone; true if it did.
    bool KillIfLinkDead(std::uint32_t index);

    void CompleteNow(std::uint32_t index, bool kill);
    void RestartNow(std::uint32_t index);
    void GotoNow(std::uint32_t index, float seconds);
    void KillSlot(std::uint32_t index, bool callOnKill);
    void MarkDead(std::uint32_t index, bool callOnKill);
    void Release(std::uint32_t index);
    void FlushReleases();

    Slot* EditableSequence(TweenId id);
    // Room for one more item in the sequence's list, from a spare list when one is roomier.
    void MakeRoomForItem(Slot& seq);
    void Place(TweenId sequence, float at, TweenId item);
    void PlaceCallback(TweenId sequence, float at, TweenCallback callback);
    void Shift(TweenId sequence, float seconds);

    std::uint32_t id_;
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::vector<std::unique_ptr<HotFloat[]>> hot_;  // chunked like the slots, so records never move
    std::vector<unsigned char> armed_;               // per slot: its HotFloat is armed
    std::vector<std::uint32_t> free_;
    struct Active {
        Entry entry;
        HotFloat* hot;  // the slot's record, found without the chunk table
    };
    std::vector<Active> active_;  // top-level tweens in creation order (dead ones dropped)
    std::vector<std::uint32_t> release_;  // killed while callbacks ran
    // Item lists of released sequences, kept with their memory: a new sequence takes one instead of
    // growing a list of its own, so sequences made every frame stop allocating once the few lists
    // in use have grown to the longest sequence.
    std::vector<std::vector<tween_detail::Child>> spareChildren_;
    int liveRoots_ = 0;
    std::uint64_t slotSteps_ = 0;
    int depth_ = 0;
    int silent_ = 0;  // > 0: callbacks are not called (rewinds, Goto)
    bool stepping_ = false;
    bool rootsLeft_ = false;  // a top-level tween was killed or nested: `active_` has entries to drop
    Entry root_{tween_detail::kNoSlot, 0};
    const Slot* rootSlot_ = nullptr;  // root_'s slot (slots never move), nullptr with no root
    std::uint32_t hotCurrent_ = tween_detail::kNoSlot;  // the entry Step is on (kNoSlot outside Step)
};

}  // namespace engine
