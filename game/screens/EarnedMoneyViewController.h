// game/screens/EarnedMoneyViewController.h — floating incomes over the struck spot and the coins
// that fly to the money counter when a block breaks.
//
// Contents: EarnedMoneyView ("$N" rising and fading over `animDuration`), MoneySpriteView (a coin
// that pops in, flies to a point and shrinks away), EarnedMoneyViewController (reuses its views in
// turn: a strike while all are busy restarts the oldest).
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"
#include "uikit/OwnedTween.h"

namespace engine {
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace game {

class EarnedMoneyView final : public engine::Component {
public:
    engine::Ref<engine::Text> textDisplay;
    float animDuration = 0.35f;
    float yOffset = 100.0f;

    void Show(float count, engine::Transform& target);
    void UpdatePosition(engine::Transform& target);
    const engine::Sequence& AnimSequence() const { return animSequence.Get(); }
    // Appends the shown text of `count`: "$" and the number in the general format.
    static void AppendLabel(std::string& out, float count);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::RectTransform> rectTransform;
    uikit::OwnedTween<engine::Sequence> animSequence;
};

class MoneySpriteView final : public engine::Component {
public:
    void StartAnim(glm::vec2 startPos, glm::vec2 endPos);
    const engine::Sequence& AnimSequence() const { return animSequence.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::RectTransform> rectTransform;
    uikit::OwnedTween<engine::Sequence> animSequence;
};

class EarnedMoneyViewController final : public engine::Component {
public:
    engine::Ref<engine::RectTransform> moneyMovePoint;
    std::vector<engine::Ref<MoneySpriteView>> moneySprites;
    std::vector<engine::Ref<EarnedMoneyView>> eatenCountViews;
    int viewIndex = 0;

    void Show(float count, engine::Transform& target);
    void SpawnStackOfMoneys();

protected:
    void Awake() override;
};

}  // namespace game
