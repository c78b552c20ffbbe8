/*
 * Moves a camera rig along the stack of blocks and fits the view to the screen's shape. Block
 * events from the current group start glides of the rig's own transform, while a change of mount
 * re-parents the camera and eases its local offset to zero, so the two tweens write different
 * transforms. A follow routine can instead pull the rig toward a target's height frame by frame.
 * Separately, a per-frame component recomputes the camera's size or angle from values captured at
 * its start, and two small components fit anchors to the safe area once.
 */
#include "game/mining/CameraController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/common.hpp>

#include "engine/core/Engine.h"
#include "engine/core/FrameCaches.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "framework/helpers/TweenExtensions.h"
#include "game/mining/Block.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/LevelManager.h"

namespace game {

namespace {

constexpr float kMountSeconds = 0.35f;

// Null without a level manager or while no level is loaded, so callers test the result.
BlocksGroup* CurrentGroup() {
    LevelManager* level = LevelManager::Instance();
    return level ? level->CurrentBlocksGroup() : nullptr;
}

// Anchors are fractions of the screen: a safe rectangle of 1080×1800 at (0, 0) on a 1080×1920
// screen gives (0, 0) to (1, 0.9375).
void FitToSafeArea(engine::GameObject& object) {
    engine::RectTransform* rect = object.GetComponent<engine::RectTransform>();
    if (!rect) return;
    const engine::Rect safe = engine::Screen::SafeArea();
    const glm::vec2 screen(engine::Screen::Size());
    rect->SetAnchors(glm::vec2(safe.x / screen.x, safe.y / screen.y),
                     glm::vec2((safe.x + safe.width) / screen.x, (safe.y + safe.height) / screen.y));
}

}  // namespace

// ==== CameraController ===========================================================================

engine::Camera* CameraController::Camera() const { return camera.Get(); }

// The group is looked up once, so it must exist by now; the level manager creates it in its Awake.
// The first position is set directly, without a glide.
void CameraController::Start() {
    if (BlocksGroup* group = CurrentGroup()) {
        group->OnBlockChanged.Add(this, &CameraController::UpdateHeightByCurrentBlock);
        group->OnBlocksEnded.Add(this, &CameraController::UpdateHeightByFinishBlock);
        if (const Block* block = group->CurrentBlock()) transform().SetPosition(block->transform().Position());
    }
}

void CameraController::OnDestroy() {
    framework::KillIfActiveOrPlaying(heightTweener_, false);
    framework::KillIfActiveOrPlaying(offsetSequence_, false);
}

// The old glide is stopped first, or two tweens would write the same position. The new one reads
// its start from the transform, so an interrupted glide carries on from where the rig is.
void CameraController::GlideTo(glm::vec3 position) {
    framework::KillIfActiveOrPlaying(heightTweener_, false);
    engine::Transform* t = &transform();
    heightTweener_ = engine::tween::To([t] { return t->Position(); }, [t](glm::vec3 p) { t->SetPosition(p); }, position,
                                       changePositionDuration)
                         .SetLink(this);
}

void CameraController::UpdateHeightByCurrentBlock() {
    BlocksGroup* group = CurrentGroup();
    if (const Block* block = group ? group->CurrentBlock() : nullptr) GlideTo(block->transform().Position());
}

void CameraController::UpdateHeightByFinishBlock() {
    BlocksGroup* group = CurrentGroup();
    if (const engine::GameObject* last = group ? group->LastBlock() : nullptr) GlideTo(last->transform().Position());
}

void CameraController::SetFinishOffset(bool force) { ChangeOffset(finishPoint.Get(), force); }

// Re-parenting comes first and keeps the world position, so what is left to travel shows up as the
// local offset. The running sequence is stopped even with `force`, as it would otherwise overwrite
// the snap on its next step.
void CameraController::ChangeOffset(engine::GameObject* newParent, bool force) {
    engine::Camera* cam = camera.Get();
    if (!cam || !newParent) return;
    engine::Transform* t = &cam->transform();
    cam->gameObject()->SetParent(newParent, true);
    framework::KillIfActiveOrPlaying(offsetSequence_, false);
    if (force) {
        t->SetLocalPosition(glm::vec3(0.0f));
        t->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        return;
    }
    // Join runs the turn alongside the move, so both end together after 0.35 s.
    offsetSequence_ = engine::tween::NewSequence()
                          .Append(engine::tween::To([t] { return t->LocalPosition(); },
                                                    [t](glm::vec3 p) { t->SetLocalPosition(p); }, glm::vec3(0.0f),
                                                    kMountSeconds))
                          .Join(engine::tween::To([t] { return t->LocalRotation(); },
                                                  [t](glm::quat q) { t->SetLocalRotation(q); },
                                                  glm::quat(1.0f, 0.0f, 0.0f, 0.0f), kMountSeconds));
    // Linked to the camera, not to this rig, because the lambdas hold a raw pointer to the
    // camera's transform.
    offsetSequence_.SetLink(cam);
}

void CameraController::FollowHeightByTarget(engine::GameObject* target) {
    StopFollow();
    follow_ = StartRoutine(Follow(engine::Ref<engine::GameObject>(target)));
}

void CameraController::StopFollow() {
    if (follow_) StopRoutine(follow_);
    follow_ = {};
}

// The handle stays set when Follow ends by itself because its target is gone, so the engine is
// asked as well.
bool CameraController::IsFollowing() const {
    return follow_ && engine::Engine::Exists() && engine::Engine::Current().IsRoutineRunning(follow_);
}

engine::Routine CameraController::Follow(engine::Ref<engine::GameObject> target) {
    while (engine::GameObject* followed = target.Get()) {
        // At 60 frames a second and a rate of 2, about 3% of the gap closes per frame. The clamp
        // keeps a frame longer than 0.5 s from overshooting the goal.
        const float t = std::clamp(followSmooth * engine::Time::DeltaTime(), 0.0f, 1.0f);
        const glm::vec3 goal(0.0f, followed->transform().Position().y, 0.0f);
        transform().SetPosition(glm::mix(transform().Position(), goal, t));
        co_await engine::NextFrame{};
    }
}

// ==== CameraConstantWidth ==========================================================================

float CameraConstantWidth::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
    // Half angles are converted through their tangents: 90° across at aspect 0.5 gives tan 45° /
    // 0.5 = 2, so about 126.9° vertically.
    constexpr float kDegToRad = 3.14159265358979f / 180.0f;
    const float hFovInRads = hFovInDeg * kDegToRad;
    const float vFovInRads = 2.0f * std::atan(std::tan(hFovInRads * 0.5f) / aspectRatio);
    return vFovInRads / kDegToRad;
}

