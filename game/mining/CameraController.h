// game/mining/CameraController.h — the mining level's camera rig and its screen-shape helpers.
//
// Contents: CameraController, CameraConstantWidth, SafeArea, SafeAreaFilter.
//
// The rig travels with the stack: it glides to each new current block (1 s), to the finish point
// when the blocks are gone, follows a target's height during the boss finish (drifting toward the
// stack's vertical axis through the origin), and can move the camera itself onto another mount
// (the finish view) in 0.35 s. CameraConstantWidth keeps the horizontal extent of the view of the
// 1080×1920 reference on every screen shape, so the row of slots always fits the width.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace game {

class CameraController final : public engine::Component {
public:
    float changePositionDuration = 1.0f;  // seconds of a glide to a block
    float followSmooth = 2.0f;            // follow rate while tracking a target
    engine::Ref<engine::GameObject> finishPoint;  // the camera's mount for the finish
    engine::Ref<engine::Camera> camera;

    engine::Camera* Camera() const;

    // Tracks `target`'s height every frame until it is gone or StopFollow() (one target at a time).
    void FollowHeightByTarget(engine::GameObject* target);
    // Stops tracking; the rig stays where tracking left it.
    void StopFollow();
    bool IsFollowing() const;
    void SetFinishOffset(bool force);
    void UpdateHeightByCurrentBlock();
    void UpdateHeightByFinishBlock();
    // Moves the camera under `newParent` keeping its place in the world, then onto the mount:
    // at once with `force`, else in 0.35 s.
    void ChangeOffset(engine::GameObject* newParent, bool force);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void GlideTo(glm::vec3 position);
    engine::Routine Follow(engine::Ref<engine::GameObject> target);

    engine::Sequence offsetSequence_;
    engine::Tween heightTweener_;
    engine::RoutineHandle follow_;
};

class CameraConstantWidth final : public engine::Component {
public:
    glm::vec2 _defaultResolution{1080.0f, 1920.0f};
    float _widthOrHeight = 0.0f;  // 0 keeps the reference width, 1 the editor's height

    // The vertical field of view (degrees) that shows `hFovInDeg` across at `aspectRatio`.
    static float CalcVerticalFov(float hFovInDeg, float aspectRatio);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Camera> _camera;
    float _initialSize = 5.0f;
    float _targetAspect = 1080.0f / 1920.0f;
    float _initialFov = 60.0f;
    float _horizontalFov = 120.0f;
    // The vertical angle last worked out and what it was worked out from (an aspect is never 0).
    float fov_ = 0.0f, fovAspect_ = 0.0f, fovWidth_ = 0.0f;
};

// Fits a screen element's anchors to the device's safe area when it is created.
class SafeArea final : public engine::Component {
protected:
    void Awake() override;
};

// The same fit, for elements that also want it where SafeArea is skipped.
class SafeAreaFilter final : public engine::Component {
protected:
    void Awake() override;
};

}  // namespace game
