// game/screens/DestroyBlocksRewardDisplay.h — the HUD's rewarded TNT offer.
//
// Contents: DestroyBlocksRewardDisplay (the offer cycle), FlyingDestroyButton (the winged
// variant's flapping and its flight along a curve).
//
// Cycle: wait at least `secondsDelay` of game time and until `blockDelay` blocks broke since the
// last offer; show the offer (the plain button popping in, or the winged button when the remote
// switch RwDestroyFlyingEnabled is on) for `hideDelay` seconds with a shrinking ring; a watched
// "tnt_reward" ad sets off the level's TNT (three blocks at once). Taken or expired, the wait
// starts again. The display lives on the HUD page: while that page is closed (the boss, a bonus
// level) its routines do not run, so no offer shows there.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/tween/TweenHandle.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

namespace game {

class Tnt;

class DestroyBlocksRewardDisplay final : public engine::Component {
public:
    // ---- Editor fields ----
    engine::Ref<Tnt> tnt;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::Button> flyingButton;
    engine::Ref<engine::Image> flyingImage;
    int secondsDelay = 40;
    int blockDelay = 3;
    int hideDelay = 5;

    // Bound to both offer buttons: a rewarded "tnt_reward" ad.
    void DestroyBlocks();

    bool IsOffered() const { return offered_; }
    int BrokenBlocks() const { return brokenBlocks; }
    void Inspect(nlohmann::json& out) const override;

protected:
    void Start() override;

private:
    void OnBlockChanged() { ++brokenBlocks; }
    engine::Routine WaitForNextOffer();
    engine::Routine Countdown();
    void RestartWait();
    void HideOffer();
    void Reward();
    engine::Button* ActiveButton() const;
    engine::Image* ActiveRing() const;

    uikit::OwnedTween<> buttonScaleTweener;
    engine::RoutineHandle hideDelayRoutine;
    engine::RoutineHandle showDelayRoutine;
    int brokenBlocks = 0;
    float timer = 0.0f;
    bool offered_ = false;
};

class FlyingDestroyButton final : public engine::Component {
public:
    // ---- Editor fields ----
    std::vector<engine::Ref<engine::GameObject>> pathPoints;  // their local positions
    engine::Ref<engine::GameObject> leftWing;
    engine::Ref<engine::GameObject> rightWing;
    float wingsRotateAngle = 50.0f;
    float wingsAnimationDuration = 0.5f;
    float flightDuration = 40.0f;

    bool IsFlying() const { return moveTweener.IsPlaying(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void StartFlight();
    uikit::OwnedTween<engine::Sequence> wingsAnimation;
    uikit::OwnedTween<> moveTweener;
    std::vector<glm::vec3> points_;
};

}  // namespace game
