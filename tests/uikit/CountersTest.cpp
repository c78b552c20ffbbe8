// Coin counter, earned-coins panel, progress bar and pooled floating texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/pools/Pool.h"
#include "uikit/CoinsCounter.h"
#include "uikit/EarnedCoinsPanel.h"
#include "uikit/FloatingText.h"
#include "uikit/NumberText.h"
#include "uikit/ProgressBar.h"
#include "UikitTestSupport.h"

using namespace uikit;

namespace {

// Builds counters, bars and floating labels on a test canvas, changes their values and steps time
// to check what is shown on the way and at the end. MakeCounter gives a counter without labels;
// MakeSpawner adds a pool and a spawner and stores the pool in the fixture, so tests can count
// active, waiting and owned copies. Times in the tests are chosen against the durations these
// helpers set, so changing a duration means checking the waits too.
class Counters : public uikittest::UikitTest {
protected:
    // A spawner whose pool makes labels under the canvas.
    FloatingTextSpawner* MakeSpawner(int pooled, float moveDuration) {
        // The prefab carries the components that the pool copies into each label; the pool itself
        // hangs under the canvas so that the copies do too.
        engine::GameObject* prefab = eng->CreatePrefab("FloatingLabel");
        prefab->AddComponent<engine::RectTransform>();
        prefab->AddComponent<engine::Text>();
        prefab->AddComponent<FloatingText>();
        pool = framework::Pool::Create(prefab, pooled, "Labels", canvas->gameObject());
        auto* spawner = engine::GameObject::Create("Spawner")->AddComponent<FloatingTextSpawner>();
        spawner->pool = pool;
        spawner->floatEndAnchorPos = {0, 100};
        // Move and fade get the same length, so a label is already partly transparent half-way and
        // both end together.
        spawner->moveDuration = moveDuration;
        spawner->fadeDuration = moveDuration;
        return spawner;
    }
    // The value text is a child with its own size fitter, so its width follows the text. No value
    // is set here, and a test that calls Add straight away counts from 0.
    CoinsCounter* MakeCounter() {
        auto* rect = Element("Counter");
        auto* text = Element("Value", rect->gameObject())->gameObject()->AddComponent<engine::Text>();
        auto* counter = rect->gameObject()->AddComponent<CoinsCounter>();
        counter->_txtValue = text;
        auto* fitter = text->gameObject()->AddComponent<engine::ContentSizeFitter>();
        fitter->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
        counter->_sizeFilter = fitter;
        counter->_updateDuration = 1.0f;
        return counter;
    }
    static std::string TextOf(const engine::Text* t) { return t->GetText(); }

