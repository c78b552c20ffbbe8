// The element builders: what takes a tap and what does not, labels that fit, and buttons whose
// state reads in their colour.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "uikit/Theme.h"
#include "uikit/Widgets.h"
#include "UikitTestSupport.h"

using namespace uikit;

namespace {

// Taps go through the engine's input queue and event system instead of calling onClick, so what
// lies on top and what accepts raycasts decide who gets them.
class Widgets : public uikittest::UikitTest {
protected:
    Widgets() { events = &engine::InstallEventSystem(*eng); }

    void Tap(engine::GameObject& object) {
        // The object must have a place on the screen, as the result is dereferenced. The point is
        // read once, so press and release hit the same spot even if the object moves.
        const glm::vec2 p = *engine::ScreenPositionOf(object);
        eng->GetInput().QueuePointerButton(true, p);
        // Press and release get a frame each, so the event system handles them as two separate
        // steps.
        Frames(1);
        eng->GetInput().QueuePointerButton(false, p);
        Frames(1);
    }

    engine::EventSystem* events = nullptr;
};

TEST_F(Widgets, ATapOnAButtonsCaptionOrIconClicksIt) {
    engine::Button* wide = AddButton(canvas->gameObject(), "Claim", ButtonKind::Primary, "CLAIM");
    // The buttons sit 600 apart and are 160 and 140 high, so they do not overlap and each tap can
    // reach only one of them.
    RectOf(wide)->Place({0.5f, 0.5f}, {600, 160}, {0, 300});
    engine::Button* round = AddIconButton(canvas->gameObject(), "Settings", "gear", ButtonKind::Secondary);
    RectOf(round)->Place({0.5f, 0.5f}, {140, 140}, {0, -300});
    int wideClicks = 0, roundClicks = 0;
    wide->onClick.Add([&] { ++wideClicks; });
    round->onClick.Add([&] { ++roundClicks; });
    // Aimed at the child, not the button: the tap has to end up at the button whose caption it
    // hit.
    Tap(*wide->gameObject()->FindChild("Label"));
    Tap(*round->gameObject()->FindChild("Icon"));
    EXPECT_EQ(wideClicks, 1);
    EXPECT_EQ(roundClicks, 1);
}

TEST_F(Widgets, DecorationsLetTapsThroughAndModalsTakeThem) {
    engine::Button* under = AddButton(canvas->gameObject(), "Under", ButtonKind::Primary);
    RectOf(under)->Place({0.5f, 0.5f}, {400, 200});
    int clicks = 0;
    under->onClick.Add([&] { ++clicks; });
    engine::GameObject* c = canvas->gameObject();
    for (engine::Graphic* decoration :
         std::initializer_list<engine::Graphic*>{AddIcon(c, "Icon", "coin"), AddShape(c, "Shape", theme::kGold, 8.0f),
                                                 AddPill(c, "Pill"), AddBadge(c, "Badge", "AD"), AddLabel(c, "Label", "+1")}) {
        // Each decoration is centred like the button and lies within its 400 by 200 area, so all
        // five cover the point that is tapped.
        RectOf(decoration)->Place({0.5f, 0.5f}, {300, 150});
        EXPECT_FALSE(decoration->raycastTarget) << decoration->gameObject()->Name();
    }
    Tap(*under->gameObject());
    EXPECT_EQ(clicks, 1) << "decorations over a button do not eat its tap";

    engine::Image* dim = AddBackdrop(c);
    Tap(*under->gameObject());
    EXPECT_EQ(clicks, 1) << "the backdrop owns the screen";
    // Left active, the backdrop would go on taking the taps and the card check would prove
    // nothing.
    dim->gameObject()->SetActive(false);
    engine::Image* card = AddCard(c, "Card");
    RectOf(card)->Place({0.5f, 0.5f}, {800, 800});
    Tap(*under->gameObject());
    EXPECT_EQ(clicks, 1) << "so does a card";
    EXPECT_EQ(card->gameObject()->FindChild("Face")->GetComponent<engine::Image>()->color.a, 1.0f) << "cards are opaque";
}

TEST_F(Widgets, LabelsAreOutlinedForTheirSizeAndShrinkToFit) {
    engine::Text* big = AddLabel(canvas->gameObject(), "Big", "LEVEL COMPLETE", theme::kTypeTitle);
    engine::Text* small = AddLabel(canvas->gameObject(), "Small", "lvl. 3", theme::kTypeSmall);
    // Compared with each other instead of with fixed numbers, so the outline rule may be tuned as
    // long as it grows with the font size.
    EXPECT_GT(big->outlineWidth, small->outlineWidth);
    EXPECT_GT(small->outlineWidth, 0.0f);
    EXPECT_EQ(big->outlineColor, theme::kInk);
    EXPECT_TRUE(big->bestFit);
    // Shrinking stops at half the requested size: a label asked for at 60 may go down to 30.
    EXPECT_FLOAT_EQ(big->minFontSize, theme::kTypeTitle * 0.5f);
}

TEST_F(Widgets, AButtonsFaceShowsItsStateOpaquely) {
    engine::Button* button = AddButton(canvas->gameObject(), "Buy", ButtonKind::Primary, "Buy");
    RectOf(button)->Place({0.5f, 0.5f}, {320, 260});
    auto* look = button->gameObject()->GetComponent<ButtonLook>();
    // The pointer is dereferenced below, so the test must end here if the button has no look.
    ASSERT_NE(look, nullptr);
    engine::Image* badge = AddBadge(button->gameObject(), "AdBadge", "AD");
    badge->gameObject()->SetActive(false);
    // The look watches whether this object is active. The loop below only switches the badge on
    // and off and tells the look nothing directly.
    look->offerShown = badge->gameObject();
    auto* face = button->gameObject()->FindChild("Face")->GetComponent<engine::Image>();

    struct Case {
        bool interactable, adShown;
        glm::vec4 colour;
        ButtonLook::State state;
    };
    // Disabled wins over an offer, as the third row shows with the badge still visible. The last
    // row repeats the first to prove that the look finds its way back from disabled to normal.
    const Case cases[] = {
        {true, false, theme::kPrimary, ButtonLook::State::Normal},
        {true, true, theme::kOffer, ButtonLook::State::Offer},
        {false, true, theme::kDisabled, ButtonLook::State::Disabled},
        {false, false, theme::kDisabled, ButtonLook::State::Disabled},
        {true, false, theme::kPrimary, ButtonLook::State::Normal},
    };
    for (const Case& c : cases) {
        button->interactable = c.interactable;
        badge->gameObject()->SetActive(c.adShown);
        // 12 frames are 0.2 s. The colour is compared exactly, so the fade has to be over.
        Frames(12);  // past the tint's fade
        EXPECT_EQ(look->CurrentState(), c.state);
        EXPECT_EQ(face->color, c.colour);
        // Checks the colour as it is drawn, where a disabled tint could still bring in
        // transparency.
        EXPECT_FLOAT_EQ(face->DrawColor(1.0f).a, 1.0f) << "never see-through, disabled or not";
    }
}

}  // namespace
