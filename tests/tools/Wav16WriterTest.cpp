// The tool's 16-bit WAV writer: every value scaled and saturated exactly as a 64-bit
// product would be, across block boundaries, for factors near the 32-bit fast path's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tools/vask-tool/Wav16Writer.h"

namespace {

std::vector<uint8_t> Written(const std::vector<int32_t>& values, int32_t factor)
{
    VaskTest::CScratchDir dir;
    const std::filesystem::path path = dir / "out.wav";
    Kivo::FileSystem::COutputFile file;
    EXPECT_TRUE(file.Open(wxString::FromUTF8(path.string())));
    EXPECT_TRUE(VaskTool::WriteWav16(file, 44100, 2, values.data(), values.size(), factor));
    EXPECT_TRUE(file.Close());
    const std::vector<unsigned char> bytes = VaskTest::ReadBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

TEST(Wav16Writer, SamplesSaturateAsTheWideProductDoes)
{
    for (const int32_t factor : {1, 3, 4, 7, 32768, 32769, 1 << 20, (1 << 20) + 1, INT32_MAX, 0, -1, -4, INT32_MIN}) {
        // Around every value where the result or the fast path's bound changes.
        std::vector<int32_t> values = {0, 1, -1, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
        for (int32_t edge : {32767, 32768, 32769}) {
            const int32_t q = factor != 0 && factor != INT32_MIN ? edge / std::max(1, std::abs(factor)) : edge;
            for (int32_t d = -2; d <= 2; ++d) {
                values.push_back(q + d);
                values.push_back(-q + d);
            }
        }
        // More than one block of the writer.
        for (int32_t i = 0; i < 70000; ++i)
            values.push_back((i * 2654435761u) >> (i % 31));
        const std::vector<uint8_t> bytes = Written(values, factor);
        ASSERT_EQ(bytes.size(), 44 + 2 * values.size()) << factor;
        for (size_t i = 0; i < values.size(); ++i) {
            const int64_t want = std::clamp<int64_t>(int64_t(values[i]) * factor, -32768, 32767);
            const auto got = static_cast<int16_t>(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
            ASSERT_EQ(got, want) << "factor " << factor << " value " << values[i] << " at " << i;
        }
    }
}
