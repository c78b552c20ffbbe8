// framework/helpers/FlagExtensions.h — bit-flag tests on 8-bit unsigned and 16/32/64-bit signed
// integers: every bit of `valToCheck` is set in `val` (a `valToCheck` of 0 always passes).
#pragma once

#include <concepts>
#include <cstdint>

namespace framework {

template <class I>
    requires std::same_as<I, std::uint8_t> || std::same_as<I, std::int16_t> || std::same_as<I, std::int32_t> ||
             std::same_as<I, std::int64_t>
constexpr bool HasFlag(I val, I valToCheck) {
    return (valToCheck & ~val) == 0;
}

}  // namespace framework
