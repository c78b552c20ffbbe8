// game/mining/Tool.h — a tool slot and the small components a miner is made of.
//
// Contents
//   EMergeMethod        the two ways of merging (both always on)
//   Tool                one slot of the row: the persisted miner level, the model, mining, the
//                       strike income, dragging, merging
//   ToolClone           the ghost that follows the finger while a miner is dragged
//   ObjectInteract      tap, double tap, press, release and hold-drag on a 3D object's colliders
//   ToolAnimator        the miner's animator: speed with a little per-call jitter, "Play"
//   AnimEventsReceiver  turns the mining animation's "Hit" event into OnHit
//   SkinController      the miner's skin material, and the pickaxe swapped for a sword
//   ToolRotate          an endless side-to-side yaw
//
// A slot's level is stored under the slot object's name + "_level" (0 = empty) and read on every
// access, so slot names must be unique. The model is rebuilt from it before the slot's first frame.
// Every strike pays EarnedLevel + trunc(block multiplier × 2^(level − 1) × income boost).
#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/tween/TweenHandle.h"
#include "game/mining/Effects.h"

namespace engine {
class Collider;
class GameObject;
class Material;
class MeshRenderer;
}  // namespace engine

namespace game {

class AnimEventsReceiver;
class ObjectInteract;
class ToolAnimator;
class ToolBadge;
class ToolClone;
class ToolsController;

enum class EMergeMethod { DoubleTap = 0, DragAndDrop = 1 };

// ==== Tool ===================================================================================

class Tool final : public engine::Component {
public:
    // ---- Editor fields ----
    engine::Ref<ToolClone> toolClone;
    engine::Ref<engine::GameObject> pivot;  // holds the model; hidden while the slot is empty
    engine::Ref<ParticleEffect> freeSlotParticle;
    engine::Ref<ParticleEffect> busySlotParticle;
    engine::Ref<ParticleEffect> hitParticle;  // also the anchor of the floating income
    engine::Ref<ParticleEffect> mergeParticle;

    engine::Event<> OnLevelChanged;  // every set of Level
    engine::Event<> OnUpgrade;       // after UpgradeLevel

    // ---- Level ----
    int Level() const;
    void SetLevel(int level);
    bool IsEmpty() const { return !currentTool_; }
    // The number of miner templates; a slot of level L shows template L − 1.
    int MaxLvl() const;
    engine::GameObject* CurrentTool() const { return currentTool_.Get(); }
    bool IsMining() const { return isMining_; }
    ToolBadge* ToolUIView() const;
    ObjectInteract* Interact() const;
    ToolAnimator* GetToolAnimator() const;

    // ---- Miners ----
    // Spawns a miner of `toolLevel` (clamped to the templates) into an empty slot.
    void TrySpawnTool(int toolLevel);
    // Removes the model (Level is left to the caller).
    void RemoveTool(bool useAnim);
    void UpgradeLevel();
    void StartMining();
    void StopMining();
    // A short burst of the fast speed; repeated calls extend it.
    void SpeedUpMine();
    // The strike of the mining animation.
    void Hit();

    // ---- Touch ----
    void StartDrag();
    void Drag();
    void StopDrag();
    void TryMerge();

    void TryUpdateSkin();
    void ShowUpgradeButton();
    void DisableInteract();
    void EnableInteract();
    bool IsInteractable() const;

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    const std::string& LevelKey() const;
    ToolsController* Controller() const;
    void OnToolSpeedChanged();
    void FailureFeedback() const;
    void Merged(ToolsController* controller) const;
    // A short side-to-side shake of the miner: a drop onto it changed nothing.
    void ShakeRefusal();

