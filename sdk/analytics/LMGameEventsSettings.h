// sdk/analytics/LMGameEventsSettings.h — deployment settings of the game-analytics back end
// (asset "LMGameEventsSettings"): the game key and secret key of the game-analytics account.
// Both are secrets: handed to the SDK, never written to any log.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace sdk {

struct LMGameEventsSettings {
    static constexpr const char* ResourcesPath = "LMGameEventsSettings";

    std::string gameKey;
    std::string secretKey;

    // The loaded asset; LMSettingsAsset<LMGameEventsSettings>::Set replaces it.
    static LMGameEventsSettings& settings();
};
void from_json(const nlohmann::json& j, LMGameEventsSettings& s);

}  // namespace sdk
