// engine/render/Texture.h — RGBA8 images in memory, sprites (named regions of a texture) and
// sprite atlases.
//
// Textures are plain pixel data; the renderer uploads them on first use and again after Edit().
// Sprite and UI textures hold premultiplied alpha (rgb already multiplied by a), which keeps
// filtered edges free of dark fringes; mesh textures are usually opaque, where it makes no
// difference.
//
// Pixel rows run bottom to top (row 0 is the bottom), the way GL and the screen coordinates
// of this engine count.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/MipChain.h"

namespace engine {

enum class TextureFilter { Linear, Nearest };
enum class TextureWrap { Clamp, Repeat };

class Texture {
public:
    // `rgba` must hold width * height * 4 bytes; a wrong size is logged and the texture is
    // filled with opaque magenta, so the mistake shows on screen instead of crashing.
    Texture(int width, int height, std::vector<std::uint8_t> rgba, TextureFilter filter = TextureFilter::Linear,
            TextureWrap wrap = TextureWrap::Clamp, bool mipmaps = true);
    Texture(const Texture& other);
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    std::vector<std::uint8_t>& Edit() {
        ++version_;
        mipLevels_.clear();
        return pixels_;
    }
    TextureFilter Filter() const { return filter_; }
    TextureWrap Wrap() const { return wrap_; }
    bool Mipmaps() const { return mipmaps_; }
    // Makes the smaller levels now (for a texture with mipmaps), so that the renderer need not
    // make them when it first uploads it: a big texture made on a worker thread calls this there,
    // before anyone else sees it. Edit() drops them.
    void MakeMipLevels();
    // Levels 1.. made ahead; empty when not made.
    const std::vector<MipLevel>& MipLevels() const { return mipLevels_; }

    std::uint64_t Id() const { return id_; }
    std::uint32_t Version() const { return version_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    TextureFilter filter_;
    TextureWrap wrap_;
    bool mipmaps_;
    std::vector<MipLevel> mipLevels_;
    std::uint64_t id_;
    std::uint32_t version_ = 1;
};

// A rectangle of a texture. `border` gives the 9-slice margins in texture pixels
// (left, bottom, right, top); zero means the sprite does not stretch by slices.
struct Sprite {
    std::shared_ptr<const Texture> texture;
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{1.0f};
    glm::vec2 size{0.0f};        // in texture pixels
    glm::vec4 border{0.0f};      // left, bottom, right, top, in texture pixels
    glm::vec2 pivot{0.5f};
    std::string name;

    bool HasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

// Named sprites over one texture. Lookups of unknown names log an error once per name and
// return nullptr; the UI then draws a plain quad.
class SpriteAtlas {
public:
    explicit SpriteAtlas(std::shared_ptr<const Texture> texture);

    const std::shared_ptr<const Texture>& GetTexture() const { return texture_; }
    // Pixel rectangle with origin at the bottom left of the texture.
    const Sprite& Add(std::string name, glm::ivec2 origin, glm::ivec2 size, glm::vec4 border = glm::vec4(0.0f),
                      glm::vec2 pivot = glm::vec2(0.5f));
    const Sprite* Find(std::string_view name) const;
    bool Contains(std::string_view name) const;
    std::vector<std::string> Names() const;
    std::size_t Count() const { return sprites_.size(); }

private:
    std::shared_ptr<const Texture> texture_;
    std::map<std::string, Sprite, std::less<>> sprites_;
    mutable std::map<std::string, bool, std::less<>> reportedMissing_;
};

}  // namespace engine
