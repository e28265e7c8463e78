/*
 * Builds sound files in memory for the tests. Make samples a function into interleaved floats; Wav
 * and Ogg turn those floats into file bytes, and WithSerial rewrites the pages of an existing Ogg
 * so that copies can be joined into a chained file. Write and Read move bytes to and from disk,
 * and Sox runs the external tool on such files. The functions share no state.
 */
#include "sound_files.h"

#include <vorbis/vorbisenc.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sound_files {

// The frame count is rounded, so 0.5 s at 44100 Hz gives 22050 frames; channel c of frame i lands
// at i * channels + c.
std::vector<float> Make(double seconds, int rate, int channels, const std::function<float(int, double)>& fn) {
    size_t frames = size_t(seconds * rate + 0.5);
    std::vector<float> s(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) s[i * size_t(channels) + size_t(c)] = fn(c, double(i) / rate);
    return s;
}

namespace {
// Little-endian, low byte first, as RIFF requires.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 255);
}
void Put16(std::string& s, uint16_t v) {
    s += char(v & 255);
    s += char(v >> 8);
}
}  // namespace

std::string Wav(const std::vector<float>& samples, int rate, int channels, int bits) {
    std::string data;
    for (float f : samples) {
        float c = std::fmax(-1.0f, std::fmin(1.0f, f));
        if (bits == 8) data += char(uint8_t(std::lround(c * 127.0f) + 128));
        else Put16(data, uint16_t(int16_t(std::lround(c * 32767.0f))));
    }
    std::string s = "RIFF";
    // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow plus
    // the data.
    Put32(s, uint32_t(36 + data.size()));
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, uint16_t(channels));
    Put32(s, uint32_t(rate));
    // Byte rate and block align: 44100 Hz stereo 16-bit gives 176400 and 4.
    Put32(s, uint32_t(rate * channels * bits / 8));
    Put16(s, uint16_t(channels * bits / 8));
    Put16(s, uint16_t(bits));
    s += "data";
    Put32(s, uint32_t(data.size()));
    return s + data;
}

std::string Ogg(const std::vector<float>& samples, int rate, int channels, float quality, int serial) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // If the encoder refuses the rate, channels or quality, the result is an empty string.
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_page og;
    ogg_packet op, h1, h2, h3;
    auto page = [&] {
        out.append(reinterpret_cast<char*>(og.header), size_t(og.header_len))
            .append(reinterpret_cast<char*>(og.body), size_t(og.body_len));
    };
    // The three Vorbis headers are flushed onto pages of their own, ahead of any audio.
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    while (ogg_stream_flush(&os, &og)) page();
    // A trailing partial frame is dropped.
    const size_t frames = samples.size() / size_t(channels);
    // Pulls every ready block through analysis and bitrate management, and appends each full page
    // as its packets fill it.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) page();
            }
        }
    };
    // Audio goes in 4096 frames at a time, split from the interleaved layout into one buffer per
    // channel.
    for (size_t at = 0; at < frames; at += 4096) {
        size_t n = std::min<size_t>(4096, frames - at);
        float** buf = vorbis_analysis_buffer(&vd, int(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) buf[c][i] = samples[(at + i) * size_t(channels) + size_t(c)];
        vorbis_analysis_wrote(&vd, int(n));
        drain();
    }
    // Writing zero frames marks the end of the stream, so the drain that follows emits the last
    // packets.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &og)) page();
    // Cleared in the reverse order of setup.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Each page has a 27-byte fixed header whose byte 26 counts the lacing values that follow it;
// those values sum to the body length. The serial number sits in bytes 14 to 17, and the checksum
// covers it, so it is recomputed for each page. A page that runs past the end stops the walk and
// is left as it was.
std::string WithSerial(const std::string& ogg, int serial) {
    std::string out = ogg;
    for (size_t at = 0; at + 27 <= out.size();) {
        auto* page = reinterpret_cast<unsigned char*>(&out[at]);
        const size_t segments = page[26];
        if (at + 27 + segments > out.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += page[27 + i];
        const size_t header = 27 + segments;
        if (at + header + body > out.size()) break;
        for (int i = 0; i < 4; ++i) page[14 + i] = static_cast<unsigned char>((uint32_t(serial) >> (8 * i)) & 255);
        ogg_page og{page, long(header), page + header, long(body)};
        ogg_page_checksum_set(&og);
        at += header + body;
    }
    return out;
}

bool Write(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    // True only if every byte was written and the close succeeded.
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Sox(const std::vector<std::string>& args) {
    std::vector<std::string> all{"sox"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Points into the strings of all, which stay alive until the child has called exec.
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();  // the arguments are made before: the child only calls exec
    if (pid < 0) return false;
    if (pid == 0) {
        execvp("sox", argv.data());
        // If exec fails, the child ends at once with 127, without running the parent's code or
        // flushing its buffers.
        _exit(127);
    }
    int status = 0;
    // The wait is retried when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace sound_files
