/*
 * Creates, steps, controls and recycles tweens that live in pooled slots, which handles name by
 * index, generation and manager. Step walks the top-level tweens in creation order: a float tween
 * in a plain stretch runs from its compact armed record, and the rest go through StepRoot, Forward
 * and MoveInner, where a sequence drives its items through the same functions. In the functions
 * that move a tween, a false result means the top-level tween being driven was killed, so the
 * caller stops at once. A kill makes handles dead immediately, but the slot is recycled only when
 * the outermost Scope ends, so references to it stay usable while callbacks run. While a record is
 * armed it holds the newer time, so a change to a tween has to disarm it first.
 */
#include "engine/tween/TweenManager.h"

#include "engine/core/FrameCaches.h"
#include "engine/core/Log.h"
#include "engine/tween/CatmullRom.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <exception>
#include <limits>

namespace engine {

using tween_detail::Body;
using tween_detail::CallBody;
using tween_detail::Child;
using tween_detail::JumpBody;
using tween_detail::kNoSlot;
using tween_detail::PathBody;
using tween_detail::PendingOp;
using tween_detail::PunchBody;
using tween_detail::SequenceBody;
using tween_detail::ValueBody;

namespace {

// As an amount of time this means "to the end": infinity less a loop's remaining time is still
// infinity, so Forward crosses loop after loop until the last one completes, and Backward goes on
// until the first loop's start.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// A step that falls this short of a loop end or a delay's end reaches it: summing a fixed frame time
// in floats (60 x 1/60) otherwise misses the end by an ulp and needs one more frame.
constexpr float kReach = 1e-5f;
// Loops shorter than this finish in the step that reaches them. Larger than kReach, so a fresh loop
// is never "reached" by a zero step.
constexpr float kInstant = 2.f * kReach;
// An endless tween crosses at most this many loop ends per step; the rest of a huge step is dropped.
constexpr int kMaxLoopsPerStep = 10000;
constexpr float kPi = 3.14159265358979f;

// Never destroyed: handles held by other statics may be queried during exit. Made by the first
// manager; a plain pointer, so the lookup behind every handle call has no guard to pass.
constinit std::vector<TweenManager*>* registry = nullptr;

// Entry 0 is a null pointer, so the first manager gets id 1 and a manager id of 0 can mean an
// empty handle. Entries are set to null rather than erased, so an id is not given to a second
// manager.
std::vector<TweenManager*>& Registry() {
    if (!registry) registry = new std::vector<TweenManager*>(1, nullptr);
    return *registry;
}

// Returns a reference so that SetCurrent and the destructor can assign through it. Null means that
// no manager is installed and Current uses its fallback.
TweenManager*& Installed() {
    static TweenManager* installed = nullptr;
    return installed;
}

// Joins lambdas into one callable, so that TaggedBody::Visit picks the branch for the held body by
// overload resolution. A last `auto&` branch catches the kinds that need nothing.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 (the fuzz build) deduces no aggregate arguments

// While at least one of these exists, Fire skips callbacks. It is a counter and not a flag because
// rewinds nest, and the destructor counts down on early returns and exceptions too. OnKill does
// not go through Fire, so it is not silenced.
class Silent {
public:
    explicit Silent(int& counter) : counter_(counter) { ++counter_; }
    ~Silent() { --counter_; }
    Silent(const Silent&) = delete;
    Silent& operator=(const Silent&) = delete;

private:
    int& counter_;
};

// Negative, NaN and infinite times all become 0 (NaN fails the comparison), so the durations,
// delays and step times that pass through here are finite and not negative.
float SanitizeTime(float seconds) { return seconds > 0.f && std::isfinite(seconds) ? seconds : 0.f; }

// Exact at both ends, unlike a + (b - a) * e.
template <class T>
T Lerp(const T& a, const T& b, float e) {
    return a * (1.f - e) + b * e;
}

float Snap(float v) { return std::round(v); }
template <glm::length_t N>
glm::vec<N, float> Snap(const glm::vec<N, float>& v) {
    return glm::round(v);
}

float ClampUnit(float v) { return std::clamp(v, 0.f, 1.f); }
template <glm::length_t N>
glm::vec<N, float> ClampUnit(const glm::vec<N, float>& v) {
    return glm::clamp(v, 0.f, 1.f);
}

// Lets WriteValue drop the mask loop at compile time for a float, which cannot be indexed.
template <class T>
constexpr int Components() {
    if constexpr (std::is_same_v<T, float>) {
        return 1;
    } else {
        return T::length();
    }
}

// The records are read in order, which the hardware fetches ahead by itself. While entries go the
// slot's way, the slots of those a little ahead that will too (no armed record) are fetched in
// software: the state at the front and the start of the body.
constexpr std::size_t kSlotAhead = 16;

// Whether the record's next joint, if this step reaches one, can be stepped from the record.
bool CanLoopHere(const tween_detail::HotFloat& h) {
    // The last loop is excluded, because finishing needs the slot for its callbacks and the kill.
    // With loops = 3, loops 0 and 1 may be crossed here and loop 2 may not.
    return (h.flags & tween_detail::HotFloat::kLoopsHere) && (h.loops < 0 || h.loop < h.loops - 1);
}
// A prefetch is a hint that changes no state, so it does not matter if the slot is dead or the
// tween has been killed by the time Step gets there.
void Prefetch(const tween_detail::Slot& s) {
    const char* p = reinterpret_cast<const char*>(&s);
    __builtin_prefetch(p);
    __builtin_prefetch(p + offsetof(tween_detail::SlotState, body) + 48);
}

// Writes the value at eased progress `e` of loop `k` (k counts only for incremental loops).
template <class T>
[[gnu::always_inline]] inline void WriteValue(ValueBody<T>& b, const Setter<T>& set, bool snapping, float e, float k) {
    // The order matters: the incremental shift and easing come first, then rounding, then the
    // clamp, and last the components outside the mask are replaced by their live values, which are
    // therefore neither rounded nor clamped.
    T v;
    if constexpr (std::is_same_v<T, glm::quat>) {
        // Rotations ignore the loop count, snapping and the clamp.
        v = glm::slerp(b.from, b.to, e);
    } else {
        // With from 0, to 10 and k = 2 the change is 20, so the third loop runs from 20 to 30.
        const T change = (b.to - b.from) * k;
        v = Lerp<T>(b.from + change, b.to + change, e);
        if (snapping) v = Snap(v);
        // Clamped at each write and not at the end value, because an overshooting curve leaves the
        // range in mid-loop.
        if (b.clampUnit) v = ClampUnit(v);
        if constexpr (Components<T>() > 1) {
            if (b.mask != 0) {
                // Read at each write, so another tween may move the other components meanwhile.
                // For a mask of 2 (Y), components 0, 2 and 3 come from `live`. CreateFromTo leaves
                // the mask at 0, so a body without a getter does not get here.
                const T live = b.get();
                for (int i = 0; i < Components<T>(); ++i) {
                    if (!(b.mask & (1 << i))) v[i] = live[i];
                }
            }
        }
    }
    set(v);
}

// Time inside the current loop, as the loop plays it (yoyo loops play backwards).
float InnerTime(const tween_detail::Slot& s, float local) {
    // In loop 1 of a yoyo tween with duration 2, local 0.5 becomes 1.5. Since `local` still grows,
    // the inner time falls, and that is what makes MoveSequence drive its items backwards.
    return s.loopType == LoopType::Yoyo && (s.loop & 1) ? s.duration - local : local;
}

// Must list the same kinds as WriteIfValue: the fast paths in StepRoot and DriveForward test this
// and then ignore WriteIfValue's result.
bool IsValue(const tween_detail::Slot& s) {
    return s.body.IsOneOf<ValueBody<float>, ValueBody<glm::vec2>, ValueBody<glm::vec3>, ValueBody<glm::vec4>,
                          ValueBody<glm::quat>>();
}

// The items of such a sequence have to be put back to their start before each new loop. A yoyo
// sequence instead plays its items back from where they are. Incremental sequences restart like
// plain ones.
bool RestartsChildren(const tween_detail::Slot& s) {
    return s.loopType != LoopType::Yoyo && s.body.Is<SequenceBody>();
}

// Total seconds played, loops included: duration 2, loop 3 and local 0.5 give 6.5. A finished
// tween returns `length` itself and not a sum, so comparing it with its length cannot fail by
// rounding.
float Position(const tween_detail::Slot& s, float length) {
    if (!s.started) return 0.f;
    if (s.complete) return length;
    return static_cast<float>(s.loop) * s.duration + s.local;
}

// kOnKill leaves the switch for the final return, which also gives the function a result on every
// path.
TweenCallback& CallbackOf(tween_detail::Slot& s, tween_detail::CallbackBit which) {
    switch (which) {
        case tween_detail::kOnStart: return s.onStart;
        case tween_detail::kOnUpdate: return s.onUpdate;
        case tween_detail::kOnStepComplete: return s.onStepComplete;
        case tween_detail::kOnComplete: return s.onComplete;
        case tween_detail::kOnKill: break;
    }
    return s.onKill;
}

// Keeps the bit and the function object in step. Fire and MarkDead test the bit alone and then
// call, so a bit left set over an empty callback would call nothing. Passing an empty callback
// removes the old one.
void SetCallbackOf(tween_detail::Slot& s, tween_detail::CallbackBit which, TweenCallback callback) {
    if (callback) {
        s.callbacks = static_cast<unsigned char>(s.callbacks | which);
    } else {
        s.callbacks = static_cast<unsigned char>(s.callbacks & ~which);
    }
    CallbackOf(s, which) = std::move(callback);
}

// Moves the accessors into `body`; false, with a warning, when one is missing.
template <class B, class G, class S>
bool TakeAccessors(B& body, G& get, S& set, const char* what) {
    // Both are tested before either is moved, and the builders call this before they take a slot,
    // so a refusal uses up nothing and the builder returns an empty handle.
    if (!get || !set) {
        Log::Warningf("tween: {} needs both a getter and a setter; none was started", what);
        return false;
    }
    body.get = std::move(get);
    body.set = std::move(set);
    return true;
}

void LogThrown(const char* what) { Log::Errorf("tween: a tween callback threw ({}); the tween was killed", what); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Manager lifetime and lookup

TweenManager::TweenManager() : id_(static_cast<std::uint32_t>(Registry().size())) {
    // id_ was read as the registry's size just before, so this push puts the manager at exactly
    // that index.
    Registry().push_back(this);
    // This capacity is also the limit of the pool: Release keeps a list only while the pool has
    // room, so pushing a spare list does not reallocate.
    spareChildren_.reserve(64);
}

TweenManager::~TweenManager() {
    Registry()[id_] = nullptr;  // from here on every handle to this manager reads dead
    // Without this, Current would go on returning a destroyed manager. Now it uses the fallback
    // again.
    if (Installed() == this) Installed() = nullptr;
}

// The fallback is made by the first call that finds nothing installed. It is a manager of its own:
// installing another one later does not move its tweens, and they advance only when the fallback
// itself is stepped.
TweenManager& TweenManager::Current() {
    if (TweenManager* installed = Installed()) return *installed;
    static auto* fallback = new TweenManager();  // never destroyed, like the registry
    return *fallback;
}

// Takes no ownership. The previous manager is returned so a caller can put it back; nullptr
// selects the fallback.
TweenManager* TweenManager::SetCurrent(TweenManager* manager) {
    TweenManager* previous = Installed();
    Installed() = manager;
    return previous;
}

// Reads the plain pointer instead of calling Registry, so asking about a handle does not create
// the list. The result is null for an empty handle, an index past the list and a destroyed
// manager, whose entry was cleared.
TweenManager* TweenManager::FromId(TweenId id) {
    // No manager made yet: no id names one.
    return registry && id.manager != 0 && id.manager < registry->size() ? (*registry)[id.manager] : nullptr;
}

// Null unless the id belongs to this manager and its tween is still alive. A kill raises the
// generation, so a handle with generation 5 fails as soon as the slot is at 6, whether or not it
// is in use again. For an armed tween the time is copied into the slot but the record stays armed,
// so queries do not cost the fast path; a caller that changes anything has to call Disarm as well.
TweenManager::Slot* TweenManager::Resolve(TweenId id) {
    if (id.manager != id_ || id.index >= Capacity()) return nullptr;
    Slot& s = At(id.index);
    if (!s.live || s.generation != id.generation) return nullptr;
    if (armed_[id.index]) {  // readers see the current time
        const HotFloat& h = Hot(id.index);
        s.local = h.local;
        s.loop = h.loop;
    }
    return &s;
}

// Use this instead of `body.set`: CreateNode moves a float tween's setter into its record, which
// leaves the one in the body empty.
template <class T>
Setter<T>& TweenManager::SetterOf(std::uint32_t index, ValueBody<T>& body) {
    if constexpr (std::is_same_v<T, float>) {
        (void)body;
        return Hot(index).set;
    } else {
        (void)index;
        return body.set;
    }
}

// The climb ends because Place puts only a top-level item into a different, top-level sequence, so
// parents cannot form a circle.
std::uint32_t TweenManager::RootOf(std::uint32_t index) const {
    while (At(index).parent != kNoSlot) index = At(index).parent;
    return index;
}

// Only the outermost Scope recycles slots. An inner one ends while functions further down the
// stack still hold references to slots that may have been killed meanwhile.
TweenManager::Scope::~Scope() {
    if (--m_.depth_ == 0) m_.FlushReleases();
}

// Records which tween is being driven, with its generation, so RootAlive can tell whether a
// callback killed it. The previous root is saved because a callback may complete or restart
// another tween, which opens a second RootScope inside the first.
TweenManager::RootScope::RootScope(TweenManager& m, std::uint32_t index)
    : m_(m), saved_(m.root_), savedSlot_(m.rootSlot_) {
    m_.root_ = {index, m.At(index).generation};
    m_.rootSlot_ = &m.At(index);
}

// Takes the generation the step began with and not the slot's present one. If the setter has just
// killed the tween, the two differ and RootAlive is false from the start.
TweenManager::RootScope::RootScope(TweenManager& m, Entry entry) : m_(m), saved_(m.root_), savedSlot_(m.rootSlot_) {
    m_.root_ = entry;
    m_.rootSlot_ = &m.At(entry.index);
}

// Both inline: asked at nearly every step of every tween and item.
[[gnu::always_inline]] inline bool TweenManager::RootAlive() const {
    // With no RootScope open there is no driven tween that could have died. Otherwise both the
    // live flag and the generation have to match, so a new tween in the same slot does not pass
    // for the old one.
    if (!rootSlot_) return true;
    return rootSlot_->live && rootSlot_->generation == root_.generation;
}

// An unlinked tween has an empty handle and does not count as dead; only a handle that names an
// object and no longer resolves does.
[[gnu::always_inline]] inline bool TweenManager::LinkDead(const Slot& s) const {
    return static_cast<bool>(s.link) && HandleTable::Resolve(s.link) == nullptr;
}

// The controls ask this before they rewind or jump, so no setter runs for a target that is gone.
// OnKill is still called.
bool TweenManager::KillIfLinkDead(std::uint32_t index) {
    if (!LinkDead(At(index))) return false;
    KillSlot(index, true);
    return true;
}

// Grows by whole chunks that stay where they are, so Slot references and the record pointers kept
// in active_ remain valid when tweens are created in callbacks. One flat vector of slots would
// break them.
void TweenManager::Reserve(std::size_t slots) {
    while (Capacity() < slots) {
        chunks_.push_back(std::make_unique<Slot[]>(kChunkSize));
        hot_.push_back(std::make_unique<HotFloat[]>(kChunkSize));
        // Done after the chunk is added, so each new slot gets its flag, unarmed.
        armed_.resize(Capacity(), 0);
        const auto base = static_cast<std::uint32_t>((chunks_.size() - 1) * kChunkSize);
        for (std::uint32_t i = kChunkSize; i-- > 0;) free_.push_back(base + i);  // low indices first
    }
    // Room for one entry per requested slot, so creating and killing that many tweens does not
    // reallocate these lists.
    active_.reserve(slots);
    release_.reserve(slots);
}

// A free slot was already reset by Release, or is new, so only the flags are set. The generation
// is left alone: it carries on from the slot's last tween, and that keeps old handles dead.
std::uint32_t TweenManager::Allocate() {
    if (free_.empty()) Reserve(Capacity() + kChunkSize);
    const std::uint32_t index = free_.back();
    free_.pop_back();
    Slot& s = At(index);
    s.live = true;
    s.inUse = true;
    return index;
}

// Makes a slot that no list steps. Sequence callbacks use it directly, since their sequence drives
// them; everything else goes through CreateRoot.
template <class B>
std::uint32_t TweenManager::CreateNode(B&& body, float duration) {
    const std::uint32_t index = Allocate();
    Slot& s = At(index);
    s.body.Emplace(std::forward<B>(body));
    s.duration = SanitizeTime(duration);
    // Moved before any handle to the tween exists, so the setter cannot be running while it moves.
    if (auto* plain = s.body.Get<ValueBody<float>>()) Hot(index).set = std::move(plain->set);
    return index;
}

// Adds the tween to the list that Step walks. When a callback creates it during a step, it lands
// past the count taken at the start of that step. Keeping the record's address is allowed because
// chunks do not move.
template <class B>
std::uint32_t TweenManager::CreateRoot(B&& body, float duration) {
    const std::uint32_t index = CreateNode(std::forward<B>(body), duration);
    active_.push_back({{index, At(index).generation}, &Hot(index)});
    ++liveRoots_;
    return index;
}

// ---------------------------------------------------------------------------------------------
// Builders

template <class T>
Tween TweenManager::CreateValue(Getter<T> get, Setter<T> set, T end, float duration, unsigned char mask,
                                bool clampUnit) {
    // The getter is not called here. Start calls it after the delay, so the tween begins from
    // whatever the value is by then.
    ValueBody<T> body;
    if (!TakeAccessors(body, get, set, "a tween")) return {};
    body.to = end;
    body.mask = mask;
    body.clampUnit = clampUnit;
    return Tween(IdOf(CreateRoot(std::move(body), duration)));
}

// Needs no getter, because the start value is given. It is written at once, before the first step,
// so the target already shows `from` while a delay runs. Since hasFrom is set, Start reads nothing
// and SetRelative has no effect on such a tween.
template <class T>
Tween TweenManager::CreateFromTo(Setter<T> set, T from, T to, float duration) {
    if (!set) {
        Log::Warning("tween: a tween needs a setter; none was started");
        return {};
    }
    ValueBody<T> body;
    body.set = std::move(set);
    body.from = from;
    body.to = to;
    body.hasFrom = true;
    const std::uint32_t index = CreateRoot(std::move(body), duration);
    const TweenId id = IdOf(index);
    try {
        // Keeps the slot from being recycled while its own setter runs, in case the setter kills
        // tweens.
        Scope scope(*this);
        RootScope root(*this, index);
        SetterOf(index, *At(index).body.Get<ValueBody<T>>())(from);
    } catch (const std::exception& e) {
        LogThrown(e.what());
        // The setter may have killed the tween before it threw, hence the lookup. OnKill is not
        // called after an exception.
        if (Resolve(id)) KillSlot(index, false);
    }
    return Tween(id);
}

template <class T>
Tween TweenManager::CreatePunch(Getter<T> get, Setter<T> set, T punch, float duration, int vibrato,
                                float elasticity) {
    PunchBody<T> body;
    if (!TakeAccessors(body, get, set, "a punch")) return {};
    body.punch = punch;
    // Apply divides by this count and uses count - 1 as the last stroke, so it must be at least 1.
    // An elasticity of 0 flattens the strokes that swing back past the start.
    body.vibrato = std::max(1, vibrato);
    body.elasticity = std::clamp(elasticity, 0.f, 1.f);
    return Tween(IdOf(CreateRoot(std::move(body), duration)));
}

// In this group of overloads the last two arguments mean that all components are written and
// nothing is clamped.
Tween TweenManager::To(Getter<float> get, Setter<float> set, float end, float duration) {
    return CreateValue<float>(std::move(get), std::move(set), end, duration, 0, false);
}
Tween TweenManager::To(Getter<glm::vec2> get, Setter<glm::vec2> set, glm::vec2 end, float duration) {
    return CreateValue<glm::vec2>(std::move(get), std::move(set), end, duration, 0, false);
}
Tween TweenManager::To(Getter<glm::vec3> get, Setter<glm::vec3> set, glm::vec3 end, float duration) {
    return CreateValue<glm::vec3>(std::move(get), std::move(set), end, duration, 0, false);
}
Tween TweenManager::To(Getter<glm::vec4> get, Setter<glm::vec4> set, glm::vec4 end, float duration) {
    return CreateValue<glm::vec4>(std::move(get), std::move(set), end, duration, 0, false);
}
Tween TweenManager::To(Getter<glm::quat> get, Setter<glm::quat> set, glm::quat end, float duration) {
    return CreateValue<glm::quat>(std::move(get), std::move(set), end, duration, 0, false);
}

Tween TweenManager::FromTo(Setter<float> set, float from, float to, float duration) {
    return CreateFromTo<float>(std::move(set), from, to, duration);
}
Tween TweenManager::FromTo(Setter<glm::vec2> set, glm::vec2 from, glm::vec2 to, float duration) {
    return CreateFromTo<glm::vec2>(std::move(set), from, to, duration);
}
Tween TweenManager::FromTo(Setter<glm::vec3> set, glm::vec3 from, glm::vec3 to, float duration) {
    return CreateFromTo<glm::vec3>(std::move(set), from, to, duration);
}
Tween TweenManager::FromTo(Setter<glm::vec4> set, glm::vec4 from, glm::vec4 to, float duration) {
    return CreateFromTo<glm::vec4>(std::move(set), from, to, duration);
}
Tween TweenManager::FromTo(Setter<glm::quat> set, glm::quat from, glm::quat to, float duration) {
    return CreateFromTo<glm::quat>(std::move(set), from, to, duration);
}

Tween TweenManager::ToAxis(Getter<glm::vec2> get, Setter<glm::vec2> set, TweenAxis axis, float end, float duration) {
    // TweenAxis::Y has the value 2, so the loop sets target[1]. target[0] stays 0 but is not
    // written to the target: with that mask WriteValue puts the live component there.
    const auto mask = static_cast<unsigned char>(axis);
    glm::vec2 target(0.f);
    for (int i = 0; i < 2; ++i) {
        if (mask & (1 << i)) target[i] = end;
    }
    return CreateValue<glm::vec2>(std::move(get), std::move(set), target, duration, mask & 3, false);
}
Tween TweenManager::ToAxis(Getter<glm::vec3> get, Setter<glm::vec3> set, TweenAxis axis, float end, float duration) {
    const auto mask = static_cast<unsigned char>(axis);
    glm::vec3 target(0.f);
    for (int i = 0; i < 3; ++i) {
        if (mask & (1 << i)) target[i] = end;
    }
    return CreateValue<glm::vec3>(std::move(get), std::move(set), target, duration, mask & 7, false);
}

// The clamp acts on what is written and not on `alpha`. A linear fade from 0 to 1.5 reaches 1
// after two thirds of its time and stays there.
Tween TweenManager::Fade(Getter<float> get, Setter<float> set, float alpha, float duration) {
    return CreateValue<float>(std::move(get), std::move(set), alpha, duration, 0, true);
}
Tween TweenManager::Fill(Getter<float> get, Setter<float> set, float amount, float duration) {
    return CreateValue<float>(std::move(get), std::move(set), amount, duration, 0, true);
}
// The zeros for red, green and blue are not written: the mask selects W, and the colour is read
// back live at each write. The clamp therefore limits alpha alone, and colour values above 1 pass
// through unchanged.
Tween TweenManager::ColorAlpha(Getter<glm::vec4> get, Setter<glm::vec4> set, float alpha, float duration) {
    return CreateValue<glm::vec4>(std::move(get), std::move(set), glm::vec4(0.f, 0.f, 0.f, alpha), duration,
                                  static_cast<unsigned char>(TweenAxis::W), true);
}

Tween TweenManager::Punch(Getter<float> get, Setter<float> set, float punch, float duration, int vibrato,
                          float elasticity) {
    return CreatePunch<float>(std::move(get), std::move(set), punch, duration, vibrato, elasticity);
}
Tween TweenManager::Punch(Getter<glm::vec2> get, Setter<glm::vec2> set, glm::vec2 punch, float duration,
                          int vibrato, float elasticity) {
    return CreatePunch<glm::vec2>(std::move(get), std::move(set), punch, duration, vibrato, elasticity);
}
Tween TweenManager::Punch(Getter<glm::vec3> get, Setter<glm::vec3> set, glm::vec3 punch, float duration,
                          int vibrato, float elasticity) {
    return CreatePunch<glm::vec3>(std::move(get), std::move(set), punch, duration, vibrato, elasticity);
}

Tween TweenManager::Jump(Getter<glm::vec3> get, Setter<glm::vec3> set, glm::vec3 end, float power, int jumps,
                         float duration) {
    JumpBody body;
    if (!TakeAccessors(body, get, set, "a jump")) return {};
    body.to = end;
    body.power = power;
    // Apply uses jumps - 1 as the last hop, so there has to be at least one.
    body.jumps = std::max(1, jumps);
    return Tween(IdOf(CreateRoot(std::move(body), duration)));
}

Tween TweenManager::Path(Getter<glm::vec3> get, Setter<glm::vec3> set, std::span<const glm::vec3> points,
                         float duration, int resolution) {
    PathBody body;
    if (!TakeAccessors(body, get, set, "a path")) return {};
    body.resolution = std::max(1, resolution);
    const std::uint32_t index = CreateRoot(std::move(body), duration);
    Slot& s = At(index);
    // Room for the start point and the length table now, so starting never allocates.
    s.pathPoints.reserve(points.size() + 1);
    // Copied into the slot, so the caller's span has to last only for this call. The position read
    // by the getter is put in front later, in Start.
    s.pathPoints.assign(points.begin(), points.end());
    // Three points may become four with the start point, which makes three segments. At a
    // resolution of 10 that is 30 samples and the leading entry, 31 in all.
    s.pathLengths.reserve(points.size() * static_cast<std::size_t>(std::max(1, resolution)) + 1);
    return Tween(IdOf(index));
}

// The wait is the tween's duration and not its delay, and the callback is its OnComplete. So
// Elapsed counts the wait, a later SetOnComplete replaces the callback, and a call after 0 seconds
// runs in the next step.
Tween TweenManager::DelayedCall(float seconds, TweenCallback callback, TweenClock clock) {
    const std::uint32_t index = CreateRoot(CallBody{}, seconds);
    Slot& s = At(index);
    SetCallbackOf(s, tween_detail::kOnComplete, std::move(callback));
    s.clock = clock;
    return Tween(IdOf(index));
}

Sequence TweenManager::NewSequence() {
    // Starts with no length; placing items and intervals makes it longer. The ease is set to
    // linear because a curve here would bend the time of all the items.
    const std::uint32_t index = CreateRoot(SequenceBody{}, 0.f);
    At(index).ease = Ease::Linear;
    return Sequence(IdOf(index));
}

// ---------------------------------------------------------------------------------------------
// Stepping

void TweenManager::Step(float scaledDeltaTime, float unscaledDeltaTime) {
    // A nested step would advance tweens twice in one frame and change hotCurrent_ under the outer
    // loop.
    if (stepping_) {
        Log::Warning("tween: Step was called from inside a tween callback; ignored");
        return;
    }
    // A bad frame time counts as 0 and the walk still takes place, so dead links are noticed and
    // new tweens without a delay still start.
    const float scaled = SanitizeTime(scaledDeltaTime);
    const float unscaled = SanitizeTime(unscaledDeltaTime);
    stepping_ = true;
    {
        Scope scope(*this);
        // Tweens created by callbacks are appended past `count` and wait for the next step.
        const std::size_t count = active_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Copied and not referenced, because a callback that creates a tween may make active_
            // grow and move its elements.
            const Entry entry = active_[i].entry;
            // A handle reaching this tween from inside its own armed step (from its setter)
            // disarms it and makes it busy (Disarm); its steps the slot's way run unarmed, so
            // there the mark changes nothing.
            hotCurrent_ = entry.index;
            // The generation is compared because the entry may be stale: the slot's record could
            // be armed for a later tween.
            if (HotFloat& h = *active_[i].hot; armed_[entry.index] && h.generation == entry.generation) {
                try {
                    // A false result comes before the record has moved or written anything, so the
                    // slot's way below can take the whole step from the beginning. True means the
                    // entry is done for this frame, even if its setter killed it.
                    if (StepArmed(entry, h, (h.flags & HotFloat::kRealClock) ? unscaled : scaled)) continue;
                } catch (const std::exception& e) {
                    LogThrown(e.what());
                    // The setter or a callback may have killed the tween before throwing, so it is
                    // checked again. A tween that dies by an exception does not get OnKill, but
                    // the other tweens still get their step.
                    if (At(entry.index).live && At(entry.index).generation == entry.generation) KillSlot(entry.index, false);
                    continue;
                } catch (...) {
                    LogThrown("unknown exception");
                    if (At(entry.index).live && At(entry.index).generation == entry.generation) KillSlot(entry.index, false);
                    continue;
                }
                hotCurrent_ = kNoSlot;  // not from inside its own step: no need to make it busy
                Disarm(entry.index);    // the slot's way from here
            }
            // Entries going the slot's way tend to come in runs (sequences, tweens made in the
            // same frame): fetch the slot a little ahead when it will go that way too.
            if (i + kSlotAhead < count) {
                const std::uint32_t ahead = active_[i + kSlotAhead].entry.index;
                if (!armed_[ahead]) Prefetch(At(ahead));
            }
            Slot& s = At(entry.index);
            // An earlier tween's callback in this same step may have killed this one or put it
            // into a sequence. Nested tweens must not be stepped here too, or they would advance
            // twice.
            if (!s.live || s.generation != entry.generation || s.parent != kNoSlot) continue;
            // Tested before the pause, so a paused tween, or a finished one kept by auto-kill off,
            // is also killed once its target is gone.
            if (LinkDead(s)) {
                KillSlot(entry.index, true);
                continue;
            }
            if (s.paused || s.complete) continue;
            ++slotSteps_;
            try {
                const float dt = s.clock == TweenClock::Real ? unscaled : scaled;
                StepRoot(entry.index, s, dt);
                // StepRoot may have killed the tween. Its slot keeps the body until the Scope
                // ends, and Arm turns down a slot that is not live.
                if (s.body.Is<ValueBody<float>>()) Arm(entry.index);  // only float tweens have a record
            } catch (const std::exception& e) {
                LogThrown(e.what());
                if (At(entry.index).live && At(entry.index).generation == entry.generation) KillSlot(entry.index, false);
            } catch (...) {
                LogThrown("unknown exception");
                if (At(entry.index).live && At(entry.index).generation == entry.generation) KillSlot(entry.index, false);
            }
        }
        // No armed step is running any more, so a later Disarm must not mark a slot busy: nothing
        // would clear the mark.
        hotCurrent_ = kNoSlot;
        // Drop killed and nested entries, keeping creation order (in place: no allocation). A
        // step in which no top-level tween ended or went into a sequence has none to drop.
        if (rootsLeft_) {
            rootsLeft_ = false;
            std::erase_if(active_, [this](const Active& a) {
                const Entry& e = a.entry;
                // A matching armed record proves that the tween is alive and top-level, without
                // reading the slot: KillSlot disarms, and Place takes only tweens that have not
                // started, which cannot be armed.
                if (armed_[e.index] && a.hot->generation == e.generation) return false;
                const Slot& s = At(e.index);
                return !s.live || s.generation != e.generation || s.parent != kNoSlot;
            });
        }
    }
    // Cleared after the Scope has ended. If that Scope was the outermost, captures were destroyed
    // with the flag still set, so a Step called from a capture's destructor is refused as well.
    stepping_ = false;
}

namespace {

// The value an armed record writes at `local` seconds into its loop.
[[gnu::always_inline]] inline float ArmedValue(const tween_detail::HotFloat& h, float local) {
    using tween_detail::HotFloat;
    // A backward loop mirrors the time: duration 2 and local 0.5 give progress 1.5 / 2 = 0.75. The
    // division is allowed because Arm accepts only durations above kInstant. `from` and `to`
    // already contain an incremental loop's shift, so no loop count is needed.
    const float e = Evaluate(h.ease, (h.back ? h.duration - local : local) / h.duration, h.overshoot, h.period);
    float v = Lerp(h.from, h.to, e);
    if (h.flags & (HotFloat::kSnapping | HotFloat::kClampUnit)) [[unlikely]] {
        if (h.flags & HotFloat::kSnapping) v = Snap(v);
        if (h.flags & HotFloat::kClampUnit) v = ClampUnit(v);
    }
    return v;
}

}  // namespace

// Does what StepRoot, Forward and Apply would for a float tween, in the same order, from the
// record alone. The usual frame (inside the loop) is handled here, inline in Step; a loop's end in
// StepArmedJoint.
[[gnu::always_inline]] inline bool TweenManager::StepArmed(Entry entry, HotFloat& h, float dt) {
    if (h.link && HandleTable::Resolve(h.link) == nullptr) [[unlikely]]
        return false;  // the slot's way kills it
    // With duration 0.3 and local 0.28, a step of 0.016 stays inside the loop. The next one starts
    // at 0.296 and goes to the joint.
    if (!(dt < h.duration - h.local - kReach)) return StepArmedJoint(entry, h, dt);
    if (dt > 0.f) {  // no time passing writes nothing
        h.local += dt;
        h.set(ArmedValue(h, h.local));
        // The flag is off only if the setter touched its own tween through a handle. The slot then
        // holds the time again, and the step has to be finished there.
        if (!armed_[entry.index]) FinishArmedStep(entry);
    }
    return true;
}

// Crosses a single joint. It refuses the last loop, and also a remainder that would fill another
// loop: with duration 0.1, local 0.05 and dt 0.25, 0.2 is left over, so Forward has to cross the
// joints. The refusal comes before the first write, as Step relies on.
bool TweenManager::StepArmedJoint(Entry entry, HotFloat& h, float dt) {
    const float d = h.duration;
    const float room = d - h.local;
    const float amount = std::max(0.f, dt - room);  // carried into the next loop
    if (!CanLoopHere(h) || !(amount < d - kReach)) return false;
    h.local = d;
    // The end value is written even when time is left for the next loop, so the setter sees each
    // loop reach its end, as it does in Forward.
    h.set(ArmedValue(h, d));
    // Tested before the loop counter moves: the slot received the state at the loop's end, and
    // FinishArmedJoint carries on from exactly there.
    if (!armed_[entry.index]) {
        FinishArmedJoint(entry, amount);
        return true;
    }
    ++h.loop;
    if (h.loops < 0 && h.loop >= (1 << 30)) h.loop -= 1 << 30;  // as Forward keeps it
    h.back = (h.flags & HotFloat::kYoyo) && (h.loop & 1);
    h.local = 0.f;
    // With nothing left over, the loop's end value stays visible until the next step.
    if (amount > 0.f) {
        h.local = amount;
        h.set(ArmedValue(h, amount));
        if (!armed_[entry.index]) FinishArmedStep(entry);
    }
    return true;
}

// The rest of StepRoot for a step whose setter touched its own tween. The setter may have added an
// OnUpdate, which is now due, or asked for a control, which was deferred because Disarm marked the
// slot busy.
void TweenManager::FinishArmedStep(Entry entry) {
    RootScope root(*this, entry);
    Slot& s = At(entry.index);
    if (!RootAlive() || ((s.callbacks & tween_detail::kOnUpdate) && !Fire(s, tween_detail::kOnUpdate))) return;
    // Has to come before RunPending, or the control would find the slot busy and be deferred
    // again.
    s.busy = false;
    if (s.pending != PendingOp::None) RunPending(entry.index);
}

// Continues where Forward would be after writing a loop's end: OnStepComplete, which the setter
// may have just added, then the loop counter, then the remaining time. Unlike a step inside a loop
// it can finish the tween, for example after the setter lowered the loop count, so the kill is
// handled here too.
void TweenManager::FinishArmedJoint(Entry entry, float amount) {
    RootScope root(*this, entry);
    Slot& s = At(entry.index);
    if (!RootAlive() || !Fire(s, tween_detail::kOnStepComplete)) return;
    ++s.loop;
    if (s.loops < 0 && s.loop >= (1 << 30)) s.loop -= 1 << 30;
    s.local = 0.f;
    // `moved` is true because the loop's end was already written, so OnUpdate is due even with no
    // time left.
    if (!Forward(entry.index, amount, true)) return;
    s.busy = false;
    if (s.complete && s.autoKill) {
        KillSlot(entry.index, true);
        return;
    }
    if (s.pending != PendingOp::None) RunPending(entry.index);
}

void TweenManager::Arm(std::uint32_t index) {
    const Slot& s = At(index);
    // The kind first: most slots stepped the general way are not float tweens.
    const auto* plain = const_cast<Slot&>(s).body.Get<ValueBody<float>>();
    // Each condition stands for work the record does not do: waiting, rewinding, running a control
    // or calling OnUpdate. The duration test also keeps a near-zero divisor out of ArmedValue.
    if (!plain || !s.live || s.parent != kNoSlot || !s.started || s.complete || s.paused || s.busy || s.rewindDue ||
        s.delayLeft > 0.f || s.pending != PendingOp::None || !(s.duration > kInstant) ||
        (s.callbacks & tween_detail::kOnUpdate))
        return;
    HotFloat& h = Hot(index);
    // The shift is built into the ends: from 0 to 10 in loop 2 gives 20 and 30. That holds for
    // this loop only, which is why incremental tweens do not cross joints from the record.
    const float k = s.loopType == LoopType::Incremental ? static_cast<float>(s.loop) : 0.f;
    const float change = (plain->to - plain->from) * k;  // as WriteValue adds it
    h.local = s.local;
    h.duration = s.duration;
    h.from = plain->from + change;
    h.to = plain->to + change;
    h.overshoot = s.overshoot;
    h.period = s.period;
    h.link = s.link;
    h.generation = s.generation;
    h.loop = s.loop;
    h.loops = s.loops;
    h.back = s.loopType == LoopType::Yoyo && (s.loop & 1);
    h.ease = s.ease;
    unsigned flags = (s.snapping ? HotFloat::kSnapping : 0u) | (plain->clampUnit ? HotFloat::kClampUnit : 0u) |
                     (s.clock == TweenClock::Real ? HotFloat::kRealClock : 0u) |
                     (s.loopType == LoopType::Yoyo ? HotFloat::kYoyo : 0u);
    // Incremental loops move their ends at a joint, and a step-complete callback or a finishing
    // endless tween needs the slot there.
    if (s.loopType != LoopType::Incremental && !s.finishing && !(s.callbacks & tween_detail::kOnStepComplete))
        flags |= HotFloat::kLoopsHere;
    h.flags = static_cast<unsigned char>(flags);
    armed_[index] = 1;
}

// Writes back the time and the loop count, which are all the record changes that the slot cannot
// work out itself; `back` follows from the loop's parity, and settings are changed in the slot.
// The float setter stays in the record.
void TweenManager::Disarm(std::uint32_t index) {
    if (!armed_[index]) return;
    armed_[index] = 0;
    const HotFloat& h = Hot(index);
    Slot& s = At(index);
    s.local = h.local;
    s.loop = h.loop;
    if (index == hotCurrent_) s.busy = true;
}

// Inline: Step is its one caller. The usual frame of a value tween (inside its current loop, no
// joint to handle) writes the value here: what MoveInner and Apply would do, in the same order,
// without the calls.
[[gnu::always_inline]] inline void TweenManager::StepRoot(std::uint32_t index, Slot& s, float dt) {
    // From here on a callback that kills this tween is noticed by RootAlive.
    RootScope root(*this, index);
    if (s.delayLeft > 0.f) {
        // With 0.01 s of delay left and a step of 0.016 s, the tween starts and plays the
        // remaining 0.006 s. During the wait nothing is read, written or called.
        if (dt < s.delayLeft - kReach) {
            s.delayLeft -= dt;
            return;
        }
        dt = std::max(0.f, dt - s.delayLeft);  // the rest of the step already plays
        s.delayLeft = 0.f;
    }
    // Setters and callbacks run from here, and complete, restart or goto asked from them waits for
    // RunPending. The early returns below leave the flag set because the tween is dead by then and
    // Release resets the slot.
    s.busy = true;
    // Starting, a due rewind, instant loops, steps of no time and joints are all left to Forward.
    if (s.started && !s.rewindDue && s.duration > kInstant && dt > 0.f && dt < s.duration - s.local - kReach) {
        // The usual frame: somewhere inside the current loop, no joint to handle.
        const float from = s.local;
        s.local += dt;
        if (IsValue(s)) {
            WriteIfValue(index, s, Evaluate(s.ease, InnerTime(s, s.local) / s.duration, s.overshoot, s.period));
            // The setter may have killed the tween, so this is asked before the callback.
            if (!RootAlive() || !Fire(s, tween_detail::kOnUpdate)) return;
        } else if (!MoveInner(index, InnerTime(s, from), InnerTime(s, s.local)) || !Fire(s, tween_detail::kOnUpdate)) {
            return;
        }
    } else if (!Forward(index, dt)) {
        return;  // killed by one of its callbacks
    }
    s.busy = false;
    // The kill is here and not in Forward, because Forward also finishes sequence items, which
    // must survive to be played again. It comes before RunPending, so a restart asked from
    // OnComplete takes effect only with auto-kill off.
    if (s.complete && s.autoKill) {
        KillSlot(index, true);
        return;
    }
    if (s.pending != PendingOp::None) RunPending(index);
}

// The request is cleared before it runs, because CompleteNow and GotoNow end by calling this again
// and would repeat it. A slot holds one request, so a later one replaces an earlier one, except
// that a plain complete does not weaken a complete-and-kill.
void TweenManager::RunPending(std::uint32_t index) {
    Slot& s = At(index);
    const PendingOp op = s.pending;
    s.pending = PendingOp::None;
    switch (op) {
        case PendingOp::None: break;
        case PendingOp::Complete: CompleteNow(index, false); break;
        case PendingOp::CompleteKill: CompleteNow(index, true); break;
        case PendingOp::Restart: RestartNow(index); break;
        case PendingOp::Goto: GotoNow(index, s.pendingTime); break;
    }
}

// Inline: most asks find no callback.
[[gnu::always_inline]] inline bool TweenManager::Fire(Slot& s, tween_detail::CallbackBit which) {
    if (silent_ == 0 && (s.callbacks & which)) [[unlikely]]
        return Call(s, which);
    // Asked even when no callback ran, because the setter called just before may have killed the
    // tween.
    return RootAlive();
}

bool TweenManager::Call(Slot& s, tween_detail::CallbackBit which) {
    {
        // If the callback kills its own tween, the slot is recycled after the call at the
        // earliest, so the function object is not destroyed while it runs.
        Scope scope(*this);
        CallbackOf(s, which)();
    }
    return RootAlive();
}

// Runs once in a tween's life. Rewind leaves `started` set, so later restarts reuse the start
// values read here.
bool TweenManager::Start(std::uint32_t index) {
    Slot& s = At(index);
    // Set before any game code runs, so a getter or OnStart that tries to change the delay, or to
    // put this tween into a sequence, already finds it started and is refused.
    s.started = true;
    // A sequence's first sweep has to include the items placed at exactly 0.
    s.freshLoop = true;
    s.body.Visit(Overloaded{
                   [&]<class T>(ValueBody<T>& b) {
                       if (b.hasFrom) return;
                       b.from = b.get();
                       // The offset is replaced by the absolute end: start 5 and offset 3 give 8.
                       // Coming here a second time would add it again.
                       if (s.relative) {
                           if constexpr (std::is_same_v<T, glm::quat>) {
                               b.to = b.from * b.to;
                           } else {
                               b.to = b.from + b.to;
                           }
                       }
                   },
                   [&]<class T>(PunchBody<T>& b) { b.origin = b.get(); },
                   [&](JumpBody& b) {
                       b.from = b.get();
                       if (s.relative) b.to += b.from;
                   },
                   [&](PathBody& b) {
                       const glm::vec3 origin = b.get();
                       if (s.relative) {
                           for (glm::vec3& p : s.pathPoints) p += origin;
                       }
                       // Skipped when the path already begins where the target is, because a
                       // doubled point would make a first segment of no length.
                       if (s.pathPoints.empty() || glm::length(s.pathPoints.front() - origin) > 1e-5f) {
                           s.pathPoints.insert(s.pathPoints.begin(), origin);
                       }
                       // Comes after the start point is in, since the table has entries for each
                       // segment.
                       BuildCatmullRomLengths(s.pathPoints, b.resolution, s.pathLengths);
                   },
                   [](auto&) {},
               });
    // A getter may have killed the tween.
    if (!RootAlive()) return false;
    return Fire(s, tween_detail::kOnStart);
}

// Moves a tween or an item by `amount` seconds, starting it if needed, and crosses as many loop
// joints as that takes. `moved` tells it that the caller has already written a value, so OnUpdate
// is due even if no time is left. It marks a finished tween complete but does not kill it.
bool TweenManager::Forward(std::uint32_t index, float amount, bool moved) {
    Slot& s = At(index);
    if (!s.started && !Start(index)) return false;
    if (s.complete) return true;
    const float d = s.duration;
    if (d <= kInstant) {
        s.complete = true;
        // An instant tween goes straight to its last loop: with 3 loops, `loop` is 2, so an
        // incremental change from 0 to 10 ends at 30. OnStepComplete runs once and not once per
        // loop, and an endless tween finishes too.
        s.loop = std::max(0, s.loops - 1);
        s.local = d;
        if (!MoveInner(index, 0.f, d)) return false;
        return Fire(s, tween_detail::kOnUpdate) && Fire(s, tween_detail::kOnStepComplete) && Fire(s, tween_detail::kOnComplete);
    }
    // The items kept showing the last loop's end while no time passed. Now that time moves on,
    // they go back to their start before the new loop is played.
    if (s.rewindDue && amount > 0.f) {
        s.rewindDue = false;
        if (!RewindItems(index)) return false;
    }
    int crossings = 0;
    for (;;) {
        // With loops = 3 this is true in loop 2. For an endless tween it is true only when
        // CompleteNow has asked it to finish.
        const bool last = s.finishing || (s.loops >= 0 && s.loop >= s.loops - 1);
        const float room = d - s.local;
        if (amount < room - kReach) {
            // A step of no time writes nothing and so does not call OnUpdate.
            if (amount > 0.f) {
                const float from = s.local;
                s.local += amount;
                if (!MoveInner(index, InnerTime(s, from), InnerTime(s, s.local))) return false;
                moved = true;
            }
            break;
        }
        // With duration 1 and local 0.9, an amount of 0.25 uses 0.1 here and takes 0.15 into the
        // next loop.
        amount = std::max(0.f, amount - room);  // carried into the next loop
        const float from = s.local;
        s.local = d;
        if (!MoveInner(index, InnerTime(s, from), InnerTime(s, d))) return false;
        moved = true;
        if (last) {
            // `loop` is not raised and `local` stays at the duration, so the tween still describes
            // the end of its last loop. CompletedLoops adds the missing one.
            s.complete = true;
            break;
        }
        if (!Fire(s, tween_detail::kOnStepComplete)) return false;
        ++s.loop;
        if (s.loops < 0 && s.loop >= (1 << 30)) s.loop -= 1 << 30;  // endless: keep the parity, stay in range
        s.local = 0.f;
        if (RestartsChildren(s)) {
            // With no time left the items keep showing the loop's end until the next step.
            if (amount <= 0.f) {
                s.rewindDue = true;
            } else if (!RewindItems(index)) {
                return false;
            }
        }
        if (s.loops < 0 && ++crossings >= kMaxLoopsPerStep) break;
    }
    // One OnUpdate per call, however many joints were crossed. At the end the order is OnUpdate,
    // OnStepComplete, OnComplete.
    if (moved && !Fire(s, tween_detail::kOnUpdate)) return false;
    if (s.complete) return Fire(s, tween_detail::kOnStepComplete) && Fire(s, tween_detail::kOnComplete);
    return true;
}

// Plays an item back, for the returning loops of a yoyo sequence or an overshooting ease. Of its
// own callbacks only OnUpdate runs. An amount of kInfinity goes to the start of the first loop.
bool TweenManager::Backward(std::uint32_t index, float amount) {
    Slot& s = At(index);
    if (!s.started) return true;
    const float d = s.duration;
    // Lets the item play forward again later, since Forward does nothing on a completed one.
    s.complete = false;
    bool itemsAtEnd = s.rewindDue;  // still showing the previous loop's end
    s.rewindDue = false;
    bool moved = false;
    while (amount > 0.f) {
        if (amount < s.local) {
            const float from = s.local;
            s.local -= amount;
            if (!MoveInner(index, InnerTime(s, from), InnerTime(s, s.local))) return false;
            moved = true;
            break;
        }
        // With duration 1, loop 2 and local 0.2, going back 0.5 first reaches the start of loop 2.
        // The 0.3 left over takes it from the end of loop 1 to local 0.7.
        amount -= s.local;
        const float from = s.local;
        s.local = 0.f;
        if (!MoveInner(index, InnerTime(s, from), InnerTime(s, 0.f))) return false;
        moved = true;
        // Nothing lies before the first loop, so the rest of the amount is dropped. This is also
        // what ends the loop for an infinite amount.
        if (s.loop == 0) break;
        --s.loop;
        s.local = d;
        const bool settle = RestartsChildren(s) && !itemsAtEnd;
        itemsAtEnd = false;
        if (settle) {
            // The previous loop ended with every item at its end: put them there before going back.
            Silent quiet(silent_);
            // Makes the silent sweep include the items placed at time 0.
            s.freshLoop = true;
            if (!MoveSequence(index, 0.f, d)) return false;
        }
    }
    return !moved || Fire(s, tween_detail::kOnUpdate);
}

// Inline: every move of a value or a sequence goes through here.
[[gnu::always_inline]] inline bool TweenManager::MoveInner(std::uint32_t index, float from, float to) {
    Slot& s = At(index);
    if (s.body.Is<SequenceBody>()) return MoveSequence(index, from, to);
    // A callback item has nothing to write. Forward and DriveBackward fire its OnComplete.
    if (s.body.Is<CallBody>()) return true;
    // A value depends only on where it arrives, so `from` matters to sequences alone. An instant
    // tween counts as fully played, which also avoids dividing by a duration near zero.
    return Apply(index, s.duration > kInstant ? to / s.duration : 1.f);
}

// Moves the timeline between two inner times and drives the items on the way: in placement order
// going forward, in reverse going back. Where two items write the same value, the later one wins
// going forward and the earlier one going back.
bool TweenManager::MoveSequence(std::uint32_t index, float from, float to) {
    Slot& s = At(index);
    const float d = s.duration;
    // Both ends are eased, and the direction is chosen from the eased times. A curve that swings
    // back therefore drives the items backwards in the middle of a forward loop.
    if (s.ease != Ease::Linear && d > kInstant) {
        from = d * Evaluate(s.ease, from / d, s.overshoot, s.period);
        to = d * Evaluate(s.ease, to / d, s.overshoot, s.period);
    }
    // Items exactly at `from` were reached by the previous sweep and must not run twice. A fresh
    // loop has no previous sweep, so without this flag a callback at time 0 would be skipped.
    const bool includeFrom = s.freshLoop;
    s.freshLoop = false;
    const std::size_t count = s.children.size();
    if (to > from || (includeFrom && to == from)) {
        for (std::size_t k = 0; k < count; ++k) {
            const Child child = s.children[k];
            if (child.start > to) break;  // sorted by start: nothing later is reached
            if (!DriveForward(child, from, to, includeFrom)) return false;
        }
    } else if (to < from) {
        // No early exit here: the list is sorted by start and not by end, so a long item placed
        // early may still have to move. Each item decides for itself.
        for (std::size_t k = count; k-- > 0;) {
            if (!DriveBackward(s.children[k], from, to)) return false;
        }
    }
    return true;
}

// Brings an item to the position that timeline time `to` gives it. The distance is measured from
// what the item has already played and not from `from`, so a small shortfall in one sweep is made
// up in the next.
[[gnu::always_inline]] inline bool TweenManager::DriveForward(const Child& child, float from, float to, bool includeFrom) {
    Slot& c = At(child.index);
    if (c.inert) return true;
    if (LinkDead(c)) {
        // The item is left alone and not killed: its slot belongs to the sequence, which goes on
        // with the other items and releases them all together.
        c.inert = true;
        return true;
    }
    if (child.length <= kInstant) {
        // An instant item runs when its time lies after `from` and up to `to`. One at 1.0 runs in
        // the sweep from 0.9 to 1.0 and not again from 1.0 to 1.1.
        const bool crossed = (child.start > from || (includeFrom && child.start == from)) && child.start <= to;
        if (!crossed) return true;
        // Cleared so the item runs each time the timeline passes it. An amount of 0 is enough,
        // since Forward finishes an instant tween at once.
        c.complete = false;
        return Forward(child.index, 0.f);
    }
    // An item placed at 2 with length 1 has its target at 0.4 when `to` is 2.4. If it has played
    // 0.1, it moves by 0.3.
    const float target = std::min(to - child.start, child.length);
    const float current = Position(c, child.length);
    if (target <= 0.f || target <= current) return true;
    // Reaching the end must complete the item even when the subtraction rounds short.
    const float amount = target >= child.length ? kInfinity : target - current;
    if (FrameCaches::Enabled() && c.started && !c.complete && !c.rewindDue && c.duration > kInstant &&
        amount > 0.f && amount < c.duration - c.local - kReach && IsValue(c)) {
        // A value item inside its loop, the usual frame of a sequence: what Forward, MoveInner and
        // Apply do there, in the same order, without the calls.
        c.local += amount;
        WriteIfValue(child.index, c, Evaluate(c.ease, InnerTime(c, c.local) / c.duration, c.overshoot, c.period));
        if (!RootAlive() || !Fire(c, tween_detail::kOnUpdate)) return false;
        if (c.complete) return Fire(c, tween_detail::kOnStepComplete) && Fire(c, tween_detail::kOnComplete);
        return true;
    }
    return Forward(child.index, amount);
}

bool TweenManager::DriveBackward(const Child& child, float from, float to) {
    Slot& c = At(child.index);
    // An item that has not started has written nothing, so there is nothing to undo.
    if (c.inert || !c.started) return true;
    if (LinkDead(c)) {
        c.inert = true;
        return true;
    }
    if (child.length <= kInstant) {
        // The mirror image of the forward test: the item's time lies from `to` up to, but not
        // including, `from`. A callback at the very end of a yoyo loop runs on the way in and not
        // again as the timeline turns.
        const bool crossed = child.start >= to && child.start < from;
        if (!crossed) return true;
        c.complete = false;
        if (c.body.Is<CallBody>()) return Fire(c, tween_detail::kOnComplete);
        // An instant tween passed backwards returns to its start value, without callbacks.
        return Rewind(child.index);
    }
    const float target = std::max(to - child.start, 0.f);
    const float current = Position(c, child.length);
    if (target >= current) return true;
    // Going to or past the item's start uses infinity, so rounding cannot leave the item slightly
    // short of it.
    return Backward(child.index, target <= 0.f ? kInfinity : current - target);
}

// Writes the value at eased progress `e` and returns true, or returns false without writing when
// the slot holds no value tween. The caller still has to ask RootAlive, since the setter may have
// killed the tween.
[[gnu::always_inline]] inline bool TweenManager::WriteIfValue(std::uint32_t index, Slot& s, float e) {
    const float k = s.loopType == LoopType::Incremental ? static_cast<float>(s.loop) : 0.f;
    if (auto* plain = s.body.Get<ValueBody<float>>()) {  // by far the most common kind
        WriteValue(*plain, Hot(index).set, s.snapping, e, k);
        return true;
    }
    // Each kind in turn, so every write is inline here (a visit of all kinds was a call).
    if (auto* b = s.body.Get<ValueBody<glm::vec2>>()) {
        WriteValue(*b, b->set, s.snapping, e, k);
    } else if (auto* b3 = s.body.Get<ValueBody<glm::vec3>>()) {
        WriteValue(*b3, b3->set, s.snapping, e, k);
    } else if (auto* b4 = s.body.Get<ValueBody<glm::vec4>>()) {
        WriteValue(*b4, b4->set, s.snapping, e, k);
    } else if (auto* q = s.body.Get<ValueBody<glm::quat>>()) {
        WriteValue(*q, q->set, s.snapping, e, k);
    } else {
        return false;
    }
    return true;
}

// `t` is plain progress through the loop and `e` the eased one. Value kinds are done by
// WriteIfValue, the rest here.
bool TweenManager::Apply(std::uint32_t index, float t) {
    Slot& s = At(index);
    const float e = Evaluate(s.ease, t, s.overshoot, s.period);
    if (WriteIfValue(index, s, e)) return RootAlive();
    const float k = s.loopType == LoopType::Incremental ? static_cast<float>(s.loop) : 0.f;
    s.body.Visit(Overloaded{
                   [&]<class T>(PunchBody<T>& b) {
                       // A curve that leaves the range would pick a stroke that does not exist.
                       const float p = std::clamp(e, 0.f, 1.f);
                       T offset(0.f);
                       // At the end the offset is exactly 0. The sine of a float pi is not, and
                       // would leave the target slightly off its start.
                       if (p < 1.f) {
                           // Stroke i of n swings out (even) or back past the start (odd), shrinking.
                           const int strokes = b.vibrato;
                           // With 4 strokes and p = 0.375, x is 1.5: stroke 1, at its middle. Its
                           // amplitude is 3/4 times -elasticity and the sine is 1, so with
                           // elasticity 1 the target is 0.75 of the punch behind its start.
                           const float x = p * static_cast<float>(strokes);
                           const int i = std::min(static_cast<int>(x), strokes - 1);
                           float amplitude = static_cast<float>(strokes - i) / static_cast<float>(strokes);
                           if (i & 1) amplitude *= -b.elasticity;
                           offset = b.punch * (amplitude * std::sin(kPi * (x - static_cast<float>(i))));
                       }
                       T v = b.origin + offset;
                       if (s.snapping) v = Snap(v);
                       b.set(v);
                   },
                   [&](JumpBody& b) {
                       const glm::vec3 change = (b.to - b.from) * k;
                       glm::vec3 v = Lerp(b.from + change, b.to + change, e);
                       // Hops follow plain time, so each arc is a parabola whatever the easing.
                       const float x = std::clamp(t, 0.f, 1.f) * static_cast<float>(b.jumps);
                       const int j = std::min(static_cast<int>(x), b.jumps - 1);
                       const float h = x - static_cast<float>(j);
                       v.y += b.power * 4.f * h * (1.f - h);
                       if (s.snapping) v = Snap(v);
                       b.set(v);
                   },
                   [&](PathBody& b) {
                       glm::vec3 v = SampleCatmullRomByLength(s.pathPoints, b.resolution, s.pathLengths, e);
                       // Each loop starts where the last one ended: a path from x = 0 to x = 4 is
                       // shifted by 8 in its third loop.
                       if (k != 0.f && !s.pathPoints.empty()) v += (s.pathPoints.back() - s.pathPoints.front()) * k;
                       if (s.snapping) v = Snap(v);
                       b.set(v);
                   },
                   [](auto&) {},
               });
    return RootAlive();
}

// Puts a tween back to its start value without callbacks. One that has not started has nothing to
// undo and is skipped.
bool TweenManager::Rewind(std::uint32_t index) {
    Slot& s = At(index);
    if (!s.started || s.inert) return true;
    if (LinkDead(s)) {  // never write to a target that is gone
        s.inert = true;
        return true;
    }
    Silent quiet(silent_);
    if (!RewindItems(index)) return false;
    // Reset before the write below, because Apply shifts an incremental tween by its loop count.
    // With the old count it would not return to the first start value.
    s.loop = 0;
    s.local = 0.f;
    s.complete = false;
    s.finishing = false;
    s.rewindDue = false;
    s.freshLoop = true;
    if (s.body.Is<SequenceBody>() || s.body.Is<CallBody>()) return RootAlive();
    return Apply(index, 0.f);
}

// May be called for any kind: a tween that is not a sequence has no items, so only the flag is
// set.
bool TweenManager::RewindItems(std::uint32_t index) {
    Slot& s = At(index);
    Silent quiet(silent_);
    // Latest first, so an earlier item's start value is what remains.
    for (std::size_t k = s.children.size(); k-- > 0;) {
        if (!Rewind(s.children[k].index)) return false;
    }
    // The next sweep starts from 0 again and must include the items placed there.
    s.freshLoop = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Controls

void TweenManager::CompleteNow(std::uint32_t index, bool kill) {
    // Brings the current time back to the slot. If the call comes from the tween's own armed step,
    // it also marks the slot busy, so this has to come before the test below.
    Disarm(index);
    Slot& s = At(index);
    if (s.busy) {  // asked from its own callback: finish the current step first
        s.pending = kill || s.pending == PendingOp::CompleteKill ? PendingOp::CompleteKill : PendingOp::Complete;
        return;
    }
    if (KillIfLinkDead(index)) return;
    Scope scope(*this);
    RootScope root(*this, index);
    if (!s.complete) {
        s.delayLeft = 0.f;
        // Makes Forward treat the current loop as the last. Without it, an infinite amount would
        // run loops up to the limit per step and the tween would still not be complete.
        if (s.loops < 0) s.finishing = true;
        s.busy = true;
        // False means a callback killed the tween, so neither the kill nor a deferred control is
        // left to do.
        if (!Forward(index, kInfinity)) return;
        s.busy = false;
    }
    if (kill || s.autoKill) {
        KillSlot(index, true);
        return;
    }
    // Reached with auto-kill off: the callbacks of this finish may have asked for a restart or a
    // goto, which was deferred.
    RunPending(index);
}

void TweenManager::RestartNow(std::uint32_t index) {
    Disarm(index);
    Slot& s = At(index);
    if (s.busy) {
        s.pending = PendingOp::Restart;
        return;
    }
    if (KillIfLinkDead(index)) return;
    Scope scope(*this);
    RootScope root(*this, index);
    // The start value is written at once, silently, and then shows during the delay. `started`
    // stays set, so OnStart does not run again.
    if (s.started && !Rewind(index)) return;
    s.delayLeft = s.delay;
    s.complete = false;
    s.finishing = false;
    s.paused = false;
}

void TweenManager::GotoNow(std::uint32_t index, float seconds) {
    Disarm(index);
    Slot& s = At(index);
    if (s.busy) {
        s.pending = PendingOp::Goto;
        s.pendingTime = seconds;
        return;
    }
    if (KillIfLinkDead(index)) return;
    Scope scope(*this);
    RootScope root(*this, index);
    s.delayLeft = 0.f;
    if (!s.started && !Start(index)) return;
    // The whole length: duration 2 with 3 loops gives 6. An endless tween has no end, so its
    // target time is not limited.
    const float full = s.loops < 0 ? kInfinity : s.duration * static_cast<float>(s.loops);
    seconds = std::isnan(seconds) ? 0.f : std::clamp(seconds, 0.f, full);
    // There is no playing back here. To go from 5 to 3 the tween is rewound to 0 and then played 3
    // seconds forward, all silently. A completed tween is rewound for any target.
    if (s.complete || seconds < Position(s, full)) {
        if (!Rewind(index)) return;
    }
    s.busy = true;
    {
        // Silences what lies on the way. OnStart is called above, outside this block, if the jump
        // is what starts the tween.
        Silent quiet(silent_);
        if (!Forward(index, seconds >= full ? kInfinity : seconds - Position(s, full))) return;
    }
    s.busy = false;
    if (s.complete) {
        // Forward's own call was silenced, so OnComplete is made up for here.
        if (!Fire(s, tween_detail::kOnComplete)) return;
        if (s.autoKill) {
            KillSlot(index, true);
            return;
        }
    }
    RunPending(index);
}

void TweenManager::KillAll(bool complete) {
    Scope scope(*this);
    // Tweens that callbacks start from here on lie past this count and survive. Nested tweens are
    // skipped in the loop because they die with their sequence.
    const std::size_t count = active_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry entry = active_[i].entry;
        const Slot& s = At(entry.index);
        if (!s.live || s.generation != entry.generation || s.parent != kNoSlot) continue;
        if (complete) {
            CompleteNow(entry.index, true);
        } else {
            KillSlot(entry.index, true);
        }
    }
}

// Ends the tween for its handles now and queues the slot for recycling. Only the given slot is
// queued, since Release takes a sequence's items along. A second kill of the same tween does
// nothing.
void TweenManager::KillSlot(std::uint32_t index, bool callOnKill) {
    Disarm(index);
    Slot& s = At(index);
    if (!s.live) return;
    Scope scope(*this);
    if (s.parent == kNoSlot) {
        --liveRoots_;
        // Tells Step that active_ holds an entry to drop. The list is not shortened here because
        // Step or KillAll may be walking it.
        rootsLeft_ = true;
    }
    release_.push_back(index);
    MarkDead(index, callOnKill);
}

// Kills a tween and its items, depth first. A handle used inside OnKill already reads dead,
// because the flag and the generation change before any callback. The items' OnKill run before the
// sequence's own.
void TweenManager::MarkDead(std::uint32_t index, bool callOnKill) {
    Slot& s = At(index);
    s.live = false;
    // Skips 0 when the counter wraps, so a live slot does not match the generation of a default
    // TweenId.
    if (++s.generation == 0) s.generation = 1;  // every handle to it is dead from here on
    for (std::size_t k = 0; k < s.children.size(); ++k) MarkDead(s.children[k].index, callOnKill);
    if (callOnKill && (s.callbacks & tween_detail::kOnKill)) {
        Scope scope(*this);
        try {
            s.onKill();
        } catch (const std::exception& e) {
            // Caught here so that the remaining items are still marked dead and get their own
            // OnKill.
            Log::Errorf("tween: an OnKill callback threw ({})", e.what());
        }
    }
}

void TweenManager::Release(std::uint32_t index) {
    Slot& s = At(index);
    // The items' slots were not queued on their own; they are given back together with their
    // sequence.
    for (std::size_t k = 0; k < s.children.size(); ++k) Release(s.children[k].index);
    // Take out what the game gave us before resetting, and destroy it only once the slot is
    // reusable: a capture's destructor may start or kill tweens. (Locals go in reverse: the
    // setter first, the body last.) The lists keep their memory for the slot's next tween.
    const Body body = std::move(s.body);
    const TweenCallback onStart = std::move(s.onStart);
    const TweenCallback onUpdate = std::move(s.onUpdate);
    const TweenCallback onStepComplete = std::move(s.onStepComplete);
    const TweenCallback onComplete = std::move(s.onComplete);
    const TweenCallback onKill = std::move(s.onKill);
    // What is left besides the emptied callbacks and the lists is plain state: a new slot's, but
    // for the generation. (Default-made, not value-made: nothing zeroes the body's storage.)
    tween_detail::SlotState fresh;
    fresh.generation = s.generation;
    static_cast<tween_detail::SlotState&>(s) = std::move(fresh);
    HotFloat& hot = Hot(index);
    const Setter<float> oldSet = std::move(hot.set);
    // Made anew in place: its setter is empty now, so this is plain stores, where assigning a
    // temporary went through the setter's move and two resets.
    hot.~HotFloat();
    ::new (static_cast<void*>(&hot)) HotFloat;
    armed_[index] = 0;
    s.children.clear();
    // The slot's next tween may not be a sequence, so the memory goes to the shared pool, where
    // MakeRoomForItem can find it. When the pool is full, the list stays with the slot.
    if (s.children.capacity() > 0 && spareChildren_.size() < spareChildren_.capacity()) {
        spareChildren_.push_back(std::move(s.children));  // leaves the slot's list empty
    }
    s.pathPoints.clear();
    s.pathLengths.clear();
    free_.push_back(index);
}

// Each index is taken off the list before its release, because destroying captures may kill more
// tweens and add to the list; the loop goes on until it is empty. The raised depth stops a Scope
// opened by such a destructor from starting a second flush inside this one.
void TweenManager::FlushReleases() {
    while (!release_.empty()) {
        const std::uint32_t index = release_.back();
        release_.pop_back();
        ++depth_;
        Release(index);
        --depth_;
    }
}

// ---------------------------------------------------------------------------------------------
// Sequences

TweenManager::Slot* TweenManager::EditableSequence(TweenId id) {
    Slot* s = Resolve(id);
    // A dead handle is ignored without a warning, like other handle operations. The cases below
    // are reported.
    if (!s) return nullptr;
    if (!s->body.Is<SequenceBody>()) {
        Log::Warning("tween: only a sequence takes items");
        return nullptr;
    }
    // Once started, sweeps rely on the item list staying as it is. Once nested, the parent has
    // stored this sequence's length and would not notice it growing.
    if (s->started || s->parent != kNoSlot) {
        Log::Warning("tween: a sequence that has started or is nested cannot take more items");
        return nullptr;
    }
    return s;
}

// Called before each insertion. A full list takes over a larger one from the pool if there is one,
// so building sequences over and over can reuse old memory; otherwise it grows to at least 8
// items, then by doubling.
void TweenManager::MakeRoomForItem(Slot& seq) {
    std::vector<Child>& items = seq.children;
    if (items.size() < items.capacity()) return;
    // The roomiest spare list, if it holds more than this one.
    std::size_t best = spareChildren_.size();
    for (std::size_t i = 0; i < spareChildren_.size(); ++i)
        if (spareChildren_[i].capacity() > items.capacity() &&
            (best == spareChildren_.size() || spareChildren_[i].capacity() > spareChildren_[best].capacity()))
            best = i;
    if (best == spareChildren_.size()) {
        items.reserve(std::max<std::size_t>(8, items.capacity() * 2));
        return;
    }
    std::vector<Child>& spare = spareChildren_[best];
    // The spare is the larger list, so copying into it does not allocate. After the swap the
    // sequence has the roomy list and the pool keeps the old one, emptied.
    spare.assign(items.begin(), items.end());
    items.swap(spare);
    spare.clear();
    if (spare.capacity() == 0) {  // the sequence had no list of its own: the spare is used up
        // The pool's order does not matter, so its last list fills the gap.
        spare.swap(spareChildren_.back());
        spareChildren_.pop_back();
    }
}

// Moves a top-level tween into a sequence. All refusals come before the first change, so a refused
// item goes on as a tween of its own.
void TweenManager::Place(TweenId sequence, float at, TweenId item) {
    Slot* seq = EditableSequence(sequence);
    if (!seq) return;
    Slot* it = Resolve(item);
    if (!it) {
        Log::Warning("tween: a dead or foreign tween cannot go into a sequence");
        return;
    }
    if (item.index == sequence.index || it->parent != kNoSlot || it->started) {
        Log::Warning("tween: only a top-level tween that has not started can go into a sequence");
        return;
    }
    // An endless item would have no finite length to place other items after.
    if (it->loops < 0) {
        Log::Warning("tween: endless loops inside a sequence play once");
        it->loops = 1;
    }
    at = SanitizeTime(at);
    // All loops count: 0.5 s with 3 loops is 1.5. A length of 0 marks an instant item, which the
    // Drive functions handle apart.
    const float length = it->duration > kInstant ? it->duration * static_cast<float>(it->loops) : 0.f;
    // The item's own delay becomes part of its place: at 2 with a delay of 0.5 it starts at 2.5.
    // It is cleared below so that it is not counted twice.
    const Child child{item.index, at + it->delay, length};
    it->delay = 0.f;
    it->delayLeft = 0.f;
    it->parent = sequence.index;
    // The item is no longer top-level. Its entry in active_ is skipped from now on and dropped at
    // the end of the next step.
    --liveRoots_;
    rootsLeft_ = true;
    MakeRoomForItem(*seq);
    // Finds the place after items with the same start, so items placed at one time run in the
    // order they were added. Sweeps rely on the list being sorted.
    const auto pos = std::upper_bound(seq->children.begin(), seq->children.end(), child.start,
                                      [](float start, const Child& c) { return start < c.start; });
    seq->children.insert(pos, child);
    seq->duration = std::max(seq->duration, child.start + child.length);
    // The time asked for, without the delay, so a later Join lines up with where this item was
    // placed and not with its delayed start.
    seq->lastPlaced = at;
}

void TweenManager::PlaceCallback(TweenId sequence, float at, TweenCallback callback) {
    if (!EditableSequence(sequence)) return;
    at = SanitizeTime(at);
    // Made only after the sequence was accepted, so a refusal leaves no unused slot behind. The
    // node is never in active_; its sequence drives and releases it.
    const std::uint32_t index = CreateNode(CallBody{}, 0.f);
    Slot& node = At(index);
    SetCallbackOf(node, tween_detail::kOnComplete, std::move(callback));
    node.parent = sequence.index;
    Slot& seq = At(sequence.index);  // slots never move, but look it up after the allocation anyway
    MakeRoomForItem(seq);
    const auto pos = std::upper_bound(seq.children.begin(), seq.children.end(), at,
                                      [](float start, const Child& c) { return start < c.start; });
    seq.children.insert(pos, Child{index, at, 0.f});
    // lastPlaced is left alone, so a Join after a callback still lines up with the last tween.
    seq.duration = std::max(seq.duration, at);
}

// Makes room at the front. All items move by the same amount, so the list stays sorted, and
// lastPlaced moves too, so a later Join finds the same item.
void TweenManager::Shift(TweenId sequence, float seconds) {
    Slot* seq = EditableSequence(sequence);
    if (!seq) return;
    seconds = SanitizeTime(seconds);
    for (Child& c : seq->children) c.start += seconds;
    seq->duration += seconds;
    seq->lastPlaced += seconds;
}

Sequence Sequence::Append(Tween tween) {
    if (TweenManager* m = TweenManager::FromId(id_)) {
        // The current end is the duration, which includes intervals: after a 1 s tween and
        // AppendInterval(0.5) the next item starts at 1.5. Place checks whether the sequence may
        // still change, and warns if not.
        if (const auto* s = m->Resolve(id_)) m->Place(id_, s->duration, tween.Id());
    }
    return *this;
}

Sequence Sequence::Join(Tween tween) {
    if (TweenManager* m = TweenManager::FromId(id_)) {
        // In a sequence without tweens lastPlaced is 0, so the first Join starts at the beginning.
        if (const auto* s = m->Resolve(id_)) m->Place(id_, s->lastPlaced, tween.Id());
    }
    return *this;
}

Sequence Sequence::Insert(float atSeconds, Tween tween) {
    if (TweenManager* m = TweenManager::FromId(id_)) m->Place(id_, atSeconds, tween.Id());
    return *this;
}

Sequence Sequence::Prepend(Tween tween) {
    TweenManager* m = TweenManager::FromId(id_);
    // Everything Place could refuse is tested first, because Shift cannot be taken back: a refusal
    // after it would leave a gap at the front.
    if (!m || !m->EditableSequence(id_)) return *this;
    const auto* it = m->Resolve(tween.Id());
    if (!it || it->parent != tween_detail::kNoSlot || it->started || tween.Id() == id_) {
        Log::Warning("tween: only a top-level tween that has not started can go into a sequence");
        return *this;
    }
    // Place will make an endless item play once, so the gap is measured for one loop.
    const float loops = it->loops < 0 ? 1.f : static_cast<float>(it->loops);
    // A delay of 0.5 and two loops of 1 s move the rest by 2.5.
    m->Shift(id_, it->delay + it->duration * loops);
    m->Place(id_, 0.f, tween.Id());
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) {
    if (TweenManager* m = TweenManager::FromId(id_)) {
        // An interval is no item, just a longer duration. At the end of a sequence it works as a
        // pause before the next loop or the finish.
        if (auto* s = m->EditableSequence(id_)) s->duration += SanitizeTime(seconds);
    }
    return *this;
}

Sequence Sequence::PrependInterval(float seconds) {
    if (TweenManager* m = TweenManager::FromId(id_)) m->Shift(id_, seconds);
    return *this;
}

Sequence Sequence::AppendCallback(TweenCallback callback) {
    if (TweenManager* m = TweenManager::FromId(id_)) {
        if (const auto* s = m->Resolve(id_)) m->PlaceCallback(id_, s->duration, std::move(callback));
    }
    return *this;
}

Sequence Sequence::InsertCallback(float atSeconds, TweenCallback callback) {
    if (TweenManager* m = TweenManager::FromId(id_)) m->PlaceCallback(id_, atSeconds, std::move(callback));
    return *this;
}

// A callback takes no time, so nothing has to be moved to make room.
Sequence Sequence::PrependCallback(TweenCallback callback) { return InsertCallback(0.f, std::move(callback)); }

// ---------------------------------------------------------------------------------------------
// Handle operations

namespace tween_detail {

// What the handle functions share. A query uses Find alone; a setting also disarms the record; a
// control is refused for nested tweens as well and runs inside Guarded, because it may call game
// code.
struct Access {
    struct Found {
        TweenManager* manager = nullptr;
        Slot* slot = nullptr;
        explicit operator bool() const { return slot != nullptr; }
    };

