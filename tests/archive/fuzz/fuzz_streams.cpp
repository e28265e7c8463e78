// Random sequences of stream operations on archive members (packed and stored),
// loose files and memory streams: every read delivers the bytes at the stream's
// position, and positions stay where the operations put them.
#include "FuzzFixture.h"
#include "tools/Packer.h"

#include <cstring>
#include <string>

namespace {

// Each byte is (i * 7 + seed) % 13, plus seed * 3 at every 97th index, so neighbouring positions
// differ and a read from the wrong offset fails the comparison; for seed 1, byte 0 is 1 + 3 = 4
// and byte 1 is 8.
std::string Content(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + seed) % 13 + (i % 97 == 0 ? seed * 3 : 0));
    return s;
}

// One thing a slot can open; content holds the exact bytes each read is checked against.
struct Target {
    const char* path;  // null: a memory stream
    std::string content;
    bool clamps;  // members and memory streams clamp seeks; loose files do not
};

// Filled once by Setup: entries 0 to 2 are archive members, 3 a loose file, 4 a memory stream over
// its own content.
Target g_targets[5];

// Writes the two archives and the loose file into the fuzz folder, so the paths in g_targets
// resolve; it must run before any stream is opened. The second archive is built with version 1,
// the first with the default version.
void Setup() {
    EnterFuzzFolder();
    g_targets[0] = {"Material/packed.bin", Content(7000, 1), true};
    g_targets[1] = {"Material/Sub/stored.bin", Content(3000, 2), true};
    g_targets[2] = {"OreBgm/v1.bin", Content(2500, 3), true};
    g_targets[3] = {"loose.bin", Content(4000, 4), false};
    g_targets[4] = {nullptr, Content(1500, 5), true};
    PackNode material;
    material.folder = true;
    PackNode packed, sub, stored;
    packed.name = "packed.bin";
    packed.data = g_targets[0].content;
    stored.name = "stored.bin";
    stored.data = std::string(1, '\0') + "x";  // replaced below
    stored.data = g_targets[1].content;
    sub.name = "Sub";
    sub.folder = true;
    sub.children.push_back(stored);
    material.children = {packed, sub};
    PackOptions o;
    o.keyString = kFuzzKey;
    WriteHostFile("MATERIAL.w58", BuildArchive(material, o));
    PackNode ore;
    ore.folder = true;
    PackNode v1;
    v1.name = "v1.bin";
    v1.data = g_targets[2].content;
    ore.children = {v1};
    o.version = 1;
    WriteHostFile("OREBGM.w58", BuildArchive(ore, o));
    WriteHostFile("loose.bin", g_targets[3].content);
}

}  // namespace

// Each op byte may be followed by operand bytes; when the input runs out, next() yields 0, so a
// truncated operation still runs with zero operands.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Setup runs once per process, and its files stay in place for every later input.
    static bool ready = false;
    if (!ready) {
        Setup();
        ready = true;
    }
    // Four slots, each closed, a file handle or a memory stream; which[] keeps the target a slot
    // last opened, and the read and seek checks use it.
    StreamHandle handles[4] = {};
    int which[4] = {};
    MemoryStream* memory[4] = {};
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    std::string buf(4096, '\0');
    while (i < size) {
        uint8_t op = next();
        // Bits 4 and 5 pick the slot and bits 0 to 2 the operation; op 0x25, for example, is a
        // seek on slot 2.
        int slot = (op >> 4) & 3;
        const Target& t = g_targets[which[slot]];
        bool open = handles[slot] || memory[slot];
        intptr_t ms = reinterpret_cast<intptr_t>(memory[slot]);
        auto tell = [&]() { return memory[slot] ? TellMemoryStream(ms) : StreamTell(handles[slot]); };
        switch (op & 7) {
        case 0: {
            // An open slot ignores a second open, so its handle is never overwritten and lost.
            if (open) break;
            which[slot] = next() % 5;
            const Target& n = g_targets[which[slot]];
            if (n.path) {
                handles[slot] = StreamOpen(n.path, 0, 1, 0);
                // Every path target exists after Setup, so a failed open aborts.
                if (!handles[slot]) abort();
            } else {
                memory[slot] = OpenMemoryStream(n.content.data(), int32_t(n.content.size()));
            }
            break;
        }
        case 1:
            if (handles[slot] && StreamClose(handles[slot]) != 0) abort();
            if (memory[slot]) CloseMemoryStream(ms);
            // Both fields are cleared, so closing an already closed slot does nothing.
            handles[slot] = 0;
            memory[slot] = nullptr;
            break;
        case 2:
        case 3: {
            if (!open) break;
            // Element size is 0 to 8 and count is 0 to 765; the product is capped to the buffer.
            // Size 8 with count 600 asks for 4800 bytes, so count drops to 512.
            size_t elementSize = next() % 9, count = size_t(next()) * 3;
            if (elementSize * count > buf.size()) count = buf.size() / (elementSize ? elementSize : 1);
            int32_t before = tell();
            size_t got = memory[slot] ? ReadMemoryStream(&buf[0], elementSize, count, ms)
                                      : StreamRead(&buf[0], elementSize, count, handles[slot]);
            int32_t after = tell();
            // A read never moves backwards. For file handles, the position moves at most the bytes
            // asked for, and the whole elements reported cannot exceed the distance moved.
            if (after < before) abort();
            size_t moved = size_t(after - before);
            if (moved > elementSize * count && !memory[slot]) abort();
            if (!memory[slot] && got * elementSize > moved) abort();
            // The bytes read must match the content at the old position. compare clips the content
            // substring, so a read that runs past the end of the content also fails. The check is
            // skipped when a loose file sits beyond its end.
            if (before <= int32_t(t.content.size()) && moved &&
                buf.compare(0, moved, t.content, size_t(before), moved) != 0)
                abort();
            break;
        }
        case 4:
        case 5: {
            if (!open) break;
            // Two input bytes form a signed 16-bit offset; op 5 multiplies it by 40, reaching
            // about ±1.3 million, far past every target.
            int32_t offset = int16_t(next() | (next() << 8)) * ((op & 1) ? 40 : 1);
            int origin = next() % 4;
            int r = memory[slot] ? SeekMemoryStream(ms, offset, origin) : StreamSeek(handles[slot], offset, origin);
            int32_t at = tell();
            // A successful seek never leaves a negative position, and a clamping target never ends
            // up past its size.
            if (r == 0 && at < 0) abort();
            if (t.clamps && at > int32_t(t.content.size())) abort();
            break;
        }
        case 6:
            if (open) {
                int e = memory[slot] ? MemoryStreamEof(ms) : StreamEof(handles[slot]);
                // Eof may report only 0, 1 or -1.
                if (e != 0 && e != -1 && e != 1) abort();
            }
            break;
        default:
            // Any open file handle must pass the idle check between operations; memory slots are
            // not checked.
            if (handles[slot] && StreamIdleCheck(handles[slot]) != 1) abort();
            break;
        }
    }
    // Streams left open are closed here, so no handle carries over to the next input.
    for (int s = 0; s < 4; ++s) {
        if (handles[s]) StreamClose(handles[s]);
        if (memory[s]) CloseMemoryStream(reinterpret_cast<intptr_t>(memory[s]));
    }
    return 0;
}
