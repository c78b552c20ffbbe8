// uikit/ProgressBar.h — a level progress bar: a filled image, the level number (inside the bar
// and above it), a finish emblem that punches, and a slide in and out.
//
// Value is kept clamped to [0, 1]; SetValue tweens the fill toward it (at once with duration 0).
// Enabling and disabling the bar finish its running fill and punch at once, so it never sits
// half-filled or with the emblem mid-punch.
#pragma once

#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Easing.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace uikit {

class AnchorMoveAnimation;

class ProgressBar : public engine::Component {
public:
    engine::Ref<engine::Image> fillImage;  // its fill amount 0..1 is the bar
    engine::Ref<engine::RectTransform> finishEmblem;
    engine::Ref<AnchorMoveAnimation> showHideAnimation;
    engine::Ref<engine::Text> txtLevelInRect, txtLevelAbove;
    bool updateOnEnable = false;
    glm::vec3 punch{0.0f};
    float duration = 0.0f;  // of the punch
    int vibrato = 10;
    engine::Ease ease = engine::Ease::OutQuad;

    float Value() const { return value; }
    // Also the Value setter (duration 0, no easing). Without an easing the tween's default applies.
    engine::Tween SetValue(float v, float seconds = 0.0f, std::optional<engine::Ease> easing = std::nullopt);
    void SetLevelNumber(int n);
    void SetActualLevelNumber() { SetLevelNumber(1); }
    void Show();
    void Hide();
    void PunchFinishEmblem();

    const engine::Tween& SetValueTween() const { return setValueTween.Get(); }
    const engine::Tween& PunchTween() const { return punchTween.Get(); }

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float value = 0.0f;
    OwnedTween<> setValueTween, punchTween;
};

}  // namespace uikit
