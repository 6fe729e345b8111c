// The generic accessor over a small layout built for these tests.
#include <gtest/gtest.h>

#include <vector>

#include "programs/Archive.h"

using namespace Programs;

namespace {

// The values index the parameter tables, so their order fixes each table slot. kLeftAbsent has a
// slot between filled neighbours but BuildTestLayout never fills it, which gives the tests an
// absent entry inside the table.
enum ETestParam {
    kField7At45,
    kSigned4,
    kExcess127,
    kSigned32,
    kExcess32,
    kLeftAbsent,
    kRange20,
    kRange2000,
    kEq,
    kFill,
};

// GetParamEntry returns a reference to the slot, so the assignment changes the archive's own
// table. The table grows when the slot lies past its end, so a layout may be filled in any order.
void Put(CArchive& a, int buffer, int param, SParamDesc entry)
{
    CArchive::GetParamEntry(a.GetBufferTable(buffer), param) = entry;
}

// One buffer after the length byte in byte 4: fields at the bits the cases name.
void BuildTestLayout(CArchive& a)
{
    // The values are bit position, width, signed flag, offset, minimum, maximum and default. Bits
    // count from the top of byte 0, so bit 45 is 5 * 8 + 5: the field takes the low three bits of
    // byte 5 and the high four of byte 6.
    Put(a, 0, kField7At45, {45, 7, 0, 0, 0, 127, 0});
    // The default is 1 rather than 0, so a constructor that skipped the defaults would be noticed.
    // The range -6 to 6 is narrower than the -8 to 7 that four signed bits can hold.
    Put(a, 0, kSigned4, {56, 4, 1, 0, -6, 6, 1});
    // The offset is added when storing and taken off when reading: -127 is stored as 0 and 127 as
    // 254, which fits eight unsigned bits.
    Put(a, 0, kExcess127, {64, 8, 0, 127, -127, 127, 0});
    Put(a, 0, kSigned32, {72, 32, 1, 0, -2147483647, 2147483647, 0});
    Put(a, 0, kExcess32, {104, 32, 0, 2147483647, -2147483647, 2147483647, 0});
    // Five bits hold up to 31 but the range ends at 20, so the limit comes from the entry and not
    // from the width.
    Put(a, 0, kRange20, {136, 5, 0, 0, 0, 20, 4});
    Put(a, 0, kRange2000, {141, 11, 0, 0, 0, 2000, 0});
    Put(a, 0, kEq, {152, 4, 0, 0, 0, 10, 2});
    // At 44 bits this entry is wider than an int, and its range is 0 to 0. It ends at bit 200,
    // where byte 25 begins, which is the length byte of buffer 1.
    Put(a, 0, kFill, {156, 44, 0, 0, 0, 0, 0});
    // The same parameter number as in buffer 0, at another place and width: an entry is found by
    // buffer and parameter together. It ends at bit 216, which sets the payload size of 27 bytes.
    Put(a, 1, kField7At45, {208, 8, 0, 0, 0, 255, 0});
}

// Returns a new descriptor on each call, so a test can change its own one, as SignRules does with
// m_neverSigned. The header template and the buffer namer are left at their defaults.
ProgramFormatDescriptor TestFormat()
{
    ProgramFormatDescriptor f;
    f.m_version = {3, 13};
    // kEq gets a name of its own because the sweep test expects different steps for it than its
    // range of 0 to 10 would suggest. The other parameters are named by number, such as P0.
    f.m_paramName = [](int p) { return p == kEq ? std::string("Param_Pno_kEq") : "P" + std::to_string(p); };
    f.m_buildLayout = BuildTestLayout;
    return f;
}

struct SSweepCall {
    int buffer, param, value;
    bool operator==(const SSweepCall&) const = default;
};

}  // namespace

