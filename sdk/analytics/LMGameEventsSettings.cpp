/*
 * Reads the game-analytics keys from JSON; a member missing from the JSON leaves the field at its
 * current value.
 */
#include "sdk/analytics/LMGameEventsSettings.h"

#include <nlohmann/json.hpp>

#include "sdk/modules/LMSettingsAsset.h"

namespace sdk {

LMGameEventsSettings& LMGameEventsSettings::settings() { return LMSettingsAsset<LMGameEventsSettings>::Get(); }

void from_json(const nlohmann::json& j, LMGameEventsSettings& s) {
    s.gameKey = j.value("gameKey", s.gameKey);
    s.secretKey = j.value("secretKey", s.secretKey);
}

}  // namespace sdk
