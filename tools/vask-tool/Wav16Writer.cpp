/*
 * Builds a 44-byte PCM header in memory, writes it, then scales, saturates and writes the samples
 * in blocks through one reused buffer. The sizes in the header come from the count beforehand, so
 * the file is written front to back with no seek.
 */
#include "tools/vask-tool/Wav16Writer.h"

#include <algorithm>
#include <vector>

namespace VaskTool {

namespace {

// Stores the low n bytes, lowest first, and returns the place after them: 0x01020304 with n = 2
// gives 04 03.
uint8_t* PutLe(uint8_t* out, uint32_t v, int n)
{
    for (int i = 0; i < n; ++i)
        *out++ = static_cast<uint8_t>(v >> (8 * i));
    return out;
}

}  // namespace

bool WriteWav16(Kivo::FileSystem::COutputFile& file, int32_t rate, int32_t channels, const int32_t* values,
                size_t count, int32_t factor)
{
    if (!file.IsOpen())
        return false;
    // Two bytes for each value. The header's size fields have 32 bits, so 36 + count * 2 must fit
    // them.
    const uint32_t data = static_cast<uint32_t>(count * 2);
    uint8_t header[44];
    uint8_t* p = header;
    p = std::copy_n("RIFF", 4, p);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    p = PutLe(p, 36 + data, 4);
    p = std::copy_n("WAVEfmt ", 8, p);
    p = PutLe(p, 16, 4);
    p = PutLe(p, 1, 2);
    p = PutLe(p, static_cast<uint32_t>(channels), 2);
    p = PutLe(p, static_cast<uint32_t>(rate), 4);
    p = PutLe(p, static_cast<uint32_t>(rate * channels * 2), 4);
    p = PutLe(p, static_cast<uint32_t>(channels * 2), 2);
    p = PutLe(p, 16, 2);
    p = std::copy_n("data", 4, p);
    PutLe(p, data, 4);
    if (!file.Write(header, sizeof header))
        return false;
    constexpr size_t kBlock = 32768;
    // With a count of 0 the loop is skipped, and the header alone is a successful result.
    std::vector<uint8_t> block(2 * std::min(count, kBlock));
    // A value beyond +-(32768 / factor + 1) saturates whatever it is: clamped there first,
    // its product fits 32 bits and the loop runs on 32-bit lanes.
    const bool narrow = factor >= 1 && factor <= (1 << 20);
    // With factor 3 the bound is 10923, and 10923 * 3 = 32769 already saturates, so the first
    // clamp changes no result. Factors outside the narrow range, zero and negative ones included,
    // take the 64-bit loop.
    const int32_t bound = narrow ? 32768 / factor + 1 : 0;
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(kBlock, count - done);
        const int32_t* in = values + done;
        uint8_t* out = block.data();
        if (narrow) {
            for (size_t i = 0; i < n; ++i) {
                const int32_t v = std::clamp(std::clamp(in[i], -bound, bound) * factor, -32768, 32767);
                out[2 * i] = static_cast<uint8_t>(v);
                out[2 * i + 1] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
            }
        } else {
            for (size_t i = 0; i < n; ++i) {
                const int64_t v = std::clamp<int64_t>(int64_t(in[i]) * factor, -32768, 32767);
                out[2 * i] = static_cast<uint8_t>(v);
                out[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
            }
        }
        // On failure the header already states the full size, so the partial file must not be
        // used.
        if (!file.Write(block.data(), 2 * n))
            return false;
        done += n;
    }
    return true;
}

}  // namespace VaskTool
