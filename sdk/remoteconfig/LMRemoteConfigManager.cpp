/*
 * Raises the facade's initialisation event on start, and subscribes to that same event to log it.
 */
#include "sdk/remoteconfig/LMRemoteConfigManager.h"

#include "sdk/remoteconfig/LMRemoteConfig.h"

namespace sdk {

void LMRemoteConfigManager::InitializeCallbacks() {
    subscriptions.Add(LMRemoteConfig::Initialisation, [this] { Log("Initialization started"); });
}

void LMRemoteConfigManager::Initialize() { LMRemoteConfig::Init(); }

}  // namespace sdk
