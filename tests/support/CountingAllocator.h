// Heap allocations of the executable that links CountingAllocator.cpp (the tests that prove a
// path allocates nothing, and the benchmarks): every operator new since start; thread-safe.
#pragma once

#include <cstdint>

namespace testsupport {
std::uint64_t AllocationCount();
}
