/*
 * Converts key and type enumerations to and from text, and builds key descriptions either in code
 * through the Get factories or from settings JSON through from_json. Both routes fill the same
 * struct, in which `dataType` decides which default field counts: Int and Bool share
 * `defaultValueInt`, String and Json share `defaultValueString`. `defaultValuePresent` tells a
 * real default from a field left at its initial value.
 */
#include "framework/prefs/CustomPrefsKey.h"

#include <array>
#include <cctype>

namespace framework {

namespace {
// Indexed by the enumeration's value, so the order must match PrefsKey: Level is 7 and the eighth
// name is "Level". A new member needs its name here and a higher kPrefsKeyCount; these names are
// also what settings entries are matched against.
constexpr std::array<std::string_view, kPrefsKeyCount> kKeyNames = {
    "AudioMasterVolume", "AudioMusicVolume", "AudioDefaultVolume", "AudioMasterMuted",
    "AudioMusicMuted",   "AudioDefaultMuted", "TapticEnabled",     "Level",
    "TutorialComplete",  "FirstLoad",         "Keys",              "VillageTutorialComplete",
};
// Same rule as above: the position is the PrefsDataType value.
constexpr std::array<std::string_view, 5> kTypeNames = {"Int", "Float", "String", "Bool", "Json"};

// A key's description without its default value.
CustomPrefsKey Described(std::string name, PrefsDataType type, bool encrypted, bool hasDefault) {
    CustomPrefsKey k;
    k.name = std::move(name);
    k.dataType = type;
    k.encrypted = encrypted;
    // Always assigned, because the struct starts with this flag true.
    k.defaultValuePresent = hasDefault;
    return k;
}
}  // namespace

std::string_view ToString(PrefsKey key) {
    // A negative value becomes a very large std::size_t, so the single upper-bound test below
    // rejects both ends of the range.
    auto i = static_cast<std::size_t>(key);
    return i < kKeyNames.size() ? kKeyNames[i] : std::string_view{};
}

// Case matters: "Level" gives PrefsKey::Level, while "level" gives nullopt.
std::optional<PrefsKey> ParsePrefsKey(std::string_view name) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i)
        if (kKeyNames[i] == name) return static_cast<PrefsKey>(i);
    return std::nullopt;
}

std::string_view ToString(PrefsDataType type) {
    auto i = static_cast<std::size_t>(type);
    return i < kTypeNames.size() ? kTypeNames[i] : std::string_view{};
}

// Bool and Json have no store type of their own: a Bool is held as an Int and a Json value as a
// String, matching the default fields the factories fill.
std::string CustomPrefsKey::PrefsType() const {
    if (dataType == PrefsDataType::Bool) return "Int";
    if (dataType == PrefsDataType::Json) return "String";
    return std::string(ToString(dataType));
}

// Json reports the type name it was given, unchanged; the others are lower-cased, so Float gives
// "float".
std::string CustomPrefsKey::TypeAsString() const {
    if (dataType == PrefsDataType::Json) return jsonType;
    std::string s(ToString(dataType));
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

CustomPrefsKey CustomPrefsKey::GetBool(std::string name, std::optional<bool> defaultValue, bool encrypted) {
    CustomPrefsKey k = Described(std::move(name), PrefsDataType::Bool, encrypted, defaultValue.has_value());
    // true is kept as 1 and false as 0; without a default the field stays 0 and the flag set above
    // is false.
    if (defaultValue) k.defaultValueInt = *defaultValue ? 1 : 0;
    return k;
}

CustomPrefsKey CustomPrefsKey::GetInt(std::string name, std::optional<std::int32_t> defaultValue, bool encrypted) {
    CustomPrefsKey k = Described(std::move(name), PrefsDataType::Int, encrypted, defaultValue.has_value());
    if (defaultValue) k.defaultValueInt = *defaultValue;
    return k;
}

CustomPrefsKey CustomPrefsKey::GetFloat(std::string name, std::optional<float> defaultValue, bool encrypted) {
    CustomPrefsKey k = Described(std::move(name), PrefsDataType::Float, encrypted, defaultValue.has_value());
    if (defaultValue) k.defaultValueFloat = *defaultValue;
    return k;
}

// Takes a pointer so that nullptr can mean "no default", as nullopt does in the numeric factories.
CustomPrefsKey CustomPrefsKey::GetString(std::string name, const char* defaultValue, bool encrypted) {
    CustomPrefsKey k = Described(std::move(name), PrefsDataType::String, encrypted, defaultValue != nullptr);
    if (defaultValue) k.defaultValueString = defaultValue;
    return k;
}

CustomPrefsKey CustomPrefsKey::GetJson(std::string name, std::string type, const char* defaultValue, bool encrypted) {
    CustomPrefsKey k = GetString(std::move(name), defaultValue, encrypted);
    // Must follow GetString, which has marked the key as String.
    k.dataType = PrefsDataType::Json;
    k.jsonType = std::move(type);
    return k;
}

void from_json(const nlohmann::json& j, CustomPrefsKey& key) {
    // Fallbacks come from a fresh description, so a field missing from the JSON resets `key` to
    // the struct's default instead of keeping its old value. A field of the wrong type throws,
    // leaving the earlier fields already changed.
    CustomPrefsKey d;
    key.open = j.value("open", d.open);
    key.name = j.value("name", d.name);
    // Read as a number without a range check; ToString gives empty text for a value outside the
    // enumeration.
    key.dataType = static_cast<PrefsDataType>(j.value("dataType", static_cast<int>(d.dataType)));
    key.jsonType = j.value("jsonType", d.jsonType);
    key.encrypted = j.value("encrypted", d.encrypted);
    key.defaultValuePresent = j.value("defaultValuePresent", d.defaultValuePresent);
    key.defaultValueInt = j.value("defaultValueInt", d.defaultValueInt);
    key.defaultValueFloat = j.value("defaultValueFloat", d.defaultValueFloat);
    key.defaultValueString = j.value("defaultValueString", d.defaultValueString);
}

}  // namespace framework
