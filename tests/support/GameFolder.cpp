#include "tests/support/GameFolder.h"

#include <unistd.h>

#include "tests/support/Processes.h"

namespace support {

std::string CopyGameFolder(const std::string& prepared, const std::string& name) {
    std::string dir = "/tmp/plinoa-e2e-" + name + "-" + std::to_string(getpid());
    if (Run({"rm", "-rf", dir}) != 0 || Run({"cp", "-r", prepared, dir}) != 0) return "";
    return dir;
}

}  // namespace support
