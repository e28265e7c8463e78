/*
 * Tests the archive layer from key derivation up to whole archives read through the stream table.
 * The first groups check the key layout, the XOR keystream and the LZ unpacker on hand-built
 * blocks and on packer output. The ArchiveTest fixture applies the game settings before each test
 * and releases idle archives after it. Tests that rewrite MATERIAL.w58 several times also release
 * idle archives under ArchiveLock between writes, so that the next read opens the new file.
 * Damaged archives are made by unscrambling a version 5 archive with PlainV5, patching a header or
 * table field, and scrambling it again.
 */
#include "ArchiveFixture.h"
#include "archive/Scrambler.h"
#include "archive/Unpack.h"
#include "tests/support/Child.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ---- key and keystream ----

TEST(Keystream, KeyLaysOutTheStringThenAppliesTheBitOperations) {
    // layout is the 12-byte string the key string is expected to be spread into before the
    // per-position bit operations: shorter strings repeat ("abcde" gives "abcdeabcdeab") and
    // longer ones are cut ("ABCDEFGHIJKLM" drops the M).
    struct Case {
        const char* keyString;
        const char* layout;
    } cases[] = {
        {"Vorna61#QT", "Vorna61#QTVo"},
        {"ABCDEFGHIJKL", "ABCDEFGHIJKL"},
        {"ABCDEFGHIJKLM", "ABCDEFGHIJKL"},
        {"abcde", "abcdeabcdeab"},
        {"z", "zzzzzzzzzzzz"},
    };
    // Each key byte must equal KeyBitOperation of its position applied to the matching layout
    // byte, so any slip in repeating or cutting the string shows at that position.
    for (const Case& c : cases) {
        ArchiveKey key;
        DeriveArchiveKey(c.keyString, &key);
        for (int i = 0; i < KEY_LENGTH; ++i)
            EXPECT_EQ(key.bytes[i], scrambler::KeyBitOperation(i, uint8_t(c.layout[i]))) << c.keyString << i;
    }
    // A null key string lays out kFillByte at every position and still gets the bit operations,
    // while the fallback key is kFallbackByte at every position with no operation applied.
    ArchiveKey none, fallback;
    DeriveArchiveKey(nullptr, &none);
    FallbackArchiveKey(&fallback);
    for (int i = 0; i < KEY_LENGTH; ++i) {
        EXPECT_EQ(none.bytes[i], scrambler::KeyBitOperation(i, scrambler::kFillByte));
        EXPECT_EQ(fallback.bytes[i], scrambler::kFallbackByte);
    }
    // Each position has its own operation: equal layout bytes give different key bytes.
    ArchiveKey z;
    // "z" lays out twelve equal bytes, so if all key bytes equalled byte 0, the per-position
    // operations would have changed nothing.
    DeriveArchiveKey("z", &z);
    EXPECT_NE(std::string(reinterpret_cast<char*>(z.bytes), 12), std::string(12, char(z.bytes[0])));
}

// Byte i of the data must be XORed with key byte (position + i) % 12. Start positions mid-key (5,
// 11), at the wrap (12) and far out (1000003), with counts of 0, below, equal to and above 12,
// check that whole-key steps agree with this. For example, position 11 with count 2 uses key bytes
// 11 and then 0.
TEST(Keystream, WholeKeyStepsMatchByteByByte) {
    ArchiveKey key;
    DeriveArchiveKey("Vorna61#QT", &key);
    for (uint64_t position : {0ull, 5ull, 11ull, 12ull, 1000003ull}) {
        for (size_t count : {0u, 1u, 7u, 12u, 13u, 40u}) {
            Bytes data(count), expect(count);
            // i * 31 truncated to a byte gives varied data, so XOR with a misaligned key byte does
            // not go unnoticed.
            for (size_t i = 0; i < count; ++i) data[i] = uint8_t(i * 31);
            for (size_t i = 0; i < count; ++i) expect[i] = uint8_t(data[i] ^ key.bytes[(position + i) % 12]);
            ApplyKeystream(count, data.data(), position, key);
            EXPECT_EQ(data, expect) << position << " " << count;
        }
    }
}

// ---- unpacker ----

Bytes Block(uint32_t unpackedSize, uint8_t marker, const Bytes& tokens) {
    // Block head: unpacked size at offset 0, packed size at 4, marker byte at 8, then the tokens.
    Bytes b(9);
    Store32(b.data(), unpackedSize);
    // The packed size counts the 9-byte head as well as the tokens. The "packedSize disagrees"
    // case depends on UnpackLz comparing this field with the block's real length.
    Store32(b.data() + 4, uint32_t(9 + tokens.size()));
    b[8] = marker;
    b.insert(b.end(), tokens.begin(), tokens.end());
    return b;
}

// Sizes the output from the block's own head, since UnpackLz refuses any other output size. A
// negative result becomes "<damaged>", so a failure reads differently from any real output.
std::string Unpacked(const Bytes& block, int64_t* result = nullptr) {
    uint32_t size = Load32(block.data());
    std::string out(size, '\0');
    int64_t r = UnpackLz(block.data(), block.size(), reinterpret_cast<uint8_t*>(&out[0]), size);
    if (result) *result = r;
    return r < 0 ? "<damaged>" : out;
}

