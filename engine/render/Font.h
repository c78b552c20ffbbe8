// engine/render/Font.h — TrueType faces (stb_truetype) with the metrics text layout needs.
//
// Sizes are em sizes in pixels (or world units for text in 3D): the size a designer types, the
// same at every window size; the renderer rasterises glyphs at the pixel size they end up at.
// FontSet loads the two DejaVu faces the game uses on first use; a missing file is logged once
// and text in that face then measures as empty and draws nothing.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class FontFace { Regular, Bold };

class Font {
public:
    // nullptr (with an error in the log) when the file is missing or not a font.
    static std::unique_ptr<Font> Load(const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Path() const { return path_; }

    float Scale(float size) const { return size * emScale_; }  // font units to pixels
    float Ascent(float size) const { return ascent_ * Scale(size); }
    float Descent(float size) const { return descent_ * Scale(size); }  // negative: below the baseline
    float LineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * Scale(size); }

    int GlyphIndex(char32_t codepoint) const;
    float Advance(char32_t codepoint, float size) const;
    float Kerning(char32_t left, char32_t right, float size) const;

    // The stb font info, for the glyph rasteriser; opaque to everyone else.
    const void* NativeInfo() const;

private:
    Font() = default;
    struct Impl;

    std::string path_;
    std::vector<unsigned char> data_;
    std::unique_ptr<Impl> impl_;
    float emScale_ = 0.0f;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
    // Printable ASCII is looked up constantly; cache its glyphs, advances and kerning pairs.
    static constexpr int kCacheFirst = 32, kCacheCount = 95;
    std::array<int, kCacheCount> asciiGlyph_{};
    std::array<int, kCacheCount> asciiAdvance_{};
    mutable std::vector<std::int16_t> asciiKerning_;  // kCacheCount², kKernUnknown until looked up
    static constexpr std::int16_t kKernUnknown = INT16_MIN;
};

class FontSet {
public:
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    FontSet();
    // Replace a face's file before first use (tests, other fonts).
    void SetPath(FontFace face, std::string path);
    // nullptr when the face could not be loaded.
    const Font* Get(FontFace face);

private:
    struct Slot {
        std::string path;
        std::unique_ptr<Font> font;
        bool tried = false;
    };
    std::array<Slot, 2> slots_;
};

}  // namespace engine
