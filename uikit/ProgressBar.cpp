/*
 * Drives a level bar's fill, number, slide and emblem punch. The fill and the punch each have
 * their own tween handle, so either can be restarted without touching the other. SetValue records
 * the value at once and lets a tween move the image after it. Enable and disable both complete the
 * two tweens, while a new SetValue drops the old fill tween where it stands. Missing text or slide
 * references are skipped silently; a missing fill image or emblem is logged.
 */
#include "uikit/ProgressBar.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "uikit/AnchorMoveAnimation.h"

namespace uikit {

void ProgressBar::Awake() {
    // Brings the image in line with the stored value, whatever fill it was built with.
    if (engine::Image* fill = fillImage.Get()) fill->SetFillAmount(value);
}

void ProgressBar::OnEnable() {
    setValueTween.Stop(true);
    punchTween.Stop(true);
    // Runs after the stops and resets the shown number to 1.
    if (updateOnEnable) SetActualLevelNumber();
}

void ProgressBar::OnDisable() {
    setValueTween.Stop(true);
    punchTween.Stop(true);
}

engine::Tween ProgressBar::SetValue(float v, float seconds, std::optional<engine::Ease> easing) {
    // Stopped without completing, so the new tween starts from the fill now on screen instead of
    // jumping to the old target first.
    setValueTween.Stop();
    // Value() reports the new value from here on, even while the image is still moving. It is
    // stored before the image check, so a bar without an image keeps it too.
    value = std::clamp(v, 0.0f, 1.0f);
    engine::Image* fill = fillImage.Get();
    if (!fill) {
        engine::Log::Errorf("Progress bar '{}' has no fill image.", gameObject()->Name());
        return {};
    }
    engine::Ref<engine::Image> ref(fill);
    engine::Tween t = engine::tween::Fill([ref] { return ref ? ref->FillAmount() : 0.0f; },
                                          [ref](float a) {
                                              if (ref) ref->SetFillAmount(a);
                                          },
                                          v, seconds)
                          .SetLink(fill->gameObject());
    // Must be set on the tween itself only when given, so that the tween's default easing survives
    // a call without one.
    if (easing) t.SetEase(*easing);
    // An instant set shows at once, not at the next tween step.
    if (seconds <= 0.0f) fill->SetFillAmount(v);
    // Kept here and also returned: the caller may add to the tween, but the bar still stops it on
    // the next set, enable or disable.
    setValueTween = t;
    return t;
}

void ProgressBar::SetLevelNumber(int n) {
    const std::string text = std::to_string(n);
    if (engine::Text* t = txtLevelInRect.Get()) t->SetText(text);
    if (engine::Text* t = txtLevelAbove.Get()) t->SetText(text);
}

void ProgressBar::Show() {
    // The animation's start is the shown place and its end the hidden one, so showing plays it
    // backwards.
    if (AnchorMoveAnimation* anim = showHideAnimation.Get()) anim->Play(AnimationDirection::EndToStart);
}

void ProgressBar::Hide() {
    if (AnchorMoveAnimation* anim = showHideAnimation.Get()) anim->Play(AnimationDirection::StartToEnd);
}

void ProgressBar::PunchFinishEmblem() {
    engine::RectTransform* emblem = finishEmblem.Get();
    if (!emblem) {
        engine::Log::Errorf("Progress bar '{}' has no finish emblem.", gameObject()->Name());
        return;
    }
    // A punch cut short would leave the emblem off its resting scale and the next punch would
    // rest there: finish the running one first.
    punchTween.Stop(true);
    engine::Ref<engine::GameObject> ref(emblem->gameObject());
    // The getter gives the scale the punch swings around, which is why the previous punch has to
    // be finished before this line.
    punchTween = engine::tween::Punch([ref] { return ref ? ref->transform().LocalScale() : glm::vec3(1.0f); },
                                      [ref](glm::vec3 s) {
                                          if (ref) ref->transform().SetLocalScale(s);
                                      },
                                      punch, duration, vibrato, 1.0f)
                     .SetEase(ease)
                     .SetLink(emblem->gameObject());
}

void ProgressBar::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["value"] = value;
}

}  // namespace uikit
