// sdk/modules/SdkModules.h — how the app brings the publisher SDK into its scenes.
//
//   RegisterSdkPrefabs()  registers the module prefabs (once per process is enough; repeating is
//                         harmless): "LMTrackingAutorizationManager", "LMSystemATT", "LMGDPR"
//                         (with its consent panel), "LMRemoteConfigManager", "LMCorvaneRC",
//                         "LMAnalyticsManager", "LMCloudAnalytics", "LMGameEvents",
//                         "LMAPIManager", "LMMMPManager", "LMAttribution", "LMDebugConsole"
//   PlaceSdkModules()     instantiates the module prefabs, in family order (plus the log console
//                         when LMDebugSettings asks for it), under one persistent root
//                         "LumoraSDK"; called by the InitScene builder. The modules wake at once,
//                         during the build. Placing them again makes duplicates that remove
//                         themselves. Families built elsewhere in sdk/ add theirs with
//                         AddSdkModulePrefab.
//   ResetSdkProcessState() forgets every facade's listeners, tables and flags and every module's
//                         once-per-process guard (tests run several engines in one process).
#pragma once

#include <string>
#include <vector>

namespace sdk {

void RegisterSdkPrefabs();
void PlaceSdkModules();

// Appends a module prefab to the list PlaceSdkModules places (a name already listed is ignored).
void AddSdkModulePrefab(std::string prefabName);
const std::vector<std::string>& SdkModulePrefabs();

void ResetSdkProcessState();

}  // namespace sdk
