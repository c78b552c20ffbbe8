// Groups, buttons' tints, toggles, scroll views and the joystick, driven through the pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <nlohmann/json.hpp>

#include "UiTestSupport.h"
#include "engine/core/FrameCaches.h"
#include "engine/core/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Toggle.h"

namespace {

// Checks the interactive widgets by building small element trees, sending pointer input through
// the fixture's helpers and reading back tints, values, positions and input axes. Most tests press
// at the screen's centre, where an element anchored at {0.5, 0.5} without an offset lies. Group
// state is tested twice: against a table of expected values, and by comparing kept results with
// fresh ones after random edits. The scroll tests share a fixture that builds the viewport and its
// content. Fades and glides advance only with frames, so the tests run enough of them before
// checking an end state.
class WidgetsTest : public uitest::UiTest {
protected:
    // Half of a 1080×1920 screen, in the pixels the pointer helpers take.
    const glm::vec2 centre{540, 960};
};

TEST_F(WidgetsTest, GroupsMultiplyAlphaAndGateInteractionDownTheHierarchy) {
    auto* canvas = MakeCanvas();
    auto* page = MakeImage("Page", canvas, {0.5f, 0.5f}, {800, 800});
    auto* panel = MakeImage("Panel", page, {0.5f, 0.5f}, {600, 600});
    auto* buttonImage = MakeImage("Button", panel, {0.5f, 0.5f}, {200, 100});
    auto* button = buttonImage->gameObject()->AddComponent<engine::Button>();
    auto* pageGroup = page->gameObject()->AddComponent<engine::CanvasGroup>();
    auto* panelGroup = panel->gameObject()->AddComponent<engine::CanvasGroup>();
    // The image's own alpha is a third factor next to the two groups, so the second row expects
    // 0.5 · 0.5 · 0.5 = 0.125.
    buttonImage->color.a = 0.5f;

    struct Case {
        float pageAlpha, panelAlpha;
        // In the fourth row the page has alpha 0 and blocks interaction, but the panel ignores its
        // parents, so only 1.0 · 0.5 from the panel and the image remains and the button still
        // works.
        bool pageInteractable, panelInteractable, panelIgnoresParents;
        float imageAlpha;  // drawn alpha of the button's image
        bool interactable;
    };
    const Case cases[] = {
        {1.0f, 1.0f, true, true, false, 0.5f, true},
        {0.5f, 0.5f, true, true, false, 0.125f, true},
        {1.0f, 1.0f, false, true, false, 0.5f, false},  // a fading page blocks its buttons
        {0.0f, 1.0f, false, true, true, 0.5f, true},    // a group that ignores its parents
        {1.0f, 0.2f, true, false, false, 0.1f, false},
    };
    for (const Case& c : cases) {
        // The pointer difference is the row's index, which a failure then prints.
        SCOPED_TRACE(&c - cases);
        pageGroup->alpha = c.pageAlpha;
        panelGroup->alpha = c.panelAlpha;
        pageGroup->interactable = c.pageInteractable;
        panelGroup->interactable = c.panelInteractable;
        panelGroup->ignoreParentGroups = c.panelIgnoresParents;
        // Read straight after the fields change, with no frame between, so the result has to
        // follow the edit at once. Alpha and interaction are separate: the third row keeps 0.5
        // while the button is blocked.
        EXPECT_NEAR(buttonImage->EffectiveAlpha(), c.imageAlpha, 1e-5f);
        EXPECT_EQ(button->IsInteractable(), c.interactable);
        nlohmann::json fields;
        button->Inspect(fields);
        EXPECT_EQ(fields["interactable"], c.interactable);
        buttonImage->Inspect(fields);
        EXPECT_NEAR(fields["alpha"].get<float>(), c.imageAlpha, 1e-5f);
    }
    // With both groups interactable again, the inactive object is what makes the button refuse.
    button->gameObject()->SetActive(false);
    pageGroup->interactable = panelGroup->interactable = true;
    EXPECT_FALSE(button->IsInteractable());
}

// A control keeps its groups' state while nothing on its way up changed. After seeded edits of
// everything the walk reads (each group's fields, groups added, destroyed, enabled and disabled,
// parents changed; moves and activity, which it does not read, in between), the kept state must
// be, bit for bit, the state worked out afresh, also with more groups above than are kept.
TEST_F(WidgetsTest, KeptGroupStatesAreTheStatesWorkedOutAfresh) {
    auto* canvas = MakeCanvas();
    std::vector<engine::GameObject*> nodes{canvas->gameObject()};
    // Node i + 1 hangs under node i / 2, which gives a tree with several levels: node 8 is under
    // 3, 3 under 1, and 1 under the canvas, node 0.
    for (int i = 0; i < 8; ++i)
        nodes.push_back(MakeImage("n" + std::to_string(i), nodes[static_cast<std::size_t>(i / 2)]->GetComponent<engine::RectTransform>(),
                                  {0.5f, 0.5f}, {100, 100})
                            ->gameObject());
    std::vector<engine::Button*> buttons;
    for (engine::GameObject* n : nodes) buttons.push_back(n->AddComponent<engine::Button>());
    // One kept state per node, used through all 600 steps, so a result that an edit failed to
    // invalidate shows up as a mismatch.
    std::vector<engine::KeptGroupState> kept(nodes.size());
    auto groupOf = [](engine::GameObject* o) { return o->GetComponent<engine::CanvasGroup>(); };
    // A fixed seed repeats the same edits on every run, so the step, edit and node in a failure
    // message can be reproduced.
    engine::Random::Seed(4242);
    for (int step = 0; step < 600; ++step) {
        const std::size_t i = static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(nodes.size())));
        engine::GameObject* o = nodes[i];
        const float b = engine::Random::Range(0.0f, 1.0f);
        // The upper bound is exclusive, as the index draw above relies on too, so the edits are 0
        // to 9 and `default` is edit 9.
        const int op = engine::Random::Range(0, 10);
        // Null when the object has no group; edits 1 to 6 then change nothing, and the comparison
        // still runs.
        engine::CanvasGroup* g = groupOf(o);
        switch (op) {
            case 0: o->AddComponent<engine::CanvasGroup>()->alpha = b; break;
            case 1: if (g) engine::Destroy(g); break;
            case 2: if (g) g->SetEnabled(!g->Enabled()); break;
            // Reaches up to 1.2, so alphas above 1 are compared too.
            case 3: if (g) g->alpha = b * 1.2f; break;
            case 4: if (g) g->interactable = !g->interactable; break;
            case 5: if (g) g->blocksRaycasts = !g->blocksRaycasts; break;
            case 6: if (g) g->ignoreParentGroups = !g->ignoreParentGroups; break;
            case 7: {
                engine::GameObject* to = nodes[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(nodes.size())))];
                // The canvas stays the root, and a node never goes under itself or one of its
                // descendants, which would make a cycle.
                if (i != 0 && to != o && !to->IsChildOf(o)) o->SetParent(to, b < 0.5f);
                break;
            }
            case 8: if (i != 0) o->SetActive(!o->ActiveSelf()); break;
            default: o->transform().SetLocalPosition({b * 10.0f, 0, 0}); break;
        }
        // Between these frames the states are also read while a destroyed group is still waiting
        // to be removed.
        if (step % 7 == 0) Frames(1);  // destroyed groups go
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            for (int read = 0; read < 2; ++read) {  // the second read is the kept one
                const engine::GroupState s = kept[k].Get(*nodes[k]);
                const bool interactable = buttons[k]->IsInteractable();
                // Switches the caches off only after the kept values were read, and back on at the
                // end of each pass, so the second read can use what the first one stored. The last
                // check below asks the button again while they are off.
                engine::ScopedFrameCachesOff off;
                const engine::GroupState fresh = engine::ComputeGroupState(*nodes[k]);
                // Compares bits, because == would take 0.0 and -0.0 for the same alpha.
                ASSERT_EQ(std::memcmp(&s.alpha, &fresh.alpha, sizeof s.alpha), 0) << "step " << step << " (edit " << op << "), node " << k;
                ASSERT_EQ(s.interactable, fresh.interactable) << "step " << step << " (edit " << op << "), node " << k;
                ASSERT_EQ(s.blocksRaycasts, fresh.blocksRaycasts) << "step " << step << " (edit " << op << "), node " << k;
                ASSERT_EQ(interactable, buttons[k]->IsInteractable()) << "step " << step << " (edit " << op << "), node " << k;
            }
        }
    }
}

