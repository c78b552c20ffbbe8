/*
 * Runs a repeating offer as a chain of routines: WaitForNextOffer shows the button and starts
 * Countdown, and either an expired Countdown or a granted Reward hides it and starts the wait
 * again. The routine handles let one path cancel the other, so a single wait is pending at a time.
 * RwDestroyFlyingEnabled picks the button and ring through ActiveButton and ActiveRing.
 * FlyingDestroyButton knows nothing of this cycle: being enabled and disabled is all that drives
 * its animation.
 */
#include "game/screens/DestroyBlocksRewardDisplay.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/liveops/ABTestVariables.h"
#include "game/liveops/AdsManager.h"
#include "game/mining/BlocksGroup.h"
#include "game/mining/LevelManager.h"
#include "game/mining/Pickups.h"

namespace game {

// ==== DestroyBlocksRewardDisplay =================================================================

void DestroyBlocksRewardDisplay::Start() {
    LevelManager* level = LevelManager::Instance();
    // Broken blocks are counted through the group that is current at this moment; without a level
    // or a group nothing is counted, and the wait below stays at its block condition if blockDelay
    // is above 0.
    if (BlocksGroup* group = level ? level->CurrentBlocksGroup() : nullptr)
        group->OnBlockChanged.Add(this, &DestroyBlocksRewardDisplay::OnBlockChanged);
    // Both buttons start hidden, so the one the switch does not choose never shows.
    for (engine::Button* b : {button.Get(), flyingButton.Get()})
        if (b) b->gameObject()->SetActive(false);
    showDelayRoutine = StartRoutine(WaitForNextOffer());
}

engine::Button* DestroyBlocksRewardDisplay::ActiveButton() const {
    return ABTestVariables::RwDestroyFlyingEnabled ? flyingButton.Get() : button.Get();
}

engine::Image* DestroyBlocksRewardDisplay::ActiveRing() const {
    return ABTestVariables::RwDestroyFlyingEnabled ? flyingImage.Get() : fillImage.Get();
}

engine::Routine DestroyBlocksRewardDisplay::WaitForNextOffer() {
    // The two conditions run one after the other, but blocks broken during the delay count too.
    // With 40 s and 3 blocks, three blocks broken by second 20 give an offer at second 40; with
    // only one broken by then, it waits for two more.
    co_await engine::WaitSeconds{static_cast<double>(secondsDelay)};
    co_await engine::WaitUntil{[this] { return brokenBlocks >= blockDelay; }};
    // Reset as the offer appears, not as it ends, so blocks broken while it is on show count
    // towards the next one.
    brokenBlocks = 0;
    buttonScaleTweener.Stop();
    engine::Button* shown = ActiveButton();
    if (!shown) {
        engine::Log::Warning("DestroyBlocksRewardDisplay: no offer button for this presentation.");
        // The cycle ends here, because the next wait is started from Countdown or Reward, and
        // neither follows.
        co_return;
    }
    engine::Transform* t = &shown->transform();
    if (ABTestVariables::RwDestroyFlyingEnabled) {
        // The winged button is put away inactive when an offer ends, so enabling it here starts
        // its flapping and its flight afresh.
        t->SetLocalScale(glm::vec3(1.0f));
        shown->gameObject()->SetActive(true);
        shown->interactable = true;
    } else {
        // Clicks are refused until the pop-in is complete; the callback below turns them on.
        shown->interactable = false;
        shown->gameObject()->SetActive(true);
        engine::Ref<engine::Button> ref(shown);
        buttonScaleTweener = engine::tween::FromTo([t](glm::vec3 s) { t->SetLocalScale(s); }, glm::vec3(0.0f),
                                                   glm::vec3(1.0f), 0.35f)
                                 .SetEase(engine::Ease::OutBack)
                                 .SetLink(shown)
                                 .SetOnComplete([ref] {
                                     if (engine::Button* b = ref.Get()) b->interactable = true;
                                 });
    }
    offered_ = true;
    hideDelayRoutine = StartRoutine(Countdown());
}

engine::Routine DestroyBlocksRewardDisplay::Countdown() {
    // timer is the share of the offer still left, from 1 down to 0, and doubles as the ring's
    // fill. With hideDelay 5 and frames of 0.02 s each frame takes off 0.004, which makes about
    // 250 frames.
    timer = 1.0f;
    if (engine::Image* ring = ActiveRing()) ring->SetFillAmount(1.0f);
    for (;;) {
        co_await engine::NextFrame{};
        // A hideDelay of zero or less counts as one second, which also keeps the division valid.
        timer -= engine::Time::DeltaTime() / static_cast<float>(hideDelay > 0 ? hideDelay : 1);
        if (timer > 0.0f) {
            if (engine::Image* ring = ActiveRing()) ring->SetFillAmount(timer);
            continue;
        }
        HideOffer();
        RestartWait();
        co_return;
    }
}

void DestroyBlocksRewardDisplay::RestartWait() {
    // Stopping the old wait first keeps two of them from running side by side and showing two
    // offers from one count.
    StopRoutine(showDelayRoutine);
    showDelayRoutine = StartRoutine(WaitForNextOffer());
}

void DestroyBlocksRewardDisplay::HideOffer() {
    offered_ = false;
    buttonScaleTweener.Stop();
    engine::Button* shown = ActiveButton();
    if (!shown) return;
    engine::Transform* t = &shown->transform();
    engine::Ref<engine::Button> ref(shown);
    // Kept by value so that the end of the shrink treats the button by the presentation it was
    // hidden under.
    const bool winged = ABTestVariables::RwDestroyFlyingEnabled;
    // The shrink starts from the current scale, so an offer taken or expired during the pop-in
    // does not jump to full size first.
    buttonScaleTweener = engine::tween::To([t] { return t->LocalScale(); }, [t](glm::vec3 s) { t->SetLocalScale(s); },
                                           glm::vec3(0.0f), 0.3f)
                             .SetLink(shown)
                             .SetOnComplete([ref, winged] {
                                 engine::Button* b = ref.Get();
                                 if (!b) return;
                                 b->interactable = false;
                                 // The plain button stays active at scale zero and merely stops
                                 // taking clicks; the winged one is switched off so that its
                                 // OnDisable ends the flapping and the flight.
                                 if (winged) b->gameObject()->SetActive(false);
                             });
}

void DestroyBlocksRewardDisplay::DestroyBlocks() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) {
        engine::Log::Error("DestroyBlocksRewardDisplay: no ads manager; the TNT offer cannot be taken.");
        return;
    }
    // The ad finishes later, perhaps after this display is gone, so the callback goes through a
    // handle and then does nothing.
    engine::Ref<DestroyBlocksRewardDisplay> self(this);
    ads->ShowRewardAd(
        [self] {
            if (DestroyBlocksRewardDisplay* display = self.Get()) display->Reward();
        },
        AdPlacement::Tnt);
}

