// The Gallery rendered headless with software GL: the picture is not blank and the colour under
// named elements is what the layout puts there.
#include <gtest/gtest.h>

#include <glm/common.hpp>

#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include <set>

#include "app/Automation.h"
#include "app/Runtime.h"
#include "support/AppOptions.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"
#include "uikit/Theme.h"

namespace {

// A theme colour as the picture holds it (opaque, 8 bits a channel).
glm::ivec3 Bytes(glm::vec4 colour) { return glm::ivec3(glm::round(glm::vec3(colour) * 255.0f)); }

using nlohmann::json;

TEST(GalleryPicture, NamedElementsShowTheirColours) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    app::Options options = testsupport::OfflineHeadless(dir.Path(), 1);
    options.firstScene = "Gallery";
    app::Runtime runtime(options);
    app::Automation automation(runtime);
    runtime.Start();
    ASSERT_TRUE(automation.Handle({{"cmd", "step"}, {"frames", 150}})["ok"]);
    const auto path = dir.Path() / "gallery.png";
    json shot = automation.Handle({{"cmd", "screenshot"}, {"path", path.string()}});
    ASSERT_TRUE(shot["ok"]) << shot.dump();

    int w = 0, h = 0, n = 0;
    // The last argument makes stb return three bytes a pixel whatever the file holds; n still gets
    // the file's own channel count. The indexing in at() relies on that 3.
    unsigned char* pixels = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    auto at = [&](glm::ivec2 p) {
        // Picture rows are stored from the top while p.y counts from the bottom, so y = 0 reads
        // row h - 1. p must lie inside the picture.
        const unsigned char* c = pixels + (static_cast<std::size_t>(h - 1 - p.y) * w + p.x) * 3;
        return glm::ivec3(c[0], c[1], c[2]);
    };

    std::set<int> colours;
    // A sparse grid is enough: 1080x1920 would give 52 rows of 38 samples.
    for (int y = 0; y < h; y += 37)
        for (int x = 0; x < w; x += 29) {
            auto c = at({x, y});
            // Packed into one int because glm vectors have no operator< for std::set; {0xff, 0xcc,
            // 0x40} becomes 0xffcc40.
            colours.insert((c.r << 16) | (c.g << 8) | c.b);
        }
    EXPECT_GT(colours.size(), 40u) << "a real picture, not a blank screen";

    struct Expect {
        const char* path;
        glm::ivec3 colour;
    };
    const Expect expected[] = {
        {"GalleryCanvas/Safe/TopBar/LevelProgress/Fill", {0xff, 0xcc, 0x40}},
        {"GalleryCanvas/Safe/TopBar/CoinsCounter/Bar/Coin", {0xcc, 0x7a, 0x14}},
        {"GalleryCanvas/Safe/RewardPanel", Bytes(uikit::theme::kCard)},
        {"GalleryCanvas/Safe/RewardPanel/Header", Bytes(uikit::theme::kCardHeader)},
        {"Stage/Miner", {0xdc, 0x67, 0x30}},
        {"Stage/Block", {0x8b, 0x58, 0x36}},
    };
    // No step is sent between the screenshot and these finds, so the positions belong to the
    // picture taken.
    for (const Expect& e : expected) {
        json found = automation.Handle({{"cmd", "find"}, {"path", e.path}});
        ASSERT_TRUE(found["ok"]) << e.path << ": " << found.dump();
        ASSERT_TRUE(found["object"].contains("screen")) << e.path;
        // The conversion to ivec2 drops fractions: 540.7 reads column 540.
        const glm::ivec2 p(found["object"]["screen"][0].get<float>(), found["object"]["screen"][1].get<float>());
        const glm::ivec3 c = at(p);
        // The tolerance is the sum over the three channels: 8 off in each passes, 25 off in one
        // fails.
        EXPECT_LE(glm::abs(c - e.colour).x + glm::abs(c - e.colour).y + glm::abs(c - e.colour).z, 24)
            << e.path << " at (" << p.x << "," << p.y << ") is " << c.r << "," << c.g << "," << c.b;
    }
    stbi_image_free(pixels);
}

}  // namespace
