// game/screens/PageBoss.h — the boss finish's tap page and the bonus level's page.
//
// Contents: PageBoss (pulsing tap picture, strength bar, a full-screen tap area raising OnTap),
// PageBonusLevel (waits for the start button, then runs the 30 s countdown and shows a short tap
// hint), Timer (the countdown: the level is won when it reaches its end).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"
#include "game/screens/UIManger.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace game {

class PageBoss final : public Page {
public:
    engine::Event<> OnTap;
    engine::Ref<engine::Image> hitStrengthFill;
    engine::Ref<engine::Image> tapImage;

    void Tap() { OnTap.Raise(); }
    void UpdateHitStrengthView(float value);

protected:
    void OnOpened() override;
    void OnDestroy() override;

private:
    uikit::OwnedTween<> hitStrenthFillTweener;
    uikit::OwnedTween<> tapImageScaleTweener;
};

class Timer final : public engine::Component {
public:
    engine::Ref<engine::Text> timerDisplay;
    int seconds = 30;

    void StartTimer();
    int Remaining() const { return remaining_; }
    bool IsRunning() const { return static_cast<bool>(routine_); }

protected:
    void Start() override;

private:
    engine::Routine Countdown();
    int remaining_ = 0;
    engine::RoutineHandle routine_;
};

class PageBonusLevel final : public Page {
public:
    engine::Ref<engine::Button> startDiggingButton;
    engine::Ref<engine::Text> tapToStartDisplay;
    engine::Ref<engine::Text> tapDisplay;
    engine::Ref<Timer> timer;
    float textsPunchScale = 0.85f;
    float punchDuration = 0.5f;
    float fadeDuration = 0.25f;

    void StartDigging();
    const engine::Sequence& TapDisplaySequence() const { return tapDisplaySequence.Get(); }

protected:
    void Awake() override;
    void OnOpened() override;
    void OnDestroy() override;

private:
    uikit::OwnedTween<engine::Sequence> tapDisplaySequence;
    uikit::OwnedTween<> tapToDigTweener;
    uikit::OwnedTween<> promptFade;
};

}  // namespace game
