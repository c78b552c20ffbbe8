// uikit/ImageSpriteToggle.h — an image that cross-fades between an "on" and an "off" sprite.
//
// The sprite the image shows when the component is created is the "on" sprite, so build the
// image in its on state. Toggle(isOn) fades the image out over half of `transitionDuration`,
// swaps the sprite and fades it back in over the other half.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Easing.h"
#include "uikit/OwnedTween.h"

namespace engine {
class Image;
}

namespace uikit {

class ImageSpriteToggle : public engine::Component {
public:
    std::string offTogglSprite;  // sprite name in the UI atlas
    float transitionDuration = 0.3f;
    engine::Ease transitionEase = engine::Ease::OutQuad;

    void Toggle(bool isOn);
    const std::string& OnSprite() const { return onToggleSprite; }
    // The sprite the image shows once the running transition (if any) ends.
    const std::string& WantedSprite() const { return wanted_; }
    const engine::Sequence& Seq() const { return seq.Get(); }

    void Inspect(nlohmann::json& out) const override;

protected:
    void Awake() override;
    // A transition cut short lands on its sprite at full opacity rather than half faded.
    void OnDisable() override;

private:
    engine::Ref<engine::Image> image;
    std::string onToggleSprite;
    std::string wanted_;
    OwnedTween<engine::Sequence> seq;
};

}  // namespace uikit
