/*
 * Runs what a player collects or sets off in a level: keys, gems and an explosive charge. A taken
 * key is marked in the key-value store, and its Start hides it when the mark is found.
 * GemsController scatters gems among the blocks of a default level, while in a bonus level it
 * makes and collects one as each block breaks. Collecting a gem pays the wallet at once, then
 * plays a punch and a flight. Tnt flashes over the current block, then has the block group destroy
 * several. Pickup and blast effects are detached first, because their owners hide themselves.
 */
#include "game/mining/Pickups.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Material.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/MeshRenderer.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/Block.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/Money.h"
#include "game/mining/PrefsValueManager.h"

namespace game {

namespace {

// Leaves the effect in the world where it is, so it plays on after its owner hides.
void DetachAndPlay(const engine::Ref<ParticleEffect>& effect) {
    if (ParticleEffect* e = effect.Get()) {
        e->gameObject()->SetParent(nullptr, true);
        e->gameObject()->SetActive(true);
        e->Play();
    }
}

}  // namespace

// The sum saturates at the 32-bit limits, but nothing here stops it at zero, so a caller spending
// keys must check the balance first. Listeners are notified even when no data container exists.
void AddKeys(int delta) {
    if (framework::DataContainer* data = Data()) data->SetKeys(money::Add(data->Keys(), delta));
    if (LevelManager* level = LevelManager::Instance()) level->OnKeysCountChanged.Raise();
}

// ==== Key ========================================================================================

std::string Key::KeyUpKey() const {
    // With 4 completed levels, an object named KeyA uses level4_KeyA_KeyUp. Keys in one level
    // therefore need different names, or they share one mark. The name is built at each call, so
    // it changes as soon as the completed count does.
    return engine::FormatComposite("level{0}_{1}_KeyUp", {CompletedLevels(), gameObject()->Name()});
}

bool Key::keyUp() const { return engine::KeyValueStore::Current().GetInt(KeyUpKey(), 0) == 1; }

void Key::SetKeyUp(bool value) { engine::KeyValueStore::Current().SetInt(KeyUpKey(), value ? 1 : 0); }

void Key::Start() {
    // Checked before the pulse is created, so a key already taken never starts an animation.
    if (keyUp()) {
        gameObject()->SetActive(false);
        return;
    }
    engine::Transform* t = &transform();
    // The goal is taken from the scale set in the scene, so a key of any size pulses between 1 and
    // 1.3 times its own. The loop has no end of its own.
    scaleTweener = engine::tween::To([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                     t->LocalScale() * 1.3f, 0.35f)
                       .SetLoops(-1, engine::LoopType::Yoyo)
                       .SetLink(gameObject());
}

void Key::Update() { transform().Rotate({0.0f, rotateSpeed * engine::Time::DeltaTime(), 0.0f}); }

void Key::OnPointerClick(engine::PointerEventData&) { Take(); }

void Key::Take() {
    // Take hides the key at its end, so this check also stops a second call from paying twice.
    if (!gameObject()->ActiveInHierarchy()) return;
    AddKeys(1);
    DetachAndPlay(pickUpParticle);
    PlaySfx(&framework::SFXManager::PickUpKeyClip);
    // Keeps the key from being offered again if the same level is loaded once more before it is
    // completed.
    SetKeyUp(true);
    gameObject()->SetActive(false);
}

void Key::OnDestroy() { scaleTweener.Stop(); }

void Key::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["keyUp"] = keyUp();
    out["storeKey"] = KeyUpKey();
}

// ==== Gem ========================================================================================

void Gem::Setup(engine::Transform* target) { outPoint = target ? target->Owner() : nullptr; }

// Only the model spins; the gem's own transform is left to the punch and flight tweens.
void Gem::Update() {
    if (engine::GameObject* model = gemModel.Get())
        model->transform().Rotate({0.0f, rotateSpeed * engine::Time::DeltaTime(), 0.0f});
}

void Gem::OnPointerClick(engine::PointerEventData&) { CollectGem(); }

void Gem::CollectGem() {
    // A collected gem stays active while it animates, so being active cannot show whether it was
    // paid for; this flag does.
    if (collected) return;
    collected = true;
    if (ParticleEffect* idle = idleParticle.Get()) idle->gameObject()->SetActive(false);
    DetachAndPlay(collectParticle);
    PlaySfx(&framework::SFXManager::TakeGemClip);
    // Paid before the animation, so a gem destroyed in mid-flight still counts.
    if (PrefsValueManager* wallet = PrefsValueManager::Instance()) wallet->AddGemsCount(kGemValue);

    engine::Transform* t = &transform();
    scaleAnim.Stop();
    engine::Ref<Gem> self(this);
    scaleAnim = engine::tween::Punch([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                     glm::vec3(0.5f), 0.15f, 10, 1.0f)
                    .SetLink(gameObject())
                    .SetOnComplete([self] {
                        // The flight waits for the punch to finish because both drive the same
                        // scale.
                        if (Gem* gem = self.Get()) gem->FlyOut();
                    });
}

void Gem::FlyOut() {
    engine::GameObject* target = outPoint.Get();
    // The flight's goal is a local position, so the gem must hang under the target first. With no
    // target it keeps its parent and flies to the same offset from that.
    if (target) gameObject()->SetParent(target, true);
    engine::Transform* t = &transform();
    scaleAnim.Stop();
    scaleAnim = engine::tween::To([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                  glm::vec3(100.0f), 0.5f)
                    .SetLink(gameObject());
    // The flight lasts as long as the growth, 0.5 seconds, so the gem reaches full size as it
    // arrives.
    moveAnim.Stop();
    engine::Ref<Gem> self(this);
    moveAnim = engine::tween::To([t] { return t->LocalPosition(); }, [t](glm::vec3 p) { t->SetLocalPosition(p); },
                                 glm::vec3(0.0f, 0.0f, 1.0f), 0.5f)
                   .SetLink(gameObject())
                   .SetOnComplete([self] {
                       Gem* gem = self.Get();
                       if (!gem) return;
                       // The effect was detached when the gem was collected; putting it back lets
                       // it be hidden with the gem instead of staying loose in the scene.
                       if (ParticleEffect* effect = gem->collectParticle.Get())
                           effect->gameObject()->SetParent(gem->gameObject(), false);
                       gem->gameObject()->SetActive(false);
                   });
}

void Gem::OnDestroy() {
    scaleAnim.Stop();
    moveAnim.Stop();
}

void Gem::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["collected"] = collected;
}

// ==== GemsController =============================================================================

void GemsController::Start() {
    if (!ABTestVariables::GemsEnabled) {
        gameObject()->SetActive(false);
        return;
    }
    LevelManager* level = LevelManager::Instance();
    // The level manager creates the block group in Awake, so it is expected to be there by this
    // Start.
    BlocksGroup* group = level ? level->CurrentBlocksGroup() : nullptr;
    if (!group) {
        engine::Log::Warning("GemsController: the level has no block group; no gems.");
        return;
    }
    if (level->CurrentLevelType == LevelType::Default) {
        SpawnGems();
        return;
    }
    engine::Ref<GemsController> self(this);
    for (const auto& ref : group->Blocks()) {
        Block* block = ref.Get();
        if (!block) continue;
        engine::Ref<Block> blockRef(block);
        // The subscription is never removed, so the callback holds handles and does nothing once
        // the controller or the block is gone.
        block->OnDestroyed.Add([self, blockRef] {
            GemsController* controller = self.Get();
            Block* broken = blockRef.Get();
            if (controller && broken) controller->InstantiateGemAndTake(*broken);
        });
    }
}

// Draws blocks at random by giving each a random number, sorting on it and taking the first n.
void GemsController::SpawnGems() {
    const LevelManager* level = LevelManager::Instance();
    const BlocksGroup* group = level ? level->CurrentBlocksGroup() : nullptr;
    if (!group) return;
    const auto& all = group->Blocks();
    if (all.size() < 3) return;
    struct Candidate {
        int order;
        Block* block;
    };
    std::vector<Candidate> candidates;
    // The first and last blocks never receive gems. With three blocks only index 1 can be chosen,
    // which is why shorter stacks return early.
    for (std::size_t i = 1; i + 1 < all.size(); ++i) {
        Block* block = all[i].Get();
        if (block && block->gameObject()->ActiveSelf()) candidates.push_back({engine::Random::Range(0, 100), block});
    }
    // Random numbers can repeat; the stable sort leaves such blocks in stack order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
    const PrefsValueManager* wallet = PrefsValueManager::Instance();
    const int held = wallet ? wallet->GemsCount() : 0;
    // Gems already held reduce the number of blocks chosen: a count of 10 with 4 held leaves 6.
    // Holding more than the count makes n negative, and the loop does not run.
    const int n = std::min(static_cast<int>(candidates.size()), blocksWithCrystalCount - held);
    for (int i = 0; i < n; ++i) {
        Block& block = *candidates[static_cast<std::size_t>(i)].block;
        if (block.gameObject()->ActiveSelf()) InstantiateGem(block);
        // The extra gem is not counted in n, so up to twice n gems can appear.
        if (engine::Random::Range(0, 100) < doubleGemChance) InstantiateGem(block);
    }
}

Gem* GemsController::InstantiateGem(Block& block) {
    const Gem* original = gemTemplate.Get();
    if (!original) {
        engine::Log::Error("GemsController: no gem template is set.");
        return nullptr;
    }
    // The offset comes from one of two bands, 0.3 to 0.9 or -2.0 to -1.2, so no gem sits between
    // -1.2 and 0.3 of the block's own depth.
    const float depth = engine::Random::Range(0, 2) == 0 ? engine::Random::Range(0.3f, 0.9f)
                                                         : engine::Random::Range(-2.0f, -1.2f);
    Gem* gem = engine::Instantiate(original, gameObject());
    if (!gem) return nullptr;
    const glm::vec3 at = block.transform().Position();
    // Activated explicitly, so the template itself may be kept inactive.
    gem->gameObject()->SetActive(true);
    gem->transform().SetPosition({at.x + engine::Random::Range(-1.0f, 1.0f), at.y - 1.0f, at.z + depth});
    gem->transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const LevelManager* level = LevelManager::Instance();
    const bool bonus = level && level->CurrentLevelType == LevelType::Bonus;
    // The two level types send their gems to different points. An unset point is allowed: Setup
    // stores null and FlyOut does without a target.
    engine::GameObject* out = bonus ? gemsOutPointBonusLevel.Get() : gemsOutPoint.Get();
    gem->Setup(out ? &out->transform() : nullptr);
    return gem;
}

void GemsController::InstantiateGemAndTake(Block& block) {
    if (Gem* gem = InstantiateGem(block)) gem->CollectGem();
}

// ==== Tnt ========================================================================================

void Tnt::Activate() {
    const LevelManager* level = LevelManager::Instance();
    const BlocksGroup* group = level ? level->CurrentBlocksGroup() : nullptr;
    // The block only gives the charge its position. It is not remembered, so Explode works on
    // whatever the group holds when the flash ends.
    const Block* block = group ? group->CurrentBlock() : nullptr;
    if (!block) {
        engine::Log::Warning("Tnt: no current block to blast.");
        return;
    }
    transform().SetPosition(block->transform().Position());
    gameObject()->SetActive(true);
    // A call during a running flash starts the fuse over instead of running two at once.
    fadeTweener.Stop();
    engine::MeshRenderer* renderer = whiteBlock.Get();
    engine::Material* material = renderer ? renderer->GetMaterial() : nullptr;
    engine::Ref<Tnt> self(this);
    auto done = [self] {
        if (Tnt* tnt = self.Get()) tnt->Explode();
    };
    if (!material) {
        engine::Log::Warning("Tnt: no white overlay; it goes off without a flash.");
        // Waits as long as the flash would have lasted: 3 loops of 0.5 seconds make 1.5 seconds.
        fadeTweener = engine::tween::DelayedCall(fadeDuration * static_cast<float>(loopsCount), done);
        return;
    }
    engine::Ref<engine::MeshRenderer> overlay(renderer);
    // Each loop fades the overlay from transparent to opaque white and jumps back to transparent
    // for the next. At least one loop is played, so a count of 0 still flashes once and reaches
    // the explosion.
    fadeTweener = engine::tween::FromTo(
                      [overlay](glm::vec4 c) {
                          if (engine::MeshRenderer* r = overlay.Get())
                              if (engine::Material* m = r->GetMaterial()) m->SetColor(c);
                      },
                      glm::vec4(1.0f, 1.0f, 1.0f, 0.0f), glm::vec4(1.0f), fadeDuration)
                      .SetEase(engine::Ease::Linear)
                      .SetLoops(std::max(loopsCount, 1), engine::LoopType::Restart)
                      .SetLink(renderer)
                      .SetOnComplete(done);
}

void Tnt::Explode() {
    LevelManager* level = LevelManager::Instance();
    if (BlocksGroup* group = level ? level->CurrentBlocksGroup() : nullptr) group->DestroyBlocks(kBlocksPerCharge);
    if (ParticleEffect* effect = explosionParticle.Get()) {
        effect->gameObject()->SetParent(nullptr, true);
        // Once detached, the effect no longer follows the charge, so it is moved to the blast
        // position each time.
        effect->transform().SetPosition(transform().Position());
        effect->gameObject()->SetActive(true);
        effect->Play();
    }
    gameObject()->SetActive(false);
}

void Tnt::OnDestroy() { fadeTweener.Stop(); }

void Tnt::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["flashing"] = IsFlashing();
}

}  // namespace game
