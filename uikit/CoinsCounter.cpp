/*
 * Keeps a coin total and shows it in a label, at once or by counting. SetValue, Add and Remove
 * change _value immediately, while displayed_ follows as the count calls ShowNumber, so GetValue
 * already gives the final total during a count. The start of a count also sets off the optional
 * pop and bar shift, each held in its own tween member so that OnDisable can stop it and restore
 * the resting state.
 */
#include "uikit/CoinsCounter.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "uikit/AnchorMoveAnimation.h"
#include "uikit/FloatingText.h"
#include "uikit/NumberText.h"

namespace uikit {

void CoinsCounter::Show() {
    if (AnchorMoveAnimation* anim = _showHideAnimation.Get()) anim->Play(AnimationDirection::EndToStart);
}

void CoinsCounter::Hide() {
    if (AnchorMoveAnimation* anim = _showHideAnimation.Get()) anim->Play(AnimationDirection::StartToEnd);
}

void CoinsCounter::SetValue(int value) {
    // A count still running would overwrite the new value on its next step.
    _updateTween.Stop();
    _value = value;
    ShowNumber(value);
}

void CoinsCounter::Add(int value) {
    // Zero and negative amounts are ignored, so Add never lowers the total and no "+0" label
    // appears.
    if (value <= 0) return;
    _value += value;
    AnimatedUpdate();
    if (_useFloatingText) Spawn(_addingPrefix, value, _addingColor);
}

void CoinsCounter::Remove(int value) {
    if (value <= 0) return;
    // The total is not clamped, so the caller keeps the amount within it: removing 30 from 20
    // counts down to -10.
    _value -= value;
    AnimatedUpdate();
    if (_useFloatingText) Spawn(_removingPrefix, value, _removingColor);
}

void CoinsCounter::ShowNumber(int number) {
    displayed_ = number;
    if (engine::Text* text = _txtValue.Get()) text->SetText(std::to_string(number));
    // Refreshed after the text is set, because the fitted size depends on the new text.
    if (engine::ContentSizeFitter* fitter = _sizeFilter.Get()) fitter->Refresh();
}

void CoinsCounter::AnimatedUpdate() {
    engine::Text* text = _txtValue.Get();
    // Starting from the label keeps an interrupted count smooth. With a total of 100, Add(50)
    // counts towards 150; if Add(20) comes while the label reads 130, the new count runs from 130
    // to 170.
    const int start = text ? ParsePlainInteger(text->GetText()).value_or(displayed_) : displayed_;
    _updateTween.Stop();
    engine::Ref<CoinsCounter> self(this);
    _updateTween = CountBetween(start, _value, _updateDuration, _updateEase, gameObject(),
                                [self](int shown) {
                                    if (self) self->ShowNumber(shown);
                                })
                       .SetOnStart([self] {
                           // Run from the count's start callback, so the pop and shift begin
                           // together with the number.
                           if (!self) return;
                           if (self->_useTextScale) self->PopText();
                           if (self->_useBarShift) self->ShiftBar();
                       });
}

// Scales the number up, then back to _defaultTextScale. Each leg takes the whole _scaleDuration,
// so the default 0.3 gives a pop of 0.6 seconds.
void CoinsCounter::PopText() {
    engine::Text* text = _txtValue.Get();
    if (!text) return;
    _scaleTween.Stop();
    engine::Ref<CoinsCounter> self(this);
    _scaleTween = ScaleTo(*text->gameObject(), glm::vec3(_animatedTextScale), _scaleDuration)
                      .SetEase(_scaleEase)
                      .SetOnComplete([self] {
                          engine::Text* t = self ? self->_txtValue.Get() : nullptr;
                          if (!t) return;
                          // The return leg takes the place of the finished one in the same member,
                          // so a later Stop reaches whichever leg is running.
                          self->_scaleTween = ScaleTo(*t->gameObject(), glm::vec3(self->_defaultTextScale), self->_scaleDuration)
                                                  .SetEase(self->_scaleEase);
                      });
}

// Moves the pivot to _anchorShift and back to zero. Zero is taken as its resting position, so the
// pivot has to be laid out there.
void CoinsCounter::ShiftBar() {
    engine::RectTransform* pivot = _pivot.Get();
    if (!pivot) {
        engine::Log::Errorf("Coins counter '{}' shifts its bar but has no pivot.", gameObject()->Name());
        return;
    }
    _shiftTween.Stop();
    engine::Ref<CoinsCounter> self(this);
    // Unlike the pop, the two legs share the duration: a _shiftDuration of 0.4 gives 0.2 seconds
    // each way.
    const float half = _shiftDuration * 0.5f;
    _shiftTween = MoveAnchored(*pivot, _anchorShift, half).SetEase(_shiftEase).SetOnComplete([self, half] {
        engine::RectTransform* p = self ? self->_pivot.Get() : nullptr;
        if (!p) return;
        self->_shiftTween = MoveAnchored(*p, glm::vec2(0.0f), half).SetEase(self->_shiftEase);
    });
}

// The amount arrives positive from both callers, so the sign comes from the prefix alone: "-" and
// 25 give "-25".
void CoinsCounter::Spawn(const std::string& prefix, int amount, glm::vec4 color) {
    FloatingTextSpawner* spawner = _floatingTextSpawner.Get();
    if (!spawner) {
        engine::Log::Errorf("Coins counter '{}' has floating text on but no spawner.", gameObject()->Name());
        return;
    }
    spawner->Spawn(prefix + std::to_string(amount), color);
}

void CoinsCounter::OnDisable() {
    // Stopped mid-way, the counter settles at rest: its value shown, the text and bar in place.
    if (_updateTween.Stop()) ShowNumber(_value);
    // Both legs of the pop use this member, so a stop in either one ends at the default scale.
    if (_scaleTween.Stop())
        if (engine::Text* text = _txtValue.Get()) text->transform().SetLocalScale(glm::vec3(_defaultTextScale));
    if (_shiftTween.Stop())
        if (engine::RectTransform* pivot = _pivot.Get()) pivot->SetAnchoredPosition(glm::vec2(0.0f));
}

void CoinsCounter::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    // This is the total, which the label may not have reached while "counting" is true.
    out["value"] = _value;
    out["counting"] = _updateTween.IsPlaying();
}

}  // namespace uikit