// Follows the tint from normal to pressed and back, then to disabled, and checks that a disabled
// button doesn't react to a press.
TEST_F(WidgetsTest, ButtonTintFadesToPressedAndDisabledColours) {
    auto* canvas = MakeCanvas();
    auto* image = MakeImage("Button", canvas, {0.5f, 0.5f}, {300, 120});
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    // Six frames of a sixtieth of a second, so the 10 frames run below outlast every fade.
    button->fadeDuration = 0.1f;
    Frames(1);
    EXPECT_EQ(image->Tint(), button->normalColor);
    Press(centre);
    Frames(10);
    EXPECT_EQ(image->Tint(), button->pressedColor);
    Release(centre);
    Frames(10);
    EXPECT_EQ(image->Tint(), button->normalColor);
    button->interactable = false;
    Frames(1);  // a sixth of the fade
    EXPECT_NE(image->Tint(), button->disabledColor);
    Frames(10);
    EXPECT_EQ(image->Tint(), button->disabledColor);
    EXPECT_EQ(image->color, glm::vec4(1.0f)) << "the tint never touches the image's own colour";
    // A disabled shade that is the normal one (a raised button's): the same shade either way, and
    // a press still shows, but not on a disabled button.
    button->disabledColor = button->normalColor;
    // The button is still disabled here; the tint settles on the new disabled colour, which now
    // equals the normal one.
    Frames(10);
    EXPECT_EQ(image->Tint(), button->normalColor);
    Press(centre);
    Frames(10);
    EXPECT_EQ(image->Tint(), button->normalColor) << "pressed while disabled";
    Release(centre);
    // Enabled only after the release, so the press that follows is a new one on an interactive
    // button.
    button->interactable = true;
    Press(centre);
    Frames(10);
    EXPECT_EQ(image->Tint(), button->pressedColor);
}

