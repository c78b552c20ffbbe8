// engine/render/GlyphAtlas.h — signed-distance glyph bitmaps of one font at one pixel size,
// packed into a single-channel atlas on demand.
//
// Text is rasterised at (about) the pixel size it is shown at, then kept per size bucket: sizes
// are rounded to a bucket about 10 % apart and the distance field absorbs the small rescale, so
// text stays sharp at every window size without one atlas per exact size. The distance field
// also gives outlines for free: the edge sits at 128/255 and each `padding` pixel outwards
// lowers the value by 127/padding.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

class Font;

struct GlyphBitmap {
    glm::vec2 uvTop{0.0f};     // u, v of the bitmap's top-left corner
    glm::vec2 uvBottom{0.0f};  // u, v of the bottom-right corner
    glm::vec2 offset{0.0f};    // top-left corner relative to the pen on the baseline, y up, bucket px
    glm::vec2 size{0.0f};      // bucket px
    bool empty = true;         // nothing to draw (space, missing outline)
};

class GlyphAtlas {
public:
    // Pixel sizes are mapped to buckets in [kMinBucket, kMaxBucket]; larger text reuses the
    // largest bucket, scaled.
    static constexpr float kMinBucket = 10.0f;
    static constexpr float kMaxBucket = 128.0f;
    static float BucketFor(float pixelSize);
    static int PaddingFor(float bucket);

    GlyphAtlas(const Font& font, float bucket);

    float Bucket() const { return bucket_; }
    int Padding() const { return padding_; }
    int Side() const { return side_; }
    // Rasterises on first request. nullptr when the atlas is full (logged once).
    const GlyphBitmap* Get(char32_t codepoint);

    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    // Rows changed since the last ClearDirty: [dirtyBegin, dirtyEnd), empty when equal.
    int DirtyBegin() const { return dirtyBegin_; }
    int DirtyEnd() const { return dirtyEnd_; }
    void ClearDirty() { dirtyBegin_ = dirtyEnd_ = 0; }

    std::uint64_t LastUsedFrame() const { return lastUsed_; }
    void MarkUsed(std::uint64_t frame) { lastUsed_ = frame; }

private:
    const std::uint8_t* Rasterise(const void* fontInfo, int glyph, float scale, int& w, int& h, int& xoff, int& yoff);

    const Font& font_;
    float bucket_;
    int padding_;
    int side_;
    std::vector<std::uint8_t> pixels_;  // row 0 is the top row of the first shelf
    std::unordered_map<char32_t, GlyphBitmap> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    int dirtyBegin_ = 0, dirtyEnd_ = 0;
    bool reportedFull_ = false;
    std::uint64_t lastUsed_ = 0;
    // Reused between glyphs.
    std::vector<std::uint8_t> coverage_;
    std::vector<float> outer_, inner_, scratchF_, scratchZ_;
    std::vector<int> scratchV_;
};

}  // namespace engine
