// game/mining/Money.h — 32-bit wallet arithmetic that never overflows.
//
// Money, prices and counters are 32-bit signed integers, and formulas that mix them with float
// multipliers are computed in float and truncated toward zero. A long-running wallet multiplied by
// boss plates and reward wheels outgrows 32 bits quickly, so every change of a wallet value
// saturates at the 32-bit limits instead of wrapping, and a float result that does not fit (or is
// not a number) is clamped before it becomes an integer.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace game::money {

inline constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
inline constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The value clamped into the 32-bit range.
constexpr std::int32_t Saturate(std::int64_t value) {
    return value > kMax ? kMax : value < kMin ? kMin : static_cast<std::int32_t>(value);
}

// a + b without wrapping.
constexpr std::int32_t Add(std::int32_t a, std::int64_t b) {
    // b is clamped first so the 64-bit sum itself cannot overflow.
    constexpr std::int64_t kLimit = std::int64_t{1} << 40;
    const std::int64_t clamped = b > kLimit ? kLimit : b < -kLimit ? -kLimit : b;
    return Saturate(std::int64_t{a} + clamped);
}

// a × b without wrapping.
constexpr std::int32_t Multiply(std::int32_t a, std::int32_t b) { return Saturate(std::int64_t{a} * b); }

// A float formula's result truncated toward zero into 64 bits; NaN gives 0, huge values the
// nearest representable end (callers saturate to 32 bits when they store it).
inline std::int64_t Truncate(float value) {
    if (std::isnan(value)) return 0;
    constexpr float kLimit = 9.2e18f;  // below 2^63
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

// Truncated toward zero and saturated to 32 bits.
inline std::int32_t TruncateToInt(float value) { return Saturate(Truncate(value)); }

}  // namespace game::money
