/*
 * Runs the consent question from the GDPRInitialisation event to the answer handed to the facade.
 * Initialize either answers at once or shows the panel; the panel's events then drive
 * activeButton, and accepting ends in the same GDPRAnswered as the direct answers.
 */
#include "sdk/consent/LMGDPR.h"

#include "sdk/consent/LMTrackingAutorization.h"

namespace sdk {

namespace {
const char* YesNo(bool value) { return value ? "True" : "False"; }
}  // namespace

void LMGDPR::InitializeCallbacks() {
    subscriptions.Add(LMTrackingAutorization::GDPRInitialisation, [this] {
        Log("Start Initializing...");
        Initialize();
    });
    // The panel's events die with the panel (a child of this object): they are not facade
    // subscriptions, and their handlers reach the module through a weak handle.
    if (ConsentPanel* panel = Panel()) {
        engine::Ref<LMGDPR> self(this);
        panel->OnBoxToggled.Add([self](bool isOn) {
            if (LMGDPR* gdpr = self.Get()) gdpr->CheckToggle(isOn);
        });
        panel->OnAccept.Add([self] {
            if (LMGDPR* gdpr = self.Get()) gdpr->OnAcceptPressed();
        });
    }
}

ConsentPanel* LMGDPR::Panel() const {
    engine::GameObject* panel = GPDR.Get();
    return panel ? panel->GetComponent<ConsentPanel>() : nullptr;
}

bool LMGDPR::IsPanelShown() const {
    engine::GameObject* panel = GPDR.Get();
    return panel && panel->ActiveInHierarchy();
}

void LMGDPR::Initialize() {
    if (isInit) {
        LogWarning("Already initialized");
        return;
    }
    // Static, so it covers every instance in the process until ResetProcessState; a second call
    // only logs.
    isInit = true;
    // Both stored flags are needed: answered without consent falls through to the location check
    // and can show the panel again.
    if (LMTrackingAutorization::isGDPRAlreadyAnswered && LMTrackingAutorization::isGDPRCompliant) {
        Log(std::string("GDPR already responded - Accepted : ") + YesNo(LMTrackingAutorization::isGDPRCompliant));
        GDPRAnswered(true);
    } else if (LocalisationUtils::IsGDPRApplied(LMTrackingAutorization::location)) {
        ShowPanel();
    } else {
        Log("No need for GDPR");
        GDPRAnswered(true);
    }
}

void LMGDPR::ShowPanel() {
    ConsentPanel* panel = Panel();
    if (!panel) {
        LogError("The consent panel is missing from the scene; the consent question cannot be asked.");
        return;
    }
    // Counted afresh from the model, since CheckToggle only adds and subtracts: with two boxes
    // ticked already, the next tick takes it to 3 and enables accept.
    activeButton = panel->TickedCount();
    panel->SetAcceptInteractable(activeButton == ConsentPanel::BoxCount);
    GPDR->SetActive(true);
}

void LMGDPR::CheckToggle(bool isOn) {
    // Correct only when called once per real change, as OnBoxToggled does; the clamp keeps the
    // count within 0..3.
    activeButton += isOn ? 1 : -1;
    if (activeButton < 0) activeButton = 0;
    if (activeButton > ConsentPanel::BoxCount) activeButton = ConsentPanel::BoxCount;
    if (ConsentPanel* panel = Panel()) panel->SetAcceptInteractable(activeButton == ConsentPanel::BoxCount);
}

void LMGDPR::OnAcceptPressed() {
    if (activeButton != ConsentPanel::BoxCount || !IsPanelShown()) return;
    // Hidden before answering, so a second press fails the IsPanelShown check and does not answer
    // twice.
    GPDR->SetActive(false);
    GDPRAnswered(true);
}

void LMGDPR::GDPRAnswered(bool answer) {
    if (answer) {
        Log("Initialization Completed !");
    } else {
        LogError("Initialization Failed !");
    }
    // Sets the flags and notifies the family; the lines after it log the flags as they stand then.
    LMTrackingAutorization::GDPRInitialized(answer);
    Log("Result : ");
    Log(std::string("   - Is GDPR Compliant ? : ") + YesNo(LMTrackingAutorization::isGDPRCompliant));
    Log(std::string("   - Is COPPA Compliant ? : ") + YesNo(LMTrackingAutorization::isCOPPACompliant));
    Log(std::string("   - Is CCPA Compliant ? : ") + YesNo(LMTrackingAutorization::isCCPACompliant));
}

}  // namespace sdk
