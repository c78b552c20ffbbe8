// Rectangles, canvas scaling, safe area and automatic layout.
#include <gtest/gtest.h>

#include <cstring>

#include "UiTestSupport.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"

namespace {

using engine::Rect;
using engine::Screen;

void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

class RectLayoutTest : public uitest::UiTest {};

TEST_F(RectLayoutTest, CanvasKeepsTheReferenceAreaOnScreen) {
    struct Case {
        glm::ivec2 screen;
        float scale;
        glm::vec2 size;
    };
    const Case cases[] = {
        {{1080, 1920}, 1.0f, {1080, 1920}},
        {{540, 960}, 0.5f, {1080, 1920}},
        {{1080, 2400}, 1.0f, {1080, 2400}},     // taller phone: more height, same width
        {{1920, 1080}, 0.5625f, {3413.33f, 1920}},  // landscape window: the height decides
    };
    auto* canvas = MakeCanvas();
    for (const Case& c : cases) {
        Screen::SetSize(c.screen);
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(canvas->Size().x, c.size.x, 0.01f);
        EXPECT_NEAR(canvas->Size().y, c.size.y, 0.01f);
        glm::mat3 toScreen;
        glm::vec2 size;
        canvas->Frame(toScreen, size);  // both at once, bit for bit the same
        const glm::mat3 alone = canvas->CanvasToScreenMatrix();
        const glm::vec2 sizeAlone = canvas->Size();
        EXPECT_EQ(std::memcmp(&toScreen, &alone, sizeof alone), 0);
        EXPECT_EQ(std::memcmp(&size, &sizeAlone, sizeof size), 0);
    }
    canvas->matchMode = engine::Canvas::MatchMode::MatchWidthOrHeight;
    canvas->matchWidthOrHeight = 0.0f;
    EXPECT_NEAR(canvas->ScaleFactor(), 1920.0f / 1080.0f, 1e-4f);  // width decides
}

TEST_F(RectLayoutTest, AnchorsAndPivotPlaceElementsAtTwoWindowSizes) {
    auto* canvas = MakeCanvas();
    // Top-right corner, pivot there, inset 20 x 30.
    auto* corner = MakeRect("Corner", canvas, {1, 1}, {200, 100}, {-20, -30});
    // Stretched across the bottom: 40 from the sides, 150 high.
    auto* bar = engine::CreateUiObject("Bar", canvas->gameObject());
    bar->SetAnchors({0, 0}, {1, 0});
    bar->SetPivot({0.5f, 0});
    bar->SetSizeDelta({-80, 150});
    bar->SetAnchoredPosition({0, 10});
    // A child centred in the corner element, moved by its own pivot.
    auto* child = MakeRect("Child", corner, {0.5f, 0.5f}, {50, 50});
    child->SetPivot({0, 0});

    struct Case {
        glm::ivec2 screen;
        Rect corner, bar, child;
    };
    const Case cases[] = {
        {{1080, 1920}, {860, 1790, 200, 100}, {40, 10, 1000, 150}, {960, 1840, 50, 50}},
        // Half the pixels: the same layout at half the size.
        {{540, 960}, {430, 895, 100, 50}, {20, 5, 500, 75}, {480, 920, 25, 25}},
        // Taller: the corner follows the top edge, the bar stays at the bottom.
        {{1080, 2400}, {860, 2270, 200, 100}, {40, 10, 1000, 150}, {960, 2320, 50, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        Screen::SetSize(c.screen);
        Frames(1);
        ExpectRect(corner->ScreenRect(), c.corner);
        ExpectRect(bar->ScreenRect(), c.bar);
        ExpectRect(child->ScreenRect(), c.child);
    }
    EXPECT_NEAR(bar->OffsetMin().x, 40.0f, 1e-4f);
    EXPECT_NEAR(bar->OffsetMax().x, -40.0f, 1e-4f);
}

TEST_F(RectLayoutTest, TransformMovesAreTakenIntoTheAnchoredPosition) {
    auto* canvas = MakeCanvas();
    auto* rect = MakeRect("Jumper", canvas, {0.5f, 0}, {100, 100}, {0, 200});
    Frames(1);
    // Laid out: the pivot sits 200 above the canvas bottom, in the canvas's centred space.
    EXPECT_FLOAT_EQ(rect->transform().LocalPosition().y, -960.0f + 200.0f);
    // A tween of the local y (as a jump animation does) moves the element...
    glm::vec3 p = rect->transform().LocalPosition();
    rect->transform().SetLocalPosition(p + glm::vec3(0, 50, 0));
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 250.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 250.0f);
    EXPECT_NEAR(rect->ScreenRect().y, 250.0f, 1e-3f);
    // ...and a resize keeps the anchored position, moving the Transform instead.
    Screen::SetSize({1080, 2400});
    Frames(1);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 250.0f);
    EXPECT_FLOAT_EQ(rect->transform().LocalPosition().y, -1200.0f + 250.0f);
}

TEST_F(RectLayoutTest, SafeAreaFitsItsRectangleToTheInsets) {
    auto* canvas = MakeCanvas();
    auto* safe = engine::CreateUiObject("Safe", canvas->gameObject());
    safe->SetStretch();
    safe->gameObject()->AddComponent<engine::SafeArea>();
    Frames(1);
    ExpectRect(safe->ScreenRect(), Rect{0, 0, 1080, 1920});
    Screen::SetSafeAreaInsets({0, 60, 0, 120});  // a notch at the top, a home bar at the bottom
    Frames(1);
    ExpectRect(safe->ScreenRect(), Rect{0, 60, 1080, 1740});
    Screen::SetSize({540, 960});
    Frames(1);
    ExpectRect(safe->ScreenRect(), Rect{0, 60, 540, 780});
}

TEST_F(RectLayoutTest, HorizontalLayoutPlacesChildrenInARow) {
    auto* canvas = MakeCanvas();
    auto* row = MakeRect("Row", canvas, {0.5f, 0.5f}, {600, 200});
    auto* layout = row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    layout->padding = engine::Padding{10, 10, 20, 20};
    layout->spacing = 15;
    std::vector<engine::RectTransform*> children;
    for (float w : {100.0f, 50.0f, 80.0f}) children.push_back(MakeRect("Item", row, {0.5f, 0.5f}, {w, 40}));
    auto* hidden = MakeRect("Hidden", row, {0.5f, 0.5f}, {500, 40});
    hidden->gameObject()->SetActive(false);

    struct Case {
        engine::Alignment alignment;
        bool expand;
        float x[3];
        float y;  // bottom of every child
    };
    // Row: x 240..840, y 860..1060; inner 250..830 (580 wide), 880..1040; content 260 wide.
    const Case cases[] = {
        {engine::Alignment::UpperLeft, false, {250, 365, 430}, 1000},
        {engine::Alignment::MiddleCenter, false, {410, 525, 590}, 940},
        {engine::Alignment::LowerRight, false, {570, 685, 750}, 880},
        // Spare width shared out as wider slots; each child centred in its own slot.
        {engine::Alignment::MiddleCenter, true, {303.333f, 525, 696.667f}, 940},
    };
    for (const Case& c : cases) {
        layout->childAlignment = c.alignment;
        layout->childForceExpandWidth = c.expand;
        Frames(1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(children[i]->ScreenRect().x, c.x[i], 0.01f) << "child " << i << ", case " << &c - cases;
            EXPECT_NEAR(children[i]->ScreenRect().y, c.y, 0.01f) << "child " << i;
        }
    }
    EXPECT_NEAR(layout->PreferredSize().x, 10 + 100 + 15 + 50 + 15 + 80 + 10, 1e-3f);
}

TEST_F(RectLayoutTest, SizeFitterFollowsTextAndWidensTheRowAroundIt) {
    auto* canvas = MakeCanvas();
    auto* row = MakeRect("Counter", canvas, {0.5f, 0.5f}, {10, 80});
    auto* layout = row->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    layout->spacing = 10;
    row->gameObject()->AddComponent<engine::ContentSizeFitter>()->horizontalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    MakeRect("Coin", row, {0.5f, 0.5f}, {64, 64});
    auto* label = MakeRect("Value", row, {0.5f, 0.5f}, {10, 60});
    auto* text = label->gameObject()->AddComponent<engine::Text>("100");
    text->fontSize = 48;
    auto* fitter = label->gameObject()->AddComponent<engine::ContentSizeFitter>();
    fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    Frames(1);
    const float narrow = label->Size().x;
    ASSERT_GT(narrow, 40.0f) << "the DejaVu font did not measure";
    EXPECT_NEAR(narrow, text->PreferredSize().x, 1e-3f);
    EXPECT_NEAR(row->Size().x, 64 + 10 + narrow, 1e-3f);

    text->SetText("1000000");
    fitter->Refresh();  // at once, without waiting for the next layout
    EXPECT_GT(label->Size().x, narrow * 2.0f);
    Frames(1);
    EXPECT_NEAR(row->Size().x, 64 + 10 + label->Size().x, 1e-3f);
}

}  // namespace