// Deterministic lowercase letters, used as literal runs of any length. For example, i = 0 gives
// 'a' and i = 1 gives 'h'.
Bytes Literals(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t('a' + (i * 7 + i / 26) % 26);
    return b;
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each case gives exact output bytes. In the first case, three literals are followed by one marker
// token that copies the last five bytes from three back ("ABC" then "ABCAB"). In the escaped case,
// the marker written twice gives one literal marker byte.
TEST(Unpack, EveryTokenForm) {
    // A 70000-byte literal run puts the copy source of the "three index bytes" case 70000 bytes
    // back, at the very start of the output.
    Bytes far = Literals(70000);
    std::string farText = Text(far);
    struct Case {
        const char* what;
        Bytes block;
        std::string out;
    } cases[] = {
        {"literals and a one-byte index", Block(8, 0x80, {'A', 'B', 'C', 0x80, 0x08, 0x02}), "ABCABCAB"},
        {"escaped marker", Block(1, 0x80, {0x80, 0x80}), "\x80"},
        {"code above the marker is lowered", Block(10, 0x10, {'a', 'b', 'c', 0x10, 0x19, 0x02}), "abcabcabca"},
        {"code equal to marker minus one is not lowered", Block(7, 0x11, {'x', 0x11, 0x10, 0x00}), "xxxxxxx"},
        {"overlapping copy at distance 1", Block(10, 0x80, {'z', 0x80, 0x28, 0x00}), std::string(10, 'z')},
        {"extension byte", Block(37, 0x80, {'q', 0x80, 0x04, 0x01, 0x00}), std::string(37, 'q')},
        {"code 3 first: distance 1", Block(5, 0x80, {'m', 0x80, 0x03}), "mmmmm"},
        {"code 3 after distance 2: distance 3", Block(11, 0x80, {'a', 'b', 'c', 0x80, 0x00, 0x01, 0x80, 0x03}),
         "abcbcbccbcc"},
        {"two index bytes", Block(304, 0xFF, Concat(Literals(300), {0xFF, 0x01, 0x2B, 0x01})),
         Text(Literals(300)) + Text(Literals(4))},
        {"three index bytes", Block(70004, 0xFF, Concat(far, {0xFF, 0x02, 0x6F, 0x11, 0x01})),
         farText + farText.substr(0, 4)},
        {"longest length (code 0xFC stored as 0xFD)", Block(8196, 0x80, {'k', 0x80, 0xFD, 0xFF, 0x00}),
         std::string(8196, 'k')},
    };
    // Unpacked sizes each output from the block head, so the unpacked size in the block head must
    // match the expected output's length exactly.
    for (const Case& c : cases) EXPECT_EQ(Unpacked(c.block), c.out) << c.what;
}

// Every malformed block must return -1 rather than partial output.
TEST(Unpack, DamagedBlocksAreRefused) {
    Bytes good = Block(8, 0x80, {'A', 'B', 'C', 0x80, 0x08, 0x02});
    Bytes wrongPackedSize = good;
    // Changes the low byte of the packed size to 100, while the block is 15 bytes long.
    wrongPackedSize[4] = 100;
    struct Case {
        const char* what;
        Bytes block;
    } cases[] = {
        {"packedSize disagrees", wrongPackedSize},
        {"marker at the end", Block(2, 0x80, {'A', 0x80})},
        {"index byte missing", Block(5, 0x80, {'A', 0x80, 0x00})},
        {"extension byte missing", Block(40, 0x80, {'A', 0x80, 0x04})},
        {"reaches before the start", Block(6, 0x80, {'A', 0x80, 0x00, 0x01})},
        {"runs past the end of the output", Block(4, 0x80, {'A', 0x80, 0x00, 0x00})},
        {"literals past the end", Block(2, 0x80, {'A', 'B', 'C'})},
        {"output not full", Block(9, 0x80, {'A', 'B', 'C', 0x80, 0x08, 0x02})},
        {"head cut short", Bytes{1, 0, 0}},
    };
    for (const Case& c : cases) {
        int64_t r = 0;
        // A block shorter than 4 bytes ("head cut short" has 3) has no size field to read, so size
        // 0 is used instead of reading past it.
        size_t size = c.block.size() >= 4 ? Load32(c.block.data()) : 0;
        // One spare byte in the buffer means a run that goes past size does not overrun the string
        // itself, and UnpackLz is still told only size.
        std::string out(size + 1, '\0');
        r = UnpackLz(c.block.data(), c.block.size(), reinterpret_cast<uint8_t*>(&out[0]), size);
        EXPECT_EQ(r, -1) << c.what;
    }
    // The output size must be the block's own.
    std::string big(9, '\0');
    // The same good block with an output of 9 bytes instead of its own 8 is refused.
    EXPECT_EQ(UnpackLz(good.data(), good.size(), reinterpret_cast<uint8_t*>(&big[0]), 9), -1);
    // With a null output and size 0, UnpackLz returns the unpacked size from the head (8) instead
    // of failing.
    EXPECT_EQ(UnpackLz(good.data(), good.size(), nullptr, 0), 8);
}

// Inputs: empty, one byte, a long run, a patterned text, pseudo-random noise, and that noise twice
// for a repeat 50000 bytes back. Each packed result must unpack to its input, and its head's
// unpacked size may not exceed MaxUnpackedSize for the packed length.
TEST(Unpack, PackerRoundTrips) {
    std::vector<std::string> inputs = {"", "a", std::string(100000, 'x'), Pattern(200000, 3)};
    std::string noise(50000, '\0');
    uint32_t v = 1;
    // Linear congruential noise; keeping bits 24 to 31 of each state gives bytes that pack poorly.
    for (char& c : noise) c = char((v = v * 1103515245 + 12345) >> 24);
    inputs.push_back(noise);
    inputs.push_back(noise + noise);  // a far repeat
    for (const std::string& in : inputs) {
        Bytes packed = PackLz(reinterpret_cast<const uint8_t*>(in.data()), in.size());
        EXPECT_EQ(Unpacked(packed), in) << in.size();
        EXPECT_LE(Load32(packed.data()), MaxUnpackedSize(packed.size()));
    }
}

// ---- archives through the stream table ----

class ArchiveTest : public ::testing::Test {
protected:
    // Routes the stream table through archives with the test key and the w58 extension.
    void SetUp() override { UseGameSettings(); }
    // Holds ArchiveLock while releasing idle archives, so that no archive opened by one test is
    // still open in the next.
    void TearDown() override {
        std::lock_guard<std::mutex> guard(ArchiveLock());
        ReleaseIdleArchives();
    }
    TempFolder dir{"plinoa-archive"};
};

// One file in each of three folders, each with its own Pattern seed and size, so that a member
// read from the wrong place gives wrong bytes.
PackNode GameMaterial() {
    return Folder("", {Folder("CG", {Folder("InterFace", {File("FieldBack.png", Pattern(5000, 1))}),
                                     Folder("BG", {File("Back.png", Pattern(3000, 2))})}),
                       Folder("Snd", {Folder("SE", {File("Move.wav", Pattern(800, 3))})})});
}

TEST_F(ArchiveTest, LookupPicksTheArchiveOfTheShallowestFolder) {
    WriteArchive("MATERIAL.w58", GameMaterial(), Options(5));
    TempFolder::Write("Material/CG/BG/x.png", "loose");  // under an archive: never read
    TempFolder::Write("Material/CG/BG/Back.png", "loose too");
    TempFolder::Write("OreBgm/OreBgm_1.ogg", "custom");  // no archive on the path
    TempFolder::Write("Materials/x.png", "other folder");
    struct Case {
        const char* path;
        std::string content;
    } cases[] = {
        {"Material/CG/InterFace/FieldBack.png", Pattern(5000, 1)},
        {"material\\cg\\INTERFACE/fieldback.PNG", Pattern(5000, 1)},
        {"./Material/Snd/../Snd/SE/Move.wav", Pattern(800, 3)},
        {"Material/CG/BG/Back.png", Pattern(3000, 2)},
        {"Material/CG/BG/x.png", "<none>"},
        {"Material/CG/BG", "<none>"},
        {"OreBgm/OreBgm_1.ogg", "custom"},
        {"Materials/x.png", "other folder"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadThroughTable(c.path), c.content) << c.path;
    // The file name itself is never tried as an archive: the archive reads as a loose file.
    EXPECT_EQ(ReadThroughTable("material.W58"), BuildArchive(GameMaterial(), Options(5)));

    // An absolute path from ConvertFullPath must still find the archive.
    char full[kFullPathSize];
    ASSERT_EQ(ConvertFullPath("Material/CG/BG/Back.png", full, nullptr), 0);
    EXPECT_EQ(ReadThroughTable(full), Pattern(3000, 2));
}

// Three code pages by six versions by packed or stored gives 36 archives, each read back by a
// mixed-case name, a plain name and an empty member.
TEST_F(ArchiveTest, EveryVersionPackedAndStoredInEachCodePage) {
    // 0x95 0x5C is one character in CP932; 0xB0 0xA1 one in code page 949.
    for (uint32_t codePage : {932u, 949u, 1252u}) {
        // The two bytes of each pair stay together as one character in their code page; their
        // second byte in CP932 is 0x5C, the ASCII backslash.
        std::string kanji = codePage == 949 ? "\xB0\xA1" : "\x95\x5C";
        PackNode root =
            Folder("", {Folder("Dir" + kanji, {File(kanji + "name.png", Pattern(4000, 5)), File("empty.bin", "")}),
                        File("top.txt", Pattern(1000, 6))});
        for (int version = 0; version <= 5; ++version) {
            for (bool store : {false, true}) {
                WriteArchive("MATERIAL.w58", root, Options(version, store, codePage));
                std::string label =
                    std::to_string(codePage) + " v" + std::to_string(version) + (store ? " stored" : " packed");
                // "dir" and "NAME" differ in case from the packed "Dir" and "name", so lookup must
                // fold ASCII letters while the two-byte character has to match as packed.
                EXPECT_EQ(ReadThroughTable(("Material/dir" + kanji + "/" + kanji + "NAME.png").c_str()),
                          Pattern(4000, 5))
                    << label;
                EXPECT_EQ(ReadThroughTable("Material/TOP.txt"), Pattern(1000, 6)) << label;
                EXPECT_EQ(ReadThroughTable(("Material/Dir" + kanji + "/empty.bin").c_str()), "") << label;
                std::lock_guard<std::mutex> guard(ArchiveLock());
                ReleaseIdleArchives();  // the next archive replaces this file
            }
        }
    }
}

// MakeSearchName upper-cases a component up to the first separator, with the code page type
// choosing which bytes start a two-byte character. The trail byte of such a character is neither
// upper-cased nor taken as a separator. The name is padded with zero bytes to whole 4-byte words.
// parity is the sum of the name's bytes.
TEST_F(ArchiveTest, SearchNamesFollowTheArchiveCodePage) {
    C_Archive a;
    SearchName n;
    struct Case {
        int type;
        const char* component;
        std::string name;
        uint16_t words;
    } cases[] = {
        // clang-format off
        {CODE_PAGE_SHIFT_JIS, "ab\\c", "AB", 1},
        {CODE_PAGE_SHIFT_JIS, "\x95\x5Cz", "\x95\x5CZ", 1},
        {CODE_PAGE_SHIFT_JIS, "\xC7z", "\xC7Z", 1},        // not a lead byte in CP932
        {CODE_PAGE_KOREAN, "\xC7z", "\xC7z", 1},           // every byte from 0x80 leads in 949
        {CODE_PAGE_OTHER, "abcd", "ABCD", 2},              // four bytes: four zero bytes follow
        {CODE_PAGE_SHIFT_JIS, "ab\x81", "AB\x81", 1},      // a lead byte before the end stays alone
        // clang-format on
    };
    for (const Case& c : cases) {
        a.codePageType = c.type;
        size_t consumed = 0;
        // Only codePageType is set on the otherwise default C_Archive, so only the type chooses
        // how the bytes are split.
        ASSERT_EQ(MakeSearchName(c.component, &n, a, &consumed), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(n.name)), c.name) << c.component;
        EXPECT_EQ(n.wordCount, c.words) << c.component;
        uint16_t parity = 0;
        // parity is the 16-bit sum of the name's bytes. For example, "AB" gives 65 + 66 = 131.
        for (unsigned char ch : c.name) parity = uint16_t(parity + ch);
        EXPECT_EQ(n.parity, parity);
        // Padding check: "AB" has one word, so bytes 2 and 3 must be zero. "ABCD" has two words,
        // so bytes 4 to 7 must be zero.
        for (size_t i = c.name.size(); i < size_t(n.wordCount) * 4; ++i) EXPECT_EQ(n.name[i], 0);
    }
    // A 1024-byte component is refused with -1, not cut short.
    EXPECT_EQ(MakeSearchName(std::string(1024, 'a').c_str(), &n, a, nullptr), -1);
}

// FindArchiveFile only returns file entries. "CG\\BG" is a folder and is not found. Forward
// slashes and backslashes both separate components, and lookup ignores case. As the cases show,
// "a\\B\\C" yields the file A, and "CG\\\\X.PNG" yields the root's X.PNG.
TEST_F(ArchiveTest, MemberLookupInsideTheArchive) {
    WriteArchive("MATERIAL.w58",
                 Folder("", {File("A", "file a"), Folder("CG", {Folder("BG", {File("y", "yy")})}),
                             File("X.PNG", "root x"), File("abcd", "four")}),
                 Options(5));
    C_Archive a;
    ASSERT_EQ(OpenArchiveFile(&a, "MATERIAL.w58", kTestKey), 0);
    struct Case {
        const char* member;
        bool found;
        uint32_t size;
    } cases[] = {
        {"A", true, 6},         {"a\\B\\C", true, 6},      {"CG\\BG", false, 0},
        {"CG\\BG\\", false, 0}, {"CG\\\\X.PNG", true, 6},  {"CG/BG/Y", true, 2},
        {"ABCD", true, 4},      {"CG\\nothing", false, 0}, {"nothing", false, 0},
    };
    // Each lookup, found or not, must leave currentDirectory at the root (0).
    for (const Case& c : cases) {
        ArchiveFileEntry e{};
        EXPECT_EQ(FindArchiveFile(c.member, &a, &e), c.found) << c.member;
        if (c.found) {
            EXPECT_EQ(e.dataSize, c.size) << c.member;
        }
        // The found size is checked with EXPECT, so a wrong size is reported and the loop goes on
        // to the next case.
        EXPECT_EQ(a.currentDirectory, 0u) << c.member;
    }
    // Changing into CG and back succeeds, but ".." at the root fails. A failed change with a
    // missing component leaves the current folder at the root.
    EXPECT_EQ(ChangeArchiveDir(&a, "CG", 0, nullptr), 0);
    EXPECT_EQ(ChangeArchiveDir(&a, "..", 0, nullptr), 0);
    EXPECT_EQ(ChangeArchiveDir(&a, "..", 0, nullptr), -1);  // at the root
    EXPECT_EQ(ChangeArchiveDir(&a, "CG\\nope", 1, nullptr), -1);
    EXPECT_EQ(a.currentDirectory, 0u);
    CloseArchive(&a);
}

// Covers three keys for the same content: the fallback key, a different key string and no key
// string. It also checks that a version 6 header is refused.
TEST_F(ArchiveTest, KeysFallbackAndRefusedArchives) {
    PackNode root = Folder("", {File("m.txt", "from the archive")});
    TempFolder::Write("Material/m.txt", "loose");
    PackOptions fallback = Options(5);
    // The packer uses the fallback key, and the reader, still set to kTestKey, reads it anyway.
    fallback.fallbackKey = true;
    WriteArchive("MATERIAL.w58", root, fallback);
    EXPECT_EQ(ReadThroughTable("Material/m.txt"), "from the archive");
    {
        // Releases the open archive so that the rewritten file is opened anew, not served from the
        // table.
        std::lock_guard<std::mutex> guard(ArchiveLock());
        ReleaseIdleArchives();
    }
    // Another key string: the archive does not open and the walk goes on.
    PackOptions other = Options(5);
    other.keyString = "another";
    WriteArchive("MATERIAL.w58", root, other);
    EXPECT_EQ(ReadThroughTable("Material/m.txt"), "loose");
    // No key string on either side: the fill byte key.
    PackOptions none = Options(3);
    none.keyString = nullptr;
    WriteArchive("MATERIAL.w58", root, none);
    // The reader's key is cleared to match the packer's, then restored at once so later steps use
    // kTestKey again.
    SetArchiveKey(nullptr);
    EXPECT_EQ(ReadThroughTable("Material/m.txt"), "from the archive");
    SetArchiveKey(kTestKey);
    {
        std::lock_guard<std::mutex> guard(ArchiveLock());
        ReleaseIdleArchives();
    }
    // Version 6 is refused.
    PlainV5 v6(BuildArchive(root, Options(5)));
    Store16(v6.U(2), 6);
    TempFolder::Write("MATERIAL.w58", v6.Scrambled());
    EXPECT_EQ(ReadThroughTable("Material/m.txt"), "loose");
    // The refused archive must not stay in the archive table.
    EXPECT_EQ(ArchiveCount(), 0);
}

// dataGap moves the member data 7 bytes further into the file. In version 5, the stored bytes must
// stay identical at the moved offset, so the keystream position of member data does not follow the
// file offset. In version 4 they must differ.
TEST_F(ArchiveTest, KeystreamPositionsPerVersion) {
    PackNode root = Folder("", {File("a.bin", Pattern(300, 1)), File("b.bin", Pattern(500, 2))});
    for (int version : {4, 5}) {
        for (bool store : {true, false}) {
            PackOptions near = Options(version, store), moved = Options(version, store);
            moved.dataGap = 7;
            std::string a = BuildArchive(root, near), b = BuildArchive(root, moved);
            // The stored bytes of the members are the same when version 5 moves them.
            size_t dataA = HeaderSize(version), dataB = dataA + 7;
            size_t length = a.size() - dataA - (a.size() - dataA - 0) + 200;
            bool same = a.compare(dataA, length, b, dataB, length) == 0;
            EXPECT_EQ(same, version == 5) << version << store;
            TempFolder::Write("MATERIAL.w58", b);
            // Both versions must still read the moved member correctly.
            EXPECT_EQ(ReadThroughTable("Material/b.bin"), Pattern(500, 2)) << version << store;
            std::lock_guard<std::mutex> guard(ArchiveLock());
            ReleaseIdleArchives();
        }
    }
}

// The same three members are read first from a stored archive (store = true) and then from a
// packed one, so seek, tell and end-of-file behave alike for both.
TEST_F(ArchiveTest, MemberReadSeekTellAndEnd) {
    WriteArchive("MATERIAL.w58",
                 Folder("", {File("ten", "0123456789"), File("hundred", Pattern(100, 4)), File("zero", "")}),
                 Options(5, true));
    for (bool packed : {false, true}) {
        // Releases the stored archive before overwriting MATERIAL.w58, so the packed one is opened
        // fresh.
        if (packed) {
            {
                std::lock_guard<std::mutex> guard(ArchiveLock());
                ReleaseIdleArchives();
            }
            // Repeated content so that every member is stored packed.
            WriteArchive("MATERIAL.w58",
                         Folder("", {File("ten", "0123456789"), File("hundred", Pattern(100, 4)), File("zero", "")}),
                         Options(5));
        }
        StreamHandle s = StreamOpen("Material/ten", 0, 1, 0);
        ASSERT_NE(s, 0);
        char buf[16] = {};
        // Asks for 3 elements of 4 bytes: all 10 bytes are copied, but only 2 whole elements are
        // counted.
        EXPECT_EQ(StreamRead(buf, 4, 3, s), 2u);  // all 10 bytes copied, 2 whole elements
        EXPECT_EQ(std::string(buf, 10), "0123456789");
        // End-of-file is not yet set, because the read above did not try past the end.
        EXPECT_EQ(StreamEof(s), 0);
        EXPECT_EQ(StreamRead(buf, 4, 1, s), 0u);
        EXPECT_EQ(StreamEof(s), -1);
        // Origin 2 counts from the end, so -2 puts the position at 8. The seek also clears
        // end-of-file.
        EXPECT_EQ(StreamSeek(s, -2, 2), 0);
        EXPECT_EQ(StreamEof(s), 0);
        memset(buf, 0, sizeof buf);
        EXPECT_EQ(StreamRead(buf, 4, 1, s), 0u);  // the 2 bytes arrive but make no element
        EXPECT_EQ(std::string(buf, 2), "89");
        EXPECT_EQ(StreamRead(buf, 4, 1, s), 0u);
        EXPECT_EQ(StreamEof(s), -1);
        // A zero element size returns 0. So does an element size whose product with the count
        // overflows.
        EXPECT_EQ(StreamRead(buf, 0, 4, s), 0u);
        EXPECT_EQ(StreamRead(buf, SIZE_MAX / 2, 4, s), 0u);
        StreamClose(s);

        s = StreamOpen("Material/hundred", 0, 1, 0);
        ASSERT_NE(s, 0);
        struct Seek {
            int32_t offset;
            int origin;
            int32_t position;
        } seeks[] = {{-1, 2, 99}, {5, 2, 100}, {-500, 1, 0}, {40, 0, 40}, {3, 9, 3}, {INT32_MAX, 1, 100}};
        for (const Seek& k : seeks) {
            EXPECT_EQ(StreamSeek(s, k.offset, k.origin), 0);
            EXPECT_EQ(StreamTell(s), k.position) << k.offset << " " << k.origin;
        }
        ASSERT_EQ(StreamSeek(s, 60, 0), 0);
        char part[50];
        // From position 60 only 40 of the 50 requested bytes remain.
        EXPECT_EQ(StreamRead(part, 1, 50, s), 40u);
        EXPECT_EQ(std::string(part, 40), Pattern(100, 4).substr(60));
        StreamClose(s);

        s = StreamOpen("Material/zero", 0, 1, 0);
        ASSERT_NE(s, 0);
        // Even an empty member reports end-of-file only after a read tries past it, and a seek
        // clears it again.
        EXPECT_EQ(StreamRead(buf, 1, 1, s), 0u);
        EXPECT_EQ(StreamEof(s), -1);
        EXPECT_EQ(StreamSeek(s, 0, 0), 0);
        EXPECT_EQ(StreamEof(s), 0);
        EXPECT_EQ(StreamIdleCheck(s), 1);
        StreamClose(s);
    }
}

// Covers handle numbering, reference counting on the archive, and how the routed calls treat
// handles they did not issue.
TEST_F(ArchiveTest, HandlesAndReferences) {
    WriteArchive("MATERIAL.w58", Folder("", {File("a", "A"), File("b", "B")}), Options(5));
    TempFolder::Write("loose.txt", "L");
    StreamHandle h0 = StreamOpen("Material/a", 0, 1, 0);
    // Member and loose-file streams share one handle numbering: 0xF0000000 plus the lowest free
    // entry, so the three opens get entries 0, 1 and 2.
    EXPECT_EQ(uintptr_t(h0), 0xF0000000u);
    StreamHandle h1 = StreamOpen("loose.txt", 0, 1, 0);
    EXPECT_EQ(uintptr_t(h1), 0xF0000001u);
    StreamHandle h2 = StreamOpen("Material/b", 0, 1, 0);
    EXPECT_EQ(uintptr_t(h2), 0xF0000002u);
    int index;
    {
        std::lock_guard<std::mutex> guard(ArchiveLock());
        // The member path comes back upper-cased ("A" for "a").
        std::optional<ArchiveMatch> match = FindArchiveForPath("Material/a");
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->memberPath, "A");
        index = match->index;
        // After the lookup's reference is given back, only the two open member streams (a and b)
        // hold references.
        ReleaseArchive(index);
        EXPECT_EQ(ArchiveRefCount(index), 2);
    }
    EXPECT_EQ(StreamClose(h0), 0);
    // Closing the same handle twice fails the second time.
    EXPECT_EQ(StreamClose(h0), -1);
    EXPECT_EQ(StreamOpen("Material/a", 0, 1, 0), h0);  // lowest free entry again
    EXPECT_EQ(StreamOpen("Material/missing", 0, 1, 0), 0);
    // The failed open took a reference on the archive and gave it back.
    EXPECT_EQ(ArchiveRefCount(index), 2);  // the failed open gave its reference back
    for (StreamHandle h : {h0, h1, h2}) EXPECT_EQ(StreamClose(h), 0);
    EXPECT_EQ(ArchiveRefCount(index), 0);
    // With no references left, the archive stays in the table until idle archives are released.
    EXPECT_EQ(ArchiveCount(), 1);  // stays open without references

    char buf[4];
    // Null, a value outside the numbering, an entry far past the opened ones, another high nibble,
    // and an unused entry: every routed call on any of them returns -1, or 0 for reads.
    for (uintptr_t bad : {uintptr_t(0), uintptr_t(0x12345), uintptr_t(0xF0000000u | 40000), uintptr_t(0xE0000000u),
                          uintptr_t(0xF0000005u)}) {
        StreamHandle h = StreamHandle(bad);
        EXPECT_EQ(RoutedClose(h), -1);
        EXPECT_EQ(RoutedTell(h), -1);
        EXPECT_EQ(RoutedSeek(h, 0, 0), -1);
        EXPECT_EQ(RoutedEof(h), -1);
        EXPECT_EQ(RoutedIdleCheck(h), -1);
        EXPECT_EQ(RoutedRead(buf, 1, 4, h), 0u);
    }
}

