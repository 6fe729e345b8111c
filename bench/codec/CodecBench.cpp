// Timing program for the sample codec, run by bench/codec/run.sh next to flac.
//   codec_bench encode OUT IN.wav...   one format-4 file, one stroke per WAV (single thread)
//   codec_bench decode IN OUT.raw      decodes every stroke, writes 16-bit PCM
//   codec_bench requantise IN.wav OUT.wav
//                                      what the encoder keeps of IN (at most 14 bits) as
//                                      16-bit PCM with the dropped low bits zero, for the peer
//   codec_bench worst SECONDS          the attempt loop's worst case: a loop that keeps
//                                      missing the granule; prints seconds per second of audio

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "kivo/codec/Decode.h"
#include "kivo/codec/Encode.h"
#include "kivo/codec/Progress.h"
#include "kivo/codec/UzoStream.h"

using namespace Kivo::Codec;

namespace {

struct SStroke {
    CSmpStreamMemory stream;
    VR1::SStrokeSettings settings;
};

uint32_t Le32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// The first value of largest magnitude in v[0, n), if larger than the peak so far.
void UpdatePeak(const int32_t* v, size_t n, int32_t& peak)
{
    auto magnitude = [](int32_t x) { return static_cast<uint32_t>(std::abs(x)); };
    uint32_t top = 0;
    for (size_t i = 0; i < n; ++i)
        top = std::max(top, magnitude(v[i]));
    if (top <= magnitude(peak))
        return;
    for (size_t i = 0; i < n; ++i)
        if (magnitude(v[i]) == top) {
            peak = v[i];
            return;
        }
}

// Reads a 16-bit PCM WAV into the stroke's sample stream, 64 KB at a time.
bool LoadWav16(const char* path, SStroke& s, int32_t id, int32_t loopFrames)
{
    std::ifstream in(path, std::ios::binary);
    uint8_t head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    SSmpInfo info;
    info.bits = 16;
    uint8_t chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        uint32_t size = Le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            std::vector<uint8_t> fmt(size);
            in.read(reinterpret_cast<char*>(fmt.data()), size);
            info.channels = fmt[2] | fmt[3] << 8;
            info.sampleRate = static_cast<int32_t>(Le32(&fmt[4]));
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            s.stream.Reserve(static_cast<int32_t>(size / 2));
            std::vector<char> bytes(65536);
            std::vector<int32_t> values(32768);
            int32_t peak = 0;
            uint32_t left = size;
            while (left > 0 && in.read(bytes.data(), std::min<uint32_t>(left, 65536))) {
                size_t n = static_cast<size_t>(in.gcount()) / 2;
                const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data());
                for (size_t i = 0; i < n; ++i)
                    values[i] = static_cast<int16_t>(b[2 * i] | b[2 * i + 1] << 8);
                UpdatePeak(values.data(), n, peak);
                s.stream.Write(values.data(), static_cast<int32_t>(n));
                left -= static_cast<uint32_t>(n * 2);
            }
            info.end = s.stream.GetSize();
            info.loopStart = loopFrames > 0 ? info.end - loopFrames * info.channels : 0;
            info.level = info.peak = peak;
            s.stream.Info() = info;
            s.settings.m_strokeId = id;
            s.settings.m_loopEnabled = loopFrames > 0;
            return true;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return false;
}

