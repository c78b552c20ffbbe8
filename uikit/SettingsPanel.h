// uikit/SettingsPanel.h — the settings row that unfolds sideways from the settings button.
//
// Enabling folds the row (x scale 0). OpenClosePanel() unfolds or folds it over `openDuration`;
// the open state flips at the call, so two quick presses unfold and then fold again. The row
// takes no taps while it moves.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Easing.h"
#include "uikit/OwnedTween.h"

namespace engine {
class CanvasGroup;
class HorizontalLayoutGroup;
}  // namespace engine

namespace uikit {

class SettingsPanel : public engine::Component {
public:
    engine::Ref<engine::HorizontalLayoutGroup> horizontalLayout;  // the row of setting buttons
    engine::Ref<engine::CanvasGroup> canvasGroup;
    float openDuration = 0.25f;
    engine::Ease ease = engine::Ease::InQuad;

    void SetupPanel();
    void OpenClosePanel();
    void Show();
    void Hide();
    bool IsOpen() const { return isOpen; }
    const engine::Tween& ScaleTween() const { return scaleTween.Get(); }

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override { SetupPanel(); }
    void OnDisable() override { scaleTween.Stop(); }

private:
    void ScaleRow(float x);

    bool isOpen = false;
    OwnedTween<> scaleTween;
};

}  // namespace uikit
