// uikit/OwnedTween.h — the tween handle an animated UI component keeps, and the few tweens the kit
// builds on screen elements (moves, scales, counts).
//
// OwnedTween: a copy (Instantiate copying a template) starts empty, so a copied component never
// stops its original's motion. Stop() goes through framework::KillIfActiveOrPlaying, the one way
// the kit stops a running tween (before starting the next one, and when disabled).
//
// The builders capture weak references and link the tween to `link`, so a destroyed element ends
// its motion quietly instead of writing into freed memory.
#pragma once

#include <cmath>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/tween/Tween.h"
#include "framework/helpers/TweenExtensions.h"

namespace engine {
class Object;
class RectTransform;
class GameObject;
}  // namespace engine

namespace uikit {

template <class H = engine::Tween>
class OwnedTween {
public:
    OwnedTween() = default;
    OwnedTween(const OwnedTween&) {}
    OwnedTween& operator=(const OwnedTween&) = delete;
    OwnedTween& operator=(H handle) {
        handle_ = handle;
        return *this;
    }

    const H& Get() const { return handle_; }
    bool IsActive() const { return handle_.IsActive(); }
    bool IsPlaying() const { return handle_.IsPlaying(); }
    // Kills the running tween, jumping to its end first when `complete`. True when one was running.
    bool Stop(bool complete = false) { return framework::KillIfActiveOrPlaying(handle_, complete); }

private:
    H handle_;
};

// The element's anchored position to `end`.
engine::Tween MoveAnchored(engine::RectTransform& rect, glm::vec2 end, float duration);
// One axis of the anchored position (0: x, 1: y) to `end`.
engine::Tween MoveAnchoredAxis(engine::RectTransform& rect, int axis, float end, float duration);
// The object's local scale to `end`.
engine::Tween ScaleTo(engine::GameObject& object, glm::vec3 end, float duration);

// Counts from `from` to `to` over `duration`: `show(int)` gets every step truncated to a whole
// number, and `to` itself at the end (floats stop being exact integers above 2^24).
template <class Show>
engine::Tween CountBetween(int from, int to, float duration, engine::Ease ease, const engine::Object* link, Show show) {
    return engine::tween::FromTo([show](float v) mutable { show(static_cast<int>(std::trunc(v))); }, static_cast<float>(from),
                                 static_cast<float>(to), duration)
        .SetEase(ease)
        .SetLink(link)
        .SetOnComplete([show, to]() mutable { show(to); });
}

}  // namespace uikit
