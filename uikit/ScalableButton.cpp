/*
 * Plays a two-part squash on a button and tells listeners at the bottom and at the end. Scale()
 * starts the shrink, whose completion starts the growth, whose completion raises OnUp and may
 * deactivate the object. Both halves go through scaleTween in turn, so one handle answers whether
 * a squash runs and lets OnDisable stop either half.
 */
#include "uikit/ScalableButton.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace uikit {

void ScalableButton::SetInteractable(bool value) {
    interactable = value;
    // The flag is kept even when there is no button; the button only mirrors it.
    if (engine::Button* button = gameObject() ? gameObject()->GetComponent<engine::Button>() : nullptr) button->interactable = value;
}

void ScalableButton::OnPointerClick(engine::PointerEventData&) {
    if (interactable) Scale(autoDisable);
}

void ScalableButton::Scale(bool disableAfter, std::function<void()> onDown, std::function<void()> onUp) {
    // Applies to direct calls as well as clicks: a refused call drops its callbacks without
    // running them.
    if (scaleTween.IsPlaying() || !interactable) return;
    scaleTween.Stop();
    // Read only when no squash is playing. Read in the middle of one, a scale of 0.9 would become
    // the resting size and the button would shrink with each press.
    restingScale_ = transform().LocalScale();
    const engine::TweenClock clock = ignoreTimeScale ? engine::TweenClock::Real : engine::TweenClock::Game;
    engine::Ref<ScalableButton> self(this);
    // The callbacks are larger than a tween keeps inline; one shared block carries them through.
    auto calls = std::make_shared<std::pair<std::function<void()>, std::function<void()>>>(std::move(onDown), std::move(onUp));
    // With a resting scale of 1 and scaleDownPercent 0.1 the target is 0.9; the factor applies to
    // all three axes.
    scaleTween = ScaleTo(*gameObject(), restingScale_ * (1.0f - scaleDownPercent), scaleDuration)
                     .SetClock(clock)
                     .SetOnComplete([self, calls, clock, disableAfter] {
                         if (calls->first) calls->first();
                         // The callback may have destroyed the button, and so may an OnDown
                         // listener, hence the same check after each.
                         if (!self) return;
                         self->OnDown.Raise();
                         if (!self) return;
                         // Replaces the finished shrink in the handle, so IsSquashing() covers the
                         // growth too.
                         self->scaleTween = ScaleTo(*self->gameObject(), self->restingScale_, self->scaleDuration)
                                                .SetClock(clock)
                                                .SetOnComplete([self, calls, disableAfter] {
                                                    // On the way up the event comes before the callback,
                                                    // the reverse of the way down.
                                                    if (self) self->OnUp.Raise();
                                                    if (calls->second) calls->second();
                                                    // Last, so both notifications have gone out before
                                                    // the object turns inactive.
                                                    if (disableAfter && self) self->gameObject()->SetActive(false);
                                                });
                     });
}

void ScalableButton::OnDisable() {
    // Stop() is true only when a tween was running; otherwise restingScale_ may be out of date and
    // the scale is left alone.
    if (scaleTween.Stop()) transform().SetLocalScale(restingScale_);
}

void ScalableButton::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["interactable"] = interactable;
    out["squashing"] = scaleTween.IsPlaying();
}

}  // namespace uikit
