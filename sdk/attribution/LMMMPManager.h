// sdk/attribution/LMMMPManager.h — the attribution family's main module ("MMP"): logs the start
// and raises LMMMP::Init() before its first frame.
#pragma once

#include "sdk/modules/LMModuleTemplate.h"

namespace sdk {

class LMMMPManager : public LMModuleMain<LMMMPManager> {
public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "MMP"; }
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().attributionColor; }
    void Initialize() override;

protected:
    void InitializeCallbacks() override;
    void OnAwake() override {}
    void OnStart() override { Initialize(); }
};

}  // namespace sdk
