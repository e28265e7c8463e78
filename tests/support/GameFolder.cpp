/*
 * Copies prepared game folders into a scratch folder named after the caller's name and this
 * process id, first removing it with rm -rf so that whatever an earlier run with the same id left
 * is gone. Each step runs an external command through Run, and any step that fails gives "".
 */
#include "tests/support/GameFolder.h"

#include <unistd.h>

#include "tests/support/Processes.h"

namespace support {
namespace {

// Made afresh: whatever an earlier run of the same process id left goes.
std::string FreshScratchPlace(const std::string& name) {
    std::string dir = "/tmp/plinoa-e2e-" + name + "-" + std::to_string(getpid());
    return Run({"rm", "-rf", dir}) == 0 ? dir : "";
}

}  // namespace

std::string CopyGameFolder(const std::string& prepared, const std::string& name) {
    const std::string dir = FreshScratchPlace(name);
    if (dir.empty() || Run({"cp", "-r", prepared, dir}) != 0) return "";
    return dir;
}

std::string CopyGameFolders(const std::vector<std::string>& prepared, const std::string& name,
                            const std::string& inside) {
    const std::string dir = FreshScratchPlace(name);
    const std::string game = dir + "/" + inside;
    if (dir.empty() || Run({"mkdir", "-p", game}) != 0) return "";
    for (const std::string& p : prepared)
        if (Run({"cp", "-r", p + "/.", game}) != 0) return "";
    return dir;
}

}  // namespace support
