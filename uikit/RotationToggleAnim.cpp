/*
 * Turns an element back and forth between two local orientations. The flag isBackwards says which
 * way the next Rotate() goes, and ResetRotation() clears it together with the rotation so the two
 * stay in step.
 */
#include "uikit/RotationToggleAnim.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"

namespace uikit {

void RotationToggleAnim::ResetRotation() {
    tween.Stop();
    transform().SetLocalEulerAngles(defRotation);
    isBackwards = false;
}

void RotationToggleAnim::Rotate() {
    if (tween.IsPlaying()) return;
    // Nothing is playing at this point, but a tween that is active without playing is still
    // cleared before its handle is replaced.
    tween.Stop();
    // The angles are in degrees and the quaternion constructor wants radians.
    const glm::quat end(glm::radians(isBackwards ? defRotation : targetRotation));
    engine::Ref<engine::GameObject> ref(gameObject());
    tween = engine::tween::To([ref] { return ref ? ref->transform().LocalRotation() : glm::quat(1, 0, 0, 0); },
                              [ref](glm::quat q) {
                                  if (ref) ref->transform().SetLocalRotation(q);
                              },
                              end, duration)
                .SetEase(ease)
                .SetLink(gameObject());
    // Flipped at the start of the turn, so during the first turn it is already true.
    isBackwards = !isBackwards;
}

void RotationToggleAnim::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["isBackwards"] = isBackwards;
    out["rotating"] = tween.IsPlaying();
}

}  // namespace uikit
