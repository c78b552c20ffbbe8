/*
 * Links the end of the consent flow to the start of the mediation family and logs the milestones.
 * The consent event leads to Initialize, which goes through the facade, whose start event comes
 * back here as a log line.
 */
#include "sdk/mediation/LMMediationManager.h"

#include "sdk/consent/LMTrackingAutorization.h"
#include "sdk/mediation/LMMediation.h"

namespace sdk {

void LMMediationManager::InitializeCallbacks() {
    subscriptions.Add(LMTrackingAutorization::OnInitialized, [this] { Initialize(); });
    subscriptions.Add(LMMediation::Initialisation, [this] { Log("Initialization started"); });
    subscriptions.Add(LMMediation::OnInterstitialAdRevenuePaidEvent,
                      [this](const std::string&, const LMadInfo&) { Log("Interstitial Impression validated"); });
    subscriptions.Add(LMMediation::OnRewardedAdRevenuePaidEvent,
                      [this](const std::string&, const LMadInfo&) { Log("Rewarded Impression validated"); });
    subscriptions.Add(LMMediation::OnBannerAdRevenuePaidEvent,
                      [this](const std::string&, const LMadInfo&) { Log("Banner Impression validated"); });
}

// Goes through the facade, not to a module directly, so that every Initialisation listener and the
// registered ads handler take part.
void LMMediationManager::Initialize() { LMMediation::Initialize(); }

}  // namespace sdk
