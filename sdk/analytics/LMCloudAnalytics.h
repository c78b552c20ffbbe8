// sdk/analytics/LMCloudAnalytics.h — the cloud analytics back end ("Cloud Analytics"): reports
// go to platform::CloudAnalytics::Current().
//
// Initialize() asks the vendor SDK to check its dependencies; when it answers "available",
// collection is switched on and the module is ready (any other answer leaves it not ready, with
// an error in the log). Reports while not ready are dropped with a warning. Mapping:
//   progression      event "Start"/"Complete"/"Fail", level_name = level;subLevel;score
//   design (both)    event "DesignEvent:<id>", value = eventValue (custom fields are not sent)
//   ad               event "<action>-<type>", ad_Placement, ad_Network
//   ad revenue       event ad_impression (ad_platform "AppLovin", ad_source, ad_unit_name,
//                    ad_format, currency "USD", value) for each of the mediation facade's six
//                    revenue events; sent at once, without waiting for the module to be ready.
#pragma once

#include "sdk/analytics/LMAnalyticsAbstract.h"
#include "sdk/mediation/LMMediation.h"

namespace sdk {

class LMCloudAnalytics : public LMAnalyticsAbstract<LMCloudAnalytics> {
public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "Cloud Analytics"; }
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().cloudAnalyticsColor; }

    void Initialize() override;
    void ProgressionEvent(LevelStatus status, const std::string& level, const std::string& subLevel, std::int32_t score) override;
    void DesignEventSimple(const std::string& eventId, float eventValue) override;
    void DesignEventDictio(const std::string& eventId, const CustomFields& customFields, float eventValue) override;
    void AdEvent(AdAction adAction, AdType adType, const std::string& adSdkName, const std::string& adPlacement) override;

    // The vendor's ad-impression event for one paid impression of `format` ("INTER", "BANNER", ...).
    void runCallback(const std::string& format, const LMadInfo& adInfo);

    static bool IsInitialized() { return isInit; }
    static void ResetProcessState();

protected:
    void InitializeCallbacks() override;

private:
    bool Ready() const;

    static inline bool isInit = false;
    static inline bool _subscribed = false;
};

}  // namespace sdk
