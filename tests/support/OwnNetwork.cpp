#include "tests/support/OwnNetwork.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace support {
namespace {

bool WriteFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return ok;
}

}  // namespace

// Root makes a network namespace alone; another user inside a user namespace
// of its own that maps its ids to themselves, so files keep their owner.
Network EnterOwnNetwork(const char* who) {
    if (unshare(CLONE_NEWNET) == 0) return Network::kOwn;
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        std::fprintf(stderr,
                     "%s: no network namespace could be made: another copy of the game may refuse a start, which is "
                     "then tried again\n",
                     who);
        return Network::kShared;
    }
    WriteFile("/proc/self/setgroups", "deny");
    WriteFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n");
    WriteFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n");
    // Inside it this process holds every capability, which would let it read
    // files its user cannot (the game, started anew, has none): it drops them.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    syscall(SYS_capset, &header, none);
    return Network::kOwnWithUser;
}

}  // namespace support
