// platform/ads/ScreenAdView.h — the ad screens on the engine's screen UI: a dimmed full-screen
// overlay canvas drawn above the game with an "AD" badge, the countdown and a close button, and
// the banner strip.
#pragma once

#include <memory>

#include "platform/ads/AdView.h"

namespace platform {

// The view the local ad network uses unless it is given another one.
std::unique_ptr<AdView> MakeScreenAdView();

}  // namespace platform
