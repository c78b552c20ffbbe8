/*
 * Ties a toggle and its picture to the stored haptics switch. Awake gathers the siblings, Start
 * loads the state before subscribing, OnClick stores the toggle's new value, and OnDestroy
 * unsubscribes. Reading and writing choose their store in the same order, haptics manager first
 * and data container second, so a click changes the value that Start would read.
 */
#include "uikit/TapticToggleButton.h"

#include "framework/haptics/TapticManager.h"
#include "framework/prefs/DataManager.h"
#include "uikit/ToggleSiblings.h"

namespace uikit {

bool TapticToggleButton::HapticsEnabled() {
    if (framework::TapticManager* haptics = framework::TapticManager::Instance()) return haptics->TapticEnabled();
    if (framework::DataManager* data = framework::DataManager::Instance()) return data->GetDataContainer().TapticEnabled();
    // With neither service present, the switch reads as on.
    return true;
}

void TapticToggleButton::Awake() { detail::TakeToggleSiblings(*this, imageSpriteToggle, toggle); }

void TapticToggleButton::Start() {
    engine::Toggle* t = toggle.Get();
    if (!t) return;
    t->SetIsOnWithoutNotify(HapticsEnabled());
    t->onValueChanged.Add(this, &TapticToggleButton::OnClick);
    detail::ShowToggleSprite(imageSpriteToggle, HapticsEnabled());
}

void TapticToggleButton::OnClick(bool enabled) {
    if (framework::TapticManager* haptics = framework::TapticManager::Instance()) {
        haptics->SetTapticEnabled(enabled);
    } else if (framework::DataManager* data = framework::DataManager::Instance()) {
        data->GetDataContainer().SetTapticEnabled(enabled);
    } else {
        engine::Log::Error("Haptics toggle: no haptics or data service; the switch is not saved.");
    }
    detail::ShowToggleSprite(imageSpriteToggle, enabled);
    // Requested after the new value is stored, so the impact is not asked for while the switch is
    // still off.
    if (enabled) framework::TapticManager::Call(framework::TapticType::ImpactMedium);
}

void TapticToggleButton::UpdateImage(bool enabled) { detail::ShowToggleSprite(imageSpriteToggle, enabled); }

void TapticToggleButton::OnDestroy() {
    if (engine::Toggle* t = toggle.Get()) t->onValueChanged.Remove(this, &TapticToggleButton::OnClick);
}

}  // namespace uikit