// The encoded file written straight to disk, as a file-backed stream would.
class CFileOutput : public DUzoStream {
public:
    explicit CFileOutput(const char* path) : m_fd(::open(path, O_RDWR | O_CREAT | O_TRUNC, 0644)) {}
    ~CFileOutput() override
    {
        WriteBack();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool IsOpen() const { return m_fd >= 0; }
    int32_t Flush() override
    {
        WriteBack();
        return m_size;
    }
    void WriteBlock(const uint8_t* bytes, int32_t length, int32_t position) override
    {
        if (length > 0 && ::pwrite(m_fd, bytes, static_cast<size_t>(length), position) == length)
            m_size = std::max(m_size, position + length);
    }
    int32_t ReadBlock(int32_t position, int32_t length, uint8_t* bytes) override
    {
        if (position >= m_size || length <= 0)
            return 0;
        ssize_t got = ::pread(m_fd, bytes, static_cast<size_t>(std::min(length, m_size - position)), position);
        return got > 0 ? static_cast<int32_t>(got) : 0;
    }

private:
    int m_fd;
    int32_t m_size = 0;
};

// Encodes strokes 1..count into one format-4 file in out. Each stroke is loaded into the
// one stroke buffer just before it is encoded, as the application feeds the encoder.
bool EncodeAll(int32_t count, SStroke& stroke, const std::function<bool(int32_t id, SStroke&)>& load,
               DUzoStream& out, const CodecVersion& version = {4, 0, 2, 5}, int32_t* finalPrecision = nullptr)
{
    VR1::SSmpFile file;
    VR1::SMapZone zone(60);
    file.m_map.AddZone(zone);
    for (int32_t id = 1; id <= count; ++id) {
        VR1::SMapStroke ms;
        ms.m_strokeId = id;
        file.m_map.AddStroke(ms);
    }
    SEncodeSettings es;
    es.precision = 14;
    es.scalingMode = 2;
    CProgress progress;
    VR1::CEncode encoder(version, es, progress);
    encoder.BuildHeaderSections(file);
    for (int32_t id = 1; id <= count; ++id) {
        if (!load(id, stroke))
            return false;
        encoder.EncodeStroke(stroke.settings, stroke.stream);
        if (finalPrecision)
            *finalPrecision = encoder.GetStroke(id)->finalPrecision;
    }
    encoder.Finish(out);
    return true;
}

using Bench::Seconds;

int Encode(int argc, char** argv)
{
    auto t = std::chrono::steady_clock::now();
    CFileOutput out(argv[2]);
    SStroke stroke;
    auto load = [&](int32_t id, SStroke& s) {
        s.stream.Clear();
        return LoadWav16(argv[id + 2], s, id, 0);
    };
    if (!out.IsOpen() || !EncodeAll(argc - 3, stroke, load, out))
        return 1;
    out.Flush();
    std::fprintf(stderr, "load, encode and write %.3f s\n", Seconds(t));
    return 0;
}

int Decode(int argc, char** argv)
{
    std::ifstream in(argv[2], std::ios::binary | std::ios::ate);
    DUzoStreamMemory input;
    input.Reserve(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    std::vector<char> chunk(1 << 16);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
        input.WriteBytes(reinterpret_cast<const uint8_t*>(chunk.data()), static_cast<size_t>(in.gcount()));
    input.Flush();
    input.Seek(0);
    VR1::SSmpFile file;
    VR1::CDecode decoder(argv[2]);
    decoder.ReadHeaderSections(input, file);
    std::ofstream out(argv[3], std::ios::binary);
    std::vector<int16_t> pcm;
    CSmpStreamMemory stream;
    for (const auto& ms : file.m_map.m_strokes) {
        VR1::SStrokeSettings settings;
        stream.Clear();
        decoder.DecodeStroke(ms.m_strokeId, input, settings, stream);
        // 14-bit values back to 16-bit PCM, 64 KB of output at a time.
        pcm.resize(32768);
        const int32_t* values = stream.Data(0);
        for (int32_t at = 0; at < stream.GetSize(); at += 32768) {
            const int32_t n = std::min(32768, stream.GetSize() - at);
            for (int32_t i = 0; i < n; ++i)
                pcm[static_cast<size_t>(i)] = static_cast<int16_t>(values[at + i] * 4);
            out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(n) * 2);
        }
    }
    decoder.Finish(input, file);
    return 0;
}

void PutLe(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>(value >> (8 * i) & 0xFF));
}

