// Seed inputs for the fuzz targets, made with the packer: archives of every
// version, packed and stored, the packed blocks inside them, paths and operation runs.
#include "tools/Packer.h"

#include <sys/stat.h>
#include <cstdio>
#include <string>

namespace {

// A file that cannot be opened is skipped without any error, so that seed is missing.
void Write(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

PackNode Node(const std::string& name, const std::string& data) {
    PackNode n;
    n.name = name;
    n.data = data;
    return n;
}

}  // namespace

// Takes the output root as its only argument and exits with 2 otherwise; mkdir results are
// ignored, so folders that already exist are fine.
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string root = argv[1];
    for (const char* d : {"", "/archive", "/unpack", "/paths", "/streams"}) mkdir((root + d).c_str(), 0755);
    std::string text;
    // Repeating words give the packer matches to find.
    for (int i = 0; i < 300; ++i) text += "block " + std::to_string(i % 17) + " ";
    PackNode cg;
    cg.name = "CG";
    cg.folder = true;
    PackNode bg;
    bg.name = "BG";
    bg.folder = true;
    bg.children = {Node("Back.png", text), Node("\x95\x5C.png", text.substr(0, 200))};
    cg.children = {bg, Node("FieldBack.png", text.substr(50))};
    PackNode top;
    top.folder = true;
    // An empty member covers zero-length data.
    top.children = {cg, Node("A", "a file"), Node("empty", "")};
    // n numbers seeds across all folders, so no file name repeats between kinds.
    int n = 0;
    // Twelve archive seeds: versions 0 to 5, each packed and stored.
    for (int version = 0; version <= 5; ++version)
        for (bool store : {false, true}) {
            PackOptions o;
            o.version = version;
            o.store = store;
            o.keyString = "Vorna61#QT";
            Write(root + "/archive/seed" + std::to_string(n++), BuildArchive(top, o));
        }
    // Four unpack seeds, each a raw block from PackLz, from repetitive text to a short period-3
    // run.
    for (const std::string& s : {text, std::string(500, 'z'), text + text, std::string("abcabcabcabcab")}) {
        std::vector<uint8_t> block = PackLz(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        Write(root + "/unpack/seed" + std::to_string(n++), std::string(block.begin(), block.end()));
    }
    // Each entry holds two strings split by an embedded NUL; the loop writes the first, a NUL,
    // then the second.
    const char* paths[] = {"a/./b/../c.png\0C:\\GAME\\",  "../../../x\0C:\\GAME",
                           "\\\\srv/share/x\0C:\\",       "D:x\0C:\\GAME",
                           "Savedata/hiscore.DAT\0*.DAT", "\x95\x5C\\..\\b\0?\\*"};
    for (const char* p : paths) {
        std::string s(p);
        s += '\0';
        // s.size() is now the first part's length plus one, so p + s.size() points at the second
        // part.
        s += p + s.size();
        Write(root + "/paths/seed" + std::to_string(n++), s);
    }
    // Open each kind, read, seek and read again, close.
    for (int target = 0; target < 5; ++target) {
        // Runs through the ops of fuzz_streams on slot 0: open the target; read 150 elements of 4;
        // seek with bytes 10, 0 and origin 0; read 600 single bytes; check eof; seek by -1 × 40
        // with origin 2; read 27 elements of 3; close.
        std::string ops = {char(0x00), char(target), char(0x02), char(4),    char(50),  char(0x04), char(10),
                           char(0),    char(0),      char(0x03), char(1),    char(200), char(0x06), char(0x05),
                           char(0xFF), char(0xFF),   char(2),    char(0x02), char(3),   char(9),    char(0x01)};
        Write(root + "/streams/seed" + std::to_string(n++), ops);
    }
    return 0;
}
