// Placing screen elements over world points: the main camera's projection, into the parent's
// rectangle.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "framework/helpers/CanvasExtensions.h"
#include "support/EngineFixture.h"

namespace {

class CanvasExtensions : public testsupport::EngineTest {
protected:
    CanvasExtensions() { engine::Screen::Reset(); }
    ~CanvasExtensions() override { engine::Screen::Reset(); }

    // A camera at z = -10 looking along +Z: the origin lands on the screen's centre.
    void MakeCamera() { engine::GameObject::Create("Camera")->AddComponent<engine::Camera>()->transform().SetPosition({0, 0, -10}); }
    // An element under `parent`, which sits in the canvas's left half (a parent that does not
    // cover the screen).
    engine::RectTransform* MakeElementInLeftHalf() {
        auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
        engine::RectTransform* half = engine::CreateUiObject("LeftHalf", canvas->gameObject());
        half->SetAnchors({0.0f, 0.0f}, {0.5f, 1.0f});
        half->SetSizeDelta({0.0f, 0.0f});
        return engine::CreateUiObject("Follower", half->gameObject());
    }
};

TEST_F(CanvasExtensions, ScreenAndAnchorOfAWorldPoint) {
    MakeCamera();
    engine::RectTransform* element = MakeElementInLeftHalf();
    const auto screen = framework::GetRectPositionFromWorldPosition({0, 0, 0}, *element);
    ASSERT_TRUE(screen.has_value());
    EXPECT_NEAR(screen->x, 540.0f, 0.01f);
    EXPECT_NEAR(screen->y, 960.0f, 0.01f);
    EXPECT_GT(screen->z, 0.0f) << "in front of the camera";

    // The screen's centre is the right edge of the left half, half way up.
    const auto anchor = framework::GetAnchorFromWorldPosition({0, 0, 0}, *element);
    ASSERT_TRUE(anchor.has_value());
    EXPECT_NEAR(anchor->x, 1.0f, 1e-4f);
    EXPECT_NEAR(anchor->y, 0.5f, 1e-4f);
    element->SetAnchors({anchor->x, anchor->y}, {anchor->x, anchor->y});
    EXPECT_NEAR(element->ScreenCenter().x, 540.0f, 0.05f) << "placed by the anchor, it covers the point";
    EXPECT_NEAR(element->ScreenCenter().y, 960.0f, 0.05f);

    const auto behind = framework::GetAnchorFromWorldPosition({0, 0, -20}, *element);
    ASSERT_TRUE(behind.has_value());
    EXPECT_LT(behind->z, 0.0f) << "a point behind the camera says so";
}

TEST_F(CanvasExtensions, NoCameraOrNoParentRectangleAnswersNothing) {
    engine::RectTransform* element = MakeElementInLeftHalf();
    EXPECT_FALSE(framework::GetRectPositionFromWorldPosition({0, 0, 0}, *element).has_value());
    EXPECT_FALSE(framework::GetAnchorFromWorldPosition({0, 0, 0}, *element).has_value());

    MakeCamera();
    auto* loose = engine::GameObject::Create("Loose")->AddComponent<engine::RectTransform>();
    EXPECT_TRUE(framework::GetRectPositionFromWorldPosition({0, 0, 0}, *loose).has_value());
    EXPECT_FALSE(framework::GetAnchorFromWorldPosition({0, 0, 0}, *loose).has_value());
}

}  // namespace