    framework::Pool* pool = nullptr;
};

TEST(NumberText, AbbreviatesFromAThousandAndParsesOnlyPlainIntegers) {
    // The unit is chosen before rounding: 999999 is below a million, so it is divided by 1000 and
    // 999.999 rounds to "1000.0K". Negative numbers are not shortened, and the largest int gives
    // 2.1B.
    const struct {
        int number;
        const char* text;
    } cases[] = {{999, "999"},          {1000, "1.0K"}, {1500, "1.5K"},        {999999, "1000.0K"},
                 {1500000, "1.5M"},     {-5000, "-5000"}, {2147483647, "2.1B"}, {0, "0"}};
    for (const auto& c : cases) EXPECT_EQ(AbbreviateNumber(c.number), c.text) << c.number;
    EXPECT_EQ(ParsePlainInteger("250"), 250);
    EXPECT_EQ(ParsePlainInteger("-5"), -5);
    // Refused in turn: empty text, an abbreviation, trailing letters, a leading space, two signs,
    // and a number too large for an int. Parsing must take the whole text or nothing.
    for (const char* bad : {"", "1.5K", "12a", " 3", "+-2", "99999999999"}) EXPECT_FALSE(ParsePlainInteger(bad)) << bad;
}

TEST_F(Counters, AddIgnoresNonPositiveAmountsAndLabelsTheOthers) {
    CoinsCounter* counter = MakeCounter();
    FloatingTextSpawner* spawner = MakeSpawner(2, 0.5f);
    counter->_useFloatingText = true;
    counter->_floatingTextSpawner = spawner;
    counter->_addingColor = {1, 0.9f, 0.2f, 1};
    counter->SetValue(100);
    // Zero and negative amounts must leave the value alone and take no label from the pool; adding
    // -5 does not act as a removal.
    counter->Add(0);
    counter->Add(-5);
    counter->Remove(0);
    EXPECT_EQ(counter->GetValue(), 100);
    EXPECT_EQ(pool->ActiveCount(), 0u);

    counter->Add(25);
    EXPECT_EQ(counter->GetValue(), 125);
    ASSERT_EQ(pool->ActiveCount(), 1u);
    auto* label = pool->gameObject()->Child(0)->GetComponent<engine::Text>();
    // The pool may hand out any of its copies, so the label in use is found by its active state,
    // not by its position.
    for (std::size_t i = 0; i < pool->gameObject()->ChildCount(); ++i)
        if (pool->gameObject()->Child(i)->ActiveSelf()) label = pool->gameObject()->Child(i)->GetComponent<engine::Text>();
    EXPECT_EQ(label->GetText(), "+25");
    // Compared without alpha, which belongs to the fade.
    EXPECT_EQ(glm::vec3(label->color), glm::vec3(1, 0.9f, 0.2f));

    counter->Remove(40);
    EXPECT_EQ(counter->GetValue(), 85);
    // No time has passed since the first label appeared, so both are still out.
    EXPECT_EQ(pool->ActiveCount(), 2u);
}

TEST_F(Counters, CountingShowsWholeNumbersAndEndsOnTheValue) {
    CoinsCounter* counter = MakeCounter();
    counter->_useTextScale = true;
    counter->SetValue(100);
    counter->Add(150);
    auto* text = counter->_txtValue.Get();
    int previous = 100;
    // The frames must cover the whole one-second count, because the final text is checked right
    // after the loop.
    for (int frame = 0; frame < 66; ++frame) {
        Frames(1);
        // A fraction such as "137.5" would not parse, so this is what proves that whole numbers
        // are shown. The range 100 to 250 also stays clear of any abbreviation.
        const auto shown = ParsePlainInteger(TextOf(text));
        ASSERT_TRUE(shown) << TextOf(text);
        EXPECT_GE(*shown, previous);
        previous = *shown;
    }
    EXPECT_EQ(TextOf(text), "250");
    EXPECT_FLOAT_EQ(text->transform().LocalScale().x, 1.0f) << "the pop went back";
    EXPECT_FLOAT_EQ(text->GetRectTransform()->Size().x, text->PreferredSize().x) << "fitted to the final text";

    counter->Remove(50);  // counts down from what is displayed
    Seconds(0.5);
    counter->SetValue(7);  // an instant set stops the count
    // Longer than what was left of the stopped count, so a tween still running would have written
    // over the 7.
    Seconds(1.0);
    EXPECT_EQ(TextOf(text), "7");
}

TEST_F(Counters, CounterDisabledMidCountShowsItsValue) {
    CoinsCounter* counter = MakeCounter();
    counter->Add(1000);
    Seconds(0.3);
    counter->gameObject()->SetActive(false);
    EXPECT_FALSE(counter->UpdateTween().IsActive());
    // The full value at once, not the number reached after 0.3 seconds. It is also written out
    // plainly, where AbbreviateNumber would give "1.0K".
    EXPECT_EQ(TextOf(counter->_txtValue.Get()), "1000");
}

TEST_F(Counters, EarnedCoinsCountThroughPlainThenAbbreviatedNumbers) {
    auto* text = Element("Reward")->gameObject()->AddComponent<engine::Text>();
    auto* panel = engine::GameObject::Create("Panel")->AddComponent<EarnedCoinsPanel>();
    panel->_txtValue = text;
    // SetValue returns the panel itself, which allows the chained call below.
    EXPECT_EQ(panel->SetValue(1500), panel);
    EXPECT_EQ(text->GetText(), "1.5K");

    panel->SetValue(0)->AnimateTo(2500);
    bool sawPlain = false, sawAbbreviated = false;
    // These frames have to cover the whole count, since "2.5K" is expected straight after the
    // loop.
    for (int frame = 0; frame < 20; ++frame) {
        Frames(1);
        const std::string shown = text->GetText();
        if (auto plain = ParsePlainInteger(shown)) {
            EXPECT_FALSE(sawAbbreviated) << "counting up never goes back to plain numbers";
            // Plain numbers end at 999; from 1000 on the text carries a K and no longer parses.
            EXPECT_LT(*plain, 1000);
            sawPlain = true;
        } else {
            EXPECT_EQ(shown.back(), 'K') << shown;
            sawAbbreviated = true;
        }
    }
    EXPECT_TRUE(sawPlain);
    EXPECT_EQ(text->GetText(), "2.5K");

    // From an abbreviated display the count starts at the last value shown.
    panel->numberFormat = [](int n) { return "$" + std::to_string(n); };
    panel->AnimateTo(3000);
    Frames(1);
    // Cuts off the "$" before parsing; a text that still does not parse counts as 0 and fails. A
    // count that restarted from 0, or from the 2 in "2.5K", would show less than 2500 in its first
    // frame.
    EXPECT_GE(ParsePlainInteger(text->GetText().substr(1)).value_or(0), 2500);
    Seconds(0.3);
    EXPECT_EQ(text->GetText(), "$3000");
}

TEST_F(Counters, ProgressBarClampsAndTweensTheFill) {
    auto* fill = Element("Fill")->gameObject()->AddComponent<engine::Image>("bar_fill");
    fill->type = engine::Image::Type::Filled;
    auto* bar = engine::GameObject::Create("Bar")->AddComponent<ProgressBar>();
    bar->fillImage = fill;
    // Out-of-range values are cut to the 0 to 1 range in both the stored value and the image: 1.4
    // becomes 1 and -2 becomes 0.
    bar->SetValue(1.4f);
    EXPECT_FLOAT_EQ(bar->Value(), 1.0f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f);
    bar->SetValue(-2.0f);
    EXPECT_FLOAT_EQ(bar->Value(), 0.0f);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.0f);

