// One seeded stretch of play for tests that switch something off and expect nothing to change:
// buys miners, merges two, taps the block, mines for a while, with a snapshot of the world and the
// saved numbers after each stretch and a 1080x1920 screenshot at the end.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "tests/game/mining/MiningTestSupport.h"

namespace seededplay {

struct Played {
    std::vector<nlohmann::json> snapshots;  // every object with its components, as `dump` reads them
    std::vector<unsigned char> picture;     // RGB, 1080x1920
    std::string error;
};

// Plays `game` (seed 11 by convention) from its start; the screenshot goes through `shotDir`.
inline Played Play(miningtest::Game& game, const std::filesystem::path& shotDir) {
    using nlohmann::json;
    Played out;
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

    const std::filesystem::path path = shotDir / "shot.png";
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
    std::filesystem::remove(path);
    return out;
}

// The second play computed and drew exactly what the first did.
inline void ExpectSame(const Played& a, const Played& b, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(a.error.empty()) << a.error;
    ASSERT_TRUE(b.error.empty()) << b.error;
    ASSERT_EQ(a.snapshots.size(), b.snapshots.size());
    for (std::size_t i = 0; i < a.snapshots.size(); ++i) {
        const nlohmann::json patch = nlohmann::json::diff(a.snapshots[i], b.snapshots[i]);
        EXPECT_TRUE(patch.empty()) << "snapshot " << i << " differs: " << patch.dump().substr(0, 2000);
    }
    ASSERT_EQ(a.picture.size(), std::size_t{1080} * 1920 * 3);
    EXPECT_TRUE(a.picture == b.picture) << "the pictures differ";
}

}  // namespace seededplay
