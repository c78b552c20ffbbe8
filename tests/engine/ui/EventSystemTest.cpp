// Pointer routing: UI hit testing, clicks, drags, bubbling, 3D colliders behind the UI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace {

using engine::PointerEventData;

// Writes every pointer event it gets as "<name>:<event>".
class Recorder : public engine::Component {
public:
    // The list belongs to the test and must outlive the recorder, which keeps just the pointer.
    Recorder(std::vector<std::string>* calls, std::string name) : log_(calls), name_(std::move(name)) {}
    void OnPointerDown(PointerEventData& e) override {
        Add("down");
        // Without the threshold a drag starts while the pointer is still, instead of after it has
        // moved far enough.
        if (followEveryFrame) e.useDragThreshold = false;
    }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData& e) override {
        Add("click");
        lastClickCount = e.clickCount;
    }
    void OnBeginDrag(PointerEventData&) override { Add("begin"); }
    void OnDrag(PointerEventData& e) override {
        // Runs of drags become one entry, so the expected lists don't depend on the number of
        // frames; drags and dragPositions still take in every one.
        if (log_->empty() || log_->back() != name_ + ":drag") Add("drag");
        dragPositions.push_back(e.position);
        ++drags;
    }
    void OnEndDrag(PointerEventData&) override { Add("end"); }

    bool followEveryFrame = false;
    int lastClickCount = 0;
    int drags = 0;
    std::vector<glm::vec2> dragPositions;

private:
    void Add(const char* what) { log_->push_back(name_ + ":" + what); }
    std::vector<std::string>* log_;
    std::string name_;
};

// Takes clicks only (the bubbling target for a label inside it).
class ClickOnly : public engine::Component {
public:
    int clicks = 0;
    void OnPointerClick(PointerEventData&) override { ++clicks; }
};

class EventSystemTest : public uitest::UiTest {
protected:
    // A button of 300×120 centred on screen (540, 960) with a label child.
    engine::Button* MakeButton(engine::Canvas* canvas, int* clicks) {
        auto* image = MakeImage("Button", canvas, {0.5f, 0.5f}, {300, 120});
        auto* button = image->gameObject()->AddComponent<engine::Button>();
        button->onClick.Add([clicks] { ++*clicks; });
        auto* label = MakeRect("Label", image, {0.5f, 0.5f}, {200, 60});
        // The label covers the middle of the button and takes the hit itself, so a tap at the
        // centre counts as a click only if the event bubbles up to the Button.
        label->gameObject()->AddComponent<engine::Text>("Buy")->raycastTarget = true;
        return button;
    }
    // A camera at z = -10 looking along +Z at a 2×2×2 box at the origin (centre of the screen).
    engine::GameObject* MakeWorldBox(std::vector<std::string>* calls) {
        engine::GameObject::Create("Camera")->AddComponent<engine::Camera>()->transform().SetPosition({0, 0, -10});
        auto* box = engine::GameObject::Create("Box");
        box->AddComponent<engine::BoxCollider>()->size = glm::vec3(2.0f);
        box->AddComponent<Recorder>(calls, "box");
        return box;
    }
    const glm::vec2 centre{540, 960};
};

// The button is 300 wide and so ends 150 from its centre: 140 hits it and 160 misses. A release
// 100 away is still over the button but has gone past the drag threshold, which rules out the
// click, while a move of 6 stays under it.
TEST_F(EventSystemTest, TapClicksAButtonAndMovingAwayOrDraggingDoesNot) {
    auto* canvas = MakeCanvas();
    int clicks = 0;
    auto* button = MakeButton(canvas, &clicks);
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    Tap(centre + glm::vec2(140, 0));  // the button's edge
    EXPECT_EQ(clicks, 2);
    Tap(centre + glm::vec2(160, 0));  // beside it
    EXPECT_EQ(clicks, 2);
    Drag(centre, centre + glm::vec2(100, 0));  // released over the button, but dragged
    EXPECT_EQ(clicks, 2);
    Drag(centre, centre + glm::vec2(0, 300));  // pressed on it, released off it
    EXPECT_EQ(clicks, 2);
    Drag(centre, centre + glm::vec2(6, 0));  // jitter under the threshold still clicks
    EXPECT_EQ(clicks, 3);
    button->interactable = false;
    Tap(centre);
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(engine::HitTest(centre)) << "a disabled button still covers what is behind it";
}

