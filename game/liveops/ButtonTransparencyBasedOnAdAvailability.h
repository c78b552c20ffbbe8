// game/liveops/ButtonTransparencyBasedOnAdAvailability.h — dims a rewarded-ad button while no
// rewarded ad is loaded: the group fade of its object reads alpha 1 when one is ready, else 0.5.
// Interactivity is left alone: the button stays tappable (a tap then gets "fail" at once).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class CanvasGroup;
}

namespace game {

class ButtonTransparencyBasedOnAdAvailability : public engine::Component {
public:
    static constexpr float kUnavailableAlpha = 0.5f;

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::CanvasGroup> canvasGroup;  // the group fade of the same object
};

}  // namespace game