// After Materials/a is served from MATERIALS.w58, Material/a must still come from MATERIAL.w58. So
// a cached folder only matches when a separator follows its name, in either order.
TEST_F(ArchiveTest, CacheNeedsASeparatorAfterThePrefix) {
    WriteArchive("MATERIAL.w58", Folder("", {File("a", "A")}), Options(5));
    WriteArchive("MATERIALS.w58", Folder("", {File("a", "S")}), Options(5));
    EXPECT_EQ(ReadThroughTable("Material/a"), "A");
    EXPECT_EQ(ReadThroughTable("Materials/a"), "S");
    EXPECT_EQ(ReadThroughTable("Material/a"), "A");
}

// A game folder whose archive path is exactly the limit of 255 characters, or
// one past it; the members' full paths pass the limit either way.
TEST_F(ArchiveTest, LongFoldersFindTheArchivesThatFitAndReadLooseFilesPastThem) {
    // Folders and file names count one byte per character here.
    const size_t here = 2 + dir.Root().size();  // "Z:" and the fixture's plain ASCII folder
    struct Case {
        size_t archivePathLength;
        bool archive, loose;
        std::string content;
    } cases[] = {
        // clang-format off
        {255, true, true, Pattern(3000, 2)},
        {255, true, false, Pattern(3000, 2)},
        {256, true, true, "loose"},
        {256, true, false, "<none>"},
        {256, false, true, "loose"},
        // clang-format on
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.archivePathLength) + (c.archive ? " archive" : "") + (c.loose ? " loose" : ""));
        // "<folder>\<name>\MATERIAL.w58"; a name of its own per case, so no archive is met twice.
        std::string name = std::to_string(n++);
        // Chosen so that here + 1 + name + strlen("\\MATERIAL.w58") (13) equals archivePathLength.
        // For example, with here = 40 and archivePathLength = 255, the name is 201 characters.
        name += std::string(c.archivePathLength - here - 1 - strlen("\\MATERIAL.w58") - name.size(), 'g');
        TempFolder::MakeDirs(name);
        ASSERT_EQ(chdir(name.c_str()), 0);
        if (c.archive) WriteArchive("MATERIAL.w58", GameMaterial(), Options(5));
        if (c.loose) TempFolder::Write("Material/CG/BG/Back.png", "loose");
        EXPECT_EQ(ReadThroughTable("Material/CG/BG/Back.png"), c.content);
        EXPECT_EQ(ReadThroughTable("./Material/CG/BG/Back.png"), c.content) << "twice, through the cache";
        // Returns to the fixture root, so the next case's relative folder is made there.
        ASSERT_EQ(chdir(dir.Root().c_str()), 0);
    }
}

