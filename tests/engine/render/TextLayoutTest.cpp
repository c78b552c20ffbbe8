// UTF-8 decoding, line breaking, measurement and glyph placement (no GL needed).
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextLayout.h"

namespace {

using namespace engine;

// One input and the code points it must decode to; the name is only printed when the comparison
// fails.
struct Utf8Case {
    const char* name;
    std::string bytes;
    std::vector<char32_t> expected;
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

// Calls DecodeUtf8 until the string is used up, as a text loop would; the function moves pos
// forward itself.
TEST_P(Utf8Test, DecodesOrReplaces) {
    const Utf8Case& c = GetParam();
    std::vector<char32_t> got;
    for (std::size_t pos = 0; pos < c.bytes.size();) {
        const std::size_t before = pos;
        got.push_back(DecodeUtf8(c.bytes, pos));
        // These two are fatal on purpose: a decoder that stood still would keep this loop running
        // and growing the vector, and one that went past the end would read outside the string on
        // its next call.
        ASSERT_GT(pos, before);
        ASSERT_LE(pos, c.bytes.size());
    }
    EXPECT_EQ(got, c.expected) << c.name;
}

// Broken input gives one U+FFFD for each byte that cannot be used, not one for the whole sequence:
// the surrogate ED A0 80 gives three, and E2 followed by "a" gives one and keeps the letter. The
// literals are split before "a" because a hex escape would otherwise take that letter as another
// digit. Tests are named by index since gtest does not accept spaces in names.
INSTANTIATE_TEST_SUITE_P(
    Utf8, Utf8Test,
    ::testing::Values(Utf8Case{"ascii", "Ab1", {U'A', U'b', U'1'}},
                      Utf8Case{"two bytes", "\xC3\xA9", {0xE9}},
                      Utf8Case{"three bytes", "\xE2\x80\x94", {0x2014}},
                      Utf8Case{"four bytes", "\xF0\x9F\x92\xB0", {0x1F4B0}},
                      Utf8Case{"lone continuation", "\x80" "a", {0xFFFD, U'a'}},
                      Utf8Case{"truncated at the end", "a\xE2\x80", {U'a', 0xFFFD, 0xFFFD}},
                      Utf8Case{"broken sequence", "\xE2" "a", {0xFFFD, U'a'}},
                      Utf8Case{"overlong", "\xC0\xAF", {0xFFFD, 0xFFFD}},
                      Utf8Case{"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}),
    [](const ::testing::TestParamInfo<Utf8Case>& param) { return std::to_string(param.index); });

// Skips its tests when the font cannot be loaded; scratch is the line buffer that the layout calls
// refill, shared by the tests so that each need not declare one.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = fonts.Get(FontFace::Regular);
        if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    // BreakLines gives byte ranges into the text; they are copied out as strings here so that the
    // results outlive the next use of scratch.
    std::vector<std::string> Lines(std::string_view text, float size, float width) {
        BreakLines(*font, text, size, width, scratch);
        std::vector<std::string> out;
        for (const TextLine& l : scratch) out.emplace_back(text.substr(l.begin, l.end - l.begin));
        return out;
    }

    FontSet fonts;
    const Font* font = nullptr;
    std::vector<TextLine> scratch;
};

TEST_F(TextLayoutTest, BreaksAtNewlinesAndWrapsAtSpaces) {
    using V = std::vector<std::string>;
    // A width of 0 turns wrapping off. Empty text still has one line, and a newline at the end
    // opens another, empty one.
    EXPECT_EQ(Lines("", 20, 0), V{""});
    EXPECT_EQ(Lines("one\ntwo\n", 20, 0), (V{"one", "two", ""}));
    const TextStyle style{.font = FontFace::Regular, .size = 20};
    float word = 0.0f;
    // The widest of the three words sets the wrap width, so the test does not depend on the font's
    // exact metrics.
    for (const char* w : {"Offline", "earnings", "doubled"}) word = std::max(word, MeasureText(*font, w, style, 0, scratch).x);
    // Room for one word per line: the spaces at the breaks disappear.
    EXPECT_EQ(Lines("Offline earnings doubled", 20, word * 1.1f), (V{"Offline", "earnings", "doubled"}));
    EXPECT_EQ(Lines("Offline earnings", 20, word * 10), V{"Offline earnings"});
    // A word longer than the width breaks between letters instead of overflowing forever.
    const V broken = Lines("Incomprehensibilities", 20, word * 0.5f);
    // At half the widest word's width, this longer word needs at least three lines; joining them
    // shows that no letter was lost or repeated at a break.
    ASSERT_GT(broken.size(), 2u);
    std::string joined;
    for (const std::string& s : broken) joined += s;
    EXPECT_EQ(joined, "Incomprehensibilities");
    // Even an absurdly small width makes progress (one character per line).
    EXPECT_EQ(Lines("abc", 20, 0.001f), (V{"a", "b", "c"}));
}

TEST_F(TextLayoutTest, MeasurementGrowsWithTextSizeAndLines) {
    TextStyle style{.font = FontFace::Regular, .size = 20};
    const glm::vec2 one = MeasureText(*font, "Coins", style, 0, scratch);
    const glm::vec2 two = MeasureText(*font, "Coins\nCoins", style, 0, scratch);
    style.size = 40;
    const glm::vec2 big = MeasureText(*font, "Coins", style, 0, scratch);
    EXPECT_GT(one.x, 0.0f);
    EXPECT_FLOAT_EQ(two.x, one.x);
    // A second line adds one line height and nothing else, and leaves the width as it was, since
    // the wider line decides it.
    EXPECT_NEAR(two.y - one.y, font->LineHeight(20), 1e-3f);
    EXPECT_NEAR(big.x, one.x * 2.0f, 1e-3f);  // exact scaling: layout is size-independent
    EXPECT_NEAR(big.y, one.y * 2.0f, 1e-3f);
    // A trailing space may add to the width but must not reduce it; the small negative bound
    // allows for rounding.
    EXPECT_GT(MeasureText(*font, "Coins ", style, 0, scratch).x - big.x, -1e-3f);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheRect) {
    TextStyle style{.font = FontFace::Regular, .size = 20};
    // The rect starts at x 100, y 50 and is 300 wide and 200 high, with y pointing up, so its
    // right edge is at 400 and its top at 250.
    const Rect rect{100, 50, 300, 200};
    const float width = MeasureText(*font, "Hi", style, 0, scratch).x;
    struct Case {
        TextAlign align;
        TextVerticalAlign vertical;
        float firstPenX;
        float baseline;
    };
    // Descent is negative, below the baseline, so subtracting it adds it to the height. With a
    // height of 24, the middle case puts the top of the line at 50 + 224 / 2 = 162, which leaves
    // 88 above it and 88 below.
    const float ascent = font->Ascent(20), height = ascent - font->Descent(20);
    const Case cases[] = {
        {TextAlign::Left, TextVerticalAlign::Top, 100, 250 - ascent},
        {TextAlign::Center, TextVerticalAlign::Middle, 100 + (300 - width) / 2, 50 + (200 + height) / 2 - ascent},
        {TextAlign::Right, TextVerticalAlign::Bottom, 400 - width, 50 + height - ascent},
    };
    for (const Case& c : cases) {
        style.align = c.align;
        style.verticalAlign = c.vertical;
        std::vector<glm::vec2> pens;
        ForEachGlyph(*font, "Hi", style, rect, scratch, [&](char32_t, glm::vec2 pen) { pens.push_back(pen); });
        ASSERT_EQ(pens.size(), 2u);
        EXPECT_NEAR(pens[0].x, c.firstPenX, 1e-3f);
        EXPECT_NEAR(pens[0].y, c.baseline, 1e-3f);
        EXPECT_GT(pens[1].x, pens[0].x);
    }
}

// Walks the sizes upwards in half steps; a bucket may repeat but must not fall as the size grows.
TEST(GlyphAtlas, BucketsAreStableAndCoverEverySize) {
    float previous = 0.0f;
    for (float size = 1.0f; size < 400.0f; size += 0.5f) {
        const float bucket = GlyphAtlas::BucketFor(size);
        EXPECT_GE(bucket, previous);
        EXPECT_GE(bucket, GlyphAtlas::kMinBucket);
        EXPECT_LE(bucket, GlyphAtlas::kMaxBucket);
        // Beyond the two limits the bucket stays within them however far the size goes, so
        // closeness is only asked for between them. A size of 50 there needs a bucket between 47
        // and 53.
        if (size >= GlyphAtlas::kMinBucket && size <= GlyphAtlas::kMaxBucket) {
            EXPECT_LT(std::abs(bucket / size - 1.0f), 0.06f) << size;  // never far from the shown size
        }
        previous = bucket;
    }
    EXPECT_EQ(GlyphAtlas::BucketFor(-5.0f), GlyphAtlas::kMinBucket);
    // NaN compares false with everything, so a plain clamp would let it through as it is.
    EXPECT_EQ(GlyphAtlas::BucketFor(std::nanf("")), GlyphAtlas::kMinBucket);
}

TEST(GlyphAtlas, DistanceFieldHasItsEdgeAtTheGlyphOutline) {
    FontSet fonts;
    const Font* font = fonts.Get(FontFace::Bold);
    if (!font) GTEST_SKIP() << "DejaVu Sans Bold is not installed";
    GlyphAtlas atlas(*font, 40.0f);
    const GlyphBitmap* space = atlas.Get(U' ');
    ASSERT_NE(space, nullptr);
    EXPECT_TRUE(space->empty);
    const GlyphBitmap* l = atlas.Get(U'l');
    ASSERT_NE(l, nullptr);
    ASSERT_FALSE(l->empty);
    EXPECT_EQ(atlas.Get(U'l'), l);  // cached
    // Across the middle row of the bitmap: outside at the padding, inside in the stem.
    const int side = atlas.Side();
    // The texture coordinates are fractions of the atlas side, so multiplying by the side gives
    // the glyph's first texel. Pixels are one byte each, row after row: with side 512 and a corner
    // at (10, 5), value(0, 0) reads index 5 * 512 + 10 = 2570.
    const int x0 = static_cast<int>(l->uvTop.x * side), y0 = static_cast<int>(l->uvTop.y * side);
    const int w = static_cast<int>(l->size.x), h = static_cast<int>(l->size.y);
    const auto value = [&](int x, int y) { return atlas.Pixels()[static_cast<std::size_t>((y0 + y) * side + x0 + x)]; };
    EXPECT_LT(value(0, h / 2), 20);
    EXPECT_GT(value(w / 2, h / 2), 160);
    EXPECT_GT(atlas.DirtyEnd(), atlas.DirtyBegin());
}

}  // namespace
