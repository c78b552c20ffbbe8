// uikit/EarnedCoinsPanel.h — the win page's reward figure: set at once or counted up, shown in
// the short form of large amounts ("1.5K").
//
// AnimateTo counts from the number on display. The short form cannot be read back, so a display
// that is not a plain integer counts from the last value the panel displayed (the win page sets
// 0 first and counts from there, which needs neither).
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Easing.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Text;
}

namespace uikit {

class EarnedCoinsPanel : public engine::Component {
public:
    engine::Ref<engine::Text> _txtValue;
    float _updateDuration = 0.3f;
    engine::Ease _updateEase = engine::Ease::OutQuad;
    // How amounts are written; AbbreviateNumber (NumberText.h) when empty. The game hands in the
    // level's own abbreviation so every money display agrees.
    std::function<std::string(int)> numberFormat;

    EarnedCoinsPanel* SetValue(int value);
    void AnimateTo(int value);
    const engine::Tween& UpdateTween() const { return _updateTween.Get(); }

protected:
    void OnDisable() override;

private:
    void ShowNumber(int number);

    OwnedTween<> _updateTween;
    int displayed_ = 0;
    int target_ = 0;
};

}  // namespace uikit
