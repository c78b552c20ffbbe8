// framework/prefs/StoredNumbers.h — stored numbers are outside input: a damaged or edited save
// can hold any 32-bit value under any key. The levels and counters the game keeps in the store
// pass through ClampStored where they are read, so the game only ever sees values of the key's
// range. (The wallet's amounts need no range: all of 32 bits is valid and their arithmetic
// saturates.)
//
// A value outside [min, max] is replaced by the nearest end and reported once per key and bad
// value with one error line naming the key, the stored value and the value used. The store
// itself is not rewritten: the next real change of the value writes a good one. Main thread only;
// a value in range costs a comparison and allocates nothing.
#pragma once

#include <string_view>

namespace framework {

// Counters the game only ever adds small amounts to (completed levels, keys, upgrade levels,
// blocks destroyed): far beyond any play, and far enough below the 32-bit limit that "+ 1" or
// "+ a reward" never overflows.
inline constexpr int kMaxStoredCount = 1'000'000'000;

int ClampStored(std::string_view key, int value, int min, int max);

}  // namespace framework