// Holds ArchiveLock for the whole test while calling the acquire and release functions directly.
TEST_F(ArchiveTest, FullTableReleasesIdleArchives) {
    std::lock_guard<std::mutex> guard(ArchiveLock());
    ReleaseIdleArchives();
    std::string bytes = BuildArchive(Folder("", {File("a", "A")}), Options(5));
    TempFolder::Write("keep.w58", bytes);
    // keep.w58 keeps one reference through the loop, so it never counts as idle.
    int kept = AcquireArchive(-1, "keep.w58");
    ASSERT_GE(kept, 0);
    for (int i = 0; i < MAX_ARCHIVES; ++i) {
        std::string name = "a" + std::to_string(i) + ".w58";
        TempFolder::Write(name, bytes);
        int index = AcquireArchive(-1, name.c_str());
        ASSERT_GE(index, 0) << i;
        if (i < MAX_ARCHIVES - 1) {
            ReleaseArchive(index);
            // keep plus the i + 1 released archives stay in the table. For example, i = 0 gives a
            // count of 2.
            EXPECT_EQ(ArchiveCount(), i + 2);
        } else {
            // The last acquire finds the table full (keep plus MAX_ARCHIVES - 1 idle archives). It
            // releases every idle one, leaving keep and the new archive.
            EXPECT_EQ(ArchiveCount(), 2);  // every archive without references went
            ReleaseArchive(index);
        }
    }
    // Acquiring with a known index returns that index and adds a reference, so two releases bring
    // the count back to 0.
    EXPECT_EQ(AcquireArchive(kept, "keep.w58"), kept);
    ReleaseArchive(kept);
    ReleaseArchive(kept);
    EXPECT_EQ(ArchiveRefCount(kept), 0);
}

