#pragma once
// Game folders prepared by the build (the placeholder set, loose or packed),
// copied for a test that runs the real program in one.
#include <string>

namespace support {

// A copy of the prepared folder in a scratch place of this process's own
// (/tmp/plinoa-e2e-<name>-<pid>); "" when it cannot be made.
std::string CopyGameFolder(const std::string& prepared, const std::string& name);

}  // namespace support
