// game/mining/LevelHooks.h — what the mining logic asks of the pieces built around it.
//
// Contents
//   LevelUi          the level's screen manager as the mining logic sees it (UIManger derives
//                    from it): per-slot badges, floating incomes, flying money, closing pages,
//                    whether the play area's taps count
//   ToolBadge        a slot's badge as a slot sees it (ToolUIView derives from it)
//   MultiplierPlate  a plate of the finish track as the win sees it (FinishMultiplier derives
//                    from it): its multiplier and the celebration when it is chosen
// The level manager holds them by weak reference; a missing screen manager only means nothing is
// shown.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace game {

class Tool;

class ToolBadge : public engine::Component {
public:
    // Offers the rewarded one-level upgrade of the badge's slot for a few seconds.
    virtual void ShowUpgradeButton() = 0;

protected:
    ToolBadge() = default;
    ToolBadge(const ToolBadge&) = default;
};

class LevelUi : public engine::Component {
public:
    // Creates and binds the badge of `tool` (called once per slot before its first frame).
    virtual ToolBadge* SpawnToolView(Tool& tool) = 0;
    // One floating income of `count` at the screen position of `target`.
    virtual void ShowEarnedMoney(float count, engine::Transform& target) = 0;
    // The swarm of coins flying to the money counter (a broken block).
    virtual void SpawnStackOfMoneys() = 0;
    virtual void CloseAllPages() = 0;
    // Whether a tap on the play area counts now. A bonus level's taps count only while its
    // countdown runs: before the player presses start they would mine with no timer running.
    virtual bool PlayAreaTakesTaps() const = 0;

protected:
    LevelUi() = default;
    LevelUi(const LevelUi&) = default;
};

class MultiplierPlate : public engine::Component {
public:
    float multiplier = 1.0f;
    float Value() const { return multiplier; }
    // The plate was the highest one the boss passed: celebrate it.
    virtual void OnMultiplierSelected() = 0;

protected:
    MultiplierPlate() = default;
    MultiplierPlate(const MultiplierPlate&) = default;
};

}  // namespace game
