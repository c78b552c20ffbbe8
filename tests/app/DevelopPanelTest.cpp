// The developer panel through the automation protocol: only developer runs have it; its corner
// opens it, and clean footage (HUD off, a flat background) takes two taps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "engine/ui/Camera.h"
#include "game/mining/CameraController.h"
#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

using nlohmann::json;

constexpr const char* kView = "UI/DevelopPanel/View/";

TEST(DevelopPanel, OnlyADeveloperRunHasIt) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    miningtest::Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    EXPECT_FALSE(game.Send({{"cmd", "find"}, {"path", "UI/DevelopPanel"}})["ok"]);
}

TEST(DevelopPanel, ItsButtonsStageCleanFootageAndTopUpTheWallet) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    miningtest::Game game(dir.Path(), 7, /*developer=*/true);
    game.Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}});
    ASSERT_TRUE(game.StartLevel());
    game.Send({{"cmd", "advance"}, {"seconds", 1}});
    auto tap = [&](const std::string& path) {
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", path}})["ok"]) << path;
    };
    EXPECT_FALSE(game.Active("UI/DevelopPanel/View")) << "hidden until its corner is tapped";
    tap("UI/DevelopPanel/Corner");
    ASSERT_TRUE(game.Active("UI/DevelopPanel/View"));

    const int money = game.Int("Money");
    tap(std::string(kView) + "AddMoney");
    EXPECT_EQ(game.Int("Money"), money + 1000);
    tap(std::string(kView) + "Blocks");
    EXPECT_EQ(game.Int("BlocksCount"), 1500) << "TestHelper sets the blocks counter";

    // Mixed states stay mixed: the counters are toggled one by one.
    game.Send({{"cmd", "tap"}, {"path", std::string(kView) + "Money"}});
    EXPECT_FALSE(game.Active("UI/HUD/TopBar/Money"));
    EXPECT_FALSE(game.Active("UI/HUD/TopBar/Blocks"));
    tap(std::string(kView) + "Boosts");
    EXPECT_FALSE(game.Active("UI/HUD/SpeedBoost"));

    engine::Camera* camera = game.Level().GetCameraController()->Camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->clear, engine::ClearMode::Sky);
    tap(std::string(kView) + "GreenScreen");
    EXPECT_EQ(camera->clear, engine::ClearMode::SolidColor) << "the flat background colour for keying";
    tap(std::string(kView) + "Hud");
    EXPECT_FALSE(game.Active("UI/HUD"));
    tap(std::string(kView) + "LevelBackground");
    engine::GameObject* bg = game.Group().Bg();
    ASSERT_NE(bg, nullptr);
    EXPECT_FALSE(bg->ActiveSelf());
    if (engine::GameObject* keys = game.Group().Keys()) {
        EXPECT_FALSE(keys->ActiveSelf()) << "the keys follow the backdrop";
    }
    tap("UI/DevelopPanel/Corner");
    EXPECT_FALSE(game.Active("UI/DevelopPanel/View")) << "and the panel itself leaves the picture";

    tap("UI/DevelopPanel/Corner");
    tap(std::string(kView) + "GreenScreen");
    tap(std::string(kView) + "Hud");
    EXPECT_EQ(camera->clear, engine::ClearMode::Sky);
    EXPECT_TRUE(game.Active("UI/HUD"));
}

}  // namespace