TEST_F(ArchiveTest, DamagedArchivesNeverOpenWhatTheyCannotHold) {
    PackNode root = Folder("", {File("m.bin", Pattern(2000, 1)), File("s.bin", "stored bytes")});
    PackOptions o = Options(5);
    std::string good = BuildArchive(root, o);
    // Unscrambles a copy of the good archive, applies one corruption to the plain bytes and
    // scrambles it again.
    auto patch = [&](void (*f)(PlainV5&)) {
        PlainV5 p(good);
        f(p);
        return p.Scrambled();
    };
    // Entry 0 is m.bin (packed), entry 1 s.bin (stored: packing would not help).
    // What each corruption leaves readable: "loose" when the archive no longer
    // opens (the walk goes on), "<none>" for a member that no longer opens.
    const std::string m = Pattern(2000, 1), s = "stored bytes", none = "<none>", loose = "loose";
    struct Case {
        const char* what;
        std::string bytes;
        std::string mContent, sContent;
    } cases[] = {
        {"intact", good, m, s},
        {"truncated header", good.substr(0, 20), loose, none},
        {"table block cut off", good.substr(0, good.size() - 3), loose, none},
        {"table size past the file", patch([](PlainV5& p) { Store32(p.U(4), 0xFFFFFFF0u); }), loose, none},
        {"table offset past the file", patch([](PlainV5& p) { Store32(p.U(12), 0xFFFFFFF0u); }), loose, none},
        {"directory table outside the block", patch([](PlainV5& p) { Store32(p.U(20), p.tableSize - 8); }), loose,
         none},
        {"root entry count past the block", patch([](PlainV5& p) { Store32(p.Table(p.DirTable() + 8), 0x40000000u); }),
         loose, none},
        {"root entries past the block", patch([](PlainV5& p) { Store32(p.Table(p.DirTable() + 12), 0xFFFFFF00u); }),
         loose, none},
        {"name offsets past the block", patch([](PlainV5& p) {
             // The name offsets of entries 0 and 1, given an entry size of 44 bytes (entry 1
             // starts at +44).
             Store32(p.Table(p.FileTable()), 0xFFFFFFFFu);
             Store32(p.Table(p.FileTable() + 44), 0xFFFFFFF0u);
         }),
         none, none},
        {"names without terminator", patch([](PlainV5& p) {
             // Replaces every zero byte at offsets 3, 7, 11 and so on before the file table, so
             // the names there lose their terminators.
             for (uint32_t i = 3; i < p.FileTable(); i += 4)
                 if (*p.Table(i) == 0) *p.Table(i) = 'X';
         }),
         none, none},
        {"packed size disagrees", patch([](PlainV5& p) { Store32(p.Table(p.FileTable() + 40), 50); }), none, s},
        {"data size beyond what the block makes",
         patch([](PlainV5& p) { Store32(p.Table(p.FileTable() + 36), 0x7FFFFFFF); }), none, s},
        {"data size above 2 GiB", patch([](PlainV5& p) { Store32(p.Table(p.FileTable() + 36), 0x90000000u); }), none,
         s},
        {"stored member past the end of the file",
         patch([](PlainV5& p) { Store32(p.Table(p.FileTable() + 44 + 36), 0x100000); }), m, none},
        {"data offsets past the file", patch([](PlainV5& p) {
             // Field +32 of each entry: sets the data offsets of both members far past the file.
             Store32(p.Table(p.FileTable() + 32), 0xFFFFFF00u);
             Store32(p.Table(p.FileTable() + 44 + 32), 0xFFFFFF00u);
         }),
         none, none},
    };
    for (const Case& c : cases) {
        TempFolder::Write("MATERIAL.w58", c.bytes);
        TempFolder::Write("Material/m.bin", "loose");
        C_Archive a;
        // OpenArchiveFile must succeed exactly when m.bin does not fall back to the loose file.
        EXPECT_EQ(OpenArchiveFile(&a, "MATERIAL.w58", kTestKey) == 0, c.mContent != loose) << c.what;
        CloseArchive(&a);
        EXPECT_EQ(ReadThroughTable("Material/m.bin"), c.mContent) << c.what;
        EXPECT_EQ(ReadThroughTable("Material/s.bin"), c.sContent) << c.what;
        std::lock_guard<std::mutex> guard(ArchiveLock());
        ReleaseIdleArchives();
    }
}

