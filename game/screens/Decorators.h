// game/screens/Decorators.h — small HUD decorators.
//
// Contents: VisualVariationsController (the game's name for texts), TextAdapter (puts the name
// into a text's "{0}"), RectJumpAnimation (an endless hop while the flying-TNT switch is on),
// ModelVisualVariationController (the model of the current visual variation), ButtonsGroup_ABTest
// and ProgressBar_ABTest (show one group of HUD elements or the other by that switch).
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Easing.h"
#include "uikit/OwnedTween.h"

namespace engine {
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

struct VisualVariationsController {
    static constexpr const char* ANDROID_APP_NAME = "Gravelorn";
    static constexpr const char* IOS_APP_NAME = "Gravelorn: Idle Miner";
    static std::string GetAppName() { return ANDROID_APP_NAME; }
};

class TextAdapter final : public engine::Component {
public:
    engine::Ref<engine::Text> text;

protected:
    void Awake() override;
};

class RectJumpAnimation final : public engine::Component {
public:
    float jumpOffset = 50.0f;
    engine::Ease ease = engine::Ease::OutQuad;
    void PlayAnimation();
    bool IsJumping() const { return jumpAnimTween.IsPlaying(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::RectTransform> rectTransform;
    glm::vec3 startPosition{0.0f};
    bool awoken_ = false;
    uikit::OwnedTween<> jumpAnimTween;
};

class ModelVisualVariationController final : public engine::Component {
public:
    engine::Ref<engine::GameObject> androidModel;
    engine::Ref<engine::GameObject> iosModel;

protected:
    void Start() override;
};

class ButtonsGroup_ABTest final : public engine::Component {
public:
    engine::Ref<engine::GameObject> abTestButtonsGroup;

protected:
    void Start() override;
};

class ProgressBar_ABTest final : public engine::Component {
public:
    engine::Ref<engine::GameObject> levelTextDisplay;
    std::vector<engine::Ref<engine::GameObject>> otherProgressBar;

protected:
    void Start() override;
};

}  // namespace game
