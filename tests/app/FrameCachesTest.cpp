// The frame caches (cached world transforms, UI layout only where something changed, no drawing
// in a headless run) change no result: the same seeded level played with them and without them
// leaves the same world, the same automation reads and, pixel for pixel, the same picture.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "engine/core/FrameCaches.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

using nlohmann::json;

struct Played {
    std::vector<json> snapshots;  // every object with its components, as `dump` reads them
    std::vector<unsigned char> picture;  // RGB, 1080x1920; empty without a GL context
    std::string error;
};

// Buys miners, merges two, taps the block, mines for a while; a snapshot after each stretch.
Played Play(const std::filesystem::path& dir) {
    Played out;
    miningtest::Game game(dir, 11);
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
        for (const char* key : {"Money", "ToolLevel", "Slot1_level", "Slot2_level", "Slot3_level"})
            dump["prefs"][key] = game.Send({{"cmd", "prefs.get"}, {"key", key}})["value"];
        dump["frame"] = game.runtime->Engine().FrameCount();
        out.snapshots.push_back(std::move(dump));
    };
    game.Frames(60);
    snapshot();
    for (int bought = 0; bought < 3; ++bought) {
        game.Within(60, [&] { return game.Int("Money") >= 20; });
        game.Send({{"cmd", "tap"}, {"path", "UI/HUD/BuyButton"}});
        game.Frames(10);
    }
    snapshot();
    game.Send({{"cmd", "drag"}, {"from", "ToolsController/Slot1"}, {"to", "ToolsController/Slot2"}, {"steps", 12}});
    game.Frames(30);
    snapshot();
    for (int i = 0; i < 20; ++i) {
        game.Send({{"cmd", "tap"}, {"x", 540}, {"y", 900}});
        game.Frames(7);
    }
    game.Seconds(20);
    snapshot();

    const auto path = dir / "shot.png";
    json shot = game.Send({{"cmd", "screenshot"}, {"path", path.string()}});
    if (!shot["ok"]) {
        out.error = shot.dump();
        return out;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    if (pixels) {
        out.picture.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        stbi_image_free(pixels);
    }
    return out;
}

TEST(FrameCaches, TheSameSeededLevelPlaysAndLooksTheSameWithoutThem) {
    testsupport::LogCapture log;
    // Both runs use the same data folder (the SDK's log console shows its paths), afresh.
    testsupport::TempDir dir;
    const std::filesystem::path data = dir.Path() / "game";
    const Played with = Play(data);
    std::filesystem::remove_all(data);
    Played without;
    {
        engine::ScopedFrameCachesOff off;
        without = Play(data);
    }
    ASSERT_TRUE(with.error.empty()) << with.error << log.All();
    ASSERT_TRUE(without.error.empty()) << without.error;
    ASSERT_EQ(with.snapshots.size(), without.snapshots.size());
    for (std::size_t i = 0; i < with.snapshots.size(); ++i) {
        const json patch = json::diff(with.snapshots[i], without.snapshots[i]);
        EXPECT_TRUE(patch.empty()) << "snapshot " << i << " differs: " << patch.dump().substr(0, 2000);
    }
    EXPECT_GT(with.snapshots.back()["prefs"]["ToolLevel"].get<int>(), 1) << "the run bought miners";
    EXPECT_GT(with.snapshots.back()["prefs"]["Money"].get<int>(), 20) << "and mined";
    ASSERT_FALSE(with.picture.empty());
    EXPECT_TRUE(with.picture == without.picture) << "the pictures differ";
}

}  // namespace
