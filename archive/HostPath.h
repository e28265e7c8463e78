#pragma once
// The game names files as Windows does: "\" or "/" separators and names that
// ignore letter case. These turn such a name into one for this system.
//
// Absolute paths of the file layer use the drive "Z:", which stands for the
// host's root: "Z:\home\x" is "/home/x" and the current folder /home/x is
// reported as "Z:\home\x". A path starting with one separator also starts at
// the root; every other path stays relative to the current folder.

#include <string>

// Resolves path (CP932) to a host path (UTF-8). Each component is matched
// against the folder's entries whatever their letter case; where several
// match, the user's own and the superuser's come before another user's (a
// file with a second name counts as another user's), then byte order, so every
// spelling of a name takes the same entry. The current
// folder's components, in an absolute path that runs through it, stand as the
// current folder spells them. Components that match nothing are kept as
// spelt, so the result also serves for creating files. Empty for a null path.
std::string ToHostPath(const char* path);

// The file layer's form of a host path: absolute paths become "Z:\..." with
// "\" separators; each character that comes back exactly is converted from
// UTF-8 to CP932, every other one (and each byte that is not UTF-8) becomes a
// stand-in that ToHostPath turns back into the same host bytes. Empty when the
// stand-ins have run out.
std::string FromHostPath(const std::string& hostPath);

// True when byte c starts a double-byte character of CP932.
bool IsLeadByte(unsigned char c);

// Name conversion at the OS boundary; bytes that do not convert stay as they
// are. Cp932ToHost also gives back the host bytes of FromHostPath's stand-ins;
// HostToCp932 makes none (it names files inside archives).
std::string Cp932ToHost(const std::string& name);
std::string HostToCp932(const std::string& name);
