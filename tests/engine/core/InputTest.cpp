/*
 * Queues pointer and key events, steps BeginFrame, and checks what Input reports for that frame,
 * along with the mapping between keys and their names.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.h"

using namespace engine;

// Both events arrive before one BeginFrame, yet the release waits for the second. Handled
// together, a quick tap would never read as held.
TEST(Input, PressAndReleaseQueuedTogetherSpanTwoFrames) {
    Input in;
    in.QueuePointerButton(true, {10, 20});
    in.QueuePointerButton(false, {10, 20});
    in.BeginFrame();
    EXPECT_TRUE(in.PointerDown());
    EXPECT_TRUE(in.PointerHeld());
    EXPECT_FALSE(in.PointerUp());
    in.BeginFrame();
    EXPECT_FALSE(in.PointerDown());
    EXPECT_FALSE(in.PointerHeld());
    EXPECT_TRUE(in.PointerUp());
    in.BeginFrame();
    EXPECT_FALSE(in.PointerUp());
    EXPECT_EQ(in.PointerPosition(), glm::vec2(10, 20));
}

TEST(Input, KeysAndAxes) {
    Input in;
    in.QueueKey(Key::D, true);
    in.BeginFrame();
    EXPECT_TRUE(in.KeyDown(Key::D));
    EXPECT_FLOAT_EQ(in.Axis("Horizontal"), 1.0f);
    // Read back with no further BeginFrame, unlike a queued key.
    in.SetVirtualAxis("Vertical", -0.5f);
    EXPECT_FLOAT_EQ(in.Axis("Vertical"), -0.5f);
    in.BeginFrame();
    EXPECT_FALSE(in.KeyDown(Key::D));
    EXPECT_TRUE(in.KeyHeld(Key::D));
    EXPECT_EQ(KeyFromName("F3"), Key::F3);
    EXPECT_EQ(KeyFromName("left"), Key::Left);
    EXPECT_EQ(KeyFromName("nonsense"), Key::None);
    EXPECT_EQ(KeyName(Key::Q), "q");
}
