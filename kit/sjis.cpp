#include "kit/sjis.h"

#include <iconv.h>

#include <cstring>
#include <mutex>

namespace {
std::mutex g_iconvMutex;

// Converts with one persistent descriptor per direction; returns false on failure.
bool Convert(const char* to, const std::string& in, std::string& out) {
    static iconv_t cdUtf8 = (iconv_t)-1, cdU32 = (iconv_t)-1;
    std::lock_guard<std::mutex> lock(g_iconvMutex);
    iconv_t& cd = strcmp(to, "UTF-8") == 0 ? cdUtf8 : cdU32;
    if (cd == (iconv_t)-1) cd = iconv_open(to, "CP932");
    if (cd == (iconv_t)-1) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.assign(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = &out[0];
    size_t dstLeft = out.size();
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1) return false;
    out.resize(out.size() - dstLeft);
    return true;
}

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
}  // namespace

std::string CP932ToUtf8(const std::string& cp932) {
    std::string out;
    if (Convert("UTF-8", cp932, out)) return out;
    // Fall back character by character so one bad byte does not lose the text.
    std::string result;
    for (char32_t cp : CP932ToCodePoints(cp932.data(), cp932.size())) {
        if (cp < 0x80) result += char(cp);
        else if (cp < 0x800) { result += char(0xC0 | (cp >> 6)); result += char(0x80 | (cp & 63)); }
        else if (cp < 0x10000) {
            result += char(0xE0 | (cp >> 12));
            result += char(0x80 | ((cp >> 6) & 63));
            result += char(0x80 | (cp & 63));
        }
    }
    return result;
}

std::vector<char32_t> CP932ToCodePoints(const char* text, size_t length) {
    std::vector<char32_t> cps;
    cps.reserve(length);
    size_t i = 0;
    while (i < length) {
        unsigned char c = (unsigned char)text[i];
        if (c == 0) break;
        if (c < 0x80) { cps.push_back(c); ++i; continue; }
        if (c >= 0xA1 && c <= 0xDF) { cps.push_back(0xFF61 + (c - 0xA1)); ++i; continue; }  // half-width katakana
        size_t n = (IsLead(c) && i + 1 < length && text[i + 1] != 0) ? 2 : 1;
        std::string one(text + i, n), u32;
        if (Convert("UTF-32LE", one, u32) && u32.size() == 4) {
            const unsigned char* b = reinterpret_cast<const unsigned char*>(u32.data());
            cps.push_back(char32_t(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24)));
        } else {
            cps.push_back(0xFFFD);
        }
        i += n;
    }
    return cps;
}
