/*
 * Plays punches, jumps and paths on the fixture's manager with hand-picked frame lengths, then
 * inspects the value that the setter wrote. Time moves only when a test steps the manager, so
 * intermediate positions can be worked out exactly. Intermediate values are compared with a
 * tolerance, while final values must match exactly, because a motion has to land on its target
 * without rounding residue. The last test calls the spline functions directly, without a tween.
 */
#include "TweenTestSupport.h"

#include "engine/tween/CatmullRom.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <limits>

namespace {

using engine::Ease;
using engine::Tween;
using tween_test::TweenTest;
namespace tween = engine::tween;

using Motions = TweenTest;

struct PunchCase {
    int vibrato;
    float elasticity;
    Ease ease;
};

class Punches : public TweenTest, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(Punches, SwingAndComeBackToTheStart) {
    const PunchCase c = GetParam();
    const glm::vec3 start(1.f, 1.f, 1.f);
    const glm::vec3 punch(0.5f, 0.25f, 0.f);
    glm::vec3 v = start;
    // The OutBack case runs past 1 before settling, yet the swing must still stay within the punch
    // length checked below.
    tween::Punch([&] { return v; }, [&](glm::vec3 x) { v = x; }, punch, 0.25f, c.vibrato, c.elasticity).SetEase(c.ease);
    float furthest = 0.f;
    float mostBehind = 0.f;  // how far it went the other way along the punch
    for (int i = 0; i < 64; ++i) {
        // The step is 1/256 s, which a float holds exactly, so 64 of them add up to precisely 0.25
        // s and the last frame finishes the punch.
        manager.Step(0.25f / 64.f, 0.25f / 64.f);
        // Projecting on the unit punch direction gives a signed distance: positive with the punch,
        // negative on the recoil. The punch is about 0.559 long, which is the upper bound for the
        // furthest swing.
        const float along = glm::dot(v - start, glm::normalize(punch));
        furthest = std::max(furthest, along);
        mostBehind = std::min(mostBehind, along);
        EXPECT_EQ(v.z, 1.f);  // only the punched axes move
    }
    EXPECT_EQ(v, start);
    EXPECT_GT(furthest, 0.3f);
    EXPECT_LE(furthest, glm::length(punch) + 1e-5f);
    if (c.elasticity == 0.f) {
        EXPECT_GE(mostBehind, 0.f);
    }
    // A single vibration is left out here, so the case with vibrato 1 and elasticity 0.5 gets
    // neither recoil check.
    if (c.elasticity == 1.f && c.vibrato > 1) {
        EXPECT_LT(mostBehind, -0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Punches,
                         ::testing::Values(PunchCase{10, 1.f, Ease::OutQuad}, PunchCase{10, 0.f, Ease::Linear},
                                           PunchCase{3, 1.f, Ease::Linear}, PunchCase{1, 0.5f, Ease::OutBack}));

TEST_F(Motions, CompletingAPunchLeavesTheRestingValue) {
    float scale = 1.f;
    Tween t = tween::Punch([&] { return scale; }, [&](float s) { scale = s; }, 0.15f, 0.25f);
    // Three frames reach 0.09 of 0.25 s, so the kill arrives in mid-swing, with the value away
    // from rest.
    Run(3, 0.03f);
    EXPECT_NE(scale, 1.f);
    t.Kill(true);
    EXPECT_EQ(scale, 1.f);
}

TEST_F(Motions, JumpsHopAndLandOnTheEnd) {
    glm::vec3 p(0.f, 1.5f, 0.f);
    const glm::vec3 end(4.f, 0.f, 2.f);
    // Two hops share one second, so each lasts 0.5 s. With linear easing the tops fall at 0.25 and
    // 0.75 s.
    tween::Jump([&] { return p; }, [&](glm::vec3 v) { p = v; }, end, 1.5f, 2, 1.f).SetEase(Ease::Linear);
    Run(1, 0.25f);  // top of the first hop: a quarter of the way, 1.5 above the line
    EXPECT_NEAR(p.x, 1.f, 1e-5f);
    EXPECT_NEAR(p.y, 1.5f * 0.75f + 1.5f, 1e-5f);
    Run(1, 0.25f);  // between hops: on the line
    EXPECT_NEAR(p.y, 0.75f, 1e-5f);
    Run(2, 0.25f);
    EXPECT_EQ(p, end);
}

TEST_F(Motions, PathsRunThroughEveryPointAtEvenSpeed) {
    glm::vec3 p(0.f);
    const std::array<glm::vec3, 4> points = {glm::vec3(0.f), glm::vec3(2.f, 1.f, 0.f), glm::vec3(4.f, -1.f, 1.f),
                                             glm::vec3(6.f, 0.f, 0.f)};
    tween::Path([&] { return p; }, [&](glm::vec3 v) { p = v; }, points, 1.f).SetEase(Ease::Linear);
    constexpr int kSteps = 400;
    std::array<float, 4> nearest{};
    nearest.fill(std::numeric_limits<float>::max());
    float shortestStep = std::numeric_limits<float>::max();
    float longestStep = 0.f;
    // The path begins at this same position, so the first step is measured like the later ones.
    glm::vec3 previous = p;
    for (int i = 0; i < kSteps; ++i) {
        manager.Step(1.f / kSteps, 1.f / kSteps);
        for (std::size_t k = 0; k < points.size(); ++k) nearest[k] = std::min(nearest[k], glm::length(p - points[k]));
        const float moved = glm::length(p - previous);
        shortestStep = std::min(shortestStep, moved);
        longestStep = std::max(longestStep, moved);
        previous = p;
    }
    // The chords add up to about 7.7, or roughly 0.02 per step at 400 steps, so a sample should
    // fall well within 0.03 of each point.
    for (float d : nearest) EXPECT_LT(d, 0.03f);
    EXPECT_EQ(p, points.back());
    // Equal time per segment would fail: the chords measure about 2.24, 3 and 2.45, already a
    // ratio of 1.34.
    EXPECT_LT(longestStep / shortestStep, 1.2f);  // arc-length sampling, not raw curve parameter
}

TEST_F(Motions, APathStartsFromWhereTheValueIs) {
    glm::vec3 p(-2.f, 0.f, 0.f);
    const std::array<glm::vec3, 2> points = {glm::vec3(0.f), glm::vec3(2.f, 0.f, 0.f)};
    // The current value becomes the first point of the path, making it 4 long from -2 to 2. A
    // quarter of the time therefore reaches -1 and half reaches 0.
    tween::Path([&] { return p; }, [&](glm::vec3 v) { p = v; }, points, 1.f).SetEase(Ease::Linear);
    Run(1, 0.25f);
    EXPECT_NEAR(p.x, -1.f, 0.02f);
    Run(1, 0.25f);
    EXPECT_NEAR(p.x, 0.f, 1e-4f);
}

TEST(CatmullRom, PassesThroughItsControlPoints) {
    const std::array<glm::vec3, 3> points = {glm::vec3(0.f), glm::vec3(1.f, 2.f, 3.f), glm::vec3(-1.f, 0.f, 5.f)};
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(engine::EvaluateCatmullRom(points, static_cast<float>(i)), points[i]);
    }
    std::vector<float> lengths;
    engine::BuildCatmullRomLengths(points, 10, lengths);
    // Two segments of 10 samples give 20 entries, plus one for the start. Stopping here also
    // protects the call to back() below.
    ASSERT_EQ(lengths.size(), 21u);
    EXPECT_TRUE(std::is_sorted(lengths.begin(), lengths.end()));
    // A curve through the points can't be shorter than the straight lines between them, here about
    // 3.74 + 3.46. The small margin absorbs rounding.
    EXPECT_GT(lengths.back(), glm::length(points[1] - points[0]) + glm::length(points[2] - points[1]) - 1e-4f);
    EXPECT_EQ(engine::SampleCatmullRomByLength(points, 10, lengths, 0.f), points[0]);
    EXPECT_EQ(engine::SampleCatmullRomByLength(points, 10, lengths, 1.f), points[2]);
}

}  // namespace
