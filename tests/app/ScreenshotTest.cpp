// Headless screenshots: the picture is rendered with software GL on the offscreen driver.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

#include <stb/stb_image.h>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Rendering.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "support/AppOptions.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

// The expected pixels follow from the anchors: on a 1080x1920 picture, {0.25, 0.75} puts the red
// square's centre at x = 270, y = 1440 counted from the bottom.
TEST(Screenshot, HeadlessRunWritesTheUiIntoAPng) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    const app::Options options = testsupport::OfflineHeadless(dir.Path());
    app::Runtime runtime(options);
    app::Automation automation(runtime);
    // The scene has to be registered before LoadScene can ask for it by the same name.
    runtime.Engine().RegisterScene("Swatch", [](engine::SceneBuild&) {
        auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
        auto* rect = engine::CreateUiObject("Red", canvas->gameObject());
        rect->Place({0.25f, 0.75f}, {300, 300});
        rect->gameObject()->AddComponent<engine::Image>("white")->color = {1, 0, 0, 1};
        auto* label = engine::CreateUiObject("Label", canvas->gameObject());
        label->Place({0.5f, 0.3f}, {800, 200});
        label->gameObject()->AddComponent<engine::Text>("Gravelorn")->fontSize = 120.0f;
    });
    runtime.Engine().LoadScene("Swatch");
    // No frame has run yet: the picture still shows the scene as built.
    const auto path = dir.Path() / "shots" / "swatch.png";
    json reply = automation.Handle({{"cmd", "screenshot"}, {"path", path.string()}});
    ASSERT_TRUE(reply["ok"]) << reply.dump() << log.All();
    int w = 0, h = 0, n = 0;
    // The last argument forces three channels whatever the PNG holds, so a pixel is always 3 bytes
    // and a row w * 3; `n` only receives the file's own channel count.
    unsigned char* pixels = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    // The fatal check returns from the test here, before the null pointer could be read below.
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 1080);
    EXPECT_EQ(h, 1920);
    // The UI counts y from the bottom while stb_image puts the top row first, hence the flip: y =
    // 1440 reads row 1920 - 1 - 1440 = 479.
    auto at = [&](int x, int yFromBottom) {
        const unsigned char* p = pixels + (static_cast<std::size_t>(h - 1 - yFromBottom) * w + x) * 3;
        return glm::ivec3(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(270, 1440), glm::ivec3(255, 0, 0)) << "the swatch's centre";
    // The square reaches 150 to each side of its centre, so it ends at x = 420 and y = 1290. The
    // label's box ends at y = 476. The point (800, 300) lies outside both.
    EXPECT_NE(at(800, 300), glm::ivec3(255, 0, 0)) << "away from it";
    stbi_image_free(pixels);
}

TEST(Screenshot, WindowOptionSetsTheHeadlessScreenAndThePictureSize) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    app::Options options = testsupport::OfflineHeadless(dir.Path());
    options.windowWidth = 1536;
    options.windowHeight = 2048;
    app::Runtime runtime(options);
    app::Automation automation(runtime);
    // Checked before a scene exists: building the runtime from the options must already have set
    // the size.
    EXPECT_EQ(engine::Screen::Size(), glm::ivec2(1536, 2048));
    runtime.Engine().RegisterScene("Swatch", [](engine::SceneBuild&) {
        auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
        auto* rect = engine::CreateUiObject("TopRight", canvas->gameObject());
        // Anchored to the top right corner itself, so its position depends on the real width and
        // height of the screen.
        rect->Place({1.0f, 1.0f}, {100, 100});
        rect->gameObject()->AddComponent<engine::Image>("white")->color = {0, 0, 1, 1};
    });
    runtime.Engine().LoadScene("Swatch");
    const auto path = dir.Path() / "tablet.png";
    json reply = automation.Handle({{"cmd", "screenshot"}, {"path", path.string()}});
    ASSERT_TRUE(reply["ok"]) << reply.dump() << log.All();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 1536);
    EXPECT_EQ(h, 2048);
    // The corner element follows the real corner of the wider screen.
    const unsigned char* corner = pixels + (static_cast<std::size_t>(10) * w + (w - 10)) * 3;
    // The sampled pixel is in row 10 from the top and column 1536 - 10 = 1526, which no picture
    // 1080 wide would even have.
    EXPECT_EQ(glm::ivec3(corner[0], corner[1], corner[2]), glm::ivec3(0, 0, 255));
    stbi_image_free(pixels);
    EXPECT_EQ(engine::Screen::Size(), glm::ivec2(1536, 2048)) << "the picture leaves the screen size as it was";
}

