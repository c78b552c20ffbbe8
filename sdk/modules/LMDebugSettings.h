// sdk/modules/LMDebugSettings.h — the SDK's debug settings: the switch that gates every module's
// log lines, the on-screen console switch and one log colour per module family and back end.
//
// Asset "LMDebugSettings" (assets/LMDebugSettings.json); colours are "#RRGGBB" or "#RRGGBBAA"
// texts. A missing asset gives the defaults: logging on, console off, every colour opaque white.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <glm/vec4.hpp>

#include <optional>
#include <string_view>

namespace sdk {

struct LMDebugSettings {
    static constexpr const char* ResourcesPath = "LMDebugSettings";

    bool logEnabled = true;
    // Places the on-screen log console with the SDK's modules (PlaceSdkModules).
    bool consoleEnabled = false;

    glm::vec4 analyticsColor{1.0f};
    glm::vec4 trackingApiColor{1.0f};
    glm::vec4 cloudAnalyticsColor{1.0f};
    glm::vec4 gameAnalyticsColor{1.0f};
    glm::vec4 attributionColor{1.0f};
    glm::vec4 mediationColor{1.0f};
    glm::vec4 biddingColor{1.0f};
    glm::vec4 inGameAdsColor{1.0f};
    glm::vec4 consentColor{1.0f};
    glm::vec4 remoteConfigColor{1.0f};
    glm::vec4 notificationsColor{1.0f};
    glm::vec4 crossPromotionColor{1.0f};
    glm::vec4 purchasesColor{1.0f};

    // The loaded asset; LMSettingsAsset<LMDebugSettings>::Set replaces it.
    static LMDebugSettings& settings();
};

void from_json(const nlohmann::json& j, LMDebugSettings& s);

// "#RRGGBB" or "#RRGGBBAA" (either case); nullopt for anything else.
std::optional<glm::vec4> ParseColor(std::string_view text);

}  // namespace sdk
