/*
 * Answers the tracking-permission step with true as soon as ATTInitialisation is raised; the
 * static isInit makes a second call log a warning and send no second answer.
 */
#include "sdk/consent/LMSystemATT.h"

#include "sdk/consent/LMTrackingAutorization.h"

namespace sdk {

void LMSystemATT::InitializeCallbacks() {
    subscriptions.Add(LMTrackingAutorization::ATTInitialisation, [this] {
        Log("Start Initializing");
        Initialize();
    });
}

void LMSystemATT::Initialize() {
    if (isInit) {
        LogWarning("Already initialized");
        return;
    }
    isInit = true;
    Log("Current platform : Android - No need for ATT");
    Log("Initialization Completed !");
    LMTrackingAutorization::AttInitialized(true);
}

}  // namespace sdk
