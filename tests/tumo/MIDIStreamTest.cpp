// The 7-bit packed streams and the packed 16- and 32-bit fields.
#include <gtest/gtest.h>

#include "tumo/MIDIStream.h"

using namespace Tumo;

TEST(MIDIStream, PackedFieldVectors)
{
    // The value is cut into 7-bit groups from the top, and the last group is padded with zeros
    // below. 0x1234 gives 0001001, 0001101 and 00 plus five zeros, which is 09 0D 00. Sixteen bits
    // thus take three bytes and 32 bits take five.
    const struct {
        uint32_t value;
        int bits;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0x1234, 16, {0x09, 0x0D, 0x00}},
        {0xFFFF, 16, {0x7F, 0x7F, 0x60}},
        {0x12345678, 32, {0x09, 0x0D, 0x0A, 0x67, 0x40}},
        {0, 32, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        uint8_t buf[8];
        // The non-zero fill makes stale bits show: padding or a top bit that the writer failed to
        // clear would differ from the expected bytes.
        std::fill(std::begin(buf), std::end(buf), 0xEE);
        CBitStreamO out(buf, 64);
        out.WriteU8(0xAA);
        c.bits == 16 ? WriteSysEx16(out, static_cast<uint16_t>(c.value)) : WriteSysEx32(out, c.value);
        EXPECT_EQ(8u * (1 + c.bytes.size()), out.GetPosition());
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(buf + 1, buf + 1 + c.bytes.size()));

        CBitStreamI in(buf, 64);
        in.ReadU8();
        const uint32_t back = c.bits == 16 ? ReadSysEx16(in) : ReadSysEx32(in);
        EXPECT_EQ(c.value, back);
        EXPECT_EQ(8u * (1 + c.bytes.size()), in.GetPosition());
    }
}

TEST(MIDIStream, TopBitIsNeverRead)
{
    const uint8_t byte = 0x80;
    CMIDIStreamI in(&byte, 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(in.ReadBit()) << i;
    EXPECT_EQ(7u, in.GetCount());
    EXPECT_EQ(1u, in.GetBytePosition());
}

TEST(MIDIStream, SevenBitReads)
{
    // With the top bit skipped, the sign is bit 6. ReadS7 copies it into bit 7 and gives 0xC0,
    // while ReadSignedBits extends it through the whole integer and gives -64.
    const uint8_t byte = 0x40;  // the seven bits 1000000
    CMIDIStreamI signedIn(&byte, 1);
    EXPECT_EQ(0xC0, signedIn.ReadS7());
    CMIDIStreamI plainIn(&byte, 1);
    EXPECT_EQ(0x40, plainIn.ReadU7());
    CMIDIStreamI neg(&byte, 1);
    EXPECT_EQ(-64, neg.ReadSignedBits(7));
}

TEST(MIDIStream, ThirtyTwoBitsAcrossFiveBytes)
{
    const uint8_t bytes[] = {0x09, 0x0D, 0x0A, 0x67, 0x40};
    CMIDIStreamI in(bytes, 5);
    EXPECT_EQ(0x12345678u, in.ReadBits(32));
    EXPECT_EQ(32u, in.GetCount());
    EXPECT_EQ(4u, in.Seek(0));
    EXPECT_EQ(0x1234u, in.ReadU16());
}

TEST(MIDIStream, WritingKeepsOtherBitsAndClearsTheTopBit)
{
    uint8_t bytes[2] = {0xFF, 0xFF};
    CMIDIStreamO out(bytes, 2);
    out.WriteBit(0);
    EXPECT_EQ(0x3F, bytes[0]);  // weight 0x40 cleared, top bit cleared, the rest kept
    // Seek counts bytes while GetCount counts payload bits, so seven more bits from byte 1 end at
    // 14.
    out.Seek(1);
    out.WriteU7(0x55);
    EXPECT_EQ(0x55, bytes[1]);
    EXPECT_EQ(14u, out.GetCount());

    CMIDIStreamIO io(bytes, 2);
    io.CMIDIStreamO::WriteBits(0x2A, 7);
    EXPECT_EQ(0u, io.CMIDIStreamI::GetCount());
    EXPECT_EQ(0x2A, io.ReadU7());
}

TEST(MIDIStream, ConstructedAtTheBitStreamsByte)
{
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    CBitStreamI bits(bytes, 48);
    // Bit 17 lies in byte 2, and the odd bit is dropped: the new stream starts at that byte's
    // beginning with four bytes left.
    bits.Seek(17);
    CMIDIStreamI in(bits);
    EXPECT_EQ(bytes + 2, in.GetData());
    EXPECT_EQ(4, in.GetSize());
    EXPECT_EQ(0u, in.GetCount());
}
