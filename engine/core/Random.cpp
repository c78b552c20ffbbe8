/*
 * Produces random numbers from one shared four-word state, which is seeded, saved and restored as
 * a whole. Integers, floats and points are all derived from NextUInt32, so each draw shifts the
 * results of those that follow. The rejection loops use a varying number of draws, so a replay
 * must repeat the same calls in the same order.
 */
#include "engine/core/Random.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Advances x through the reference, so repeated calls on one variable give successive outputs.
constexpr std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr Random::State StateForSeed(std::uint64_t seed) {
    std::uint64_t x = seed;
    const std::uint64_t a = SplitMix64(x), b = SplitMix64(x);
    Random::State s = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(a >> 32),
                       static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)};
    if (s == Random::State{}) s[0] = 1;  // the all-zero state would repeat zeros forever
    return s;
}

Random::State state = StateForSeed(0);

// k must lie in 1..31, because with 0 the right shift would be by 32, which is undefined for a
// 32-bit value.
std::uint32_t RotateLeft(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// [-1, 1], both ends reachable.
float Signed() { return Random::Value() * 2.f - 1.f; }

}  // namespace

void Random::Seed(std::uint64_t seed) { state = StateForSeed(seed); }

std::uint32_t Random::NextUInt32() {
    const std::uint32_t result = RotateLeft(state[1] * 5, 7) * 9;
    // Taken before state[1] is overwritten below; the order of these updates is part of the
    // generator, and changing it changes every sequence.
    const std::uint32_t t = state[1] << 9;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= t;
    state[3] = RotateLeft(state[3], 11);
    return result;
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Width up to 2^32 - 1 fits in 32 bits; Lemire's multiply-and-reject keeps it unbiased.
    const std::uint32_t width = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // The high 32 bits of the product are the result in 0..width-1. With width 6, a draw of
    // 3,000,000,000 gives 18,000,000,000, whose high half is 4.
    std::uint64_t product = static_cast<std::uint64_t>(NextUInt32()) * width;
    std::uint32_t low = static_cast<std::uint32_t>(product);
    if (low < width) {
        // This is 2^32 mod width, 4 for width 6; redrawing when low is below it leaves each result
        // equally many draws. It is always less than width, so the outer test avoids the division
        // for most small widths.
        const std::uint32_t threshold = (0u - width) % width;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextUInt32()) * width;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(product >> 32));
}

float Random::Value() {
    // 24 bits over 2^24 - 1: evenly spaced floats with 0 and 1 both possible.
    return static_cast<float>(NextUInt32() >> 8) * (1.f / 16777215.f);
}

float Random::Range(float min, float maxInclusive) {
    const float t = Value();
    const float value = min + (maxInclusive - min) * t;
    // Rounding in the lerp may step just past an end; the ends themselves stay reachable.
    return std::clamp(value, std::min(min, maxInclusive), std::max(min, maxInclusive));
}

glm::vec2 Random::InsideUnitCircle() {
    // About 79% of the square (pi/4) lies in the disc, so few tries are needed.
    while (true) {
        glm::vec2 p(Signed(), Signed());
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

glm::vec3 Random::InsideUnitSphere() {
    while (true) {
        glm::vec3 p(Signed(), Signed(), Signed());
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

glm::vec3 Random::OnUnitSphere() {
    while (true) {
        // Points outside the ball are dropped before scaling to length 1; keeping them would
        // favour directions towards the cube's corners.
        glm::vec3 p(Signed(), Signed(), Signed());
        const float lengthSquared = glm::dot(p, p);
        // Too close to the centre the direction is poorly defined; such draws are rare.
        if (lengthSquared <= 1.f && lengthSquared > 1e-8f) return p / std::sqrt(lengthSquared);
    }
}

Random::State Random::GetState() { return state; }

void Random::SetState(const State& newState) { state = newState == State{} ? State{1, 0, 0, 0} : newState; }

}  // namespace engine
