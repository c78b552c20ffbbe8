/*
 * Chains the consent steps, each answer starting the next one. OnStart raises the facade's
 * Initialisation, which comes back here as Initialize; then follow the ATT answer, the location
 * and the GDPR answer, after which Initialized is raised. A step that gives no answer stops the
 * chain there.
 */
#include "sdk/consent/LMTrackingAutorizationManager.h"

#include "sdk/consent/LMTrackingAutorization.h"

namespace sdk {

namespace {
const char* YesNo(bool value) { return value ? "True" : "False"; }
}  // namespace

void LMTrackingAutorizationManager::InitializeCallbacks() {
    subscriptions.Add(LMTrackingAutorization::Initialisation, [this] {
        Log("Initialization started");
        Initialize();
    });
    subscriptions.Add(LMTrackingAutorization::OnATTInitialized, [this](bool answer) { EndATT(answer); });
    subscriptions.Add(LMTrackingAutorization::OnGDPRInitialized, [this](bool answer) { EndGDPR(answer); });
}

void LMTrackingAutorizationManager::OnStart() { LMTrackingAutorization::Init(); }

void LMTrackingAutorizationManager::Initialize() {
    if (isInit) {
        LogWarning("Already initialized");
        return;
    }
    isInit = true;
    Log("Fetching localization...");
    LMTrackingAutorization::InitializeAtt();
}

void LMTrackingAutorizationManager::EndATT(bool) {
    // The look-up can answer after this module is gone; the handle then yields null and the answer
    // is dropped.
    engine::Ref<LMTrackingAutorizationManager> self(this);
    LocalisationUtils::GetLocalisationCode(geolocationClient_.Get(), [self](const Location& location) {
        if (LMTrackingAutorizationManager* manager = self.Get()) manager->OnLocation(location);
    });
}

void LMTrackingAutorizationManager::OnLocation(const Location& location) {
    // An empty code stands for a failed look-up; it is logged, and the flow still goes on.
    if (location.countryCode.empty()) {
        Log("Couldn't retrieve localisation code !");
    } else {
        Log("Localisation found : {" + location.countryCode + " ; " + location.region + "}");
    }
    // Stored before the raise: LMGDPR reads the facade's location to decide whether to show the
    // panel.
    LMTrackingAutorization::location = location;
    LMTrackingAutorization::InitializeGDPR();
}

void LMTrackingAutorizationManager::EndGDPR(bool) {
    if (LMTrackingAutorization::HasFullConsent()) {
        Log("Initialization succeded !");
    } else {
        Log(std::string("Initialization failed with current status :\n") + "\tATT Consent : " +
            YesNo(LMTrackingAutorization::isATTCompliant) + "\n\tGDPR Consent : " +
            YesNo(LMTrackingAutorization::isGDPRCompliant) + "\n\tCCPA Consent : " +
            YesNo(LMTrackingAutorization::isCCPACompliant) + "\n\tCOPPA Consent : " +
            YesNo(LMTrackingAutorization::isCOPPACompliant));
    }
    // Raised with or without full consent, so listeners have to read the flags themselves.
    LMTrackingAutorization::Initialized();
}

}  // namespace sdk
