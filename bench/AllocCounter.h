// bench/AllocCounter.h — heap allocations counted by the benchmark executable's global operator
// new: the same counting allocator the tests use (tests/support/CountingAllocator.cpp), linked
// into gravelorn_bench. Read the count before and after the measured loop:
// `(bench::AllocationCount() - before) / state.iterations()`.
#pragma once

#include "support/CountingAllocator.h"

namespace bench {

// Calls of any operator new (plain, array, nothrow, aligned) since the program started. Thread-safe.
using testsupport::AllocationCount;

}  // namespace bench
