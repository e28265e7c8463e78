#include "archive/HostPath.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <mutex>
#include <vector>

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

bool AllAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// One descriptor per direction, shared by every thread under one lock.
bool Convert(bool toHost, const std::string& in, std::string& out) {
    static std::mutex lock;
    static iconv_t toUtf8 = (iconv_t)-1, toCp932 = (iconv_t)-1;
    std::lock_guard<std::mutex> guard(lock);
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

bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

std::string Folded(const char* name) {
    std::string r = name;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

// Listings of folders by folded name, reused while the folder's modification
// time stays what it was (and is not so recent that a change could share it).
struct Listing {
    struct timespec mtime;
    ino_t inode;
    std::unordered_map<std::string, std::string> byFolded;
};

bool Settled(const struct timespec& t) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t ageMs = (int64_t(now.tv_sec) - t.tv_sec) * 1000 + (int64_t(now.tv_nsec) - t.tv_nsec) / 1000000;
    return ageMs > 100;
}

// The entry of folder dir that equals name but for letter case, or empty.
std::string FindFolded(const std::string& dir, const std::string& name) {
    static std::mutex lock;
    static std::unordered_map<std::string, Listing> cache;
    const std::string d = dir.empty() ? std::string(".") : dir;
    struct stat st;
    if (stat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
    std::string key = Folded(name.c_str());
    // Relative folders depend on the current folder; only absolute ones are kept.
    bool keep = d[0] == '/';
    std::lock_guard<std::mutex> guard(lock);
    if (keep) {
        auto it = cache.find(d);
        if (it != cache.end() && it->second.inode == st.st_ino && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
            it->second.mtime.tv_nsec == st.st_mtim.tv_nsec && Settled(st.st_mtim)) {
            auto hit = it->second.byFolded.find(key);
            return hit == it->second.byFolded.end() ? std::string() : hit->second;
        }
    }
    DIR* h = opendir(d.c_str());
    if (!h) return std::string();
    Listing listing{st.st_mtim, st.st_ino, {}};
    while (dirent* e = readdir(h)) listing.byFolded.emplace(Folded(e->d_name), e->d_name);
    closedir(h);
    auto hit = listing.byFolded.find(key);
    std::string found = hit == listing.byFolded.end() ? std::string() : hit->second;
    if (keep) {
        if (cache.size() >= 256) cache.clear();
        cache[d] = std::move(listing);
    }
    return found;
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
    std::string out;
    if (AllAscii(name) || !Convert(true, name, out)) return name;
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

    std::string exact = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        parts[i] = Cp932ToHost(parts[i]);
        if (i) exact += '/';
        exact += parts[i];
    }
    if (parts.empty() || Exists(exact)) return exact;

    std::string out = root;
    bool resolving = true;
    std::vector<std::string> current;
    if (root == "/") current = CurrentComponents();
    bool onCurrent = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& name = parts[i];
        std::string dir = out;
        if (i) out += '/';
        onCurrent = onCurrent && i < current.size() && SameIgnoringAsciiCase(current[i].c_str(), name);
        if (onCurrent) {
            out += current[i];
            continue;
        }
        if (resolving && name != "." && name != "..") {
            if (!Exists(out + name)) {
                std::string folded = FindFolded(dir, name);
                if (folded.empty()) {
                    resolving = false;  // nothing below a missing folder can exist
                    out += name;
                    continue;
                }
                out += folded;
                continue;
            }
        }
        out += name;
    }
    return out;
}

std::string FromHostPath(const std::string& hostPath) {
    std::string s = HostToCp932(hostPath);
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
