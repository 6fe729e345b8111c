/*
 * Carries test strokes through the codec in both directions and supplies the signals and file
 * lookups that the tests need. Encoding fills a map if the caller gave none, writes the header
 * sections, encodes the strokes one by one and finishes into a byte vector. Decoding takes such
 * bytes, reads the headers first and then follows the stroke ids listed in the map. The shift
 * recorded while encoding is what the expected-sample calculation needs to predict decoded values.
 */
#include "CodecTestUtil.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "kivo/codec/Decode.h"
#include "kivo/codec/Encode.h"
#include "kivo/codec/Progress.h"
#include "kivo/codec/UzoStream.h"

namespace CodecTest {

const std::vector<CodecVersion>& AllVersions()
{
    static const std::vector<CodecVersion> versions = {
        {1, 0, 1, 0}, {2, 0, 1, 0}, {3, 0, 2, 12}, {3, 1, 2, 12}, {4, 0, 2, 5}};
    return versions;
}

std::string VersionName(const CodecVersion& v)
{
    std::string s = "format" + std::to_string(v.format);
    // Format 3 is listed with two variants, so a letter keeps their names apart in failure
    // messages: variant 0 gives format3A and variant 1 format3B.
    if (v.format == 3)
        s += v.variant ? "B" : "A";
    return s;
}

SEncoded EncodeStrokes(const CodecVersion& version, const std::vector<SStrokeInput>& strokes, VR1::SSmpFile* file,
                       int32_t scalingMode, int32_t precision)
{
    VR1::SSmpFile local;
    VR1::SSmpFile& f = file ? *file : local;
    // A map that already lists strokes is left alone, so a caller who fills it must use the ids of
    // the strokes passed in. Otherwise the zones sit side by side without overlap: keys 28 to 32,
    // then 33 to 37, and so on.
    if (f.m_map.m_strokes.empty()) {
        int key = 30;
        for (const auto& s : strokes) {
            VR1::SMapZone z(key);
            z.m_topNote = key + 2;
            z.m_btmNote = key - 2;
            f.m_map.AddZone(z);
            VR1::SMapStroke ms;
            ms.m_strokeId = s.id;
            f.m_map.AddStroke(ms);
            key += 5;
        }
    }
    SEncodeSettings settings;
    settings.precision = precision;
    settings.scalingMode = scalingMode;
    CProgress progress;
    VR1::CEncode encoder(version, settings, progress);
    encoder.BuildHeaderSections(f);
    SEncoded out;
    for (const auto& s : strokes) {
        CSmpStreamMemory stream;
        int32_t peak = 0;
        for (int32_t v : s.samples) {
            stream.Push(v);
            // The peak keeps the sign of the largest magnitude, and the first of equals wins: 3,
            // -8, 8 gives -8. The 64-bit abs is needed because the magnitude of INT32_MIN does not
            // fit in 32 bits.
            if (std::abs(int64_t(v)) > std::abs(int64_t(peak)))
                peak = v;
        }
        SSmpInfo& info = stream.Info();
        info.sampleRate = s.rate;
        info.channels = s.channels;
        info.bits = s.bits;
        info.start = s.start;
        info.loopStart = s.loopStart;
        // The end counts interleaved samples over all channels, not frames, just like start and
        // loopStart.
        info.end = s.end < 0 ? static_cast<int32_t>(s.samples.size()) : s.end;
        info.level = info.peak = peak;
        VR1::SStrokeSettings st;
        st.m_strokeId = s.id;
        st.m_loopEnabled = s.looped;
        st.m_detune = s.detune;
        st.m_gain = s.gain;
        encoder.EncodeStroke(st, stream);
        const VR1::SStrokeEncode* r = encoder.GetStroke(s.id);
        out.strokes[s.id] = {r->finalPrecision, r->code.m_shift, r->code};
    }
    DUzoStreamMemory output;
    encoder.Finish(output);
    out.bytes = output.ToVector();
    out.globalLevel = encoder.GlobalLevel();
    return out;
}

void DecodeAll(const std::vector<uint8_t>& bytes, SDecoded& out, const std::string& name)
{
    DUzoStreamMemory input;
    input.Adopt(bytes);
    VR1::CDecode decoder(name);
    decoder.ReadHeaderSections(input, out.file);
    out.version = decoder.Version();
    // Strokes are found through the map alone, so the headers must be read before this loop. If a
    // stroke is refused, the exception leaves out holding the strokes decoded so far.
    for (const auto& ms : out.file.m_map.m_strokes) {
        SDecodedStroke d;
        CSmpStreamMemory stream;
        decoder.DecodeStroke(ms.m_strokeId, input, d.settings, stream);
        d.info = stream.Info();
        for (int32_t i = 0; i < stream.GetSize(); ++i)
            d.values.push_back(*stream.Data(i));
        out.strokes[ms.m_strokeId] = std::move(d);
    }
    decoder.Finish(input, out.file);
}

// With loopStart 1000 and end 2400, sample 2500 is read from 1000 + 1500 % 1400 = 1100. The looped
// flag plays no part here.
int32_t ExpectedSample(const SStrokeInput& in, int64_t i, int32_t shift)
{
    int64_t end = in.end < 0 ? static_cast<int64_t>(in.samples.size()) : in.end;
    // Requiring end beyond loopStart also keeps the modulo from dividing by zero.
    if (end > in.loopStart && i > in.loopStart)
        i = in.loopStart + (i - in.loopStart) % (end - in.loopStart);
    int32_t v = i < static_cast<int64_t>(in.samples.size()) ? in.samples[static_cast<size_t>(i)] : 0;
    // A negative shift drops low bits and keeps the sign. The left shift goes through unsigned
    // because shifting a negative value left is undefined before C++20.
    return shift < 0 ? v >> -shift : static_cast<int32_t>(static_cast<uint32_t>(v) << shift);
}

namespace {
uint32_t Le(const uint8_t* p, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}
}  // namespace

SWav ReadWav(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SWav wav;
    // The RIFF header takes 12 bytes, and the chunks follow it.
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        uint32_t size = Le(&b[pos + 4], 4);
        size_t body = pos + 8;
        if (std::memcmp(&b[pos], "fmt ", 4) == 0) {
            wav.channels = static_cast<int32_t>(Le(&b[body + 2], 2));
            wav.rate = static_cast<int32_t>(Le(&b[body + 4], 4));
            wav.bits = static_cast<int32_t>(Le(&b[body + 14], 2));
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            // The sample size comes from the fmt chunk, which therefore has to precede the data
            // chunk.
            int bytes = wav.bits / 8;
            // A data size larger than the rest of the file is cut to the bytes present, and a
            // partial last sample is dropped.
            size_t n = std::min<size_t>(size, b.size() - body) / static_cast<size_t>(bytes);
            for (size_t i = 0; i < n; ++i) {
                // Moving the sample to the top and back extends its sign: 16-bit 0xFFFE becomes
                // 0xFFFE0000 and then -2.
                int shift = 32 - wav.bits;
                wav.samples.push_back(static_cast<int32_t>(Le(&b[body + i * bytes], bytes) << shift) >> shift);
            }
            return wav;
        }
        // Chunks are padded to an even length, so a body of 5 bytes takes 6.
        pos = body + size + (size & 1);
    }
    throw std::runtime_error("no WAV data in " + path);
}

