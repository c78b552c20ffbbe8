/*
 * Registers a builder for each SDK module prefab, then instantiates the listed ones as children of
 * one persistent root. The list of names decides what is placed and in which order, while the
 * registered builders decide what each name consists of, so a module needs both. Families
 * elsewhere extend the list before placement. A separate reset clears the modules' static state
 * between engine runs, but leaves the builders and the list as they are.
 */
#include "sdk/modules/SdkModules.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "sdk/analytics/LMAPIManager.h"
#include "sdk/analytics/LMAnalytics.h"
#include "sdk/analytics/LMAnalyticsManager.h"
#include "sdk/analytics/LMCloudAnalytics.h"
#include "sdk/analytics/LMGameEvents.h"
#include "sdk/attribution/LMAttribution.h"
#include "sdk/attribution/LMMMP.h"
#include "sdk/attribution/LMMMPManager.h"
#include "sdk/consent/ConsentPanel.h"
#include "sdk/consent/ConsentPanelScreen.h"
#include "sdk/consent/LMGDPR.h"
#include "sdk/consent/LMSystemATT.h"
#include "sdk/consent/LMTrackingAutorization.h"
#include "sdk/consent/LMTrackingAutorizationManager.h"
#include "sdk/modules/LMDebugConsole.h"
#include "sdk/modules/LMDebugConsoleScreen.h"
#include "sdk/modules/SdkHttpClient.h"
#include "sdk/remoteconfig/LMCorvaneRC.h"
#include "sdk/remoteconfig/LMRemoteConfig.h"
#include "sdk/remoteconfig/LMRemoteConfigManager.h"

