#include "ArchiveFixture.h"

#include "build_config.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int Pack(const std::string& args) { return system((std::string(PACK_TOOL) + " " + args + " 2>/dev/null").c_str()); }

TEST(PackTool, PacksAFolderThatTheGameReads) {
    TempDir dir;
    UseGameSettings();
    SetArchiveKey(PLINOA_ARCHIVE_KEY);
    TempDir::Write("src/CG/InterFace/FieldBack.png", Pattern(9000, 1));
    TempDir::Write("src/Snd/\xe8\xa1\xa8.wav", Pattern(700, 2));  // 表 in a host name
    struct Case {
        const char* args;
        int version;
    } cases[] = {{"", 5}, {"--store", 5}, {"--version 0", 0}, {"--version 4 --store", 4}};
    for (const Case& c : cases) {
        ASSERT_EQ(Pack(std::string("src MATERIAL.w58 ") + c.args), 0) << c.args;
        EXPECT_EQ(ReadThroughTable("Material/CG/Interface/FieldBack.png"), Pattern(9000, 1)) << c.args;
        EXPECT_EQ(ReadThroughTable("Material/Snd/表.wav"), Pattern(700, 2)) << c.args;
        C_Archive a;
        ASSERT_EQ(OpenArchiveFile(&a, "MATERIAL.w58", PLINOA_ARCHIVE_KEY), 0);
        EXPECT_EQ(a.header.version, c.version);
        EXPECT_EQ(a.header.codePage, c.version >= 4 ? 932u : 0u);
        CloseArchive(&a);
        std::lock_guard<std::mutex> guard(ArchiveLock());
        ReleaseIdleArchives();
    }
    for (const char* bad : {"", "src", "src out --version 6", "src out --bogus", "missing out"})
        EXPECT_NE(Pack(bad), 0) << bad;
    SetArchiveKey(kTestKey);
}

}  // namespace
