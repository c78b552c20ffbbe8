// bench/AllocCounter.h — heap allocations counted by the benchmark executable's global operator new.
// AllocCounter.cpp replaces every form of operator new/delete in gravelorn_bench; read the count
// before and after the measured loop: `(bench::AllocationCount() - before) / state.iterations()`.
#pragma once

#include <cstdint>

namespace bench {

// Calls of any operator new (plain, array, nothrow, aligned) since the program started. Thread-safe.
std::uint64_t AllocationCount();

}  // namespace bench
