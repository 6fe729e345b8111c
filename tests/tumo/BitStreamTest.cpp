/*
 * Checks reading and writing of bit fields at arbitrary bit positions, most significant bit first.
 * A table of single operations covers the main cases, a sweep writes and reads back widths 1 to 32
 * at every offset within a byte, and the remaining tests pin down the cursor rules. Two positions
 * matter throughout: the current one and the highest one reached. Reads and writes at the cursor
 * move it, the variants with an explicit position leave it alone, and bits next to a written field
 * must keep their values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tumo/BitStream.h"

using namespace Tumo;

namespace {

enum class EOp { ReadBits, ReadSigned, WriteBits, WriteAt, WriteU16, WriteU32, ReadU16, ReadU32 };

struct SCase {
    const char* name;
    std::vector<uint8_t> before;
    uint32_t seek;
    EOp op;
    // Width in bits, used by the reads, WriteBits and WriteAt; the U16 and U32 operations have
    // fixed widths and ignore it.
    uint32_t n;
    // Held in 64 bits so that both -2 and 0xDEADBEEF fit; the switch casts it to the type of each
    // operation.
    int64_t value;  // written value, or expected read result
    // The whole buffer after the operation. For a read it equals the bytes before, which proves
    // that reading changes nothing.
    std::vector<uint8_t> after;
    uint32_t posAfter;
};

}  // namespace

TEST(BitStream, Vectors)
{
    // The 3-bit write of 5 at bit 6 puts 1 and 0 into the end of the first byte (0xFE) and the
    // last 1 into the top of the second. Fields wider than 32 bits are filled with leading zeros
    // on writing and give their low 32 bits on reading: the 42-bit read skips ten ones and ends in
    // 1100, which is 0xC.
    const SCase cases[] = {
        {"seek 4, 12 bits", {0xAB, 0xCD, 0xEF}, 4, EOp::ReadBits, 12, 0xBCD, {0xAB, 0xCD, 0xEF}, 16},
        {"zero-width read", {0xAB}, 3, EOp::ReadBits, 0, 0, {0xAB}, 3},
        {"32 bits at 4", {0x01, 0x23, 0x45, 0x67, 0x89}, 4, EOp::ReadBits, 32, 0x12345678, {0x01, 0x23, 0x45, 0x67, 0x89}, 36},
        {"unsigned 1110", {0xE0}, 0, EOp::ReadBits, 4, 14, {0xE0}, 4},
        {"signed 1110", {0xE0}, 0, EOp::ReadSigned, 4, -2, {0xE0}, 4},
        {"signed 0110", {0x60}, 0, EOp::ReadSigned, 4, 6, {0x60}, 4},
        {"signed 17 straddling", {0x7F, 0xFF, 0xFF}, 1, EOp::ReadSigned, 17, -1, {0x7F, 0xFF, 0xFF}, 18},
        {"ReadU16 at 4", {0x12, 0x34, 0x56}, 4, EOp::ReadU16, 16, 0x2345, {0x12, 0x34, 0x56}, 20},
        {"ReadU32", {0xDE, 0xAD, 0xBE, 0xEF}, 0, EOp::ReadU32, 32, 0xDEADBEEF, {0xDE, 0xAD, 0xBE, 0xEF}, 32},
        {"3-bit 5 at 6", {0xFF, 0xFF}, 6, EOp::WriteBits, 3, 5, {0xFE, 0xFF}, 9},
        {"WriteU16 at 0", {0x00, 0x00}, 0, EOp::WriteU16, 16, 0x1234, {0x12, 0x34}, 16},
        {"WriteU32 at 4", {0, 0, 0, 0, 0}, 4, EOp::WriteU32, 32, 0x01020304, {0x00, 0x10, 0x20, 0x30, 0x40}, 36},
        {"13 bits keep neighbours", {0xFF, 0xFF, 0xFF}, 5, EOp::WriteBits, 13, 0, {0xF8, 0x00, 0x3F}, 18},
        {"low bits only", {0x00, 0x00}, 0, EOp::WriteBits, 4, 0xFFA, {0xA0, 0x00}, 4},
        {"WriteAt does not move", {0, 0, 0, 0, 0}, 8, EOp::WriteAt, 32, 0xCAFEBABE, {0xCA, 0xFE, 0xBA, 0xBE, 0}, 8},
        {"WriteAt 42 zero bits", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, EOp::WriteAt, 42, 0, {0, 0, 0, 0, 0, 0x3F}, 0},
        {"WriteBits 42 zero bits at 3", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 3, EOp::WriteBits, 42, 0, {0xE0, 0, 0, 0, 0, 0x07, 0xFF}, 45},
        {"WriteBits 40 bits zero-extends", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, EOp::WriteBits, 40, 0x01020304, {0x00, 0x01, 0x02, 0x03, 0x04}, 40},
        {"ReadBits 42 gives the low 32", {0xFF, 0xC0, 0x00, 0x00, 0x03, 0x00}, 0, EOp::ReadBits, 42, 0xC, {0xFF, 0xC0, 0x00, 0x00, 0x03, 0x00}, 42},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buf = c.before;
        const SByteBuffer bb{buf.data(), static_cast<uint32_t>(buf.size())};
        // Both streams look at the same bytes, but each case uses just one of them; the other only
        // takes the initial seek.
        CBitStreamI in(bb);
        CBitStreamO out(bb);
        EXPECT_EQ(8 * buf.size(), in.GetSize());
        in.Seek(c.seek);
        out.Seek(c.seek);
        switch (c.op) {
        case EOp::ReadBits: EXPECT_EQ(uint32_t(c.value), in.ReadBits(c.n)); break;
        case EOp::ReadSigned: EXPECT_EQ(int32_t(c.value), in.ReadSignedBits(c.n)); break;
        case EOp::ReadU16: EXPECT_EQ(uint16_t(c.value), in.ReadU16()); break;
        case EOp::ReadU32: EXPECT_EQ(uint32_t(c.value), in.ReadU32()); break;
        case EOp::WriteBits: out.WriteBits(uint32_t(c.value), c.n); break;
        // Writes at bit 0 wherever the cursor stands; the case that seeks to 8 must still report 8
        // afterwards.
        case EOp::WriteAt: out.WriteAt(0, uint32_t(c.value), c.n); break;
        case EOp::WriteU16: out.WriteU16(uint16_t(c.value)); break;
        case EOp::WriteU32: out.WriteU32(uint32_t(c.value)); break;
        }
        EXPECT_EQ(c.after, buf);
        const bool isRead = c.op == EOp::ReadBits || c.op == EOp::ReadSigned || c.op == EOp::ReadU16 ||
                            c.op == EOp::ReadU32;
        EXPECT_EQ(c.posAfter, isRead ? in.GetPosition() : out.GetPosition());
        // The same number is expected as for the current position, so WriteAt must not raise the
        // maximum even when it writes beyond it.
        EXPECT_EQ(c.posAfter, isRead ? in.GetMaxPosition() : out.GetMaxPosition());
    }
}

TEST(BitStream, RoundTripOfEveryWidthAndOffset)
{
    for (uint32_t n = 1; n <= 32; ++n)
        for (uint32_t off = 0; off < 8; ++off) {
            std::vector<uint8_t> buf(6, 0x5A);
            // Width 32 needs its own branch, since shifting a 32-bit value by 32 is undefined.
            const uint32_t value = 0x9E3779B9u & (n == 32 ? ~0u : ((1u << n) - 1));
            CBitStreamIO io(buf.data(), 48);
            // The reading and writing halves have separate cursors, so each is moved through its
            // own base class.
            io.CBitStreamO::Seek(off);
            io.WriteBits(value, n);
            io.CBitStreamI::Seek(off);
            EXPECT_EQ(value, io.ReadBits(n)) << n << "@" << off;
            EXPECT_EQ(value, io.ReadBitsAt(off, n)) << n << "@" << off;
            // Bits before and after the field are untouched.
            const std::vector<uint8_t> orig(6, 0x5A);
            const CBitStreamI ref(orig.data(), 48);
            const uint32_t end = off + n;
            // The field ends at bit 7 + 32 = 39 at the latest, which leaves at least nine bits, so
            // a full eight are compared each time.
            const uint32_t tail = 48 - end > 8 ? 8 : 48 - end;
            EXPECT_EQ(ref.ReadSmallAt(0, off), io.ReadSmallAt(0, off));
            EXPECT_EQ(ref.ReadBitsAt(end, tail), io.ReadBitsAt(end, tail));
        }
}

TEST(BitStream, SeekPeekAndMaximumPosition)
{
    uint8_t buf[6] = {0x81, 0x02, 0x03, 0x04, 0xF0, 0x00};
    CBitStreamI in(buf, 48);
    // Seek returns the position it leaves, not the new one: first 0, then 24.
    EXPECT_EQ(0u, in.Seek(24));
    EXPECT_EQ(24u, in.Seek(8));
    EXPECT_EQ(8u, in.GetPosition());
    EXPECT_EQ(24u, in.GetMaxPosition());  // never lowered
    in.Seek(0);
    EXPECT_TRUE(in.PeekBit());
    EXPECT_EQ(0x8102u, in.PeekU16());
    EXPECT_EQ(0x81020304u, in.PeekU32());
    EXPECT_EQ(0u, in.GetPosition());
    // Peeking puts the cursor back but still counts towards the maximum, here 0 + 32 bits.
    EXPECT_EQ(32u, in.GetMaxPosition());
    in.Seek(32);
    EXPECT_EQ(-16, in.PeekS8());
    EXPECT_EQ(-4096, in.PeekS16());
    EXPECT_EQ(32u, in.GetPosition());
    EXPECT_EQ(-1, in.ReadSignedBitsAt(32, 4));
    // Bits 2 to 5 of 0xF0 are 1100, which is -4 as a signed 4-bit number.
    EXPECT_EQ(-4, in.ReadSignedBitsAt(34, 4));
    EXPECT_EQ(15u, in.ReadSmallAt(32, 4));
    EXPECT_EQ(32u, in.GetPosition());
}

TEST(BitStream, WriteAtAfterBodyKeepsPositions)
{
    uint8_t buf[8] = {};
    CBitStreamO out(buf, 64);
    // Reserves the first four bytes, which WriteAt fills in once the body is complete.
    out.WriteU32(0);
    out.WriteU16(0xBEEF);
    out.WriteBit(1);
    out.WriteSmall(3, 2);
    out.WriteS8(-1);
    const uint32_t pos = out.GetPosition();
    out.WriteAt(0, 0x11223344u, 32);
    EXPECT_EQ(pos, out.GetPosition());
    EXPECT_EQ(pos, out.GetMaxPosition());
    // After 0xBEEF come 1 + 2 + 8 one bits, eleven in a row, giving 0xFF and 0xE0 and a position
    // of 59.
    const uint8_t expected[8] = {0x11, 0x22, 0x33, 0x44, 0xBE, 0xEF, 0xFF, 0xE0};
    EXPECT_EQ(0, memcmp(expected, buf, 8));
    out.WriteSmallAt(60, 0xF, 4);
    EXPECT_EQ(0x0F, buf[7] & 0x0F);
}

TEST(BitStream, WideFieldsAtAnOffsetStayInsideTheirBits)
{
    uint8_t buf[7];
    memset(buf, 0xFF, sizeof buf);
    const CBitStreamIO io(buf, 56);
    io.WriteAt(3, 0, 42);
    const uint8_t expected[7] = {0xE0, 0, 0, 0, 0, 0x07, 0xFF};
    EXPECT_EQ(0, memcmp(expected, buf, 7));
    EXPECT_EQ(0u, io.ReadBitsAt(3, 42));
    io.WriteAt(3, 0xFFFFFFFFu, 42);
    EXPECT_EQ(0xFFFFFFFFu, io.ReadBitsAt(3, 42));
    // The upper 10 of the 42 bits are zero, so the ones begin at bit 3 + 10 = 13 and byte 1
    // becomes 0x07.
    EXPECT_EQ(0xE0, buf[0]);
    EXPECT_EQ(0x07, buf[1]);
}

TEST(BitStream, InitBitCursorSetsZeroZeroMinusOne)
{
    // Starts from values that differ from the expected ones, so a member left untouched is
    // noticed.
    struct {
        int32_t tag = 5, version = 6, length = 7;
    } rec;
    EXPECT_EQ(&rec, &InitBitCursor(rec));
    EXPECT_EQ(0, rec.tag);
    EXPECT_EQ(0, rec.version);
    EXPECT_EQ(-1, rec.length);
}
