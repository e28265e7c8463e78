#pragma once
// A network namespace of the process's own. The game in its real window lets
// one copy run per network namespace (an abstract socket named after its
// window title; the headless kit takes none), so a process that starts copies
// of the real program takes one before anything starts: no copy elsewhere on
// the machine can refuse its starts, nor it theirs.

namespace support {

enum class Network {
    kShared,       // none could be made
    kOwn,          // made by the superuser, ids as they were
    kOwnWithUser,  // inside a user namespace that maps this process's ids to themselves
};

// Call while the process has one thread (a user namespace needs that), before
// main. Inside a user namespace the process drops the capabilities it holds
// there. Where none can be made, a line on standard error after "<who>: " says
// that starts another copy refuses are tried again.
Network EnterOwnNetwork(const char* who);

// Where the namespace is shared, how long a start that another copy refuses is
// tried again: long enough to outlast another copy that runs minutes in a
// sanitizer build.
constexpr int kRefusedStartsMs = 300000;

}  // namespace support
