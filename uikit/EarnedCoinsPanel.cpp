/*
 * Shows a reward figure, set at once or counted up, and writes each step in the short format.
 * During a count displayed_ holds the number last written and target_ the final one, so OnDisable
 * can settle an interrupted count on the right amount.
 */
#include "uikit/EarnedCoinsPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "uikit/NumberText.h"

namespace uikit {

void EarnedCoinsPanel::ShowNumber(int number) {
    displayed_ = number;
    if (engine::Text* text = _txtValue.Get()) text->SetText(numberFormat ? numberFormat(number) : AbbreviateNumber(number));
}

EarnedCoinsPanel* EarnedCoinsPanel::SetValue(int value) {
    // A count still running would overwrite the new value on its next step.
    _updateTween.Stop();
    target_ = value;
    ShowNumber(value);
    // Returning the panel allows a chain such as SetValue(0)->AnimateTo(250).
    return this;
}

void EarnedCoinsPanel::AnimateTo(int value) {
    engine::Text* text = _txtValue.Get();
    // A label such as "1.5K" does not parse, so the count starts from the number kept in
    // displayed_.
    const int start = text ? ParsePlainInteger(text->GetText()).value_or(displayed_) : displayed_;
    _updateTween.Stop();
    target_ = value;
    engine::Ref<EarnedCoinsPanel> self(this);
    _updateTween = CountBetween(start, value, _updateDuration, _updateEase, gameObject(), [self](int shown) {
        if (self) self->ShowNumber(shown);
    });
}

void EarnedCoinsPanel::OnDisable() {
    if (_updateTween.Stop()) ShowNumber(target_);
}

}  // namespace uikit
