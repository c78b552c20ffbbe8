// sdk/consent/LMTrackingAutorization.h — the static facade of the tracking-authorisation
// (consent) family: the consent flags, the player's location and the family's events.
//
// Persisted in the key-value store: "isGdrpAnswered" (1 once the consent question was answered)
// and "hasGdprConsent" (1 when consent was given); a flag reads as set only when its key holds 1.
// The game's start-up waits for "isGdrpAnswered"; the mediation family starts on OnInitialized.
// Main thread only.
#pragma once

#include "engine/core/Event.h"
#include "sdk/consent/LocalisationUtils.h"

namespace sdk {

class LMTrackingAutorization {
public:
    static constexpr const char* GdprAnsweredKey = "isGdrpAnswered";
    static constexpr const char* GdprConsentKey = "hasGdprConsent";

    static inline bool isGDPRAlreadyAnswered = false;
    static inline bool isATTCompliant = false;
    static inline bool isGDPRCompliant = false;
    static inline bool isCCPACompliant = false;
    static inline bool isCOPPACompliant = false;
    // Whether data-protection consent rules apply to this player, as the mediation SDK reported
    // at its start (false until it has).
    static inline bool isGDPRApplied = false;
    static inline Location location;

    static inline engine::Event<> Initialisation;
    static inline engine::Event<> OnInitialized;
    static inline engine::Event<> ATTInitialisation;
    static inline engine::Event<> GDPRInitialisation;
    static inline engine::Event<bool> OnATTInitialized;
    static inline engine::Event<bool> OnGDPRInitialized;

    static bool HasFullConsent() { return isATTCompliant && isGDPRCompliant && isCCPACompliant && isCOPPACompliant; }

    // Reads the persisted flags, then raises Initialisation.
    static void Init();
    static void InitializeAtt();
    static void AttInitialized(bool answer);
    static void InitializeGDPR();
    // Persists the answer and sets the GDPR, CCPA and COPPA flags from it.
    static void GDPRInitialized(bool answer);
    static void Initialized();

    static void ClearConf();        // the five flags off
    static void ResetPersisted();   // both persisted integers 0

    // Flags, location and listeners back to process start (tests run several engines).
    static void ResetProcessState();
};

}  // namespace sdk
