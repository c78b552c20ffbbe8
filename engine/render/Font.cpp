/*
 * Reads a whole TrueType file into memory and answers glyph and spacing questions about it,
 * scaling font units to the requested size. Load fills tables for printable ASCII in font units,
 * so one table serves every size; other characters go to stb_truetype on each call. FontSet sits
 * on top and loads each face when it is first asked for.
 */
#include "engine/render/Font.h"

#include <stb/stb_truetype.h>

#include "engine/core/Files.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Far above any TrueType face the game would use (the DejaVu faces are under 1 MiB).
constexpr std::size_t kMaxFontBytes = std::size_t{32} << 20;
}  // namespace

// The stb info points into data_ rather than copying it, so those bytes must stay put for as long
// as the font lives.
struct Font::Impl {
    stbtt_fontinfo info{};
};

// Defined here because destroying impl_ needs the complete Impl.
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path) {
    // One read of the whole file (a character at a time it took milliseconds of the boot), and
    // a folder or a pipe at the path is refused instead of waited on.
    const FileRead file = ReadRegularFile(path, kMaxFontBytes);
    if (!file.Ok()) {
        Log::Errorf("Font: cannot open '{}'{}", path, file.error.empty() ? "" : " (" + file.error + ")");
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<Font> font(new Font());
    font->path_ = path;
    font->data_.assign(file.bytes.begin(), file.bytes.end());
    font->impl_ = std::make_unique<Impl>();
    // stb takes no length and would read past an empty buffer, so that case is turned into a
    // failed offset first.
    const int offset = font->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->impl_->info, font->data_.data(), offset)) {
        Log::Errorf("Font: '{}' is not a TrueType font", path);
        return nullptr;
    }
    stbtt_fontinfo& info = font->impl_->info;
    // Scale for an em of one pixel; Scale() multiplies it by the size. With 2048 units per em, an
    // advance of 1024 at size 16 is 8 pixels.
    font->emScale_ = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    stbtt_GetFontVMetrics(&info, &font->ascent_, &font->descent_, &font->lineGap_);
    for (int i = 0; i < kCacheCount; ++i) {
        const int glyph = stbtt_FindGlyphIndex(&info, kCacheFirst + i);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
        font->asciiGlyph_[static_cast<std::size_t>(i)] = glyph;
        font->asciiAdvance_[static_cast<std::size_t>(i)] = advance;
    }
    font->asciiKerning_.assign(static_cast<std::size_t>(kCacheCount * kCacheCount), kKernUnknown);
    return font;
}

const void* Font::NativeInfo() const { return &impl_->info; }

int Font::GlyphIndex(char32_t codepoint) const {
    // Widened to signed before subtracting: a newline (10) gives -22 and misses the table instead
    // of wrapping round.
    const auto slot = static_cast<std::int64_t>(codepoint) - kCacheFirst;
    if (slot >= 0 && slot < kCacheCount) return asciiGlyph_[static_cast<std::size_t>(slot)];
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
}

namespace {
int AsciiSlot(char32_t codepoint, int first, int count) {
    const auto slot = static_cast<std::int64_t>(codepoint) - first;
    return slot >= 0 && slot < count ? static_cast<int>(slot) : -1;
}
}  // namespace

float Font::Advance(char32_t codepoint, float size) const {
    const int slot = AsciiSlot(codepoint, kCacheFirst, kCacheCount);
    int advance = 0;
    if (slot >= 0) {
        advance = asciiAdvance_[static_cast<std::size_t>(slot)];
    } else {
        int bearing = 0;
        stbtt_GetGlyphHMetrics(&impl_->info, GlyphIndex(codepoint), &advance, &bearing);
    }
    return static_cast<float>(advance) * Scale(size);
}

// Order matters: the left character picks the row, the right one the column. For "AV" the slots
// are 33 and 54, so the entry is 33 * 95 + 54 = 3189. The first lookup of a pair writes the table
// even though the method is const, so threads sharing a font would need a lock.
float Font::Kerning(char32_t left, char32_t right, float size) const {
    const int a = AsciiSlot(left, kCacheFirst, kCacheCount), b = AsciiSlot(right, kCacheFirst, kCacheCount);
    if (a >= 0 && b >= 0) {
        std::int16_t& cached = asciiKerning_[static_cast<std::size_t>(a * kCacheCount + b)];
        if (cached == kKernUnknown)
            cached = static_cast<std::int16_t>(stbtt_GetGlyphKernAdvance(
                &impl_->info, asciiGlyph_[static_cast<std::size_t>(a)], asciiGlyph_[static_cast<std::size_t>(b)]));
        return static_cast<float>(cached) * Scale(size);
    }
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, GlyphIndex(left), GlyphIndex(right))) *
           Scale(size);
}

FontSet::FontSet() {
    slots_[0].path = kRegularPath;
    slots_[1].path = kBoldPath;
}

// Destroys the face already loaded, so pointers obtained earlier from Get for it must no longer be
// used.
void FontSet::SetPath(FontFace face, std::string path) {
    Slot& slot = slots_[face == FontFace::Bold ? 1 : 0];
    slot.path = std::move(path);
    slot.font.reset();
    slot.tried = false;
}

const Font* FontSet::Get(FontFace face) {
    Slot& slot = slots_[face == FontFace::Bold ? 1 : 0];
    if (!slot.tried) {
        // Set before loading, so a failed file is not read and logged again on every call; SetPath
        // clears it. The set keeps ownership of the returned font.
        slot.tried = true;
        slot.font = Font::Load(slot.path);
    }
    return slot.font.get();
}

}  // namespace engine
