/*
 * Runs a miner slot: it spawns the miner's model, earns money on its strikes, and merges or moves
 * miners by drag and double tap. Pointer input enters through ObjectInteract, which projects it
 * into the world and raises events that Tool handles; ToolClone is the ghost shown under the
 * finger. Strikes come from the model's animation through AnimEventsReceiver to Tool::Hit, which
 * pays the wallet and damages the current block. The slot's level lives in the key-value store
 * while the model lives in currentTool_, so code that removes or spawns a miner must keep the two
 * in step. ToolAnimator, SkinController and ToolRotate drive the visuals.
 */
#include "game/mining/Tool.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "framework/prefs/StoredNumbers.h"
#include "engine/render/Material.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/MeshRenderer.h"
#include "framework/helpers/TweenExtensions.h"
#include "game/mining/Block.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/LevelHooks.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "game/mining/Money.h"
#include "game/mining/PrefsValueManager.h"
#include "game/mining/ToolsController.h"

namespace game {

namespace {

constexpr float kSpawnSeconds = 0.3f;
// Vectors closer than this count as equal (the first move of a drag).
constexpr float kSamePosition = 0.00001f;

LevelSettings* CurrentSettings() {
    LevelManager* level = LevelManager::Instance();
    return level ? level->Settings() : nullptr;
}

// Null as soon as one link is missing: the level manager, its current group or that group's block.
// Callers use this to tell whether there is anything to mine.
Block* CurrentBlock() {
    LevelManager* level = LevelManager::Instance();
    BlocksGroup* group = level ? level->CurrentBlocksGroup() : nullptr;
    return group ? group->CurrentBlock() : nullptr;
}

float DefaultSpeed() {
    const LevelSettings* s = CurrentSettings();
    // Without settings the speed comes from a default-constructed LevelSettings, so the animator
    // still gets a usable number.
    return s ? s->ToolDefaultMineSpeed() : LevelSettings{}.toolDefaultMineSpeed;
}

// 2^(level − 1) for level ≥ 2, else 1; saturated at the 32-bit limit.
float StrikeFactor(int level) {
    if (level < 2) return 1.0f;
    // Level 4 gives 1 << 3 = 8, and level 31 gives 1 << 30, the largest power of two a signed
    // 32-bit value holds. From level 32 on the shift would leave that range, so the limit is
    // returned instead.
    if (level >= 32) return static_cast<float>(money::kMax);
    return static_cast<float>(std::int32_t{1} << (level - 1));
}

}  // namespace

// ==== Tool ===================================================================================

const std::string& Tool::LevelKey() const {
    // Built on first use and then kept: renaming the object later does not move the slot to
    // another key. Slots whose objects share a name would share one stored level.
    if (levelKey_.empty()) levelKey_ = gameObject()->Name() + "_level";
    return levelKey_;
}

int Tool::Level() const {
    // A slot holds nothing (0) or a miner of one of the settings' levels.
    const int levels = MaxLvl();
    const std::string& key = LevelKey();
    // With no settings MaxLvl is 0; using that as the upper bound would read a saved miner as
    // level 0, so the general stored-count limit stands in.
    return framework::ClampStored(key, engine::KeyValueStore::Current().GetInt(key, 0), 0,
                                  levels > 0 ? levels : framework::kMaxStoredCount);
}

// Changes only the stored number and tells listeners. The model stays as it is, so callers pair
// this with RemoveTool or TrySpawnTool.
void Tool::SetLevel(int level) {
    engine::KeyValueStore::Current().SetInt(LevelKey(), level);
    OnLevelChanged.Raise();
}

int Tool::MaxLvl() const {
    const LevelSettings* s = CurrentSettings();
    return s ? static_cast<int>(s->Tools().size()) : 0;
}

ToolBadge* Tool::ToolUIView() const { return toolUIView_.Get(); }
ObjectInteract* Tool::Interact() const { return objectInteract_.Get(); }
ToolAnimator* Tool::GetToolAnimator() const { return toolAnimator_.Get(); }

ToolsController* Tool::Controller() const {
    LevelManager* level = LevelManager::Instance();
    return level ? level->GetToolsController() : nullptr;
}

void Tool::Awake() {
    toolAnimator_ = gameObject()->GetComponent<ToolAnimator>();
    objectInteract_ = gameObject()->GetComponentInChildren<ObjectInteract>(true);
    if (ObjectInteract* interact = objectInteract_.Get()) {
        interact->OnDoubleClick.Add(this, &Tool::TryMerge);
        interact->OnDrag.Add(this, &Tool::Drag);
        interact->OnTapDown.Add(this, &Tool::StartDrag);
        interact->OnTapUp.Add(this, &Tool::StopDrag);
    }
}

void Tool::Start() {
    PlayEffect(freeSlotParticle);
    LevelManager* level = LevelManager::Instance();
    if (LevelUi* ui = level ? level->UI() : nullptr) toolUIView_ = ui->SpawnToolView(*this);
    // The ghost becomes a sibling of the slot, so moving it leaves the slot alone, and StopDrag
    // can send it home by copying the slot's local position.
    if (ToolClone* clone = toolClone.Get()) clone->gameObject()->SetParent(gameObject()->Parent(), true);
    if (level) level->OnToolSpeedChanged.Add(this, &Tool::OnToolSpeedChanged);
    // Rebuilds the miner saved for this slot. It comes after the speed subscription and the badge,
    // so both are in place when the level event is raised.
    if (const int saved = Level(); saved > 0) TrySpawnTool(saved);
}

void Tool::OnDestroy() {
    if (LevelManager* level = LevelManager::Instance()) level->OnToolSpeedChanged.RemoveAll(this);
    if (AnimEventsReceiver* receiver = receiver_.Get()) receiver->OnHit.RemoveAll(this);
    // The delayed call and the spawn tween hold this object in their callbacks, so they must not
    // outlive it.
    framework::KillIfActiveOrPlaying(accelerationTween_, false);
    framework::KillIfActiveOrPlaying(scaleTweener_, false);
    framework::KillIfActiveOrPlaying(refusalTween_, false);
}

void Tool::OnToolSpeedChanged() {
    if (ToolAnimator* animator = toolAnimator_.Get()) animator->ChangeSpeed(DefaultSpeed());
}

// Fills an empty slot: stores the level, creates the model, hooks up its animator and strike
// events, and lets mining begin once the model has grown to full size. An occupied slot is left
// untouched.
void Tool::TrySpawnTool(int toolLevel) {
    if (!IsEmpty()) return;
    const LevelSettings* settings = CurrentSettings();
    if (!settings || settings->Tools().empty()) {
        engine::Log::Error("Tools length = 0");
        return;
    }
    // The level is clamped to the templates there are, and level N uses index N - 1. With 12
    // templates a request for 15 stores 12 and takes index 11.
    SetLevel(std::clamp(toolLevel, 0, MaxLvl()));
    const int level = Level();
    if (level < 1) return;  // callers pass 1 or more; level 0 has no model
    const engine::GameObject* tmpl = settings->Tools()[static_cast<std::size_t>(level - 1)].Get();
    if (!tmpl) {
        engine::Log::Errorf("Tool '{}': the miner template of level {} is missing.", gameObject()->Name(), level);
        return;
    }
    engine::GameObject* model = engine::Instantiate(tmpl, pivot.Get() ? pivot.Get() : gameObject());
    currentTool_ = model;
    if (ToolAnimator* animator = toolAnimator_.Get()) animator->UpdateAnimator(model);

    engine::Transform* t = &model->transform();
    framework::KillIfActiveOrPlaying(scaleTweener_, false);
    scaleTweener_ = engine::tween::FromTo([t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(0.0f), glm::vec3(1.0f),
                                          kSpawnSeconds)
                        .SetLink(model)
                        .SetOnComplete([this] {
                            // Mining waits for the end of the growth, so a miner earns nothing
                            // while it pops in. The block is looked up at that moment, not when
                            // the spawn began.
                            if (CurrentBlock()) StartMining();
                        });

    PlayEffect(mergeParticle);
    PlayEffect(busySlotParticle);
    StopEffect(freeSlotParticle);
    // RemoveTool switches the holder off, so a new miner in a reused slot would stay hidden
    // without this.
    if (engine::GameObject* holder = pivot.Get()) holder->SetActive(true);

    if (AnimEventsReceiver* receiver = model->GetComponentInChildren<AnimEventsReceiver>(true)) {
        receiver->OnHit.Add(this, &Tool::Hit);
        receiver_ = receiver;
    }
    // Has to follow UpdateAnimator above, since ChangeSpeed acts on whichever animator was found
    // last.
    if (ToolAnimator* animator = toolAnimator_.Get()) animator->ChangeSpeed(DefaultSpeed());
    TryUpdateSkin();
}

// Takes the model away but leaves the stored level alone. UpgradeLevel relies on that to read the
// old level; the merge and move paths clear it themselves with SetLevel(0).
void Tool::RemoveTool(bool useAnim) {
    engine::GameObject* model = currentTool_.Get();
    if (!model) return;
    framework::KillIfActiveOrPlaying(scaleTweener_, false);
    // Unsubscribed before the model shrinks, so its last animation events cannot earn money for a
    // slot that is already empty.
    if (AnimEventsReceiver* receiver = receiver_.Get()) receiver->OnHit.RemoveAll(this);
    receiver_.Reset();
    if (useAnim) {
        engine::Transform* t = &model->transform();
        // This tween is not kept in scaleTweener_: a spawn that follows at once, as in
        // UpgradeLevel, kills that one, and the old model would then miss its Destroy.
        engine::tween::To([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(0.0f),
                          kSpawnSeconds)
            .SetLink(model)
            .SetOnComplete([model] { engine::Destroy(model); });
    } else {
        engine::Destroy(model);
    }
    currentTool_.Reset();
    StopMining();
    if (engine::GameObject* holder = pivot.Get()) holder->SetActive(false);  // hides the shrinking model
    PlayEffect(freeSlotParticle);
    StopEffect(busySlotParticle);
}

void Tool::UpgradeLevel() {
    RemoveTool(true);
    // The stored level survives the removal: a level 3 slot is cleared, still reads 3, and spawns
    // level 4. The clamp in TrySpawnTool holds the result at the highest level.
    TrySpawnTool(Level() + 1);
    OnUpgrade.Raise();
}

void Tool::StartMining() {
    if (ToolAnimator* animator = toolAnimator_.Get()) animator->Play();
    isMining_ = true;
}

void Tool::StopMining() {
    if (ToolAnimator* animator = toolAnimator_.Get()) animator->Stop();
    isMining_ = false;
}

// Speeds the animation up for a fixed time. A further call drops the pending return to normal and
// starts the time again, so boosts extend but do not stack.
void Tool::SpeedUpMine() {
    const LevelSettings* settings = CurrentSettings();
    if (!settings) return;
    if (ToolAnimator* animator = toolAnimator_.Get()) animator->ChangeSpeed(settings->ToolAccelerationMineSpeed());
    framework::KillIfActiveOrPlaying(accelerationTween_, false);
    accelerationTween_ = engine::tween::DelayedCall(settings->toolAccelerationDuration, [this] {
                             if (ToolAnimator* animator = toolAnimator_.Get()) animator->ChangeSpeed(DefaultSpeed());
                         }).SetLink(this);
}

void Tool::Hit() {
    // Strike events can still arrive from the animation after StopMining; the flag keeps them from
    // paying.
    if (!isMining_) return;
    PlayEffect(hitParticle);
    Block* block = CurrentBlock();
    if (IsEmpty() || !block) return;

    // Needs no null check: CurrentBlock found a block, and it can do so only through a level
    // manager.
    LevelManager* level = LevelManager::Instance();
    const LevelSettings* settings = level->Settings();
    const int earnedLevel = settings ? settings->EarnedLevel() : 0;
    // With a block multiplier of 1.5, a level 3 miner (factor 4) and an income effect of 2 the
    // strike is 12; an earned level of 5 makes the income 17. The multiplier is read before
    // TakeDamage changes the block.
    const float strike = (block->MoneyMultiplier() * StrikeFactor(Level())) * level->IncomeEffect;
    const int income = money::Add(earnedLevel, money::Truncate(strike));
    if (PrefsValueManager* wallet = PrefsValueManager::Instance()) wallet->AddMoney(income);
    block->TakeDamage(1);

    if (LevelUi* ui = level->UI()) {
        ParticleEffect* anchor = hitParticle.Get();
        ui->ShowEarnedMoney(static_cast<float>(income), anchor ? anchor->transform() : transform());
    }
    Haptic(framework::TapticType::Selection);
    PlaySfx(&framework::SFXManager::HitClip, 0.7f, engine::Random::Range(0.9f, 1.4f));
}

void Tool::StartDrag() {
    if (IsEmpty()) return;
    // Puts the hidden ghost exactly under the finger, so the distance test in Drag measures
    // movement since the press.
    if (ToolClone* clone = toolClone.Get(); clone && objectInteract_)
        clone->transform().SetPosition(objectInteract_->DragPosition());
}

void Tool::Drag() {
    ToolClone* clone = toolClone.Get();
    ObjectInteract* interact = objectInteract_.Get();
    if (!clone || !interact || IsEmpty()) return;
    const glm::vec3 target = interact->DragPosition();
    // The ghost appears only once the finger has really moved. A still hold leaves it inactive,
    // which is how StopDrag recognises a plain tap.
    if (!clone->Active() && glm::distance(clone->transform().Position(), target) >= kSamePosition) {
        clone->Activate(currentTool_.Get());
        Haptic(framework::TapticType::ImpactMedium);
        PlaySfx(&framework::SFXManager::TakeTool);
    }
    clone->transform().SetPosition(target);
}

void Tool::FailureFeedback() const {
    Haptic(framework::TapticType::NotificationWarning);
    PlaySfx(&framework::SFXManager::TakeTool, 1.0f, 0.6f);
}

void Tool::Merged(ToolsController* controller) const {
    Haptic(framework::TapticType::ImpactMedium);
    PlaySfx(&framework::SFXManager::SuccessfulMergeClip);
    if (controller) controller->OnToolsMerged.Raise();
}

// Ends a drag with one of four outcomes: refused on no slot or its own, merged with an equal
// miner, moved to an empty slot, or refused by a miner of another level.
void Tool::StopDrag() {
    ToolClone* clone = toolClone.Get();
    if (IsEmpty() || !clone || !clone->Active()) return;  // a plain tap

    ToolsController* controller = Controller();
    // The slot the finger is over on the screen, its miner's base as much as its body; the
    // nearest slot to the dragged copy when there is no picture to look at.
    Tool* target = nullptr;
    if (controller) {
        const ObjectInteract* interact = objectInteract_.Get();
        target = interact ? controller->ToolUnderScreenPoint(interact->DragScreenPosition()) : nullptr;
        if (!target) target = controller->NearestTool(clone->transform().Position());
    }
    // Runs after the target search, which needs the ghost's drop position. The ghost then waits at
    // its home slot for the next drag.
    clone->transform().SetLocalPosition(transform().LocalPosition());
    clone->Disable();

    if (!target || target == this) {
        FailureFeedback();
        return;
    }
    if (!target->IsEmpty() && target->Level() == Level()) {
        // The ceiling is one below the number of templates: with 12 of them two miners of level 10
        // merge into 11, while a pair of level 11 is refused.
        if (Level() < MaxLvl() - 1) {
            // This slot is emptied in both model and stored level before the target grows, so
            // listeners to the upgrade do not count the miner twice.
            RemoveTool(false);
            SetLevel(0);
            target->UpgradeLevel();
            Merged(controller);
        } else {
            FailureFeedback();  // a pair at the ceiling does not merge
        }
        return;
    }
    if (target->IsEmpty()) {
        // The level is copied before it is cleared here: moving a level 4 miner leaves 4 in the
        // target and 0 in this slot.
        target->SetLevel(Level());
        target->TrySpawnTool(target->Level());
        RemoveTool(true);
        SetLevel(0);
        PlaySfx(&framework::SFXManager::TakeTool);
        Haptic(framework::TapticType::ImpactLight);
        return;
    }
    // A miner of another level: nothing changes, but the player feels and sees the refusal.
    FailureFeedback();
    target->ShakeRefusal();
}

void Tool::ShakeRefusal() {
    engine::GameObject* holder = pivot.Get();
    if (!holder) return;
    engine::Transform* t = &holder->transform();
    framework::KillIfActiveOrPlaying(refusalTween_, false);
    // A punch cut short leaves the holder tilted, and the next one would start from that tilt.
    // Zeroing the angles first keeps repeated refusals from adding up.
    t->SetLocalEulerAngles(glm::vec3(0.0f));
    refusalTween_ = engine::tween::Punch([t] { return t->LocalEulerAngles(); }, [t](glm::vec3 e) { t->SetLocalEulerAngles(e); },
                                         glm::vec3(0.0f, 0.0f, 14.0f), 0.35f)
                        .SetLink(holder);
}

// Double-tap merge: the tapped slot keeps the result and the partner is emptied, the reverse of a
// drag, where the target grows. The partner is the first slot of equal level in the controller's
// order, and the ceiling is the same as in StopDrag.
void Tool::TryMerge() {
    if (IsEmpty() || Level() >= MaxLvl() - 1) return;
    ToolsController* controller = Controller();
    if (!controller) return;
    Tool* other = nullptr;
    const int level = Level();
    for (const auto& ref : controller->Tools()) {
        Tool* slot = ref.Get();
        if (slot && slot != this && !slot->IsEmpty() && slot->Level() == level) {
            other = slot;
            break;
        }
    }
    if (!other) return;
    other->RemoveTool(true);
    other->SetLevel(0);
    UpgradeLevel();
    Merged(controller);
}

void Tool::TryUpdateSkin() {
    const LevelSettings* settings = CurrentSettings();
    // With no skin chosen the model keeps the materials of its template.
    if (!settings || !settings->CurrentSkin) return;
    std::vector<SkinController*> skins;
    gameObject()->GetComponentsInChildren(skins, true);
    for (SkinController* skin : skins) skin->UpdateSkin(settings->CurrentSkin->skinM);
}

void Tool::ShowUpgradeButton() {
    if (ToolBadge* badge = toolUIView_.Get()) badge->ShowUpgradeButton();
}

void Tool::DisableInteract() {
    if (ObjectInteract* interact = objectInteract_.Get()) interact->DisableInteract();
}

void Tool::EnableInteract() {
    if (ObjectInteract* interact = objectInteract_.Get()) interact->EnableInteract();
}

bool Tool::IsInteractable() const {
    const ObjectInteract* interact = objectInteract_.Get();
    return interact && interact->IsInteractable();
}

void Tool::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["level"] = Level();
    out["interactable"] = IsInteractable();
    out["isEmpty"] = IsEmpty();
    out["isMining"] = isMining_;
}

// ==== ToolClone ==============================================================================

void ToolClone::Activate(const engine::GameObject* model) {
    active_ = true;
    gameObject()->SetActive(true);
    if (!model) return;
    engine::GameObject* copy = engine::Instantiate(model, gameObject());
    copy->transform().SetPosition(transform().Position());
    copy->transform().SetRotation(model->transform().Rotation());
    currentClone_ = copy;
    if (!cloneMaterial) return;
    std::vector<engine::MeshRenderer*> renderers;
    copy->GetComponentsInChildren(renderers, true);
    for (engine::MeshRenderer* renderer : renderers) {
        // Each renderer gets its own ghost material, because each takes the texture of the part it
        // draws. One shared instance would show the last texture on all parts.
        auto ghost = cloneMaterial->Instance();
        if (const engine::Material* source = renderer->DrawnMaterial()) ghost->SetMainTexture(source->MainTexture());
        renderer->SetSharedMaterial(std::move(ghost));
    }
}

void ToolClone::Disable() {
    engine::Destroy(currentClone_.Get());
    currentClone_.Reset();
    // Undoes the spin added by Update, so the next drag starts from the same pose.
    transform().SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    gameObject()->SetActive(false);
    active_ = false;
}

void ToolClone::Update() {
    if (active_) transform().Rotate(glm::vec3(0.0f, rotateSpeed * engine::Time::DeltaTime(), 0.0f));
}

// ==== ObjectInteract =========================================================================

void ObjectInteract::Awake() {
    // Collected once, from this object only; colliders added later are not switched by
    // DisableInteract and EnableInteract.
    std::vector<engine::Collider*> own = gameObject()->GetComponents<engine::Collider>();
    colliders_.assign(own.begin(), own.end());
    gameObject()->SetActive(false);  // shown when a miner arrives
}

// Drops a press without raising OnTapUp and cancels a waiting single click, so nothing fires from
// a hidden object or carries over to its next showing.
void ObjectInteract::OnDisable() {
    pressed_ = false;
    framework::KillIfActiveOrPlaying(clickDelay_, false);
    clickDelayStarted_ = false;
}

void ObjectInteract::DisableInteract() {
    for (const auto& ref : colliders_)
        if (engine::Collider* c = ref.Get()) c->SetEnabled(false);
}

void ObjectInteract::EnableInteract() {
    for (const auto& ref : colliders_)
        if (engine::Collider* c = ref.Get()) c->SetEnabled(true);
}

bool ObjectInteract::IsInteractable() const {
    for (const auto& ref : colliders_)
        if (const engine::Collider* c = ref.Get(); c && c->Enabled()) return true;
    return false;
}

// Turns a screen point into a world point on the horizontal plane at this object's height. The
// screen point is stored first, as StopDrag searches by it; with no camera or no hit, the previous
// world point stays.
void ObjectInteract::Project(glm::vec2 screen) {
    dragScreen_ = screen;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) return;
    const engine::Ray ray = camera->ScreenPointToRay(screen);
    float distance = 0.0f;
    if (engine::IntersectRayPlane(ray, glm::vec3(0.0f, 1.0f, 0.0f), transform().Position(), distance))
        dragPosition_ = ray.PointAt(distance);
}

void ObjectInteract::PressAt(glm::vec2 screen) {
    pressed_ = true;
    // Must precede the event, because StartDrag reads DragPosition in its handler.
    Project(screen);
    OnTapDown.Raise();
}

void ObjectInteract::HoldAt(glm::vec2 screen) {
    if (!pressed_) return;
    Project(screen);
    OnDrag.Raise();
}

void ObjectInteract::Release() {
    // A release with no press behind it, such as one after OnDisable, is ignored. The event
    // carries no new projection: listeners see the position of the last press or hold.
    if (!pressed_) return;
    pressed_ = false;
    OnTapUp.Raise();
}

// Tells single from double taps by holding back the first. With a delay of 0.3 seconds, taps at 0
// and 0.2 raise only OnDoubleClick, while a lone tap raises OnClick at 0.3.
void ObjectInteract::CompleteTap() {
    if (clickDelayStarted_) {
        framework::KillIfActiveOrPlaying(clickDelay_, false);
        clickDelayStarted_ = false;
        OnDoubleClick.Raise();
        return;
    }
    clickDelayStarted_ = true;
    clickDelay_ = engine::tween::DelayedCall(maxDelayForDoubleClick, [this] {
                      clickDelayStarted_ = false;
                      OnClick.Raise();
                  }).SetLink(this);
}

void ObjectInteract::OnPointerDown(engine::PointerEventData& e) { PressAt(e.position); }
void ObjectInteract::OnPointerUp(engine::PointerEventData&) { Release(); }
void ObjectInteract::OnPointerClick(engine::PointerEventData&) { CompleteTap(); }

void ObjectInteract::Update() {
    // Every frame of a hold, moving or not; the release arrives before this through OnPointerUp.
    if (pressed_) HoldAt(engine::Engine::Current().GetInput().PointerPosition());
}

// ==== ToolAnimator ===========================================================================

void ToolAnimator::UpdateAnimator(engine::GameObject* model) {
    engine::Animator* found = model ? model->GetComponentInChildren<engine::Animator>(true) : nullptr;
    // A model with no animator of its own is driven by the one on the slot, if there is one.
    animator_ = found ? found : gameObject()->GetComponent<engine::Animator>();
}

void ToolAnimator::ChangeSpeed(float speed) {
    engine::Animator* animator = animator_.Get();
    if (!animator) return;
    const LevelManager* level = LevelManager::Instance();
    const float boost = level ? level->SpeedEffect : 1.0f;
    // The small random offset keeps miners from swinging in lockstep, and the boost scales it too:
    // speed 1 with offset 0.03 and boost 2 gives 2.06.
    animator->speed = (speed + engine::Random::Range(-0.05f, 0.05f)) * boost;
}

void ToolAnimator::Play() {
    if (engine::Animator* animator = animator_.Get()) animator->SetBool(playAnim, true);
}

void ToolAnimator::Stop() {
    if (engine::Animator* animator = animator_.Get()) animator->SetBool(playAnim, false);
}

void ToolAnimator::Disable() {
    if (engine::Animator* animator = animator_.Get()) animator->SetEnabled(false);
}

// ==== AnimEventsReceiver =====================================================================

void AnimEventsReceiver::OnAnimationEvent(const engine::AnimationEvent& e) {
    // The name must match exactly; other events in the animation are ignored. Renaming it in a
    // clip would stop that miner's strikes and income.
    if (e.name == "Hit") Hit();
}

// ==== SkinController =========================================================================

void SkinController::Awake() {
    // Remembered before any tween runs, because TakeSword grows the sword from zero to this size
    // and a scale read midway would be too small.
    if (engine::GameObject* blade = sword.Get()) swordScale_ = blade->transform().LocalScale();
}

void SkinController::UpdateSkin(const std::shared_ptr<engine::Material>& material) {
    if (engine::MeshRenderer* mesh = skinMesh.Get(); mesh && material) mesh->SetSharedMaterial(material);
}

// Swaps the pickaxe for the sword. The pickaxe is hidden even when no sword is set.
void SkinController::TakeSword() {
    if (engine::GameObject* axe = pickaxe.Get()) axe->SetActive(false);
    engine::GameObject* blade = sword.Get();
    if (!blade) return;
    blade->SetActive(true);
    engine::Transform* t = &blade->transform();
    framework::KillIfActiveOrPlaying(scaleTweener_, false);
    scaleTweener_ = engine::tween::FromTo([t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(0.0f), swordScale_, 0.5f)
                        .SetEase(engine::Ease::OutBack)
                        .SetLink(blade);
}

void SkinController::OnDestroy() { framework::KillIfActiveOrPlaying(scaleTweener_, false); }

// ==== ToolRotate =============================================================================

void ToolRotate::Start() { StartRotate(); }

void ToolRotate::StartRotate() {
    // One random width is drawn per start and used on both sides: a y angle of 30 with a range of
    // 10 swings between 20 and 40. Starting again in mid-swing takes the current angle as the new
    // centre.
    const float range = engine::Random::Range(minRange, maxRange);
    const glm::vec3 angles = transform().LocalEulerAngles();
    engine::Transform* t = &transform();
    framework::KillIfActiveOrPlaying(rotateTweener_, false);
    rotateTweener_ = engine::tween::FromTo([t](glm::vec3 e) { t->SetLocalEulerAngles(e); },
                                           glm::vec3(angles.x, angles.y - range, angles.z),
                                           glm::vec3(angles.x, angles.y + range, angles.z), rotateDuration)
                         .SetEase(engine::Ease::Linear)
                         .SetLoops(-1, engine::LoopType::Yoyo)
                         .SetLink(this);
}

// The swing repeats without end, so it stops only when killed here or through its link to this
// component.
void ToolRotate::StopRotate() { framework::KillIfActiveOrPlaying(rotateTweener_, false); }

void ToolRotate::OnDestroy() { StopRotate(); }

}  // namespace game
