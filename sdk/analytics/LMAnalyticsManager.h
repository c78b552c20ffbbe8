// sdk/analytics/LMAnalyticsManager.h — the analytics family's main module ("Analytics"): logs
// the start and raises LMAnalytics::Init() before its first frame, which starts every back end
// (LMCloudAnalytics, LMGameEvents, LMAPIManager).
#pragma once

#include "sdk/modules/LMModuleTemplate.h"

namespace sdk {

class LMAnalyticsManager : public LMModuleMain<LMAnalyticsManager> {
public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "Analytics"; }
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().analyticsColor; }
    void Initialize() override;

protected:
    void InitializeCallbacks() override;
    void OnAwake() override {}
    void OnStart() override { Initialize(); }
};

}  // namespace sdk
