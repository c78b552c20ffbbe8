// engine/core/Assets.h — settings assets: JSON files under assets/, loaded by name.
//
// `Assets::LoadJson("AppCoreSettings")` reads <root>/AppCoreSettings.json. The root is the folder
// beside the executable when it has one, else the source tree's assets/ (builds and tests), or
// whatever `SetRoot` chose. A missing asset yields nothing (callers use their defaults); a file
// that does not parse is logged as an error and also yields nothing. Names may not leave the root.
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

    // Loads a settings type T with `from_json`; missing fields keep T's defaults when from_json is
    // written with value() lookups. Any failure gives a default T and an error in the log.
    template <class T>
    static T LoadSettings(std::string_view name) {
        T settings{};
        if (auto json = LoadJson(name)) {
            try {
                from_json(*json, settings);
            } catch (const std::exception& e) {
                Log::Errorf("Settings asset '{}' could not be read: {}", name, e.what());
                settings = T{};
            }
        }
        return settings;
    }
};

}  // namespace engine