// The size comes from the highest end bit in the tables, 208 + 8 = 216 bits or 27 bytes. Bytes 2
// and 3 hold the version high byte first: 313 is 0x0139. The byte before each buffer's first field
// holds that buffer's length in whole bytes, so 155 bits in buffer 0 give 19.
TEST(Archive, ConstructionFromADescriptor)
{
    const CArchive a(TestFormat());
    ASSERT_EQ(27, a.GetPayloadSize());  // end bit 216
    ASSERT_EQ(27u, a.GetPayload().size());
    EXPECT_EQ(0, a.GetPayload()[0]);
    EXPECT_EQ(0, a.GetPayload()[1]);
    EXPECT_EQ(0x01, a.GetPayload()[2]);  // 313
    EXPECT_EQ(0x39, a.GetPayload()[3]);
    EXPECT_EQ(SProgramVersion(3, 13), a.GetVersion());
    EXPECT_EQ(19, a.GetPayload()[4]);  // (156 + 44 - 45) / 8
    EXPECT_EQ(1, a.GetPayload()[25]);  // byte before bit 208
    EXPECT_EQ(1, a.GetParam(0, kSigned4));
    EXPECT_EQ(4, a.GetParam(0, kRange20));
    EXPECT_EQ(2, a.GetParam(0, kEq));
    // Construction calls m_buildLayout, and calling an empty std::function throws. The default
    // constructor used in MoveAssignmentCarriesEverything needs no layout.
    EXPECT_THROW(CArchive{ProgramFormatDescriptor{}}, std::bad_function_call);
}

// Each case writes one value into a fresh archive and checks the bytes it
// changed, the value read back, and that min - 1 and max + 1 change nothing.
TEST(Archive, FieldEncodingCases)
{
    struct SCase {
        const char* name;
        int param;
        int value;
        // Index of the first expected byte. The list gives whole bytes, so it includes the
        // neighbouring bits, which are 0 here in a new archive.
        size_t byte;
        std::vector<uint8_t> bytes;
        int readBack;
    };
    const SCase cases[] = {
        {"7-bit at bit 5: low 3 bits and high 4 bits", kField7At45, 127, 5, {0x07, 0xF0}, 127},
        {"signed 4-bit -6 is 1010", kSigned4, -6, 7, {0xA0}, -6},
        {"excess-127 stores -127 as 0", kExcess127, -127, 8, {0x00}, -127},
        {"excess-127 stores 127 as 254", kExcess127, 127, 8, {0xFE}, 127},
        {"32-bit signed max", kSigned32, 2147483647, 9, {0x7F, 0xFF, 0xFF, 0xFF}, 2147483647},
        {"32-bit signed min", kSigned32, -2147483647, 9, {0x80, 0x00, 0x00, 0x01}, -2147483647},
        {"32-bit excess stores -2147483647 as 0", kExcess32, -2147483647, 13, {0, 0, 0, 0}, -2147483647},
        {"32-bit excess stores 2147483647 as 4294967294", kExcess32, 2147483647, 13, {0xFF, 0xFF, 0xFF, 0xFE},
         2147483647},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive a(TestFormat());
        std::vector<uint8_t> before = a.GetPayload();
        ASSERT_TRUE(a.SetParam(0, c.param, c.value));
        std::vector<uint8_t> expected = before;
        // Lays the expected bytes over a copy of the old payload, so the comparison also proves
        // that the version, the length bytes and the other fields kept their values.
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + static_cast<long>(c.byte));
        EXPECT_EQ(expected, a.GetPayload());
        EXPECT_EQ(c.readBack, a.GetParam(0, c.param));
        const SParamDesc e = CArchive::GetParamEntry(a.GetBufferTable(0), c.param);
        const std::vector<uint8_t> now = a.GetPayload();
        // Adding 1 to 2147483647 would overflow an int, which is undefined, so the upper probe is
        // skipped for the two 32-bit fields. The lower guard does the same job for the minimum;
        // with -2147483647 the probe is still representable and has to be refused.
        if (e.m_max < 2147483647) {
            EXPECT_FALSE(a.SetParam(0, c.param, e.m_max + 1));
        }
        if (e.m_min > -2147483647 - 1) {
            EXPECT_FALSE(a.SetParam(0, c.param, e.m_min - 1));
        }
        EXPECT_EQ(now, a.GetPayload());
    }
}

