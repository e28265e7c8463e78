// Memory streams, until the file layer provides them; its definitions take precedence.
#include "archive/Stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#define WEAK __attribute__((weak))

// With no memory left this returns null; a new stream starts at 0 with its end flag clear.
WEAK MemoryStream* OpenMemoryStream(const void* data, int32_t size) {
    auto* m = new (std::nothrow) MemoryStream;
    if (m) *m = MemoryStream{data, size, 0, 0};
    return m;
}
WEAK int CloseMemoryStream(intptr_t stream) {
    delete reinterpret_cast<MemoryStream*>(stream);
    return 0;
}
WEAK int32_t TellMemoryStream(intptr_t stream) { return reinterpret_cast<MemoryStream*>(stream)->position; }
// Origin 0 counts from the start, 1 from the position, 2 from the end; any other origin goes to 0.
// The result is clamped to 0 to size, so -5 from the start gives 0.
WEAK int SeekMemoryStream(intptr_t stream, int32_t offset, int origin) {
    auto* m = reinterpret_cast<MemoryStream*>(stream);
    int64_t t = origin == 0 ? offset : origin == 1 ? int64_t(m->position) + offset
                            : origin == 2 ? int64_t(m->size) + offset : 0;
    m->position = int32_t(std::clamp<int64_t>(t, 0, m->size));
    m->atEnd = 0;
    return 0;
}
// At the end it sets the end flag and gives 0. When fewer bytes remain than one element, those
// bytes are copied and 1 is returned: with 10 bytes left and 16-byte elements, 10 bytes come back
// as one element.
WEAK size_t ReadMemoryStream(void* buffer, size_t elementSize, size_t count, intptr_t stream) {
    auto* m = reinterpret_cast<MemoryStream*>(stream);
    if (m->position == m->size) {
        m->atEnd = 1;
        return 0;
    }
    if (elementSize == 0 || count == 0) return 0;
    size_t left = size_t(m->size - m->position);
    if (elementSize * count > left) count = left / elementSize;
    size_t bytes = count > 0 ? count * elementSize : left;
    memcpy(buffer, static_cast<const char*>(m->data) + m->position, bytes);
    m->position += int32_t(bytes);
    m->atEnd = 0;
    return count > 0 ? count : 1;
}
