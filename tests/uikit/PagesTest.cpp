// Pages, anchor animations, the rotation toggle, the settings row and the start screen's card.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "uikit/AnchorMoveAnimation.h"
#include "uikit/BasePage.h"
#include "uikit/ImageSpriteToggle.h"
#include "uikit/RotationToggleAnim.h"
#include "uikit/SettingsPanel.h"
#include "uikit/StartScreen.h"
#include "UikitTestSupport.h"

using namespace uikit;

namespace {

// Adds nothing to the shared fixture; it only names the suite. The waits below go through Seconds,
// which turns time into whole frames at 60 per second, so 0.7 s is 42 frames and 0.05 s is 3.
class Pages : public uikittest::UikitTest {};

TEST_F(Pages, ShowFadesInAndTakesTapsOnlyOnceOpaque) {
    auto* page = Element("Page")->gameObject()->AddComponent<BasePage>();
    page->gameObject()->SetActive(false);
    page->Show();
    EXPECT_TRUE(page->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(page->Group()->alpha, 0.0f);
    EXPECT_FALSE(page->Group()->interactable);
    // The two waits bracket the length of the fade without naming it: still running after 42
    // frames, finished after 45.
    Seconds(0.7);
    EXPECT_GT(page->Group()->alpha, 0.5f);
    EXPECT_LT(page->Group()->alpha, 1.0f);
    EXPECT_FALSE(page->Group()->interactable);
    Seconds(0.05);
    EXPECT_FLOAT_EQ(page->Group()->alpha, 1.0f);
    EXPECT_TRUE(page->Group()->interactable);
    EXPECT_FALSE(page->FadeTween().IsActive());
}

TEST_F(Pages, HideDeactivatesAtTheEndAndShowMidwayWins) {
    auto* page = Element("Page")->gameObject()->AddComponent<BasePage>();
    page->Hide();
    Seconds(0.5);
    EXPECT_TRUE(page->gameObject()->ActiveSelf());
    page->Show();  // the hide is stopped: it must not deactivate the page later
    // Long enough for the stopped hide's own end to pass, so a deactivation left over from it
    // would show in the next check.
    Seconds(1.0);
    EXPECT_TRUE(page->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(page->Group()->alpha, 1.0f);
    page->Hide();
    Seconds(0.8);
    EXPECT_FALSE(page->gameObject()->ActiveSelf());
    EXPECT_TRUE(page->Group()->interactable);  // ready for the next Show
}

TEST_F(Pages, DisablingStopsTheFadeWhereItIs) {
    auto* page = Element("Page")->gameObject()->AddComponent<BasePage>();
    page->Show();
    Seconds(0.3);
    // The value reached after 18 frames is read back instead of written as a number, so the test
    // holds for whatever easing the fade uses.
    const float alpha = page->Group()->alpha;
    page->SetEnabled(false);
    EXPECT_FALSE(page->FadeTween().IsActive());
    Seconds(1.0);
    EXPECT_FLOAT_EQ(page->Group()->alpha, alpha);
}

TEST_F(Pages, AnchorMovesPlayBothWaysAndLoop) {
    auto* move = Element("Mover")->gameObject()->AddComponent<AnchorMoveAnimation>();
    move->_startPos = {0, 0};
    move->_endPos = {100, -50};
    move->_duration = 0.5f;
    auto* rect = move->gameObject()->GetComponent<engine::RectTransform>();
    // Played backwards, the move starts at _endPos and finishes on _startPos. The 0.6 s wait
    // outlasts the 0.5 s duration, so the second position can be compared exactly.
    move->Play(AnimationDirection::EndToStart);
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(100, -50));  // placed at once
    Seconds(0.6);
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(0, 0));
    move->Play(AnimationDirection::StartToEnd);
    // 12 of the 30 frames, so the tween is still live when the object is switched off and the
    // check proves that deactivating kills it.
    Seconds(0.2);
    move->gameObject()->SetActive(false);
    EXPECT_FALSE(move->MoveTween().IsActive());

    auto* loop = Element("Looper")->gameObject()->AddComponent<LoopedAnchorAnimation>();
    loop->startPos = {0, 0};
    loop->endPos = {0, 40};
    loop->duration = 0.5f;
    loop->Play();
    auto* loopRect = loop->gameObject()->GetComponent<engine::RectTransform>();
    // One leg is 30 frames, so the checks land on the turning points: y is 40 after 0.5 s and back
    // at 0 after 1.0 s. The tolerance leaves room for summed frame times.
    Seconds(0.5);
    EXPECT_NEAR(loopRect->AnchoredPosition().y, 40.0f, 1e-3f);
    Seconds(0.5);
    EXPECT_NEAR(loopRect->AnchoredPosition().y, 0.0f, 1e-3f);
    // Brings the total to 3.25 s, six and a half legs, so the sequence is caught in mid-leg well
    // past its first round trip.
    Seconds(2.25);
    EXPECT_TRUE(loop->Seq().IsPlaying()) << "endless";
    loop->SetEnabled(false);
    EXPECT_FALSE(loop->Seq().IsActive());
}

TEST_F(Pages, RotationIgnoresPressesWhileTurningAndResetsOnEnable) {
    auto* rot = Element("Arrow")->gameObject()->AddComponent<RotationToggleAnim>();
    rot->duration = 0.5f;
    rot->targetRotation = {0, 0, 180};
    // Reads the angle afresh on each call. A half turn may be reported as 180 or as -180, which is
    // why those checks take the absolute value.
    auto z = [&] { return rot->transform().LocalEulerAngles().z; };
    rot->Rotate();
    Seconds(0.2);
    // A press taken here would flip the direction again, so IsBackwards still being true shows it
    // was dropped. The flag changes when a turn starts, not when it ends.
    rot->Rotate();  // ignored
    EXPECT_TRUE(rot->IsBackwards());
    Seconds(0.4);
    EXPECT_NEAR(std::abs(z()), 180.0f, 0.01f);
    rot->Rotate();  // back
    Seconds(0.6);
    EXPECT_NEAR(z(), 0.0f, 0.01f);
    rot->Rotate();
    Seconds(0.2);
    // Cut off 12 frames into a 30-frame turn. Both the angle and the direction flag must go back;
    // with only the angle reset, the next Rotate would turn the wrong way.
    rot->gameObject()->SetActive(false);
    rot->gameObject()->SetActive(true);
    EXPECT_NEAR(z(), 0.0f, 1e-4f);
    EXPECT_FALSE(rot->IsBackwards());
    rot->Rotate();
    Seconds(0.6);
    EXPECT_NEAR(std::abs(z()), 180.0f, 0.01f) << "after a reset the next turn goes to the target";
}

TEST_F(Pages, SettingsRowStartsFoldedAndFlipsStateAtOnce) {
    auto* panelRect = Element("Settings");
    auto* group = panelRect->gameObject()->AddComponent<engine::CanvasGroup>();
    auto* row = Element("Row", panelRect->gameObject())->gameObject()->AddComponent<engine::HorizontalLayoutGroup>();
    // Set to full size so that the 0 checked below can only come from the panel.
    row->transform().SetLocalScale({1, 1, 1});
    // The panel folds its row as it is enabled, so it is added while the object is inactive and
    // both fields are wired before activation.
    panelRect->gameObject()->SetActive(false);
    auto* panel = panelRect->gameObject()->AddComponent<SettingsPanel>();
    panel->horizontalLayout = row;
    panel->canvasGroup = group;
    panelRect->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(row->transform().LocalScale().x, 0.0f);
    EXPECT_FALSE(panel->IsOpen());

    panel->OpenClosePanel();
    EXPECT_TRUE(panel->IsOpen());
    Seconds(0.1);
    EXPECT_FALSE(group->interactable);
    const float partly = row->transform().LocalScale().x;
    EXPECT_GT(partly, 0.0f);
    panel->OpenClosePanel();  // within 0.25 s: folds again
    EXPECT_FALSE(panel->IsOpen());
    Seconds(0.3);
    EXPECT_FLOAT_EQ(row->transform().LocalScale().x, 0.0f);
    EXPECT_TRUE(group->interactable);

    panel->Show();
    Seconds(0.1);
    // The group is not interactable at this moment. Enabling again has to restore that as well as
    // fold the row, or the settings would stay dead to taps.
    panelRect->gameObject()->SetActive(false);  // cut short while closed to taps
    panelRect->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(row->transform().LocalScale().x, 0.0f);
    EXPECT_TRUE(group->interactable);
}

TEST_F(Pages, StartScreenCardSlidesAwayAndComesBackWhereItWas) {
    auto* card = Element("Card");
    // Away from the origin on both axes, so a card that merely went back to zero would fail the
    // check below.
    card->SetAnchoredPosition({30, 400});
    auto* button = Element("TutButton")->gameObject()->AddComponent<engine::Button>();
    auto* screen = engine::GameObject::Create("StartScreen")->AddComponent<StartScreen>();
    screen->tutorial = card;
    screen->tutBtn = button;
    screen->Hide();
    EXPECT_FALSE(button->interactable);
    Seconds(0.5);
    EXPECT_LT(card->AnchoredPosition().x, 30.0f);
    Seconds(0.6);
    EXPECT_FALSE(card->gameObject()->ActiveSelf());
    EXPECT_EQ(card->AnchoredPosition(), glm::vec2(30, 400));
    EXPECT_TRUE(button->interactable);
    screen->Show();
    EXPECT_TRUE(card->gameObject()->ActiveSelf());
}

TEST_F(Pages, SpriteToggleSwapsAtTheMidpointAndSettlesWhenCutShort) {
    // The sprite given here becomes the toggle's on look: only the off sprite is set on the
    // toggle, yet Toggle(true) later brings "sound_on" back.
    auto* image = Element("Icon")->gameObject()->AddComponent<engine::Image>("sound_on");
    auto* toggle = image->gameObject()->AddComponent<ImageSpriteToggle>();
    toggle->offTogglSprite = "sound_off";
    toggle->Toggle(false);
    Seconds(0.1);
    EXPECT_EQ(image->SpriteName(), "sound_on");
    EXPECT_LT(image->Alpha(), 1.0f);
    Seconds(0.1);
    EXPECT_EQ(image->SpriteName(), "sound_off");
    Seconds(0.2);
    EXPECT_FLOAT_EQ(image->Alpha(), 1.0f);

    toggle->Toggle(true);
    Seconds(0.05);
    // Cut after 3 frames, before the midpoint, when the old sprite would still be showing.
    // Disabling must jump to the final look, not freeze a half-faded one.
    toggle->SetEnabled(false);
    EXPECT_FALSE(toggle->Seq().IsActive());
    EXPECT_EQ(image->SpriteName(), "sound_on");
    EXPECT_FLOAT_EQ(image->Alpha(), 1.0f);
}

}  // namespace
