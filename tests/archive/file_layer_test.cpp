#include "archive/ArchiveSettings.h"
#include "archive/FileLayer.h"
#include "archive/HostPath.h"
#include "archive/Stream.h"

#include "tests/support/Child.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Host names of the fixture; "表" ends in the byte 0x5C in CP932.
const char kKanjiHost[] = "\xe8\xa1\xa8";  // 表 in UTF-8

TEST(HostPath, ResolvesCaseSeparatorsAndTrailBytes) {
    TempFolder dir("plinoa-archive");
    TempFolder::Write("SaveData/HiScore.dat", "x");
    TempFolder::Write("Material/CG/InterFace/FieldBack.png", "x");
    TempFolder::Write(std::string(kKanjiHost) + "/a.txt", "x");
    struct Case {
        const char* game;
        std::string host;
    } cases[] = {
        {"SaveData/HiScore.dat", "SaveData/HiScore.dat"},
        {"Savedata/HiScore.dat", "SaveData/HiScore.dat"},
        {"saveData\\hiscore.DAT", "SaveData/HiScore.dat"},
        {"Material/CG/Interface/FieldBack.png", "Material/CG/InterFace/FieldBack.png"},
        {"MATERIAL\\CG\\INTERFACE\\FIELDBACK.PNG", "Material/CG/InterFace/FieldBack.png"},
        {"Material//CG/./InterFace/FieldBack.png", "Material/CG/./InterFace/FieldBack.png"},
        // Missing parts stay as spelt, so the result also names a file to create.
        {"SAVEDATA/New.dat", "SaveData/New.dat"},
        {"Nothing/Here.dat", "Nothing/Here.dat"},
        // 0x5C after a lead byte is part of the character, not a separator.
        {"表\\A.TXT", std::string(kKanjiHost) + "/a.txt"},
        {"表/a.txt", std::string(kKanjiHost) + "/a.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToHostPath(c.game), c.host) << c.game;

    std::string cwd = dir.Root();
    EXPECT_EQ(ToHostPath(("Z:" + cwd + "/SAVEDATA/hiscore.dat").c_str()), cwd + "/SaveData/HiScore.dat");
    EXPECT_EQ(ToHostPath("Z:\\"), "/");
    EXPECT_EQ(ToHostPath("\\tmp"), "/tmp");
    EXPECT_EQ(ToHostPath(nullptr), "");
    // A lead byte at the very end does not swallow the terminator.
    EXPECT_EQ(ToHostPath("a\x81"), "a\x81");
}

TEST(HostPath, FileLayerFormOfHostPaths) {
    EXPECT_EQ(FromHostPath("/home/x"), "Z:\\home\\x");
    EXPECT_EQ(FromHostPath("/"), "Z:\\");
    EXPECT_EQ(FromHostPath("rel/a"), "rel\\a");
    EXPECT_EQ(FromHostPath(std::string("/") + kKanjiHost), "Z:\\表");
    EXPECT_EQ(ToHostPath(FromHostPath("/usr/lib").c_str()), "/usr/lib");
}

// Host names with no exact CP932 form, bytes that are not UTF-8, a "\\" or a
// "¥" (CP932 0x5C) inside a name, and the host's own characters of the
// user-defined area, which the first stand-in codes would read as.
TEST(HostPath, FoldersWithoutAnExactFormComeBackAsTheyAre) {
    TempFolder dir("plinoa-archive");
    const std::string names[] = {u8"Téléchargements", u8"Música — 2024〜", u8"a−b", "caf\xe9",
                                 "\xff\xc3",          "back\\slash",       u8"¥",   u8"\uE03F",
                                 u8"\uE040",          u8"\uE000"};
    for (const std::string& name : names) TempFolder::Write(name + "/own.txt", name);
    std::string base = "Z:" + dir.Root();  // the fixture's folder is plain ASCII
    std::replace(base.begin(), base.end(), '/', '\\');
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string host = dir.Root() + "/" + name;
        const std::string layer = FromHostPath(host);
        ASSERT_EQ(layer.compare(0, base.size() + 1, base + "\\"), 0);
        // The name is one whole component: ".." steps over all of it.
        char full[kFullPathSize];
        ASSERT_EQ(ConvertFullPath("../x", full, layer.c_str()), 0);
        EXPECT_EQ(std::string(full), base + "\\x");
        EXPECT_EQ(ToHostPath(layer.c_str()), host);
        // Upper-cased as the archive lookup does, it still reaches the folder's own file.
        ASSERT_EQ(BuildFullPath("OWN.TXT", full, sizeof full, layer.c_str(), true), 0);
        StreamHandle s = DiskOpen(full, 0, 1, 0);
        ASSERT_NE(s, 0);
        std::string got(64, '\0');
        got.resize(DiskRead(&got[0], 1, got.size(), s));
        EXPECT_EQ(got, name);
        DiskClose(s);
    }
}

// Who owns an entry of the case-twin fixtures: the user who looks it up (nobody
// where the test is the superuser), another user, or the superuser.
enum class Owner { PLAYER, OTHER, ROOT };

uid_t UidOf(Owner o) {
    if (o == Owner::ROOT) return 0;
    if (o == Owner::OTHER) return 4242;
    return getuid() == 0 ? uid_t(child::kNobody) : getuid();
}

// What the disk set reads of the file at path, up to 64 bytes.
std::string DiskReadOf(const std::string& path) {
    std::string got(64, '\0');
    const StreamHandle s = DiskOpen(path.c_str(), 0, 1, 0);
    got.resize(s ? DiskRead(&got[0], 1, got.size(), s) : 0);
    if (s) DiskClose(s);
    return got;
}

// What look gives for each path, one line each, looked up by the player in a
// child (nobody where the test is the superuser); what the child wrote, and
// why, is reported where it did not end well.
std::vector<std::string> AsThePlayer(const std::vector<std::string>& paths,
                                     const std::function<std::string(const std::string&)>& look) {
    const child::Result r = child::Run(
        [&] {
            std::string out;
            for (const std::string& p : paths) out += look(p) + "\n";
            return write(2, out.data(), out.size()) == ssize_t(out.size()) ? 0 : 1;
        },
        true);
    EXPECT_EQ(r.code, 0) << r.errors;
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = r.errors.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.errors.substr(at, end - at));
    return lines;
}

