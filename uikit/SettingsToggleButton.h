// uikit/SettingsToggleButton.h — the settings panel's switches: a toggle control and an
// ImageSpriteToggle (built in its "on" look) on one object, kept in step with a framework service.
//
//   SoundToggleButton   the toggle being on means muted. It reads the mute of its `layer` (the
//                       master of the audio settings service by default, or the "Default" group's
//                       effects, or the "Music" group); a click flips that mute (persisted by the
//                       service) and plays the button click, which is therefore silent when the
//                       click has just muted the effects. Without the service the click is logged
//                       and only the picture changes.
//   TapticToggleButton  the toggle being on means haptics enabled. It reads the haptics switch; a
//                       click writes it (persisted by the haptics service) and, when switching
//                       on, plays a medium impact so the change is felt at once. Without the
//                       haptics service (its settings flag off) the switch is read and written in
//                       the data container directly.
// Before its first frame a switch sets the toggle from the service, then listens to it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Toggle;
}

namespace uikit {

class ImageSpriteToggle;

class SettingsToggleButton : public engine::Component {
public:
    virtual void OnClick(bool enabled) = 0;
    // Shows the sprite for `enabled` (the sprite toggle's on or off sprite).
    void UpdateImage(bool enabled);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The toggle's state as the service holds it, and whether that state shows the on sprite.
    virtual bool ReadIsOn() const = 0;
    virtual bool ShowsOnSprite(bool isOn) const = 0;

    engine::Ref<ImageSpriteToggle> imageSpriteToggle;
    engine::Ref<engine::Toggle> toggle;

private:
    void HandleValueChanged(bool value) { OnClick(value); }
};

// The sound a SoundToggleButton mutes.
enum class SoundLayer { Master, Effects, Music };

class SoundToggleButton : public SettingsToggleButton {
public:
    SoundLayer layer = SoundLayer::Master;

    void OnClick(bool enabled) override;

protected:
    bool ReadIsOn() const override;
    bool ShowsOnSprite(bool isOn) const override { return !isOn; }
};

class TapticToggleButton : public SettingsToggleButton {
public:
    void OnClick(bool enabled) override;
    // The haptics switch as the service (or, without it, the data container) holds it.
    static bool HapticsEnabled();

protected:
    bool ReadIsOn() const override { return HapticsEnabled(); }
    bool ShowsOnSprite(bool isOn) const override { return isOn; }
};

}  // namespace uikit
