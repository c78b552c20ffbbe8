// The window's fullscreen switch and vsync report (skipped where no GL window can be had), and
// the vsync interval that keeps frames even on a display faster than the game's frame rate.
#include <gtest/gtest.h>

#include "engine/render/Window.h"
#include "support/EngineFixture.h"

namespace {

TEST(Window, FullscreenSwitchesBothWaysAndAHeadlessWindowRefusesIt) {
    testsupport::LogCapture log;
    engine::WindowOptions shown;
    shown.width = 90;
    shown.height = 160;
    auto window = engine::Window::Create(shown);
    if (!window) GTEST_SKIP() << "no GL window on this video driver";
    EXPECT_FALSE(window->IsFullscreen());
    if (!window->SetFullscreen(true)) GTEST_SKIP() << "the video driver has no fullscreen";
    EXPECT_TRUE(window->IsFullscreen());
    EXPECT_TRUE(window->SetFullscreen(false));
    EXPECT_FALSE(window->IsFullscreen());
    window.reset();

    engine::WindowOptions hidden = shown;
    hidden.headless = true;
    hidden.fullscreen = true;
    auto offscreen = engine::Window::Create(hidden);
    ASSERT_TRUE(offscreen);
    EXPECT_FALSE(offscreen->IsFullscreen()) << "a headless window ignores the option";
    EXPECT_FALSE(offscreen->SetFullscreen(true));
    EXPECT_FALSE(offscreen->VsyncActive()) << "nothing waits for a display nobody sees";
}

TEST(Window, VsyncIntervalKeepsFramesEvenAndNearTheFrameRate) {
    const struct {
        int refresh, fps, interval;
    } cases[] = {
        {60, 60, 1},  {75, 60, 1},   {120, 60, 2}, {144, 60, 2},  // 72 frames a second, evenly
        {165, 60, 3}, {240, 60, 4},  {30, 60, 1},  // a slow display: every refresh
        {144, 30, 5}, {0, 60, 1},    {144, 0, 1},  // unknown refresh, no frame rate: every refresh
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::VsyncInterval(c.refresh, c.fps), c.interval) << c.refresh << " Hz at " << c.fps;
}

}  // namespace
