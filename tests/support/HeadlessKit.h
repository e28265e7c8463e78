#pragma once
// The kit without window or devices, as every test and benchmark starts it:
// the test controls back to their start and the headless backend, which takes
// no one-copy lock. A test of the real window takes a title of its own
// (OwnTitle): the kit lets one real window run per title, and test processes
// run side by side. Link plinoa_kit_test.
#include <errno.h>
#include <unistd.h>

#include <string>

#include "kit/kit.h"
#include "kit/kit_test.h"

namespace support {

// "<program>-<pid>": no other process has it.
inline std::string OwnTitle() { return std::string(program_invocation_short_name) + "-" + std::to_string(getpid()); }

// What comes before StartLibrary; settings of the test's own may follow it.
inline void PrepareHeadlessKit() {
    kit_test::Reset();
    kit_test::UseHeadless(true);
}

// Prepared and started; false when the kit did not start.
inline bool StartHeadlessKit() {
    PrepareHeadlessKit();
    return StartLibrary() == 0;
}

// Ends the kit and puts the test controls back to their start.
inline void EndHeadlessKit() {
    EndLibrary();
    kit_test::Reset();
}

}  // namespace support
