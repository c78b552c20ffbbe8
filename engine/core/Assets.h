// engine/core/Assets.h — settings assets: JSON files under assets/, loaded by name.
//
// `Assets::LoadJson("AppCoreSettings")` reads <root>/AppCoreSettings.json. The root is the folder
// beside the executable when it has one, else the source tree's assets/ (builds and tests), or
// whatever `SetRoot` chose. A missing asset yields nothing (callers use their defaults); a file
// that does not parse is logged as an error and also yields nothing. Names may not leave the root.
//
// LoadSettings reads field by field when the whole asset does not read: every field that reads is
// kept, and each one that does not (a text where a number belongs, say) keeps its default with
// one error line naming it ("optionalManagers.tapticEnabled"). Objects are gone into, so one bad
// member costs only that member; an array is one field.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {

class Assets {
public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    static std::optional<nlohmann::json> LoadJson(std::string_view name);

    // Settings hold no number outside the 32-bit integer range. A member holding one is removed
    // (its field keeps the default) with an error naming the asset and the field; such a number
    // inside a list makes the whole asset unusable (false, with an error: defaults).
    static bool LimitNumbers(nlohmann::json& settings, std::string_view name);

    // Loads a settings type T with `from_json`; missing fields keep T's defaults when from_json is
    // written with value() lookups (every settings reader is). Unreadable fields: see above.
    template <class T>
    static T LoadSettings(std::string_view name) {
        auto json = LoadJson(name);
        if (!json) return T{};
        // Converting such a number to an int or float field would be undefined, not an error.
        if (!LimitNumbers(*json, name)) return T{};
        if (T settings{}; Read(*json, settings)) return settings;
        if (!json->is_object()) {
            Log::Errorf("Settings asset '{}' is not an object of fields; using defaults.", name);
            return T{};
        }
        nlohmann::json kept = nlohmann::json::object();
        KeepReadableMembers<T>(kept, nlohmann::json::json_pointer(), *json, name);
        T settings{};
        if (!Read(kept, settings)) settings = T{};  // cannot happen: every kept field was read
        return settings;
    }

private:
    template <class T>
    static bool Read(const nlohmann::json& json, T& settings, std::string* why = nullptr) {
        try {
            from_json(json, settings);
            return true;
        } catch (const std::exception& e) {
            if (why) *why = e.what();
            return false;
        }
    }

    // Adds the members of `source` to `kept` at `at`, one at a time, keeping each that still reads.
    template <class T>
    static void KeepReadableMembers(nlohmann::json& kept, const nlohmann::json::json_pointer& at,
                                    const nlohmann::json& source, std::string_view asset) {
        for (auto it = source.begin(); it != source.end(); ++it) {
            const nlohmann::json::json_pointer here = at / it.key();
            std::string why;
            kept[here] = it.value();
            if (T trial{}; Read(kept, trial, &why)) continue;
            if (it.value().is_object()) {
                kept[here] = nlohmann::json::object();
                if (T trial{}; Read(kept, trial)) {
                    KeepReadableMembers<T>(kept, here, it.value(), asset);
                    continue;
                }
            }
            kept[at].erase(it.key());
            Log::Errorf("Settings asset '{}': field '{}' could not be read ({}); it keeps its default.", asset,
                        DottedPath(here), why);
        }
    }

    static std::string DottedPath(const nlohmann::json::json_pointer& pointer);
};

}  // namespace engine
