// engine/render/DriverAllocations.h — internal: a scope in which heap allocations are not
// reported as leaks by sanitizer builds.
//
// SDL and the GL driver keep small allocations for the life of the process while setting up a
// window, a context or a shader compiler, inside libraries they unload at exit, so the leak
// checker cannot even name them. Wrapping exactly those calls keeps the check useful for our
// own code. Compiles to nothing without the address sanitizer.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine::detail {

class DriverAllocationsNotLeaks {
public:
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocationsNotLeaks() { __lsan_disable(); }
    ~DriverAllocationsNotLeaks() { __lsan_enable(); }
#else
    DriverAllocationsNotLeaks() {}  // user-provided, so a scope object is not an unused variable
    ~DriverAllocationsNotLeaks() {}
#endif
    DriverAllocationsNotLeaks(const DriverAllocationsNotLeaks&) = delete;
    DriverAllocationsNotLeaks& operator=(const DriverAllocationsNotLeaks&) = delete;
};

}  // namespace engine::detail