TEST_F(WidgetsTest, ToggleFlipsOnTapAndShowsItsGraphic) {
    auto* canvas = MakeCanvas();
    auto* background = MakeImage("Toggle", canvas, {0.5f, 0.5f}, {120, 120});
    auto* toggle = background->gameObject()->AddComponent<engine::Toggle>();
    auto* tick = MakeImage("Tick", background, {0.5f, 0.5f}, {80, 80});
    toggle->graphic = tick;
    std::vector<bool> changes;
    toggle->onValueChanged.Add([&](bool on) { changes.push_back(on); });
    // Changes the value and hides the tick, but raises no event, so the list checked at the end
    // holds only what came later.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_FALSE(tick->Enabled());

    Tap(centre);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(tick->Enabled());
    Tap(centre);
    EXPECT_FALSE(toggle->IsOn());
    // Already off after the second tap. Had this call or the tap on the disabled toggle raised an
    // event, the list would hold more than true and false.
    toggle->SetIsOn(false);  // no change, no event
    toggle->interactable = false;
    Tap(centre);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

// A 400×400 viewport in the middle of the screen with 1000 units of content anchored at its top.
class ScrollTest : public WidgetsTest {
protected:
    // Builds canvas, viewport, content and one clickable item, then runs a frame so the tests
    // start from a laid-out view.
    void SetUp() override {
        auto* canvas = MakeCanvas();
        auto* viewportImage = MakeImage("Scroll", canvas, {0.5f, 0.5f}, {400, 400});
        viewportImage->gameObject()->AddComponent<engine::RectMask>();
        scroll = viewportImage->gameObject()->AddComponent<engine::ScrollRect>();
        content = engine::CreateUiObject("Content", viewportImage->gameObject());
        // Both anchors lie on the viewport's top edge and span its width, so a size delta of {0,
        // 1000} means 400 wide and 1000 high.
        content->SetAnchors({0, 1}, {1, 1});
        // With the pivot at the top, the content's anchored y is the distance scrolled: 0 at the
        // start and 1000 - 400 = 600 at the end.
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 1000});
        content->SetAnchoredPosition({0, 0});
        scroll->content = content;
        // Anchored and pivoted at the top, so it covers 50 to 150 units below the content's top
        // edge.
        auto* item = MakeImage("Item", content, {0.5f, 1}, {300, 100}, {0, -50});
        itemButton = item->gameObject()->AddComponent<engine::Button>();
        itemButton->onClick.Add([this] { ++clicks; });
        Frames(1);
    }
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    engine::Button* itemButton = nullptr;
    int clicks = 0;
};

