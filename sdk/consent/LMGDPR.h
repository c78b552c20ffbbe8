// sdk/consent/LMGDPR.h — the consent-panel module ("CV GDPR"), a child of the consent family.
//
// On the family's GDPR step: a device whose consent was given before answers true at once; a
// player where consent applies (LocalisationUtils::IsGDPRApplied) gets the panel and the answer
// waits for its accept button; everyone else answers true at once. The panel object (`GPDR`, a
// child of this module's object, inactive until needed) holds a ConsentPanel; each real change of
// one of its boxes comes in through CheckToggle, and accept is possible only with all three
// ticked. A missing panel is a scene error: it is logged and the question stays unanswered.
#pragma once

#include "engine/core/GameObject.h"
#include "sdk/consent/ConsentPanel.h"
#include "sdk/modules/LMModuleTemplate.h"

namespace sdk {

class LMGDPR : public LMModuleChild<LMGDPR> {
public:
    engine::Ref<engine::GameObject> GPDR;  // the consent panel object
    int activeButton = 0;                  // ticked boxes, 0..3

    std::string ModuleVersion() const override { return "3.1"; }
    std::string ModuleName() const override { return "CV GDPR"; }
    glm::vec4 LogColor() const override { return LMDebugSettings::settings().consentColor; }
    void Initialize() override;

    void CheckToggle(bool isOn);
    void GDPRAnswered(bool answer);

    ConsentPanel* Panel() const;
    bool IsPanelShown() const;

    static void ResetProcessState() { isInit = false; }

protected:
    void InitializeCallbacks() override;

private:
    void ShowPanel();
    void OnAcceptPressed();

    static inline bool isInit = false;
};

}  // namespace sdk
