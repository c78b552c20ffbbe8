// uikit/StartScreen.h — the start screen's tutorial card: shown at once, slid away to the left
// when dismissed and put back in place (inactive) for the next time.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Button;
class RectTransform;
}  // namespace engine

namespace uikit {

class StartScreen : public engine::Component {
public:
    engine::Ref<engine::RectTransform> tutorial;  // the card
    engine::Ref<engine::Button> tutBtn;
    float offset = 200.0f;   // canvas units the card slides left
    float duration = 1.0f;   // seconds, flash easing

    void Show();
    void Hide();
    const engine::Tween& HideTween() const { return hideTween.Get(); }

protected:
    // A slide cut short puts the card back and frees the button, so nothing is left half-done.
    void OnDisable() override;

private:
    void FinishSlide(bool deactivate);

    float restX_ = 0.0f;
    OwnedTween<> hideTween;
};

}  // namespace uikit
