/*
 * Runs the pack tool as a shell command over a source folder and checks that the game reads it
 * back. Each case reads the files through the archive table, with a folder name whose case differs
 * from the source and a UTF-8 host name, then checks the header's version and code page. Bad
 * command lines must fail. A second test builds an archive in process and reads the file table to
 * see which members were packed under the 5 % rule.
 */
#include "ArchiveFixture.h"

#include "build_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Returns the tool's exit status with its stderr discarded; 0 means success.
int Pack(const std::string& args) { return system((std::string(PACK_TOOL) + " " + args + " 2>/dev/null").c_str()); }

TEST(PackTool, PacksAFolderThatTheGameReads) {
    TempFolder dir("plinoa-archive");
    UseGameSettings();
    SetArchiveKey(PLINOA_ARCHIVE_KEY);
    TempFolder::Write("src/CG/InterFace/FieldBack.png", Pattern(9000, 1));
    TempFolder::Write("src/Snd/\xe8\xa1\xa8.wav", Pattern(700, 2));  // 表 in a host name
    struct Case {
        const char* args;
        int version;
    } cases[] = {{"", 5}, {"--store", 5}, {"--version 0", 0}, {"--version 4 --store", 4}};
    for (const Case& c : cases) {
        ASSERT_EQ(Pack(std::string("src MATERIAL.w58 ") + c.args), 0) << c.args;
        // The source folder is "InterFace" but the read uses "Interface", so member lookup must
        // ignore case.
        EXPECT_EQ(ReadThroughTable("Material/CG/Interface/FieldBack.png"), Pattern(9000, 1)) << c.args;
        EXPECT_EQ(ReadThroughTable("Material/Snd/表.wav"), Pattern(700, 2)) << c.args;
        C_Archive a;
        ASSERT_EQ(OpenArchiveFile(&a, "MATERIAL.w58", PLINOA_ARCHIVE_KEY), 0);
        EXPECT_EQ(a.header.version, c.version);
        // Code page 932 is recorded only from version 4 on.
        EXPECT_EQ(a.header.codePage, c.version >= 4 ? 932u : 0u);
        CloseArchive(&a);
        // Archives the reads left open are released under ArchiveLock before the next case
        // rewrites MATERIAL.w58.
        std::lock_guard<std::mutex> guard(ArchiveLock());
        ReleaseIdleArchives();
    }
    // No arguments, a missing output, version 6, an unknown flag and a missing source folder must
    // each give a nonzero status.
    for (const char* bad : {"", "src", "src out --version 6", "src out --bogus", "missing out"})
        EXPECT_NE(Pack(bad), 0) << bad;
    SetArchiveKey(kTestKey);
}

// Compressed files (pictures, music) shrink by a few percent at most when packed;
// a packed member costs every open stream a copy of the whole file in memory,
// so such members are stored, and only what packs at least 5 % smaller is packed.
TEST(PackTool, PacksOnlyWhatShrinksByAtLeastFivePercent) {
    std::mt19937 random(77);
    std::string noise(4000, '\0');
    for (char& c : noise) c = char(random());
    struct Case {
        const char* what;
        std::string data;
        bool packed;
    } const cases[] = {
        {"repeating text", Pattern(4000, 1), true},
        {"noise: packing makes it larger", noise, false},
        {"noise and 3 % zeros: about 2 % smaller", noise + std::string(120, '\0'), false},
        {"noise and 10 % zeros: about 9 % smaller", noise + std::string(400, '\0'), true},
    };
    std::vector<PackNode> files;
    for (const Case& c : cases) files.push_back(File(std::to_string(files.size()) + ".bin", c.data));
    TempFolder dir("plinoa-archive");
    UseGameSettings();
    PlainV5 plain(BuildArchive(Folder("", files), Options(5)));
    for (size_t i = 0; i < files.size(); ++i) {
        // File-table entries are 44 bytes apart, with the packed size at offset 40; NOT_PACKED
        // there marks a stored member. Entry 2's size is at FileTable() + 128.
        const uint32_t packedSize = Load32(plain.Table(plain.FileTable() + 44 * i + 40));
        EXPECT_EQ(packedSize != NOT_PACKED, cases[i].packed) << cases[i].what;
    }
    // Packed or stored, every member must read back unchanged.
    WriteArchive("MATERIAL.w58", Folder("", files), Options(5));
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadThroughTable(("Material/" + std::to_string(i) + ".bin").c_str()), cases[i].data) << cases[i].what;
    std::lock_guard<std::mutex> guard(ArchiveLock());
    ReleaseIdleArchives();
}

}  // namespace
