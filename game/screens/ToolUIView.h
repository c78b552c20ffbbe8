// game/screens/ToolUIView.h — the small badge that floats over each tool slot.
//
// Contents: AboveTargetDisplay (keeps a screen element over a world object, with a scale-in and
// scale-out), ToolUIView (the slot's "Lvl N" and, when the tools controller offers it, a button
// that upgrades that miner by one level for a rewarded ad, hidden again after 4 s).
//
// The badge object carries both: ToolUIView is the mining logic's ToolBadge and drives the
// AboveTargetDisplay beside it.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/mining/LevelHooks.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Button;
class Camera;
class Image;
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class Tool;

class AboveTargetDisplay final : public engine::Component {
public:
    bool AnimationEnabled = true;
    bool DoNotGoBeyondTheScreen = false;
    float animDuration = 0.3f;
    glm::vec3 offset{0.0f};
    glm::vec2 viewOffset{0.0f};

    void Initialize(engine::Transform* target, bool destroyWithTarget);
    void Show();
    void Hide();
    bool TargetBehindTheScreen() const;
    // Where the element's anchors go for a viewport point p (z < 0: behind the camera).
    static glm::vec2 ViewportAnchor(glm::vec3 p, bool doNotGoBeyondTheScreen, glm::vec2 viewOffset);

protected:
    void Awake() override;
    void Start() override { UpdatePosition(); }
    void Update() override { UpdatePosition(); }

private:
    void UpdatePosition();
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::RectTransform> rect;
    uikit::OwnedTween<> scaleTweener;
    bool initialized = false;
    bool destroyWithTarget = false;
};

class ToolUIView final : public ToolBadge {
public:
    engine::Ref<engine::Text> levelView;
    engine::Ref<engine::Button> upgradeButton;
    engine::Ref<engine::Image> upgradeButtonTimerFill;
    float upgradeButtonHideDelay = 4.0f;
    float upgradeButtonScale = 1.6f;

    void Setup(Tool& tool);
    void ShowUpgradeButton() override;
    void HideUpgradeButton();
    void TryUpgrade();
    void OnToolLevelChanged();

    Tool* GetTool() const;
    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;

private:
    void Upgrade();
    engine::Ref<Tool> tool;
    uikit::OwnedTween<> upgradeButtonHideTween;
    uikit::OwnedTween<> buttonScaleTweener;
};

}  // namespace game
