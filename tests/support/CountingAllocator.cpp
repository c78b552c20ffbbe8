// Replaces every form of the global operator new/delete in the test executables that link it, so
// tests can count heap allocations (see CountingAllocator.h). All forms go through malloc/free, so
// the pairs stay consistent under the address sanitizer too.
#include "support/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialized, so allocations made by other static constructors are counted correctly
// too.
std::atomic<std::uint64_t> gCount{0};

// Returns null on failure and leaves it to the caller to throw or not. The attempt is counted
// either way.
void* Take(std::size_t size) noexcept {
    // Relaxed is enough, because only the total matters and no other data is published through it.
    gCount.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which Checked would take for exhausted memory, so an empty
    // request asks for one byte.
    return std::malloc(size ? size : 1);
}

void* TakeAligned(std::size_t size, std::align_val_t alignment) noexcept {
    gCount.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds the size up to a multiple of the alignment: 20 bytes at 16 become 32. Size 0 rounds
    // to 0, so one whole alignment is added and the result is 16.
    return std::aligned_alloc(align, (size + align - 1) / align * align + (size == 0 ? align : 0));
}

// Turns the null of the two functions above into the exception that the throwing forms of new must
// raise.
void* Checked(void* p) {
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

namespace testsupport {
// The count never goes down on delete, so a test compares readings taken before and after the code
// it measures.
std::uint64_t AllocationCount() { return gCount.load(std::memory_order_relaxed); }
}  // namespace testsupport

void* operator new(std::size_t n) { return Checked(Take(n)); }
void* operator new[](std::size_t n) { return Checked(Take(n)); }
// The nothrow forms skip Checked and hand the null to the caller.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Take(n); }
void* operator new(std::size_t n, std::align_val_t a) { return Checked(TakeAligned(n, a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Checked(TakeAligned(n, a)); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return TakeAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return TakeAligned(n, a); }
// free accepts null, as delete must.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// free also releases memory from aligned_alloc, so the size and alignment arguments can be
// ignored.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
