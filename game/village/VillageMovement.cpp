/*
 * The village character is driven from the input axes: each frame the stick moves and turns it,
 * and the stick's deflection also feeds its walk animation. Trigger zones and camera volumes
 * recognise it by its VillagePlayer component and ignore other colliders. Zones forward entering
 * and leaving to their subclasses, while camera volumes only change a zoom factor. The camera
 * reads that factor in LateUpdate and glides towards its scaled offset from the target.
 */
#include "game/village/VillageMovement.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/MeshRenderer.h"
#include "game/mining/LevelSettings.h"

namespace game {

namespace {

nlohmann::json Vec(glm::vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// The rotation that looks along `direction` (flat, non-zero) with world up as up.
glm::quat LookAlong(glm::vec3 direction) {
    // The arguments are x then z because a yaw of zero faces +Z: (0, 0, 1) gives 0 degrees and (1,
    // 0, 0) gives 90.
    return glm::angleAxis(std::atan2(direction.x, direction.z), glm::vec3(0.0f, 1.0f, 0.0f));
}

// `from` turned towards `to` by at most `maxDegrees`.
glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
    // Both signs of a quaternion mean the same rotation; choosing the one nearer to `from` makes
    // the turn go the short way round.
    if (glm::dot(from, to) < 0.0f) to = -to;
    // Rounding can push the dot product of two unit quaternions slightly past 1, where acos would
    // return NaN.
    const float cosHalf = std::clamp(glm::dot(from, to), -1.0f, 1.0f);
    const float angle = glm::degrees(2.0f * std::acos(cosHalf));
    // Within reach, the exact target is returned, so the turn settles without creeping. The second
    // test also keeps the division below away from zero.
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    // Slerp takes a fraction of the whole arc: 90 degrees to go with at most 2 allowed gives 2 /
    // 90, about 0.022.
    return glm::normalize(glm::slerp(from, to, std::max(maxDegrees, 0.0f) / angle));
}

}  // namespace

// ---- TopDownMovement ---------------------------------------------------------------------------

void TopDownMovement::Awake() { characterController = gameObject()->GetComponent<engine::CharacterController>(); }

glm::vec3 TopDownMovement::JoystickDirection() const {
    // Without an engine there is no input to ask, so the stick reads as centred.
    if (!engine::Engine::Exists()) return glm::vec3(0.0f);
    const engine::Input& input = engine::Engine::Current().GetInput();
    return {input.Axis("Horizontal"), 0.0f, input.Axis("Vertical")};
}

// Reflects the stick as of the last Update, not distance covered: a character pushing against a
// wall still counts as moving.
bool TopDownMovement::IsMoving() const { return glm::length(moveDirection) > 0.0f; }

void TopDownMovement::Update() {
    moveDirection = glm::vec3(0.0f);
    const float dt = engine::Time::DeltaTime();
    const glm::vec3 d = JoystickDirection();
    moveDirection = d;
    // The constant pull down keeps the character on the ground; there is no other gravity.
    const glm::vec3 displacement = (d + glm::vec3(0.0f, -2.0f, 0.0f)) * moveSpeed * dt;
    if (engine::CharacterController* controller = characterController.Get())
        controller->Move(displacement);
    else
        transform().Translate(displacement);

    const glm::vec3 turn = JoystickDirection();
    const glm::vec3 flat(turn.x, 0.0f, turn.z);
    // Below this deflection the character keeps its heading, since a nearly centred stick gives no
    // dependable direction and a zero vector gives none at all. Smaller deflections still move it.
    if (glm::length(flat) > 0.1f)
        transform().SetRotation(RotateTowards(transform().Rotation(), LookAlong(flat), rotateSpeed * 100.0f * dt));
}

void TopDownMovement::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["moveSpeed"] = moveSpeed;
    out["rotateSpeed"] = rotateSpeed;
    out["isMoving"] = IsMoving();
    out["moveDirection"] = Vec(moveDirection);
}

// ---- CharacterAnimatorController ---------------------------------------------------------------

void CharacterAnimatorController::Awake() { animator = gameObject()->GetComponentInChildren<engine::Animator>(true); }