void DestroyBlocksRewardDisplay::Reward() {
    // The countdown has to stop first: left running, it would hide the offer a second time and
    // restart the wait from zero.
    StopRoutine(hideDelayRoutine);
    if (Tnt* charge = tnt.Get()) {
        charge->Activate();
    } else {
        engine::Log::Error("DestroyBlocksRewardDisplay: no TNT is set; the reward breaks nothing.");
    }
    HideOffer();
    RestartWait();
}

void DestroyBlocksRewardDisplay::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["offered"] = offered_;
    out["brokenBlocks"] = brokenBlocks;
    out["timer"] = timer;
    out["flying"] = ABTestVariables::RwDestroyFlyingEnabled;
}

// ==== FlyingDestroyButton ========================================================================

void FlyingDestroyButton::OnEnable() {
    wingsAnimation.Stop();
    engine::Sequence flap = engine::tween::NewSequence();
    auto wing = [this](engine::GameObject* w, float angle) {
        engine::Transform* t = &w->transform();
        return engine::tween::FromTo([t](glm::vec3 e) { t->SetLocalEulerAngles(e); }, glm::vec3(0.0f),
                                     glm::vec3(0.0f, 0.0f, angle), wingsAnimationDuration)
            .SetLink(w);
    };
    // Append puts the left wing at time 0 and Insert puts the right one there too, so both beat
    // together with mirrored angles. With Yoyo and 0.5 s each way, a full beat takes one second.
    if (engine::GameObject* left = leftWing.Get()) flap.Append(wing(left, wingsRotateAngle));
    if (engine::GameObject* right = rightWing.Get()) flap.Insert(0.0f, wing(right, -wingsRotateAngle));
    wingsAnimation = flap.SetLoops(-1, engine::LoopType::Yoyo).SetLink(gameObject());
    StartFlight();
}

void FlyingDestroyButton::StartFlight() {
    // The running flight stops before points_ is refilled, since Path was given a span over that
    // same vector.
    moveTweener.Stop();
    points_.clear();
    for (const auto& ref : pathPoints)
        if (const engine::GameObject* p = ref.Get()) points_.push_back(p->transform().LocalPosition());
    // Without a usable point the button stays where it is and only flaps.
    if (points_.empty()) return;
    engine::Transform* t = &transform();
    t->SetLocalPosition(points_.front());
    // Linear easing keeps an even pace. At the defaults an offer of 5 s shows about an eighth of
    // the 40 s flight, and the next enabling begins again at the first point.
    moveTweener = engine::tween::Path([t] { return t->LocalPosition(); }, [t](glm::vec3 p) { t->SetLocalPosition(p); },
                                      std::span<const glm::vec3>(points_), flightDuration, 10)
                      .SetEase(engine::Ease::Linear)
                      .SetLink(gameObject());
}

void FlyingDestroyButton::OnDisable() {
    moveTweener.Stop();
    wingsAnimation.Stop();
}

}  // namespace game
