// engine/ui/UiResources.h — what screen UI draws with: the sprite atlas images find sprites in by
// name, and the fonts text is measured with for layout.
//
// The atlas is set once at start-up (content/sprites builds it; the app hands it over) and shared
// by every image. Replacing it later is allowed: images look their sprite up again by name.
// Layout measures text with its own font set, loading the same DejaVu files the renderer draws
// with, so sizes agree with or without a renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/render/Font.h"
#include "engine/render/Texture.h"

namespace engine {

class UiResources {
public:
    static void SetAtlas(std::shared_ptr<const SpriteAtlas> atlas);
    static const std::shared_ptr<const SpriteAtlas>& Atlas();
    // nullptr for an unknown name (the atlas logs it once) or when no atlas is set (logged once).
    static const Sprite* FindSprite(std::string_view name);
    // Bumped by every SetAtlas; images re-resolve their sprite names when it changes.
    static std::uint32_t AtlasVersion();

    static FontSet& Fonts();
    static const Font* GetFont(FontFace face) { return Fonts().Get(face); }
};

}  // namespace engine
