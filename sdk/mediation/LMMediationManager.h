// sdk/mediation/LMMediationManager.h — the mediation family's main module ("Mediation"). It
// starts the family when the consent flow ends (LMTrackingAutorization::OnInitialized), never
// at creation or before its first frame, and logs the start and the validated impressions.
#pragma once

#include "sdk/modules/LMModuleTemplate.h"

namespace sdk {

class LMMediationManager : public LMModuleMain<LMMediationManager> {
public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "Mediation"; }
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().mediationColor; }
    void Initialize() override;

protected:
    void InitializeCallbacks() override;
    void OnAwake() override {}
    void OnStart() override {}
};

}  // namespace sdk
