// Counts calls of the global allocator in the audio test executable (replaced in the .cpp).
#pragma once

namespace audiotest {
long AllocationCount();
}  // namespace audiotest
