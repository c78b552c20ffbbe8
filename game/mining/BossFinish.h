// game/mining/BossFinish.h — the boss at the end of a default level.
//
// Contents: BossInfo (bosses grouped by the first completed-level count they may appear at),
// BossEntity (flashes red while waiting, turns into a ragdoll when thrown, shrinks away when it
// dies), FinishBoss (spawns a boss when the blocks end, lets the player tap its throw strength up on
// the boss page, throws it up the multiplier track and wins the level when it has fallen back).
//
// The throw aims between the lowest and the highest plate by the strength (0..1); the plates the
// boss passes record themselves on the level manager, so the last one passed is the multiplier.
// Waits use real time: the finish runs the same with the game paused by a boost or an ad.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "game/mining/Effects.h"
#include "uikit/OwnedTween.h"

namespace engine {
class GameObject;
class Material;
class MeshRenderer;
class Rigidbody;
}  // namespace engine

namespace game {

class BossEntity;
class MultiplierPlate;
class PageBoss;

struct BossInfo {
    int StartSpawnLevel = 0;
    std::vector<engine::Ref<BossEntity>> Bosses;  // templates
};

class BossEntity final : public engine::Component {
public:
    engine::Ref<ParticleEffect> diePArticle;
    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;
    std::vector<engine::Ref<engine::Rigidbody>> rbs;
    engine::AudioClipPtr hitClip;
    engine::AudioClipPtr dieClip;

    void ShowColorDamage();
    void EnableRagdoll();
    void Die();
    bool IsRagdoll() const { return ragdoll_; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SetColour(glm::vec4 colour);
    glm::vec4 Colour() const { return colour_; }
    uikit::OwnedTween<engine::Sequence> colorTweener;
    uikit::OwnedTween<> dieTween;
    std::vector<engine::Material*> materials_;
    std::shared_ptr<engine::Material> newMaterial_;
    glm::vec4 colour_{1.0f};
    bool ragdoll_ = false;
};

class FinishBoss final : public engine::Component {
public:
    std::vector<BossInfo> bossInfos;
    float delayDuration = 5.0f;
    float addForTap = 0.1f;
    float reductionSpeed = 1.0f;
    float flyPower = 30.0f;
    engine::Ref<ParticleEffect> spawnParticle;
    engine::Ref<ParticleEffect> hitParticle;
    engine::Ref<engine::GameObject> multipliersGroup;
    engine::Ref<MultiplierPlate> maxMultiplier;
    engine::Ref<MultiplierPlate> minMultiplier;
    engine::Ref<PageBoss> pageBoss;  // the boss page (the level manager's screens when not set)

    void SpawnBoss();
    void AddTap();
    void PickTheBoss();

    // The bosses that may appear after `completedLevels` levels, in array order.
    std::vector<BossEntity*> Candidates(int completedLevels) const;
    BossEntity* CurrentBoss() const { return currentBoss.Get(); }
    float HitStrength() const { return hitStrength; }
    bool IsThrown() const { return thrown_; }

    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine Drain();
    void ShowBoss();
    PageBoss* BossPage() const;
    engine::Ref<BossEntity> currentBoss;
    uikit::OwnedTween<> pickTheBossDelayTween;
    uikit::OwnedTween<> spawnDelay;
    uikit::OwnedTween<engine::Sequence> flySequence;
    uikit::OwnedTween<> spawnScale;
    engine::RoutineHandle drainRoutine;
    float hitStrength = 0.0f;
    bool tapsSubscribed_ = false;
    bool thrown_ = false;
};

}  // namespace game
