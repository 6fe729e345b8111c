#pragma once
// Generated audio for the importer tests and the "sect" fuzz seeds: bursts of constant level
// and WAV files with "sect" tables of any shape, broken ones included.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestAudio.h"

namespace VaskTest {

// A burst of `amplitude` over frames [first, last): frames alternate +a and -a in every channel.
struct SBurst {
    int32_t m_first;
    int32_t m_last;
    int32_t m_amplitude;
};

inline std::vector<int32_t> MakeBursts(int32_t frames, int channels, const std::vector<SBurst>& bursts)
{
    std::vector<int32_t> samples(size_t(frames) * size_t(channels), 0);
    for (const SBurst& b : bursts)
        for (int32_t f = std::max(0, b.m_first); f < std::min(frames, b.m_last); ++f)
            for (int c = 0; c < channels; ++c)
                samples[size_t(f) * size_t(channels) + size_t(c)] = f % 2 == 0 ? b.m_amplitude : -b.m_amplitude;
    return samples;
}

inline std::string WriteBursts(const CScratchDir& dir, const std::string& name, int32_t frames,
                               const std::vector<SBurst>& bursts, int channels = 1, int bits = 16,
                               uint32_t rate = 44100)
{
    const std::filesystem::path path = dir / name;
    WriteWav(path, MakeBursts(frames, channels, bursts), channels, bits, rate);
    return path.string();
}

// One entry of a "sect" table, in its file layout.
struct SSectSpec {
    int32_t m_start = 0, m_loopStart = 0, m_crossFadeStart = 0, m_loopEnd = 0, m_stop = 0, m_level = 0;
    uint8_t m_loop = 0;
};

struct SSectChunkSpec {
    int32_t m_reference = 1000;
    int32_t m_decayA = 0, m_decayB = 0;
    static constexpr int32_t kEntryCount = INT32_MIN;
    int32_t m_count = kEntryCount;  // the stored count; kEntryCount stores the number of entries
    std::vector<SSectSpec> m_entries;
    int64_t m_dataSize = -1;  // bytes of chunk data; -1 the header and the entries
};

inline std::vector<unsigned char> MakeSectChunk(const SSectChunkSpec& spec)
{
    std::vector<unsigned char> block(300 + 44 * spec.m_entries.size(), 0);
    auto put = [&block](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            if (at + size_t(i) < block.size())
                block[at + size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    put(2, uint32_t(spec.m_reference), 4);
    put(148, uint32_t(spec.m_decayA), 4);
    put(152, uint32_t(spec.m_decayB), 4);
    put(298, uint32_t(spec.m_count == SSectChunkSpec::kEntryCount ? int32_t(spec.m_entries.size()) : spec.m_count), 2);
    for (size_t i = 0; i < spec.m_entries.size(); ++i) {
        const SSectSpec& e = spec.m_entries[i];
        const size_t at = 300 + 44 * i;
        put(at + 0, uint32_t(e.m_start), 4);
        put(at + 4, uint32_t(e.m_loopStart), 4);
        put(at + 8, uint32_t(e.m_crossFadeStart), 4);
        put(at + 12, uint32_t(e.m_loopEnd), 4);
        put(at + 16, uint32_t(e.m_stop), 4);
        put(at + 32, uint32_t(e.m_level), 4);
        put(at + 40, e.m_loop, 1);
    }
    if (spec.m_dataSize >= 0)
        block.resize(size_t(spec.m_dataSize), 0);
    return block;
}

// A PCM WAV file with the given "sect" chunks after its data chunk.
inline std::vector<unsigned char> MakeSectWav(const std::vector<int32_t>& samples, int channels, int bits,
                                              uint32_t rate, const std::vector<SSectChunkSpec>& chunks)
{
    std::vector<unsigned char> out = MakeWav(samples, channels, bits, rate);
    if (out.size() % 2)
        out.push_back(0);  // the data chunk's pad byte
    for (const SSectChunkSpec& spec : chunks) {
        const std::vector<unsigned char> data = MakeSectChunk(spec);
        const char id[] = "sect";
        out.insert(out.end(), id, id + 4);
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(uint32_t(data.size()) >> (8 * i)));
        out.insert(out.end(), data.begin(), data.end());
        if (data.size() % 2)
            out.push_back(0);
    }
    const uint32_t riff = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + size_t(i)] = static_cast<unsigned char>(riff >> (8 * i));
    return out;
}

}  // namespace VaskTest
