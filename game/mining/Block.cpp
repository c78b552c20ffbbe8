/*
 * Carries a block from full health to its break, and sets materials on block and miner models.
 * Damage lowers an integer health at once, while a short tween moves the displayed fraction and
 * the overlay's shader value after it. At zero the break runs in a fixed order: listeners, model
 * swap, payment, effects, then the flying pieces, whose sequence finally deactivates the block.
 * The two material helpers work independently of that path.
 */
#include "game/mining/Block.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"
#include "engine/ui/MeshRenderer.h"
#include "framework/helpers/TweenExtensions.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/Money.h"
#include "game/mining/PrefsValueManager.h"

namespace game {

namespace {

constexpr const char* kDestroyAmount = "_DestroyAmount";
constexpr float kCrackTweenSeconds = 0.1f;
constexpr float kBreakSeconds = 1.0f;
constexpr float kExplosionRadius = 20.0f;

// 1 − inverse-lerp(0, max, current): 0 intact, 1 destroyed.
float DestroyedFraction(float current, float max) {
    // Avoids a division by zero: a block with no maximum health counts as destroyed. Otherwise 3
    // health of 4 gives 1 - 0.75 = 0.25.
    if (max == 0.0f) return 1.0f;
    return 1.0f - std::clamp(current / max, 0.0f, 1.0f);
}

}  // namespace

// ==== Block ==================================================================================

float Block::TargetPercent() const { return DestroyedFraction(static_cast<float>(currentHealth_), maxHealth_); }

// Also the setter of the damage tween, so the field and the shader value move together. Without an
// overlay the field still follows the health.
void Block::SetHealthPercent(float value) {
    healthPercent_ = value;
    if (cracksMaterial_) cracksMaterial_->SetFloat(kDestroyAmount, value);
}

void Block::Setup(float currentHealth, float maxHealth) {
    currentHealth_ = money::TruncateToInt(currentHealth);
    maxHealth_ = maxHealth;
    if (engine::MeshRenderer* quad = cracksMesh.Get()) {
        const std::shared_ptr<engine::Material>& shared = quad->SharedMaterial();
        // Each block needs a material of its own, or cracking one would crack every block that
        // shares it. A quad without a material gets a plain sprite one.
        cracksMaterial_ = shared ? shared->Instance() : std::make_shared<engine::Material>(engine::ShaderKind::Sprite);
        cracksMaterial_->SetColor(cracksColor);
        quad->SetSharedMaterial(cracksMaterial_);
    }
    SetHealthPercent(TargetPercent());
}

void Block::TakeDamage(int damage) {
    if (currentHealth_ <= 0) return;  // a broken block takes no damage
    // The damage is widened to 64 bits before the minus sign, so even the lowest int can be
    // negated without overflow.
    currentHealth_ = money::Add(currentHealth_, -std::int64_t{damage});
    // The old tween must go first, or two would write the same value. The new one starts from the
    // fraction now shown, so quick strikes do not make the cracks jump.
    framework::KillIfActiveOrPlaying(healthPercentSmoothTween_, false);
    healthPercentSmoothTween_ = engine::tween::To([this] { return healthPercent_; },
                                                  [this](float v) { SetHealthPercent(v); }, TargetPercent(),
                                                  kCrackTweenSeconds)
                                    .SetLink(this);
    // The health is already at or below zero when the listeners run, so a further TakeDamage from
    // one of them returns early and cannot break or pay for the block twice.
    if (currentHealth_ <= 0) DestroyBlock();
}

void Block::DestroyBlock() {
    // The group advances (and its listeners run) before the block changes its looks.
    OnDestroyed.Raise();

    if (engine::GameObject* broken = brokenBlocks.Get()) broken->SetActive(true);
    if (engine::GameObject* whole = wholeBlocks.Get()) whole->SetActive(false);

    LevelManager* level = LevelManager::Instance();
    const bool bonus = level && level->CurrentLevelType == LevelType::Bonus;
    // With gems enabled, a bonus level's blocks pay no money, add no building blocks and spawn no
    // money stack.
    if (!(ABTestVariables::GemsEnabled && bonus)) {
        PrefsValueManager* wallet = PrefsValueManager::Instance();
        const LevelSettings* settings = level ? level->Settings() : nullptr;
        if (wallet && settings) {
            const float income = level ? level->IncomeEffect : 1.0f;
            // The factors are multiplied as floats and truncated once at the end: 1.5 x 5 x 1.1 =
            // 8.25 pays 8.
            const float pay = (moneyMultiplier * static_cast<float>(settings->moneyForBrokenBlock)) * income;
            wallet->AddMoney(money::Truncate(pay));
            wallet->AddBlocksCount(addBlocksCountForDestroy);
        }
        if (LevelUi* ui = level ? level->UI() : nullptr) ui->SpawnStackOfMoneys();
    }

    Haptic(framework::TapticType::ImpactMedium);
    PlaySfx(&framework::SFXManager::BlockBreakClip);

    // The pieces fly out and shrink to nothing within the second.
    static std::vector<engine::Rigidbody*> pieces;  // reused: a break allocates no list
    pieces.clear();
    // Inactive children are skipped, so this must come after the broken model is switched on and
    // the whole one off; earlier it would miss the pieces.
    gameObject()->GetComponentsInChildren(pieces, false);
    const glm::vec3 centre = transform().Position();
    framework::KillIfActiveOrPlaying(breakSequence_, false);
    // The interval holds the sequence open for the full second even if there are no pieces. The
    // shrink tweens are inserted at time 0 and run alongside it.
    breakSequence_ = engine::tween::NewSequence().AppendInterval(kBreakSeconds);
    for (engine::Rigidbody* body : pieces) {
        // A kinematic body ignores forces, so it is released before the impulse.
        body->isKinematic = false;
        body->AddExplosionForce(explosionForce, centre, kExplosionRadius, 0.0f, engine::ForceMode::Impulse);
        engine::Transform* piece = &body->transform();
        breakSequence_.Insert(0.0f, engine::tween::To([piece] { return piece->LocalScale(); },
                                                      [piece](glm::vec3 s) { piece->SetLocalScale(s); },
                                                      glm::vec3(0.0f), kBreakSeconds)
                                        .SetEase(engine::Ease::OutQuad)
                                        .SetLink(body->gameObject()));
    }
    breakSequence_.SetLink(this).SetOnComplete([this] { gameObject()->SetActive(false); });
}

// Both tweens hold callbacks that capture this block, so they must not outlive it.
void Block::OnDestroy() {
    framework::KillIfActiveOrPlaying(healthPercentSmoothTween_, false);
    framework::KillIfActiveOrPlaying(breakSequence_, false);
}

void Block::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["currentHealth"] = currentHealth_;
    out["maxHealth"] = maxHealth_;
    out["healthPercent"] = healthPercent_;
    out["moneyMultiplier"] = moneyMultiplier;
}

