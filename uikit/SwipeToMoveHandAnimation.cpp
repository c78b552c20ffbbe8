/*
 * Places a rect on a closed curve, computed afresh from one running phase at each update; at phase
 * π/2 both coordinates are about zero, the crossing point.
 */
#include "uikit/SwipeToMoveHandAnimation.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace uikit {

void SwipeToMoveHandAnimation::Awake() { rectTransform = gameObject()->GetComponent<engine::RectTransform>(); }

void SwipeToMoveHandAnimation::Update() {
    time += speed;
    xPos = std::cos(time) * xLenght;
    yPos = std::sin(2.0f * time) * 0.5f * yLenght;
    if (engine::RectTransform* rect = rectTransform.Get()) rect->SetAnchoredPosition({xPos, yPos});
}

}  // namespace uikit