// With ones all round, writing 0 clears just bits 45 to 51. The upper five bits of byte 5 stay,
// giving 0xF8, and the lower four of byte 6 stay, giving 0x0F.
TEST(Archive, SevenBitFieldKeepsItsNeighbours)
{
    CArchive a(TestFormat());
    a.GetPayload()[5] = 0xFF;
    a.GetPayload()[6] = 0xFF;
    ASSERT_TRUE(a.SetParam(0, kField7At45, 0));
    EXPECT_EQ(0xF8, a.GetPayload()[5]);
    EXPECT_EQ(0x0F, a.GetPayload()[6]);
}

// GetParam follows the entry's signed flag, while the other two readers ignore it. The bits 1010
// read as 10 unsigned and as 16 less, -6, signed. In the unsigned 7-bit field 100 is 1100100 with
// its top bit set, so GetParamSigned gives -28.
TEST(Archive, SignRules)
{
    CArchive a(TestFormat());
    ASSERT_TRUE(a.SetParam(0, kSigned4, -6));
    EXPECT_EQ(-6, a.GetParam(0, kSigned4));
    EXPECT_EQ(10, a.GetParamUnsigned(0, kSigned4));
    EXPECT_EQ(-6, a.GetParamSigned(0, kSigned4));
    ASSERT_TRUE(a.SetParam(0, kField7At45, 100));
    EXPECT_EQ(100 - 128, a.GetParamSigned(0, kField7At45));

    ProgramFormatDescriptor never = TestFormat();
    // m_neverSigned turns off sign extension in GetParam alone: the write still accepts -6 and
    // GetParamSigned still extends.
    never.m_neverSigned = 1;
    CArchive b(never);
    ASSERT_TRUE(b.SetParam(0, kSigned4, -6));
    EXPECT_EQ(10, b.GetParam(0, kSigned4));
    EXPECT_EQ(-6, b.GetParamSigned(0, kSigned4));
}

// A raw write stores the number without adding the offset, so 5 in the excess-127 field reads back
// as -122. The number is still held against the entry's maximum: 128 is refused though eight bits
// could hold it. It is compared as unsigned, so 4294967295 is refused although the same bits would
// read as -1, which is in range.
TEST(Archive, RawWrites)
{
    CArchive a(TestFormat());
    ASSERT_TRUE(a.SetRawParam(0, kExcess127, 5));
    EXPECT_EQ(5 - 127, a.GetParam(0, kExcess127));
    EXPECT_FALSE(a.SetRawParam(0, kExcess127, 128));
    EXPECT_TRUE(a.SetRawParam(0, kSigned32, 2147483647u));
    EXPECT_FALSE(a.SetRawParam(0, kSigned32, 2147483648u));
    EXPECT_FALSE(a.SetRawParam(0, kSigned32, 4294967295u));
}

TEST(Archive, AbsentPairsThrowAndRefuse)
{
    CArchive a(TestFormat());
    const std::vector<uint8_t> before = a.GetPayload();
    // The pairs cover an unfilled slot, a parameter past the table's end, one that exists in the
    // other buffer only, a buffer without entries, negative numbers, and numbers beyond the limit
    // on table growth.
    const std::pair<int, int> absent[] = {{0, kLeftAbsent}, {0, 500}, {1, kSigned4}, {7, 0},
                                          {-1, 0},          {0, -1},  {20000, 0},    {0, 20000}};
    for (const auto& [buffer, param] : absent) {
        SCOPED_TRACE(std::to_string(buffer) + "/" + std::to_string(param));
        EXPECT_THROW(a.GetParam(buffer, param), int);
        // EXPECT_THROW checks the type alone, so the thrown value, 1, is checked by hand here.
        try {
            a.GetParamSigned(buffer, param);
            ADD_FAILURE() << "no throw";
        } catch (int code) {
            EXPECT_EQ(1, code);
        }
        EXPECT_THROW(a.GetParamUnsigned(buffer, param), int);
        EXPECT_FALSE(a.SetParam(buffer, param, 0));
        EXPECT_FALSE(a.SetRawParam(buffer, param, 0));
    }
    EXPECT_EQ(before, a.GetPayload());
    // Writes grow the tables like a builder, never past the number limit.
    EXPECT_EQ(8, a.GetBufferCount());
    // The refused pair {7, 0} grew the buffer list to 8 and {0, 500} grew table 0 to 501, while
    // the pairs with 20000 or -1 left both sizes alone. The payload does not grow with the tables.
    EXPECT_EQ(501u, a.GetBufferTable(0).size());
    EXPECT_TRUE(a.GetBufferTable(20000).empty());
    EXPECT_TRUE(a.GetBufferTable(-1).empty());
}

