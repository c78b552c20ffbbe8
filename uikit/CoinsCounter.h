// uikit/CoinsCounter.h — a coin counter that counts up or down to its value, with an optional
// pop of the number, a shift of the bar and a floating label of the amount added or removed.
//
// SetValue shows a value at once; Add and Remove (positive amounts only) count from the number
// on display to the new value over `_updateDuration`, showing whole numbers only and re-fitting
// the counter to its text on every step. Show and Hide slide the counter in and out with its
// AnchorMoveAnimation (its start position is the shown one).
//
// The count starts from the number displayed. A display that is not a plain integer (a caller
// wrote something else into the label) counts from the last value this counter displayed.
#pragma once

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Easing.h"
#include "uikit/OwnedTween.h"

namespace engine {
class ContentSizeFitter;
class RectTransform;
class Text;
}  // namespace engine

namespace uikit {

class AnchorMoveAnimation;
class FloatingTextSpawner;

class CoinsCounter : public engine::Component {
public:
    engine::Ref<engine::ContentSizeFitter> _sizeFilter;
    engine::Ref<engine::Text> _txtValue;
    engine::Ref<AnchorMoveAnimation> _showHideAnimation;
    float _updateDuration = 0.0f;
    engine::Ease _updateEase = engine::Ease::OutQuad;

    bool _useTextScale = false;
    float _animatedTextScale = 1.1f;
    float _defaultTextScale = 1.0f;
    float _scaleDuration = 0.3f;
    engine::Ease _scaleEase = engine::Ease::OutQuad;

    bool _useBarShift = false;
    engine::Ref<engine::RectTransform> _pivot;
    glm::vec2 _anchorShift{0.0f};
    float _shiftDuration = 0.0f;
    engine::Ease _shiftEase = engine::Ease::OutQuad;

    bool _useFloatingText = false;
    engine::Ref<FloatingTextSpawner> _floatingTextSpawner;
    std::string _addingPrefix = "+";
    std::string _removingPrefix = "-";
    glm::vec4 _addingColor{1.0f};
    glm::vec4 _removingColor{1.0f};

    void Show();
    void Hide();
    void SetValue(int value);
    int GetValue() const { return _value; }
    void Add(int value);
    void Remove(int value);

    const engine::Tween& UpdateTween() const { return _updateTween.Get(); }
    const engine::Tween& ScaleTween() const { return _scaleTween.Get(); }
    const engine::Tween& ShiftTween() const { return _shiftTween.Get(); }

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnDisable() override;

private:
    void AnimatedUpdate();
    void ShowNumber(int number);
    void PopText();
    void ShiftBar();
    void Spawn(const std::string& prefix, int amount, glm::vec4 color);

    OwnedTween<> _updateTween, _scaleTween, _shiftTween;
    int _value = 0;
    int displayed_ = 0;  // the last number this counter wrote
};

}  // namespace uikit
