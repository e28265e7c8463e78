/*
 * Makes one temporary working folder per process with archives on, the w58 extension and kFuzzKey
 * set. Targets call EnterFuzzFolder first, write inputs with WriteHostFile, and end each input
 * with ForgetArchives, which releases idle archives under ArchiveLock.
 */
#pragma once
// A private game folder for a fuzz target, made once per process.
#include "archive/Archive.h"
#include "archive/ArchiveSettings.h"
#include "archive/FileLayer.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

constexpr char kFuzzKey[] = "Vorna61#QT";

inline void WriteHostFile(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

inline void EnterFuzzFolder() {
    static bool done = false;
    if (done) return;
    done = true;
    char tmpl[] = "/tmp/plinoa-fuzz-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
    SetUseArchives(1);
    SetArchiveExtension("w58");
    SetArchiveKey(kFuzzKey);
    InitArchiveTable();
    // Called last, so the default table follows the archive mode just set.
    ChangeStreamFunctions(nullptr);
}

inline void ForgetArchives() {
    std::lock_guard<std::mutex> guard(ArchiveLock());
    ReleaseIdleArchives();
}
