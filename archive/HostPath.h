#pragma once
// The game names files as Windows does: "\" or "/" separators and names that
// ignore letter case. These turn such a name into one for this system.

#include <string>

// Resolves path (CP932, relative to the current folder or in the file layer's
// absolute form) to a host path. Each component whose exact name is missing is
// matched case-insensitively against the folder's entries; components that
// match nothing are kept as spelt, so the result also serves for creating.
std::string ToHostPath(const char* path);

// True when byte c starts a double-byte character of CP932.
bool IsLeadByte(unsigned char c);
