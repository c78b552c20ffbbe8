#include "uikit/EarnedCoinsPanel.h"

#include <cmath>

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
    return this;
}

void EarnedCoinsPanel::AnimateTo(int value) {
    engine::Text* text = _txtValue.Get();
    const int start = text ? ParsePlainInteger(text->GetText()).value_or(displayed_) : displayed_;
    _updateTween.Stop();
    target_ = value;
    engine::Ref<EarnedCoinsPanel> self(this);
    _updateTween = engine::tween::FromTo(
                       [self](float v) {
                           if (self) self->ShowNumber(static_cast<int>(std::trunc(v)));
                       },
                       static_cast<float>(start), static_cast<float>(value), _updateDuration)
                       .SetEase(_updateEase)
                       .SetLink(gameObject())
                       .SetOnComplete([self] {
                           if (self) self->ShowNumber(self->target_);
                       });
}

void EarnedCoinsPanel::OnDisable() {
    if (_updateTween.Stop()) ShowNumber(target_);
}

}  // namespace uikit
