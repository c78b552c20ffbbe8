// The generated-asset cache changes no result: the same seeded level played with assets made
// afresh, with the cache being filled and with the cache read back leaves the same automation
// reads and, pixel for pixel at 1080x1920, the same picture. A damaged entry and an entry from
// another build are made again, with one log line, and the game plays the same.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "content/cache/GeneratedAssets.h"
#include "engine/core/AssetCache.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Played {
    std::vector<json> snapshots;         // every object with its components, as `dump` reads them
    std::vector<unsigned char> picture;  // RGB, 1080x1920
    int cacheHits = 0;
    int cacheRejected = 0;
    std::string error;
};

// Boots (the process's own copies of the atlas and sounds dropped first, so this game asks the
// cache or makes them), buys miners, mines, and takes a snapshot after each stretch.
Played Play(const fs::path& data, bool cache) {
    content::ForgetGeneratedAssets();
    Played out;
    app::Options options = testsupport::OfflineHeadless(data, 11);
    options.assetCache = cache;
    miningtest::Game game(options);
    if (!game.StartLevel()) {
        out.error = "the level never started";
        return out;
    }
    auto snapshot = [&] {
        json dump = game.Send({{"cmd", "dump"}});
        // The haptics stand-in counts the patterns of every game in the process, not this one's.
        for (json& root : dump["roots"])
            for (json& component : root["components"]) {
                component.erase("patternsPlayed");
                component.erase("lastPattern");
            }
        for (const char* key : {"Money", "ToolLevel", "Slot1_level"})
            dump["prefs"][key] = game.Send({{"cmd", "prefs.get"}, {"key", key}})["value"];
        dump["frame"] = game.runtime->Engine().FrameCount();
        out.snapshots.push_back(std::move(dump));
    };
    game.Frames(30);
    snapshot();
    for (int bought = 0; bought < 2; ++bought) {
        game.Within(60, [&] { return game.Int("Money") >= 20; });
        game.Send({{"cmd", "tap"}, {"path", "UI/HUD/BuyButton"}});
        game.Frames(10);
    }
    game.Seconds(8);
    snapshot();

    const fs::path path = data / "shot.png";
    const json shot = game.Send({{"cmd", "screenshot"}, {"path", path.string()}});
    if (!shot["ok"]) {
        out.error = shot.dump();
        return out;
    }
    int w = 0, h = 0, n = 0;
    if (unsigned char* pixels = stbi_load(path.string().c_str(), &w, &h, &n, 3)) {
        out.picture.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        stbi_image_free(pixels);
    }
    fs::remove(path);
    if (const engine::AssetCache* c = game.runtime->GeneratedAssetCache()) {
        out.cacheHits = c->Hits();
        out.cacheRejected = c->Rejected();
    }
    return out;
}

void ExpectSame(const Played& a, const Played& b, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(b.error.empty()) << b.error;
    ASSERT_EQ(a.snapshots.size(), b.snapshots.size());
    for (std::size_t i = 0; i < a.snapshots.size(); ++i) {
        const json patch = json::diff(a.snapshots[i], b.snapshots[i]);
        EXPECT_TRUE(patch.empty()) << "snapshot " << i << " differs: " << patch.dump().substr(0, 2000);
    }
    ASSERT_EQ(a.picture.size(), std::size_t{1080} * 1920 * 3);
    EXPECT_TRUE(a.picture == b.picture) << "the pictures differ";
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
    ExpectSame(made, filling, "the cache being filled");
    EXPECT_EQ(filling.cacheHits, 0);
    for (const char* entry : {"ui-atlas-128.bin", "sounds.bin", "music.bin"})
        EXPECT_TRUE(fs::is_regular_file(cacheFolder / entry)) << entry;

    freshSaves();
    const Played read = Play(data, true);
    ExpectSame(made, read, "the cache read back");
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
    ExpectSame(made, repaired, "the cache repaired");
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
