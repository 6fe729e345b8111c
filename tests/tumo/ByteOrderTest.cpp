/*
 * Checks that the byte-order helpers read and write 16, 24 and 32-bit integers with the most
 * significant byte first (BE) or last (LE), whatever the byte order of the machine.
 */
#include <gtest/gtest.h>

#include "tumo/ByteOrder.h"

using namespace Tumo;

TEST(ByteOrder, BigAndLittleEndianRoundTrips)
{
    const uint8_t b[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(0x1234, ReadBE16(b));
    EXPECT_EQ(0x123456u, ReadBE24(b));
    EXPECT_EQ(0x12345678u, ReadBE32(b));
    EXPECT_EQ(0x3412, ReadLE16(b));
    EXPECT_EQ(0x78563412u, ReadLE32(b));

    uint8_t o[4] = {};
    WriteBE32(o, 0xA1B2C3D4u);
    EXPECT_EQ(0xA1, o[0]);
    EXPECT_EQ(0xD4, o[3]);
    WriteLE32(o, 0xA1B2C3D4u);
    EXPECT_EQ(0xD4, o[0]);
    EXPECT_EQ(0xA1, o[3]);
    // Three bytes only: 0x68, 0x64, 0x72.
    WriteBE24(o, 0x686472);
    EXPECT_EQ(0x68, o[0]);
    EXPECT_EQ(0x72, o[2]);
    WriteBE16(o, 0xFFFE);
    EXPECT_EQ(0xFFFE, ReadBE16(o));
    WriteLE16(o, 0xFFFE);
    EXPECT_EQ(0xFFFE, ReadLE16(o));
}
