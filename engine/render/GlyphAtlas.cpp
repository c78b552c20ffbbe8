/*
 * Turns glyph outlines into signed-distance bitmaps and packs them on demand into one square
 * image. A request looks in the glyph map first; on a miss the outline is rasterised into scratch
 * buffers, run through an outside and an inside distance transform, and copied onto the current
 * shelf, a row filled from left to right. The rows touched join a dirty range that grows until
 * ClearDirty. Calls share the scratch buffers, so two threads must not request glyphs from one
 * atlas at once.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <stb/stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/render/Font.h"

namespace engine {

namespace {

// Large but finite: with a real infinity, intersecting two unseeded samples would compute inf -
// inf and give NaN.
constexpr float kFar = 1e20f;

// One pass of the exact squared Euclidean distance transform (Felzenszwalb & Huttenlocher)
// over `n` samples spaced `stride` apart.
void DistanceTransform1D(float* grid, int n, int stride, std::vector<float>& f, std::vector<int>& v,
                         std::vector<float>& z) {
    const auto at = [](auto& vec, int i) -> auto& { return vec[static_cast<std::size_t>(i)]; };
    for (int q = 0; q < n; ++q) at(f, q) = grid[q * stride];
    // Where the parabolas rooted at q and r cross. With equal heights at 4 and 0 that is 16 / 8 =
    // 2, the midpoint.
    const auto intersect = [&](int q, int r) {
        return (at(f, q) + static_cast<float>(q * q) - at(f, r) - static_cast<float>(r * r)) /
               static_cast<float>(2 * q - 2 * r);
    };
    int k = 0;
    at(v, 0) = 0;
    at(z, 0) = -kFar;
    at(z, 1) = kFar;
    for (int q = 1; q < n; ++q) {
        float s = intersect(q, at(v, k));
        // A parabola whose range would start at or after the new crossing is hidden by the new one
        // and is dropped from the envelope.
        while (s <= at(z, k)) {  // z[0] is -inf, so this stops at k = 0
            --k;
            s = intersect(q, at(v, k));
        }
        ++k;
        at(v, k) = q;
        at(z, k) = s;
        at(z, k + 1) = kFar;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (at(z, k + 1) < static_cast<float>(q)) ++k;
        const int r = at(v, k);
        // Reads the saved copy in f, since grid is being overwritten as the loop runs.
        grid[q * stride] = static_cast<float>((q - r) * (q - r)) + at(f, r);
    }
}

// Squared distances add per axis, so the row pass can build on the column pass and still be exact.
void DistanceTransform2D(std::vector<float>& grid, int w, int h, std::vector<float>& f, std::vector<int>& v,
                         std::vector<float>& z) {
    for (int x = 0; x < w; ++x) DistanceTransform1D(grid.data() + x, h, w, f, v, z);
    for (int y = 0; y < h; ++y) DistanceTransform1D(grid.data() + y * w, w, 1, f, v, z);
}

// About 10 % apart: the nearest bucket is never more than 5 % off the shown size.
constexpr std::array<float, 28> kBuckets = {10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 24, 27, 30, 33,
                                            36, 40, 44, 49, 54, 60, 66, 73, 80, 88, 97, 107, 118, 128};
}

// The negated test also sends NaN to the smallest bucket.
float GlyphAtlas::BucketFor(float pixelSize) {
    if (!(pixelSize > kBuckets.front())) return kBuckets.front();
    for (std::size_t i = 1; i < kBuckets.size(); ++i) {
        // Nearest bucket in ratio terms.
        if (pixelSize <= kBuckets[i]) {
            // Compares with the geometric mean without a square root: 17 lies between 16 and 18,
            // and 289 > 288, so it takes 18.
            return pixelSize * pixelSize <= kBuckets[i - 1] * kBuckets[i] ? kBuckets[i - 1] : kBuckets[i];
        }
    }
    return kBuckets.back();
}

// Coverage bitmap from stb, padded, then turned into a distance field: anti-aliased edge pixels
// seed the transform with their sub-pixel distance, so the edge stays as smooth as the bitmap.
const std::uint8_t* GlyphAtlas::Rasterise(const void* fontInfo, int glyph, float scale, int& w, int& h, int& xoff,
                                          int& yoff) {
    const auto* info = static_cast<const stbtt_fontinfo*>(fontInfo);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    const int gw = x1 - x0, gh = y1 - y0;
    // Glyphs without ink, such as a space, end here with w and h untouched.
    if (gw <= 0 || gh <= 0) return nullptr;
    const int pad = padding_;
    w = gw + 2 * pad;
    h = gh + 2 * pad;
    xoff = x0 - pad;
    yoff = y0 - pad;
    coverage_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // Starts pad rows down and pad columns in, with the padded width as stride, which leaves an
    // empty border for the field to fall off in.
    stbtt_MakeGlyphBitmap(info, coverage_.data() + pad * w + pad, gw, gh, w, scale, scale, glyph);

    const std::size_t n = coverage_.size();
    outer_.resize(n);
    inner_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = static_cast<float>(coverage_[i]) / 255.0f;
        if (a >= 1.0f) {
            outer_[i] = 0.0f;
            inner_[i] = kFar;
        } else if (a <= 0.0f) {
            outer_[i] = kFar;
            inner_[i] = 0.0f;
        } else {
            // Coverage stands in for distance to the edge: 0.25 puts the pixel centre 0.25
            // outside, 0.75 puts it 0.25 inside.
            const float d = 0.5f - a;
            outer_[i] = d > 0.0f ? d * d : 0.0f;
            inner_[i] = d < 0.0f ? d * d : 0.0f;
        }
    }
    const int longest = std::max(w, h);
    scratchF_.resize(static_cast<std::size_t>(longest));
    scratchV_.resize(static_cast<std::size_t>(longest));
    // One more than the samples, because the envelope writes an end boundary at k + 1.
    scratchZ_.resize(static_cast<std::size_t>(longest) + 1);
    DistanceTransform2D(outer_, w, h, scratchF_, scratchV_, scratchZ_);
    DistanceTransform2D(inner_, w, h, scratchF_, scratchV_, scratchZ_);
    const float perPixel = 127.0f / static_cast<float>(pad);
    for (std::size_t i = 0; i < n; ++i) {
        const float outside = std::sqrt(outer_[i]) - std::sqrt(inner_[i]);  // > 0 outside the glyph
        // With 6 pixels of padding a step is about 21.2, so one pixel outside stores 106 and six
        // store 1. The clamp keeps deep interiors from overflowing the byte.
        coverage_[i] = static_cast<std::uint8_t>(std::clamp(128.0f - outside * perPixel, 0.0f, 255.0f));
    }
    return coverage_.data();
}

// Bucket 40 gets 6 pixels; small buckets are held at 3, where 14 % of 10 would round to 1.
int GlyphAtlas::PaddingFor(float bucket) { return std::max(3, static_cast<int>(std::lround(bucket * 0.14f))); }

// Keeps a reference to the font, which must therefore outlive the atlas.
GlyphAtlas::GlyphAtlas(const Font& font, float bucket)
    : font_(font), bucket_(bucket), padding_(PaddingFor(bucket)), side_(bucket <= 24 ? 512 : bucket <= 56 ? 1024 : 2048) {
    pixels_.assign(static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_), 0);
}

const GlyphBitmap* GlyphAtlas::Get(char32_t codepoint) {
    auto it = glyphs_.find(codepoint);
    if (it != glyphs_.end()) return &it->second;

    const auto* info = static_cast<const stbtt_fontinfo*>(font_.NativeInfo());
    const int glyph = font_.GlyphIndex(codepoint);
    const float scale = font_.Scale(bucket_);
    int w = 0, h = 0, xoff = 0, yoff = 0;
    const std::uint8_t* sdf = Rasterise(info, glyph, scale, w, h, xoff, yoff);
    GlyphBitmap entry;
    if (sdf && w > 0 && h > 0) {
        // The extra 1 keeps an empty pixel between neighbours and at the right and bottom sides. A
        // new shelf starts below the tallest bitmap of the last one.
        if (shelfX_ + w + 1 > side_) {
            shelfX_ = 1;
            shelfY_ += shelfHeight_ + 1;
            shelfHeight_ = 0;
        }
        // The second test catches a bitmap too wide even for a fresh shelf. Nothing is cached on
        // this path, so nullptr stays distinct from a cached empty glyph.
        if (shelfY_ + h + 1 > side_ || w + 2 > side_) {
            if (!reportedFull_) {
                reportedFull_ = true;
                Log::Warningf("GlyphAtlas: the {} px atlas is full; further new glyphs are not drawn", bucket_);
            }
            return nullptr;
        }
        for (int row = 0; row < h; ++row)
            std::copy_n(sdf + row * w, w,
                        pixels_.begin() + static_cast<std::ptrdiff_t>((shelfY_ + row) * side_ + shelfX_));
        const float inv = 1.0f / static_cast<float>(side_);
        entry.uvTop = glm::vec2(static_cast<float>(shelfX_), static_cast<float>(shelfY_)) * inv;
        entry.uvBottom = glm::vec2(static_cast<float>(shelfX_ + w), static_cast<float>(shelfY_ + h)) * inv;
        // stb measures y downwards from the baseline, hence the sign change.
        entry.offset = glm::vec2(static_cast<float>(xoff), static_cast<float>(-yoff));
        entry.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
        entry.empty = false;
        // A clean range is replaced, not merged: taking the minimum with its 0 would mark every
        // row from the top as changed.
        if (dirtyBegin_ == dirtyEnd_) {
            dirtyBegin_ = shelfY_;
            dirtyEnd_ = shelfY_ + h;
        } else {
            dirtyBegin_ = std::min(dirtyBegin_, shelfY_);
            dirtyEnd_ = std::max(dirtyEnd_, shelfY_ + h);
        }
        shelfX_ += w + 1;
        shelfHeight_ = std::max(shelfHeight_, h);
    }
    // Empty glyphs are cached too, so a space is rasterised once. Map elements don't move on
    // rehash, so pointers handed out earlier stay valid.
    return &glyphs_.emplace(codepoint, entry).first->second;
}

}  // namespace engine