// Find handles over archive folders compare names without regard to case and list entries in
// archive order, with "." and ".." first for "*".
TEST_F(ArchiveTest, FindsListArchiveFolders) {
    WriteArchive("MATERIAL.w58",
                 Folder("", {Folder("CG", {File("One.png", "1"), File("two.PNG", "22"), File("c.wav", "3")})}),
                 Options(5));
    FileInfo info;
    FindHandle f = RoutedFindFirst("Material/CG/*.png", &info);
    ASSERT_NE(f, -1);
    std::vector<std::string> names;
    // Folders get a trailing "/", so a folder matching "*.png" would show up in names.
    do names.push_back(info.name + std::string(info.isDirectory ? "/" : ""));
    while (RoutedFindNext(f, &info) == 0);
    EXPECT_EQ(names, (std::vector<std::string>{"One.png", "two.PNG"}));
    EXPECT_EQ(RoutedFindClose(f), 0);
    f = RoutedFindFirst("Material/CG/*", &info);
    ASSERT_NE(f, -1);
    EXPECT_STREQ(info.name, ".");
    ASSERT_EQ(RoutedFindNext(f, &info), 0);
    EXPECT_STREQ(info.name, "..");
    RoutedFindClose(f);
    // A pattern that matches nothing and a folder missing from the archive both give -1.
    EXPECT_EQ(RoutedFindFirst("Material/CG/*.ogg", &info), -1);
    EXPECT_EQ(RoutedFindFirst("Material/XX/*", &info), -1);

    struct Wild {
        const char* name;
        const char* pattern;
        int result;
    } wild[] = {{"ABC.PNG", "*.PNG", 0},  {"ABC.PNG", "A?C.*", 0}, {"ABC.PNG", "*", 0},
                {"ABC", "ABCD", -1},      {"ABAB.X", "*B.X", -1},  // no second try at a later occurrence
                {"\x95\x5C.X", "?.X", 0}, {"ABC", "A**C", 0}};
    // In Shift-JIS, "?" matches the two-byte "\x95\x5C" as one character, and runs of "*" act as
    // one.
    for (const Wild& w : wild) EXPECT_EQ(MatchWildcard(w.name, w.pattern, CODE_PAGE_SHIFT_JIS), w.result) << w.pattern;
}

