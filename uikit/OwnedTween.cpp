/*
 * Builds position and scale tweens on screen elements. Each builder wraps its target in a weak
 * reference that the getter and setter test again at every call, then links the tween to the
 * object. The handle is only returned, not kept, so a caller that wants to stop the motion must
 * store it.
 */
#include "uikit/OwnedTween.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace uikit {

engine::Tween MoveAnchored(engine::RectTransform& rect, glm::vec2 end, float duration) {
    engine::Ref<engine::RectTransform> ref(&rect);
    return engine::tween::To(
               [ref] { return ref ? ref->AnchoredPosition() : glm::vec2(0.0f); },
               [ref](glm::vec2 p) {
                   if (ref) ref->SetAnchoredPosition(p);
               },
               end, duration)
        .SetLink(rect.gameObject());
}

// Axis 0 selects X and any other value selects Y. The callbacks still pass the whole position, as
// the tween type needs a vec2, while `end` is the target for the chosen axis alone.
engine::Tween MoveAnchoredAxis(engine::RectTransform& rect, int axis, float end, float duration) {
    engine::Ref<engine::RectTransform> ref(&rect);
    return engine::tween::ToAxis(
               [ref] { return ref ? ref->AnchoredPosition() : glm::vec2(0.0f); },
               [ref](glm::vec2 p) {
                   if (ref) ref->SetAnchoredPosition(p);
               },
               axis == 0 ? engine::TweenAxis::X : engine::TweenAxis::Y, end, duration)
        .SetLink(rect.gameObject());
}

engine::Tween ScaleTo(engine::GameObject& object, glm::vec3 end, float duration) {
    engine::Ref<engine::GameObject> ref(&object);
    return engine::tween::To(
               [ref] { return ref ? ref->transform().LocalScale() : glm::vec3(1.0f); },
               [ref](glm::vec3 s) {
                   // The raw object must not be captured here, since the tween can outlive this
                   // call by its whole duration.
                   if (ref) ref->transform().SetLocalScale(s);
               },
               end, duration)
        .SetLink(&object);
}

}  // namespace uikit
