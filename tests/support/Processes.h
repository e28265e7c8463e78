#pragma once
// Programs that a test runs: to their end with a time limit, or as children
// that end with the test.
#include <sys/types.h>

#include <string>
#include <vector>

namespace support {

// Runs a program to its end (killed after timeoutMs), returning its exit code
// or -1; stdout goes to out when given.
int Run(const std::vector<std::string>& argv, std::string* out = nullptr, int timeoutMs = 10000);

// In a forked child before exec: it ends with the test, which a time limit may
// kill, and writes to a closed pipe end it as they would any program.
void ChildDefaults();

// Exit code of a finished child (128 + signal when a signal ended it), or
// -1000 while it runs (block: waits for its end).
int Reap(pid_t pid, bool block);

}  // namespace support
