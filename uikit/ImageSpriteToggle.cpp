/*
 * Switches an image between two sprites by fading it out, swapping the sprite and fading it in
 * again. Awake takes the "on" sprite from the image itself, so it has to run before Toggle. The
 * sprite last asked for is kept in wanted_, which both the swap and OnDisable read.
 */
#include "uikit/ImageSpriteToggle.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"

namespace uikit {

void ImageSpriteToggle::Awake() {
    image = gameObject()->GetComponent<engine::Image>();
    // Replaces any name already in onToggleSprite, so the image must carry its "on" sprite by now.
    if (engine::Image* img = image.Get()) onToggleSprite = img->SpriteName();
    wanted_ = onToggleSprite;
}

void ImageSpriteToggle::Toggle(bool isOn) {
    engine::Image* img = image.Get();
    if (!img) {
        engine::Log::Errorf("Sprite toggle '{}' has no image.", gameObject()->Name());
        return;
    }
    seq.Stop();
    wanted_ = isOn ? onToggleSprite : offTogglSprite;
    engine::Ref<engine::Image> ref(img);
    const auto fade = [ref](float alpha, float seconds) {
        return engine::tween::Fade([ref] { return ref ? ref->Alpha() : 0.0f; },
                                   [ref](float a) {
                                       if (ref) ref->SetAlpha(a);
                                   },
                                   alpha, seconds);
    };
    // Each fade gets half the time: a transitionDuration of 0.4 swaps the sprite after 0.2
    // seconds.
    const float half = transitionDuration * 0.5f;
    seq = engine::tween::NewSequence()
              .Append(fade(0.0f, half).SetEase(transitionEase))
              .AppendCallback([ref, self = engine::Ref<ImageSpriteToggle>(this)] {
                  if (ref && self) ref->SetSprite(self->wanted_);
              })
              .Append(fade(1.0f, half).SetEase(transitionEase))
              .SetLink(gameObject());
}

void ImageSpriteToggle::OnDisable() {
    // An interrupted transition may leave the old sprite or a partly clear image, so only then are
    // both set to their final state.
    if (!seq.Stop()) return;
    if (engine::Image* img = image.Get()) {
        img->SetSprite(wanted_);
        img->SetAlpha(1.0f);
    }
}

void ImageSpriteToggle::Inspect(nlohmann::json& out) const {
    Component::Inspect(out);
    out["sprite"] = wanted_;
}

}  // namespace uikit
