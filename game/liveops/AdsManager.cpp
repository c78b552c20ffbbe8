/*
 * Decides when interstitials may appear and carries rewarded ads from request to callback. Two
 * real-time delays run side by side behind the shared flag cantShowInterstitial: the ordinary one
 * only lifts the block, the forced one lifts it and also asks for an ad. The status of an
 * interstitial or rewarded ad leads back to StartInterstitialDelay, which cancels both delays and
 * blocks again, so the cycle starts over.
 */
#include "game/liveops/AdsManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/liveops/ABTestVariables.h"
#include "game/mining/LevelManager.h"
#include "game/mining/MiningServices.h"
#include "platform/gameanalytics/GameAnalytics.h"
#include "sdk/mediation/LMMediation.h"
#include "sdk/mediation/LMMediationSdk.h"

namespace game {

namespace {

using platform::GAAdAction;
using platform::GAAdType;

// Held apart from the instance, so the lookup can be installed before a manager exists and
// outlives it.
AdsManager::PopupLookup& PopupLookupSlot() {
    static AdsManager::PopupLookup lookup;
    return lookup;
}

sdk::LMMediationSdk* Mediation() { return sdk::LMSingleton<sdk::LMMediationSdk>::Instance(); }

void SendAdEvent(GAAdAction action, GAAdType type, const std::string& placement) {
    platform::GameAnalytics::Current().AddAdEvent(action, type, AdsManager::kAdNetworkName, placement);
}

}  // namespace

engine::Ref<AdsManager> AdsManager::instance_;

AdsManager* AdsManager::Instance() { return instance_.Get(); }

void AdsManager::SetInterstitialAdPopupLookup(PopupLookup lookup) { PopupLookupSlot() = std::move(lookup); }

void AdsManager::Awake() {
    // A second manager destroys its own object and leaves instance_ pointing at the first.
    if (AdsManager* existing = instance_.Get(); existing && existing != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine::DontDestroyOnLoad(gameObject());
}

void AdsManager::Start() {
    StartInterstitialDelay();
    sdk::LMMediation::ShowBanner();
}

void AdsManager::ShowBanner() { sdk::LMMediation::ShowBanner(); }
void AdsManager::HideBanner() { sdk::LMMediation::HideBanner(); }

void AdsManager::Update() {
    // Without a mediation object the flag keeps its last value.
    if (sdk::LMMediationSdk* mediation = Mediation()) isRewardAdReady_ = mediation->IsRewardedAdReady();
}

// ---- Interstitial delays ---------------------------------------------------------------------

void AdsManager::StartInterstitialDelay() {
    // Both old timers go first; a leftover one could lift the block before the new delays have run
    // out.
    StopRoutine(interstitialDelayRoutine);
    StopRoutine(forceInterstitialDelayRoutine);
    cantShowInterstitial = true;
    // Read now: a remote answer that arrives later applies from the next restart.
    interstitialDelayRoutine = StartRoutine(InterstitialDelay(std::max(0, ABTestVariables::IntDelay)));
    // Negative settings become 0. With delays of 60 and 90, ShowInterstitial gets past the block
    // from 60 s on, and at 90 s the routine calls it itself.
    forceInterstitialDelayRoutine = StartRoutine(ForceInterstitialDelay(std::max(0, ABTestVariables::IntForceDelay)));
}

engine::Routine AdsManager::InterstitialDelay(double seconds) {
    co_await engine::WaitRealSeconds{seconds};
    cantShowInterstitial = false;
}

engine::Routine AdsManager::ForceInterstitialDelay(double seconds) {
    co_await engine::WaitRealSeconds{seconds};
    // The pause is looked at only once the time is up: the clock runs on during it, and the ad
    // follows when it is lifted.
    co_await engine::WaitUntil{[this] { return !interstitialDelayPaused; }};
    // The ordinary delay may be longer, or stopped by ShowRewardAd, so the block is lifted here
    // too. The request is made once; if it is declined, the block stays lifted for the next
    // caller.
    cantShowInterstitial = false;
    ShowInterstitial();
}

void AdsManager::ShowInterstitial() {
    if (cantShowInterstitial) return;
    // Having no level manager does not hold the ad back.
    if (LevelManager* level = LevelManager::Instance(); level && level->CurrentLevelType == LevelType::Bonus) return;
    if (!TutorialComplete()) return;
    sdk::LMMediationSdk* mediation = Mediation();
    if (!mediation || !mediation->IsInterstitialReady()) return;
    // One notice at a time: a merge during the countdown does not ask for a second ad.
    if (engine::Engine::Current().IsRoutineRunning(noticeRoutine_)) return;
    // The popup stays up through the countdown until OnInterstitialStatus takes it down.
    SetPopupActive(true);
    noticeRoutine_ = StartRoutine(ShowInterstitialAfterNotice());
}

engine::Routine AdsManager::ShowInterstitialAfterNotice() {
    co_await engine::WaitRealSeconds{kInterstitialNoticeSeconds};
    // The answer may come after this manager is gone; the Ref then yields null and the status is
    // dropped.
    engine::Ref<AdsManager> self = this;
    sdk::LMMediation::ShowInterstial(
        [self](const std::string& status, const std::string&, std::int32_t) {
            if (AdsManager* manager = self.Get()) manager->OnInterstitialStatus(status);
        },
        kInterstitialPlacement, "", 0);
}

void AdsManager::OnInterstitialStatus(const std::string& status) {
    SetPopupActive(false);
    // Any status other than "success" is reported as a failed show.
    SendAdEvent(status == "success" ? GAAdAction::Show : GAAdAction::FailedShow, GAAdType::Interstitial, kInterstitialPlacement);
    StartInterstitialDelay();
}

void AdsManager::SetPopupActive(bool active) {
    LevelManager* level = LevelManager::Instance();
    const PopupLookup& lookup = PopupLookupSlot();
    // Without a level or a lookup the notice stays invisible, but the ad still goes ahead.
    if (!level || !lookup) return;
    if (engine::GameObject* popup = lookup(*level)) popup->SetActive(active);
}

// ---- Rewarded --------------------------------------------------------------------------------

void AdsManager::ShowRewardAd(Callback onComplete, const std::string& placement, Callback onSkipped) {
    // If stopped before its end, the block stays until the forced delay ends or, after the answer,
    // the restarted delays do.
    StopRoutine(interstitialDelayRoutine);  // the forced delay keeps running
    // Stored before the request, so an answer that comes during the call already finds them.
    rewardAction = std::move(onComplete);
    rewardSkippedAction = std::move(onSkipped);
    rewardPlacement = placement;
    SendAdEvent(GAAdAction::Show, GAAdType::RewardedVideo, placement);
    engine::Ref<AdsManager> self = this;
    sdk::LMMediation::ShowRewarded(
        [self](const std::string& status, const std::string&, std::int32_t) {
            if (AdsManager* manager = self.Get()) manager->OnRewardStatus(status);
        },
        placement, "", 0);
}

void AdsManager::OnRewardStatus(const std::string& status) {
    if (status == "success") {
        Run(rewardAction);
        SendAdEvent(GAAdAction::RewardReceived, GAAdType::RewardedVideo, rewardPlacement);
    } else if (status == "fail") {
        Run(rewardSkippedAction);
        SendAdEvent(GAAdAction::FailedShow, GAAdType::RewardedVideo, rewardPlacement);
    }
    StartInterstitialDelay();  // a rewarded ad pushes the next interstitial back by the full delays
}

void AdsManager::Run(Callback& callback) {
    // Taken first: the callback may ask for the next rewarded ad, which stores new ones.
    Callback run = std::exchange(callback, nullptr);
    if (!run) return;
    // A standard exception from the callback ends here, so OnRewardStatus still sends its event
    // and restarts the delays.
    try {
        run();
    } catch (const std::exception& ex) {
        engine::Log::Errorf("AdsManager: a reward callback failed: {}", ex.what());
    }
}

void AdsManager::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["isRewardAdReady"] = isRewardAdReady_;
    out["cantShowInterstitial"] = cantShowInterstitial;
    out["interstitialDelayPaused"] = interstitialDelayPaused;
    out["rewardPending"] = IsRewardPending();
    out["rewardPlacement"] = rewardPlacement;
}

}  // namespace game
