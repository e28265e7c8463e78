#pragma once
// Save files: game paths mapped to host paths, and whole-file writes that
// never leave a torn file behind.

#include <string>

#include "archive/HostPath.h"

// Writes bytes to a new file beside path and renames it over path. False when
// the folder cannot be written; the old file then stays as it was.
bool WriteFileReplacing(const char* path, const std::string& bytes);
