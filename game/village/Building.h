// game/village/Building.h — buildings raised block by block from the mined blocks.
//
// Contents
//   BuildingBlock            one pre-placed block model with its drop-in animation
//   Building                 the zone that lays one block every 0.03 s while the player stands in
//                            it; the count laid is saved under the building's name +
//                            "_currentBlockIndex"
//   BuildingRoom             a building whose forward blocks hide while the player is inside
//   BuildingRoomTrigger      raises OnPlayerEnter / OnPlayerExit for the player
//   BlockFade, BuildingMaterialController   the ghost look of an unfinished building
//   BuildingBuildProgressView               the badge with the blocks still needed
//   HideIfBuildingNotComplete               keeps an object hidden until its building is done
//   PlayParticleOnBuildingComplete          plays a burst when it is done
//
// Names: building object names take part in saved keys, so they must be unique in the scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Subscription.h"
#include "engine/tween/TweenHandle.h"
#include "game/village/VillageMovement.h"
#include "game/village/WorldFillBar.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Collider;
class Material;
class MeshRenderer;
class ParticleEmitter;
class WorldText;
}  // namespace engine

namespace game {

class BuildingBlock : public engine::Component {
public:
    bool isFloor = false;        // floor blocks drop in linearly, others overshoot
    float scaleDuration = 0.25f; // the grow step of the spawn animation, seconds

    void SpawnAnimation();
    void HideAnimation();
    void ShowAnimation();

protected:
    void OnDestroy() override;

private:
    void ScaleTo(glm::vec3 end);
    uikit::OwnedTween<engine::Sequence> spawnSequence;
    uikit::OwnedTween<> scaleTweener;
};

class Building : public InteractableZone {
public:
    engine::Event<> OnBuildingCompleted;
    engine::Event<> OnBuildingProgressChanged;
    std::vector<engine::Ref<BuildingBlock>> blocks;  // in laying order

    static constexpr float kBlockInterval = 0.03f;  // seconds between two laid blocks

    int TotalBlocksCount() const { return static_cast<int>(blocks.size()); }
    int BuiltBlocksCount() const;
    void SetBuiltBlocksCount(int value);
    int NeedBlocksCount() const { return TotalBlocksCount() - BuiltBlocksCount(); }
    bool BuildingCompleted() const { return BuiltBlocksCount() >= TotalBlocksCount(); }
    BuildingBlock* GetCurrentBlock() const;
    std::string BuiltBlocksKey() const;
    bool IsBuilding() const;

    // Authoring aid: every BuildingBlock below the building, inactive ones included, in
    // hierarchy order.
    void GetBlocksInChildren();

    void StartInteract(VillagePlayer& player) override;
    void StopInteract(VillagePlayer& player) override;
    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;

private:
    engine::Routine StartBuilding();
    engine::RoutineHandle buildingRoutine;
};

class BuildingRoom : public Building {
public:
    std::vector<engine::Ref<BuildingBlock>> forwardBlocks;  // between the camera and the inside

    void HideAll();
    void ShowAll();
    void HideForwardBlocks();
    void ShowForwardBlocks();
};

class BuildingRoomTrigger : public engine::Component {
public:
    engine::Event<> OnPlayerEnter;
    engine::Event<> OnPlayerExit;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

class BlockFade : public engine::Component {
public:
    void SetFadeState(const std::shared_ptr<engine::Material>& fadeMaterial);
    void SetDefaultState();
    bool IsFaded() const { return faded; }

private:
    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;
    std::vector<engine::Ref<engine::Collider>> colliders;
    std::vector<std::shared_ptr<engine::Material>> defaultMaterials;  // one per renderer
    bool faded = false;
};

class BuildingMaterialController : public engine::Component {
public:
    std::shared_ptr<engine::Material> material;  // the ghost look
    std::vector<engine::Ref<BlockFade>> blocksFade;

    // Authoring aid: the BlockFade components below the object.
    void GetFadeBlocksInChildren();

protected:
    void Awake() override;

private:
    void SetBlocksDefault();
    engine::Ref<Building> building;
    engine::Subscription completed;
};

class BuildingBuildProgressView : public engine::Component {
public:
    engine::Ref<Building> building;
    engine::Ref<WorldFillBar> fillImage;
    engine::Ref<engine::WorldText> blocksCountDisplay;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void UpdateView();
    void Hide();
    uikit::OwnedTween<> scaleTweener;
    engine::Subscription progress, completed;
};

class HideIfBuildingNotComplete : public engine::Component {
public:
    engine::Ref<Building> building;

protected:
    void Start() override;
    virtual void OnBuildingCompleted();

private:
    engine::Subscription completed;
};

class PlayParticleOnBuildingComplete : public engine::Component {
public:
    engine::Ref<Building> building;
    void Play();

protected:
    void Start() override;

private:
    engine::Subscription completed;
};

}  // namespace game
