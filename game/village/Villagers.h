// game/village/Villagers.h — what makes the village lively and leads a first visit.
//
// Contents
//   VillagerAI            wanders to random points of its area, resting 3 to 7 s between walks
//   WorldPointer          a bouncing arrow with a caption over a place in the world
//   VillageLevelTutorial  the first visit: "Buy building" at the first purchase point, then
//                         "Throw blocks" at the first building; tops the wallet up to the first
//                         price and holds interstitials back while it runs
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"
#include "uikit/OwnedTween.h"

namespace engine {
class GameObject;
class NavMeshAgent;
class WorldText;
}  // namespace engine

namespace game {

class Building;
class CharacterAnimatorController;
class UnlockObjects;

class VillagerAI : public engine::Component {
public:
    // The wander area: its position is the centre, its local scale's x and z the extent.
    engine::Ref<engine::GameObject> walkableArea;

    static constexpr float kArrivalDistance = 1.0f;

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine Wander();
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<CharacterAnimatorController> characterAnimatorController;
    uikit::OwnedTween<> scaleTweener;
    bool resting = false;
};

class WorldPointer : public engine::Component {
public:
    engine::Ref<engine::GameObject> arrow;
    engine::Ref<engine::WorldText> textDisplay;
    float bounceHeight = 0.5f;  // the arrow's local height at the top of its bounce

    void UpdateText(const std::string& text);
    void ChangePosition(glm::vec3 position);
    std::string Text() const;

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    uikit::OwnedTween<> arrowTweener, scaleTweener;
};

class VillageLevelTutorial : public engine::Component {
public:
    engine::Ref<UnlockObjects> firstUnlockObject;
    engine::Ref<Building> firstBuilding;
    engine::Ref<WorldPointer> worldPointer;
    std::string buyBuildingText = "Buy building";
    std::string throwBlocksText = "Throw blocks";

    // 0 not running (done or never started), 1 at the purchase point, 2 moving to the building,
    // 3 waiting for the blocks to run out or the building to finish.
    int Step() const { return step; }
    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine Tutorial();
    int step = 0;
};

}  // namespace game