TEST(Archive, WideFillEntryAcceptsOnlyZeroAndClearsItsBits)
{
    CArchive a(TestFormat());
    auto& p = a.GetPayload();
    // Ones are needed because a new archive already holds zeros here, and a write that did nothing
    // would pass. Byte 19 keeps its upper half because kEq lies in bits 152 to 155.
    for (size_t i = 19; i < 26; ++i)
        p[i] = 0xFF;
    EXPECT_FALSE(a.SetParam(0, kFill, 1));
    ASSERT_TRUE(a.SetParam(0, kFill, 0));
    // bits 156..199: low half of byte 19, bytes 20 to 24; byte 25 untouched.
    EXPECT_EQ(0xF0, p[19]);
    for (size_t i = 20; i < 25; ++i)
        EXPECT_EQ(0, p[i]);
    EXPECT_EQ(0xFF, p[25]);
    EXPECT_EQ(0, a.GetParam(0, kFill));
}

// An entry can be in the table and still count as absent when its last bit lies past the payload.
// Twelve bytes are 96 bits: the 4-bit field ends at 60 and stays usable, the 32-bit field would
// end at 104.
TEST(Archive, FieldsBeyondAShortPayloadAreAbsent)
{
    CArchive a(TestFormat());
    a.GetPayload().resize(12);  // ends inside the 32-bit field at bit 72
    EXPECT_EQ(1, a.GetParam(0, kSigned4));
    EXPECT_THROW(a.GetParam(0, kSigned32), int);
    EXPECT_FALSE(a.SetParam(0, kSigned32, 0));
    EXPECT_THROW(a.GetParam(1, kField7At45), int);
    // Both calls must cope with entries past the end of the payload.
    a.ResetToDefaults();
    a.WriteLengthBytes();
    a.GetPayload().resize(4);
    EXPECT_EQ(SProgramVersion(), a.GetVersion());
    a.SetVersion({1, 2});
    // In a 4-byte payload the version reads as the default and SetVersion leaves the bytes alone:
    // version {1, 2} encodes as 102, or 0x0066, which would have made this byte 0.
    EXPECT_EQ(0x01, a.GetPayload()[2]);
}

// The code is major * 100 + minor with the minor part capped at 99, so 3 and 199 give 399 instead
// of running into the next major number.
TEST(Archive, VersionsAndSmallPayloads)
{
    EXPECT_EQ(313, SProgramVersion(3, 13).Encode());
    EXPECT_EQ(SProgramVersion(3, 13), SProgramVersion::Decode(313));
    EXPECT_EQ(399, SProgramVersion(3, 199).Encode());
    EXPECT_EQ("format: 3, rev: 13", FormatRevisionText({3, 13}));

    ProgramFormatDescriptor f;
    f.m_version = {3, 13};
    f.m_buildLayout = [](CArchive& a) {
        // The field covers bits 24 to 31, so the payload is four bytes and its default 9 lands in
        // byte 3, where a longer payload has the low byte of its version.
        CArchive::GetParamEntry(a.GetBufferTable(0), 0) = {24, 8, 0, 0, 0, 255, 9};
    };
    const CArchive four(f);
    ASSERT_EQ(4u, four.GetPayload().size());
    EXPECT_EQ(SProgramVersion(), four.GetVersion());
    EXPECT_EQ(9, four.GetPayload()[3]);
}

