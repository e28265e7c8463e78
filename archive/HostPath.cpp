#include "archive/HostPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool AllAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// One lock for the conversion descriptors and the table of stand-ins.
std::mutex& ConversionLock() {
    // Never destroyed, as every holder of the file layer: a save from a static
    // object's destructor, or from a thread at exit, still finds it whole.
    static std::mutex& lock = *new std::mutex;
    return lock;
}

// One descriptor per direction, shared by every thread; the caller holds the lock.
bool ConvertLocked(bool toHost, const std::string& in, std::string& out) {
    static iconv_t toUtf8 = (iconv_t)-1, toCp932 = (iconv_t)-1;
    iconv_t& cd = toHost ? toUtf8 : toCp932;
    if (cd == (iconv_t)-1) cd = toHost ? iconv_open("UTF-8", "CP932") : iconv_open("CP932", "UTF-8");
    if (cd == (iconv_t)-1) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.assign(in.size() * 3 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = &out[0];
    size_t dstLeft = out.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1 ||
        iconv(cd, nullptr, nullptr, &dst, &dstLeft) == (size_t)-1)
        return false;
    out.resize(out.size() - dstLeft);
    return true;
}

bool Convert(bool toHost, const std::string& in, std::string& out) {
    std::lock_guard<std::mutex> guard(ConversionLock());
    return ConvertLocked(toHost, in, out);
}

// Host names that have no exact CP932 form (é, "〜", a byte that is not UTF-8,
// a "\" inside a name) travel through the file layer as stand-ins: double-byte
// codes of CP932's user-defined area, lead 0xF0..0xF9 and a trail byte from
// 0x80, so no separator test, ASCII upper-casing or ".." step ever splits or
// changes one. Each stands for the same host bytes for the life of the process.
constexpr unsigned char kStandInLeadFirst = 0xF0, kStandInLeadLast = 0xF9;
constexpr unsigned char kStandInTrailFirst = 0x80, kStandInTrailLast = 0xFC;
constexpr size_t kStandInTrails = kStandInTrailLast - kStandInTrailFirst + 1;
constexpr size_t kStandInMax = (kStandInLeadLast - kStandInLeadFirst + 1) * kStandInTrails;

struct StandIns {
    std::unordered_map<std::string, size_t> byHost;
    std::vector<std::string> hostOf;  // by code number
    std::string lastHost, lastForm;   // the current folder is converted on every open
};

StandIns& Table() {
    static StandIns& table = *new StandIns;  // never destroyed, as ConversionLock
    return table;
}

bool IsStandInLead(unsigned char c) { return c >= kStandInLeadFirst && c <= kStandInLeadLast; }

// The host bytes of a stand-in, or null when the pair is none.
const std::string* StandInHost(unsigned char lead, unsigned char trail) {
    if (!IsStandInLead(lead) || trail < kStandInTrailFirst || trail > kStandInTrailLast) return nullptr;
    size_t code = size_t(lead - kStandInLeadFirst) * kStandInTrails + size_t(trail - kStandInTrailFirst);
    const StandIns& t = Table();
    return code < t.hostOf.size() ? &t.hostOf[code] : nullptr;
}

// Appends the stand-in of host bytes; false when every code is taken.
bool AppendStandIn(const std::string& host, std::string& out) {
    StandIns& t = Table();
    auto it = t.byHost.find(host);
    size_t code;
    if (it != t.byHost.end()) {
        code = it->second;
    } else {
        if (t.hostOf.size() >= kStandInMax) return false;
        code = t.hostOf.size();
        t.hostOf.push_back(host);
        t.byHost.emplace(host, code);
    }
    out += char(kStandInLeadFirst + code / kStandInTrails);
    out += char(kStandInTrailFirst + code % kStandInTrails);
    return true;
}

// Length of the well-formed UTF-8 character at s[i], or 0.
size_t Utf8Length(const std::string& s, size_t i) {
    unsigned char c = (unsigned char)s[i];
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) n = 3, lo = 0xA0;
    else if (c == 0xED) n = 3, hi = 0x9F;  // no surrogates
    else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) n = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) n = 4, hi = 0x8F;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char t = (unsigned char)s[i + k];
        if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF)) return 0;
    }
    return n;
}

