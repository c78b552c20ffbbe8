/*
 * Plays state machines on game objects: each frame the system steps its registered animators, and
 * Advance moves the state's time, fires the clip events it passed, looks for a transition and
 * writes the pose to the bound children. The controller is only read here; an animator keeps its
 * own parameter values and a table of the controller's names resolved to indices, which
 * EnsureResolved rebuilds when the revision changes. Entering a state, starting a fade or swapping
 * the controller raises changeCount_, so code that has just run listeners can tell that its view
 * of the playback is stale. OnEnable and OnDisable handle registration.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

constexpr int kMaxEventsPerUpdate = 1000;  // a runaway loop (tiny clip, huge step) stops here

// Neither of these owns the system; the phase hook does. The raw pointer serves quick look-ups,
// the weak one lets a repeated install share ownership of the living system again.
AnimationSystem* currentSystem = nullptr;
std::weak_ptr<AnimationSystem> currentOwner;

// glm::quat(eulerRadians), the same operations, except that a zero half-angle takes itself as its
// sine and 1 as its cosine, which is what sin and cos give for it: most animated turns are about
// one axis, and the two calls for the still ones were much of a pose's cost.
glm::quat EulerToQuat(glm::vec3 eulerRadians) {
    const glm::vec3 half = eulerRadians * 0.5f;
    glm::vec3 c(1.0f), s(half);
    for (int i = 0; i < 3; ++i) {
        if (half[i] == 0.0f) continue;  // +0 or -0: sin keeps the sign
        c[i] = std::cos(half[i]);
        s[i] = std::sin(half[i]);
    }
    glm::quat q;
    // A turn of 90° about x has c = (0.707, 1, 1) and s = (0.707, 0, 0), which gives w = x = 0.707
    // and y = z = 0.
    q.w = c.x * c.y * c.z + s.x * s.y * s.z;
    q.x = s.x * c.y * c.z - c.x * s.y * s.z;
    q.y = c.x * s.y * c.z + s.x * c.y * s.z;
    q.z = c.x * c.y * s.z - s.x * s.y * c.z;
    return q;
}

const char* ParameterTypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

}  // namespace

// The id is the hash's 32 bits read as signed, so negative ids are ordinary. Going through
// unsigned char gives the same id whether plain char is signed or not.
std::int32_t Animator::StringToHash(std::string_view name) {
    std::uint32_t h = 2166136261u;  // FNV-1a
    for (const char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

// ==== Controller and resolution ================================================================

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // All ones stands for "nothing resolved" and forces a rebuild. The values go too, because they
    // are indexed by the old controller's parameters.
    resolved_.revision = ~0ull;
    values_.clear();
    current_ = next_ = -1;
    // An Advance that is in the middle of firing events sees the raised count and returns instead
    // of walking on with the old states.
    ++changeCount_;
    // A disabled animator stays without a state; OnEnable sees current_ at -1 and does the reset
    // then.
    if (IsActiveAndEnabled()) ResetToDefault();
}

// Turns names into indices once per revision, so the per-frame code compares no strings. Returns
// false only when there is no controller.
bool Animator::EnsureResolved() {
    if (!controller_) return false;
    const AnimatorController& c = *controller_;
    if (resolved_.revision == c.Revision()) return true;
    const auto& params = c.parameters();
    const auto& states = c.states();
    // New parameters start at their defaults; those already set keep their values.
    const std::size_t kept = std::min(values_.size(), params.size());
    // Values are matched by index, not by name, so they stay with their parameter as long as new
    // parameters are added after the old ones.
    values_.resize(params.size());
    for (std::size_t i = kept; i < params.size(); ++i)
        values_[i] = {params[i].defaultFloat, params[i].defaultInt, params[i].defaultBool};

    auto resolve = [&](const AnimatorTransition& t) {
        ResolvedTransition r;
        // Points into the controller's own transition list, so the entry must be renewed when that
        // list changes; the revision test above sees to it.
        r.source = &t;
        r.destination = c.FindState(t.destination);
        if (r.destination < 0)
            Log::Errorf("Animator on '{}': transition to unknown state '{}' is never taken.",
                        gameObject() ? gameObject()->Name() : std::string("?"), t.destination);
        for (const AnimatorCondition& cond : t.conditions) {
            const int p = c.FindParameter(StringToHash(cond.parameter));
            if (p < 0) {
                Log::Errorf("Animator on '{}': transition to '{}' tests unknown parameter '{}'; it is never taken.",
                            gameObject() ? gameObject()->Name() : std::string("?"), t.destination, cond.parameter);
                // One unknown parameter rules out the whole transition. Leaving out just that
                // condition would let the transition start too easily.
                r.destination = -1;
            }
            r.conditions.push_back({p, cond.mode, cond.threshold});
        }
        return r;
    };
    resolved_.byState.assign(states.size(), {});
    resolved_.speedParameter.assign(states.size(), -1);
    // Fresh bindings also forget the objects found so far, so the children are looked up again
    // after a change to the controller.
    resolved_.bindings.assign(states.size(), {});
    for (std::size_t s = 0; s < states.size(); ++s) {
        for (const AnimatorTransition& t : states[s].transitions) resolved_.byState[s].push_back(resolve(t));
        if (!states[s].speedParameter.empty()) {
            const int p = c.FindParameter(StringToHash(states[s].speedParameter));
            if (p < 0 || params[static_cast<std::size_t>(p)].type != AnimatorParameterType::Float)
                Log::Errorf("Animator state '{}': speed parameter '{}' is not a float parameter.", states[s].name,
                            states[s].speedParameter);
            else
                resolved_.speedParameter[s] = p;
        }
        // One binding per curve, in the order of the clip's curves; a state without a clip has
        // none.
        resolved_.bindings[s].resize(states[s].clip ? states[s].clip->curves().size() : 0);
    }
    resolved_.anyState.clear();
    for (const AnimatorTransition& t : c.anyStateTransitions()) resolved_.anyState.push_back(resolve(t));
    // If the state list has shrunk, an index past its end is dropped. Advance then starts again
    // from the default state.
    if (current_ >= static_cast<int>(states.size())) current_ = -1;
    if (next_ >= static_cast<int>(states.size())) next_ = -1;
    // Set last, so if an exception cuts the rebuild short the tables still count as out of date.
    resolved_.revision = c.Revision();
    return true;
}

// Makes the next sample look up each path again. Call it after children were added or replaced,
// since a search that failed is not repeated on its own.
void Animator::Rebind() {
    for (auto& state : resolved_.bindings)
        for (Binding& b : state) b = {};
}

// Returns the parameters, pending triggers included, to their defaults, drops a running fade and
// enters the default state at time 0. Without a default state current_ stays at -1, and Advance
// tries again on its next call.
void Animator::ResetToDefault() {
    if (!EnsureResolved()) return;
    const auto& params = controller_->parameters();
    for (std::size_t i = 0; i < params.size(); ++i)
        values_[i] = {params[i].defaultFloat, params[i].defaultInt, params[i].defaultBool};
    next_ = -1;
    const int s = controller_->DefaultState();
    if (s >= 0)
        EnterState(s, 0.0f);
    else
        current_ = -1;
}

// The fresh flag lets the next Advance fire events lying exactly on the start time, which would
// otherwise count as passed. next_ is left alone, so callers clear a running fade themselves.
void Animator::EnterState(int state, float normalizedTime) {
    current_ = state;
    currentTime_ = normalizedTime;
    currentFresh_ = true;
    ++changeCount_;
}

// ==== Parameters ================================================================================

void Animator::WarnOnce(std::int32_t id, std::string_view what) const {
    // Parameters, states and child paths share this list of name hashes. Each id is logged once
    // per animator, which keeps a call repeated every frame from flooding the log.
    if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return;
    warned_.push_back(id);
    Log::Warningf("Animator on '{}': {}", gameObject() ? gameObject()->Name() : std::string("?"), what);
}

// Gives the parameter's index, or -1 after a warning. The type must match exactly: an int
// parameter cannot be set or read as a float.
int Animator::ParameterIndex(std::int32_t id, AnimatorParameterType type, std::string_view name) const {
    // A const getter may be the first call to need the tables, hence the cast.
    if (!controller_ || !const_cast<Animator*>(this)->EnsureResolved()) {
        WarnOnce(0, "no controller; parameters are ignored.");
        return -1;
    }
    const int p = controller_->FindParameter(id);
    // Callers that use an id have no name to offer, so the number is logged instead.
    const std::string label = name.empty() ? std::to_string(id) : std::string(name);
    if (p < 0) {
        WarnOnce(id, fmt::format("parameter '{}' does not exist.", label));
        return -1;
    }
    const AnimatorParameterType actual = controller_->parameters()[static_cast<std::size_t>(p)].type;
    if (actual != type) {
        WarnOnce(id, fmt::format("parameter '{}' is a {}, not a {}.", label, ParameterTypeName(actual), ParameterTypeName(type)));
        return -1;
    }
    return p;
}

// The pointer leads into values_, which a later resolve may resize, so use it at once and do not
// keep it.
const Animator::Value* Animator::FindValue(std::int32_t id, AnimatorParameterType type, std::string_view name) const {
    const int p = ParameterIndex(id, type, name);
    return p >= 0 ? &values_[static_cast<std::size_t>(p)] : nullptr;
}

Animator::Value* Animator::FindValue(std::int32_t id, AnimatorParameterType type, std::string_view name) {
    return const_cast<Value*>(std::as_const(*this).FindValue(id, type, name));
}

namespace {
constexpr auto kBool = AnimatorParameterType::Bool;
constexpr auto kFloat = AnimatorParameterType::Float;
constexpr auto kInt = AnimatorParameterType::Int;
constexpr auto kTrigger = AnimatorParameterType::Trigger;
}  // namespace

// By name (logged with the name) and by id; unknown or mistyped parameters change nothing.
void Animator::SetBool(std::string_view n, bool v) { if (Value* x = FindValue(StringToHash(n), kBool, n)) x->b = v; }
// The setters just store a value; its effect on the state comes with the next Advance.
void Animator::SetBool(std::int32_t id, bool v) { if (Value* x = FindValue(id, kBool, {})) x->b = v; }
// A getter answers false or 0 when the parameter is unknown, has another type or there is no
// controller.
bool Animator::GetBool(std::string_view n) const { const Value* x = FindValue(StringToHash(n), kBool, n); return x && x->b; }
bool Animator::GetBool(std::int32_t id) const { const Value* x = FindValue(id, kBool, {}); return x && x->b; }
void Animator::SetFloat(std::string_view n, float v) { if (Value* x = FindValue(StringToHash(n), kFloat, n)) x->f = v; }
void Animator::SetFloat(std::int32_t id, float v) { if (Value* x = FindValue(id, kFloat, {})) x->f = v; }
float Animator::GetFloat(std::string_view n) const { const Value* x = FindValue(StringToHash(n), kFloat, n); return x ? x->f : 0.0f; }
float Animator::GetFloat(std::int32_t id) const { const Value* x = FindValue(id, kFloat, {}); return x ? x->f : 0.0f; }
void Animator::SetInteger(std::string_view n, int v) { if (Value* x = FindValue(StringToHash(n), kInt, n)) x->i = v; }
void Animator::SetInteger(std::int32_t id, int v) { if (Value* x = FindValue(id, kInt, {})) x->i = v; }
int Animator::GetInteger(std::string_view n) const { const Value* x = FindValue(StringToHash(n), kInt, n); return x ? x->i : 0; }
int Animator::GetInteger(std::int32_t id) const { const Value* x = FindValue(id, kInt, {}); return x ? x->i : 0; }
// A trigger uses the bool slot and stays set until a transition testing it starts or it is reset.
// One raised during a fade is therefore still there when the fade ends.
void Animator::SetTrigger(std::string_view n) { if (Value* x = FindValue(StringToHash(n), kTrigger, n)) x->b = true; }
void Animator::SetTrigger(std::int32_t id) { if (Value* x = FindValue(id, kTrigger, {})) x->b = true; }
void Animator::ResetTrigger(std::string_view n) { if (Value* x = FindValue(StringToHash(n), kTrigger, n)) x->b = false; }
void Animator::ResetTrigger(std::int32_t id) { if (Value* x = FindValue(id, kTrigger, {})) x->b = false; }

// Asks the controller directly, so it logs nothing; it checks the name but not the type.
bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(StringToHash(name)) >= 0;
}

// ==== Playback ==================================================================================

void Animator::Play(std::string_view stateName, float normalizedTime) {
    if (!EnsureResolved()) return;
    const int s = controller_->FindState(stateName);
    if (s < 0) {
        WarnOnce(StringToHash(stateName), fmt::format("no state '{}' to play.", stateName));
        return;
    }
    // A running fade is dropped, not finished, and the next sample shows the new state at full
    // weight. An unknown state name returns earlier and leaves playback as it was.
    next_ = -1;
    EnterState(s, normalizedTime);
}

void Animator::CrossFade(std::string_view stateName, float durationSeconds, float normalizedTime) {
    // With no time to fade in, or no state to fade from, the new state is simply entered.
    if (durationSeconds <= 0.0f || current_ < 0) {
        Play(stateName, normalizedTime);
        return;
    }
    if (!EnsureResolved()) return;
    const int s = controller_->FindState(stateName);
    if (s < 0) {
        WarnOnce(StringToHash(stateName), fmt::format("no state '{}' to cross-fade to.", stateName));
        return;
    }
    // The current state plays on underneath until the duration has passed. A fade already under
    // way loses its target to this one.
    next_ = s;
    nextTime_ = normalizedTime;
    nextFresh_ = true;
    transitionElapsed_ = 0.0f;
    transitionDuration_ = durationSeconds;
    ++changeCount_;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    AnimatorStateInfo info;
    // The index is checked against the controller as it is now, because states may have gone since
    // the last resolve; the caller then gets a default info.
    if (!controller_ || current_ < 0 || current_ >= static_cast<int>(controller_->states().size())) return info;
    const AnimatorState& s = controller_->states()[static_cast<std::size_t>(current_)];
    info.name = s.name;
    info.normalizedTime = currentTime_;
    info.length = s.clip ? s.clip->length() : 0.0f;
    info.loop = s.clip && s.clip->loop();
    info.speed = StateSpeed(current_);
    return info;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo() const {
    AnimatorStateInfo info;
    if (!controller_ || next_ < 0 || next_ >= static_cast<int>(controller_->states().size())) return info;
    const AnimatorState& s = controller_->states()[static_cast<std::size_t>(next_)];
    info.name = s.name;
    info.normalizedTime = nextTime_;
    info.length = s.clip ? s.clip->length() : 0.0f;
    info.loop = s.clip && s.clip->loop();
    info.speed = StateSpeed(next_);
    return info;
}

// Multiplies the state's speed by its float parameter, if it has one: speed 2 with the parameter
// at 0.5 plays at 1. The size test covers a state that the tables do not hold yet.
float Animator::StateSpeed(int state) const {
    const AnimatorState& s = controller_->states()[static_cast<std::size_t>(state)];
    float v = s.speed;
    const std::size_t i = static_cast<std::size_t>(state);
    if (i < resolved_.speedParameter.size() && resolved_.speedParameter[i] >= 0)
        v *= values_[static_cast<std::size_t>(resolved_.speedParameter[i])].f;
    return v;
}

namespace {
float StateLength(const AnimatorState& s) {
    // A state without a clip (or an empty one) counts one second per cycle, so exit times work.
    return s.clip && s.clip->length() > 0.0f ? s.clip->length() : 1.0f;
}
}  // namespace

// Runs one frame in a fixed order: time and events of the current state, the same for the state
// fading in, transitions, then the pose. Event listeners may call Play, swap the controller or
// destroy the object, so after each round of events the method returns if any of that happened,
// and a newly entered state is sampled on a later call.
void Animator::Advance(float dt) {
    if (!EnsureResolved()) return;
    if (current_ < 0) {
        ResetToDefault();
        if (current_ < 0) return;
    }
    float scaled = dt * speed;
    // The negated test also turns a NaN step into 0.
    if (!(scaled > 0.0f)) scaled = 0.0f;  // playing backwards is not supported: a negative speed holds
    const auto& states = controller_->states();
    const std::uint64_t change = changeCount_;

    const float before = currentTime_;
    // The rate is in cycles per second: speed 1 on a 0.6 s clip and a step of 0.03 s add 0.05. The
    // time is not wrapped at 1; its whole part counts the cycles, which events and exit times
    // depend on.
    const float currentRate = std::max(0.0f, StateSpeed(current_)) / StateLength(states[static_cast<std::size_t>(current_)]);
    currentTime_ += scaled * currentRate;
    const bool includeStart = currentFresh_;
    // Cleared before the events fire, so a listener that enters a state can set it again without
    // the flag being lost.
    currentFresh_ = false;
    if (!FireEvents(current_, before, currentTime_, includeStart) || changeCount_ != change) return;

    // The state fading in runs at its own rate and fires its own events, so during a fade the
    // events of both states are delivered.
    if (next_ >= 0) {
        const float nextBefore = nextTime_;
        nextTime_ += scaled * std::max(0.0f, StateSpeed(next_)) / StateLength(states[static_cast<std::size_t>(next_)]);
        const bool nextStart = nextFresh_;
        nextFresh_ = false;
        if (!FireEvents(next_, nextBefore, nextTime_, nextStart) || changeCount_ != change) return;
        // Fades count seconds scaled by the animator's speed but not by the states' speeds: at
        // speed 2 a 0.2 s fade takes 0.1 s.
        transitionElapsed_ += scaled;
        if (transitionElapsed_ >= transitionDuration_) {
            // The new state carries on from the time it has reached, so nothing jumps and its
            // start events are not fired a second time.
            current_ = next_;
            currentTime_ = nextTime_;
            next_ = -1;
        }
    }

    // Transitions are tested only outside a fade, so a condition cannot cut one short; a call such
    // as Play can.
    if (next_ < 0) {
        auto tryStart = [&](const ResolvedTransition& t, bool fromAnyState) {
            if (t.destination < 0) return false;
            // Otherwise an any-state transition whose condition stays true would keep restarting
            // the state it leads to.
            if (fromAnyState && t.destination == current_ && !t.source->canTransitionToSelf) return false;
            if (!ConditionsHold(t)) return false;
            if (t.source->hasExitTime && !ExitTimeReached(t, before, currentTime_)) return false;
            StartTransition(t);
            return true;
        };
        bool started = false;
        // Any-state transitions come first, and in either list the first match wins, so the order
        // in the controller is the priority.
        for (const ResolvedTransition& t : resolved_.anyState)
            if ((started = tryStart(t, true))) break;
        if (!started)
            for (const ResolvedTransition& t : resolved_.byState[static_cast<std::size_t>(current_)])
                if (tryStart(t, false)) break;
    }

    // The current pose is written in full, then the incoming one is mixed over it, so the order
    // matters: 0.05 s into a 0.2 s fade the weight is 0.25. A transition without duration has
    // already changed current_, and its pose shows in this same frame.
    SamplePose(current_, currentTime_, 1.0f);
    if (next_ >= 0 && IsAlive())
        SamplePose(next_, nextTime_, transitionDuration_ > 0.0f ? std::min(1.0f, transitionElapsed_ / transitionDuration_) : 1.0f);
}

// All conditions must hold. An empty list passes, which lets a transition depend on its exit time
// alone.
bool Animator::ConditionsHold(const ResolvedTransition& t) const {
    for (const ResolvedCondition& c : t.conditions) {
        if (c.parameter < 0) return false;
        const Value& v = values_[static_cast<std::size_t>(c.parameter)];
        const AnimatorParameterType type = controller_->parameters()[static_cast<std::size_t>(c.parameter)].type;
        const float number = type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: holds = type == AnimatorParameterType::Float ? v.f != 0.0f : v.b; break;
            case AnimatorConditionMode::IfNot: holds = type == AnimatorParameterType::Float ? v.f == 0.0f : !v.b; break;
            case AnimatorConditionMode::Greater: holds = number > c.threshold; break;
            case AnimatorConditionMode::Less: holds = number < c.threshold; break;
            // An exact comparison, made on floats even for int parameters.
            case AnimatorConditionMode::Equals: holds = number == c.threshold; break;
            case AnimatorConditionMode::NotEqual: holds = number != c.threshold; break;
        }
        if (!holds) return false;
    }
    return true;
}

// before and after are the unwrapped times on either side of this step. An exit time of 1 or more
// counts whole cycles: 2.5 waits for two and a half.
bool Animator::ExitTimeReached(const ResolvedTransition& t, float before, float after) const {
    const float exit = t.source->exitTime;
    const AnimatorState& s = controller_->states()[static_cast<std::size_t>(current_)];
    const bool loop = s.clip && s.clip->loop();
    if (!loop || exit >= 1.0f) return after >= exit;
    // Looping with an exit inside the cycle: reached in every cycle once its point has passed.
    return after - std::floor(after) >= exit || std::floor(after) > std::floor(before);
}

void Animator::StartTransition(const ResolvedTransition& t) {
    // Uses up the triggers this transition tests, so one trigger starts one transition. Triggers
    // it does not test stay set.
    for (const ResolvedCondition& c : t.conditions)
        if (c.parameter >= 0 &&
            controller_->parameters()[static_cast<std::size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            values_[static_cast<std::size_t>(c.parameter)].b = false;
    const float duration = t.source->duration;
    if (duration <= 0.0f) {
        next_ = -1;
        EnterState(t.destination, t.source->offset);
        return;
    }
    next_ = t.destination;
    // The offset is a normalised time in the destination state, so 0.5 starts it half-way through.
    nextTime_ = t.source->offset;
    nextFresh_ = true;
    transitionElapsed_ = 0.0f;
    transitionDuration_ = duration;
    ++changeCount_;
}

// ==== Events ====================================================================================

bool Animator::FireEvents(int state, float from, float to, bool includeStart) {
    // Fires the events after from and up to and including to; for a freshly entered state, from
    // counts as well. Returns false when a listener destroyed the animator or changed its
    // playback, which tells Advance to stop.
    const AnimatorState& s = controller_->states()[static_cast<std::size_t>(state)];
    if (!s.clip || s.clip->events().empty()) return true;
    // A step of no length, as when time stands still, fires nothing except what lies exactly on a
    // fresh start.
    if (to < from || (to == from && !includeStart)) return true;
    const auto& events = s.clip->events();
    const bool loop = s.clip->loop();
    if (!loop) {
        // A clip played once passes each event once, however long it is held at its end.
        from = std::min(from, 1.0f);
        to = std::min(to, 1.0f);
    }
    const double firstCycle = loop ? std::floor(from) : 0.0;
    const double lastCycle = loop ? std::floor(to) : 0.0;
    const std::uint64_t change = changeCount_;
    int fired = 0;
    // Walks each cycle the step touches. From 0.9 to 2.1 an event at 0.5 fires once, at 1.5: 0.5
    // is already past and 2.5 not yet reached.
    for (double k = firstCycle; k <= lastCycle; k += 1.0) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            const double at = k + events[i].normalizedTime;
            const bool after = includeStart ? at >= from : at > from;
            if (!after || at > to) continue;
            Deliver(events[i]);
            // s and events refer into the controller, which a listener may have replaced, so the
            // loop ends before reading them again.
            if (!IsAlive() || changeCount_ != change) return false;
            // At the limit the rest of this step's events are dropped, but the state plays on.
            if (++fired >= kMaxEventsPerUpdate) return true;
        }
    }
    return true;
}

// Tells the OnEvent listeners first, then the enabled receivers among the components of this
// object. A receiver that throws is logged, and the ones after it still get the event.
void Animator::Deliver(const AnimationEvent& e) {
    try {
        OnEvent.Raise(e);
    } catch (const std::exception& ex) {
        Log::Errorf("Animation event '{}' listener failed: {}", e.name, ex.what());
    } catch (...) {
        Log::Errorf("Animation event '{}' listener failed.", e.name);
    }
    GameObject* o = gameObject();
    if (!o || !IsAlive()) return;
    // The count is read again on each turn, because a receiver may add or remove components.
    for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
        Component* c = o->ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        AnimationEventReceiver* receiver = ReceiverAt(i, *c);
        if (!receiver) continue;
        try {
            receiver->OnAnimationEvent(e);
        } catch (const std::exception& ex) {
            Log::Errorf("{} failed on animation event '{}': {}", c->TypeName(), e.name, ex.what());
        } catch (...) {
            Log::Errorf("{} failed on animation event '{}'.", c->TypeName(), e.name);
        }
    }
}

// Remembers for each component index which class was seen there and where its receiver part lies,
// sparing a dynamic_cast per event. When another class turns up at that index, the type test fails
// and the look-up is done again.
AnimationEventReceiver* Animator::ReceiverAt(std::size_t index, Component& c) {
    if (!FrameCaches::Enabled()) return dynamic_cast<AnimationEventReceiver*>(&c);
    if (index >= receiverClasses_.size()) receiverClasses_.resize(index + 1);
    ReceiverClass& known = receiverClasses_[index];
    // Addresses are compared, not the type_info objects; a second address for the same class would
    // merely cost another look-up.
    const std::type_info* type = &typeid(c);
    if (known.type != type) {
        AnimationEventReceiver* found = dynamic_cast<AnimationEventReceiver*>(&c);
        // With multiple inheritance the receiver part can lie at a distance from the Component
        // part, so that distance in bytes is kept.
        known = {type, found != nullptr,
                 found ? reinterpret_cast<char*>(found) - reinterpret_cast<char*>(&c) : std::ptrdiff_t{0}};
        return found;
    }
    // The same class puts its receiver part at the same place in every object of it.
    return known.receiver ? reinterpret_cast<AnimationEventReceiver*>(reinterpret_cast<char*>(&c) + known.offset) : nullptr;
}

// ==== Pose ======================================================================================

float Animator::ClipTime(int state, float normalizedTime) const {
    // Turns unwrapped time into seconds for the curves. On a looping 0.6 s clip 2.25 becomes cycle
    // position 0.25, or 0.15 s; played once, the clip holds at 0.6 s.
    const AnimatorState& s = controller_->states()[static_cast<std::size_t>(state)];
    if (!s.clip) return 0.0f;
    const float length = s.clip->length();
    if (s.clip->loop()) {
        float cycle = normalizedTime - std::floor(normalizedTime);
        // The last instant of a finished cycle shows the end pose, not the start.
        if (cycle == 0.0f && normalizedTime > 0.0f) cycle = 1.0f;
        return cycle * length;
    }
    return std::clamp(normalizedTime, 0.0f, 1.0f) * length;
}

Animator::Binding& Animator::BindingAt(int state, std::size_t curve) {
    Binding& b = resolved_.bindings[static_cast<std::size_t>(state)][curve];
    if (!b.searched) Bind(b, state, curve);  // once per binding: out of the per-frame path
    return b;
}

// The flag is set before the search, so a missing child is looked for and reported once instead of
// every frame. An empty path means the animator's own object.
void Animator::Bind(Binding& b, int state, std::size_t curve) {
    b.searched = true;
    const std::string& path = controller_->states()[static_cast<std::size_t>(state)].clip->curves()[curve].path;
    GameObject* found = path.empty() ? gameObject() : gameObject()->FindPath(path);
    if (!found) WarnOnce(StringToHash(path), fmt::format("animated child '{}' not found.", path));
    b.target = found;
}

// Writes the clip's values at one moment to the bound children. Below weight 1 they are mixed with
// what the transform holds now, so the outgoing pose has to be written first.
void Animator::SamplePose(int state, float normalizedTime, float weight) {
    const AnimatorState& s = controller_->states()[static_cast<std::size_t>(state)];
    if (!s.clip) return;
    const float time = ClipTime(state, normalizedTime);
    const auto& curves = s.clip->curves();
    for (std::size_t i = 0; i < curves.size(); ++i) {
        Binding& binding = BindingAt(state, i);
        GameObject* target = binding.target.Get();
        // A child that is missing or gone skips its own curve; the rest of the clip still plays.
        if (!target) continue;
        const AnimationCurve& curve = curves[i];
        // The segment hint lives in the binding because the curve belongs to a clip that several
        // animators may share.
        const glm::vec4 v = curve.Evaluate(time, binding.segment);
        Transform& t = target->transform();
        switch (curve.property) {
            case CurveProperty::LocalPosition:
                t.SetLocalPosition(weight >= 1.0f ? glm::vec3(v) : glm::mix(t.LocalPosition(), glm::vec3(v), weight));
                break;
            case CurveProperty::LocalScale:
                t.SetLocalScale(weight >= 1.0f ? glm::vec3(v) : glm::mix(t.LocalScale(), glm::vec3(v), weight));
                break;
            case CurveProperty::LocalEulerAngles:
            case CurveProperty::LocalRotation: {
                // Euler curves become quaternions here, so a fade can blend them with any other
                // rotation by slerp.
                const glm::quat q = curve.property == CurveProperty::LocalRotation ? glm::quat(v.w, v.x, v.y, v.z)
                                                                                   : EulerToQuat(glm::radians(glm::vec3(v)));
                t.SetLocalRotation(weight >= 1.0f ? q : glm::slerp(t.LocalRotation(), q, weight));
                break;
            }
            case CurveProperty::Active:
                // On and off have no middle, so an incoming state has its say from half-way
                // through the fade. SetActive is called only on a real change.
                if (weight >= 0.5f && target->ActiveSelf() != (v.x > 0.5f)) target->SetActive(v.x > 0.5f);
                break;
            case CurveProperty::Custom:
                if (curve.setter && weight >= 0.5f) curve.setter(*target, v.x);
                break;
        }
        // SetActive and custom setters can run code that destroys this animator; after that, none
        // of its members may be touched.
        if (!IsAlive()) return;
    }
}

// ==== Lifecycle =================================================================================

void Animator::OnEnable() {
    // Registering creates the system if the current engine has none. Without keepStateOnDisable
    // the reset below also overwrites parameters set while the animator was disabled.
    AnimationSystem::Ensure().Register(*this);
    if (!keepStateOnDisable || current_ < 0) ResetToDefault();
}

void Animator::OnDisable() {
    // Asks for the existing system and does not create one, so disabling an animator during
    // shutdown cannot start a new system.
    if (AnimationSystem* system = AnimationSystem::Current()) system->Unregister(*this);
}

void Animator::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["speed"] = speed;
    const AnimatorStateInfo info = GetCurrentAnimatorStateInfo();
    out["state"] = std::string(info.name);
    out["normalizedTime"] = info.normalizedTime;
    out["inTransition"] = IsInTransition();
    if (!controller_) return;
    nlohmann::json params = nlohmann::json::object();
    const auto& defs = controller_->parameters();
    // values_ can be shorter than the definitions until the next resolve, hence the second bound.
    for (std::size_t i = 0; i < defs.size() && i < values_.size(); ++i) {
        switch (defs[i].type) {
            case AnimatorParameterType::Float: params[defs[i].name] = values_[i].f; break;
            case AnimatorParameterType::Int: params[defs[i].name] = values_[i].i; break;
            case AnimatorParameterType::Bool:
            case AnimatorParameterType::Trigger: params[defs[i].name] = values_[i].b; break;
        }
    }
    out["parameters"] = std::move(params);
}

// ==== System ====================================================================================

AnimationSystem::~AnimationSystem() {
    // Animators may outlive the system. With the slot at -1 they can register with another one,
    // and a late Unregister does nothing.
    for (Animator* a : animators_)
        if (a) a->systemSlot_.index = -1;
    // A newer system may already have taken this place, so the pointer is cleared only if it is
    // still this one.
    if (currentSystem == this) currentSystem = nullptr;
}

// Answers only when the system belongs to the current engine, so an animator does not end up in
// the list of another engine's system.
AnimationSystem* AnimationSystem::Current() {
    if (!currentSystem || !Engine::Exists()) return nullptr;
    return &currentSystem->OwnerEngine() == &Engine::Current() ? currentSystem : nullptr;
}

AnimationSystem& AnimationSystem::Ensure() {
    if (AnimationSystem* s = Current()) return *s;
    return InstallAnimation(Engine::Current());
}

// Reuses the living system of the same engine, so installing twice keeps the registered animators.
// The local shared pointer holds it while the old hook is replaced.
AnimationSystem& InstallAnimation(Engine& engine) {
    std::shared_ptr<AnimationSystem> system;
    if (currentSystem && &currentSystem->OwnerEngine() == &engine) system = currentOwner.lock();
    if (!system) {
        system = std::make_shared<AnimationSystem>(engine);
        currentSystem = system.get();
        currentOwner = system;
    }
    Engine* e = &engine;
    // The hook owns the system: it lives as long as the engine's frame loop.
    engine.SetPhaseHook(Phase::Animation, [system, e] { system->Step(e->DeltaTime(), e->UnscaledDeltaTime()); });
    return *system;
}

// The animator stores its own place in the list, so it can be removed without a search. A second
// registration is ignored.
void AnimationSystem::Register(Animator& a) {
    if (a.systemSlot_.index >= 0) return;
    a.systemSlot_.index = static_cast<int>(animators_.size());
    animators_.push_back(&a);
    ++live_;
}

void AnimationSystem::Unregister(Animator& a) {
    const int slot = a.systemSlot_.index;
    if (slot < 0 || static_cast<std::size_t>(slot) >= animators_.size() || animators_[static_cast<std::size_t>(slot)] != &a)
        return;
    // The slot is emptied, not erased: Step may be walking the list, and erasing would shift the
    // other animators away from their stored indices. dirty_ asks Step to close the gaps
    // afterwards.
    animators_[static_cast<std::size_t>(slot)] = nullptr;
    a.systemSlot_.index = -1;
    --live_;
    dirty_ = true;
}

// Advances the enabled animators in list order, with scaled or real time as each one asks. A call
// made from inside a step returns at once, so no animator is advanced within another's update.
void AnimationSystem::Step(float scaledDeltaTime, float unscaledDeltaTime) {
    if (stepping_) return;
    stepping_ = true;
    // Animators enabled by an event during the walk start next frame.
    const std::size_t count = animators_.size();
    // Walks by index because registering during the loop may reallocate the vector. An animator
    // removed meanwhile leaves a null that is skipped.
    for (std::size_t i = 0; i < count; ++i) {
        Animator* a = animators_[i];
        if (!a || !a->IsActiveAndEnabled()) continue;
        a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDeltaTime : scaledDeltaTime);
    }
    stepping_ = false;
    if (dirty_) {
        // Erasing keeps the order, so the others go on stepping in the order they registered;
        // their stored indices must then be renumbered to match.
        std::erase(animators_, nullptr);
        for (std::size_t i = 0; i < animators_.size(); ++i) animators_[i]->systemSlot_.index = static_cast<int>(i);
        dirty_ = false;
    }
}

}  // namespace engine