TEST(Archive, SweepStepsEachRangeAndEndsOnTheDefault)
{
    CArchive a(TestFormat());
    std::vector<SSweepCall> calls;
    a.SweepParams([&](CArchive& archive, int b, int p, int v) {
        // The value is already in the archive when the callback runs, so a callback can read or
        // save the archive as it stands.
        EXPECT_EQ(v, archive.GetParam(b, p));
        calls.push_back({b, p, v});
    });
    auto valuesOf = [&](int b, int p) {
        std::vector<int> v;
        for (const auto& c : calls)
            if (c.buffer == b && c.param == p)
                v.push_back(c.value);
        return v;
    };
    std::vector<int> expect127;
    // The steps of 6 reach 126 and the next would pass the maximum, so the maximum is visited as a
    // last value of its own.
    for (int v = 0; v <= 126; v += 6)
        expect127.push_back(v);
    expect127.push_back(127);
    EXPECT_EQ(expect127, valuesOf(0, kField7At45));
    std::vector<int> all21;
    for (int v = 0; v <= 20; ++v)
        all21.push_back(v);
    EXPECT_EQ(all21, valuesOf(0, kRange20));
    // The wide ranges are not swept: neither 0 to 2000 nor the signed 32-bit range produces a
    // call.
    EXPECT_TRUE(valuesOf(0, kRange2000).empty());
    EXPECT_TRUE(valuesOf(0, kSigned32).empty());
    // Four values although the entry's range runs to 10; kEq is the parameter to which TestFormat
    // gives a special name.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), valuesOf(0, kEq));
    EXPECT_EQ((std::vector<int>{0}), valuesOf(0, kFill));
    // Buffer order, then parameter order.
    ASSERT_FALSE(calls.empty());
    // The last call reports the maximum of the last field and not its default. The return to the
    // defaults, checked below against a new archive, happens without a callback.
    EXPECT_EQ((SSweepCall{1, kField7At45, 255}), calls.back());
    const CArchive fresh(TestFormat());
    EXPECT_EQ(fresh.GetPayload(), a.GetPayload());
    EXPECT_THROW(a.SweepParams(nullptr), std::bad_function_call);
}

// Slot 0 stays at its default and is passed over, though its index is the lowest. Two entries
// start at bit 40, and table[2] is the one returned. Tables that are empty or hold just default
// entries give a default SParamDesc.
TEST(Archive, FirstAndLastEntries)
{
    ParamTable table(4);
    table[1] = {80, 8, 0, 0, 0, 0, 0};
    table[2] = {40, 8, 0, 0, 0, 0, 0};
    table[3] = {40, 4, 0, 0, 0, 0, 0};
    EXPECT_EQ(table[2], CArchive::FirstEntry(table));
    EXPECT_EQ(table[1], CArchive::LastEntry(table));
    EXPECT_EQ(SParamDesc(), CArchive::FirstEntry(ParamTable{}));
    EXPECT_EQ(SParamDesc(), CArchive::LastEntry(ParamTable(3)));
}

// Length bytes come back after being overwritten, in copies too, and follow
// a table changed after construction; a byte beyond a short payload is skipped.
TEST(Archive, LengthBytesFollowTheLayout)
{
    CArchive a(TestFormat());
    a.GetPayload()[4] = 0xAA;
    a.GetPayload()[25] = 0xBB;
    // The copy is taken while both length bytes are wrong, so it can restore them only from tables
    // of its own.
    CArchive copy = a;
    copy.WriteLengthBytes();
    EXPECT_EQ(19, copy.GetPayload()[4]);
    EXPECT_EQ(1, copy.GetPayload()[25]);
    // Changing a table does not resize the payload. The new field ends at bit 232, that is 29
    // bytes, so the payload is lengthened by hand before the lengths are written.
    Put(a, 1, kSigned4, {216, 16, 0, 0, 0, 0, 0});
    a.GetPayload().resize(30);
    a.WriteLengthBytes();
    EXPECT_EQ(19, a.GetPayload()[4]);
    EXPECT_EQ(3, a.GetPayload()[25]);  // (216 + 16 - 208) / 8
    // Byte 4 is still written with 19, the length the table gives, although buffer 0 now runs past
    // the 20 bytes. Byte 25 does not exist and is skipped.
    a.GetPayload().assign(20, 0);
    a.WriteLengthBytes();
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
              a.GetPayload());
}

