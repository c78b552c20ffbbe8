// uikit/SoundToggleButton.h — the settings panel's sound switch.
//
// Sits on an object with an engine::Toggle and an ImageSpriteToggle (built in its "sound on"
// look). The toggle being on means muted. Before its first frame it reads the master mute of the
// audio settings service; a click flips that mute (persisted by the service) and plays the button
// click, which is therefore silent when the click has just muted the sound. Without the audio
// settings service the click is logged and only the picture changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Toggle;
}

namespace uikit {

class ImageSpriteToggle;

class SoundToggleButton : public engine::Component {
public:
    void OnClick(bool enabled);
    void UpdateImage(bool enabled);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<ImageSpriteToggle> imageSpriteToggle;
    engine::Ref<engine::Toggle> toggle;
};

}  // namespace uikit
