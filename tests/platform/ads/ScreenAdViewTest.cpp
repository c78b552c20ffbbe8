/*
 * Runs the on-screen ad view behind a simulated ad network and checks both the UI objects it
 * builds and the events the network reports. The fixture installs the event system, hands the view
 * to the network and then starts it. Each test loads and shows an ad or a banner, taps objects
 * found by path, and drains the recorder between steps so that a comparison sees just the events
 * since the last drain.
 */
#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/ads/AdTestSupport.h"

namespace {

using platform::AdFormat;
using Events = std::vector<std::string>;

class ScreenAdViewTest : public adtest::AdNetworkTest {
protected:
    ScreenAdViewTest() {
        engine::InstallEventSystem(*eng);
        network.SetView(&screenView);
        Start();
    }
    // Press and release go into separate frames, so the event system sees a full click. The
    // assertion on a missing path leaves this helper only, not the calling test.
    void Tap(const char* path) {
        std::optional<glm::vec2> at = engine::ScreenPositionOfPath(path);
        ASSERT_TRUE(at) << path;
        eng->GetInput().QueuePointerButton(true, *at);
        Frames(1);
        eng->GetInput().QueuePointerButton(false, *at);
        Frames(1);
    }
    // The 1.1 seconds let the load finish before the show. The final Take() throws away the load
    // and show events, so a test's next Take() starts after the ad is up.
    void LoadAndShow(AdFormat format) {
        network.LoadAd(format, "unit");
        Seconds(1.1);
        network.ShowAd(format, "unit", "");
        Frames(1);
        recorder.Take();
    }
    std::string TextAt(const char* path) { return eng->Find(path)->GetComponent<engine::Text>()->GetText(); }
    // Needs Find() to return inactive objects too: tests ask this about a screen that has just
    // been closed.
    bool ActiveAt(const char* path) { return eng->Find(path)->ActiveInHierarchy(); }
};

TEST_F(ScreenAdViewTest, InterstitialCoversTheGameAndItsCloseButtonAppearsWithTheEndOfTheCountdown) {
    // A game button under the ad must not get the taps.
    engine::GameObject* game = engine::GameObject::Create("GameCanvas");
    game->AddComponent<engine::Canvas>();
    engine::RectTransform* gameButton = engine::CreateUiObject("Play", game);
    // Stretched over its whole canvas, the button lies beneath both spots tapped later, so a tap
    // that fell through the ad would raise gameTaps.
    gameButton->SetStretch();
    gameButton->gameObject()->AddComponent<engine::Image>();
    int gameTaps = 0;
    gameButton->gameObject()->AddComponent<engine::Button>()->onClick.Add([&] { ++gameTaps; });

    LoadAndShow(AdFormat::Interstitial);
    ASSERT_TRUE(ActiveAt("AdScreen"));
    EXPECT_EQ(eng->Find("AdScreen")->GetComponent<engine::Canvas>()->sortOrder, platform::ScreenAdView::kFullScreenSortOrder);
    EXPECT_EQ(TextAt("AdScreen/Badge/Label"), "AD");
    EXPECT_EQ(TextAt("AdScreen/Countdown"), "Close in 5");
    EXPECT_FALSE(ActiveAt("AdScreen/Close"));

    Tap("AdScreen/Card");
    EXPECT_EQ(recorder.Take(), Events{"clicked:interstitial"});
    // The frames already run by LoadAndShow() and Tap() come on top of these five seconds, which
    // puts the time past the end of the countdown.
    Seconds(5.0);
    EXPECT_EQ(TextAt("AdScreen/Countdown"), "");
    ASSERT_TRUE(ActiveAt("AdScreen/Close"));
    Tap("AdScreen/Close");
    EXPECT_EQ(recorder.Take(), Events{"hidden:interstitial"});
    EXPECT_FALSE(ActiveAt("AdScreen"));
    EXPECT_EQ(gameTaps, 0);
}

TEST_F(ScreenAdViewTest, RewardedCountsDownToTheRewardAndCanBeClosedAtAnyTime) {
    LoadAndShow(AdFormat::Rewarded);
    EXPECT_EQ(TextAt("AdScreen/Countdown"), "Reward in 15");
    EXPECT_TRUE(ActiveAt("AdScreen/Close"));
    Seconds(15.1);
    EXPECT_EQ(TextAt("AdScreen/Countdown"), "Reward earned!");
    EXPECT_EQ(recorder.Take(), Events{"reward"});

    // LoadAndShow() also drains the recorder, so the events of the failed second show are gone
    // before the close is checked.
    LoadAndShow(AdFormat::Rewarded);  // still open: this one fails, the first stays
    Tap("AdScreen/Close");
    EXPECT_EQ(recorder.Take(), Events{"hidden:rewarded"});
}

TEST_F(ScreenAdViewTest, BannerIsAStripAlongTheBottom) {
    network.CreateBanner("banner", platform::BannerPosition::BottomCenter, {0, 0, 0, 1});
    network.ShowBanner("banner");
    Seconds(1.1);
    ASSERT_TRUE(ActiveAt("AdBanner/Strip"));
    const engine::Rect rect = eng->Find("AdBanner/Strip")->GetComponent<engine::RectTransform>()->ScreenRect();
    // A bottom edge at 0 means that screen y is measured upwards from the bottom.
    EXPECT_NEAR(rect.y, 0.0f, 0.5f);
    EXPECT_NEAR(rect.width, 1080.0f, 0.5f);
    EXPECT_NEAR(rect.height, 150.0f, 0.5f);
    recorder.Take();
    Tap("AdBanner/Strip");
    EXPECT_EQ(recorder.Take(), (Events{"clicked:banner", "expanded:banner"}));
    network.HideBanner("banner");
    EXPECT_FALSE(ActiveAt("AdBanner"));
}

}  // namespace
