// uikit/ScalableButton.h — buttons that answer the touch: one squashes when clicked, one reports
// the moment the pointer goes down.
//
// ScalableButton: a click shrinks the element by `scaleDownPercent` over `scaleDuration`, raises
// OnDown, grows it back over the same time and raises OnUp (then, with autoDisable, deactivates
// the element). A click while it squashes, or while it is not interactable, does nothing. The
// squash runs on the real clock with `ignoreTimeScale`, so it works while the game is paused.
// Disabled mid-squash, the element goes back to the scale it had before the squash.
//
// PointerDownButton raises PointerDown when the pointer goes down on its element.
#pragma once

#include <functional>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "uikit/OwnedTween.h"

namespace uikit {

class ScalableButton : public engine::Component {
public:
    float scaleDownPercent = 0.1f;
    float scaleDuration = 0.15f;
    bool autoDisable = false;
    bool ignoreTimeScale = false;

    engine::Event<> OnDown;
    engine::Event<> OnUp;

    bool Interactable() const { return interactable; }
    // Also sets the interactable state of the element's button, if it has one.
    void SetInteractable(bool value);

    void Scale(bool disableAfter, std::function<void()> onDown = {}, std::function<void()> onUp = {});
    bool IsSquashing() const { return scaleTween.IsPlaying(); }
    const engine::Tween& ScaleTween() const { return scaleTween.Get(); }

    void OnPointerClick(engine::PointerEventData& e) override;
    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override { SetInteractable(interactable); }
    void OnDisable() override;

private:
    bool interactable = true;
    glm::vec3 restingScale_{1.0f};
    OwnedTween<> scaleTween;
};

class PointerDownButton : public engine::Component {
public:
    engine::Event<> PointerDown;
    void OnPointerDown(engine::PointerEventData&) override { PointerDown.Raise(); }
};

}  // namespace uikit
