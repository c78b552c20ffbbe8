// platform/ads/AdView.h — what the local ad network puts on screen, behind a narrow interface so
// the network's logic runs headless without any UI (tests pass no view, or a recording one).
//
// The network drives the view: it opens the full-screen ad, updates its countdown every frame
// and closes it; it shows and hides the banner strip. The view reports taps back through the
// listener the network installs (close button, the ad body, the banner).
#pragma once

#include <glm/vec4.hpp>

#include <string>

#include "platform/ads/AdTypes.h"

namespace platform {

class AdViewListener {
public:
    virtual void OnAdCloseTapped() = 0;
    virtual void OnAdBodyTapped() = 0;
    virtual void OnBannerTapped() = 0;

protected:
    ~AdViewListener() = default;
};

struct FullScreenAdContent {
    AdFormat format = AdFormat::Interstitial;
    std::string networkName;
    std::string creativeIdentifier;
};

// The countdown as it reads this frame.
struct AdCountdown {
    int secondsLeft = 0;        // whole seconds, rounded up; 0 once the countdown ended
    bool closeEnabled = false;  // the close button takes taps
    bool rewardEarned = false;  // rewarded ads: watched to the end
};

class AdView {
public:
    virtual ~AdView() = default;

    virtual void ShowFullScreen(const FullScreenAdContent& content) = 0;
    virtual void UpdateFullScreen(const AdCountdown& countdown) = 0;
    virtual void HideFullScreen() = 0;
    virtual void ShowBanner(BannerPosition position, const glm::vec4& background, float height,
                            const std::string& creativeIdentifier) = 0;
    virtual void HideBanner() = 0;

    void SetListener(AdViewListener* listener) { listener_ = listener; }

protected:
    AdViewListener* listener_ = nullptr;
};

}  // namespace platform