// The hit goes to Deep, whose Recorder is disabled and must be passed over. Icon has no handler,
// so the click climbs on to the panel's ClickOnly.
TEST_F(EventSystemTest, EventsBubbleToTheNearestHandler) {
    auto* canvas = MakeCanvas();
    auto* panel = MakeImage("Panel", canvas, {0.5f, 0.5f}, {600, 600});
    auto* handler = panel->gameObject()->AddComponent<ClickOnly>();
    auto* icon = MakeImage("Icon", panel, {0.5f, 0.5f}, {100, 100});
    std::vector<std::string> calls;
    auto* deep = MakeImage("Deep", icon, {0.5f, 0.5f}, {50, 50});
    deep->gameObject()->AddComponent<Recorder>(&calls, "deep")->SetEnabled(false);  // disabled: no handler

    Tap(centre);
    EXPECT_EQ(handler->clicks, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(engine::HitTest(centre).object, deep->gameObject()) << "the hit is the top-most graphic";
}

// A tap soon after the last one raises the count to 2. After a pause of 30 frames the next tap
// starts again at 1 and does not go on to 3.
TEST_F(EventSystemTest, DoubleTapCountsClicks) {
    auto* canvas = MakeCanvas();
    std::vector<std::string> calls;
    auto* recorder = MakeImage("Target", canvas, {0.5f, 0.5f}, {200, 200})->gameObject()->AddComponent<Recorder>(&calls, "t");
    Tap(centre);
    EXPECT_EQ(recorder->lastClickCount, 1);
    Tap(centre);  // two frames later: well inside the double-click time
    EXPECT_EQ(recorder->lastClickCount, 2);
    Frames(30);  // half a second
    Tap(centre);
    EXPECT_EQ(recorder->lastClickCount, 1);
}

// The canvas with order 5 is hit before the one with order 0. Turning off blocksRaycasts lets the
// hit through to Low, turning off interactable does not, and clearing raycastTarget takes the one
// graphic out of hit testing.
TEST_F(EventSystemTest, TopCanvasAndGroupsDecideWhatIsHit) {
    auto* back = MakeCanvas("Back", 0);
    auto* front = MakeCanvas("Front", 5);
    auto* low = MakeImage("Low", back, {0.5f, 0.5f}, {400, 400});
    auto* high = MakeImage("High", front, {0.5f, 0.5f}, {400, 400});
    EXPECT_EQ(engine::HitTest(centre).object, high->gameObject());
    auto* group = high->gameObject()->AddComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(engine::HitTest(centre).object, low->gameObject());
    group->blocksRaycasts = true;
    group->interactable = false;  // still blocks, the way a fading page covers the screen
    EXPECT_EQ(engine::HitTest(centre).object, high->gameObject());
    high->raycastTarget = false;
    EXPECT_EQ(engine::HitTest(centre).object, low->gameObject());
}

TEST_F(EventSystemTest, MaskedContentIsNotHitOutsideItsViewport) {
    auto* canvas = MakeCanvas();
    auto* viewport = MakeImage("Viewport", canvas, {0.5f, 0.5f}, {400, 400});
    viewport->raycastTarget = false;
    viewport->gameObject()->AddComponent<engine::RectMask>();
    // The viewport reaches 200 from its centre, while the item at 300 spans 250 to 350, so the
    // mask cuts it off entirely and even its own centre must miss.
    auto* item = MakeImage("Item", viewport, {0.5f, 0.5f}, {100, 100}, {0, 300});  // above the viewport
    const glm::vec2 itemCentre = centre + glm::vec2(0, 300);
    EXPECT_FALSE(engine::HitTest(itemCentre));
    item->GetRectTransform()->SetAnchoredPosition({0, 150});  // half inside
    EXPECT_EQ(engine::HitTest(centre + glm::vec2(0, 190)).object, item->gameObject());
    EXPECT_FALSE(engine::HitTest(centre + glm::vec2(0, 210)));
}

// The drag leaves the box, yet up and end still go to the object that took the press, up before
// end, and no click follows. The drag calls show as one entry because Recorder merges them.
TEST_F(EventSystemTest, DragAcrossAColliderRaisesDownDragUpInOrder) {
    std::vector<std::string> calls;
    auto* box = MakeWorldBox(&calls);
    Drag(centre, centre + glm::vec2(300, 0), 5);
    const std::vector<std::string> expected = {"box:down", "box:begin", "box:drag", "box:up", "box:end"};
    EXPECT_EQ(calls, expected);
    const auto* recorder = box->GetComponent<Recorder>();
    ASSERT_FALSE(recorder->dragPositions.empty());
    EXPECT_EQ(recorder->dragPositions.back(), centre + glm::vec2(300, 0)) << "drags follow the pointer off the object";

    calls.clear();
    Tap(centre);
    EXPECT_EQ(calls, (std::vector<std::string>{"box:down", "box:up", "box:click"}));
    const engine::PointerHit hit = engine::HitTest(centre);
    ASSERT_TRUE(hit);
    EXPECT_FALSE(hit.isUi);
    EXPECT_NEAR(hit.worldPosition.z, -1.0f, 1e-3f) << "the ray meets the box's near face";
}

// Three still frames must give three drags, since the threshold was switched off on press. As the
// pointer hasn't moved, the release still counts as a tap, and the click comes between up and end.
TEST_F(EventSystemTest, AHandlerThatFollowsEveryFrameDragsWhileHeldAndStillTaps) {
    std::vector<std::string> calls;
    auto* recorder = MakeWorldBox(&calls)->GetComponent<Recorder>();
    recorder->followEveryFrame = true;
    Press(centre);
    Frames(3);  // held still
    EXPECT_EQ(recorder->drags, 3);
    Release(centre);
    EXPECT_EQ(calls, (std::vector<std::string>{"box:down", "box:begin", "box:drag", "box:up", "box:click", "box:end"}));
}

// The button's top edge lies 60 above the centre. A tap at the centre stops at the UI, and one 100
// above it finds no graphic and goes on to the collider.
TEST_F(EventSystemTest, TapOnUiOverAColliderReachesOnlyTheUi) {
    std::vector<std::string> calls;
    MakeWorldBox(&calls);
    auto* canvas = MakeCanvas();
    int clicks = 0;
    MakeButton(canvas, &clicks);
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(calls.empty());
    Tap(centre + glm::vec2(0, 100));  // above the button, still over the box
    EXPECT_EQ(calls, (std::vector<std::string>{"box:down", "box:up", "box:click"}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ScreenPositionsOfUiAndWorldObjects) {
    std::vector<std::string> calls;
    auto* box = MakeWorldBox(&calls);
    box->transform().SetPosition({0, 0, 0});
    auto* canvas = MakeCanvas();
    // The badge keeps 50 from the screen's right and top edges, and half its size, another 50,
    // leads to its centre at (980, 1820).
    MakeImage("Badge", canvas, {1, 1}, {100, 100}, {-50, -50});
    const auto ui = engine::ScreenPositionOfPath("Canvas/Badge");
    ASSERT_TRUE(ui.has_value());
    EXPECT_NEAR(ui->x, 1080 - 100, 1e-3f);
    EXPECT_NEAR(ui->y, 1920 - 100, 1e-3f);
    const auto world = engine::ScreenPositionOf(*box);
    ASSERT_TRUE(world.has_value());
    EXPECT_NEAR(world->x, centre.x, 1e-2f);
    EXPECT_NEAR(world->y, centre.y, 1e-2f);
    // The camera sits at z = -10 and looks along +Z, so a point at -20 has no screen position and
    // the result is empty, as it is for a path that names no object.
    box->transform().SetPosition({0, 0, -20});  // behind the camera
    EXPECT_FALSE(engine::ScreenPositionOf(*box).has_value());
    EXPECT_FALSE(engine::ScreenPositionOfPath("No/Such").has_value());
}

TEST_F(EventSystemTest, AThrowingHandlerIsLoggedAndTheOthersStillRun) {
    struct Thrower : engine::Component {
        void OnPointerDown(PointerEventData&) override { throw std::runtime_error("boom"); }
    };
    auto* canvas = MakeCanvas();
    auto* target = MakeImage("Target", canvas, {0.5f, 0.5f}, {200, 200});
    // Added before the Recorder on the same object, so its exception on down must not keep the
    // Recorder from getting that event or the up and click after it.
    target->gameObject()->AddComponent<Thrower>();
    std::vector<std::string> seen;
    target->gameObject()->AddComponent<Recorder>(&seen, "r");
    Tap(centre);
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_EQ(seen, (std::vector<std::string>{"r:down", "r:up", "r:click"}));
}

}  // namespace
