// engine/render/TextLayout.h — text styles, UTF-8 decoding, line breaking and glyph placement.
//
// Layout is pure CPU work shared by every renderer (the null renderer measures exactly like the
// GL one, so UI layout is the same headless and windowed). Coordinates are y-up: a rectangle is
// (x, y, width, height) with y at its bottom edge; lines run downwards from the top.
//
// Contents: TextAlign, TextVerticalAlign, TextStyle, TextLine; DecodeUtf8;
// BreakLines; MeasureText; TextBlockHeight; ForEachGlyph.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Font.h"
#include "engine/render/Rect.h"

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
    FontFace font = FontFace::Bold;
    float size = 36.0f;  // em size: pixels on screen, world units in 3D
    glm::vec4 color{1.0f};
    TextAlign align = TextAlign::Center;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
    bool wrap = false;          // wrap at the rectangle's width
    float lineSpacing = 1.0f;   // multiplier on the font's line height
    float outlineWidth = 0.0f;  // same units as size; limited to about a eighth of the size
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 shadowOffset{0.0f};  // drawn when non-zero and shadowColor has alpha; y-up units
    glm::vec4 shadowColor{0.0f, 0.0f, 0.0f, 0.6f};
};

// Byte range [begin, end) of one laid-out line and its advance width.
struct TextLine {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    float width = 0.0f;
};

// Decodes the code point at `pos` and advances `pos` past it. Malformed bytes decode as
// U+FFFD one byte at a time, so broken input still lays out and never reads past the end.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// Splits at '\n' and, when maxWidth > 0, greedily at spaces (a word wider than the width breaks
// between characters). Spaces at a wrap point are dropped. `lines` is reused (no allocation
// once its capacity suffices). An empty text gives one empty line.
void BreakLines(const Font& font, std::string_view text, float size, float maxWidth, std::vector<TextLine>& lines);

// Height of a block of `lineCount` lines: the first line's ascent to the last line's descent.
float TextBlockHeight(const Font& font, float size, float lineSpacing, std::size_t lineCount);

// Width (widest line) and height of the text in `style`, wrapped to maxWidth when > 0.
glm::vec2 MeasureText(const Font& font, std::string_view text, const TextStyle& style, float maxWidth,
                      std::vector<TextLine>& scratch);

// Calls f(codepoint, glm::vec2 penOnBaseline) for every visible glyph of the text laid out in
// `rect` with the style's alignment (and wrapping when style.wrap). Whitespace is skipped.
template <class F>
void ForEachGlyph(const Font& font, std::string_view text, const TextStyle& style, const Rect& rect,
                  std::vector<TextLine>& scratch, F&& f) {
    const float size = style.size;
    BreakLines(font, text, size, style.wrap ? rect.width : 0.0f, scratch);
    const float lineHeight = font.LineHeight(size) * style.lineSpacing;
    const float blockHeight = TextBlockHeight(font, size, style.lineSpacing, scratch.size());
    float top = rect.y + rect.height;
    if (style.verticalAlign == TextVerticalAlign::Middle) top = rect.y + (rect.height + blockHeight) * 0.5f;
    else if (style.verticalAlign == TextVerticalAlign::Bottom) top = rect.y + blockHeight;
    float baseline = top - font.Ascent(size);
    for (const TextLine& line : scratch) {
        float x = rect.x;
        if (style.align == TextAlign::Center) x = rect.x + (rect.width - line.width) * 0.5f;
        else if (style.align == TextAlign::Right) x = rect.x + rect.width - line.width;
        std::size_t pos = line.begin;
        char32_t previous = 0;
        while (pos < line.end) {
            const char32_t cp = DecodeUtf8(text, pos);
            if (previous != 0) x += font.Kerning(previous, cp, size);
            if (cp != U' ' && cp != U'\t' && cp != U'\r') f(cp, glm::vec2(x, baseline));
            x += font.Advance(cp, size);
            previous = cp;
        }
        baseline -= lineHeight;
    }
}

}  // namespace engine