    engine::Tween t = bar->SetValue(0.6f, 0.5f, engine::Ease::Linear);
    EXPECT_TRUE(t.IsPlaying());
    Seconds(0.25);
    // Half of the 0.5 second tween: 0.6 × 0.5 = 0.3 with linear easing. The tolerance allows for
    // frames not landing exactly on the quarter second.
    EXPECT_NEAR(fill->FillAmount(), 0.3f, 0.02f);
    bar->SetValue(0.2f, 0.5f);  // replaces the running fill
    // Also runs past the end of the first tween, so if that one were still alive its 0.6 would
    // show here.
    Seconds(0.6);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.2f);

    // Disabling finishes a running fill at once.
    bar->SetValue(0.9f, 1.0f);
    Seconds(0.1);
    bar->SetEnabled(false);
    // Read without another frame, so the fill must reach 0.9 during the disabling.
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.9f);
}

TEST_F(Counters, ProgressBarLevelTextsAndPunchRestingScale) {
    auto* emblem = Element("Emblem");
    auto* inRect = Element("LevelIn")->gameObject()->AddComponent<engine::Text>();
    auto* above = Element("LevelAbove")->gameObject()->AddComponent<engine::Text>();
    engine::GameObject* barObject = Element("Bar")->gameObject();
    // Kept inactive while the fields are set, so the first enabling happens with updateOnEnable
    // and the texts already in place.
    barObject->SetActive(false);
    auto* bar = barObject->AddComponent<ProgressBar>();
    bar->finishEmblem = emblem;
    bar->txtLevelInRect = inRect;
    bar->txtLevelAbove = above;
    bar->updateOnEnable = true;
    bar->punch = {0.4f, 0.4f, 0.4f};
    bar->duration = 0.5f;
    bar->SetLevelNumber(12);
    EXPECT_EQ(inRect->GetText(), "12");
    EXPECT_EQ(above->GetText(), "12");
    barObject->SetActive(true);
    // Enabling writes the level afresh and replaces the 12 set by hand.
    EXPECT_EQ(inRect->GetText(), "1");

    bar->PunchFinishEmblem();
    Seconds(0.1);
    EXPECT_NE(emblem->transform().LocalScale(), glm::vec3(1.0f));
    bar->PunchFinishEmblem();  // a second punch starts from the resting scale
    Seconds(0.1);
    barObject->SetActive(false);
    // Disabled in the middle of the second punch. Had that punch taken the half-punched scale as
    // its resting one, the emblem would come back at the wrong size here.
    EXPECT_EQ(emblem->transform().LocalScale(), glm::vec3(1.0f));
}

