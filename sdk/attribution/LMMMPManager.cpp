/*
 * Raises the attribution start event and logs it through its own subscription to that same event.
 */
#include "sdk/attribution/LMMMPManager.h"

#include "sdk/attribution/LMMMP.h"

namespace sdk {

void LMMMPManager::InitializeCallbacks() {
    subscriptions.Add(LMMMP::Initialisation, [this] { Log("Initialization started"); });
}

void LMMMPManager::Initialize() { LMMMP::Init(); }

}  // namespace sdk
