/*
 * Checks the JSON "ads" command through which a script queues ad outcomes, picks the viewer, taps
 * an ad and reads the state back. Commands go through RunAdsCommand, which acts on the network
 * registered as current and answers with a reply, or with a null reply and an error text. The
 * fixture registers its own network for that, so a command's effect can be checked both in the
 * reply and on the network.
 */
#include <gtest/gtest.h>

#include "platform/ads/AdTestSupport.h"
#include "platform/ads/AdsCommand.h"

namespace {

using nlohmann::json;
using platform::AdFormat;
using platform::AdOutcome;

class AdsCommandTest : public adtest::AdNetworkTest {
protected:
    // The current network is a static pointer. This class's destructor runs before the base
    // destroys the network, so the pointer is reset while its target still exists.
    AdsCommandTest() { platform::AdNetwork::SetCurrent(&network); }
    ~AdsCommandTest() override { platform::AdNetwork::SetCurrent(nullptr); }
    json Run(const json& command) { return platform::RunAdsCommand(command, error); }
    std::string error;
};

TEST_F(AdsCommandTest, ScriptsOutcomesSetsTheViewerAndReportsState) {
    json reply = Run({{"cmd", "ads"}, {"format", "rewarded"}, {"outcomes", {"fill", "close_early"}}, {"viewer", "watch_to_end"}});
    ASSERT_EQ(error, "");
    EXPECT_EQ(reply["pending"]["rewarded"], json({"fill", "close_early"}));
    EXPECT_EQ(reply["viewer"], "watch_to_end");
    EXPECT_TRUE(reply["fullScreen"].is_null());
    EXPECT_EQ(platform::AdNetwork::PendingOutcomes(AdFormat::Rewarded),
              (std::vector<AdOutcome>{AdOutcome::Fill, AdOutcome::CloseEarly}));

    Start();
    // The load uses up "fill"; "close_early" stays queued for the show.
    network.LoadAd(AdFormat::Rewarded, "rv");
    Seconds(1.1);
    network.ShowAd(AdFormat::Rewarded, "rv", "");
    Frames(1);
    reply = Run({{"cmd", "ads"}});
    EXPECT_EQ(reply["fullScreen"], "rewarded");
    // The tap comes one frame into the display, well before the scripted close at 1 s, and the
    // reply already reflects it.
    reply = Run({{"cmd", "ads"}, {"tap", "close"}});
    EXPECT_TRUE(reply["fullScreen"].is_null());

    Run({{"cmd", "ads"}, {"format", "banner"}, {"outcomes", {"fail_to_load"}}});
    reply = Run({{"cmd", "ads"}, {"clear", true}});
    EXPECT_EQ(reply["pending"]["banner"], json::array());
}

TEST_F(AdsCommandTest, ABadCommandSaysWhyAndChangesNothing) {
    // This queued outcome is the marker: a command that was applied in part would replace or clear
    // it.
    Run({{"cmd", "ads"}, {"format", "interstitial"}, {"outcomes", {"fail_to_load"}}});
    // Several entries mix valid and invalid parts, such as a good "clear" with an unknown viewer,
    // or "fill" followed by "explode". The whole command has to be checked before a part of it
    // takes effect.
    const json bad[] = {
        {{"cmd", "ads"}, {"format", "video"}, {"outcomes", {"fill"}}},
        {{"cmd", "ads"}, {"format", "interstitial"}, {"outcomes", {"fill", "explode"}}},
        {{"cmd", "ads"}, {"format", "interstitial"}, {"outcomes", "fill"}},
        {{"cmd", "ads"}, {"outcomes", {"fill"}}},
        {{"cmd", "ads"}, {"format", "banner"}, {"outcomes", {"watch_to_end"}}},
        {{"cmd", "ads"}, {"clear", true}, {"viewer", "robot"}},
        {{"cmd", "ads"}, {"tap", 3}},
    };
    for (const json& command : bad) {
        const json reply = Run(command);
        EXPECT_NE(error, "") << command.dump();
        EXPECT_TRUE(reply.is_null()) << command.dump();
        EXPECT_EQ(platform::AdNetwork::PendingOutcomes(AdFormat::Interstitial), std::vector<AdOutcome>{AdOutcome::FailToLoad})
            << command.dump();
    }
    EXPECT_EQ(network.Settings().unscriptedViewer, platform::AdViewer::Person);
}

}  // namespace
