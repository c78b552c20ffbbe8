// engine/core/Random.h — the one seeded random generator every game draw goes through.
//
// xoshiro128** seeded through splitmix64: fast, small state, and the same sequence for the same
// seed on every machine, so headless runs and tests replay exactly. The app seeds it at start
// (--seed, or entropy for a normal run); until then it runs from seed 0. Main thread only.
//
// Ranges follow the game's conventions: integer ranges exclude the upper end, float ranges
// include both ends.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>

namespace engine {

class Random {
public:
    using State = std::array<std::uint32_t, 4>;

    static void Seed(std::uint64_t seed);

    // [min, maxExclusive); min when maxExclusive <= min. Unbiased over the whole int range.
    static int Range(int min, int maxExclusive);
    // [min, maxInclusive], both ends reachable; the arguments may come in either order.
    static float Range(float min, float maxInclusive);
    static float Value();  // [0, 1], both ends reachable

    static glm::vec2 InsideUnitCircle();  // uniform over the disc of radius 1
    static glm::vec3 InsideUnitSphere();  // uniform over the ball of radius 1
    static glm::vec3 OnUnitSphere();      // uniform direction, length 1

    static std::uint32_t NextUInt32();  // the raw generator output

    // Save and restore the generator, e.g. to replay a stretch of draws.
    static State GetState();
    static void SetState(const State& state);
};

}  // namespace engine
