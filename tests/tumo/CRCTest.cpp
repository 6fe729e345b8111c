/*
 * Checks the CRC-16 and CRC-32 code, the additive sums and the BCD version helpers. The checksums
 * are compared with known values and with slow bit-by-bit versions written here, over many lengths
 * and split points. Whether data arrives in one call, in two, or through the combined update of
 * both registers, the results must be the same.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tumo/Bcd.h"
#include "tumo/CRC.h"
#include "tumo/CRCFold.h"

using namespace Tumo;
using namespace Tumo::CRC;

namespace {

// Nine characters count; the terminating zero of the array is left out by passing 9 as the length.
const char kCheck[] = "123456789";

// Gives the same bytes on every run, so a failure can be repeated from its length alone. Bits 16
// to 23 are used because the low bits of such a generator repeat after short periods.
std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    uint32_t x = 12345;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return v;
}

// Plain bitwise definitions, independent of the tables.
uint16_t BitwiseCrc16(const std::vector<uint8_t>& d)
{
    // Works from the top bit down and returns the register as it is, without a final inversion.
    uint32_t c = 0xFFFF;
    for (uint8_t b : d) {
        c ^= uint32_t(b) << 8;
        for (int i = 0; i < 8; ++i)
            c = (c & 0x8000) ? ((c << 1) ^ 0x1021) & 0xFFFF : (c << 1) & 0xFFFF;
    }
    return static_cast<uint16_t>(c);
}

uint32_t BitwiseCrc32(const std::vector<uint8_t>& d)
{
    // The reflected form: bits are taken from the low end, which is why the polynomial appears
    // reversed, and the register is inverted at the end.
    uint32_t c = 0xFFFFFFFF;
    for (uint8_t b : d) {
        c ^= b;
        for (int i = 0; i < 8; ++i)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

}  // namespace

TEST(CRC, CheckValues)
{
    uint16_t reg = 0;
    EXPECT_EQ(&reg, CRC16Compute(&reg, kCheck, 9));
    EXPECT_EQ(0x29B1, CRC16Get(&reg));
    EXPECT_EQ(0xCBF43926u, CCRC32(kCheck, 9).GetValue());
    EXPECT_EQ(0xCBF43926u, CCRC32X(kCheck, 9).GetValue());
}

TEST(CRC, EmptyInput)
{
    uint16_t reg = 0x1234;
    // A null pointer is accepted with length 0, and the old register value must still be replaced
    // by the start value.
    CRC16Compute(&reg, nullptr, 0);
    EXPECT_EQ(0xFFFF, CRC16Get(&reg));
    reg = 0;
    EXPECT_EQ(0xFFFF, CRC16Reset(&reg));
    EXPECT_EQ(0xFFFF, reg);
    EXPECT_EQ(0u, CCRC32().GetValue());
    EXPECT_EQ(0u, CCRC32X().GetValue());
    CCRC32X c(kCheck, 9);
    c.Update(kCheck, 0);
    EXPECT_EQ(0xCBF43926u, c.GetValue());
    c.Reset();
    EXPECT_EQ(0u, c.GetValue());
}

TEST(CRC, AllOnesResultIsReportedAsZeroOnlyByX)
{
    const uint8_t data[] = {0x61, 0x62, 0x63, 0x3d, 0xbe, 0xdb, 0xca};  // crc32 0xFFFFFFFF
    EXPECT_EQ(0xFFFFFFFFu, CCRC32(data, sizeof data).GetValue());
    EXPECT_EQ(0u, CCRC32X(data, sizeof data).GetValue());
}

TEST(CRC, SplitUpdatesEqualOnePassAndTheBitwiseDefinition)
{
    for (size_t len : {1u, 7u, 8u, 9u, 63u, 255u, 256u, 257u, 271u, 383u, 384u, 527u, 1000u, 4099u, 65536u + 13u,
                       1048576u + 141u}) {
        const auto d = Pattern(len);
        uint16_t whole = 0;
        CRC16Compute(&whole, d.data(), d.size());
        EXPECT_EQ(BitwiseCrc16(d), whole) << len;
        const uint32_t crc32 = CCRC32X(d.data(), d.size()).GetValue();
        EXPECT_EQ(BitwiseCrc32(d), crc32) << len;
        // For lengths below 300 the unsigned subtraction wraps to a huge number, which the check
        // against len then skips.
        for (size_t cut : {size_t(0), size_t(1), size_t(3), len / 3, len - 300, len - 1, len}) {
            if (cut > len)
                continue;
            uint16_t reg = 0;
            CRC16Init(&reg);
            CRC16Update(&reg, d.data(), cut);
            CRC16Update(&reg, d.data() + cut, len - cut);
            EXPECT_EQ(whole, reg) << len << "/" << cut;
            CCRC32X c;
            c.Update(d.data(), cut);
            c.Update(d.data() + cut, len - cut);
            EXPECT_EQ(crc32, c.GetValue()) << len << "/" << cut;
            // Both registers in one pass give the same two results, with and without the
            // 256-bit fold.
            for (const bool wide : {true, false}) {
                // The switch outlives this loop, so it is set back to true below; otherwise later
                // code would run without the wide fold.
                Detail::AllowWideFold(wide);
                uint16_t both16 = 0;
                CRC16Init(&both16);
                CCRC32X both32;
                CRC16And32Update(&both16, both32, d.data(), cut);
                CRC16And32Update(&both16, both32, d.data() + cut, len - cut);
                EXPECT_EQ(whole, both16) << len << "/" << cut << " wide " << wide;
                EXPECT_EQ(crc32, both32.GetValue()) << len << "/" << cut << " wide " << wide;
            }
            Detail::AllowWideFold(true);
        }
    }
}

TEST(CRC, TablesFollowTheBitwiseDefinition)
{
    EXPECT_TRUE(TablesReady());
    // InitTables hands its argument back, and a repeated call must leave the tables valid.
    EXPECT_EQ(7, InitTables(7));
    EXPECT_EQ(0x0000, CRC16Table()[0]);
    EXPECT_EQ(0x1021, CRC16Table()[1]);
    EXPECT_EQ(0x1EF0, CRC16Table()[255]);
    EXPECT_EQ(0x77073096u, CRC32Table()[1]);
    EXPECT_EQ(0x2D02EF8Du, CRC32Table()[255]);
}

TEST(CRC, AdditiveSums)
{
    const uint8_t d[] = {0xFF, 0x02};
    EXPECT_EQ(0x01, Sum8(d, 2, 0));
    EXPECT_EQ(0x0101, Sum16(d, 2, 0));
    EXPECT_EQ(0x0101u, Sum32(d, 2, 0));
    // The last argument is the starting sum: 0xFFFFFEFF + 0x101 is 2^32, which leaves 0.
    EXPECT_EQ(0x0000u, Sum32(d, 2, 0xFFFFFEFFu));  // wraps modulo 2^32
    EXPECT_EQ(0x03, Sum8(d, 2, 2));
    EXPECT_EQ(0u, Sum32(nullptr, 0, 0));
}

TEST(Bcd, DigitsAndMajorVersions)
{
    // Each hex digit is read as a decimal one, so 0x0440 gives 440.
    EXPECT_EQ(440, BcdToDecimal(0x0440));
    EXPECT_EQ(464, BcdToDecimal(0xF464));  // only the low 12 bits count
    EXPECT_EQ(123, BcdToDecimal(0x0123));
    const struct {
        int number;
        bool ok;
        uint32_t major;
    } cases[] = {{440, true, 4}, {450, true, 5}, {464, true, 6}, {430, false, 0xFFFF},
                 {0, false, 0xFFFF}, {460, false, 0xFFFF}};
    for (const auto& c : cases) {
        // Preset to 1 to show that a refused number overwrites the output with 0xFFFF instead of
        // leaving it alone.
        uint32_t major = 1;
        EXPECT_EQ(c.ok, VersionCodeToIndex(c.number, &major)) << c.number;
        EXPECT_EQ(c.major, major) << c.number;
    }
}