TEST_F(ScrollTest, DraggingScrollsWithinTheContentAndClampsAtBothEnds) {
    // The normalized position runs from 1 at the top to 0 at the bottom.
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f);
    Drag(centre, centre + glm::vec2(0, 200), 4);  // finger up: content moves up
    const float released = content->AnchoredPosition().y;
    EXPECT_NEAR(released, 200.0f, 30.0f);  // plus the first frame of the glide
    Frames(120);                           // the glide ends
    EXPECT_GT(content->AnchoredPosition().y, released);
    EXPECT_LE(content->AnchoredPosition().y, 600.0f);
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0.0f));

    Drag(centre, centre + glm::vec2(0, 900), 3);  // far past the end
    Frames(120);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 600.0f) << "1000 of content in 400 of view";
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 0.0f);
    // Pulls down by far more than the 600 that were scrolled, to reach the clamp at the top.
    Drag(centre, centre - glm::vec2(0, 2000), 3);
    Frames(120);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 0.0f);
    EXPECT_EQ(clicks, 0) << "drags over the item do not click it";
    // Back at the top, the viewport's upper edge is 200 above the centre, so the item covers 50 to
    // 150 above it and 140 hits it.
    Tap(centre + glm::vec2(0, 140));
    EXPECT_EQ(clicks, 1);
}

// The stick's radius is 150, half the 300 wide background, and the axes are the finger's offset
// divided by it.
TEST_F(WidgetsTest, JoystickPublishesTheAxesWhileHeld) {
    auto* canvas = MakeCanvas();
    // Anchored and pivoted at the bottom centre, so it covers y from 0 to 800 and the press at
    // (300, 300) falls inside.
    auto* area = MakeImage("Joystick", canvas, {0.5f, 0}, {1080, 800});  // the lower part of the screen
    area->color.a = 0.0f;  // invisible but still takes the press
    auto* joystick = area->gameObject()->AddComponent<engine::Joystick>();
    auto* background = MakeImage("Background", area, {0.5f, 0.5f}, {300, 300});
    auto* handle = MakeImage("Handle", background, {0.5f, 0.5f}, {120, 120});
    joystick->background = background->GetRectTransform();
    joystick->handle = handle->GetRectTransform();
    joystick->mode = engine::Joystick::Mode::Floating;
    engine::Input& input = In();

    const glm::vec2 press(300, 300);
    Press(press);
    EXPECT_NEAR(background->GetRectTransform()->ScreenCenter().x, press.x, 1e-3f) << "floating: jumps to the finger";
    EXPECT_FLOAT_EQ(input.Axis("Horizontal"), 0.0f);
    // 75 / 150 = 0.5.
    MoveTo(press + glm::vec2(75, 0));  // half the radius
    EXPECT_NEAR(input.Axis("Horizontal"), 0.5f, 1e-4f);
    // The offset counts from the press point, not from the last move: (0, -500) is over three
    // radii long, is cut to length 1, and leaves the handle 150 from its centre.
    MoveTo(press + glm::vec2(0, -500));  // far past the rim: clamped to the unit circle
    EXPECT_NEAR(input.Axis("Horizontal"), 0.0f, 1e-4f);
    EXPECT_NEAR(input.Axis("Vertical"), -1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(handle->GetRectTransform()->AnchoredPosition()), 150.0f, 1e-3f);
    Frames(3);  // held still: the axes stay
    EXPECT_NEAR(input.Axis("Vertical"), -1.0f, 1e-4f);
    // Letting go puts both axes and the handle back to zero.
    Release(press + glm::vec2(0, -500));
    EXPECT_FLOAT_EQ(input.Axis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(input.Axis("Vertical"), 0.0f);
    EXPECT_EQ(handle->GetRectTransform()->AnchoredPosition(), glm::vec2(0.0f));
    EXPECT_FALSE(joystick->IsHeld());
}

}  // namespace
