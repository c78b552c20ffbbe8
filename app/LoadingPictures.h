// app/LoadingPictures.h — how the windowed game paces the boot's loading screen.
//
// The boot scene is a short chain of start-up steps, one per frame (about ten frames). Paced at
// the game's frame rate, or drawn in full each frame on software GL, those frames alone would
// take 150 ms before the level could appear, for a picture that hardly changes. So, for at most
// `kUnpacedFor` after the game starts, a frame of the loading screen
//   - runs without waiting for the next frame-rate tick, and
//   - draws its picture only when one could be seen: the rasteriser has finished the last
//     picture and at least one display refresh has passed since it was drawn.
// The game's own frame (its routines, the layout) runs every time as ever; only the picture of
// the in-between frames is left out. Past the bound (a consent dialog waiting for the player,
// say) and in every other scene, frames are paced and drawn as usual: the level is always drawn.
#pragma once

#include <chrono>
#include <optional>

namespace app {

class LoadingPictures {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kUnpacedFor = std::chrono::milliseconds(500);

    explicit LoadingPictures(Clock::time_point start) : start_(start) {}

    struct Frame {
        bool unpaced = false;  // the loop does not wait for the frame-rate tick after it
        bool draw = true;      // the frame draws its picture
    };
    // `loading`: the loading screen's scene is the active one; `rasterBusy`: the last picture is
    // still being drawn; `refresh`: the display's refresh interval (a 60 Hz one when unknown).
    Frame Next(Clock::time_point now, bool loading, bool rasterBusy, Clock::duration refresh);

private:
    Clock::time_point start_;
    std::optional<Clock::time_point> lastDrawn_;
};

}  // namespace app