engine::Animator* CharacterAnimatorController::GetAnimator() const { return animator.Get(); }

void CharacterAnimatorController::UpdateMoveState(float moveSpeed) {
    // The name is hashed once, on the first call, and shared by all instances, as this runs every
    // frame.
    static const std::int32_t kMoveSpeed = engine::Animator::StringToHash("MoveSpeed");
    if (engine::Animator* a = animator.Get()) a->SetFloat(kMoveSpeed, moveSpeed);
}

// ---- VillagePlayer -----------------------------------------------------------------------------

void VillagePlayer::Awake() {
    characterAnimatorController = gameObject()->GetComponent<CharacterAnimatorController>();
    topDownMovement = gameObject()->GetComponent<TopDownMovement>();
}

void VillagePlayer::Start() {
    // Each link of the chain may be unset; the renderers then keep the material they already have.
    if (!levelSettings || !levelSettings->CurrentSkin || !levelSettings->CurrentSkin->skinM) return;
    for (const auto& ref : skinnedMeshRenderers)
        if (engine::MeshRenderer* renderer = ref.Get()) renderer->SetSharedMaterial(levelSettings->CurrentSkin->skinM);
}

void VillagePlayer::Update() {
    CharacterAnimatorController* animation = characterAnimatorController.Get();
    const TopDownMovement* movement = topDownMovement.Get();
    // The animation speed is the length of the stick vector, independent of moveSpeed and of what
    // the controller managed to cover.
    if (animation && movement) animation->UpdateMoveState(glm::length(movement->JoystickDirection()));
}

VillagePlayer* FindVillagePlayer(const engine::Collider& other) {
    engine::GameObject* object = other.gameObject();
    return object ? object->GetComponent<VillagePlayer>() : nullptr;
}

// ---- InteractableZone --------------------------------------------------------------------------

void InteractableZone::OnTriggerEnter(engine::Collider& other) {
    if (VillagePlayer* player = FindVillagePlayer(other)) StartInteract(*player);
}

void InteractableZone::OnTriggerExit(engine::Collider& other) {
    if (VillagePlayer* player = FindVillagePlayer(other)) StopInteract(*player);
}

// ---- CameraFollow ------------------------------------------------------------------------------

void CameraFollow::Awake() { defaultZoom = Zoom; }

// Puts the camera in place at once, so that the scene does not open with a glide from wherever it
// was positioned.
void CameraFollow::Start() { ForceFollow(); }

void CameraFollow::ForceFollow() {
    if (engine::GameObject* t = target.Get()) transform().SetPosition(t->transform().Position() + offset);
}

void CameraFollow::LateUpdate() {
    engine::GameObject* t = target.Get();
    if (!t) return;
    // Zoom scales the whole offset, keeping the viewing direction: (0, 12, -10) at 0.5 becomes (0,
    // 6, -5), so a smaller value is closer.
    const glm::vec3 desired = t->transform().Position() + offset * Zoom;
    const glm::vec3 current = transform().Position();
    // Each frame covers a share of the remaining distance: smooth 4 at 0.02 s gives 8 percent. The
    // clamp stops a long frame from overshooting, as 0.5 s would otherwise give a factor of 2.
    transform().SetPosition(current + (desired - current) * std::clamp(smooth * engine::Time::DeltaTime(), 0.0f, 1.0f));
}

void CameraFollow::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["zoom"] = Zoom;
    out["defaultZoom"] = defaultZoom;
    out["offset"] = Vec(offset);
}

// ---- CameraZoomTrigger -------------------------------------------------------------------------

void CameraZoomTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!FindVillagePlayer(other)) return;
    // Only the factor changes here; LateUpdate makes the camera glide to the new distance.
    if (CameraFollow* follow = camera.Get()) follow->Zoom = zoom;
}

void CameraZoomTrigger::OnTriggerExit(engine::Collider& other) {
    if (!FindVillagePlayer(other)) return;
    // Goes back to the value recorded in CameraFollow's Awake, not to the zoom that was set before
    // entering.
    if (CameraFollow* follow = camera.Get()) follow->Zoom = follow->DefaultZoom();
}

}  // namespace game
