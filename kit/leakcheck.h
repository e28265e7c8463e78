#pragma once
// The system's device libraries (session bus, sound configuration) keep what they
// allocate at start-up for the whole process; under the leak checker those blocks
// are marked as intended while a device is being opened, so that only our own
// leaks are reported.
// GCC names AddressSanitizer builds with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KIT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIT_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(KIT_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
struct DeviceAllocationsScope {
    DeviceAllocationsScope() { __lsan_disable(); }
    ~DeviceAllocationsScope() { __lsan_enable(); }
};
#else
struct DeviceAllocationsScope {
    DeviceAllocationsScope() {}  // user-provided, so a scope variable is never "unused"
};
#endif
