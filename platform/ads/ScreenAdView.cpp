#include "platform/ads/ScreenAdView.h"

namespace platform {

// The screen UI is not part of the engine yet: ads run without anything on screen until it is.
std::unique_ptr<AdView> MakeScreenAdView() { return nullptr; }

}  // namespace platform
