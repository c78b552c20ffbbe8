/*
 * Checks the engine's seeded random generator through its static interface. The generator's state
 * is shared by all calls, so each draw moves the sequence on, and checks that depend on a
 * particular draw seed it first. The tests compare replayed sequences, pin the exact ends of
 * ranges with two chosen seeds, and measure spread and direction over many draws.
 */
#include "engine/core/Random.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

using engine::Random;

namespace {

// Seeds whose first raw draw sits at the very top or bottom of the output range (found by search),
// so the ends of every range can be checked without millions of draws.
constexpr std::uint64_t kSeedTopDraw = 19333426;     // first draw 0xffffff19
constexpr std::uint64_t kSeedBottomDraw = 3054910;   // first draw 0x00000055

// Mixes six kinds of draw, 300 values in all, so a replay matches only if the whole interleaved
// sequence repeats. The integers are small enough to be exact as floats.
std::vector<float> MixedDraws() {
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(static_cast<float>(Random::Range(-1000, 1000)));
        out.push_back(Random::Range(-2.f, 3.f));
        out.push_back(Random::Value());
        out.push_back(Random::InsideUnitSphere().y);
        out.push_back(Random::OnUnitSphere().z);
        out.push_back(Random::InsideUnitCircle().x);
    }
    return out;
}

}  // namespace

TEST(Random, SameSeedSameSequence) {
    Random::Seed(42);
    const auto first = MixedDraws();
    Random::Seed(42);
    EXPECT_EQ(MixedDraws(), first);
    Random::Seed(43);
    EXPECT_NE(MixedDraws(), first);

    Random::Seed(7);
    // Moves the generator away from its seed, so the state saved next comes from mid-sequence.
    MixedDraws();
    const Random::State saved = Random::GetState();
    const auto afterSave = MixedDraws();
    Random::SetState(saved);
    EXPECT_EQ(MixedDraws(), afterSave);
}

TEST(Random, RangeEnds) {
    Random::Seed(kSeedTopDraw);
    EXPECT_EQ(Random::Value(), 1.f);
    Random::Seed(kSeedTopDraw);
    EXPECT_EQ(Random::Range(2.f, 5.f), 5.f) << "float ranges include the upper end";
    Random::Seed(kSeedTopDraw);
    EXPECT_EQ(Random::Range(0.1f, 0.3f), 0.3f);
    Random::Seed(kSeedTopDraw);
    EXPECT_EQ(Random::Range(0, 10), 9) << "integer ranges exclude the upper end";
    Random::Seed(kSeedTopDraw);
    EXPECT_EQ(Random::Range(-5, -4), -5);

    Random::Seed(kSeedBottomDraw);
    EXPECT_EQ(Random::Value(), 0.f);
    Random::Seed(kSeedBottomDraw);
    EXPECT_EQ(Random::Range(2.f, 5.f), 2.f);
    Random::Seed(kSeedBottomDraw);
    EXPECT_EQ(Random::Range(3, 10), 3);

    // An empty or reversed integer range gives its first argument whatever the draw, so no seed is
    // needed.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, DrawsStayInBoundsAndSpreadEvenly) {
    Random::Seed(1);
    std::array<int, 10> counts{};
    for (int i = 0; i < 100000; ++i) {
        const int v = Random::Range(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 10);
        ++counts[static_cast<std::size_t>(v)];

        // The width here is 4294967295, more than an int holds, so a signed subtraction of the
        // ends would overflow.
        const int wide = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);

        const float f = Random::Range(3.f, -1.f);  // reversed arguments
        ASSERT_GE(f, -1.f);
        ASSERT_LE(f, 3.f);
    }
    for (int c : counts) {
        // 100000 draws over 10 values average 10000 each with a standard deviation near 95, so 400
        // allows about four deviations.
        EXPECT_NEAR(c, 10000, 400);
    }
}

TEST(Random, GeometricDraws) {
    Random::Seed(5);
    glm::vec3 sum(0.f);
    for (int i = 0; i < 20000; ++i) {
        const glm::vec3 inside = Random::InsideUnitSphere();
        ASSERT_LE(glm::length(inside), 1.f + 1e-6f);
        const glm::vec3 on = Random::OnUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.f, 1e-5f);
        ASSERT_LE(glm::length(Random::InsideUnitCircle()), 1.f + 1e-6f);
        sum += on;
    }
    // The mean of 20000 independent unit vectors typically has a length near 1/sqrt(20000), about
    // 0.007.
    EXPECT_LT(glm::length(sum / 20000.f), 0.03f) << "directions should not lean anywhere";
}