// Entries that match one name but for letter case: the player's own and the
// superuser's win over another user's, then byte order, whatever spelling the
// game uses; what lies below is looked up in the winner. Each folder holds a
// HiScore.dat, so every spelling below exists as spelt.
TEST(HostPath, CaseTwinsResolveByOwnerThenByteOrder) {
    TempFolder dir("plinoa-archive");
    struct Entry {
        const char* name;
        Owner owner;
        const char* linkTo;  // a link to this folder instead of a folder
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        const char* chosen;
    } cases[] = {
        {"another user's exact spelling beside the player's folder",
         {{"SaveData", Owner::PLAYER, nullptr}, {"saveData", Owner::OTHER, nullptr}},
         "SaveData"},
        {"another user's three spellings beside the superuser's folder",
         {{"saveData", Owner::OTHER, nullptr},
          {"savedata", Owner::OTHER, nullptr},
          {"SAVEDATA", Owner::OTHER, nullptr},
          {"SaveData", Owner::ROOT, nullptr}},
         "SaveData"},
        {"the player's and the superuser's: byte order",
         {{"saveData", Owner::PLAYER, nullptr}, {"SaveData", Owner::ROOT, nullptr}},
         "SaveData"},
        {"two of the player's own: byte order",
         {{"savedata", Owner::PLAYER, nullptr},
          {"SaveDatA", Owner::PLAYER, nullptr},
          {"SaveData", Owner::OTHER, nullptr}},
         "SaveDatA"},
        {"the player's own: byte order",
         {{"saveData", Owner::PLAYER, nullptr},
          {"SaveData", Owner::PLAYER, nullptr},
          {"savedata", Owner::PLAYER, nullptr}},
         "SaveData"},
        {"only another user's: used", {{"saveData", Owner::OTHER, nullptr}}, "saveData"},
        {"only other users': byte order",
         {{"savedata", Owner::OTHER, nullptr}, {"SAVEDATA", Owner::OTHER, nullptr}},
         "SAVEDATA"},
        // The entry's own owner counts, not that of what it points to.
        {"another user's link to the player's folder",
         {{"Mine", Owner::PLAYER, nullptr}, {"SAVEDATA", Owner::OTHER, "Mine"}, {"savedata", Owner::PLAYER, nullptr}},
         "savedata"},
    };
    const bool superuser = getuid() == 0;
    const auto own = [&](const std::string& path, Owner o) {
        return !superuser || lchown(path.c_str(), UidOf(o), 0) == 0;
    };
    std::vector<std::string> paths, expected;
    std::vector<const char*> whats;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        const std::string folder = "Case" + std::to_string(i);
        bool needsOthers = false;
        for (const Entry& e : c.entries) needsOthers = needsOthers || e.owner != Owner::PLAYER;
        if (needsOthers && !superuser) continue;
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        for (const Entry& e : c.entries) {
            const std::string path = folder + "/" + e.name;
            if (e.linkTo) {
                ASSERT_EQ(symlink(e.linkTo, path.c_str()), 0);
            } else {
                ASSERT_TRUE(TempFolder::Write(path + "/HiScore.dat", e.name));
                ASSERT_TRUE(own(path + "/HiScore.dat", e.owner));
            }
            ASSERT_TRUE(own(path, e.owner)) << path;
        }
        const std::string chosen = folder + "/" + c.chosen;
        for (const char* spelling : {"SaveData", "saveData", "Savedata", "SAVEDATA"}) {
            paths.push_back(folder + "/" + spelling + "/HiScore.dat");
            expected.push_back(chosen + "/HiScore.dat");
        }
        paths.push_back(folder + "\\.\\savedata\\..\\SAVEDATA\\hiscore.DAT");
        expected.push_back(folder + "/./" + c.chosen + "/../" + c.chosen + "/HiScore.dat");
        paths.push_back(folder + "/SAVEDATA/New/Key.dat");  // kept as spelt below the winner
        expected.push_back(chosen + "/New/Key.dat");
        paths.push_back("Z:" + dir.Root() + "/" + folder + "/saveData/HiScore.dat");
        expected.push_back(dir.Root() + "/" + chosen + "/HiScore.dat");
        // A read takes the same entry.
        paths.push_back("read " + folder + "/saveData/HiScore.dat");
        expected.push_back("read " + std::string(c.chosen));
        whats.resize(paths.size(), c.what);
    }
    ASSERT_FALSE(paths.empty());

    const std::vector<std::string> got = AsThePlayer(paths, [](const std::string& p) {
        return p.rfind("read ", 0) == 0 ? "read " + DiskReadOf(p.substr(5)) : ToHostPath(p.c_str());
    });
    ASSERT_EQ(got.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(got[i], expected[i]) << whats[i] << ": " << paths[i];
}

