/*
 * Reads the settings asset from JSON and keeps a single copy for the process. The first Instance
 * call loads it, and later calls return the same object until SetInstance replaces it. Parsing
 * starts from the defaults in the structs, so an absent section or field keeps its default.
 */
#include "framework/boot/AppCoreSettings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"

namespace framework {

namespace {
// A function-local static is built on first call, so static initializers in other source files may
// use the settings without depending on initialization order.
std::unique_ptr<AppCoreSettings>& cache() {
    static std::unique_ptr<AppCoreSettings> instance;
    return instance;
}

// Accepts a scene as its name or its number. An absent key returns the fallback silently, while an
// unknown name or a number outside the enumeration is logged first.
SceneName sceneFromJson(const nlohmann::json& j, const char* key, SceneName fallback) {
    if (!j.contains(key)) return fallback;
    const auto& v = j.at(key);
    if (v.is_string()) {
        if (auto s = ParseSceneName(v.get<std::string>())) return *s;
        engine::Log::Errorf("AppCoreSettings: '{}' names no scene.", v.get<std::string>());
        return fallback;
    }
    const int index = v.get<int>();  // a text or a number; anything else is an unreadable field
    // The bounds are the first and last enumerators, so they must follow when a scene is added at
    // either end.
    if (index < static_cast<int>(SceneName::InitScene) || index > static_cast<int>(SceneName::VillageLevel2)) {
        engine::Log::Errorf("AppCoreSettings: {} is no scene's number.", index);
        return fallback;
    }
    return static_cast<SceneName>(index);
}
}  // namespace

std::vector<CustomPrefsKey> CustomPrefsSettings::GetKeys() const {
    // Builds a new list on each call. The built-in keys come first and configured keys are
    // appended as they are, so a name present in both appears twice.
    std::vector<CustomPrefsKey> all = {
        CustomPrefsKey::GetFloat("AudioMasterVolume", 1.0f, false),
        CustomPrefsKey::GetFloat("AudioMusicVolume", 1.0f, false),
        CustomPrefsKey::GetFloat("AudioDefaultVolume", 1.0f, false),
        CustomPrefsKey::GetBool("AudioMasterMuted", false, false),
        CustomPrefsKey::GetBool("AudioMusicMuted", false, false),
        CustomPrefsKey::GetBool("AudioDefaultMuted", false, false),
        CustomPrefsKey::GetBool("TapticEnabled", true, false),
    };
    all.insert(all.end(), keys.begin(), keys.end());
    return all;
}

AppCoreSettings& AppCoreSettings::Instance() {
    auto& c = cache();
    // The returned reference points into the cache, so it is valid only until SetInstance replaces
    // the object. Passing null to SetInstance empties the cache and makes the next call load the
    // asset again.
    if (!c) c = std::make_unique<AppCoreSettings>(engine::Assets::LoadSettings<AppCoreSettings>(ResourcesPath));
    return *c;
}

void AppCoreSettings::SetInstance(std::unique_ptr<AppCoreSettings> settings) { cache() = std::move(settings); }

void from_json(const nlohmann::json& j, AppCoreSettings& s) {
    if (auto it = j.find("initialization"); it != j.end()) {
        // An entry that is not text becomes an empty name, which keeps the positions of the
        // others; the boot skips empty names.
        for (const auto& entry : it->value("serviceInitializers", nlohmann::json::array()))
            s.initialization.serviceInitializers.push_back(entry.is_string() ? entry.get<std::string>() : std::string{});
    }
    if (auto it = j.find("sceneManagement"); it != j.end()) {
        auto& m = s.sceneManagement;
        // Passing the current value as the default leaves the field unchanged when its key is
        // absent. A value of the wrong type throws instead of falling back.
        m.firstSceneConditionEnabled = it->value("firstSceneConditionEnabled", m.firstSceneConditionEnabled);
        m.firstSceneLoadCondition = it->value("firstSceneLoadCondition", m.firstSceneLoadCondition);
        m.firstSceneToLoad = sceneFromJson(*it, "firstSceneToLoad", m.firstSceneToLoad);
        m.sceneEnums = it->value("sceneEnums", m.sceneEnums);
        m.sceneNames = it->value("sceneNames", m.sceneNames);
    }
    if (auto it = j.find("customPrefs"); it != j.end()) {
        for (const auto& k : it->value("keys", nlohmann::json::array())) s.customPrefs.keys.push_back(k.get<CustomPrefsKey>());
        s.customPrefs.protectedStoreKey = it->value("protectedStoreKey", s.customPrefs.protectedStoreKey);
    }
    if (auto it = j.find("optionalManagers"); it != j.end()) {
        auto& o = s.optionalManagers;
        o.jsonClient = it->value("jsonClient", o.jsonClient);
        o.networkManagerEnabled = it->value("networkManagerEnabled", o.networkManagerEnabled);
        o.inputManagerEnabled = it->value("inputManagerEnabled", o.inputManagerEnabled);
        o.monoHelpersEnabled = it->value("monoHelpersEnabled", o.monoHelpersEnabled);
        o.tapticEnabled = it->value("tapticEnabled", o.tapticEnabled);
        o.tapticClient = it->value("tapticClient", o.tapticClient);
        o.reachabilityHost = it->value("reachabilityHost", o.reachabilityHost);
        o.reachabilityPort = it->value("reachabilityPort", o.reachabilityPort);
    }
}

}  // namespace framework
