// engine/anim/AnimatorController.h — a state machine built in code: parameters, states that each
// play a clip, and transitions on conditions.
//
// Contents: AnimatorParameterType, AnimatorConditionMode, AnimatorCondition, AnimatorTransition,
// AnimatorState, AnimatorController.
//
//   auto c = std::make_shared<AnimatorController>();
//   c->AddBool("Play");
//   c->AddFloat("MineSpeed", 1.0f);
//   c->AddState("Idle", idleClip);                          // the first state is the default
//   c->AddState("Mine", mineClip).speedParameter = "MineSpeed";
//   c->AddTransition("Idle", "Mine").When("Play", AnimatorConditionMode::If).Duration(0.1f);
//   c->AddTransition("Mine", "Idle").When("Play", AnimatorConditionMode::IfNot);
//   c->AddAnyStateTransition("Hit").When("Hit", AnimatorConditionMode::If);   // a trigger
//
// Transitions are checked every animator update while no transition runs: any-state ones first,
// then those of the current state, each in the order added; the first whose conditions all hold
// (and whose exit time is reached, if it has one) starts. Triggers it used are consumed. A
// transition cross-fades over `duration` seconds of animator time.
// Names are resolved when an animator first uses the controller; an unknown state or parameter in
// a transition is logged then and the transition is never taken.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

enum class AnimatorConditionMode {
    If,        // bool or trigger is set
    IfNot,     // bool is clear
    Greater,   // float or int above the threshold
    Less,
    Equals,    // int equal to the threshold
    NotEqual,
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;   // normalised time of the source state
    float duration = 0.0f;   // cross-fade, seconds of animator time
    float offset = 0.0f;     // normalised start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only

    AnimatorTransition& When(std::string parameter, AnimatorConditionMode mode, float threshold = 0.0f) {
        conditions.push_back({std::move(parameter), mode, threshold});
        return *this;
    }
    AnimatorTransition& ExitTime(float normalized) {
        hasExitTime = true;
        exitTime = normalized;
        return *this;
    }
    AnimatorTransition& Duration(float seconds) {
        duration = seconds;
        return *this;
    }
    AnimatorTransition& Offset(float normalized) {
        offset = normalized;
        return *this;
    }
    AnimatorTransition& ToSelf(bool allowed = true) {
        canTransitionToSelf = allowed;
        return *this;
    }
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;  // may be empty: the state holds the pose
    float speed = 1.0f;
    std::string speedParameter;  // a float parameter multiplying `speed`; empty for none
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorParameter {
    std::string name;
    std::int32_t id = 0;  // Animator::StringToHash(name)
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

class AnimatorController {
public:
    AnimatorController& AddFloat(std::string name, float defaultValue = 0.0f);
    AnimatorController& AddInt(std::string name, int defaultValue = 0);
    AnimatorController& AddBool(std::string name, bool defaultValue = false);
    AnimatorController& AddTrigger(std::string name);

    // The first state added is the default one unless SetDefaultState says otherwise.
    AnimatorState& AddState(std::string name, std::shared_ptr<const AnimationClip> clip);
    AnimatorTransition& AddTransition(std::string_view from, std::string to);
    AnimatorTransition& AddAnyStateTransition(std::string to);
    void SetDefaultState(std::string name) { defaultState_ = std::move(name); }

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorState>& states() const { return states_; }
    const std::vector<AnimatorTransition>& anyStateTransitions() const { return anyState_; }
    int FindState(std::string_view name) const;       // -1 when missing
    int FindParameter(std::int32_t id) const;          // -1 when missing
    int DefaultState() const;                          // -1 without states

    // Changed by every Add*; animators rebuild their resolved tables when it moves.
    std::uint64_t Revision() const { return revision_; }

private:
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> anyState_;
    std::string defaultState_;
    std::uint64_t revision_ = 0;
    AnimatorTransition missing_;  // returned for a transition from an unknown state
};

}  // namespace engine