namespace sdk {

// rfind locates the last "::" and adding 2 steps over both colons; a name without a namespace
// comes back whole.
std::string ShortTypeName(const std::type_info& type) {
    const std::string& full = engine::TypeNameOf(type);
    const auto colons = full.rfind("::");
    return colons == std::string::npos ? full : full.substr(colons + 2);
}

// Characters are cast to unsigned char because std::isspace is undefined for negative values. A
// name of nothing but spaces becomes empty.
std::string TrimModuleName(std::string_view name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    return std::string(name);
}

namespace {

// Vector order is placement order. The list is mutable and lives for the process, so names added
// through AddSdkModulePrefab stay listed for every later placement, also after
// ResetSdkProcessState.
std::vector<std::string>& ModulePrefabs() {
    static std::vector<std::string> prefabs{"LMTrackingAutorizationManager", "LMSystemATT", "LMGDPR",
                                            "LMRemoteConfigManager", "LMCorvaneRC", "LMAnalyticsManager",
                                            "LMCloudAnalytics", "LMGameEvents", "LMAPIManager", "LMMMPManager",
                                            "LMAttribution"};
    return prefabs;
}

// Builds the consent panel as a child of the module's own prefab, so both are instantiated
// together, and hands the module a pointer to it for later display.
void BuildGdpr(engine::GameObject& prefab) {
    auto* gdpr = prefab.AddComponent<LMGDPR>();
    engine::GameObject* panel = engine::GameObject::Create("GDPR", &prefab);
    panel->SetActive(false);  // shown only when consent must be asked
    panel->AddComponent<ConsentPanel>();
    BuildConsentPanelScreen(*panel);
    gdpr->GPDR = panel;
}

}  // namespace

void RegisterSdkPrefabs() {
    using engine::Engine;
    using engine::GameObject;
    Engine::RegisterPrefabBuilder("LMTrackingAutorizationManager",
                                  [](GameObject& p) { p.AddComponent<LMTrackingAutorizationManager>(); });
    Engine::RegisterPrefabBuilder("LMSystemATT", [](GameObject& p) { p.AddComponent<LMSystemATT>(); });
    Engine::RegisterPrefabBuilder("LMGDPR", BuildGdpr);
    Engine::RegisterPrefabBuilder("LMRemoteConfigManager", [](GameObject& p) { p.AddComponent<LMRemoteConfigManager>(); });
    Engine::RegisterPrefabBuilder("LMCorvaneRC", [](GameObject& p) { p.AddComponent<LMCorvaneRC>(); });
    Engine::RegisterPrefabBuilder("LMAnalyticsManager", [](GameObject& p) { p.AddComponent<LMAnalyticsManager>(); });
    Engine::RegisterPrefabBuilder("LMCloudAnalytics", [](GameObject& p) { p.AddComponent<LMCloudAnalytics>(); });
    Engine::RegisterPrefabBuilder("LMGameEvents", [](GameObject& p) { p.AddComponent<LMGameEvents>(); });
    Engine::RegisterPrefabBuilder("LMAPIManager", [](GameObject& p) { p.AddComponent<LMAPIManager>(); });
    Engine::RegisterPrefabBuilder("LMMMPManager", [](GameObject& p) { p.AddComponent<LMMMPManager>(); });
    Engine::RegisterPrefabBuilder("LMAttribution", [](GameObject& p) { p.AddComponent<LMAttribution>(); });
    // Registered like the others but absent from the default list; PlaceSdkModules adds its name
    // only when the console is enabled.
    Engine::RegisterPrefabBuilder("LMDebugConsole", [](GameObject& p) {
        p.AddComponent<LMDebugConsole>();
        BuildDebugConsoleScreen(p);
    });
}

// Names are compared exactly, so a second call with the same name changes neither the list nor its
// order. A name added after PlaceSdkModules has run takes effect at the next placement.
void AddSdkModulePrefab(std::string prefabName) {
    auto& prefabs = ModulePrefabs();
    if (std::find(prefabs.begin(), prefabs.end(), prefabName) == prefabs.end()) prefabs.push_back(std::move(prefabName));
}

const std::vector<std::string>& SdkModulePrefabs() { return ModulePrefabs(); }

// Needs a current engine. Each prefab is instantiated under the shared root in list order, and the
// root is dropped again when no module under it stayed alive.
void PlaceSdkModules() {
    // The "LMGDPR" builder stands for the whole set, since RegisterSdkPrefabs registers all of
    // them together.
    if (!engine::Engine::HasPrefabBuilder("LMGDPR")) RegisterSdkPrefabs();
    engine::Engine& e = engine::Engine::Current();
    // Works on a copy, so the console's name does not stick in the shared list, and a module that
    // calls AddSdkModulePrefab while waking cannot invalidate the loop below.
    std::vector<std::string> names = ModulePrefabs();
    if (LMDebugSettings::settings().consoleEnabled) names.emplace_back("LMDebugConsole");

    // One root for every module, made persistent at once: the modules wake here, in family
    // order, even while the scene is still being built, and the scene's own roots are left as
    // the builder laid them out.
    engine::GameObject* root = engine::GameObject::Create("LumoraSDK");
    for (const std::string& name : names) {
        engine::GameObject* prefab = e.GetPrefab(name);  // an unknown name is logged there
        if (!prefab) continue;
        // The copy is given the plain prefab name, whatever name instantiation produced.
        if (engine::GameObject* copy = engine::Instantiate(prefab, root)) copy->SetName(name);
    }
    engine::DontDestroyOnLoad(root);
    // Placed again (the first scene entered a second time): every module was a duplicate and
    // removed itself; the empty root goes too.
    bool anyLive = false;
    // Tests each child for life instead of relying on ChildCount, because a destroyed child may
    // still be listed. With no children at all anyLive stays false and the root goes as well.
    for (std::size_t i = 0; i < root->ChildCount(); ++i) anyLive = anyLive || root->Child(i)->IsAlive();
    if (!anyLive) engine::Destroy(root);
}

// Touches static state only; it does not destroy module objects. A new module with process-wide
// state needs its reset added here, or a later engine run in the same process starts with the old
// flags.
void ResetSdkProcessState() {
    LMAnalytics::ResetProcessState();
    LMCloudAnalytics::ResetProcessState();
    LMGameEvents::ResetProcessState();
    LMAPIManager::ResetProcessState();
    LMRemoteConfig::ResetProcessState();
    LMCorvaneRC::ResetProcessState();
    LMTrackingAutorization::ResetProcessState();
    LMTrackingAutorizationManager::ResetProcessState();
    LMSystemATT::ResetProcessState();
    LMGDPR::ResetProcessState();
    LMMMP::ResetProcessState();
    LMAttribution::ResetProcessState();
    ResetServicesAbsentNotice();
}

}  // namespace sdk
