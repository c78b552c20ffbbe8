// engine/anim/AnimationClip.h — procedural animation clips: keyframed curves on objects found by
// path below the animator, and events at normalised times.
//
// Contents: CurveProperty, Interpolation, Keyframe, AnimationCurve, AnimationEvent, AnimationClip.
//
// A clip is built in code and shared (std::shared_ptr<const AnimationClip>) by every animator that
// plays it:
//   auto swing = std::make_shared<AnimationClip>("Swing", 0.6f, /*loop=*/true);
//   swing->EulerAngles("Arm", {{0.0f, {0, 0, 0}}, {0.3f, {-80, 0, 0}}, {0.6f, {0, 0, 0}}})
//        .Event(0.5f, "Hit");
// Paths are child names joined by "/" from the animator's object ("" is the object itself).
// Curve times are seconds from the clip's start; events use normalised time (0 start, 1 end).
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

enum class CurveProperty {
    LocalPosition,     // vec3
    LocalRotation,     // quaternion, blended on the shortest arc
    LocalEulerAngles,  // vec3, degrees; interpolated per angle, so turns beyond 180° are possible
    LocalScale,        // vec3
    Active,            // on when the value is above 0.5; switches at keys
    Custom,            // float handed to a setter (a material value, a component field)
};

enum class Interpolation {
    Step,    // hold each key until the next
    Linear,
    Smooth,  // Catmull-Rom through the keys: no corners at the keys
};

struct Keyframe {
    float time = 0.0f;
    glm::vec4 value{0.0f};  // vectors in xyz; quaternions as (x, y, z, w); floats in x
};

struct AnimationCurve {
    std::string path;
    CurveProperty property = CurveProperty::LocalPosition;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe> keys;  // sorted by time
    std::function<void(GameObject&, float)> setter;  // Custom only

    // The value at `time` seconds (held before the first key and after the last).
    glm::vec4 Evaluate(float time) const;
    // The same, trying first the pair of keys starting at `segment` (the caller keeps the last
    // one found there): a curve sampled frame by frame mostly stays between the same two keys.
    glm::vec4 Evaluate(float time, std::size_t& segment) const;
};

struct AnimationEvent {
    float normalizedTime = 0.0f;  // in [0, 1]
    std::string name;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

class AnimationClip {
public:
    AnimationClip(std::string name, float length, bool loop = true);

    const std::string& name() const { return name_; }
    float length() const { return length_; }
    bool loop() const { return loop_; }
    const std::vector<AnimationCurve>& curves() const { return curves_; }
    const std::vector<AnimationEvent>& events() const { return events_; }  // by time

    using Vec3Keys = std::initializer_list<std::pair<float, glm::vec3>>;
    AnimationClip& Position(std::string path, Vec3Keys keys, Interpolation interpolation = Interpolation::Linear);
    AnimationClip& EulerAngles(std::string path, Vec3Keys keys, Interpolation interpolation = Interpolation::Linear);
    AnimationClip& Scale(std::string path, Vec3Keys keys, Interpolation interpolation = Interpolation::Linear);
    AnimationClip& Rotation(std::string path, std::initializer_list<std::pair<float, glm::quat>> keys,
                            Interpolation interpolation = Interpolation::Linear);
    AnimationClip& Active(std::string path, std::initializer_list<std::pair<float, bool>> keys);
    AnimationClip& Custom(std::string path, std::function<void(GameObject&, float)> setter,
                          std::initializer_list<std::pair<float, float>> keys,
                          Interpolation interpolation = Interpolation::Linear);
    AnimationClip& AddCurve(AnimationCurve curve);
    // Normalised times outside [0, 1] are clamped.
    AnimationClip& Event(float normalizedTime, std::string name, std::string stringParameter = {},
                         float floatParameter = 0.0f, int intParameter = 0);

private:
    std::string name_;
    float length_;
    bool loop_;
    std::vector<AnimationCurve> curves_;
    std::vector<AnimationEvent> events_;
};

}  // namespace engine
