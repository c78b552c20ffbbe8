// game/village/VillageMovement.h — the village character, its camera and the trigger zones it
// walks into.
//
// Contents
//   TopDownMovement           moves the character controller by the stick's two axes, turns it
//   CharacterAnimatorController  sets the animator's "MoveSpeed" (player and villagers)
//   VillagePlayer             the marker every village trigger looks for; wears the miners' skin
//   InteractableZone          base of the zones that act while the player stands inside
//   CameraFollow              follows the player at an offset scaled by Zoom
//   CameraZoomTrigger         a volume that changes the camera's Zoom while the player is inside
//   FindVillagePlayer         the VillagePlayer on a collider's object, or nullptr
//
// The stick is the engine's input axes "Horizontal" and "Vertical": the on-screen joystick, the
// arrow keys and WASD all publish them (engine/core/Input.h).
#pragma once

#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Animator;
class CharacterController;
class Collider;
class GameObject;
class MeshRenderer;
}  // namespace engine

namespace game {

class LevelSettings;

class TopDownMovement : public engine::Component {
public:
    float moveSpeed = 5.0f;   // world units per second at full deflection
    float rotateSpeed = 1.0f; // turns at most rotateSpeed × 100 degrees per second

    bool IsMoving() const;
    // (axis "Horizontal", 0, axis "Vertical"), read fresh on every access.
    glm::vec3 JoystickDirection() const;
    glm::vec3 MoveDirection() const { return moveDirection; }

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::CharacterController> characterController;
    glm::vec3 moveDirection{0.0f};
};

class CharacterAnimatorController : public engine::Component {
public:
    // Sets the animator's float "MoveSpeed"; nothing without an animator.
    void UpdateMoveState(float moveSpeed);
    engine::Animator* GetAnimator() const;

protected:
    void Awake() override;

private:
    engine::Ref<engine::Animator> animator;
};

class VillagePlayer : public engine::Component {
public:
    std::shared_ptr<LevelSettings> levelSettings;
    std::vector<engine::Ref<engine::MeshRenderer>> skinnedMeshRenderers;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Ref<CharacterAnimatorController> characterAnimatorController;
    engine::Ref<TopDownMovement> topDownMovement;
};

VillagePlayer* FindVillagePlayer(const engine::Collider& other);

class InteractableZone : public engine::Component {
public:
    virtual void StartInteract(VillagePlayer& player) = 0;
    virtual void StopInteract(VillagePlayer& player) = 0;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

class CameraFollow : public engine::Component {
public:
    float Zoom = 1.0f;
    glm::vec3 offset{0.0f, 12.0f, -10.0f};
    float smooth = 4.0f;
    engine::Ref<engine::GameObject> target;
    float DefaultZoom() const { return defaultZoom; }

    // Places the camera at target + offset at once (without the zoom).
    void ForceFollow();
    void ResetZoom() { Zoom = defaultZoom; }

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    float defaultZoom = 1.0f;
};

class CameraZoomTrigger : public engine::Component {
public:
    float zoom = 0.5f;
    engine::Ref<CameraFollow> camera;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

}  // namespace game
