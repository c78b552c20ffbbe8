// The developer panel through the automation protocol: only developer runs have it; its corner
// opens it, and clean footage (HUD off, a flat background) takes two taps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "engine/ui/Camera.h"
#include "game/mining/CameraController.h"
#include "support/TempDir.h"
#include "tests/game/mining/MiningTestSupport.h"

namespace {

using nlohmann::json;

// Drives the developer panel by taps and reads the result back from the object tree, the saved
// values, the camera and, in the last test, the pixels of a screenshot. Each test builds its own
// game; the developer runs mark the tutorial complete before the level starts, let some time pass
// and open the panel by its corner before they tap a button. Most of the tapped buttons are
// toggles, so the tests either tap twice or compare with the state before. This prefix ends in a
// slash, so a button's name can be appended directly.
constexpr const char* kView = "UI/DevelopPanel/View/";

TEST(DevelopPanel, OnlyADeveloperRunHasIt) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    miningtest::Game game(dir.Path());
    ASSERT_TRUE(game.StartLevel());
    // Find also answers for inactive objects, so a refusal means the panel does not exist here,
    // not that it is hidden.
    EXPECT_FALSE(game.Send({{"cmd", "find"}, {"path", "UI/DevelopPanel"}})["ok"]);
}

TEST(DevelopPanel, ItsButtonsStageCleanFootageAndTopUpTheWallet) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    miningtest::Game game(dir.Path(), 7, /*developer=*/true);
    game.Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}});
    ASSERT_TRUE(game.StartLevel());
    game.Send({{"cmd", "advance"}, {"seconds", 1}});
    // A failed ASSERT inside a lambda leaves only the lambda, and the test goes on, so the message
    // names the path that could not be tapped.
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

    // The same pointer is read again after each tap, down to the end of the test, so the button
    // has to change this camera in place.
    engine::Camera* camera = game.Level().GetCameraController()->Camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->clear, engine::ClearMode::Sky);
    tap(std::string(kView) + "GreenScreen");
    EXPECT_EQ(camera->clear, engine::ClearMode::SolidColor) << "the flat background colour for keying";
    tap(std::string(kView) + "Hud");
    EXPECT_FALSE(game.Active("UI/HUD"));
    // The panel sits beside the HUD in the tree, not under it, so its buttons still answer while
    // the HUD is off.
    tap(std::string(kView) + "LevelBackground");
    engine::GameObject* bg = game.Group().Bg();
    ASSERT_NE(bg, nullptr);
    EXPECT_FALSE(bg->ActiveSelf());
    // A level may have no keys object, and then there is nothing to check.
    if (engine::GameObject* keys = game.Group().Keys()) {
        EXPECT_FALSE(keys->ActiveSelf()) << "the keys follow the backdrop";
    }
    tap("UI/DevelopPanel/Corner");
    EXPECT_FALSE(game.Active("UI/DevelopPanel/View")) << "and the panel itself leaves the picture";

    // The corner closed the view above, so it has to be opened again before the two toggles can be
    // tapped back.
    tap("UI/DevelopPanel/Corner");
    tap(std::string(kView) + "GreenScreen");
    tap(std::string(kView) + "Hud");
    EXPECT_EQ(camera->clear, engine::ClearMode::Sky);
    EXPECT_TRUE(game.Active("UI/HUD"));
}

