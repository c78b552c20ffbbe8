// A renderer on a shown window draws its frames where they are shown and keeps the finished
// frame readable until the next one begins (on the offscreen video driver the tests run on, a
// shown window is a real surface with a back buffer; skipped where no GL window can be had).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <unistd.h>

#include "RenderTestSupport.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace {

using namespace engine;
using render_test::NearColor;

constexpr glm::vec4 kBackground{0.10f, 0.20f, 0.30f, 1.0f};

// A small shown window that does not wait for the display; nullptr where no GL window can be had.
std::unique_ptr<Window> SmallWindow() {
    WindowOptions options;
    options.width = 90;
    options.height = 160;
    options.vsync = false;
    return Window::Create(options);
}

void DrawPanel(Renderer& r, glm::ivec2 size, glm::vec4 color) {
    r.BeginFrame(size);
    CameraView c;
    c.clear = ClearMode::SolidColor;
    c.backgroundColor = kBackground;
    r.Begin3D(c);
    r.End3D();
    r.Begin2D();
    UiQuad q;
    q.rect = {10, 10, 40, 40};
    q.color = color;
    r.DrawQuad(q);
    r.End2D();
    r.EndFrame();
}

TEST(WindowedFrame, TheFinishedFrameStaysReadableUntilTheNextBegins) {
    auto window = SmallWindow();
    if (!window) GTEST_SKIP() << "no GL window on this video driver";
    auto renderer = CreateGlRenderer(*window);
    ASSERT_TRUE(renderer);
    const glm::ivec2 size = window->DrawableSize();

    const struct {
        float scale;
        glm::ivec2 frame;  // the window's own size, or another one that must be copied into it
        glm::vec4 color;
    } cases[] = {{1.0f, size, {1, 0, 0, 1}}, {1.0f, size, {0, 1, 0, 1}}, {0.5f, size, {0, 0, 1, 1}},
                 {1.0f, size / 2, {1, 1, 0, 1}}, {1.0f, size, {1, 0, 1, 1}}};
    for (const auto& c : cases) {
        renderer->SetRenderScale(c.scale);
        DrawPanel(*renderer, c.frame, c.color);
        EXPECT_TRUE(NearColor(renderer->ReadPixel({30, 30}), c.color)) << "scale " << c.scale << ", frame " << c.frame.x;
        EXPECT_TRUE(NearColor(renderer->ReadPixel({5, c.frame.y - 5}), kBackground)) << "frame " << c.frame.x;
    }
    const auto path = std::filesystem::temp_directory_path() / ("windowed_frame_" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(renderer->Screenshot(path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    std::filesystem::remove(path);
}

TEST(WindowedFrame, AFinishedFrameIsNoLongerBeingDrawn) {
    auto window = SmallWindow();
    if (!window) GTEST_SKIP() << "no GL window on this video driver";
    auto renderer = CreateGlRenderer(*window);
    ASSERT_TRUE(renderer);
    EXPECT_FALSE(renderer->StillDrawing());  // nothing drawn yet
    for (int i = 0; i < 3; ++i) {
        DrawPanel(*renderer, window->DrawableSize(), {1, 0, 0, 1});
        renderer->Finish();
        EXPECT_FALSE(renderer->StillDrawing()) << "frame " << i;
        EXPECT_FALSE(renderer->StillDrawing()) << "frame " << i << ", asked again";
    }
}

}  // namespace
