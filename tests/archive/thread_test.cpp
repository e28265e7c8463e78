// A member streamed on one thread while another opens and closes files, as the
// kit's sound thread does with the menu's music.
#include "ArchiveFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(Threads, StreamedMemberReadsWhileOthersOpenAndClose) {
    TempFolder dir("plinoa-archive");
    UseGameSettings();
    InitArchiveTable();
    // 300000 bytes take about 74 reads of 4096, so the reader runs while many opens happen.
    const std::string music = Pattern(300000, 7);
    WriteArchive(
        "MATERIAL.w58",
        Folder("", {Folder("Snd", {Folder("BGM", {File("menu.ogg", music), File("stored.wav", Pattern(5000, 2))}),
                                   Folder("SE", {File("Move.wav", Pattern(900, 3))})})}),
        Options(5));
    PackOptions stored = Options(4, true);
    // OREBGM.w58 holds the same music built with Options(4, true), so both archive versions are
    // streamed.
    WriteArchive("OREBGM.w58", Folder("", {File("OreBgm_1.ogg", music)}), stored);
    TempFolder::Write("loose/a.txt", "loose file");

    for (const char* path : {"Material/Snd/BGM/menu.ogg", "OreBgm/OreBgm_1.ogg"}) {
        StreamHandle streamed = StreamOpen(path, 0, 1, 0);
        ASSERT_NE(streamed, 0);
        std::atomic<bool> done{false};
        std::string got;
        std::thread reader([&] {
            char buf[4096];
            while (!done) {
                size_t n = StreamRead(buf, 1, sizeof buf, streamed);
                // The reader stops at the first empty read that also reports end of file.
                if (n == 0 && StreamEof(streamed)) {
                    done = true;
                    break;
                }
                got.append(buf, n);
                // Near each 50000-byte mark, a zero-offset seek with origin 1 runs; got must still
                // equal the music, so the seek may not move the position.
                if (StreamTell(streamed) % 50000 < 4096) StreamSeek(streamed, 0, 1);
            }
        });
        int opens = 0;
        // Opens continue until the reader is done and at least 200 rounds have passed, so the two
        // threads overlap even when reading is quick; the missing path also exercises failed
        // opens.
        while (!done || opens < 200) {
            for (const char* other :
                 {"Material/Snd/SE/Move.wav", "loose/a.txt", "Material/Snd/BGM/stored.wav", "Material/missing"}) {
                StreamHandle h = StreamOpen(other, 0, 1, 0);
                char b[16];
                if (h) {
                    StreamRead(b, 1, sizeof b, h);
                    StreamClose(h);
                }
            }
            ++opens;
        }
        reader.join();
        // The member must arrive whole and in order despite the concurrent opens.
        EXPECT_EQ(got, music) << path;
        EXPECT_EQ(StreamClose(streamed), 0);
    }
    TermArchiveTable();
}

}  // namespace
