// uikit/RotationToggleAnim.h — an element that turns between two orientations, one press at a
// time (an arrow that points down, then up).
//
// Enabling snaps it back to `defRotation`. Rotate() turns it to `targetRotation`, the next call
// back to `defRotation`, and so on; a call while it is still turning does nothing.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Easing.h"
#include "uikit/OwnedTween.h"

namespace uikit {

class RotationToggleAnim : public engine::Component {
public:
    float duration = 0.0f;
    engine::Ease ease = engine::Ease::InQuad;
    glm::vec3 defRotation{0.0f};     // local Euler angles, degrees
    glm::vec3 targetRotation{0.0f};

    void Rotate();
    void ResetRotation();
    bool IsBackwards() const { return isBackwards; }
    const engine::Tween& RotationTween() const { return tween.Get(); }

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override { ResetRotation(); }
    void OnDisable() override { tween.Stop(); }

private:
    bool isBackwards = false;
    OwnedTween<> tween;
};

}  // namespace uikit
