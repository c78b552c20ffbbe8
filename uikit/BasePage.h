// uikit/BasePage.h — a screen page that fades in and out through its own canvas group.
//
// Show() activates the page and fades it from transparent to opaque over `fadeDuration`; Hide()
// fades it out and then deactivates it. While a fade runs the page takes no taps. Showing or
// hiding while a fade runs stops that fade where it is and starts the new one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "uikit/OwnedTween.h"

namespace engine {
class CanvasGroup;
}

namespace uikit {

class BasePage : public engine::Component {
public:
    float fadeDuration = 0.75f;  // seconds, game clock

    virtual void Show();
    virtual void Hide();

    engine::CanvasGroup* Group() const;
    const engine::Tween& FadeTween() const { return fadeTween.Get(); }

    void Inspect(nlohmann::json& out) const override;

protected:
    // Takes the page's canvas group (adding one when the page has none).
    void Awake() override;
    void OnDisable() override;

    engine::Ref<engine::CanvasGroup> canvasGroup;
    OwnedTween<> fadeTween;

private:
    engine::CanvasGroup* EnsureGroup();
    void StartFade(float to, bool deactivateAtEnd);
};

}  // namespace uikit
