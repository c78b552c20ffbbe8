// uikit/SwipeToMoveHandAnimation.h — a hand that traces a figure of eight to hint at swiping.
//
// `time` grows by `speed` every frame (per frame, not per second); x = cos(time) × xLenght,
// y = sin(2 time) × yLenght / 2, written to the anchored position.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class RectTransform;
}

namespace uikit {

class SwipeToMoveHandAnimation : public engine::Component {
public:
    float speed = 0.0f;  // radians per frame
    float xLenght = 0.0f;
    float yLenght = 0.0f;

    float Time() const { return time; }

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::RectTransform> rectTransform;
    float xPos = 0.0f, yPos = 0.0f, time = 0.0f;
};

}  // namespace uikit
