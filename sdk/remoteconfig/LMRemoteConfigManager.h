// sdk/remoteconfig/LMRemoteConfigManager.h — the remote-config family's main module
// ("Remote Config"): logs the start and raises LMRemoteConfig::Init() before its first frame.
#pragma once

#include "sdk/modules/LMModuleTemplate.h"

namespace sdk {

class LMRemoteConfigManager : public LMModuleMain<LMRemoteConfigManager> {
public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "Remote Config"; }
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().remoteConfigColor; }
    void Initialize() override;

protected:
    void InitializeCallbacks() override;
    void OnAwake() override {}
    void OnStart() override { Initialize(); }
};

}  // namespace sdk