// The reads after the move need the payload, the tables, the header and the descriptor's functions
// together; a moved value of -3 could not be read without its table entry.
TEST(Archive, MoveAssignmentCarriesEverything)
{
    CArchive target;
    EXPECT_EQ(0, target.GetPayloadSize());
    EXPECT_EQ(std::string("OBIN", 4), std::string(target.GetHeader().m_formatTag, 4));
    CArchive source(TestFormat());
    ASSERT_TRUE(source.SetParam(0, kSigned4, -3));
    source.GetHeader().m_bank = 7;
    target = std::move(source);
    EXPECT_EQ(-3, target.GetParam(0, kSigned4));
    EXPECT_EQ(7, target.GetHeader().m_bank);
    EXPECT_EQ("Param_Pno_kEq", target.GetFormat().m_paramName(kEq));
}

// The 64-bit window and the bit-stream path write the same bits and read the
// same values for every width and start bit.
TEST(Archive, WindowAndStreamPathsAgree)
{
    uint32_t x = 12345;
    for (uint32_t width = 1; width <= 32; ++width) {
        for (uint32_t off = 0; off < 8; ++off) {
            x = x * 1664525u + 1013904223u;
            // Shifting a 32-bit value by 32 is undefined, so the full width takes x unmasked. The
            // multiplication above wraps modulo 2^32, which is well defined for unsigned numbers.
            const uint32_t value = width == 32 ? x : x & ((1u << width) - 1);
            // The fewest bytes that hold the field: width 7 at bit 5 gives 19 / 8 = 2. It is at
            // most 5, too short for an 8-byte window, so the narrow vector takes the stream path
            // while the 16-byte one takes the window.
            const size_t tight = (off + width + 7) / 8;
            std::vector<uint8_t> wide(16, 0xA5), narrow(tight, 0xA5);
            ASSERT_TRUE(FieldBits::HasWindow(wide.size(), off, width));
            ASSERT_FALSE(FieldBits::HasWindow(narrow.size(), off, width));
            FieldBits::Write(wide, off, width, value);
            FieldBits::Write(narrow, off, width, value);
            EXPECT_EQ(narrow, std::vector<uint8_t>(wide.begin(), wide.begin() + static_cast<long>(tight)))
                << width << "@" << off;
            // The window spans eight bytes, so the byte after the field shows whether the write
            // kept bits beyond it. The pattern 0xA5 mixes ones and zeros, so both wrong sets and
            // wrong clears show.
            EXPECT_EQ(0xA5, wide[tight]);
            EXPECT_EQ(value, FieldBits::Read(wide, off, width));
            EXPECT_EQ(value, FieldBits::Read(narrow, off, width));
        }
    }
}

// Extension copies the field's top bit upwards only for widths 1 to 31; bits already
// above the width are kept.
TEST(Archive, SignExtensionEdges)
{
    struct SCase {
        uint32_t field, width;
        int32_t want;
    };
    // In 0x1F8 bit 3 is set, so the bits above it become ones and the result is -8. In 0x170 bit 3
    // is clear and the value stays as it is, high bits included. Widths 0, 32 and 40 return the
    // same 32 bits.
    const SCase cases[] = {
        {0x1, 1, -1},           {0x0, 1, 0},          {0x8, 4, -8},
        {0x7, 4, 7},            {0x40000000, 31, -1073741824}, {0x3FFFFFFF, 31, 0x3FFFFFFF},
        {0x80000000, 32, INT32_MIN}, {0xFFFFFFFF, 40, -1}, {0x5, 0, 5},
        {0x1F8, 4, -8},         {0x170, 4, 0x170},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.want, FieldBits::SignExtend(c.field, c.width)) << c.field << " width " << c.width;
}
