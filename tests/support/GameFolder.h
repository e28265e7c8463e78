#pragma once
// Game folders prepared by the build (the placeholder set, loose or packed),
// copied for a test that runs the real program in one.
#include <string>
#include <vector>

namespace support {

// A copy of the prepared folder in a scratch place of this process's own
// (/tmp/plinoa-e2e-<name>-<pid>); "" when it cannot be made.
std::string CopyGameFolder(const std::string& prepared, const std::string& name);

// The prepared folders copied one over the other to the path `inside` (its
// folders made) of such a scratch place; the scratch place, or "" when the
// copy cannot be made.
std::string CopyGameFolders(const std::vector<std::string>& prepared, const std::string& name,
                            const std::string& inside);

}  // namespace support
