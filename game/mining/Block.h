// game/mining/Block.h — one block of a level's stack, and the two material helpers of the
// block and miner models.
//
// Contents: Block, MineMaterialController, ChangeMaterial, OriginMaterialController.
//
// A block takes one point of damage per miner strike. Its crack overlay (a quad named
// "CracksQuad" whose material reads the float "_DestroyAmount", 0 intact .. 1 destroyed) follows
// the health with a 0.1 s tween. When the health runs out the block raises OnDestroyed (the group
// moves on before anything else happens), swaps its whole model for the broken one, pays its
// money and building blocks, and throws the pieces out while they shrink for a second.
#pragma once

#include <memory>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class GameObject;
class Material;
class MeshRenderer;
}  // namespace engine

namespace game {

class Block final : public engine::Component {
public:
    // ---- Editor fields ----
    engine::Ref<engine::GameObject> wholeBlocks;   // the intact model
    engine::Ref<engine::GameObject> brokenBlocks;  // the pieces, inactive until the break
    engine::Ref<engine::MeshRenderer> cracksMesh;  // the "CracksQuad" overlay
    glm::vec4 cracksColor{0.0f, 0.0f, 0.0f, 1.0f};
    float explosionForce = 10.0f;
    float moneyMultiplier = 1.0f;
    int addBlocksCountForDestroy = 20;

    engine::Event<> OnDestroyed;

    // Health as an integer (truncated) out of `maxHealth`; gives the overlay its own material copy.
    void Setup(float currentHealth, float maxHealth);
    // Ignored once broken; breaks the block when the health reaches zero.
    void TakeDamage(int damage);
    void DestroyBlock();

    float MoneyMultiplier() const { return moneyMultiplier; }
    int CurrentHealth() const { return currentHealth_; }
    float MaxHealth() const { return maxHealth_; }
    // 0 intact .. 1 destroyed, as the overlay shows it now (tweened).
    float HealthPercent() const { return healthPercent_; }
    const std::shared_ptr<engine::Material>& CracksMaterial() const { return cracksMaterial_; }

    void Inspect(nlohmann::json& out) const override;

protected:
    void OnDestroy() override;

private:
    float TargetPercent() const;
    void SetHealthPercent(float value);

    float maxHealth_ = 0.0f;
    int currentHealth_ = 0;
    float healthPercent_ = 0.0f;
    std::shared_ptr<engine::Material> cracksMaterial_;
    engine::Tween healthPercentSmoothTween_;
    engine::Sequence breakSequence_;
};

// Pushes a crack stage (-1 none .. 9) into the model renderer's own material as the integer
// "_DestroyStage", with the outline values the model shader expects. Re-applies whenever the field
// changes, so an animation can drive it.
class MineMaterialController final : public engine::Component {
public:
    int DestroyStage() const { return destroyStage_; }
    void SetDestroyStage(int stage);

protected:
    void Start() override;
    void Update() override;

private:
    void Apply();
    int destroyStage_ = -1;
    int cachedDestroyStage_ = -1;
    engine::Ref<engine::MeshRenderer> renderer_;
};

// Replaces every material of the renderers below it (inactive ones included) by `material`,
// except the crack overlays ("CracksQuad").
class ChangeMaterial final : public engine::Component {
public:
    std::shared_ptr<engine::Material> material;
    void Change();
};

// Marks a model whose textures are not the original ones; nothing reads it.
class OriginMaterialController final : public engine::Component {
public:
    std::shared_ptr<engine::Material> notOriginalMaterial;
};

}  // namespace game
