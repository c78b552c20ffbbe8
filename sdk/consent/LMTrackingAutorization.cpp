/*
 * Raises the events that carry the consent flow from step to step, and records each answer before
 * raising so that listeners read current flags. The order of the steps lies with the listeners,
 * not here.
 */
#include "sdk/consent/LMTrackingAutorization.h"

#include "engine/store/KeyValueStore.h"

namespace sdk {

namespace {
// A missing key and a value other than 1, such as 0 or 2, both read as false.
bool ReadFlag(const char* key) {
    const engine::KeyValueStore& store = engine::KeyValueStore::Current();
    return store.HasKey(key) && store.GetInt(key, 0) == 1;
}
}  // namespace

void LMTrackingAutorization::Init() {
    // Read before the raise because the consent step decides from these two flags.
    isGDPRAlreadyAnswered = ReadFlag(GdprAnsweredKey);
    isGDPRCompliant = ReadFlag(GdprConsentKey);
    Initialisation.Raise();
}

void LMTrackingAutorization::InitializeAtt() { ATTInitialisation.Raise(); }

void LMTrackingAutorization::AttInitialized(bool answer) {
    isATTCompliant = answer;
    OnATTInitialized.Raise(answer);
}

void LMTrackingAutorization::InitializeGDPR() { GDPRInitialisation.Raise(); }

void LMTrackingAutorization::GDPRInitialized(bool answer) {
    engine::KeyValueStore& store = engine::KeyValueStore::Current();
    store.SetInt(GdprAnsweredKey, 1);
    store.SetInt(GdprConsentKey, answer ? 1 : 0);
    // isGDPRAlreadyAnswered is not touched here: it keeps what Init read from the store.
    isGDPRCompliant = answer;
    isCCPACompliant = answer;
    isCOPPACompliant = answer;
    OnGDPRInitialized.Raise(answer);
}

void LMTrackingAutorization::Initialized() { OnInitialized.Raise(); }

void LMTrackingAutorization::ClearConf() {
    isGDPRAlreadyAnswered = false;
    isATTCompliant = false;
    isGDPRCompliant = false;
    isCCPACompliant = false;
    isCOPPACompliant = false;
}

void LMTrackingAutorization::ResetPersisted() {
    // Only the store changes; the flags in memory stay as they are.
    engine::KeyValueStore& store = engine::KeyValueStore::Current();
    store.SetInt(GdprAnsweredKey, 0);
    store.SetInt(GdprConsentKey, 0);
}

void LMTrackingAutorization::ResetProcessState() {
    ClearConf();
    isGDPRApplied = false;
    location = Location{};
    Initialisation.Clear();
    OnInitialized.Clear();
    ATTInitialisation.Clear();
    GDPRInitialisation.Clear();
    OnATTInitialized.Clear();
    OnGDPRInitialized.Clear();
}

}  // namespace sdk
