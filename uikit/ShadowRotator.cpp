/*
 * Counter-rotates a text's shadow offset each frame. Awake records the starting rotation, and
 * Update compares the current one with it, so no error builds up over time.
 */
#include "uikit/ShadowRotator.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace uikit {

void ShadowRotator::Awake() {
    shadow = gameObject()->GetComponent<engine::Text>();
    // Needs useLocalRotation, rotatableObject and rotationOffset already set, since they decide
    // what is measured.
    startRotation = RotationOfInterest();
}

glm::quat ShadowRotator::RotationOfInterest() const {
    const engine::GameObject* target = rotatableObject.Get();
    if (!target) target = gameObject();
    const engine::Transform& t = target->transform();
    return (useLocalRotation ? t.LocalRotation() : t.Rotation()) * glm::quat(glm::radians(rotationOffset));
}

void ShadowRotator::Update() {
    engine::Text* text = shadow.Get();
    if (!text) return;
    const glm::quat r = startRotation * glm::inverse(RotationOfInterest());
    // Started unrotated and now turned 90 degrees counterclockwise, the offset (3, -5) becomes
    // (-5, -3), which the element's own turn carries back to (3, -5) on screen.
    const glm::vec3 turned = r * glm::vec3(offset, 0.0f);
    text->shadowOffset = glm::vec2(turned);
}

}  // namespace uikit
