// uikit/ToggleSiblings.h — internals shared by the settings switches: the toggle control and the
// sprite toggle they find beside them.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Toggle.h"
#include "uikit/ImageSpriteToggle.h"

namespace uikit::detail {

inline void TakeToggleSiblings(engine::Component& self, engine::Ref<ImageSpriteToggle>& sprite,
                               engine::Ref<engine::Toggle>& toggle) {
    sprite = self.gameObject()->GetComponent<ImageSpriteToggle>();
    toggle = self.gameObject()->GetComponent<engine::Toggle>();
    if (!toggle) engine::Log::Errorf("'{}' has no toggle to listen to.", self.gameObject()->Name());
}

inline void ShowToggleSprite(const engine::Ref<ImageSpriteToggle>& sprite, bool isOn) {
    if (ImageSpriteToggle* s = sprite.Get()) s->Toggle(isOn);
}

}  // namespace uikit::detail
