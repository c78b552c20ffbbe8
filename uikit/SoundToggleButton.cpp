/*
 * Keeps a toggle, its picture and the stored master mute in step. Awake finds the two sibling
 * components, Start copies the stored mute into the toggle and then subscribes, and OnDestroy
 * removes that subscription. Picture and toggle run opposite ways, so the sprite is handed the
 * inverse of the mute.
 */
#include "uikit/SoundToggleButton.h"

#include "framework/audio/AudioGroup.h"
#include "framework/audio/AudioStream.h"
#include "framework/audio/SFXManager.h"
#include "uikit/ToggleSiblings.h"

namespace uikit {

namespace {
framework::AudioSettingsLayer* MasterLayer() {
    framework::AudioSettingsManager* master = framework::AudioSettingsManager::Instance();
    return master ? &master->Settings() : nullptr;
}
}  // namespace

void SoundToggleButton::Awake() { detail::TakeToggleSiblings(*this, imageSpriteToggle, toggle); }

void SoundToggleButton::Start() {
    engine::Toggle* t = toggle.Get();
    if (!t) return;
    // Set without notifying, so loading the stored state does not reach the toggle's listeners as
    // a click.
    if (framework::AudioSettingsLayer* master = MasterLayer()) t->SetIsOnWithoutNotify(master->Mute());
    else engine::Log::Warning("Sound toggle: no audio settings service; the switch shows unmuted.");
    t->onValueChanged.Add(this, &SoundToggleButton::OnClick);
    detail::ShowToggleSprite(imageSpriteToggle, !t->IsOn());
}

// The event's value is ignored; the new state comes from flipping the stored mute. From Mute()
// false, SetMute(true) runs and the sprite gets false.
void SoundToggleButton::OnClick(bool) {
    framework::AudioSettingsLayer* master = MasterLayer();
    if (!master) {
        engine::Log::Error("Sound toggle: no audio settings service; the mute is not changed.");
        if (engine::Toggle* t = toggle.Get()) detail::ShowToggleSprite(imageSpriteToggle, !t->IsOn());
        return;
    }
    master->SetMute(!master->Mute());
    detail::ShowToggleSprite(imageSpriteToggle, !master->Mute());
    if (framework::SFXManager* sfx = framework::SFXManager::Instance())
        framework::AudioClipExtensions::Play(sfx->ButtonClip, 1.0f, 1.0f);
}

void SoundToggleButton::UpdateImage(bool enabled) { detail::ShowToggleSprite(imageSpriteToggle, enabled); }

void SoundToggleButton::OnDestroy() {
    if (engine::Toggle* t = toggle.Get()) t->onValueChanged.Remove(this, &SoundToggleButton::OnClick);
}

}  // namespace uikit
