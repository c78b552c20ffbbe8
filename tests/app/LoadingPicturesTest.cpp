// The loading screen's pacing: its first frames run unpaced and draw only the pictures a player
// could see; past the bound and in other scenes, frames are paced and drawn as ever.
#include <gtest/gtest.h>

#include <vector>

#include "app/LoadingPictures.h"

namespace {

using app::LoadingPictures;
using Clock = LoadingPictures::Clock;
using std::chrono::milliseconds;

struct Step {
    int atMs;
    bool loading;
    bool rasterBusy;
    bool unpaced;  // expected
    bool draw;     // expected
};

struct PacingCase {
    const char* name;
    int refreshMs;
    std::vector<Step> steps;
};

class LoadingPicturesTest : public ::testing::TestWithParam<PacingCase> {};

TEST_P(LoadingPicturesTest, DrawsWhatCouldBeSeenAndPacesOutsideTheBound) {
    const PacingCase& c = GetParam();
    const Clock::time_point start{};  // the game started
    LoadingPictures pictures(start);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        const LoadingPictures::Frame frame =
            pictures.Next(start + milliseconds(s.atMs), s.loading, s.rasterBusy, milliseconds(c.refreshMs));
        EXPECT_EQ(frame.unpaced, s.unpaced) << "step " << i << " at " << s.atMs << " ms";
        EXPECT_EQ(frame.draw, s.draw) << "step " << i << " at " << s.atMs << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boots, LoadingPicturesTest,
    ::testing::Values(
        // The first picture is drawn; the next frames, while it is drawn and within the refresh,
        // only run; the next free refresh draws again; the level is drawn and paced.
        PacingCase{"QuickBoot", 16, {{100, true, false, true, true},
                                     {101, true, true, true, false},
                                     {110, true, false, true, false},
                                     {116, true, false, true, true},
                                     {117, true, false, true, false},
                                     {120, false, true, false, true}}},
        // A busy rasteriser holds the picture back even after the refresh; the first free frame
        // draws it.
        PacingCase{"SlowRasteriser", 16, {{0, true, false, true, true},
                                          {30, true, true, true, false},
                                          {60, true, true, true, false},
                                          {61, true, false, true, true}}},
        // A loading screen still up after the bound (a dialog waiting for the player) is paced
        // and drawn every frame, busy rasteriser or not.
        PacingCase{"PastTheBound", 16, {{490, true, false, true, true},
                                        {500, true, true, false, true},
                                        {501, true, false, false, true},
                                        {900, true, false, false, true}}}),
    [](const ::testing::TestParamInfo<PacingCase>& p) { return std::string(p.param.name); });

}  // namespace
