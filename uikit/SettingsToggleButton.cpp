/*
 * Keeps a toggle control, its picture and a framework setting in step. Awake finds the sibling
 * components, Start copies the setting into the toggle and then subscribes, and OnDestroy
 * unsubscribes. After that a change of the toggle reaches the subclass through OnClick, which
 * writes the setting and updates the picture. The sound switch treats the toggle's on state as
 * muted, so its picture is the inverse of the toggle; the haptics switch shows the two alike.
 */
#include "uikit/SettingsToggleButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Toggle.h"
#include "framework/audio/AudioGroup.h"
#include "framework/audio/AudioStream.h"
#include "framework/audio/SFXManager.h"
#include "framework/haptics/TapticManager.h"
#include "framework/prefs/DataManager.h"
#include "uikit/ImageSpriteToggle.h"

namespace uikit {

// ---- SettingsToggleButton -----------------------------------------------------------------------

void SettingsToggleButton::Awake() {
    imageSpriteToggle = gameObject()->GetComponent<ImageSpriteToggle>();
    toggle = gameObject()->GetComponent<engine::Toggle>();
    if (!toggle) engine::Log::Errorf("'{}' has no toggle to listen to.", gameObject()->Name());
}

void SettingsToggleButton::Start() {
    engine::Toggle* t = toggle.Get();
    if (!t) return;
    // Set without notifying and before subscribing: if this reached OnClick, the sound switch
    // would flip the saved mute just by appearing.
    t->SetIsOnWithoutNotify(ReadIsOn());
    t->onValueChanged.Add(this, &SettingsToggleButton::HandleValueChanged);
    // The subclass translates the state: a muted sound toggle is on but shows the off sprite.
    UpdateImage(ShowsOnSprite(t->IsOn()));
}

void SettingsToggleButton::UpdateImage(bool enabled) {
    // The picture is optional; a switch without an ImageSpriteToggle still works.
    if (ImageSpriteToggle* sprite = imageSpriteToggle.Get()) sprite->Toggle(enabled);
}

void SettingsToggleButton::OnDestroy() {
    // Must name the same object and method as the Add in Start. The toggle may already be gone,
    // hence the check.
    if (engine::Toggle* t = toggle.Get()) t->onValueChanged.Remove(this, &SettingsToggleButton::HandleValueChanged);
}

// ---- SoundToggleButton --------------------------------------------------------------------------

namespace {
// Finds the settings that hold the mute for a layer, or null when a service or the group is
// absent. Callers look it up anew at each use and keep no pointer.
framework::AudioSettingsLayer* LayerOf(SoundLayer layer) {
    // The groups' mutes persist through the settings service too, so it must run for any of them.
    framework::AudioSettingsManager* master = framework::AudioSettingsManager::Instance();
    if (!master) return nullptr;
    // The master layer needs no group manager, so it is answered before that lookup.
    if (layer == SoundLayer::Master) return &master->Settings();
    framework::AudioGroupManager* groups = framework::AudioGroupManager::Instance();
    // Effects takes this last branch and maps to the default group.
    framework::IAudioGroup* group = !groups ? nullptr : layer == SoundLayer::Music ? groups->MusicGroup() : groups->DefaultGroup();
    return group ? &group->Settings() : nullptr;
}
}  // namespace

bool SoundToggleButton::ReadIsOn() const {
    if (framework::AudioSettingsLayer* settings = LayerOf(layer)) return settings->Mute();
    engine::Log::Warning("Sound toggle: no audio settings service; the switch shows unmuted.");
    return false;
}

// The argument is ignored: the new mute is the opposite of what the service holds, not a copy of
// the toggle.
void SoundToggleButton::OnClick(bool) {
    framework::AudioSettingsLayer* settings = LayerOf(layer);
    if (!settings) {
        engine::Log::Error("Sound toggle: no audio settings service; the mute is not changed.");
        // The toggle has already changed, so the picture follows it: on means muted, which shows
        // the off sprite.
        if (engine::Toggle* t = toggle.Get()) UpdateImage(!t->IsOn());
        return;
    }
    settings->SetMute(!settings->Mute());
    // Read back after the write, so the picture shows what the service now holds.
    UpdateImage(!settings->Mute());
    // Must follow SetMute, so that the click is heard under the new setting: audible when sound
    // has just been switched on.
    if (framework::SFXManager* sfx = framework::SFXManager::Instance())
        framework::AudioClipExtensions::Play(sfx->ButtonClip, 1.0f, 1.0f);
}

// ---- TapticToggleButton -------------------------------------------------------------------------

bool TapticToggleButton::HapticsEnabled() {
    // The running service comes first, then the stored data, and with neither haptics count as
    // enabled. OnClick writes in the same order, so a value is read from the place it was written
    // to.
    if (framework::TapticManager* haptics = framework::TapticManager::Instance()) return haptics->TapticEnabled();
    if (framework::DataManager* data = framework::DataManager::Instance()) return data->GetDataContainer().TapticEnabled();
    return true;
}

void TapticToggleButton::OnClick(bool enabled) {
    if (framework::TapticManager* haptics = framework::TapticManager::Instance()) {
        haptics->SetTapticEnabled(enabled);
    } else if (framework::DataManager* data = framework::DataManager::Instance()) {
        data->GetDataContainer().SetTapticEnabled(enabled);
    } else {
        engine::Log::Error("Haptics toggle: no haptics or data service; the switch is not saved.");
    }
    // Runs in all three cases, so the picture matches the toggle even when nothing could be saved.
    UpdateImage(enabled);
    // Comes after the write, so the impact is requested with haptics already switched on.
    if (enabled) framework::TapticManager::Call(framework::TapticType::ImpactMedium);
}

}  // namespace uikit
