// uikit/RotatedObject.h — spins its object around `_rotationAxis` at `_speed` degrees per second,
// in the object's own space, on unscaled time so it keeps turning while the game is paused.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace uikit {

class RotatedObject : public engine::Component {
public:
    glm::vec3 _rotationAxis{0.0f, 0.0f, 1.0f};
    float _speed = 90.0f;

protected:
    void Update() override;
};

}  // namespace uikit
