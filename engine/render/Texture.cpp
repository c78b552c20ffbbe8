/*
 * Builds textures that are valid whatever the input, and keeps a table of named sprites cut from
 * one texture. Each Texture object gets its own id, copies included, so two textures with equal
 * pixels can still be told apart. SpriteAtlas converts pixel rectangles to texture coordinates
 * once, when a sprite is added, and later lookups return pointers into its map.
 */
#include "engine/render/Texture.h"

#include <atomic>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Ids start at 1, so 0 is not handed out first. The counter is atomic because textures may be made
// on several threads; relaxed order is enough as only uniqueness matters.
std::uint64_t NextTextureId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba, TextureFilter filter, TextureWrap wrap,
                 bool mipmaps)
    : width_(width > 0 ? width : 1),
      height_(height > 0 ? height : 1),
      pixels_(std::move(rgba)),
      filter_(filter),
      wrap_(wrap),
      mipmaps_(mipmaps),
      id_(NextTextureId()) {
    const std::size_t expected = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u;
    // Tests the raw arguments, because width_ and height_ are already raised to 1: a 0x0 request
    // becomes a 1x1 magenta texture.
    if (width <= 0 || height <= 0 || pixels_.size() != expected) {
        Log::Errorf("Texture: {}x{} needs {} bytes, got {}; showing magenta instead", width, height, expected,
                    pixels_.size());
        pixels_.assign(expected, 0);
        for (std::size_t i = 0; i < expected; i += 4) {
            pixels_[i] = 255;
            pixels_[i + 2] = 255;
            pixels_[i + 3] = 255;
        }
    }
}

// Copies pixels and finished mip levels, but takes a new id and starts again at version 1, so
// later edits to either texture do not affect the other.
Texture::Texture(const Texture& other)
    : width_(other.width_),
      height_(other.height_),
      pixels_(other.pixels_),
      filter_(other.filter_),
      wrap_(other.wrap_),
      mipmaps_(other.mipmaps_),
      mipLevels_(other.mipLevels_),
      id_(NextTextureId()) {}

void Texture::MakeMipLevels() {
    // Does nothing when levels exist. Pixels changed later through a reference kept from Edit()
    // would leave them stale, so call Edit() again for each round of changes.
    if (mipmaps_ && mipLevels_.empty()) mipLevels_ = MipChain(pixels_.data(), width_, height_, 4);
}

SpriteAtlas::SpriteAtlas(std::shared_ptr<const Texture> texture) : texture_(std::move(texture)) {}

const Sprite& SpriteAtlas::Add(std::string name, glm::ivec2 origin, glm::ivec2 size, glm::vec4 border,
                               glm::vec2 pivot) {
    Sprite s;
    s.texture = texture_;
    const glm::vec2 texSize = texture_ ? glm::vec2(texture_->Width(), texture_->Height()) : glm::vec2(1.0f);
    // In a 256x256 texture, origin (128, 0) with size (64, 64) gives uvMin (0.5, 0) and uvMax
    // (0.75, 0.25).
    s.uvMin = glm::vec2(origin) / texSize;
    s.uvMax = glm::vec2(origin + size) / texSize;
    s.size = glm::vec2(size);
    s.border = border;
    s.pivot = pivot;
    s.name = name;
    // Adding a known name overwrites that sprite in place, so pointers from earlier lookups then
    // see the new data. Map nodes do not move, so adding other names leaves them valid.
    auto [it, inserted] = sprites_.insert_or_assign(std::move(name), std::move(s));
    (void)inserted;
    return it->second;
}

const Sprite* SpriteAtlas::Find(std::string_view name) const {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return &it->second;
    // The missing name is remembered in a mutable map, so this const method does write, and
    // concurrent lookups need outside locking.
    if (reportedMissing_.find(name) == reportedMissing_.end()) {
        reportedMissing_.emplace(std::string(name), true);
        Log::Errorf("SpriteAtlas: no sprite named '{}'", name);
    }
    return nullptr;
}

bool SpriteAtlas::Contains(std::string_view name) const { return sprites_.find(name) != sprites_.end(); }

// Names come out sorted, following the map's order.
std::vector<std::string> SpriteAtlas::Names() const {
    std::vector<std::string> names;
    names.reserve(sprites_.size());
    for (const auto& [name, sprite] : sprites_) names.push_back(name);
    return names;
}

}  // namespace engine
