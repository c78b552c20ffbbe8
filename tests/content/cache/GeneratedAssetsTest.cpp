// Generated assets through the cache: the payloads give back exactly what was packed, a payload
// that does not unpack whole is refused, and LoadOrMake makes an asset only when no whole entry of
// this build is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/audio/SoundSynth.h"
#include "content/cache/GeneratedAssets.h"
#include "content/sprites/Sprites.h"
#include "engine/core/AssetCache.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using content::LoadOrMake;

TEST(GeneratedAssets, PixelsRoundTripWhateverTheirRunsOfTransparency) {
    const std::vector<std::vector<std::uint8_t>> images = {
        std::vector<std::uint8_t>(4 * 6, 0),                                        // all clear
        std::vector<std::uint8_t>(4 * 6, 0xff),                                     // no clear pixel
        {0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},   // alternating, clear at the end
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4},   // one pixel at the very end
    };
    for (const auto& rgba : images) {
        const std::string payload = content::PackPixels(3, 2, rgba);
        std::vector<std::uint8_t> back;
        ASSERT_TRUE(content::UnpackPixels(payload, 3, 2, back));
        EXPECT_EQ(back, rgba);
    }
}

TEST(GeneratedAssets, PayloadsThatDoNotUnpackWholeAreRefused) {
    std::vector<std::uint8_t> rgba(4 * 6, 0);
    rgba[8] = 200;
    const std::string pixels = content::PackPixels(3, 2, rgba);
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(content::UnpackPixels(pixels, 2, 3, out)) << "another size";
    EXPECT_FALSE(content::UnpackPixels(pixels.substr(0, pixels.size() - 1), 3, 2, out)) << "cut";
    EXPECT_FALSE(content::UnpackPixels(pixels + std::string("\1\0\0\0\0\0\0\0", 8), 3, 2, out)) << "more pixels than the image";
    std::string overlong = pixels;
    overlong[8] = '\x7f';  // the first zero run now covers more than the image
    EXPECT_FALSE(content::UnpackPixels(overlong, 3, 2, out));

    const std::vector<engine::AudioClipPtr> clips = {engine::MakeAudioClip("A", {0.5f, -0.25f}),
                                                     engine::MakeAudioClip("B", {1, 2, 3, 4}, 2, 44100)};
    const std::string sound = content::PackClips(clips);
    auto whole = content::UnpackClips(sound);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->size(), 2u);
    EXPECT_EQ((*whole)[1]->Name(), "B");
    EXPECT_EQ((*whole)[1]->Channels(), 2);
    EXPECT_EQ((*whole)[1]->Frequency(), 44100);
    EXPECT_EQ((*whole)[1]->Samples(), clips[1]->Samples());
    for (std::size_t cut = 0; cut < sound.size(); ++cut)
        EXPECT_FALSE(content::UnpackClips(sound.substr(0, cut))) << "cut at " << cut;
    EXPECT_FALSE(content::UnpackClips(sound + "x")) << "trailing bytes";
}

// LoadOrMake over a counted maker: what the cache answers and what it had to make.
struct Counted {
    int made = 0;
    std::vector<std::uint8_t> Get(std::string_view name) {
        return LoadOrMake(
            name,
            [this] {
                ++made;
                return std::vector<std::uint8_t>(4 * 16, 0x40);
            },
            [](const std::vector<std::uint8_t>& rgba) { return content::PackPixels(4, 4, rgba); },
            [](std::string_view payload) -> std::optional<std::vector<std::uint8_t>> {
                std::vector<std::uint8_t> rgba;
                if (!content::UnpackPixels(payload, 4, 4, rgba)) return std::nullopt;
                return rgba;
            });
    }
};

TEST(GeneratedAssets, AnAssetIsMadeOnlyWhenNoWholeEntryOfThisBuildIsThere) {
    testsupport::TempDir dir;
    testsupport::LogCapture log;
    Counted maker;
    maker.Get("tile");
    EXPECT_EQ(maker.made, 1) << "no cache installed: made every time";
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "tile.bin"));

    engine::AssetCache cache(dir.Path(), content::GeneratedAssetsKey());
    engine::AssetCache::Scope scope(&cache);
    const auto first = maker.Get("tile");
    const auto second = maker.Get("tile");
    EXPECT_EQ(maker.made, 2) << "made once, then read";
    EXPECT_EQ(first, second);
    EXPECT_EQ(cache.Hits(), 1);

    // An entry of the right build whose payload is not a picture of this size: made again,
    // stored over it, and named in the log once.
    ASSERT_TRUE(cache.Store("tile", "not pixels"));
    EXPECT_EQ(maker.Get("tile"), first);
    EXPECT_EQ(maker.made, 3);
    EXPECT_EQ(maker.Get("tile"), first);
    EXPECT_EQ(maker.made, 3) << "the made one was stored";
    EXPECT_TRUE(log.Contains("'tile' does not fit this build")) << log.All();
}

TEST(GeneratedAssets, TheAtlasAndTheSoundsFromTheCacheAreTheOnesTheGeneratorsMake) {
    testsupport::TempDir dir;
    const auto madeAtlas = content::CreateUiAtlas({.iconSize = 48});
    std::vector<engine::AudioClipPtr> madeClips;
    content::ForgetGeneratedAssets();
    content::SoundSynth::Clips().ForEach([&](const engine::AudioClipPtr& clip) { madeClips.push_back(clip); });

    engine::AssetCache cache(dir.Path(), content::GeneratedAssetsKey());
    engine::AssetCache::Scope scope(&cache);
    for (int run = 0; run < 2; ++run) {  // the first run stores, the second reads
        SCOPED_TRACE(run == 0 ? "stored" : "read back");
        content::ForgetGeneratedAssets();
        const auto atlas = content::CreateUiAtlas({.iconSize = 48});
        EXPECT_EQ(atlas->GetTexture()->Pixels(), madeAtlas->GetTexture()->Pixels());
        EXPECT_EQ(atlas->Names(), madeAtlas->Names());
        std::size_t i = 0;
        content::SoundSynth::Clips().ForEach([&](const engine::AudioClipPtr& clip) {
            ASSERT_LT(i, madeClips.size());
            EXPECT_EQ(clip->Name(), madeClips[i]->Name());
            EXPECT_EQ(clip->Channels(), madeClips[i]->Channels());
            EXPECT_TRUE(clip->Samples() == madeClips[i]->Samples()) << clip->Name();
            ++i;
        });
        EXPECT_EQ(i, madeClips.size());
    }
    EXPECT_EQ(cache.Hits(), 2) << "the atlas and the sounds came from the disk the second time";
    content::ForgetGeneratedAssets();
}

}  // namespace
