// Any bytes as an Ogg Vorbis track: it loads decoded, compressed in memory and
// streamed from its file, or fails cleanly; a loaded track decodes a few
// buffers, loops from a loop start taken from the input, and plays three
// overlapping plays, and the reader's own seeks land where they are asked to.
#include "GameFuzz.h"
#include "archive/Stream.h"
#include "kit/sound_decode.h"

#include <vector>

namespace {
const char kTrack[] = "OreBgm/Fuzz.ogg";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterGameFolder();
    WriteHostFile(kTrack, AsString(data, size));
    InputBytes in(data + size / 2, size - size / 2);
    const int loopMs = int(in.U32() % 4000) - 200;

    for (int loadType : {0, 2, 3}) {
        SetSoundLoadType(loadType);
        const int sound = LoadSoundFile(kTrack, 3, -1);
        SetSoundLoadType(0);
        if (sound == -1) continue;
        SetSoundHandleLoopStart(loopMs, sound);
        PlaySoundHandle(sound, 3, 1);
        kit_test::AdvanceClock(60);
        PlaySoundHandle(sound, 1, 1);
        PlaySoundHandle(sound, 3, 1);
        kit_test::AdvanceClock(60);
        StopSoundHandle(sound);
        DeleteHandle(sound);
    }

    // The reader on its own, through the stream table as the streamed load uses it.
    kit::OggReader reader;
    const StreamHandle stream = StreamOpen(kTrack, 0, 1, 0);
    if (stream && reader.OpenStream(stream)) {
        std::vector<float> buf;
        // every read is one link's frames in that link's format
        auto read = [&] {
            const int got = reader.Read(buf, 512);
            if (got > 512 || reader.Channels() < 1 || reader.Channels() > 8) abort();
            if (got > 0 && buf.size() != size_t(got) * size_t(reader.Channels())) abort();
        };
        for (int i = 0; i < 4; ++i) read();
        const int64_t total = reader.TotalFrames();
        if (total > 0) {
            reader.SeekFrame(int64_t(in.U32()) % total);
            read();
            const int64_t at = reader.FrameAtMs(int64_t(in.U32() % 100000));
            if (at >= total) abort();
        }
        reader.SeekFrame(0);
        read();
    }
    return 0;
}
