/*
 * Evaluates keyframed curves at a time in seconds and supplies the chained builder calls that fill
 * a clip. The curve builders turn their key lists into vec4 keyframes and go through AddCurve,
 * which sorts them; Evaluate relies on that order, since it finds its pair of keys by binary
 * search. Event keeps a separate list ordered by normalised time. Evaluate leaves the curve
 * unchanged, and the caller's segment index is the one thing carried from call to call.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>

namespace engine {

namespace {

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents, which are (p2 -
// p0) / 2 and (p3 - p1) / 2. Key times play no part, so the keys are treated as evenly spaced.
glm::vec4 CatmullRom(glm::vec4 p0, glm::vec4 p1, glm::vec4 p2, glm::vec4 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// The quaternion constructor is given w first, while keys store (x, y, z, w); these two helpers
// keep the orders apart.
glm::quat ToQuat(glm::vec4 v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec4 FromQuat(glm::quat q) { return {q.x, q.y, q.z, q.w}; }

// Stable, so two keys at the same time keep their given order. Inside a curve such a pair makes a
// jump, and from that time on the later key counts.
void SortKeys(std::vector<Keyframe>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

}  // namespace

glm::vec4 AnimationCurve::Evaluate(float time) const {
    std::size_t segment = 0;
    return Evaluate(time, segment);
}

glm::vec4 AnimationCurve::Evaluate(float time, std::size_t& segment) const {
    if (keys.empty()) return glm::vec4(0.0f);
    // Written so a NaN time takes the first key: it fails every comparison, and the search below
    // would find no pair of keys for it.
    if (!(time > keys.front().time)) return keys.front().value;
    // Past this line the time lies strictly between the first and last key, so there are at least
    // two keys and i + 1 stays in range.
    if (time >= keys.back().time) return keys.back().value;
    // The last key at or before `time`: the kept pair holds it when `time` lies in [its first
    // key, its second), which is what the search would find (keys are sorted).
    if (!(segment + 1 < keys.size() && keys[segment].time <= time && time < keys[segment + 1].time)) {
        // Finds the first key after the time; the one before it starts the pair. Keys at 0, 0.3
        // and 0.6 with time 0.4 give index 2, so segment 1.
        const auto upper = std::upper_bound(keys.begin(), keys.end(), time,
                                            [](float t, const Keyframe& k) { return t < k.time; });
        segment = static_cast<std::size_t>(upper - keys.begin()) - 1;
    }
    const std::size_t i = segment;
    const Keyframe& a = keys[i];
    const Keyframe& b = keys[i + 1];
    const float span = b.time - a.time;
    const float t = span > 0.0f ? (time - a.time) / span : 1.0f;
    const bool rotation = property == CurveProperty::LocalRotation;
    // An Active curve holds its key whatever interpolation was set, so it switches exactly at a
    // key.
    if (property == CurveProperty::Active || interpolation == Interpolation::Step) return a.value;
    // Smooth needs a third key to shape a tangent; with two it falls back to the straight blend.
    if (interpolation == Interpolation::Linear || keys.size() < 3) {
        if (rotation) return FromQuat(glm::slerp(ToQuat(a.value), ToQuat(b.value), t));
        return glm::mix(a.value, b.value, t);
    }
    // Catmull-Rom, the end keys repeated at the ends of the curve.
    glm::vec4 p0 = keys[i > 0 ? i - 1 : i].value, p1 = a.value, p2 = b.value;
    glm::vec4 p3 = keys[i + 2 < keys.size() ? i + 2 : i + 1].value;
    if (rotation) {
        // Keep the four on one hemisphere so the spline takes the short way.
        if (glm::dot(p1, p0) < 0.0f) p0 = -p0;
        if (glm::dot(p1, p2) < 0.0f) p2 = -p2;
        // Compared with p2 after p2's own sign is settled, so the order of these tests matters. q
        // and -q are the same rotation, but a spline between them would pass close to zero.
        if (glm::dot(p2, p3) < 0.0f) p3 = -p3;
        return FromQuat(glm::normalize(ToQuat(CatmullRom(p0, p1, p2, p3, t))));
    }
    return CatmullRom(p0, p1, p2, p3, t);
}

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(std::max(length, 0.0f)), loop_(loop) {}

AnimationClip& AnimationClip::AddCurve(AnimationCurve curve) {
    // Sorting here also covers curves that were filled by hand.
    SortKeys(curve.keys);
    curves_.push_back(std::move(curve));
    return *this;
}

namespace {
AnimationCurve Vec3Curve(std::string path, CurveProperty property, AnimationClip::Vec3Keys keys, Interpolation interpolation) {
    AnimationCurve c;
    c.path = std::move(path);
    c.property = property;
    c.interpolation = interpolation;
    for (const auto& [time, value] : keys) c.keys.push_back({time, glm::vec4(value, 0.0f)});
    return c;
}
}  // namespace

AnimationClip& AnimationClip::Position(std::string path, Vec3Keys keys, Interpolation interpolation) {
    return AddCurve(Vec3Curve(std::move(path), CurveProperty::LocalPosition, keys, interpolation));
}

AnimationClip& AnimationClip::EulerAngles(std::string path, Vec3Keys keys, Interpolation interpolation) {
    return AddCurve(Vec3Curve(std::move(path), CurveProperty::LocalEulerAngles, keys, interpolation));
}

AnimationClip& AnimationClip::Scale(std::string path, Vec3Keys keys, Interpolation interpolation) {
    return AddCurve(Vec3Curve(std::move(path), CurveProperty::LocalScale, keys, interpolation));
}

AnimationClip& AnimationClip::Rotation(std::string path, std::initializer_list<std::pair<float, glm::quat>> keys,
                                       Interpolation interpolation) {
    AnimationCurve c;
    c.path = std::move(path);
    c.property = CurveProperty::LocalRotation;
    c.interpolation = interpolation;
    // Evaluate's slerp and hemisphere tests expect unit quaternions; rotation keys handed straight
    // to AddCurve are not normalised.
    for (const auto& [time, q] : keys) c.keys.push_back({time, FromQuat(glm::normalize(q))});
    return AddCurve(std::move(c));
}

AnimationClip& AnimationClip::Active(std::string path, std::initializer_list<std::pair<float, bool>> keys) {
    AnimationCurve c;
    c.path = std::move(path);
    c.property = CurveProperty::Active;
    c.interpolation = Interpolation::Step;
    for (const auto& [time, on] : keys) c.keys.push_back({time, glm::vec4(on ? 1.0f : 0.0f)});
    return AddCurve(std::move(c));
}

AnimationClip& AnimationClip::Custom(std::string path, std::function<void(GameObject&, float)> setter,
                                     std::initializer_list<std::pair<float, float>> keys, Interpolation interpolation) {
    AnimationCurve c;
    c.path = std::move(path);
    c.property = CurveProperty::Custom;
    c.interpolation = interpolation;
    c.setter = std::move(setter);
    for (const auto& [time, value] : keys) c.keys.push_back({time, glm::vec4(value)});
    return AddCurve(std::move(c));
}

AnimationClip& AnimationClip::Event(float normalizedTime, std::string name, std::string stringParameter,
                                    float floatParameter, int intParameter) {
    AnimationEvent e{std::clamp(normalizedTime, 0.0f, 1.0f), std::move(name), std::move(stringParameter), floatParameter,
                     intParameter};
    // Inserting after events of equal time makes them fire in the order they were added.
    const auto at = std::upper_bound(events_.begin(), events_.end(), e.normalizedTime,
                                     [](float t, const AnimationEvent& x) { return t < x.normalizedTime; });
    events_.insert(at, std::move(e));
    return *this;
}

}  // namespace engine
