// The smaller texture levels made on the CPU: sizes, rounding, odd sides, and the whole chain.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/MipChain.h"
#include "engine/render/Texture.h"

namespace {

using engine::HalveImage;
using engine::MipChain;

struct HalveCase {
    const char* name;
    int width, height, channels;
    std::vector<std::uint8_t> pixels;   // rows bottom to top
    std::vector<std::uint8_t> expected;
};

class HalveTest : public ::testing::TestWithParam<HalveCase> {};

TEST_P(HalveTest, EachPixelIsTheRoundedMeanOfThePixelsItCovers) {
    const HalveCase& c = GetParam();
    EXPECT_EQ(HalveImage(c.pixels.data(), c.width, c.height, c.channels), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, HalveTest,
    ::testing::Values(
        // (1 + 2 + 3 + 4) / 4 = 2.5 rounds up; each channel on its own.
        HalveCase{"TwoByTwoRgba", 2, 2, 4, {1, 0, 255, 10, 2, 0, 255, 10, 3, 0, 0, 10, 4, 1, 0, 11}, {3, 0, 128, 10}},
        HalveCase{"FourByTwoGrey", 4, 2, 1, {0, 4, 8, 8, 4, 4, 8, 8}, {3, 8}},
        // An odd side: the last pixel joins the last span instead of being dropped.
        HalveCase{"FiveByOne", 5, 1, 1, {10, 20, 30, 60, 90}, {15, 60}},
        HalveCase{"OneByFour", 1, 4, 1, {0, 2, 100, 101}, {1, 101}},
        HalveCase{"ThreeByThree", 3, 3, 1, {9, 9, 9, 9, 9, 9, 9, 9, 0}, {8}},
        // Premultiplied colour: a half-covered edge averages to a quarter-covered pixel.
        HalveCase{"ClearAndOpaque", 2, 2, 4, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 100, 40, 255}, {50, 25, 10, 64}}),
    [](const ::testing::TestParamInfo<HalveCase>& p) { return std::string(p.param.name); });

TEST(MipChainTest, RunsDownToOnePixelKeepingTheMean) {
    // 8×2 of one grey with a bright column: every level keeps the overall mean.
    std::vector<std::uint8_t> pixels(8 * 2, 40);
    pixels[0] = pixels[8] = 200;
    const auto levels = MipChain(pixels.data(), 8, 2, 1);
    ASSERT_EQ(levels.size(), 3u);
    const int sizes[3][2] = {{4, 1}, {2, 1}, {1, 1}};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].width, sizes[i][0]) << i;
        EXPECT_EQ(levels[i].height, sizes[i][1]) << i;
        EXPECT_EQ(levels[i].pixels.size(), static_cast<std::size_t>(sizes[i][0] * sizes[i][1])) << i;
    }
    EXPECT_EQ(levels[0].pixels, (std::vector<std::uint8_t>{120, 40, 40, 40}));
    EXPECT_EQ(levels[2].pixels, (std::vector<std::uint8_t>{60}));
    EXPECT_TRUE(MipChain(pixels.data(), 1, 1, 1).empty());
}

TEST(MipChainTest, LevelsMadeAheadFollowTheTextureAndGoWithAnEdit) {
    engine::Texture plain(4, 4, std::vector<std::uint8_t>(64, 200), engine::TextureFilter::Linear,
                          engine::TextureWrap::Clamp, false);
    plain.MakeMipLevels();
    EXPECT_TRUE(plain.MipLevels().empty());  // no mipmaps wanted, none made

    engine::Texture texture(4, 4, std::vector<std::uint8_t>(64, 200));
    texture.MakeMipLevels();
    ASSERT_EQ(texture.MipLevels().size(), 2u);
    EXPECT_EQ(texture.MipLevels()[1].pixels, (std::vector<std::uint8_t>{200, 200, 200, 200}));
    EXPECT_EQ(engine::Texture(texture).MipLevels().size(), 2u);
    texture.Edit()[0] = 0;  // the levels no longer match the pixels
    EXPECT_TRUE(texture.MipLevels().empty());
}

}  // namespace
