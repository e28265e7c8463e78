// Any bytes as an archive file: opening it, walking its folders and reading
// every member must stay inside what the file and its tables hold.
#include "FuzzFixture.h"

#include <cstring>
#include <string>

namespace {

// Entries left for the current input's whole walk, shared across the recursion; it is set to 200
// before each Walk, so a looping or huge table still ends.
int g_budget;

void Walk(C_Archive* a, const std::string& prefix, int depth) {
    FileInfo info;
    ArchiveFind* f = FindFirstInArchive(a, (prefix + "*").c_str(), &info);
    if (!f) return;
    do {
        if (--g_budget < 0) break;
        std::string name = info.name;
        if (name == "." || name == "..") continue;
        if (info.isDirectory) {
            // Recursion stops at depth 4, so at most four levels below the root are listed.
            if (depth < 4) Walk(a, prefix + name + "\\", depth + 1);
            continue;
        }
        ArchiveMember m;
        if (OpenArchiveMember(&m, a, (prefix + name).c_str()) != 0) continue;
        char buf[1024];
        size_t total = 0, n;
        while ((n = ReadArchiveMember(&m, buf, sizeof buf)) > 0) {
            total += n;
            // A read longer than the buffer, or a running total that differs from the member's
            // reported position, means the reader left its bounds.
            if (n > sizeof buf || int32_t(total) != TellArchiveMember(&m)) abort();
        }
        // Where m.unpacked is set, the bytes read must add up to the entry's dataSize.
        if (total != m.entry.dataSize && m.unpacked) abort();
        // Seeking from the end may land before the start of a short member.
        SeekArchiveMember(&m, -7, 2);
        ReadArchiveMember(&m, buf, 100);
        CloseArchiveMember(&m);
    } while (FindNextInArchive(f, &info) == 0);
    CloseArchiveFind(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFuzzFolder();
    WriteHostFile("MATERIAL.w58", std::string(reinterpret_cast<const char*>(data), size));
    {
        std::lock_guard<std::mutex> guard(ArchiveLock());
        C_Archive a;
        if (OpenArchiveFile(&a, "MATERIAL.w58", kFuzzKey) == 0) {
            g_budget = 200;
            Walk(&a, "", 0);
            for (const char* member : {"A", "CG\\BG\\BACK.PNG", "CG\\\\X", "..\\A", "A\\B\\C"}) {
                ArchiveFileEntry e;
                FindArchiveFile(member, &a, &e);
            }
            CloseArchive(&a);
        }
    }
    // The same bytes through the routed set.
    StreamHandle s = StreamOpen("Material/CG/InterFace/FieldBack.png", 0, 1, 0);
    if (s) {
        char buf[512];
        while (StreamRead(buf, 3, sizeof buf / 3, s) > 0) {
        }
        StreamClose(s);
    }
    // Each input rewrites the archive under the same name, so idle archives are dropped and the
    // next input opens it afresh.
    ForgetArchives();
    return 0;
}
