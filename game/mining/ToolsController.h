// game/mining/ToolsController.h — the row of tool slots of a default level, and the bonus
// level's single tool.
//
// Contents: ToolsController, BonusTool, RandomAnimatorSpeed, Rotate.
//
// The controller owns the slots (its active Tool descendants, in hierarchy order: that order
// breaks every tie). It places bought miners so that a full row always holds a mergeable pair,
// moves the row down to each new block with a bounce, hands out swords at the finish, speeds all
// miners up on a tap, and every 30 seconds offers one miner a rewarded upgrade. In a bonus level
// it switches itself off and the BonusTool mines one strike per tap.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "game/mining/Effects.h"

namespace engine {
class Animator;
}

namespace game {

class Tool;

class ToolsController final : public engine::Component {
public:
    float moveToBlockAnimDuration = 1.0f;
    int upgradeButtonShowDelay = 30;      // seconds between upgrade offers
    int minLvlForShowUpgradeButton = 3;

    engine::Event<> OnToolsMerged;  // raised by every merge

    const std::vector<engine::Ref<Tool>>& Tools() const { return tools_; }
    bool HasEmptyTool() const;
    // The slot nearest to `position` (straight-line); on a tie the earlier slot.
    Tool* NearestTool(glm::vec3 position) const;
    // The slot whose miner (from the foot of the slot to the top of the miner) is nearest on the
    // screen to `screen` (pixels), within a miner's width; nullptr when none is that close or
    // there is no camera.
    Tool* ToolUnderScreenPoint(glm::vec2 screen) const;
    // The level TryBuyTool gives the next miner: 1, unless this purchase fills the row and no
    // pair exists, then the lowest level in the row. 0 when no slot is free.
    int NextToolLevel() const;

    void TryBuyTool();
    void SpeedUpTools();
    void StartMining();
    void StopMining();
    void UpdateSkins();
    void MoveToNewBlock();
    void MoveToFinishBlock();
    void ChangeToolToSword();

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine OfferUpgrades();
    void MoveTo(float height, bool toFinish);

    std::vector<engine::Ref<Tool>> tools_;
    engine::Tween moveTween_;
};

class BonusTool final : public engine::Component {
public:
    engine::Ref<ParticleEffect> hitParticle;
    float moveToBlockAnimDuration = 1.0f;
    int moneyEarn = 10;

    // One strike (the player's tap).
    void SpeedUpMine();
    void TryUpdateSkin();
    void MoveToNewBlock();
    void MoveToFinishBlock();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void MoveTo(float height);
    engine::Ref<engine::Animator> animator_;
    engine::Tween moveTween_;
};

// Gives the animator on its object a random speed in [minSpeed, maxSpeed] before the first frame.
class RandomAnimatorSpeed final : public engine::Component {
public:
    float minSpeed = 0.7f;
    float maxSpeed = 1.2f;

protected:
    void Start() override;
};

// Turns about the vertical axis at rotateSpeed degrees per second of real time (also while paused).
class Rotate final : public engine::Component {
public:
    float rotateSpeed = 10.0f;

protected:
    void OnEnable() override;
    void Update() override;
};

}  // namespace game
