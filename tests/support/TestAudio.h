#pragma once
// Audio test files: little-endian PCM WAV written from integer samples, and sox runs.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace VaskTest {

// Interleaved samples at their own width (16-bit: -32768..32767); 8, 16, 24 or 32 bits (8-bit
// samples are stored unsigned, as WAV keeps them).
inline std::vector<unsigned char> MakeWav(const std::vector<int32_t>& samples, int channels, int bits,
                                          uint32_t rate)
{
    const uint32_t bytes = uint32_t(bits / 8);
    const uint32_t dataSize = uint32_t(samples.size()) * bytes;
    std::vector<unsigned char> out;
    auto put = [&out](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto tag = [&out](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(t[i]));
    };
    tag("RIFF");
    put(36 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(uint32_t(channels), 2);
    put(rate, 4);
    put(rate * bytes * uint32_t(channels), 4);
    put(bytes * uint32_t(channels), 2);
    put(uint32_t(bits), 2);
    tag("data");
    put(dataSize, 4);
    for (int32_t s : samples)
        put(uint32_t(bits == 8 ? s + 128 : s), int(bytes));
    return out;
}

inline void WriteWav(const std::filesystem::path& path, const std::vector<int32_t>& samples, int channels,
                     int bits, uint32_t rate)
{
    WriteBytes(path, MakeWav(samples, channels, bits, rate));
}

inline bool HaveSox()
{
    static const bool have = std::system("sox --version >/dev/null 2>&1") == 0;
    return have;
}

// Runs "sox ARGS" with stderr discarded; true on success.
inline bool RunSox(const std::string& args)
{
    return std::system(("sox " + args + " 2>/dev/null").c_str()) == 0;
}

}  // namespace VaskTest
