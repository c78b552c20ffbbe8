// The generated-asset cache changes no result: the same seeded level played with assets made
// afresh, with the cache being filled and with the cache read back leaves the same automation
// reads and, pixel for pixel at 1080x1920, the same picture. A damaged entry and an entry from
// another build are made again, with one log line, and the game plays the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "content/cache/GeneratedAssets.h"
#include "engine/core/AssetCache.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "tests/app/SeededPlay.h"

namespace {

namespace fs = std::filesystem;

struct Played : seededplay::Played {
    int cacheHits = 0;
    int cacheRejected = 0;
};

// Boots (the process's own copies of the atlas and sounds dropped first, so this game asks the
// cache or makes them), plays, and reads what the cache did.
Played Play(const fs::path& data, bool cache) {
    content::ForgetGeneratedAssets();
    app::Options options = testsupport::OfflineHeadless(data, 11);
    options.assetCache = cache;
    miningtest::Game game(options);
    Played out{seededplay::Play(game, data)};
    if (const engine::AssetCache* c = game.runtime->GeneratedAssetCache()) {
        out.cacheHits = c->Hits();
        out.cacheRejected = c->Rejected();
    }
    return out;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GeneratedAssetCache, TheSameSeededLevelPlaysAndLooksTheSameWithAndWithoutIt) {
    testsupport::LogCapture log;
    // Every run uses the same data folder (the SDK's log console shows its paths), afresh but
    // for the cache folder.
    testsupport::TempDir dir;
    const fs::path data = dir.Path() / "game";
    const fs::path cacheFolder = data / "cache";
    auto freshSaves = [&] {
        for (const auto& entry : fs::directory_iterator(data))
            if (entry.path() != cacheFolder) fs::remove_all(entry.path());
    };

    const Played made = Play(data, false);
    ASSERT_TRUE(made.error.empty()) << made.error << log.All();
    EXPECT_FALSE(fs::exists(cacheFolder)) << "a game without the cache leaves no cache behind";
    EXPECT_GT(made.snapshots.back()["prefs"]["ToolLevel"].get<int>(), 1) << "the run bought miners";

    freshSaves();
    const Played filling = Play(data, true);
    seededplay::ExpectSame(made, filling, "the cache being filled");
    EXPECT_EQ(filling.cacheHits, 0);
    for (const char* entry : {"ui-atlas-128.bin", "sounds.bin", "music.bin"})
        EXPECT_TRUE(fs::is_regular_file(cacheFolder / entry)) << entry;

    freshSaves();
    const Played read = Play(data, true);
    seededplay::ExpectSame(made, read, "the cache read back");
    EXPECT_EQ(read.cacheHits, 3) << "the atlas, the sounds and the music came from the disk";

    // One entry damaged on disk, one written by another build: both made again, one line said.
    freshSaves();
    {
        std::string atlas = ReadAll(cacheFolder / "ui-atlas-128.bin");
        atlas[atlas.size() / 2] = static_cast<char>(atlas[atlas.size() / 2] ^ 0x10);
        std::ofstream(cacheFolder / "ui-atlas-128.bin", std::ios::binary | std::ios::trunc) << atlas;
        const engine::AssetCache foreign(cacheFolder, "0.0.1/another-build");
        ASSERT_TRUE(foreign.Store("sounds", "the sounds of another build"));
    }
    testsupport::LogCapture rebuild;
    const Played repaired = Play(data, true);
    seededplay::ExpectSame(made, repaired, "the cache repaired");
    EXPECT_EQ(repaired.cacheHits, 1) << "the music was still good";
    EXPECT_EQ(repaired.cacheRejected, 2);
    int cacheLines = 0;
    for (const std::string& line : rebuild.Lines()) cacheLines += line.find("Asset cache") != std::string::npos;
    EXPECT_EQ(cacheLines, 1) << rebuild.All();

    // The entries were stored again for the next run.
    const engine::AssetCache check(cacheFolder, content::GeneratedAssetsKey());
    for (const char* name : {"ui-atlas-128", "sounds"})
        EXPECT_TRUE(check.Load(name, [](std::string_view) { return true; })) << name;
    content::ForgetGeneratedAssets();
}

}  // namespace
