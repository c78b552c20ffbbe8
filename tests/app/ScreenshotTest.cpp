// Headless screenshots: the picture is rendered with software GL on the offscreen driver.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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
#include "engine/ui/Text.h"
#include "support/AppOptions.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

TEST(Screenshot, HeadlessRunWritesTheUiIntoAPng) {
    testsupport::LogCapture log;
    testsupport::TempDir dir;
    const app::Options options = testsupport::OfflineHeadless(dir.Path());
    app::Runtime runtime(options);
    app::Automation automation(runtime);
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
    unsigned char* pixels = stbi_load(path.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 1080);
    EXPECT_EQ(h, 1920);
    auto at = [&](int x, int yFromBottom) {
        const unsigned char* p = pixels + (static_cast<std::size_t>(h - 1 - yFromBottom) * w + x) * 3;
        return glm::ivec3(p[0], p[1], p[2]);
    };
    EXPECT_EQ(at(270, 1440), glm::ivec3(255, 0, 0)) << "the swatch's centre";
    EXPECT_NE(at(800, 300), glm::ivec3(255, 0, 0)) << "away from it";
    stbi_image_free(pixels);
}

}  // namespace
