/*
 * Keeps the three archive settings in variables private to this file. Each setter normalises its
 * input and returns 0.
 */
#include "framework/ArchiveSettings.h"

#include <string>

// Held until the file layer reads them.
namespace {
int useArchives = 1;
std::string archiveExtension;
std::string archiveKey;
}  // namespace

int SetUseArchives(int flag) {
    useArchives = flag != 0;
    return 0;
}

int SetArchiveExtension(const char* extension) {
    // A null pointer is stored as an empty string.
    archiveExtension = extension ? extension : "";
    return 0;
}

int SetArchiveKey(const char* key) {
    archiveKey = key ? key : "";
    return 0;
}