// The buttons for single parts: each flips its own objects, a second tap brings them back.
TEST(DevelopPanel, EachPartButtonFlipsItsObjectsAndASecondTapBringsThemBack) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    miningtest::Game game(dir.Path(), 7, /*developer=*/true);
    game.Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}});
    ASSERT_TRUE(game.StartLevel());
    game.Send({{"cmd", "advance"}, {"seconds", 1}});
    game.Send({{"cmd", "tap"}, {"path", "UI/DevelopPanel/Corner"}});
    // Reads the object's own flag, not its visibility, so a hidden parent does not distort the
    // comparison.
    auto activeSelf = [&](const std::string& path) {
        const json reply = game.Send({{"cmd", "find"}, {"path", path}});
        EXPECT_TRUE(reply["ok"]) << path;
        return reply["object"].value("activeSelf", false);
    };
    struct Case {
        const char* button;
        std::vector<std::string> objects;
    };
    const Case cases[] = {
        {"ProgressBar", {"UI/HUD/TopBar/ProgressBar", "UI/HUD/TopBar/LevelPill"}},
        {"Shop", {"UI/HUD/BuyButton"}},
        {"Upgrades", {"UI/HUD/SpeedButton", "UI/HUD/EarningButton"}},
        {"MinerLevels", {"UI/HUD/ToolBadges"}},
        {"Keys", {"UI/HUD/TopBar/Keys", "Level01/Keys"}},  // the indicator, and the keys in the stack with it
        {"Settings", {"UI/HUD/Settings"}},
        {"Boosts", {"UI/HUD/SpeedBoost", "UI/HUD/IncomeBoost", "UI/HUD/SpeedBoostActive", "UI/HUD/IncomeBoostActive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The objects of one button need not start in the same state. With one on and one off, the
        // first tap must give off and on, and the second on and off again, which also leaves the
        // game as it was for the next case.
        std::vector<bool> before;
        for (const std::string& path : c.objects) before.push_back(activeSelf(path));
        const std::string button = std::string(kView) + c.button;
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", button}})["ok"]);
        for (std::size_t i = 0; i < c.objects.size(); ++i) EXPECT_EQ(activeSelf(c.objects[i]), !before[i]) << c.objects[i];
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", button}})["ok"]);
        for (std::size_t i = 0; i < c.objects.size(); ++i) EXPECT_EQ(activeSelf(c.objects[i]), before[i]) << c.objects[i];
    }
}

// Clean footage as the picture shows it: the HUD, the panel and the ad banner gone, the sky a flat
// colour for keying; the level itself still plays in it.
TEST(DevelopPanel, CleanFootageShowsOnlyTheLevelOnAFlatBackground) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    miningtest::Game game(dir.Path(), 7, /*developer=*/true);
    game.Send({{"cmd", "prefs.set"}, {"key", "TutorialComplete"}, {"value", 1}});
    ASSERT_TRUE(game.StartLevel());
    game.Send({{"cmd", "advance"}, {"seconds", 2}});
    // Without a banner up at this point, its absence later would prove nothing.
    ASSERT_TRUE(game.Send({{"cmd", "ads"}})["bannerOnScreen"].get<bool>()) << "the banner is up in play";
    for (const char* path : {"UI/DevelopPanel/Corner", "UI/DevelopPanel/View/Hud", "UI/DevelopPanel/View/GreenScreen",
                             "UI/DevelopPanel/View/Banner", "UI/DevelopPanel/Corner"})
        ASSERT_TRUE(game.Send({{"cmd", "tap"}, {"path", path}})["ok"]) << path;
    game.Send({{"cmd", "advance"}, {"seconds", 0.5}});
    EXPECT_FALSE(game.Send({{"cmd", "ads"}})["bannerOnScreen"].get<bool>());

    const auto shot = dir.Path() / "footage.png";
    ASSERT_TRUE(game.Send({{"cmd", "screenshot"}, {"path", shot.string()}})["ok"]) << log.All();
    int w = 0, h = 0, n = 0;
    // The last argument asks for three channels whatever the file holds, so the pixel stride is 3
    // and n is not used for it.
    unsigned char* pixels = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    // Rows are stored from the top down. In a picture 100 pixels wide, the pixel at x 10, y 10
    // starts at byte (10 * 100 + 10) * 3 = 3030.
    auto at = [&](int x, int yFromTop) {
        const unsigned char* p = pixels + (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
        return glm::ivec3(p[0], p[1], p[2]);
    };
    const glm::vec4 flat = game.Level().GetCameraController()->Camera()->backgroundColor;
    // The camera's colour runs from 0 to 1 and the picture's from 0 to 255, so 0.2 becomes 51.
    const glm::ivec3 expected(glm::round(glm::vec3(flat) * 255.0f));
    // The top of the screen, where the HUD's bar and the panel's corner were: the flat colour only.
    int off = 0;
    // Samples 19 rows, y from 10 to 190. A pixel counts once if any channel is more than 1 away
    // from the expected value, which leaves room for rounding.
    for (int y = 10; y < 200; y += 10)
        for (int x = 10; x < w; x += 20) off += glm::any(glm::greaterThan(glm::abs(at(x, y) - expected), glm::ivec3(1)));
    EXPECT_EQ(off, 0) << "pixels other than the flat colour at the top";
    // The bottom strip where the banner was shows the level, not one flat banner colour.
    const glm::ivec3 bottom = at(w / 2, h - 20);
    int same = 0;
    for (int x = 10; x < w; x += 20) same += at(x, h - 20) == bottom;
    // At a width of 410 there are 20 samples, x from 10 to 390, and the limit is 400 / 20 = 20. A
    // strip of one colour would match in all 20 and fail, so at least one sample has to differ
    // from the middle pixel.
    EXPECT_LT(same, (w - 10) / 20) << "the banner's strip is gone";
    // Only EXPECTs stand between the load check and this line, so the picture is freed even when a
    // comparison fails.
    stbi_image_free(pixels);
}

}  // namespace