// A FIFO, a folder or a device under a file's or an archive's name is a file
// that cannot be opened: nothing waits on it, a loose file is missing and an
// archive is no archive, so the walk goes on to the loose files.
TEST_F(ArchiveTest, ThingsThatAreNotFilesCountAsMissing) {
    TempFolder::Write("Material/CG/m.png", "loose member");
    // OreBgm is made as an empty folder, so the first place has a parent folder but no archive
    // over it.
    TempFolder::MakeDirs("OreBgm");
    struct Thing {
        const char* what;
        int (*make)(const char* path);
    } const things[] = {
        {"a FIFO", [](const char* p) { return mkfifo(p, 0666); }},
        {"a folder", [](const char* p) { return mkdir(p, 0755); }},
        {"a link to a device", [](const char* p) { return symlink("/dev/zero", p); }},
    };
    struct Place {
        const char* host;  // where the thing stands
        const char* path;  // what is then opened through the table
        const char* content;
    } const places[] = {
        {"OreBgm/OreBgm_1.ogg", "OreBgm/OreBgm_1.ogg", "<none>"},
        {"Material/CG/m_a.png", "Material/CG/m_a.png", "<none>"},
        {"MATERIAL.w58", "Material/CG/m.png", "loose member"},
    };
    for (const Thing& t : things)
        for (const Place& p : places) {
            SCOPED_TRACE(std::string(t.what) + " at " + p.host);
            ASSERT_EQ(t.make(p.host), 0);
            // Runs the open under child::Run, which reports a timeout as well as the return code.
            // An open that blocks on a FIFO shows as TimedOut. Code 2 means the thing itself
            // opened as a file, and 3 that the routed read gave the wrong content.
            const child::Result r = child::Run([&] {
                if (DiskOpen(p.host, 0, 1, 0) != 0) return 2;
                return ReadThroughTable(p.path) == p.content ? 0 : 3;
            });
            EXPECT_FALSE(r.TimedOut()) << "the open waited on it";
            EXPECT_EQ(r.code, 0);
            // Removes the thing so the next kind can be made at the same place.
            ASSERT_EQ(system(("rm -rf '" + std::string(p.host) + "'").c_str()), 0);
        }
}

}  // namespace
