#pragma once
// The system's device libraries (session bus, sound configuration) keep what they
// allocate at start-up for the whole process; under the leak checker those blocks
// are marked as intended while a device is being opened, so that only our own
// leaks are reported.
#if defined(__SANITIZE_ADDRESS__)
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
