// The frame caches (cached world transforms, UI layout only where something changed, no drawing
// in a headless run) change no result: the same seeded level played with them and without them
// leaves the same world, the same automation reads and, pixel for pixel, the same picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/FrameCaches.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "tests/app/SeededPlay.h"

namespace {

seededplay::Played Play(const std::filesystem::path& dir) {
    miningtest::Game game(dir, 11);
    return seededplay::Play(game, dir);
}

TEST(FrameCaches, TheSameSeededLevelPlaysAndLooksTheSameWithoutThem) {
    testsupport::LogCapture log;
    // Both runs use the same data folder (the SDK's log console shows its paths), afresh.
    testsupport::TempDir dir;
    const std::filesystem::path data = dir.Path() / "game";
    const seededplay::Played with = Play(data);
    std::filesystem::remove_all(data);
    const seededplay::Played without = engine::WithoutFrameCaches([&] { return Play(data); });
    ASSERT_TRUE(with.error.empty()) << with.error << log.All();
    EXPECT_GT(with.snapshots.back()["prefs"]["ToolLevel"].get<int>(), 1) << "the run bought miners";
    EXPECT_GT(with.snapshots.back()["prefs"]["Money"].get<int>(), 20) << "and mined";
    seededplay::ExpectSame(with, without, "without the frame caches");
}

}  // namespace