// The owners are read at each lookup, not kept with the folder's listing: a
// change of owner alone leaves the folder's times as they were.
TEST(HostPath, OwnersOfCaseTwinsAreReadAtEachLookup) {
    if (getuid() != 0) GTEST_SKIP() << "needs another user";
    TempFolder dir("plinoa-archive");
    ASSERT_EQ(mkdir("saveData", 0755), 0);
    ASSERT_EQ(mkdir("SaveData", 0755), 0);
    ASSERT_EQ(lchown("SaveData", UidOf(Owner::OTHER), 0), 0);
    // Old enough for its listing to be kept.
    const timespec settle{0, 200 * 1000 * 1000};
    nanosleep(&settle, nullptr);
    EXPECT_EQ(ToHostPath("SAVEDATA/HiScore.dat"), "saveData/HiScore.dat");
    ASSERT_EQ(lchown("saveData", UidOf(Owner::OTHER), 0), 0);
    ASSERT_EQ(lchown("SaveData", 0, 0), 0);
    EXPECT_EQ(ToHostPath("SAVEDATA/HiScore.dat"), "SaveData/HiScore.dat");
}

// Where hard links are not protected, anyone may give the superuser's file a
// name of his choosing beside the superuser's own: a file with a second name
// ranks as another user's, whoever owns it. The player looks each up, and reads.
TEST(HostPath, AFileWithASecondNameRanksAsAnotherUsers) {
    TempFolder dir("plinoa-archive");
    struct Entry {
        const char* name;
        Owner owner;
        bool secondName;  // also linked as a file elsewhere
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        const char* chosen;
    } const cases[] = {
        {"the player's second name before the player's file in byte order",
         {{"HiScore.dat", Owner::PLAYER, false}, {"HISCORE.DAT", Owner::PLAYER, true}},
         "HiScore.dat"},
        {"the superuser's second name beside the superuser's own",
         {{"HiScore.dat", Owner::ROOT, false}, {"HISCORE.DAT", Owner::ROOT, true}},
         "HiScore.dat"},
        {"the superuser's second name beside another user's: byte order",
         {{"hiscore.dat", Owner::OTHER, false}, {"HISCORE.DAT", Owner::ROOT, true}},
         "HISCORE.DAT"},
        {"only second names: byte order",
         {{"hiscore.dat", Owner::PLAYER, true}, {"HISCORE.DAT", Owner::PLAYER, true}},
         "HISCORE.DAT"},
        {"a second name alone: used", {{"hiscore.dat", Owner::ROOT, true}}, "hiscore.dat"},
    };
    const bool superuser = getuid() == 0;
    ASSERT_EQ(mkdir("Elsewhere", 0755), 0);
    std::vector<std::string> paths, expected;
    std::vector<const char*> whats;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        bool needsOthers = false;
        for (const Entry& e : c.entries) needsOthers = needsOthers || e.owner != Owner::PLAYER;
        if (needsOthers && !superuser) continue;
        const std::string folder = "Case" + std::to_string(i);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        for (const Entry& e : c.entries) {
            const std::string path = folder + "/" + e.name;
            ASSERT_TRUE(TempFolder::Write(path, e.name));
            ASSERT_EQ(chmod(path.c_str(), 0644), 0);
            if (superuser) {
                ASSERT_EQ(lchown(path.c_str(), UidOf(e.owner), 0), 0);
            }
            if (e.secondName) {
                ASSERT_EQ(link(path.c_str(), ("Elsewhere/" + std::to_string(i) + e.name).c_str()), 0);
            }
        }
        paths.push_back(folder + "/HiScore.DAT");
        expected.push_back(folder + "/" + c.chosen + ", read " + c.chosen);
        whats.push_back(c.what);
    }
    const std::vector<std::string> got =
        AsThePlayer(paths, [](const std::string& p) { return ToHostPath(p.c_str()) + ", read " + DiskReadOf(p); });
    ASSERT_EQ(got.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(got[i], expected[i]) << whats[i];
}