std::vector<int32_t> Noise(size_t n, int32_t bits, uint32_t seed)
{
    std::mt19937 rng(seed);
    // For 16 bits hi is 32767, and the range is the full -32768 to 32767.
    const int32_t hi = (1 << (bits - 1)) - 1;
    std::uniform_int_distribution<int32_t> dist(-hi - 1, hi);
    std::vector<int32_t> v(n);
    for (auto& x : v)
        x = dist(rng);
    return v;
}

std::vector<int32_t> Sine(size_t frames, int32_t channels, int32_t bits, double period, double amplitude)
{
    std::vector<int32_t> v;
    const double full = std::ldexp(1.0, bits - 1) - 1;
    // Each further channel gets a longer period, the second twice the first, so swapped or mixed
    // channels show up in a comparison.
    for (size_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c)
            v.push_back(static_cast<int32_t>(std::lround(full * amplitude * std::sin(2 * M_PI * f / (period * (c + 1))))));
    return v;
}

long FindSection(const std::vector<uint8_t>& bytes, const char* tag, int format)
{
    // The header is a tag of 4 bytes, or 3 before format 3, then further fields, with a big-endian
    // body length in its last 4 bytes.
    const size_t header = format >= 3 ? 12 : 9;
    size_t pos = 0;
    while (pos + header <= bytes.size()) {
        std::string t = format >= 3 ? std::string(bytes.begin() + pos, bytes.begin() + pos + 4)
                                    : std::string(bytes.begin() + pos, bytes.begin() + pos + 3);
        // A zero byte in front of a three-letter tag is dropped, so the same "stk" or "map" works
        // for every format.
        if (t.size() == 4 && t[0] == 0)
            t = t.substr(1);
        if (t == tag)
            return static_cast<long>(pos);
        size_t lenAt = pos + header - 4;
        uint32_t length = static_cast<uint32_t>(bytes[lenAt]) << 24 | bytes[lenAt + 1] << 16 | bytes[lenAt + 2] << 8 |
                          bytes[lenAt + 3];
        pos += header + length;
    }
    return -1;
}

}  // namespace CodecTest
