// The squash button, the pointer-down button, the swipe hint and the turning shadow.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "uikit/ScalableButton.h"
#include "uikit/ShadowRotator.h"
#include "uikit/SwipeToMoveHandAnimation.h"
#include "UikitTestSupport.h"

using namespace uikit;

namespace {

// Builds widgets on a test canvas, feeds them pointer events through the engine's input queue,
// lets frames pass and reads back scale, offset or event counts. The constructor installs the
// event system first, since taps reach a button through it. MakeButton connects the two counters,
// so a test can tell how often a squash really began and ended.
class Buttons : public uikittest::UikitTest {
protected:
    Buttons() { events = &engine::InstallEventSystem(*eng); }

    // The scale is set before ScalableButton is added, so the component meets the scale it must
    // later return to.
    ScalableButton* MakeButton(glm::vec3 scale = glm::vec3(1.0f)) {
        engine::GameObject* o = Element("Play", nullptr, {300, 120})->gameObject();
        o->transform().SetLocalScale(scale);
        o->AddComponent<engine::Image>("button");
        o->AddComponent<engine::Button>();
        auto* b = o->AddComponent<ScalableButton>();
        b->OnDown.Add([this] { ++downs; });
        b->OnUp.Add([this] { ++ups; });
        return b;
    }
    // A real tap through the event system at the button's centre.
    void Tap(ScalableButton* b) {
        // Taken once, before the press, and used for the release too. Each half gets a frame of
        // its own, so press and release are handled one after the other.
        const glm::vec2 p = *engine::ScreenPositionOf(*b->gameObject());
        eng->GetInput().QueuePointerButton(true, p);
        Frames(1);
        eng->GetInput().QueuePointerButton(false, p);
        Frames(1);
    }

    engine::EventSystem* events = nullptr;
    int downs = 0, ups = 0;
};

TEST_F(Buttons, SquashReactsOnceAndRestoresTheScale) {
    ScalableButton* b = MakeButton(glm::vec3(2.0f));
    Tap(b);
    EXPECT_TRUE(b->IsSquashing());
    EXPECT_LT(b->transform().LocalScale().x, 2.0f);
    Tap(b);  // during the squash: ignored
    // Has to outlast the whole squash, as the counts and the scale are read after it.
    Seconds(0.4);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(b->transform().LocalScale(), glm::vec3(2.0f));

    // The callbacks run around the events: onDown before OnDown, onUp after OnUp.
    std::string order;
    b->OnDown.Add([&] { order += "D"; });
    b->OnUp.Add([&] { order += "U"; });
    b->Scale(false, [&] { order += "d"; }, [&] { order += "u"; });
    Seconds(0.4);
    EXPECT_EQ(order, "dDUu");
}

TEST_F(Buttons, NotInteractableIgnoresTapsAndDisablingMidSquashRestores) {
    ScalableButton* b = MakeButton();
    b->SetInteractable(false);
    // The setting must reach the engine's Button as well as the ScalableButton.
    EXPECT_FALSE(b->gameObject()->GetComponent<engine::Button>()->interactable);
    Tap(b);
    Seconds(0.4);
    EXPECT_EQ(downs, 0);

    b->SetInteractable(true);
    b->Scale(false);
    // Stops part-way through the squash, while the scale is off its resting value.
    Seconds(0.1);
    b->gameObject()->SetActive(false);
    // No frame has run since the object was disabled, so the scale must come back during the
    // disabling itself.
    EXPECT_EQ(b->transform().LocalScale(), glm::vec3(1.0f));
    b->gameObject()->SetActive(true);
    b->Scale(false);  // and the next squash rests on the true scale
    Seconds(0.4);
    EXPECT_EQ(b->transform().LocalScale(), glm::vec3(1.0f));
}

TEST_F(Buttons, AutoDisableDeactivatesAfterUpAndRealClockIgnoresPause) {
    ScalableButton* b = MakeButton();
    b->autoDisable = true;
    b->ignoreTimeScale = true;
    bool activeAtUp = false;
    // Noted inside the handler, because by the time the test looks again the button has already
    // switched itself off.
    b->OnUp.Add([&] { activeAtUp = b->gameObject()->ActiveSelf(); });
    // Stops game time; the squash can finish only because ignoreTimeScale puts it on the real
    // clock.
    eng->SetTimeScale(0.0f);
    Tap(b);
    Seconds(0.4);
    EXPECT_EQ(ups, 1);
    EXPECT_TRUE(activeAtUp);
    EXPECT_FALSE(b->gameObject()->ActiveSelf());
}

TEST_F(Buttons, PointerDownFiresOnPress) {
    auto* rect = Element("Hold", nullptr, {200, 200});
    rect->gameObject()->AddComponent<engine::Image>();
    auto* b = rect->gameObject()->AddComponent<PointerDownButton>();
    int presses = 0;
    b->PointerDown.Add([&] { ++presses; });
    // No release is queued: the press alone must fire the event.
    eng->GetInput().QueuePointerButton(true, *engine::ScreenPositionOf(*rect->gameObject()));
    Frames(1);
    EXPECT_EQ(presses, 1);
}

TEST_F(Buttons, HandTracesAFigureOfEightPerFrame) {
    auto* hand = Element("Hand")->gameObject()->AddComponent<SwipeToMoveHandAnimation>();
    hand->speed = 0.1f;
    hand->xLenght = 200;
    hand->yLenght = 80;
    // Speed is added per frame, not per second: 5 × 0.1 = 0.5. Then x = cos(0.5) × 200 ≈ 175.5 and
    // y = sin(2 × 0.5) × 80 / 2 ≈ 33.7. Doubling the angle for y is what makes the figure of
    // eight.
    Frames(5);
    const glm::vec2 p = hand->gameObject()->GetComponent<engine::RectTransform>()->AnchoredPosition();
    EXPECT_NEAR(hand->Time(), 0.5f, 1e-5f);
    EXPECT_NEAR(p.x, std::cos(0.5f) * 200, 1e-3f);
    EXPECT_NEAR(p.y, std::sin(1.0f) * 40, 1e-3f);
}

TEST_F(Buttons, ShadowKeepsItsScreenDirectionWhileTheElementTurns) {
    auto* label = Element("Label")->gameObject()->AddComponent<engine::Text>("x5");
    auto* rotator = label->gameObject()->AddComponent<ShadowRotator>();
    Frames(1);
    // The test sets no offset, so this also fixes the default of (3, -5) for an element that is
    // not turned.
    EXPECT_NEAR(label->shadowOffset.x, 3.0f, 1e-4f);
    EXPECT_NEAR(label->shadowOffset.y, -5.0f, 1e-4f);
    label->transform().SetLocalEulerAngles({0, 0, 90});
    Frames(1);
    // Turned back by 90°: (3, -5) → (-5, -3) in the element's own space.
    EXPECT_NEAR(label->shadowOffset.x, -5.0f, 1e-4f);
    EXPECT_NEAR(label->shadowOffset.y, -3.0f, 1e-4f);
    (void)rotator;
}

}  // namespace
