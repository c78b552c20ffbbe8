// game/screens/ToolUIView.h — the small badge that floats over each tool slot.
//
// Contents: AboveTargetDisplay (keeps a screen element over a world object, with a scale-in and
// scale-out), ToolUIView (the slot's "Lvl N" and, when the tools controller offers it, a button
// that upgrades that miner by one level for a rewarded ad, hidden again after 4 s).
//
// The badge object carries both: ToolUIView is the mining logic's ToolBadge and drives the
// AboveTargetDisplay beside it.
#pragma once

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Camera.h"
#include "game/mining/LevelHooks.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Button;
class Canvas;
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
    // What a placement reads besides the element and everything above it (those are followed by
    // the change count, GameObject::UnchangedSince). Only 4-byte fields, no padding, so that two
    // compare bit for bit in one go; the camera is there through its key alone, as two cameras
    // with the same key project alike.
    struct PlacedFrom {
        float world[3];  // the followed point, with the offset
        engine::Camera::ProjectionKey view;
        std::int32_t hasCamera;
        float canvasScale;
        std::int32_t doNotGoBeyondTheScreen;
        float viewOffset[2];
        bool operator==(const PlacedFrom& other) const;
    };

    void UpdatePosition();
    // The last placement: its inputs, the top canvas it was under and the change count after it
    // (0: none yet).
    PlacedFrom placedFrom_{};
    engine::Ref<engine::Canvas> placedCanvas_;
    std::uint64_t placedAt_ = 0;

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
