/*
 * Builds the tables of an animation state machine: parameters, states with their outgoing
 * transitions, and any-state transitions. Each Add call moves the revision counter, which tells
 * users of the tables to resolve them again. Transitions keep their destination as a name, so a
 * target state may be added later, but the source state must already exist. Lookups return
 * positions in the order of adding.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

AnimatorParameter MakeParameter(std::string name, AnimatorParameterType type) {
    AnimatorParameter p;
    // Hashed before the next line moves the string away; afterwards the name could no longer be
    // relied on.
    p.id = Animator::StringToHash(name);
    p.name = std::move(name);
    p.type = type;
    return p;
}

}  // namespace

// Repeated names are not checked here: a second entry is stored, but FindParameter returns the
// first.
AnimatorController& AnimatorController::AddFloat(std::string name, float defaultValue) {
    AnimatorParameter p = MakeParameter(std::move(name), AnimatorParameterType::Float);
    p.defaultFloat = defaultValue;
    parameters_.push_back(std::move(p));
    ++revision_;
    return *this;
}

AnimatorController& AnimatorController::AddInt(std::string name, int defaultValue) {
    AnimatorParameter p = MakeParameter(std::move(name), AnimatorParameterType::Int);
    p.defaultInt = defaultValue;
    parameters_.push_back(std::move(p));
    ++revision_;
    return *this;
}

AnimatorController& AnimatorController::AddBool(std::string name, bool defaultValue) {
    AnimatorParameter p = MakeParameter(std::move(name), AnimatorParameterType::Bool);
    p.defaultBool = defaultValue;
    parameters_.push_back(std::move(p));
    ++revision_;
    return *this;
}

AnimatorController& AnimatorController::AddTrigger(std::string name) {
    parameters_.push_back(MakeParameter(std::move(name), AnimatorParameterType::Trigger));
    ++revision_;
    return *this;
}

// The returned reference lasts only until the next new state, since growing the vector may move
// its elements.
AnimatorState& AnimatorController::AddState(std::string name, std::shared_ptr<const AnimationClip> clip) {
    ++revision_;
    if (const int existing = FindState(name); existing >= 0) {
        Log::Warningf("Animator controller: state '{}' added twice; the second replaces the clip.", name);
        // Only the clip changes; the state's index, speed and transitions stay, so earlier
        // references by name still hold.
        states_[static_cast<std::size_t>(existing)].clip = std::move(clip);
        return states_[static_cast<std::size_t>(existing)];
    }
    AnimatorState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    states_.push_back(std::move(s));
    return states_.back();
}

AnimatorTransition& AnimatorController::AddTransition(std::string_view from, std::string to) {
    ++revision_;
    const int source = FindState(from);
    if (source < 0) {
        Log::Errorf("Animator controller: transition from unknown state '{}' ignored.", from);
        // Cleared on each use, so settings chained onto one rejected transition don't pile up in
        // the next.
        missing_ = {};
        return missing_;
    }
    auto& list = states_[static_cast<std::size_t>(source)].transitions;
    list.push_back({});
    list.back().destination = std::move(to);
    return list.back();
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string to) {
    ++revision_;
    anyState_.push_back({});
    anyState_.back().destination = std::move(to);
    return anyState_.back();
}

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::int32_t id) const {
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].id == id) return static_cast<int>(i);
    return -1;
}

// The default is looked up by name on each call, so it may be named before its state is added; an
// unknown name falls back to state 0.
int AnimatorController::DefaultState() const {
    if (states_.empty()) return -1;
    if (!defaultState_.empty())
        if (const int s = FindState(defaultState_); s >= 0) return s;
    return 0;
}

}  // namespace engine
