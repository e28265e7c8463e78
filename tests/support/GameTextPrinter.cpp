/*
 * Decides whether a string is Shift_JIS game text and, if so, prints it quoted in UTF-8 with
 * C-style escapes. PrintGameText first rejects control bytes, pure ASCII and well-formed UTF-8, so
 * only strings that GoogleTest would otherwise show as raw bytes are converted; IsUtf8 and PutUtf8
 * are its helpers.
 */
#include "tests/support/GameTextPrinter.h"

#include <vector>

#include "kit/sjis.h"

namespace support {

namespace {

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing past U+10FFFF.
bool IsUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int more = 0;
        char32_t cp = 0, least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1, cp = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, cp = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The last continuation byte sits at i + more, which must be below size. With three bytes
        // left and a four-byte lead (more = 3), i + 3 equals size, so the sequence is cut short.
        if (i + size_t(more) >= s.size()) return false;  // cut short
        for (int k = 1; k <= more; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // least rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += size_t(more) + 1;
    }
    return true;
}

void PutUtf8(char32_t cp, std::ostream& os) {
    if (cp < 0x80) {
        os << char(cp);
    } else if (cp < 0x800) {
        os << char(0xC0 | (cp >> 6)) << char(0x80 | (cp & 0x3F));
    } else {
        os << char(0xE0 | (cp >> 12)) << char(0x80 | ((cp >> 6) & 0x3F)) << char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

bool PrintGameText(const std::string& s, std::ostream* os) {
    bool ascii = true;
    for (char c : s) {
        const unsigned char b = static_cast<unsigned char>(c);
        // No second byte of Shift_JIS is below 0x40: such a byte is a character of its own.
        if (b == 0x7F || (b < 0x20 && b != '\t' && b != '\r' && b != '\n')) return false;
        ascii = ascii && b < 0x80;
    }
    // Pure ASCII and well-formed UTF-8 already print readably through GoogleTest's own printer, so
    // false hands them back to it.
    if (ascii || IsUtf8(s)) return false;
    const std::vector<char32_t> text = CP932ToCodePoints(s.data(), s.size());
    for (char32_t cp : text)
        if (cp == 0xFFFD) return false;  // a byte that does not decode
    *os << '"';
    for (char32_t cp : text) {
        switch (cp) {
        case '"': *os << "\\\""; break;
        case '\\': *os << "\\\\"; break;
        case '\t': *os << "\\t"; break;
        case '\r': *os << "\\r"; break;
        case '\n': *os << "\\n"; break;
        default: PutUtf8(cp, *os);
        }
    }
    *os << '"';
    return true;
}

}  // namespace support
