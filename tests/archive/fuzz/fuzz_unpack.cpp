// The unpacker against a plain byte-by-byte reading of the token format: both
// agree on every block, and neither touches memory outside block and output.
#include "archive/ArchiveFormat.h"
#include "archive/Unpack.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads bytes 0 to 3 as the output size and byte 8 as the marker; tokens start at byte 9. A
// non-marker byte is a literal, and a doubled marker is one literal marker. Marker then code c is
// a copy: codes above the marker drop by one, length is c >> 3 (plus five high bits from an extra
// byte when bit 2 is set) plus 4, and c & 3 gives one to three bytes of distance - 1, or 3 for the
// previous distance plus one. For example, c = 0x10 with distance byte 2 copies 6 bytes from 3
// back. The caller's head-size check keeps b[8] in range.
bool Reference(const std::vector<uint8_t>& b, std::vector<uint8_t>* out) {
    uint8_t marker = b[8];
    size_t i = 9, previous = 0;
    size_t size = Load32(b.data());
    while (i < b.size()) {
        uint8_t x = b[i++];
        if (x != marker) {
            out->push_back(x);
        } else {
            if (i >= b.size()) return false;
            uint8_t c = b[i++];
            if (c == marker) {
                out->push_back(marker);
            } else {
                if (c > marker) --c;
                size_t length = c >> 3;
                if (c & 4) {
                    if (i >= b.size()) return false;
                    length |= size_t(b[i++]) << 5;
                }
                length += 4;
                size_t index = 0, bytes = (c & 3) == 3 ? 0 : (c & 3) + 1;
                if (i + bytes > b.size()) return false;
                for (size_t k = 0; k < bytes; ++k) index |= size_t(b[i + k]) << (8 * k);
                i += bytes;
                size_t distance = (c & 3) == 3 ? previous + 1 : index + 1;
                previous = distance;
                if (distance > out->size()) return false;
                for (size_t k = 0; k < length; ++k) out->push_back((*out)[out->size() - distance]);
            }
        }
        // Checked after every token, so an oversized copy fails at once.
        if (out->size() > size) return false;
    }
    return out->size() == size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A block shorter than the head must be rejected even with no room for output.
    if (size < kPackedHeadSize) {
        uint8_t out[1];
        if (UnpackLz(data, size, out, 0) != -1) abort();
        return 0;
    }
    // The head as given (sizes that may disagree), then made to agree.
    std::vector<uint8_t> block(data, data + size);
    // The wanted size is kept below 65536, so the output buffer stays small.
    uint32_t want = Load32(block.data()) % (1u << 16);
    std::vector<uint8_t> out(want + 1);  // never null, even for an empty output
    int64_t raw = UnpackLz(block.data(), block.size(), out.data(), want);
    // The first call sees the head as fuzzed; it may succeed only if both stored sizes already
    // equal want and the block length.
    if (raw != -1 && (Load32(block.data()) != want || Load32(block.data() + 4) != size)) abort();
    // The head is then made to agree, and the second call must succeed exactly when the reference
    // does, with length want, equal bytes, and want within MaxUnpackedSize of the block.
    Store32(block.data(), want);
    Store32(block.data() + 4, uint32_t(size));
    int64_t r = UnpackLz(block.data(), block.size(), out.data(), want);
    out.resize(want);
    std::vector<uint8_t> ref;
    ref.reserve(want);
    bool ok = Reference(block, &ref);
    if (ok != (r >= 0)) abort();
    if (ok && (r != int64_t(want) || ref != out)) abort();
    if (ok && want > MaxUnpackedSize(size)) abort();
    return 0;
}