    mutable std::string levelKey_;
    engine::Ref<ObjectInteract> objectInteract_;
    engine::Ref<ToolAnimator> toolAnimator_;
    engine::Ref<engine::GameObject> currentTool_;
    engine::Ref<AnimEventsReceiver> receiver_;
    engine::Ref<ToolBadge> toolUIView_;
    engine::Tween accelerationTween_;
    engine::Tween scaleTweener_;
    engine::Tween refusalTween_;
    bool isMining_ = false;
};

// ==== ToolClone ==============================================================================

class ToolClone final : public engine::Component {
public:
    std::shared_ptr<engine::Material> cloneMaterial;  // the ghost look; takes each part's texture
    float rotateSpeed = 30.0f;                        // degrees per second while shown

    bool Active() const { return active_; }
    // Shows the ghost with a copy of `model`.
    void Activate(const engine::GameObject* model);
    void Disable();

protected:
    void Update() override;

private:
    bool active_ = false;
    engine::Ref<engine::GameObject> currentClone_;
};

// ==== ObjectInteract =========================================================================

class ObjectInteract final : public engine::Component {
public:
    engine::Event<> OnDoubleClick;  // two completed taps within maxDelayForDoubleClick
    engine::Event<> OnClick;        // a lone tap, reported maxDelayForDoubleClick late
    engine::Event<> OnTapDown;
    engine::Event<> OnTapUp;        // release after a press on it, wherever the pointer is
    engine::Event<> OnDrag;         // every frame while held after a press on it
    float maxDelayForDoubleClick = 0.2f;

    // Where the pointer's ray meets the horizontal plane through this object.
    glm::vec3 DragPosition() const { return dragPosition_; }
    // Where the finger is on the screen (pixels), as of the last press or hold.
    glm::vec2 DragScreenPosition() const { return dragScreen_; }
    void DisableInteract();
    void EnableInteract();
    bool IsInteractable() const;  // some collider of it still takes touches

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;

    // The same steps as the pointer events, for callers that drive the object directly.
    void PressAt(glm::vec2 screen);
    void HoldAt(glm::vec2 screen);
    void Release();
    void CompleteTap();

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Project(glm::vec2 screen);

    std::vector<engine::Ref<engine::Collider>> colliders_;
    glm::vec3 dragPosition_{0.0f};
    glm::vec2 dragScreen_{0.0f};
    bool pressed_ = false;
    bool clickDelayStarted_ = false;
    engine::Tween clickDelay_;
};

// ==== ToolAnimator ===========================================================================

class ToolAnimator final : public engine::Component {
public:
    // The first animator among the model's descendants, else the one on the slot itself.
    void UpdateAnimator(engine::GameObject* model);
    // Playback speed = (speed + a random jitter in [−0.05, 0.05]) × the level's speed boost.
    void ChangeSpeed(float speed);
    void Play();
    void Stop();
    void Disable();
    engine::Animator* GetAnimator() const { return animator_.Get(); }

private:
    engine::Ref<engine::Animator> animator_;
    static inline const std::int32_t playAnim = engine::Animator::StringToHash("Play");
};

// ==== AnimEventsReceiver =====================================================================

class AnimEventsReceiver final : public engine::Component, public engine::AnimationEventReceiver {
public:
    engine::Event<> OnHit;
    // The mining animation's strike event.
    void Hit() { OnHit.Raise(); }
    void OnAnimationEvent(const engine::AnimationEvent& e) override;
};

// ==== SkinController =========================================================================

class SkinController final : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> skinMesh;
    engine::Ref<engine::GameObject> pickaxe;
    engine::Ref<engine::GameObject> sword;

    void UpdateSkin(const std::shared_ptr<engine::Material>& material);
    // Hides the pickaxe and grows the sword to its own size in 0.5 s.
    void TakeSword();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    glm::vec3 swordScale_{1.0f};
    engine::Tween scaleTweener_;
};

// ==== ToolRotate =============================================================================

class ToolRotate final : public engine::Component {
public:
    float minRange = 15.0f;  // degrees
    float maxRange = 25.0f;
    float rotateDuration = 1.5f;

    void StartRotate();
    void StopRotate();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Tween rotateTweener_;
};

}  // namespace game