// A folder that the player may enter but not list still opens by the exact
// name; any other spelling is kept as it is.
TEST(HostPath, AFolderThatCannotBeListedOpensByTheExactName) {
    TempFolder dir("plinoa-archive");
    ASSERT_TRUE(TempFolder::Write("Locked/File.dat", "x"));
    ASSERT_EQ(chmod("Locked", 0711), 0);
    const child::Result r = child::Run(
        [] {
            const std::string out = ToHostPath("Locked/File.dat") + "\n" + ToHostPath("LOCKED/file.dat") + "\n";
            return write(2, out.data(), out.size()) == ssize_t(out.size()) ? 0 : 1;
        },
        true);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.errors, "Locked/File.dat\nLocked/file.dat\n");
}

TEST(FullPath, ConvertsAgainstBase) {
    struct Case {
        const char* path;
        const char* base;
        const char* full;
    } cases[] = {
        {"a/./b/../c.png", "C:\\GAME\\", "C:\\GAME\\a\\c.png"},
        {"../../../x", "C:\\GAME", "C:\\x"},
        {"\\\\srv/share/x", "C:\\GAME", "\\\\srv\\share\\x"},
        {"D:x", "C:\\GAME", "D:\\x"},
        {"a/b/..", "C:\\GAME", "C:\\GAME\\a\\b\\.."},
        {"/top/a.png", "C:\\GAME", "C:\\top\\a.png"},
        {"D:\\x\\y", "C:\\GAME", "D:\\x\\y"},
        {"Material/CG/x.png", "Z:\\", "Z:\\Material\\CG\\x.png"},
        // ".." steps back over a whole character whose trail byte is 0x5C.
        {"表\\..\\b", "C:\\GAME", "C:\\GAME\\b"},
        {"..\\b", "C:\\表", "C:\\b"},
    };
    char out[kFullPathSize];
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertFullPath(c.path, out, c.base), 0) << c.path;
        EXPECT_STREQ(out, c.full) << c.path;
    }
    EXPECT_EQ(ConvertFullPath(nullptr, out, "C:\\GAME"), 0);
    EXPECT_STREQ(out, "C:\\GAME");
}