    static Found Find(TweenId id) {
        TweenManager* m = TweenManager::FromId(id);
        Slot* s = m ? m->Resolve(id) : nullptr;
        return {m, s};
    }

    // Pausing is refused for nested tweens, so whether an item is paused is known only to its
    // top-level sequence.
    static const Slot& Root(const Found& f, TweenId id) { return f.manager->At(f.manager->RootOf(id.index)); }

    // For a setting or a control: the tween leaves the plain-frame record, which copied its settings.
    static Found Changing(Found f, TweenId id) {
        if (f) f.manager->Disarm(id.index);
        return f;
    }
    static Found Change(TweenId id) { return Changing(Find(id), id); }

    // Controls go through the top-level tween; a nested one is driven by its sequence.
    static Found TopLevel(Found f, const char* operation) {
        if (f && f.slot->parent != kNoSlot) {
            Log::Warningf("tween: {} on a tween inside a sequence does nothing; use the sequence", operation);
            return {};
        }
        return f;
    }
    static Found FindTopLevel(TweenId id, const char* operation) { return TopLevel(Change(id), operation); }

    // Runs a control that may call setters and callbacks. What they throw is logged and kills the
    // tween, as in Step, and does not reach the code that used the handle. The tween may be dead
    // by then, so it is looked up again, and OnKill is not called.
    template <class Fn>
    static void Guarded(const Found& f, TweenId id, Fn&& fn) {
        try {
            fn(*f.manager, id.index);
        } catch (const std::exception& e) {
            LogThrown(e.what());
            if (f.manager->Resolve(id)) f.manager->KillSlot(id.index, false);
        } catch (...) {
            LogThrown("unknown exception");
            if (f.manager->Resolve(id)) f.manager->KillSlot(id.index, false);
        }
    }