TEST(Screenshot, LoadingScreenBlendsTheCaveIntoTheSkyWithoutASeam) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    app::Runtime runtime(testsupport::OfflineHeadless(dir.Path()));
    app::Automation automation(runtime);
    // Start brings up the game's own first scene instead of a registered one, and no step is sent
    // before the picture is taken, so the loading screen is still up.
    runtime.Start();
    const auto path = dir.Path() / "boot.png";
    json reply = automation.Handle({{"cmd", "screenshot"}, {"path", path.string()}});
    ASSERT_TRUE(reply["ok"]) << reply.dump() << log.All();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    // Columns clear of the title, the bar and the glow: from the bottom to the top, no row differs
    // from the next by more than a shade, and the bottom is lighter than the sky.
    for (int x : {30, w / 2 - 480, w - 30}) {
        // Both values start again for each column, so a failure names the worst row of its own
        // column. At a width of 1080 the columns are 30, 60 and 1050.
        int worst = 0, worstRow = 0;
        // Starts at 1 because each row is compared with the one above it; y counts from the top
        // here, as the file stores it.
        for (int y = 1; y < h; ++y) {
            const unsigned char* a = pixels + (static_cast<std::size_t>(y - 1) * w + x) * 3;
            const unsigned char* b = pixels + (static_cast<std::size_t>(y) * w + x) * 3;
            // Channels are judged one by one, not summed: steps of 3 in red, green and blue
            // together still pass, while a step of 4 in one of them fails.
            for (int c = 0; c < 3; ++c)
                if (std::abs(a[c] - b[c]) > worst) worst = std::abs(a[c] - b[c]), worstRow = y;
        }
        EXPECT_LE(worst, 3) << "a seam at row " << worstRow << " of column " << x;
        const unsigned char* top = pixels + static_cast<std::size_t>(x) * 3;
        const unsigned char* bottom = pixels + (static_cast<std::size_t>(h - 1) * w + x) * 3;
        // Only red is compared, and by a clear margin: a top value of 20 needs at least 31 at the
        // bottom.
        EXPECT_GT(bottom[0], top[0] + 10) << "the cave's warm shade at the bottom, column " << x;
    }
    stbi_image_free(pixels);
}

TEST(Screenshot, WindowSizeTextIsReadOnlyWhenWellFormed) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    // The sizes 1 and 8192 are accepted, 0 and 9000 are not, and either case of the x will do. The
    // eleven-digit width would not fit an int, so it has to be refused rather than wrapped to some
    // smaller number.
    const Case cases[] = {
        {"1080x2400", true, 1080, 2400}, {"1536X2048", true, 1536, 2048}, {"1x1", true, 1, 1},
        {"8192x8192", true, 8192, 8192}, {"0x100", false, 0, 0},          {"100x", false, 0, 0},
        {"x100", false, 0, 0},           {"-5x100", false, 0, 0},         {"100x100x3", false, 0, 0},
        {"9000x100", false, 0, 0},       {"", false, 0, 0},               {"abc", false, 0, 0},
        {"99999999999x1", false, 0, 0},
    };
    for (const Case& c : cases) {
        // No case uses 7, so a 7 afterwards proves the output was left alone. This matters most
        // for "100x", where a width can be read before the text turns out to be bad: `w` must
        // still be 7.
        int w = 7, h = 7;
        EXPECT_EQ(app::ParseWindowSize(c.text, w, h), c.ok) << c.text;
        EXPECT_EQ(w, c.ok ? c.w : 7) << c.text;
        EXPECT_EQ(h, c.ok ? c.h : 7) << c.text;
    }
}

}  // namespace