// The file layer's form of host text whose characters all come back exactly;
// the others become stand-ins. False when no stand-in is left. Lock held.
bool ToFileLayerLocked(const std::string& host, std::string& out) {
    StandIns& t = Table();
    if (host == t.lastHost && !t.lastForm.empty()) {
        out = t.lastForm;
        return true;
    }
    out.clear();
    std::string cp932, back;
    for (size_t i = 0; i < host.size();) {
        unsigned char c = (unsigned char)host[i];
        if (c < 0x80) {
            // A backslash inside a name would read as a separator.
            if (c != '\\') out += char(c);
            else if (!AppendStandIn("\\", out)) return false;
            ++i;
            continue;
        }
        size_t n = Utf8Length(host, i);
        std::string ch = host.substr(i, n ? n : 1);
        i += ch.size();
        // Exact both ways, and not a code of the user-defined area, which the
        // stand-ins own (so a host name never reads as one).
        bool exact = n && ConvertLocked(false, ch, cp932) && !cp932.empty() &&
                     !IsStandInLead((unsigned char)cp932[0]) && ConvertLocked(true, cp932, back) && back == ch;
        if (exact) out += cp932;
        else if (!AppendStandIn(ch, out)) return false;
    }
    t.lastHost = host;
    t.lastForm = out;
    return true;
}

bool SameIgnoringAsciiCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'a' && x <= 'z') x = x - 'a' + 'A';
        if (y >= 'a' && y <= 'z') y = y - 'a' + 'A';
        if (x != y) return false;
    }
    return !a[i] && i == b.size();
}

std::string Folded(const char* name) {
    std::string r = name;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

// Listings of folders by folded name, each list in byte order. A folder is
// known by its device and inode, so relative folders are kept too; a listing
// is reused while the folder's modification and change times stay what they
// were (and are not so recent that a change could share them). The change
// time cannot be set by hand, so a folder's owner cannot keep an old listing.
struct FolderId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FolderId& o) const { return dev == o.dev && ino == o.ino; }
};

struct Listing {
    FolderId id;  // of the folder that was listed
    struct timespec mtime, ctime;
    std::unordered_map<std::string, std::vector<std::string>> byFolded;
};

struct FolderIdHash {
    size_t operator()(const FolderId& id) const { return std::hash<uint64_t>()(uint64_t(id.ino) * 31 + id.dev); }
};

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Settled(const struct timespec& t) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t ageMs = (int64_t(now.tv_sec) - t.tv_sec) * 1000 + (int64_t(now.tv_nsec) - t.tv_nsec) / 1000000;
    return ageMs > 100;
}

std::optional<Listing> ReadListing(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    DIR* h = fstat(fd, &st) == 0 ? fdopendir(fd) : nullptr;
    if (!h) {
        close(fd);
        return std::nullopt;
    }
    Listing listing{FolderId{st.st_dev, st.st_ino}, st.st_mtim, st.st_ctim, {}};
    while (dirent* e = readdir(h))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            listing.byFolded[Folded(e->d_name)].push_back(e->d_name);
    closedir(h);
    for (auto& entry : listing.byFolded)
        if (entry.second.size() > 1) std::sort(entry.second.begin(), entry.second.end());
    return listing;
}

// The entries of folder dir ("" for the current one) that equal name but for
// letter case, in byte order; nothing when the folder cannot be listed.
std::optional<std::vector<std::string>> FoldedMatches(const std::string& dir, const std::string& name) {
    // Never destroyed, as ConversionLock.
    static std::mutex& lock = *new std::mutex;
    static auto& cache = *new std::unordered_map<FolderId, Listing, FolderIdHash>;
    const std::string d = dir.empty() ? std::string(".") : dir;
    struct stat st;
    if (stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(FolderId{st.st_dev, st.st_ino});
    if (it == cache.end() || !SameTime(it->second.mtime, st.st_mtim) || !SameTime(it->second.ctime, st.st_ctim) ||
        !Settled(st.st_mtim) || !Settled(st.st_ctim)) {
        std::optional<Listing> listing = ReadListing(d);
        if (!listing) return std::nullopt;
        if (cache.size() >= 256) cache.clear();
        const FolderId id = listing->id;
        it = cache.insert_or_assign(id, std::move(*listing)).first;
    }
    auto hit = it->second.byFolded.find(Folded(name.c_str()));
    return hit != it->second.byFolded.end() ? hit->second : std::vector<std::string>{};
}

// Of entries that match one name but for letter case, the one the game takes:
// the user's own and the superuser's before another user's, who could
// otherwise make his own spelling of a folder in a shared one and have the
// player's files written into it; then byte order, so that every spelling of
// the name takes the same entry. A file with a second name counts as another
// user's whoever owns it: where hard links are not protected, anyone may give
// the superuser's file a name of his choosing. Owners are read now, never from
// a listing.
std::string ChooseEntry(const std::string& prefix, const std::vector<std::string>& matches) {
    if (matches.size() == 1) return matches[0];
    const uid_t me = geteuid();
    const std::string* chosen = &matches[0];
    int best = 3;
    for (const std::string& m : matches) {
        struct stat st;
        const int rank = lstat((prefix + m).c_str(), &st) != 0     ? 2
                         : !S_ISDIR(st.st_mode) && st.st_nlink > 1 ? 1
                         : st.st_uid == me || st.st_uid == 0       ? 0
                                                                   : 1;
        if (rank < best) {
            best = rank;
            chosen = &m;
            if (rank == 0) break;
        }
    }
    return *chosen;
}

// The current folder's components: an absolute path that runs through it needs
// no search for them.
std::vector<std::string> CurrentComponents() {
    std::vector<std::string> parts;
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return parts;
    std::string cur;
    for (const char* p = buf;; ++p) {
        if (*p == '/' || !*p) {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
            if (!*p) break;
        } else {
            cur += *p;
        }
    }
    return parts;
}

}  // namespace