// Encodes one WAV as one stroke, decodes it again and writes the decoded values moved
// back to the top of 16 bits: the same PCM the encoder coded, for the peer to code.
int Requantise(char** argv)
{
    SStroke stroke;
    if (!LoadWav16(argv[2], stroke, 1, 0))
        return 1;
    const SSmpInfo info = stroke.stream.Info();
    DUzoStreamMemory coded;
    int32_t precision = 16;
    EncodeAll(1, stroke, [](int32_t, SStroke&) { return true; }, coded, {4, 0, 2, 5}, &precision);
    coded.Seek(0);
    VR1::SSmpFile file;
    VR1::CDecode decoder("requantise");
    decoder.ReadHeaderSections(coded, file);
    VR1::SStrokeSettings settings;
    CSmpStreamMemory decoded;
    decoder.DecodeStroke(1, coded, settings, decoded);
    decoder.Finish(coded, file);
    const uint32_t bytes = static_cast<uint32_t>(decoded.GetSize()) * 2;
    std::ofstream out(argv[3], std::ios::binary);
    out.write("RIFF", 4);
    PutLe(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<uint32_t>(info.channels), 2);
    PutLe(out, static_cast<uint32_t>(info.sampleRate), 4);
    PutLe(out, static_cast<uint32_t>(info.sampleRate * info.channels * 2), 4);
    PutLe(out, static_cast<uint32_t>(info.channels * 2), 2);
    PutLe(out, 16, 2);
    out.write("data", 4);
    PutLe(out, bytes, 4);
    const int32_t up = 16 - precision;
    for (int32_t i = 0; i < decoded.GetSize(); ++i)
        PutLe(out, static_cast<uint16_t>(*decoded.Data(i) * (1 << up)), 2);
    std::fprintf(stderr, "kept %d bits\n", precision);
    return out ? 0 : 1;
}

int Worst(int argc, char** argv)
{
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    // 24-bit profile, mono noise whose 24-sample units alternate between full scale (width
    // 14) and half scale (width 13): every unit is a block of its own, none can split, and at
    // precision 14 none can widen (a 14-bit unit sits exactly at the bandwidth limit). The
    // 10-unit loop keeps missing its 127-word granule until the attempts run out.
    std::mt19937 rng(1);
    std::uniform_int_distribution<int32_t> full(-32768, 32767), half(-16384, 16383);
    const int32_t n = static_cast<int32_t>(seconds * 35002) / 48 * 48;
    SStroke s;   // filled before the clock starts
    for (int32_t i = 0; i < n; ++i)
        s.stream.Push(((i + 48 - 5) / 24) % 2 == 0 ? full(rng) : half(rng));
    SSmpInfo& info = s.stream.Info();
    info.sampleRate = 35002;
    info.channels = 1;
    info.bits = 16;
    info.end = n;
    info.loopStart = n - 240;
    info.level = info.peak = -32768;
    s.settings.m_strokeId = 1;
    s.settings.m_loopEnabled = true;
    auto t = std::chrono::steady_clock::now();
    int32_t result = -1;
    try {
        DUzoStreamMemory out;
        EncodeAll(1, s, [](int32_t, SStroke&) { return true; }, out, {2, 0, 1, 0});
    } catch (CSmpEncode::EException e) {
        result = e;
    }
    double took = Seconds(t);
    std::printf("codec worst case attempt loop: %.3f s for %.1f s of mono audio = %.3f s per second of audio (%s)\n",
                took, seconds, took / seconds,
                result < 0 ? "encoded after precision fallback" : result == 0 ? "failed to expand" : "refused");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "encode") == 0)
        return Encode(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "decode") == 0)
        return Decode(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "requantise") == 0)
        return Requantise(argv);
    if (argc >= 2 && std::strcmp(argv[1], "worst") == 0)
        return Worst(argc, argv);
    std::fprintf(stderr, "usage: codec_bench encode OUT IN.wav... | decode IN OUT.raw | requantise IN.wav OUT.wav | "
                         "worst [SECONDS]\n");
    return 2;
}
