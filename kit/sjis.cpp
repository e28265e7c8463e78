/*
 * Converts CP932 text to UTF-8 and to code points through iconv. CP932ToUtf8 first converts the
 * whole string at once and, if that fails, re-encodes the code points from CP932ToCodePoints.
 * Those come from a table built on first use: single bytes are filled in directly, and every
 * lead/trail pair is converted through the same Convert helper. The two iconv descriptors are
 * static and shared, so every conversion runs under one mutex.
 */
#include "kit/sjis.h"

#include <iconv.h>

#include <cstdint>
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
    // The descriptor is reused across calls, so its shift state is reset before each conversion.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Four bytes per input byte covers the widest output: UTF-32 of a single-byte character.
    out.assign(in.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = &out[0];
    size_t dstLeft = out.size();
    // Any invalid or truncated byte fails the whole string; CP932ToUtf8 then decodes character by
    // character.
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
        else if (cp < 0x800) {
            result += char(0xC0 | (cp >> 6));
            result += char(0x80 | (cp & 63));
        } else if (cp < 0x10000) {
            result += char(0xE0 | (cp >> 12));
            result += char(0x80 | ((cp >> 6) & 63));
            result += char(0x80 | (cp & 63));
        }
    }
    return result;
}

namespace {
// Code points of every CP932 character, built once from iconv: single bytes by
// byte, double bytes by (lead - 0x81 or - 0xC1) * 256 + trail. 0 = no character.
struct DecodeTable {
    char16_t single[256] = {};
    std::vector<char16_t> dbl;
    // 60 rows: leads 0x81–0x9F give rows 0–30 and 0xE0–0xFC give rows 31–59, e.g. lead 0xE0 maps
    // to row 31, index 31*256+trail.
    DecodeTable() : dbl(60 * 256, 0) {
        auto decode = [](const char* bytes, size_t n) -> char16_t {
            std::string u32;
            if (!Convert("UTF-32LE", std::string(bytes, n), u32) || u32.size() != 4) return 0;
            const unsigned char* b = reinterpret_cast<const unsigned char*>(u32.data());
            uint32_t cp = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24);
            // Zero and code points above U+FFFF are stored as 0, which reads as no character.
            return cp > 0 && cp < 0x10000 ? char16_t(cp) : 0;
        };
        for (int c = 1; c < 0x80; ++c) single[c] = char16_t(c);
        // Half-width katakana, e.g. byte 0xB1 maps to U+FF71.
        for (int c = 0xA1; c <= 0xDF; ++c) single[c] = char16_t(0xFF61 + (c - 0xA1));
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLead((unsigned char)lead)) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                char pair[2] = {char(lead), char(trail)};
                dbl[size_t(Row(lead)) * 256 + size_t(trail)] = decode(pair, 2);
            }
        }
    }
    static int Row(int lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xC1; }
};

const DecodeTable& Table() {
    static const DecodeTable table;  // thread-safe, built on first use
    return table;
}
}  // namespace

char32_t CP932Next(const char* text, size_t length, size_t& i) {
    const DecodeTable& t = Table();
    unsigned char c = (unsigned char)text[i];
    // A lead byte at the end or before a NUL falls through to the single table, where it has no
    // entry and yields U+FFFD. Trail bytes outside 0x40–0xFC hit empty entries and also yield
    // U+FFFD.
    if (IsLead(c) && i + 1 < length && text[i + 1] != 0) {
        char16_t cp = t.dbl[size_t(DecodeTable::Row(c)) * 256 + (unsigned char)text[i + 1]];
        i += 2;
        return cp ? char32_t(cp) : 0xFFFD;
    }
    ++i;
    // A NUL still advances i by one.
    if (c == 0) return 0;
    return t.single[c] ? char32_t(t.single[c]) : 0xFFFD;
}

std::vector<char32_t> CP932ToCodePoints(const char* text, size_t length) {
    std::vector<char32_t> cps;
    cps.reserve(length);
    size_t i = 0;
    while (i < length && text[i] != 0) cps.push_back(CP932Next(text, length, i));
    return cps;
}