TEST(FullPath, UpperTwinAndLimits) {
    char out[256];
    ASSERT_EQ(BuildFullPath("Material/cg/表x.png", out, sizeof out, "z:\\game", true), 0);
    EXPECT_STREQ(out, "Z:\\GAME\\MATERIAL\\CG\\表X.PNG");
    ASSERT_EQ(BuildFullPath("d:/x", out, sizeof out, "C:\\", true), 0);
    EXPECT_STREQ(out, "D:\\X");
    // Too long for the buffer: refused rather than cut.
    std::string longName(300, 'a');
    EXPECT_EQ(BuildFullPath(longName.c_str(), out, sizeof out, "C:\\", false), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(BuildFullPath(std::string(252, 'a').c_str(), out, sizeof out, "C:", false), 0);
    EXPECT_EQ(BuildFullPath(std::string(253, 'a').c_str(), out, sizeof out, "C:", false), -1);
}

TEST(FullPath, CurrentFolderIsTheBase) {
    TempFolder dir("plinoa-archive");
    char out[kFullPathSize];
    ASSERT_EQ(ConvertFullPath("Snd/a.wav", out, nullptr), 0);
    EXPECT_EQ(std::string(out), FromHostPath(dir.Root()) + "\\Snd\\a.wav");
    char buf[kDirBufferSize];
    EXPECT_EQ(DiskGetDir(buf), int(FromHostPath(dir.Root()).size()));
    EXPECT_EQ(std::string(buf), FromHostPath(dir.Root()));
}

TEST(DiskSet, ReadSeekTellAndEnd) {
    TempFolder dir("plinoa-archive");
    TempFolder::Write("Ten.bin", "0123456789");
    StreamHandle s = DiskOpen("TEN.BIN", 0, 1, 0);
    ASSERT_NE(s, 0);
    char buf[16] = {};
    EXPECT_EQ(DiskRead(buf, 4, 3, s), 2u);  // 8 of the 10 bytes
    EXPECT_EQ(std::string(buf, 8), "01234567");
    EXPECT_EQ(DiskTell(s), 8);
    EXPECT_EQ(DiskEof(s), 0);
    EXPECT_EQ(DiskRead(buf, 4, 1, s), 0u);  // only 2 left: not one whole element
    EXPECT_EQ(DiskEof(s), -1);
    EXPECT_EQ(DiskTell(s), 8);
    EXPECT_EQ(DiskRead(buf, 0, 5, s), 0u);

    struct Seek {
        int32_t offset;
        int origin;
        int result;
        int32_t position;
    } seeks[] = {{3, 0, 0, 3}, {2, 1, 0, 5}, {-4, 2, 0, 6}, {4, 7, 0, 0}, {5, 2, 0, 15}, {-1, 0, -1, 15}};
    for (const Seek& k : seeks) {
        EXPECT_EQ(DiskSeek(s, k.offset, k.origin), k.result) << k.offset << " " << k.origin;
        EXPECT_EQ(DiskTell(s), k.position);
    }
    EXPECT_EQ(DiskEof(s), 0);  // cleared by the last successful seek
    // Past the end nothing is left.
    EXPECT_EQ(DiskRead(buf, 1, 1, s), 0u);
    EXPECT_EQ(DiskEof(s), -1);
    ASSERT_EQ(DiskSeek(s, 0, 0), 0);
    EXPECT_EQ(DiskRead(buf, 10, 1, s), 1u);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(DiskClose(s), 0);

    EXPECT_EQ(DiskOpen("missing.bin", 0, 1, 0), 0);
    TempFolder::MakeDirs("Folder");
    EXPECT_EQ(DiskOpen("Folder", 0, 1, 0), 0);
}

TEST(DiskSet, ChangeDirAndFind) {
    TempFolder dir("plinoa-archive");
    TempFolder::Write("Sub/One.png", "1");
    TempFolder::Write("Sub/Two.PNG", "22");
    TempFolder::Write("Sub/Three.wav", "333");
    EXPECT_NE(DiskChangeDir("SUB"), 0);
    char buf[kDirBufferSize];
    DiskGetDir(buf);
    EXPECT_EQ(std::string(buf), FromHostPath(dir.Root()) + "\\Sub");
    EXPECT_EQ(DiskChangeDir("nowhere"), 0);
    EXPECT_NE(DiskChangeDir(".."), 0);

    FileInfo info;
    FindHandle f = DiskFindFirst("sub\\*.png", &info);
    ASSERT_NE(f, -1);
    std::vector<std::string> names;
    do {
        names.push_back(info.name);
        EXPECT_EQ(info.isDirectory, 0);
        EXPECT_EQ(info.sizeLow, info.name[0] == 'O' ? 1u : 2u);
    } while (DiskFindNext(f, &info) == 0);
    EXPECT_EQ(DiskFindClose(f), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"One.png", "Two.PNG"}));
    EXPECT_EQ(DiskFindFirst("Sub/*.ogg", &info), -1);
    f = DiskFindFirst("S?b", &info);
    ASSERT_NE(f, -1);
    EXPECT_STREQ(info.name, "Sub");
    EXPECT_EQ(info.isDirectory, 1);
    DiskFindClose(f);
}

