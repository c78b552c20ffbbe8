/*
 * Joins the three mediation modules to the SDK: a prefab builder adds each module's component to
 * the object it is given, and the prefab's name is then put on the SDK's module list. Builder and
 * list are tied only by the string, so a rename has to change both.
 */
#include "sdk/mediation/MediationModules.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "sdk/mediation/LMBidderWithMediation.h"
#include "sdk/mediation/LMMediation.h"
#include "sdk/mediation/LMMediationManager.h"
#include "sdk/mediation/LMMediationSdk.h"
#include "sdk/modules/SdkModules.h"

namespace sdk {

void RegisterMediationPrefabs() {
    using engine::Engine;
    using engine::GameObject;
    Engine::RegisterPrefabBuilder("LMMediationManager", [](GameObject& p) { p.AddComponent<LMMediationManager>(); });
    Engine::RegisterPrefabBuilder("LMMediationSdk", [](GameObject& p) { p.AddComponent<LMMediationSdk>(); });
    Engine::RegisterPrefabBuilder("LMBidderWithMediation", [](GameObject& p) { p.AddComponent<LMBidderWithMediation>(); });
    AddSdkModulePrefab("LMMediationManager");
    AddSdkModulePrefab("LMMediationSdk");
    AddSdkModulePrefab("LMBidderWithMediation");
}

// The state reset here is static and outlives the module objects.
void ResetMediationProcessState() {
    LMMediation::ResetProcessState();
    LMMediationSdk::ResetProcessState();
    LMBidderWithMediation::ResetProcessState();
}

}  // namespace sdk
