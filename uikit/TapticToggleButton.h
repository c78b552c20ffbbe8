// uikit/TapticToggleButton.h — the settings panel's haptics switch.
//
// Sits on an object with an engine::Toggle and an ImageSpriteToggle (built in its "haptics on"
// look). The toggle being on means haptics enabled. Before its first frame it reads the haptics
// switch; a click writes it (persisted by the haptics service) and, when switching on, plays a
// medium impact so the change is felt at once. Without the haptics service (its settings flag
// off) the switch is read and written in the data container directly.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Toggle;
}

namespace uikit {

class ImageSpriteToggle;

class TapticToggleButton : public engine::Component {
public:
    void OnClick(bool enabled);
    void UpdateImage(bool enabled);

    // The haptics switch as the service (or, without it, the data container) holds it.
    static bool HapticsEnabled();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<ImageSpriteToggle> imageSpriteToggle;
    engine::Ref<engine::Toggle> toggle;
};

}  // namespace uikit