    static void CompleteNow(TweenManager& m, std::uint32_t i, bool kill) { m.CompleteNow(i, kill); }
    static void RestartNow(TweenManager& m, std::uint32_t i) { m.RestartNow(i); }
    static void GotoNow(TweenManager& m, std::uint32_t i, float t) { m.GotoNow(i, t); }
    static void KillSlot(TweenManager& m, std::uint32_t i) { m.KillSlot(i, true); }

    // Kill's work on a found top-level tween.
    static void KillNow(const Found& f, TweenId id, bool complete) {
        // With `complete`, a request from the tween's own callback waits until its step is over. A
        // plain kill takes effect at once, even from there.
        Guarded(f, id, [complete](TweenManager& m, std::uint32_t i) {
            if (complete) {
                CompleteNow(m, i, true);
            } else {
                KillSlot(m, i);
            }
        });
    }
};

bool IsActive(TweenId id) { return static_cast<bool>(Access::Find(id)); }

// An item that has finished is not playing even while its sequence runs on. Otherwise the
// top-level sequence decides, so an item still waiting for its turn counts as playing.
bool IsPlaying(TweenId id) {
    const auto f = Access::Find(id);
    if (!f || f.slot->complete) return false;
    const Slot& root = Access::Root(f, id);
    return !root.paused && !root.complete;
}

bool IsComplete(TweenId id) {
    const auto f = Access::Find(id);
    return f && f.slot->complete;
}

bool IsPaused(TweenId id) {
    const auto f = Access::Find(id);
    return f && Access::Root(f, id).paused;
}

float Elapsed(TweenId id) {
    const auto f = Access::Find(id);
    if (!f) return 0.f;
    const Slot& s = *f.slot;
    if (!s.started) return 0.f;
    // A finished tween gives the exact total and not a sum of steps. An endless one has no total,
    // so it falls through to the time at which it was completed.
    if (s.complete && s.loops >= 0) return s.duration * static_cast<float>(s.loops);
    return static_cast<float>(s.loop) * s.duration + s.local;
}

float Duration(TweenId id) {
    const auto f = Access::Find(id);
    return f ? f.slot->duration : 0.f;
}

int CompletedLoops(TweenId id) {
    const auto f = Access::Find(id);
    if (!f) return 0;
    // At the finish `loop` stays on the last loop, so 3 loops end with loop = 2 and this returns
    // 3.
    return f.slot->loop + (f.slot->complete ? 1 : 0);
}

void SetEase(TweenId id, Ease ease, float overshoot, float period) {
    // Change accepts nested tweens, so an item's ease can still be set inside its sequence.
    // SetLoops and SetDelay are refused there, because Place has already used those values.
    if (auto f = Access::Change(id)) {
        f.slot->ease = ease;
        f.slot->overshoot = overshoot;
        f.slot->period = period;
    }
}

void SetLoops(TweenId id, int loops, LoopType type) {
    auto f = Access::FindTopLevel(id, "SetLoops");
    if (!f) return;
    // Negative counts are all stored as -1, and 0 becomes 1, so the last loop, loops - 1, exists
    // for any finite tween.
    f.slot->loops = loops < 0 ? -1 : std::max(1, loops);
    f.slot->loopType = type;
}

void SetDelay(TweenId id, float seconds) {
    auto f = Access::FindTopLevel(id, "SetDelay");
    if (!f) return;
    if (f.slot->started) {
        Log::Warning("tween: SetDelay after the tween started does nothing");
        return;
    }
    // delayLeft counts down, while `delay` keeps the full value for Restart.
    f.slot->delay = f.slot->delayLeft = SanitizeTime(seconds);
}

void SetClock(TweenId id, TweenClock clock) {
    if (auto f = Access::Change(id)) f.slot->clock = clock;
}

void SetLink(TweenId id, const Object* target) {
    // Stores the object's handle and not its address, so the link can be tested after the object
    // is gone. An empty handle means no link.
    if (auto f = Access::Change(id)) f.slot->link = target ? target->Handle() : HandleId{};
}

void SetRelative(TweenId id, bool relative) {
    // Read once, in Start, so a change after the start has no effect.
    if (auto f = Access::Change(id)) f.slot->relative = relative;
}

void SetSnapping(TweenId id, bool snapping) {
    if (auto f = Access::Change(id)) f.slot->snapping = snapping;
}

void SetAutoKill(TweenId id, bool autoKill) {
    if (auto f = Access::Change(id)) f.slot->autoKill = autoKill;
}

void SetCallback(TweenId id, CallbackKind kind, TweenCallback callback) {
    // Disarming matters here: a record armed earlier would step past a new OnUpdate or
    // OnStepComplete. The next step through the slot decides afresh whether and how to arm.
    auto f = Access::Change(id);
    if (!f) return;
    CallbackBit bit = kOnKill;
    switch (kind) {
        case CallbackKind::Start: bit = kOnStart; break;
        case CallbackKind::Update: bit = kOnUpdate; break;
        case CallbackKind::StepComplete: bit = kOnStepComplete; break;
        case CallbackKind::Complete: bit = kOnComplete; break;
        case CallbackKind::Kill: bit = kOnKill; break;
    }
    SetCallbackOf(*f.slot, bit, std::move(callback));
}

void Pause(TweenId id) {
    // Asked from the tween's own callback, this does not cut the running step short; the tween
    // rests from the next one.
    if (auto f = Access::FindTopLevel(id, "Pause")) f.slot->paused = true;
}

void Play(TweenId id) {
    if (auto f = Access::FindTopLevel(id, "Play")) f.slot->paused = false;
}

void Restart(TweenId id) {
    if (auto f = Access::FindTopLevel(id, "Restart")) {
        Access::Guarded(f, id, [](TweenManager& m, std::uint32_t i) { Access::RestartNow(m, i); });
    }
}

void Goto(TweenId id, float seconds, bool play) {
    if (auto f = Access::FindTopLevel(id, "Goto")) {
        // Set before the jump, because the jump may finish and kill the tween, or may be put off
        // until the running step ends.
        f.slot->paused = !play;
        Access::Guarded(f, id, [seconds](TweenManager& m, std::uint32_t i) { Access::GotoNow(m, i, seconds); });
    }
}

void Complete(TweenId id) {
    if (auto f = Access::FindTopLevel(id, "Complete")) {
        Access::Guarded(f, id, [](TweenManager& m, std::uint32_t i) { Access::CompleteNow(m, i, false); });
    }
}

bool KillIfPlaying(TweenId id, bool complete) {
    // IsPlaying, then Kill, on one lookup.
    const auto f = Access::Find(id);
    if (!f || f.slot->complete) return false;
    const Slot& root = Access::Root(f, id);
    if (root.paused || root.complete) return false;
    if (const auto top = Access::TopLevel(Access::Changing(f, id), "Kill")) Access::KillNow(top, id, complete);
    // Tells whether the tween was playing and not whether it was killed: for an item of a playing
    // sequence TopLevel refuses the kill with a warning, and the result is still true.
    return true;
}

void Kill(TweenId id, bool complete) {
    if (const auto f = Access::FindTopLevel(id, "Kill")) Access::KillNow(f, id, complete);
}

}  // namespace tween_detail

}  // namespace engine
