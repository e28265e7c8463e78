/*
 * Holds the archive settings in file-scope variables: whether archives are used, the extension and
 * the key string, each copied into a fixed buffer. The getters fall back to a built-in extension,
 * or to null for the key.
 */
#include "archive/ArchiveSettings.h"

#include "archive/FileLayer.h"

#include <cstring>

namespace {
int g_noArchive = 0;
char g_extension[kMaxExtensionLength + 1];
int g_extensionLength = 0;
int g_keySet = 0;
char g_keyString[kKeyLength + 1];
const char kDefaultExtension[] = {0x44, 0x58, 0x41, 0};
}  // namespace

int NoArchive() { return g_noArchive; }

int SetUseArchives(int flag) {
    // The stored flag is inverted, so flag 0 sets g_noArchive to 1; an unchanged mode returns at
    // once.
    int mode = flag == 0 ? 1 : 0;
    if (mode == g_noArchive) return 0;
    // ChangeStreamFunctions is called with null after the switch only when the default functions
    // were in place.
    bool hadDefault = IsDefaultStreamFunctions() == 1;
    g_noArchive = mode;
    if (hadDefault) ChangeStreamFunctions(nullptr);
    return 0;
}

int SetArchiveExtension(const char* extension) {
    // Counting stops one past the limit, so a longer extension is seen and clears the setting
    // instead of being cut short.
    size_t n = extension ? strnlen(extension, kMaxExtensionLength + 1) : 0;
    if (n == 0 || n > size_t(kMaxExtensionLength)) {
        g_extensionLength = 0;
        g_extension[0] = 0;
        return 0;
    }
    memcpy(g_extension, extension, n);
    g_extension[n] = 0;
    g_extensionLength = int(n);
    return 0;
}

int SetArchiveKey(const char* keyString) {
    // An empty key string would derive nothing; it counts as no key.
    if (!keyString || !keyString[0]) {
        g_keySet = 0;
        g_keyString[0] = 0;
        return 0;
    }
    // Longer key strings are cut to kKeyLength bytes.
    size_t n = strnlen(keyString, kKeyLength);
    memcpy(g_keyString, keyString, n);
    g_keyString[n] = 0;
    g_keySet = 1;
    return 0;
}

const char* ArchiveExtension() { return g_extensionLength ? g_extension : kDefaultExtension; }
const char* ArchiveKeyString() { return g_keySet ? g_keyString : nullptr; }
