// Heap allocation count of the test executable (every operator new since start; thread-safe).
#pragma once

#include <cstdint>

namespace testsupport {
std::uint64_t AllocationCount();
}
