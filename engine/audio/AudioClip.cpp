/*
 * Turns RIFF WAVE files into float clips and writes float frames back out as such files. Reading
 * loads the whole file, walks its chunks to find the format and the sample data, and converts only
 * after that, so the two chunks may come in either order. A file that cannot be used ends in a
 * DataError rather than a partly filled clip.
 */
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/core/Errors.h"

namespace engine {

namespace {

// The top byte is widened before the shift: as an int, a byte of 0x80 or more would be shifted
// into the sign bit.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void Put32(std::ostream& o, uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    o.write(reinterpret_cast<const char*>(b), 4);
}
void Put16(std::ostream& o, uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    o.write(reinterpret_cast<const char*>(b), 2);
}

}  // namespace

AudioClip LoadWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError("Cannot read the sound file '" + path.string() + "'");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto fail = [&](const std::string& what) { throw DataError("Sound file '" + path.string() + "': " + what); };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        fail("not a RIFF WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = U32(&bytes[at + 4]);
        // The loop condition keeps at + 8 within the file, so this subtraction cannot wrap, and
        // the reads from body stay in bounds.
        if (size > bytes.size() - at - 8) fail("a chunk runs past the end of the file");
        const unsigned char* body = &bytes[at + 8];
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            format = U16(body);
            channels = U16(body + 2);
            rate = static_cast<int>(U32(body + 4));
            bits = U16(body + 14);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            data = body;
            dataSize = size;
        }
        // Chunks are padded to an even length that the size field leaves out: a 5-byte body moves
        // on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1u);
    }
    if (!data) fail("no data chunk");
    // If no fmt chunk was found, channels is still 0 and the file is refused here.
    if (channels != 1 && channels != 2) fail("only mono and stereo are supported");
    if (rate <= 0 || rate > 384000) fail("bad sample rate");
    AudioClip clip;
    clip.name = path.stem().string();
    clip.sampleRate = rate;
    clip.channels = channels;
    if (format == 1 && bits == 16) {
        // An odd last byte is dropped. Dividing by 32768 maps -32768 to -1 and 32767 to just under
        // 1.
        clip.samples.resize(dataSize / 2);
        for (size_t i = 0; i < clip.samples.size(); ++i)
            clip.samples[i] = static_cast<float>(static_cast<int16_t>(U16(data + 2 * i))) / 32768.0f;
    } else if (format == 3 && bits == 32) {
        clip.samples.resize(dataSize / 4);
        std::memcpy(clip.samples.data(), data, clip.samples.size() * 4);
    } else {
        fail("only 16-bit PCM and 32-bit float samples are supported");
    }
    // Cuts an incomplete last frame: 7 stereo samples become 6.
    clip.samples.resize(clip.samples.size() - clip.samples.size() % static_cast<size_t>(channels));
    return clip;
}

void SaveWav(const std::filesystem::path& path, const float* interleaved, size_t frames, int channels, int sampleRate) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw DataError("Cannot write the sound file '" + path.string() + "'");
    const uint32_t dataBytes = static_cast<uint32_t>(frames * static_cast<size_t>(channels) * 4);
    out.write("RIFF", 4);
    // Counts what follows this field: 4 bytes of WAVE, 8 + 18 for the format chunk and 8 for the
    // data header make 38.
    Put32(out, 38 + dataBytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 18);
    Put16(out, 3);  // IEEE float
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(sampleRate));
    Put32(out, static_cast<uint32_t>(sampleRate * channels * 4));
    Put16(out, static_cast<uint16_t>(channels * 4));
    Put16(out, 32);
    Put16(out, 0);  // no extension: plain float samples
    out.write("data", 4);
    Put32(out, dataBytes);
    out.write(reinterpret_cast<const char*>(interleaved), static_cast<std::streamsize>(dataBytes));
    out.close();  // a full disk shows only when the last bytes go out
    // A stream keeps its error state, so this one test covers the writes above.
    if (!out) throw DataError("Cannot write the sound file '" + path.string() + "'");
}

}  // namespace engine
