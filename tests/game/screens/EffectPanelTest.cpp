// The boost panel on a small canvas: its countdown, the stored seconds and the slide.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/EffectPanel.h"
#include "uikit/UikitTestSupport.h"

namespace {

// Drives a boost panel on a canvas built by the test, steps simulated time with Frames and
// Seconds, and reads back the panel's state, timer text, stored seconds and horizontal position.
// MakePanel assembles the element tree and wires it to the component; a test then buys with
// AddSeconds and lets the clock run. The countdown is kept per process as well as in the store, so
// the fixture clears that state before and after a test to stop one countdown reaching the next.
class EffectPanelTest : public uikittest::UikitTest {
protected:
    EffectPanelTest() { game::EffectPanel::ResetProcessState(); }
    ~EffectPanelTest() override { game::EffectPanel::ResetProcessState(); }

    // A panel as the HUD builds one: the button, the badge with its timer.
    game::EffectPanel* MakePanel(const std::string& name = "SpeedPanel") {
        engine::RectTransform* rect = Element(name);
        engine::GameObject* object = rect->gameObject();
        auto* button = Element("Button", object)->gameObject()->AddComponent<engine::Button>();
        engine::GameObject* badge = Element("Badge", object)->gameObject();
        auto* timer = Element("Timer", badge)->gameObject()->AddComponent<engine::Text>();
        auto* panel = object->AddComponent<game::EffectPanel>();
        panel->addSecondsButton = button;
        panel->activePanel = badge;
        panel->timerDisplay = timer;
        // The three references are set before this frame, so the panel has its parts by the time
        // it is first stepped.
        Frames(1);
        return panel;
    }
    std::string Timer(const game::EffectPanel& panel) { return panel.timerDisplay->GetText(); }
    float X(const game::EffectPanel& panel) {
        return panel.gameObject()->GetComponent<engine::RectTransform>()->AnchoredPosition().x;
    }
};

TEST_F(EffectPanelTest, ABoughtBoostCountsDownThreeHundredSecondsThenSlidesBackIn) {
    game::EffectPanel* panel = MakePanel();
    int ended = 0, activated = 0;
    panel->OnEffectEnded.Add([&] { ++ended; });
    panel->OnActivate.Add([&] { ++activated; });
    // A full second lets the slide finish, so the position can be compared with an exact value: 0
    // at rest, -500 once a purchase has pushed the panel out.
    Seconds(1.0);
    EXPECT_TRUE(panel->IsShowed());
    EXPECT_FALSE(panel->IsActive());
    EXPECT_FLOAT_EQ(X(*panel), 0.0f);

    panel->AddSeconds();
    EXPECT_EQ(activated, 1);
    EXPECT_TRUE(panel->IsActive());
    EXPECT_FALSE(panel->IsShowed());
    EXPECT_FALSE(panel->addSecondsButton->interactable);
    // One frame leaves slightly less than 300 s, and whole seconds are floored: 299 = 4 * 60 + 59.
    Frames(1);
    EXPECT_EQ(Timer(*panel), "04:59") << "a fresh boost shows 04:59 at once";
    EXPECT_EQ(store.GetInt("SpeedPanel_effect_seconds"), 299);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(X(*panel), -500.0f);
    EXPECT_TRUE(panel->activePanel->ActiveSelf());

    struct Sample {
        double at;  // seconds since the purchase
        const char* timer;
        bool active;
    };
    // One second has already passed since the purchase, so each sample advances by the difference
    // alone: 59.5, then 239, then 1. The half seconds keep samples off the whole-second edges: at
    // 60.5 there are 239.5 s left, shown as 03:59, and at 299.5 the last half second reads 00:00
    // while still active.
    double now = 1.0;
    for (const Sample& s : {Sample{60.5, "03:59", true}, Sample{299.5, "00:00", true}, Sample{300.5, "00:00", false}}) {
        Seconds(s.at - now);
        now = s.at;
        SCOPED_TRACE(s.at);
        EXPECT_EQ(Timer(*panel), s.timer);
        EXPECT_EQ(panel->IsActive(), s.active);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(panel->RemainingSeconds(), 0);
    EXPECT_TRUE(panel->addSecondsButton->interactable);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(X(*panel), 0.0f);
    EXPECT_FALSE(panel->activePanel->ActiveSelf()) << "the badge shrinks away";
}

TEST_F(EffectPanelTest, BuyingAgainReplacesTheTimeLeftAndNeverAddsToIt) {
    game::EffectPanel* panel = MakePanel();
    panel->AddSeconds();
    // Leaves 119.8 s, floored to 119; the extra 0.2 keeps the result clear of a second's edge.
    Seconds(180.2);
    EXPECT_EQ(panel->RemainingSeconds(), 119);
    panel->AddSeconds();
    Frames(1);
    EXPECT_EQ(panel->RemainingSeconds(), 299) << "300 s again, not 420";
    EXPECT_EQ(Timer(*panel), "04:59");
}

TEST_F(EffectPanelTest, TheTimeLeftOutlivesTheSceneButNotTheLaunch) {
    store.SetInt("SpeedPanel_effect_seconds", 100);  // left by a process that was killed
    game::EffectPanel* first = MakePanel();
    EXPECT_FALSE(first->IsActive()) << "a new launch starts idle";
    EXPECT_EQ(first->RemainingSeconds(), 0);

    first->AddSeconds();
    // 99.8 s remain, of which 99 whole seconds are stored. The next panel resumes from 99, and the
    // frame inside MakePanel takes it just below that, hence 98 s or 01:38.
    Seconds(200.2);
    engine::Destroy(first->gameObject());  // the scene reloads between levels
    Frames(1);
    game::EffectPanel* next = MakePanel();
    EXPECT_TRUE(next->IsActive()) << "the next level continues the boost";
    EXPECT_FALSE(next->IsShowed());
    EXPECT_EQ(Timer(*next), "01:38");
    // About half a second of the 99 is left here, so one more second must end the boost.
    Seconds(98.5);
    EXPECT_TRUE(next->IsActive()) << "99 stored seconds run 99 s";
    Seconds(1.0);
    EXPECT_FALSE(next->IsActive());

    next->AddSeconds();
    Seconds(10.0);
    eng->SendApplicationQuit();
    EXPECT_EQ(next->RemainingSeconds(), 0) << "quitting clears the boost";
}

TEST_F(EffectPanelTest, TimeUnderAnotherActivityCountsAsOneStepAtMost) {
    game::EffectPanel* panel = MakePanel();
    panel->AddSeconds();
    Seconds(10.2);
    const int before = panel->RemainingSeconds();
    eng->SetCovered(true);  // a full-screen ad for a minute
    Seconds(60.0);
    eng->SetCovered(false);
    Frames(1);
    // From 289 the minute may cost two displayed seconds at the worst; counting it in full would
    // leave about 229.
    EXPECT_GE(panel->RemainingSeconds(), before - 2);
    EXPECT_TRUE(panel->IsActive());
}

TEST_F(EffectPanelTest, PanelsOfDifferentNamesKeepTheirOwnCountdowns) {
    game::EffectPanel* speed = MakePanel("SpeedPanel");
    game::EffectPanel* income = MakePanel("IncomePanel");
    speed->AddSeconds();
    // The staggered purchases tell the two countdowns apart: 249.8 s left on one, a fresh 300 on
    // the other.
    Seconds(50.2);
    income->AddSeconds();
    Frames(1);
    EXPECT_EQ(speed->RemainingSeconds(), 249);
    EXPECT_EQ(income->RemainingSeconds(), 299);
    EXPECT_EQ(income->SecondsKey(), "IncomePanel_effect_seconds");
}

}  // namespace