TEST(MemoryStream, ReadSeekTellAndEnd) {
    const char data[] = "abcdefghij";
    MemoryStream* m = OpenMemoryStream(data, 10);
    ASSERT_NE(m, nullptr);
    intptr_t s = reinterpret_cast<intptr_t>(m);
    char buf[16] = {};
    EXPECT_EQ(ReadMemoryStream(buf, 4, 2, s), 2u);
    EXPECT_EQ(ReadMemoryStream(buf, 4, 1, s), 1u);  // 2 bytes left: the tail counts as one
    EXPECT_EQ(std::string(buf, 2), "ij");
    EXPECT_EQ(TellMemoryStream(s), 10);
    EXPECT_EQ(MemoryStreamEof(s), 0);
    EXPECT_EQ(ReadMemoryStream(buf, 4, 1, s), 0u);
    EXPECT_EQ(MemoryStreamEof(s), 1);
    EXPECT_EQ(SeekMemoryStream(s, 0, 0), 0);
    EXPECT_EQ(MemoryStreamEof(s), 0);
    EXPECT_EQ(ReadMemoryStream(buf, 0, 3, s), 0u);
    EXPECT_EQ(ReadMemoryStream(buf, 3, 0, s), 0u);
    EXPECT_EQ(TellMemoryStream(s), 0);
    EXPECT_EQ(ReadMemoryStream(buf, SIZE_MAX / 2, 3, s), 1u);  // no overflow of the product
    EXPECT_EQ(TellMemoryStream(s), 10);
    EXPECT_EQ(CloseMemoryStream(s), 0);

    intptr_t t = reinterpret_cast<intptr_t>(OpenMemoryStream(data, 3));
    struct Seek {
        int32_t offset;
        int origin;
        int32_t position;
    } seeks[] = {{-5, 2, 0}, {2, 7, 0}, {9, 0, 3}, {-1, 1, 2}, {INT32_MAX, 1, 3}, {INT32_MIN, 1, 0}};
    for (const Seek& k : seeks) {
        EXPECT_EQ(SeekMemoryStream(t, k.offset, k.origin), 0);
        EXPECT_EQ(TellMemoryStream(t), k.position) << k.offset << " " << k.origin;
    }
    CloseMemoryStream(t);
    EXPECT_EQ(OpenMemoryStream(data, -1), nullptr);
}

