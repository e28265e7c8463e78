#pragma once
// How the file layer reads assets; set once before the kit starts.

// flag 0: plain files only; otherwise archives are used (the default).
int SetUseArchives(int flag);
// Extension of archive file names, without the dot; empty or null clears it.
int SetArchiveExtension(const char* extension);
// The key string of the archives; null or empty clears it.
int SetArchiveKey(const char* keyString);

// What the archive reader reads back.
constexpr int kKeyLength = 12;
constexpr int kMaxExtensionLength = 63;
const char* ArchiveExtension();  // the one in use, never empty
const char* ArchiveKeyString();  // null when none is set
