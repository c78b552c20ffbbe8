/*
 * Runs the boss tap page, the bonus level page and the countdown that ends the bonus level.
 * Opening either page starts an endless pulse on its prompt. StartDigging then moves the bonus
 * page on: it hides the button, starts the Timer, fades the prompt out and plays the tap hint. The
 * Timer works on its own from there and calls Win on the level manager when its time is up. Each
 * tween is kept in a member so that it can be stopped before a new one takes its place.
 */
#include "game/screens/PageBoss.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/mining/LevelManager.h"

namespace game {

// ---- PageBoss ----------------------------------------------------------------------------------

void PageBoss::OnOpened() {
    tapImageScaleTweener.Stop();
    engine::Image* image = tapImage.Get();
    if (!image) return;
    engine::Transform* t = &image->transform();
    // Shrinks from full size to 0.8 in half a second and back again, without end. The explicit
    // start value makes a reopened page begin at full size, whatever scale the stopped pulse left.
    tapImageScaleTweener = engine::tween::FromTo([t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(1.0f),
                                                 glm::vec3(0.8f), 0.5f)
                               .SetLoops(-1, engine::LoopType::Yoyo)
                               .SetLink(image);
}

void PageBoss::OnDestroy() {
    hitStrenthFillTweener.Stop();
    tapImageScaleTweener.Stop();
}

void PageBoss::UpdateHitStrengthView(float value) {
    hitStrenthFillTweener.Stop();
    engine::Image* fill = hitStrengthFill.Get();
    if (!fill) return;
    // The fill is read through the getter, so an update arriving in mid-move carries on from the
    // shown amount instead of jumping back.
    hitStrenthFillTweener = engine::tween::Fill([fill] { return fill->FillAmount(); },
                                                [fill](float v) { fill->SetFillAmount(v); }, value, 0.1f)
                                .SetEase(engine::Ease::Linear)
                                .SetLink(fill);
}

// ---- Timer -------------------------------------------------------------------------------------

void Timer::Start() {
    if (engine::Text* t = timerDisplay.Get()) t->SetText(std::to_string(seconds));
}

void Timer::StartTimer() {
    // A second start drops the running countdown, so two routines never count the same remaining_
    // down together.
    if (routine_) StopRoutine(routine_);
    routine_ = StartRoutine(Countdown());
}

engine::Routine Timer::Countdown() {
    remaining_ = seconds;
    while (true) {
        // Tested before the decrement, so 0 stays on screen for a full second. With 30 seconds, 29
        // shows at once, 0 shows after 29 s and the win comes at 30 s.
        if (remaining_ <= 0) {
            LevelManager* level = LevelManager::Instance();
            // The level may have been won during the countdown; it must not be won twice.
            if (level && !level->IsWon()) level->Win();
            // Clearing the handle makes IsRunning report false once the countdown is over.
            routine_ = {};
            co_return;
        }
        --remaining_;
        if (engine::Text* t = timerDisplay.Get()) t->SetText(std::to_string(remaining_));
        co_await engine::WaitSeconds{1.0};
    }
}

// ---- PageBonusLevel ----------------------------------------------------------------------------

void PageBonusLevel::Awake() {
    if (engine::Button* b = startDiggingButton.Get()) b->onClick.Add(this, &PageBonusLevel::StartDigging);
}

void PageBonusLevel::OnOpened() {
    tapToDigTweener.Stop();
    engine::Text* prompt = tapToStartDisplay.Get();
    if (!prompt) return;
    engine::Transform* t = &prompt->transform();
    tapToDigTweener = engine::tween::To([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                        glm::vec3(textsPunchScale), punchDuration)
                          .SetLoops(-1, engine::LoopType::Yoyo)
                          .SetLink(prompt);
}

void PageBonusLevel::OnDestroy() {
    tapDisplaySequence.Stop();
    tapToDigTweener.Stop();
}

void PageBonusLevel::StartDigging() {
    if (engine::Button* b = startDiggingButton.Get()) b->gameObject()->SetActive(false);
    if (Timer* t = timer.Get()) t->StartTimer();
    // The pulse ends here because the prompt is now fading out.
    tapToDigTweener.Stop();
    if (engine::Text* prompt = tapToStartDisplay.Get()) {
        promptFade.Stop();
        promptFade = engine::tween::ColorAlpha([prompt] { return prompt->color; },
                                               [prompt](glm::vec4 c) { prompt->color = c; }, 0.0f, 0.25f)
                         .SetLink(prompt);
    }
    engine::Text* hint = tapDisplay.Get();
    if (!hint) return;
    hint->gameObject()->SetActive(true);
    tapDisplaySequence.Stop();
    engine::Transform* t = &hint->transform();
    auto getColour = [hint] { return hint->color; };
    auto setColour = [hint](glm::vec4 c) { hint->color = c; };
    glm::vec4 clear = hint->color;
    clear.a = 0.0f;
    // The hint starts fully transparent, keeping its own colour, so that the fade-in has something
    // to do.
    hint->color = clear;
    // With the default durations the hint takes 0.25 s to appear, 10 half-second pulses and 0.25 s
    // to vanish, 5.5 s in all. The even number of yoyo loops brings the scale back to where it
    // began.
    engine::Sequence sequence = engine::tween::NewSequence();
    sequence.Append(engine::tween::ColorAlpha(getColour, setColour, 1.0f, fadeDuration).SetLink(hint));
    sequence.Append(engine::tween::To([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                      glm::vec3(textsPunchScale), punchDuration)
                        .SetLoops(10, engine::LoopType::Yoyo)
                        .SetLink(hint));
    sequence.Append(engine::tween::ColorAlpha(getColour, setColour, 0.0f, fadeDuration).SetLink(hint));
    sequence.SetLink(gameObject());
    tapDisplaySequence = sequence;
}

}  // namespace game
