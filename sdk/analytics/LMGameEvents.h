// sdk/analytics/LMGameEvents.h — the game-analytics back end ("GameAnalytics"): reports go to
// platform::GameAnalytics::Current().
//
// Initialize() configures the SDK: the keys of LMGameEventsSettings, the application version as
// build, the SDK's info and verbose logs off, the ad network's impressions subscribed; then
// starts it, unless the game has started it already. Mapping, once initialised (otherwise each
// report is dropped with a warning):
//   progression  status one to one (anything else as Start), level and subLevel as the first two
//                levels, the score unless it is -1
//   design       id and value (and the custom fields, for the map variant)
//   ad           action and type onto the SDK's own codes, network and placement
#pragma once

#include "sdk/analytics/LMAnalyticsAbstract.h"

namespace sdk {

class LMGameEvents : public LMAnalyticsAbstract<LMGameEvents> {
public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "GameAnalytics"; }
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().gameAnalyticsColor; }

    void Initialize() override;
    void ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel, std::int32_t score) override;
    void DesignEventSimple(const std::string& eventId, float eventValue) override;
    void DesignEventDictio(const std::string& eventId, const CustomFields& customFields, float eventValue) override;
    void AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName, const std::string& adPlacement) override;

    static bool IsInitialized() { return isInit; }
    static void ResetProcessState() { isInit = false; }

private:
    bool Ready() const;

    static inline bool isInit = false;
};

}  // namespace sdk