// ==== MineMaterialController ===================================================================

void MineMaterialController::SetDestroyStage(int stage) {
    destroyStage_ = std::clamp(stage, -1, 9);
    Apply();
}

void MineMaterialController::Apply() {
    if (!renderer_) renderer_ = gameObject()->GetComponent<engine::MeshRenderer>();
    if (engine::MeshRenderer* renderer = renderer_.Get()) {
        if (engine::Material* material = renderer->GetMaterial()) {
            material->SetInt("_DestroyStage", destroyStage_);
            material->SetInt("_ZTest", 4);
            material->SetColor("_OutlineColor", glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
            material->SetFloat("_OutlineWidth", 6.0f);
        }
    }
    // Recorded even when no renderer or material was found, so Update does not retry every frame;
    // the next attempt comes with the next stage change.
    cachedDestroyStage_ = destroyStage_;
}

void MineMaterialController::Start() { Apply(); }

void MineMaterialController::Update() {
    if (destroyStage_ != cachedDestroyStage_) Apply();
}

// ==== ChangeMaterial =============================================================================

void ChangeMaterial::Change() {
    std::vector<engine::MeshRenderer*> renderers;
    gameObject()->GetComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* renderer : renderers) {
        // The overlay shows the material that Block::Setup made for it. Replacing that would leave
        // the block writing its damage to a material no longer drawn.
        if (renderer->gameObject()->Name() == "CracksQuad") continue;
        renderer->SetSharedMaterial(material);
    }
}

}  // namespace game
