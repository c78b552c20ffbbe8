/*
 * Decides for each loading-screen frame whether to wait and whether to draw; skipped frames leave
 * lastDrawn_ alone, so the refresh interval counts from the last picture.
 */
#include "app/LoadingPictures.h"

namespace app {

LoadingPictures::Frame LoadingPictures::Next(Clock::time_point now, bool loading, bool rasterBusy,
                                             Clock::duration refresh) {
    if (!loading || now - start_ >= kUnpacedFor) return {};
    Frame frame;
    frame.unpaced = true;
    frame.draw = !rasterBusy && (!lastDrawn_ || now - *lastDrawn_ >= refresh);
    if (frame.draw) lastDrawn_ = now;
    return frame;
}

}  // namespace app