void CameraConstantWidth::Start() {
    engine::Camera* cam = gameObject()->GetComponent<engine::Camera>();
    _camera = cam;
    if (!cam) return;
    _initialSize = cam->orthographicSize;
    _targetAspect = _defaultResolution.x / _defaultResolution.y;
    _initialFov = cam->fieldOfView;
    // The inverse aspect turns the same formula round, from vertical to horizontal: 60° at
    // 1080/1920 becomes about 36° across.
    _horizontalFov = CalcVerticalFov(_initialFov, 1.0f / _targetAspect);
}

void CameraConstantWidth::Update() {
    engine::Camera* cam = _camera.Get();
    if (!cam) return;
    const float aspect = cam->Aspect();
    // Written as a negation so that NaN is turned away along with zero and negatives, before the
    // divisions below.
    if (!(aspect > 0.0f)) return;
    if (cam->projection == engine::Projection::Orthographic) {
        // Height grows as the screen narrows: size 5 at aspect 0.45 becomes 5 × 0.5625 / 0.45 =
        // 6.25, and the half width stays 2.8125.
        const float constantWidthSize = _initialSize * (_targetAspect / aspect);
        cam->orthographicSize = glm::mix(constantWidthSize, _initialSize, _widthOrHeight);
    } else {
        // The screen's shape rarely changes: the angle worked out for the same width and aspect
        // (bit for bit) is the one kept.
        if (std::memcmp(&aspect, &fovAspect_, sizeof aspect) != 0 ||
            std::memcmp(&_horizontalFov, &fovWidth_, sizeof fovWidth_) != 0 || !engine::FrameCaches::Enabled()) {
            fov_ = CalcVerticalFov(_horizontalFov, aspect);
            fovAspect_ = aspect;
            fovWidth_ = _horizontalFov;
        }
        // The blend stays outside the kept result, so a change of _widthOrHeight shows at once.
        cam->fieldOfView = glm::mix(fov_, _initialFov, _widthOrHeight);
    }
}

// ==== Safe area ======================================================================================

void SafeArea::Awake() { FitToSafeArea(*gameObject()); }
void SafeAreaFilter::Awake() { FitToSafeArea(*gameObject()); }

}  // namespace game
