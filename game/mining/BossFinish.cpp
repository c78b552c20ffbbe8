/*
 * Plays the boss finish of a default level, from the last broken block to the win. SpawnBoss
 * clears the screen and starts the drain; a second later ShowBoss places a boss and opens the tap
 * page. Taps raise hitStrength while the drain lowers it, until a full bar or a timer calls
 * PickTheBoss. That throws the boss along the multiplier track in proportion to the strength,
 * selects the multiplier at the far end, brings the boss back down and wins the level. BossEntity
 * supplies the flashing, the ragdoll and the death.
 */
#include "game/mining/BossFinish.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"
#include "engine/ui/MeshRenderer.h"
#include "framework/audio/AudioStream.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/CameraController.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/Tool.h"
#include "game/mining/ToolsController.h"
#include "game/screens/PageBoss.h"
#include "game/screens/UIManger.h"

namespace game {

namespace {
constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

void PlayClip(const engine::AudioClipPtr& clip, float volume, float pitch) {
    if (clip) framework::AudioClipExtensions::Play(clip, volume, pitch);
}

// Moves in world space. The callbacks hold a raw transform pointer, so the tween is linked to the
// object that owns it.
engine::Tween MovePosition(engine::Transform& t, glm::vec3 end, float duration) {
    engine::Transform* p = &t;
    return engine::tween::To([p] { return p->Position(); }, [p](glm::vec3 v) { p->SetPosition(v); }, end, duration)
        .SetLink(t.Owner());
}
}  // namespace

// ---- BossEntity --------------------------------------------------------------------------------

void BossEntity::Start() {
    // One material copy for the whole boss, so the flash colours every part together.
    std::shared_ptr<engine::Material> newMaterial;
    for (const auto& ref : meshRenderers) {
        engine::MeshRenderer* renderer = ref.Get();
        if (!renderer || !renderer->SharedMaterial()) continue;
        // The first renderer that has a material provides the one to copy; the loop below then
        // puts that copy on every renderer in the list, whatever it had before.
        if (!newMaterial) newMaterial = std::make_shared<engine::Material>(*renderer->SharedMaterial());
    }
    if (newMaterial) {
        for (const auto& ref : meshRenderers)
            if (engine::MeshRenderer* renderer = ref.Get()) renderer->SetSharedMaterial(newMaterial);
        // The list holds a raw pointer and newMaterial_ keeps the material alive. The pointer is
        // taken before the move, which leaves the local one empty.
        materials_.push_back(newMaterial.get());
        newMaterial_ = std::move(newMaterial);
    }
    ShowColorDamage();
}

void BossEntity::OnDestroy() {
    colorTweener.Stop();
    dieTween.Stop();
}

void BossEntity::SetColour(glm::vec4 colour) {
    colour_ = colour;
    for (engine::Material* m : materials_) m->SetColor(colour);
}

void BossEntity::ShowColorDamage() {
    // A boss without a material gets no loop at all, and so no repeating hit sound either.
    if (materials_.empty()) return;
    colorTweener.Stop();
    // The callbacks go through a handle rather than this, so a tick after the boss is gone does
    // nothing.
    engine::Ref<BossEntity> self(this);
    auto get = [self] { return self.Get() ? self->colour_ : kWhite; };
    auto set = [self](glm::vec4 c) {
        if (BossEntity* boss = self.Get()) boss->SetColour(c);
    };
    engine::Sequence loop = engine::tween::NewSequence();
    loop.Append(engine::tween::To(get, set, kRed, 0.25f).SetEase(engine::Ease::Linear));
    // The sound falls on the red peak: 0.25 s to red, the clip, 0.25 s back to white, so one hit
    // every half second until the loop is stopped.
    loop.AppendCallback([self] {
        if (BossEntity* boss = self.Get()) PlayClip(boss->hitClip, 1.0f, engine::Random::Range(0.8f, 1.2f));
    });
    loop.Append(engine::tween::To(get, set, kWhite, 0.25f).SetEase(engine::Ease::Linear));
    loop.SetLoops(-1, engine::LoopType::Restart).SetLink(this);
    colorTweener = loop;
}

void BossEntity::EnableRagdoll() {
    ragdoll_ = true;
    std::vector<ToolRotate*> wobbles;
    gameObject()->GetComponentsInChildren(wobbles, true);
    // Wobbles and animators are switched off before the bodies are released, or they would go on
    // posing the parts against the physics.
    for (ToolRotate* w : wobbles) w->StopRotate();
    std::vector<engine::Animator*> animators;
    gameObject()->GetComponentsInChildren(animators, true);
    for (engine::Animator* a : animators) a->SetEnabled(false);
    // The loop has to stop before the colour is set to white, or its next tick would tint the boss
    // again.
    colorTweener.Stop();
    PlayClip(dieClip, 0.6f, 1.0f);
    SetColour(kWhite);
    for (const auto& ref : rbs) {
        engine::Rigidbody* rb = ref.Get();
        if (!rb) continue;
        rb->isKinematic = false;
        // A velocity change ignores mass, so light and heavy parts get a comparable random spin.
        rb->AddTorque(engine::Random::InsideUnitSphere() * 5.0f, engine::ForceMode::VelocityChange);
    }
}

void BossEntity::Die() {
    if (ParticleEffect* effect = diePArticle.Get()) {
        // Detached first: as a child, the effect would shrink with the boss and be switched off
        // with it after 0.3 s.
        effect->gameObject()->SetParent(nullptr, true);
        effect->Play();
    }
    dieTween.Stop();
    engine::Transform* t = &transform();
    engine::Ref<engine::GameObject> object(gameObject());
    dieTween = engine::tween::To([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                 glm::vec3(0.0f), 0.3f)
                   .SetLink(gameObject())
                   .SetOnComplete([object] {
                       if (engine::GameObject* o = object.Get()) o->SetActive(false);
                   });
}

// ---- FinishBoss --------------------------------------------------------------------------------

PageBoss* FinishBoss::BossPage() const {
    if (PageBoss* page = pageBoss.Get()) return page;
    const LevelManager* level = LevelManager::Instance();
    // The cast yields null for any other kind of UI. The finish then runs without a page, so every
    // later use of it is checked.
    const auto* ui = level ? dynamic_cast<const UIManger*>(level->UI()) : nullptr;
    return ui ? ui->GetPageBoss() : nullptr;
}

void FinishBoss::Start() {
    LevelManager* level = LevelManager::Instance();
    BlocksGroup* group = level ? level->CurrentBlocksGroup() : nullptr;
    // A group implies a level, so the second test may use the pointer. On other level types
    // nothing is subscribed, and the boss finish never begins from here.
    if (!group || level->CurrentLevelType != LevelType::Default) return;
    group->OnBlocksEnded.Add(this, &FinishBoss::SpawnBoss);
    if (PageBoss* page = BossPage()) {
        // The page found is stored because the later steps read pageBoss directly and do not
        // search again.
        pageBoss = page;
        page->OnTap.Add(this, &FinishBoss::AddTap);
        tapsSubscribed_ = true;
    }
}

void FinishBoss::OnDestroy() {
    pickTheBossDelayTween.Stop();
    spawnDelay.Stop();
}

std::vector<BossEntity*> FinishBoss::Candidates(int completedLevels) const {
    std::vector<BossEntity*> out;
    for (const BossInfo& info : bossInfos) {
        // The threshold is inclusive: with 5 levels completed, a start level of 5 is admitted and
        // 6 is not. Every boss of an admitted entry has the same chance, so longer entries are
        // drawn from more often.
        if (info.StartSpawnLevel > completedLevels) continue;
        for (const auto& boss : info.Bosses)
            if (BossEntity* b = boss.Get()) out.push_back(b);
    }
    return out;
}

engine::Routine FinishBoss::Drain() {
    while (true) {
        // Scaled by unscaled frame time, so slow motion does not help the player: at a speed of
        // 0.3, a frame of 0.1 s takes 0.03. The value stops at 0, and the loop ends only when the
        // routine is stopped.
        hitStrength = std::max(0.0f, hitStrength - reductionSpeed * engine::Time::UnscaledDeltaTime());
        if (PageBoss* page = pageBoss.Get()) page->UpdateHitStrengthView(hitStrength);
        co_await engine::NextFrame{};
    }
}

void FinishBoss::SpawnBoss() {
    if (AdsManager* ads = AdsManager::Instance()) ads->PauseInterstitialDelay();
    // A second drain running beside the first would lower the strength twice per frame.
    if (drainRoutine) StopRoutine(drainRoutine);
    drainRoutine = StartRoutine(Drain());
    LevelManager* level = LevelManager::Instance();
    if (CameraController* camera = level ? level->GetCameraController() : nullptr) camera->SetFinishOffset(false);
    if (LevelUi* ui = level ? level->UI() : nullptr) ui->CloseAllPages();
    engine::Ref<FinishBoss> self(this);
    // Runs on real time, so a changed time scale cannot hold the boss back.
    spawnDelay = engine::tween::DelayedCall(
                     1.0f,
                     [self] {
                         if (FinishBoss* finish = self.Get()) finish->ShowBoss();
                     },
                     engine::TweenClock::Real)
                     .SetLink(this);
}

void FinishBoss::ShowBoss() {
    LevelManager* level = LevelManager::Instance();
    BlocksGroup* group = level ? level->CurrentBlocksGroup() : nullptr;
    engine::GameObject* last = group ? group->LastBlock() : nullptr;
    const glm::vec3 position = last ? last->transform().Position() : transform().Position();

    const std::vector<BossEntity*> candidates = Candidates(CompletedLevels());
    if (candidates.empty()) {
        // A level must not stall at its end: without a boss the level is won as it stands.
        engine::Log::Error("FinishBoss: no boss may appear at this level; the level is won without one.");
        if (drainRoutine) StopRoutine(drainRoutine);
        if (level) level->Win();
        return;
    }
    // Relies on the integer Range leaving out its upper bound; with 3 candidates the index is 0, 1
    // or 2.
    BossEntity* chosen = candidates[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];

    if (ParticleEffect* p = spawnParticle.Get()) {
        p->transform().SetPosition(position + glm::vec3(0.0f, 1.0f, 0.0f));
        p->Play();
    }
    if (ParticleEffect* p = hitParticle.Get()) p->transform().SetPosition(position + glm::vec3(0.0f, 2.5f, 0.0f));

    engine::GameObject* copy = engine::Instantiate(chosen->gameObject(), nullptr);
    copy->SetName(chosen->gameObject()->Name());
    copy->transform().SetPosition(position);
    // The quaternion takes w first, so this is the identity: the boss stands unrotated, whatever
    // the source object had.
    copy->transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    copy->SetActive(true);
    // From here on AddTap and PickTheBoss take effect; until now both return because there is no
    // boss.
    currentBoss = copy->GetComponent<BossEntity>();
    engine::Transform* t = &copy->transform();
    spawnScale = engine::tween::FromTo([t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(0.0f), glm::vec3(1.0f), 1.0f)
                     .SetEase(engine::Ease::OutBack)
                     .SetLink(copy);

    if (PageBoss* page = pageBoss.Get()) page->Open();
    if (engine::GameObject* track = multipliersGroup.Get()) {
        // The track stands on the level's finish floor, whatever the height of the stack.
        if (last) track->transform().SetPosition(last->transform().Position());
        track->SetActive(true);
    }
    engine::Ref<FinishBoss> self(this);
    // The time limit for tapping. When it runs out, the boss is thrown with whatever strength is
    // left, even 0.
    pickTheBossDelayTween = engine::tween::DelayedCall(
                                delayDuration,
                                [self] {
                                    if (FinishBoss* finish = self.Get()) finish->PickTheBoss();
                                },
                                engine::TweenClock::Real)
                                .SetLink(this);
}

void FinishBoss::AddTap() {
    if (thrown_ || !currentBoss.Get()) return;
    hitStrength += addForTap;
    if (PageBoss* page = pageBoss.Get()) page->UpdateHitStrengthView(hitStrength);
    // With addForTap at 0.25 and no drain, the fourth tap reaches 1 and throws the boss at once;
    // the drain makes slow tapping need more.
    if (hitStrength >= 1.0f) {
        pickTheBossDelayTween.Stop();
        PickTheBoss();
    }
}

void FinishBoss::PickTheBoss() {
    BossEntity* boss = currentBoss.Get();
    if (thrown_ || !boss) return;
    // Set before anything else, because a full bar and the timer both lead here and the throw,
    // with its win, must happen once.
    thrown_ = true;
    pickTheBossDelayTween.Stop();
    // Freezes the strength at the value the throw is computed from.
    if (drainRoutine) StopRoutine(drainRoutine);
    drainRoutine = {};
    PageBoss* page = pageBoss.Get();
    if (page && tapsSubscribed_) page->OnTap.Remove(this, &FinishBoss::AddTap);
    tapsSubscribed_ = false;
    if (page) page->Close();

    LevelManager* level = LevelManager::Instance();
    if (ToolsController* tools = level ? level->GetToolsController() : nullptr) tools->StopMining();
    PlayEffect(hitParticle);

    const MultiplierPlate* low = minMultiplier.Get();
    const MultiplierPlate* high = maxMultiplier.Get();
    // Without a low plate the boss's own position serves, and without a high one the low position
    // does, so a missing plate shortens the flight instead of stopping the finish.
    const glm::vec3 lowPos = low ? low->transform().Position() : boss->transform().Position();
    const glm::vec3 highPos = high ? high->transform().Position() : lowPos;
    // The last tap can overshoot: 1.1 counts as 1, so the boss never flies past the high plate.
    const float t = std::clamp(hitStrength, 0.0f, 1.0f);
    const glm::vec3 target = lowPos + (highPos - lowPos) * t;
    const float distance = glm::length(target - boss->transform().Position());
    // With plates at heights 2 and 12 and t = 0.5 the target is 7. A boss at height 2 then has 5
    // to fly, which at flyPower 10 takes 0.5 s. A flyPower of 0 gives an instant move, not a
    // division by zero.
    const float duration = flyPower > 0.0f ? distance / flyPower : 0.0f;

    boss->EnableRagdoll();
    CameraController* camera = level ? level->GetCameraController() : nullptr;
    if (camera) camera->FollowHeightByTarget(boss->gameObject());

    engine::Ref<BossEntity> bossRef(boss);
    engine::Ref<CameraController> cameraRef(camera);
    engine::Sequence sequence = engine::tween::NewSequence();
    sequence.Append(MovePosition(boss->transform(), target, duration).SetEase(engine::Ease::OutCubic));
    // Runs at the far end of the flight, between the two moves. The multiplier has to be selected
    // here, before the boss drops back and before Win in the completion callback.
    sequence.AppendCallback([cameraRef] {
        LevelManager* lm = LevelManager::Instance();
        if (MultiplierPlate* plate = lm ? lm->BossMultiplier() : nullptr) plate->OnMultiplierSelected();
        if (CameraController* c = cameraRef.Get()) c->StopFollow();
    });
    sequence.Append(MovePosition(boss->transform(), lowPos, duration).SetEase(engine::Ease::InCubic));
    // The win comes last, after the return to the low plate, and does not depend on the boss still
    // existing.
    sequence.SetOnComplete([bossRef] {
        if (BossEntity* b = bossRef.Get()) b->Die();
        if (LevelManager* lm = LevelManager::Instance()) lm->Win();
    });
    flySequence = sequence;
}

void FinishBoss::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["hitStrength"] = hitStrength;
    out["bossSpawned"] = static_cast<bool>(currentBoss.Get());
    out["thrown"] = thrown_;
}

}  // namespace game
