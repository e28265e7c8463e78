// One running copy of the game per window title: an abstract socket name,
// dropped by the system when the process ends, however it ends. The SDL
// backend takes it first in its start; copies of the headless kit take none.
#include "kit/internal.h"
#include "kit/sdl_internal.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace kit::sdl {
namespace {

int g_lockSocket = -1;

}  // namespace

bool TakeInstanceLock(const std::string& title) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : title) h = (h ^ c) * 1099511628211ull;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        FailStart("the lock against a second copy cannot be made", strerror(errno));
        return false;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    int n = snprintf(addr.sun_path + 1, sizeof addr.sun_path - 1, "plinoa-instance-%016llx", (unsigned long long)h);
    socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + n);
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        if (errno == EADDRINUSE) FailStart("another copy is already running", "");
        else FailStart("the lock against a second copy cannot be made", strerror(errno));
        close(s);
        return false;
    }
    g_lockSocket = s;
    return true;
}

void DropInstanceLock() {
    if (g_lockSocket >= 0) close(g_lockSocket);
    g_lockSocket = -1;
}

}  // namespace kit::sdl