TEST(StreamTable, DefaultSetFollowsTheMode) {
    ChangeStreamFunctions(nullptr);
    ASSERT_EQ(GetStreamFunctions()->open, RoutedOpen);
    SetUseArchives(1);
    EXPECT_EQ(GetStreamFunctions()->open, RoutedOpen);
    SetUseArchives(0);
    EXPECT_EQ(GetStreamFunctions()->open, DiskOpen);
    EXPECT_EQ(IsDefaultStreamFunctions(), 1);
    SetUseArchives(1);
    EXPECT_EQ(GetStreamFunctions()->open, RoutedOpen);

    StreamFunctions own = *GetStreamFunctions();
    own.read = DiskRead;
    ChangeStreamFunctions(&own);
    EXPECT_EQ(IsDefaultStreamFunctions(), 0);
    SetUseArchives(0);
    EXPECT_EQ(GetStreamFunctions()->read, DiskRead);  // a caller's table stays
    EXPECT_EQ(GetStreamFunctions()->open, RoutedOpen);
    ChangeStreamFunctions(nullptr);
    EXPECT_EQ(GetStreamFunctions()->open, DiskOpen);
    SetUseArchives(1);
    EXPECT_EQ(GetStreamFunctions()->open, RoutedOpen);
    own.idleCheck = nullptr;  // not compared
    own.read = RoutedRead;
    ChangeStreamFunctions(&own);
    EXPECT_EQ(IsDefaultStreamFunctions(), 1);
    ChangeStreamFunctions(nullptr);
}

TEST(StreamTable, ReaderTablesAndDispatchers) {
    TempFolder dir("plinoa-archive");
    TempFolder::Write("f.bin", "hello");
    bool first = InitFileHandles() == 0;
    EXPECT_EQ(InitFileHandles(), -1);
    StreamOps* ops = GetFileStreamOps();
    EXPECT_EQ(ops->read, StreamRead);
    EXPECT_EQ(GetMemoryStreamOps()->eof, MemoryStreamEof);
    StreamHandle s = StreamOpen("F.BIN", 0, 1, 0);
    ASSERT_NE(s, 0);
    EXPECT_EQ(ops->seek(s, 0, 2), 0);
    EXPECT_EQ(ops->tell(s), 5);
    char buf[8];
    EXPECT_EQ(ops->read(buf, 1, 8, s), 0u);
    EXPECT_EQ(ops->eof(s), -1);
    EXPECT_EQ(ops->idleCheck(s), 1);
    EXPECT_EQ(ops->close(s), 0);
    if (first) {
        EXPECT_EQ(TermFileHandles(), 0);
        EXPECT_EQ(TermFileHandles(), -1);
    }
}

TEST(Settings, ExtensionAndKey) {
    SetArchiveExtension("w58");
    EXPECT_STREQ(ArchiveExtension(), "w58");
    std::string ext63(63, 'e'), ext64(64, 'e');
    SetArchiveExtension(ext63.c_str());
    EXPECT_EQ(ArchiveExtension(), ext63);
    const char kDefault[] = {0x44, 0x58, 0x41, 0};
    for (const char* cleared : {ext64.c_str(), "", static_cast<const char*>(nullptr)}) {
        SetArchiveExtension("w58");
        SetArchiveExtension(cleared);
        EXPECT_STREQ(ArchiveExtension(), kDefault);
    }
    SetArchiveKey("ABCDEFGHIJKLM");
    EXPECT_STREQ(ArchiveKeyString(), "ABCDEFGHIJKL");
    SetArchiveKey(nullptr);
    EXPECT_EQ(ArchiveKeyString(), nullptr);
    SetArchiveKey("k");
    SetArchiveKey("");  // an empty key string is no key
    EXPECT_EQ(ArchiveKeyString(), nullptr);
    SetArchiveExtension(nullptr);
}

}  // namespace
