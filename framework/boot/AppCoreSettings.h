// framework/boot/AppCoreSettings.h — the framework's settings asset: what the boot and the
// framework's services read at start (loadable services, first scene, persisted keys, optional
// services and their clients).
//
// Loaded once from the asset "AppCoreSettings" (assets/AppCoreSettings.json); a missing asset gives
// every default. References to editor objects (service templates, the JSON and haptics clients, the
// first-scene rule) are prefab names, resolved with Engine::GetPrefab.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/prefs/CustomPrefsKey.h"
#include "framework/scenes/SceneName.h"

namespace framework {

struct InitializationSettings {
    // Prefab names of the loadable services, in start order; an empty name is an empty entry.
    std::vector<std::string> serviceInitializers;
};

struct SceneManagementSettings {
    bool firstSceneConditionEnabled = false;
    std::string firstSceneLoadCondition;  // prefab holding a BaseSceneLoadCondition
    SceneName firstSceneToLoad = SceneName::InitScene;
    std::vector<std::string> sceneEnums;
    std::vector<std::string> sceneNames;
};

struct CustomPrefsSettings {
    std::vector<CustomPrefsKey> keys;
    // Signing key of the protected store. A setting, never logged.
    std::string protectedStoreKey;
    // The built-in keys followed by `keys`.
    std::vector<CustomPrefsKey> GetKeys() const;
};

struct OptionManagersSettings {
    std::string jsonClient;  // prefab holding a JsonClient
    bool networkManagerEnabled = false;
    bool inputManagerEnabled = true;
    bool monoHelpersEnabled = true;
    bool tapticEnabled = true;
    std::string tapticClient;  // prefab holding a TapticClient
    // Host and port the connectivity check connects to.
    std::string reachabilityHost = "one.one.one.one";
    int reachabilityPort = 443;
};

struct ScreenshotToolSettings {
    std::vector<std::pair<int, int>> desiredResolutions{{1284, 2778}, {1242, 2208}, {2048, 2732}, {1080, 1920}};
};

class AppCoreSettings {
public:
    static constexpr const char* ResourcesPath = "AppCoreSettings";
    static constexpr const char* SettingsAssetPath = "assets/AppCoreSettings.json";

    InitializationSettings initialization;
    SceneManagementSettings sceneManagement;
    CustomPrefsSettings customPrefs;
    OptionManagersSettings optionalManagers;

    // The cached asset, loaded on first use (defaults when there is no asset).
    static AppCoreSettings& Instance();
    static void SetInstance(std::unique_ptr<AppCoreSettings> settings);
    void Init() {}
};

void from_json(const nlohmann::json& j, AppCoreSettings& s);

}  // namespace framework
