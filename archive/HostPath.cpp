#include "archive/HostPath.h"

#include <dirent.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cstring>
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

// The entry of folder dir that equals name but for letter case, or empty.
std::string FindFolded(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::string();
    std::string found;
    while (dirent* e = readdir(d)) {
        if (SameIgnoringAsciiCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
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
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& name = parts[i];
        std::string dir = out;
        if (i) out += '/';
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
