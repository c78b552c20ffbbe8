/*
 * Slides a card sideways out of view and restores it for the next showing. Hide records the card's
 * x, locks the button and starts the tween; completion and an interrupting OnDisable both end in
 * FinishSlide, which relies on that recorded x.
 */
#include "uikit/StartScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace uikit {

void StartScreen::Show() {
    if (engine::RectTransform* card = tutorial.Get()) card->gameObject()->SetActive(true);
}

void StartScreen::Hide() {
    engine::RectTransform* card = tutorial.Get();
    if (!card) {
        engine::Log::Errorf("Start screen '{}' has no tutorial card.", gameObject()->Name());
        return;
    }
    if (hideTween.IsPlaying()) return;  // already sliding away; the remembered place stays right
    // Recorded only when no slide is running. From x = 50 with offset 200, the card travels to
    // -150 and later returns to 50.
    restX_ = card->AnchoredPosition().x;
    if (engine::Button* button = tutBtn.Get()) button->interactable = false;
    hideTween = MoveAnchoredAxis(*card, 0, restX_ - offset, duration)
                    .SetEase(engine::Ease::Flash)
                    .SetOnComplete([self = engine::Ref<StartScreen>(this)] {
                        // The handle is tested because the component may be gone when the tween
                        // completes.
                        if (self) self->FinishSlide(true);
                    });
}

void StartScreen::FinishSlide(bool deactivate) {
    if (engine::RectTransform* card = tutorial.Get()) {
        if (deactivate) card->gameObject()->SetActive(false);
        card->SetAnchoredPosition({restX_, card->AnchoredPosition().y});
    }
    if (engine::Button* button = tutBtn.Get()) button->interactable = true;
}

void StartScreen::OnDisable() {
    if (hideTween.Stop()) FinishSlide(false);
}

}  // namespace uikit
