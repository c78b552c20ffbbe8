// framework/prefs/CustomPrefsKey.h — the description of one persisted framework key, as listed in
// the settings asset, plus the enumerations that name keys, value types and stores.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace framework {

// The member's name is its key in the store.
enum class PrefsKey : std::int32_t {
    AudioMasterVolume = 0,
    AudioMusicVolume = 1,
    AudioDefaultVolume = 2,
    AudioMasterMuted = 3,
    AudioMusicMuted = 4,
    AudioDefaultMuted = 5,
    TapticEnabled = 6,
    Level = 7,
    TutorialComplete = 8,
    FirstLoad = 9,
    Keys = 10,
    VillageTutorialComplete = 11,
};
inline constexpr int kPrefsKeyCount = 12;
std::string_view ToString(PrefsKey key);
std::optional<PrefsKey> ParsePrefsKey(std::string_view name);  // exact member name

enum class PrefsDataType : std::int32_t { Int = 0, Float = 1, String = 2, Bool = 3, Json = 4 };
enum class PrefsContainerType : std::int32_t { Open = 0, Encrypted = 1 };
std::string_view ToString(PrefsDataType type);

struct CustomPrefsKey {
    bool open = false;  // the editor's fold-out state
    std::string name = "KeyName";
    PrefsDataType dataType = PrefsDataType::Int;
    std::string jsonType;
    bool encrypted = false;
    bool defaultValuePresent = true;
    std::int32_t defaultValueInt = 0;
    float defaultValueFloat = 0.0f;
    std::string defaultValueString;

    bool IsJson() const { return dataType == PrefsDataType::Json; }
    std::string PrefsType() const;     // the store type that holds the value
    std::string TypeAsString() const;  // the type as the container exposes it

    static CustomPrefsKey GetBool(std::string name, std::optional<bool> defaultValue, bool encrypted);
    static CustomPrefsKey GetInt(std::string name, std::optional<std::int32_t> defaultValue, bool encrypted);
    static CustomPrefsKey GetFloat(std::string name, std::optional<float> defaultValue, bool encrypted);
    static CustomPrefsKey GetString(std::string name, const char* defaultValue, bool encrypted);
    static CustomPrefsKey GetJson(std::string name, std::string type, const char* defaultValue, bool encrypted);
};

void from_json(const nlohmann::json& j, CustomPrefsKey& key);

}  // namespace framework
