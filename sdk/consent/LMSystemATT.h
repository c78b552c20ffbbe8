// sdk/consent/LMSystemATT.h — the tracking-permission module ("ATT"), a child of the consent
// family. On this platform there is no permission prompt: the step answers true at once.
#pragma once

#include "sdk/modules/LMModuleTemplate.h"

namespace sdk {

class LMSystemATT : public LMModuleChild<LMSystemATT> {
public:
    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "ATT"; }
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().consentColor; }
    void Initialize() override;

    static void ResetProcessState() { isInit = false; }

protected:
    void InitializeCallbacks() override;

private:
    static inline bool isInit = false;
};

}  // namespace sdk
