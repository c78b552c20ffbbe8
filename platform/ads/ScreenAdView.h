// platform/ads/ScreenAdView.h — the ad screens on the engine's screen UI.
//
// Full-screen ad: a persistent canvas "AdScreen" drawn above every game canvas: a dimmed
// backdrop, a rounded creative card, an "AD" badge, the countdown ("Close in 3", "Reward in
// 12", "Reward earned!") and a round close button (an interstitial's appears when its countdown
// ends; a rewarded ad's is there from the start). Tapping the card is a click on the ad.
// Banner: a persistent canvas "AdBanner" with a strip across the bottom (or top) of the screen.
//
// The objects are made on first use and made again if they were destroyed (a new engine);
// hidden screens are deactivated, so they take no taps. Paths for the automation protocol:
// "AdScreen/Close", "AdScreen/Card", "AdScreen/Countdown", "AdBanner/Strip".
#pragma once

#include <memory>

#include "engine/core/Handle.h"
#include "platform/ads/AdView.h"

namespace engine {
class GameObject;
class Text;
class Image;
}  // namespace engine

namespace platform {

class ScreenAdView final : public AdView {
public:
    // Above every game canvas; the banner just under the full-screen ad.
    static constexpr int kFullScreenSortOrder = 32000;
    static constexpr int kBannerSortOrder = 31999;

    ScreenAdView();
    ~ScreenAdView() override;  // removes its objects
    ScreenAdView(const ScreenAdView&) = delete;
    ScreenAdView& operator=(const ScreenAdView&) = delete;

    void ShowFullScreen(const FullScreenAdContent& content) override;
    void UpdateFullScreen(const AdCountdown& countdown) override;
    void HideFullScreen() override;
    void ShowBanner(BannerPosition position, const glm::vec4& background, float height,
                    const std::string& creativeIdentifier) override;
    void HideBanner() override;

private:
    // A button on the object whose taps reach the listener while this view lives.
    void AddTap(engine::GameObject* object, void (AdViewListener::*tap)());
    bool EnsureFullScreen();
    bool EnsureBanner();

    AdFormat format_ = AdFormat::Interstitial;
    engine::Ref<engine::GameObject> screen_, close_, banner_;
    engine::Ref<engine::Image> card_, strip_;
    engine::Ref<engine::Text> countdown_, headline_, bannerText_;
    // The buttons' handlers hold this weakly, so a tap on a screen that outlived its view is ignored.
    std::shared_ptr<ScreenAdView*> self_;
};

// The view the local ad network uses unless it is given another one.
std::unique_ptr<AdView> MakeScreenAdView();

}  // namespace platform
