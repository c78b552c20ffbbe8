// uikit/ShadowRotator.h — keeps a text's drop shadow pointing the same way on screen while the
// element (or `rotatableObject`) turns: the shadow's offset is `offset` turned back by the
// rotation made since creation.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Text;
}

namespace uikit {

class ShadowRotator : public engine::Component {
public:
    glm::vec2 offset{3.0f, -5.0f};
    bool useLocalRotation = false;
    engine::Ref<engine::GameObject> rotatableObject;  // the element itself when not set
    glm::vec3 rotationOffset{0.0f};                   // Euler degrees

protected:
    void Awake() override;
    void Update() override;

private:
    glm::quat RotationOfInterest() const;

    engine::Ref<engine::Text> shadow;  // the sibling text whose drop shadow turns
    glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace uikit