std::string Cp932ToHost(const std::string& name) {
    if (AllAscii(name)) return name;
    std::lock_guard<std::mutex> guard(ConversionLock());
    std::string out, run, converted;
    // Runs between stand-ins convert as one; a run that does not stays as it is.
    auto flush = [&]() {
        if (run.empty()) return;
        out += ConvertLocked(true, run, converted) ? converted : run;
        run.clear();
    };
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = (unsigned char)name[i];
        if (IsLeadByte(c) && i + 1 < name.size()) {
            if (const std::string* host = StandInHost(c, (unsigned char)name[i + 1])) {
                flush();
                out += *host;
            } else {
                run.append(name, i, 2);
            }
            ++i;
        } else {
            run += name[i];
        }
    }
    flush();
    return out;
}

std::string HostToCp932(const std::string& name) {
    std::string out;
    if (AllAscii(name) || !Convert(false, name, out)) return name;
    return out;
}

std::string ToHostPath(const char* path) {
    if (!path) return std::string();
    const char* p = path;
    std::string root;  // "" relative, "/" from the root, "//" network
    if (IsSep(p[0]) && IsSep(p[1])) {
        root = "//";
        p += 2;
    } else if (IsSep(p[0])) {
        root = "/";
        p += 1;
    } else if ((p[0] == 'Z' || p[0] == 'z') && p[1] == ':') {
        root = "/";
        p += 2;
    }

    // Components in CP932; a trail byte 0x5C belongs to its character.
    std::vector<std::string> parts;
    std::string cur;
    for (; *p; ++p) {
        unsigned char c = (unsigned char)*p;
        if (IsLeadByte(c) && p[1]) {
            cur += *p++;
            cur += *p;
        } else if (IsSep(*p)) {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty()) parts.push_back(cur);

    if (parts.empty()) return root;

    std::string out = root;
    bool resolving = true;
    std::vector<std::string> current;
    if (root == "/") current = CurrentComponents();
    bool onCurrent = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string name = Cp932ToHost(parts[i]);
        if (i) out += '/';
        // The folders of the current one stand for themselves, however else
        // the path spells them: the game runs there, and no search is needed.
        onCurrent = onCurrent && i < current.size() && SameIgnoringAsciiCase(current[i].c_str(), name);
        if (onCurrent) {
            out += current[i];
            continue;
        }
        if (!resolving || name == "." || name == "..") {
            out += name;
            continue;
        }
        if (const std::optional<std::vector<std::string>> matches = FoldedMatches(out, name)) {
            if (!matches->empty()) {
                out += ChooseEntry(out, *matches);
                continue;
            }
        } else {
            // A folder that cannot be listed still opens by the exact name.
            struct stat st;
            if (lstat((out + name).c_str(), &st) == 0) {
                out += name;
                continue;
            }
        }
        resolving = false;  // nothing below a missing entry can exist
        out += name;
    }
    return out;
}

std::string FromHostPath(const std::string& hostPath) {
    std::string s;
    if (AllAscii(hostPath) && hostPath.find('\\') == std::string::npos) {
        s = hostPath;
    } else {
        std::lock_guard<std::mutex> guard(ConversionLock());
        if (!ToFileLayerLocked(hostPath, s)) return std::string();
    }
    std::string out;
    size_t i = 0;
    if (!s.empty() && s[0] == '/') {
        out = "Z:";
        while (i < s.size() && s[i] == '/') ++i;
        out += '\\';
    }
    for (; i < s.size(); ++i) {
        unsigned char c = (unsigned char)s[i];
        if (IsLeadByte(c) && i + 1 < s.size()) {
            out += s[i++];
            out += s[i];
        } else {
            out += c == '/' ? '\\' : s[i];
        }
    }
    return out;
}
