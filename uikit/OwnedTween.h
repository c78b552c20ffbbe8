// uikit/OwnedTween.h — the tween handle an animated UI component keeps, and the few tweens the kit
// builds on screen elements.
//
// OwnedTween: a copy (Instantiate copying a template) starts empty, so a copied component never
// stops its original's motion. Stop() goes through framework::KillIfActiveOrPlaying, the one way
// the kit stops a running tween (before starting the next one, and when disabled).
//
// The builders capture weak references and link the tween to `link`, so a destroyed element ends
// its motion quietly instead of writing into freed memory.
#pragma once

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

}  // namespace uikit