TEST_F(Counters, FloatingTextsComeFromThePoolAndGoBackWhenTheirMoveEnds) {
    FloatingTextSpawner* spawner = MakeSpawner(4, 0.5f);
    spawner->randomMaxOffset = {30, 10};
    std::vector<FloatingText*> spawned;
    // Asks for ten from a pool of four: the pool must grow instead of returning null or taking
    // back a label in use.
    for (int i = 0; i < 10; ++i) spawned.push_back(spawner->Spawn("+1", glm::vec4(1)));
    EXPECT_EQ(pool->ActiveCount(), 10u);
    EXPECT_EQ(pool->OwnedCount(), 10u);
    for (FloatingText* t : spawned) {
        ASSERT_NE(t, nullptr);
        // Read before any frame runs, so this is the random starting offset alone, without any of
        // the upward move.
        const glm::vec2 p = t->RectTransform()->AnchoredPosition();
        EXPECT_LE(std::abs(p.x), 30.0f);
        EXPECT_LE(std::abs(p.y), 10.0f);
    }
    Seconds(0.25);
    FloatingText* late = spawner->Spawn("+2", glm::vec4(1));  // a fresh copy: none is waiting
    EXPECT_EQ(pool->OwnedCount(), 11u);
    EXPECT_LT(spawned[0]->TextElement()->Alpha(), 1.0f);
    // 0.25 + 0.3 = 0.55 seconds is past the 0.5 second move of the first ten, while the late label
    // has had just 0.3.
    Seconds(0.3);
    EXPECT_EQ(pool->ActiveCount(), 1u) << "the first ten are back";
    EXPECT_TRUE(late->gameObject()->ActiveSelf());
    Seconds(0.25);
    EXPECT_EQ(pool->ActiveCount(), 0u);
    // The extra copies stay in the pool for reuse; growing past the starting size does not mean
    // they are destroyed on return.
    EXPECT_EQ(pool->InactiveCount(), 11u);
    // Reused copies start afresh.
    FloatingText* again = spawner->Spawn("+3", glm::vec4(1));
    // The copies came back faded out, so alpha and text must be set again when one is taken.
    EXPECT_FLOAT_EQ(again->TextElement()->Alpha(), 1.0f);
    EXPECT_EQ(again->TextElement()->GetText(), "+3");
}

TEST_F(Counters, AFloatingTextHiddenMidMoveGoesBackToThePool) {
    // The pool lives under a page that closes while the labels drift.
    engine::RectTransform* page = Element("Page");
    FloatingTextSpawner* spawner = MakeSpawner(2, 0.5f);
    // Moves the pool, and so its labels, below the page; closing the page then hides a label that
    // was never switched off itself.
    pool->gameObject()->SetParent(page->gameObject(), false);
    FloatingText* shown = spawner->Spawn("+5", glm::vec4(1));
    ASSERT_NE(shown, nullptr);
    Seconds(0.2);
    page->gameObject()->SetActive(false);
    // One frame for the hidden label to be handed back before the counts are read.
    Frames(1);
    EXPECT_EQ(pool->ActiveCount(), 0u) << "returned, not parked half-way";
    EXPECT_FALSE(shown->gameObject()->ActiveSelf());
    // Longer than the move would have taken, so nothing left running can bring the label back when
    // the page reopens.
    Seconds(1.0);
    page->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_FALSE(shown->gameObject()->ActiveInHierarchy()) << "the page shows again without the old label";
    FloatingText* next = spawner->Spawn("+6", glm::vec4(1));
    EXPECT_EQ(pool->OwnedCount(), 2u) << "the returned copy is taken again";
    // The earlier label was cut off in mid-fade, so a copy that kept its old alpha would start
    // below 1.
    EXPECT_FLOAT_EQ(next->TextElement()->Alpha(), 1.0f);
    Seconds(0.6);
    EXPECT_EQ(pool->ActiveCount(), 0u);
}

}  // namespace
