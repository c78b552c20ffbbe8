/*
 * Turns UTF-8 text into lines of byte ranges with widths, and derives the size of a text block
 * from them. BreakLines walks the text through DecodeUtf8, adds up advances and kerning, and fills
 * a vector owned by the caller. MeasureText runs it and combines the widest line with
 * TextBlockHeight. Offsets count bytes, not characters, and refer to the same text that was passed
 * in.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>

namespace engine {

// Needs pos < text.size(), since the lead byte is read unchecked. The bytes C3 A9 give 3 from the
// lead, then (3 << 6) | 0x29 = 0xE9. Each path moves pos forward by at least one byte, so loops
// over a text end.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    constexpr char32_t kReplacement = 0xFFFD;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // The last continuation byte sits at pos + extra, so that index must exist before the loop
    // reads it.
    if (pos + static_cast<std::size_t>(extra) >= text.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(pos + static_cast<std::size_t>(i));
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the two-byte minimum of 0x80), values past
    // the Unicode range and UTF-16 surrogates.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

// With advances of 10, no kerning and maxWidth 50, "abc def" reaches 50 after 'd', and 'e' would
// make 60. The line closes at the space as bytes 0 to 3 with width 30, and scanning resumes at
// 'd'.
void BreakLines(const Font& font, std::string_view text, float size, float maxWidth, std::vector<TextLine>& lines) {
    lines.clear();
    const auto n = static_cast<std::uint32_t>(text.size());
    TextLine line;
    float width = 0.0f;
    // Last wrap opportunity on the current line: the space's byte offset and the width before it.
    std::uint32_t breakAt = 0;
    float widthAtBreak = 0.0f;
    bool hasBreak = false;
    char32_t previous = 0;
    std::size_t pos = 0;
    while (pos < n) {
        const auto start = static_cast<std::uint32_t>(pos);
        const char32_t cp = DecodeUtf8(text, pos);
        if (cp == U'\n') {
            line.end = start;
            line.width = width;
            lines.push_back(line);
            line.begin = static_cast<std::uint32_t>(pos);
            width = 0.0f;
            hasBreak = false;
            previous = 0;
            continue;
        }
        // previous is 0 at the start of a line, so no kerning is applied across a break.
        const float advance = font.Advance(cp, size) + (previous != 0 ? font.Kerning(previous, cp, size) : 0.0f);
        // A space does not trigger a wrap itself, even past maxWidth; it marks where the next
        // overflowing character can break.
        if (cp == U' ') {
            breakAt = start;
            widthAtBreak = width;
            hasBreak = true;
        } else if (maxWidth > 0.0f && width + advance > maxWidth && start > line.begin) {
            if (hasBreak) {
                // Wrap at the last space; the word in progress moves to the next line.
                line.end = breakAt;
                line.width = widthAtBreak;
                lines.push_back(line);
                std::size_t next = breakAt;
                while (next < n && text[next] == ' ') ++next;
                line.begin = static_cast<std::uint32_t>(next);
                // Goes back to the start of the unfinished word, whose characters are then
                // measured again on the new line.
                pos = next;
            } else {
                // No space to break at, so the line ends before this character. The start >
                // line.begin test above guarantees one character per line; without it, a glyph
                // wider than maxWidth would be retried forever.
                line.end = start;
                line.width = width;
                lines.push_back(line);
                line.begin = start;
                pos = start;
            }
            width = 0.0f;
            hasBreak = false;
            previous = 0;
            continue;
        }
        width += advance;
        previous = cp;
    }
    // The last line is added even when empty, so "a\n" gives two lines.
    line.end = n;
    line.width = width;
    // Trailing spaces do not count towards alignment.
    while (line.end > line.begin && text[line.end - 1] == ' ') {
        --line.end;
        line.width -= font.Advance(U' ', size);
    }
    lines.push_back(line);
}

float TextBlockHeight(const Font& font, float size, float lineSpacing, std::size_t lineCount) {
    // Also keeps lineCount - 1 below from wrapping around, as it is unsigned.
    if (lineCount == 0) return 0.0f;
    // Descent is subtracted and so expected to be negative. Line height 40, spacing 1, ascent 30,
    // descent -10 and 3 lines give 80 + 30 + 10 = 120.
    return font.LineHeight(size) * lineSpacing * static_cast<float>(lineCount - 1) + font.Ascent(size) -
           font.Descent(size);
}

// Ignores style.wrap: maxWidth alone decides whether lines wrap. The broken lines stay in scratch
// for the caller.
glm::vec2 MeasureText(const Font& font, std::string_view text, const TextStyle& style, float maxWidth,
                      std::vector<TextLine>& scratch) {
    BreakLines(font, text, style.size, maxWidth, scratch);
    float width = 0.0f;
    for (const TextLine& line : scratch) width = std::max(width, line.width);
    return {width, TextBlockHeight(font, style.size, style.lineSpacing, scratch.size())};
}

}  // namespace engine
