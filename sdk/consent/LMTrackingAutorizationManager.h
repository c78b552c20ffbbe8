// sdk/consent/LMTrackingAutorizationManager.h — the consent family's main module
// ("TrackingAuthorization"). Before its first frame it starts the flow:
//   tracking permission (LMSystemATT) -> geolocation look-up -> consent panel step (LMGDPR)
//   -> summary and LMTrackingAutorization::Initialized() (the mediation family's start).
#pragma once

#include "sdk/consent/LocalisationUtils.h"
#include "sdk/modules/LMModuleTemplate.h"
#include "sdk/modules/SdkHttpClient.h"

namespace sdk {

class LMTrackingAutorizationManager : public LMModuleMain<LMTrackingAutorizationManager> {
public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "TrackingAuthorization"; }
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().consentColor; }
    void Initialize() override;

    static void ResetProcessState() { isInit = false; }

protected:
    void InitializeCallbacks() override;
    void OnAwake() override {}
    void OnStart() override;

private:
    void EndATT(bool answer);
    void OnLocation(const Location& location);
    void EndGDPR(bool answer);

    static inline bool isInit = false;
    SdkHttpClient geolocationClient_;
};

}  // namespace sdk
