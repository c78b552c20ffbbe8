// game/village/MoneyPile.h — the village's own economy over the mining wallet: cash piles that
// fill while the game is closed, the cash models that fly, and the purchase points.
//
// Contents
//   Cash            one bill stack model: jumps to a fixed point or follows a moving one
//   PileOfMoney     a finished building's pile: moneyPerMinute since it was last emptied, paid
//                   out when the player walks over it. Saved: building name + "_" + pile name +
//                   "_lastMoneyTakingTime" (local date-time ticks as decimal digits)
//   UnlockObjects   a purchase point: takes money in growing portions while the player stands
//                   on it. Saved: the point's name + "_Cost" (the price still to pay)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"
#include "game/village/Building.h"
#include "game/village/VillageMovement.h"
#include "game/village/WorldFillBar.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Collider;
class GameObject;
class WorldText;
}  // namespace engine

namespace game {

class Cash : public engine::Component {
public:
    float moveDuration = 0.5f;

    void JumpToStaticTarget(engine::GameObject& target, bool destroyOnComplete);
    void MoveToDynamicTarget(engine::GameObject& target, bool destroyOnComplete, float delay);

protected:
    void OnDestroy() override;

private:
    engine::Routine MoveRoutine(engine::Ref<engine::GameObject> target, bool destroyOnComplete, float delay);
    void Finish(bool destroy);
    uikit::OwnedTween<engine::Sequence> jumpSequence;
};

class PileOfMoney : public HideIfBuildingNotComplete {
public:
    std::vector<engine::Ref<Cash>> cashModels;
    float moneyPerMinute = 4.0f;
    float maxMoneyCount = 10000.0f;
    engine::Ref<engine::WorldText> moneyCountDisplay;

    int MoneyCount() const { return moneyCount; }
    std::string LastTakingKey() const;

    void TakeMoney(engine::GameObject& target);
    void UpdateOfflineEarning();
    void UpdateCashModelsFilling(float pileFilling);
    // Authoring aid: every Cash below the pile, inactive ones included.
    void GetCashModels();

    void OnTriggerEnter(engine::Collider& other) override;
    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;
    void OnDestroy() override;
    void OnBuildingCompleted() override;

private:
    void ShowAmount(int amount);
    void StoreTakingTime();
    uikit::OwnedTween<> displayTextTween;
    int moneyCount = 0;
};

class UnlockObjects : public InteractableZone {
public:
    engine::Event<> OnUnlock;
    int needLvlForUnlock = 0;  // the level number as shown to the player
    int defaultCost = 200;
    engine::Ref<engine::GameObject> cashTemplate;
    engine::Ref<engine::GameObject> lockedObject, unlockedObject;
    engine::Ref<engine::WorldText> costDisplay, unlockLvlDisplay;
    engine::Ref<WorldFillBar> fillImage;
    engine::Ref<engine::GameObject> costCanvas, needLevelCanvas;

    static constexpr float kPortionInterval = 0.2f;  // seconds between two portions

    int CurrentCost() const;
    void SetCurrentCost(int value);
    bool IsUnlocked() const { return CurrentCost() <= 0; }
    bool canUnlock() const;
    std::string CostKey() const;
    bool IsTakingMoney() const;

    void UpdateUnlockState();
    void UpdateCostView();

    void StartInteract(VillagePlayer& player) override;
    void StopInteract(VillagePlayer& player) override;
    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine TakingMoney(engine::Ref<VillagePlayer> player);
    engine::Ref<engine::Collider> collider;
    engine::RoutineHandle payment;
    uikit::OwnedTween<> fillTweener;
};

}  // namespace game
