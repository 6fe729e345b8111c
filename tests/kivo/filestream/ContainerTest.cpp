/*
 * Checks the container writer and reader against golden files, each other and damaged copies. A
 * version 0 file is a 24-byte header, the payload and a 2-byte CRC trailer; a version 1 file is a
 * 44-byte header with a 32-bit CRC at offset 24, then the payload. Positions in both streams count
 * from the first payload byte. The input stream's last constructor argument skips the CRC check on
 * opening, which leaves it to VerifyChecksum or, for version 0, to the metadata's GetCRC.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "FileStreamFixture.h"
#include "kivo/filestream/DUZOFileInputStream.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "tumo/ByteOrder.h"
#include "tumo/CRC.h"

using namespace Kivo::FileStream;
using namespace FileStreamTest;

namespace {

// Reads from the current position, so it is used on streams not read yet. The buffer has 8 bytes
// to spare: a read that ran past the payload would return a version 0 trailer too, giving 5 bytes
// for "abc" instead of 3.
Bytes Payload(DUZOFileInputStream& s)
{
    Bytes out(static_cast<size_t>(s.GetLength()) + 8);
    const uint64_t got = s.Read(out.data(), out.size()).LastRead();
    out.resize(got);
    return out;
}

Bytes WriteContainer(const wxString& path, int version, CMetaData& meta, const std::string& payload)
{
    DUZOFileOutputStream out(path, &meta, version);
    EXPECT_EQ(0, out.GetStatus());
    EXPECT_EQ(0, out.Tell());
    out.Write(payload.data(), payload.size());
    EXPECT_EQ(payload.size(), out.LastWrite());
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(0, out.GetStatus());
    // Read only after Close: the CRC depends on the whole payload, so the file is not complete
    // before it.
    return VaskTest::ReadBytes(path.ToStdString());
}

}  // namespace

TEST(ContainerWrite, ByteExactFilesOfBothVersions)
{
    VaskTest::CScratchDir dir;
    // The positional fields are bank, location, name, CRC, size, type, time, version and category.
    // CRC and size are -1, so the writer cannot take them from there. The second case asks for
    // container version 7 and still has to match a version 0 file.
    const struct {
        const char* golden;
        int version;
        CMetaData meta;
        std::string payload;
    } cases[] = {
        {"v0_abc.bin", 0, CMetaData(2, 5, "", -1, -1, CTag("vsmp"), kTimeUnset, 300, 3), "abc"},
        {"v0_empty.bin", 7, CMetaData(0, -1, "", -1, -1, CTag("vpno"), kTimeUnset, 0, -1), ""},
        {"v1_hello.bin", 1, CMetaData(65535, -1, "", -1, -1, CTag("vsmp"), kTimeUnset, 410, 7),
         "hello, instrument"},
        {"v1_empty.bin", 1, CMetaData(1, 0, "", -1, -1, CTag("vpip"), kTimeUnset, 1, 0), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        CMetaData meta = c.meta;
        const Bytes bytes = WriteContainer(wxString((dir / c.golden).string()), c.version, meta, c.payload);
        EXPECT_EQ("", VaskTest::CompareGolden(c.golden, bytes));
    }
}

TEST(ContainerWrite, Version1AlwaysStoresTheCRCOfThePayloadWritten)
{
    VaskTest::CScratchDir dir;
    const wxString path((dir / "c.bin").string());
    CMetaData meta(1, 2, "", 0x12345678, -1, CTag("vsmp"), kTimeUnset, 410, 0);
    const Bytes bytes = WriteContainer(path, 1, meta, "payload bytes");
    // The 0x12345678 in the metadata must not reach the file; bytes 24 to 27 hold the CRC of the
    // 13 payload bytes, little-endian.
    EXPECT_EQ(Tumo::CRC::CCRC32X("payload bytes", 13).GetValue(), Tumo::ReadLE32(bytes.data() + 24));
    CMetaData back;
    DUZOFileInputStream in(path, &back, false);
    EXPECT_EQ(0, in.GetStatus());
}

TEST(ContainerWrite, SeekAndTellArePayloadOffsetsAndTimesAreSet)
{
    VaskTest::CScratchDir dir;
    const wxString path((dir / "c.bin").string());
    CMetaData meta(1, 2, "", -1, -1, CTag("vsmp"), int64_t(1500000000000), 410, 0);
    {
        DUZOFileOutputStream out(path, &meta, 0);
        EXPECT_EQ(kStreamContainer, out.GetStreamKind());
        out.Write("xxxxyz", 6);
        EXPECT_EQ(6, out.Tell());
        // 24 header bytes plus the 6 written: the length counts file bytes while Tell counts
        // payload bytes, and the trailer is not there yet.
        EXPECT_EQ(30, out.GetLength());
        // Overwriting makes the payload "abxxyz". The CRC has to be that of the final bytes: one
        // summed up over the Write calls would cover "xxxxyzab", and the checked open below would
        // fail.
        EXPECT_EQ(0, out.Seek(0));
        out.Write("ab", 2);
        EXPECT_EQ(2, out.Tell());
        EXPECT_TRUE(out.Close());
        EXPECT_FALSE(out.IsOk());
    }
    CMetaData back;
    DUZOFileInputStream in(path, &back, false);
    ASSERT_EQ(0, in.GetStatus());
    EXPECT_EQ((Bytes{'a', 'b', 'x', 'x', 'y', 'z'}), Payload(in));
    EXPECT_EQ(int64_t(1500000000000), back.GetTime());
}

TEST(ContainerWrite, UncreatableFileGivesFileError)
{
    VaskTest::CScratchDir dir;
    CMetaData meta;
    DUZOFileOutputStream out(wxString((dir / "no" / "such" / "c.bin").string()), &meta, 1);
    EXPECT_EQ(kResultFileError, out.GetStatus());
    EXPECT_FALSE(out.IsOk());
    EXPECT_FALSE(out.Close());
}

TEST(ContainerRead, MetadataAndPayloadOfTheFixtures)
{
    const struct {
        const char* name;
        int32_t bank, location, category, version, size;
        const char* type;
        std::string payload;
    } cases[] = {
        {"v0_abc.bin", 2, 5, 3, 300, 3, "vsmp", "abc"},
        {"v0_empty.bin", 0, -1, -1, 0, 0, "vpno", ""},
        {"v1_hello.bin", 65535, -1, 7, 410, 17, "vsmp", "hello, instrument"},
        {"v1_empty.bin", 1, 0, 0, 1, 0, "vpip", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMetaData meta;
        DUZOFileInputStream s(wxString((VaskTest::DataDir() / c.name).string()), &meta, false);
        ASSERT_EQ(0, s.GetStatus());
        EXPECT_TRUE(s.IsOk());
        EXPECT_EQ(c.bank, meta.GetBank());
        EXPECT_EQ(c.location, meta.GetLocation());
        EXPECT_EQ(c.category, meta.GetCategory());
        EXPECT_EQ(c.version, meta.GetVersion());
        EXPECT_EQ(c.size, meta.GetSize());
        EXPECT_EQ(c.size, s.GetLength());
        EXPECT_EQ(CTag(c.type), meta.GetType());
        EXPECT_EQ(wxString(c.name).BeforeLast('.'), meta.GetName());
        EXPECT_EQ(0, s.Tell());
        EXPECT_EQ(Bytes(c.payload.begin(), c.payload.end()), Payload(s));
        EXPECT_EQ(Tumo::CRC::CCRC32X(c.payload.data(), c.payload.size()).GetValue(), meta.GetCRC());
    }
}

TEST(ContainerRead, SeekStaysInsideThePayload)
{
    CMetaData meta;
    DUZOFileInputStream s(wxString((VaskTest::DataDir() / "v0_abc.bin").string()), &meta, false);
    // Valid targets are 0 to 2 for the 3-byte payload. The end itself is refused, though reading
    // can move the position to 3.
    EXPECT_EQ(-1, s.Seek(3));
    EXPECT_EQ(-1, s.Seek(-1));
    EXPECT_EQ(2, s.Seek(2));
    EXPECT_EQ(2, s.Tell());
    unsigned char buf[8] = {};
    // Only the last payload byte comes, never the trailer; the position
    // advances by what was read.
    EXPECT_EQ(1u, s.Read(buf, 8).LastRead());
    EXPECT_EQ('c', buf[0]);
    EXPECT_EQ(3, s.Tell());
    EXPECT_EQ(0u, s.Read(buf, 8).LastRead());
    EXPECT_EQ(3, s.Tell());
}

TEST(ContainerRead, WrongStoredCRC)
{
    VaskTest::CScratchDir dir;
    Bytes v1 = Fixture("v1_hello.bin");
    // Offset 24 is the version 1 CRC field; the payload stays intact.
    Tumo::WriteLE32(v1.data() + 24, 0xDEADBEEF);
    const wxString path = Put(dir, "bad.bin", v1);
    CMetaData meta;
    DUZOFileInputStream strict(path, &meta, false);
    EXPECT_EQ(kResultChecksumError, strict.GetStatus());
    EXPECT_FALSE(strict.IsOk());
    CMetaData loose;
    DUZOFileInputStream skip(path, &loose, true);
    EXPECT_EQ(0, skip.GetStatus());
    // Version 1 hands out the stored value unchecked, where version 0 computes it and gives
    // 0xFFFFFFFF on a mismatch.
    EXPECT_EQ(0xDEADBEEFu, loose.GetCRC());
    EXPECT_FALSE(skip.VerifyChecksum());
}

TEST(ContainerRead, Version0CRCIsComputedOnDemand)
{
    VaskTest::CScratchDir dir;
    const wxString good = Put(dir, "good.bin", Fixture("v0_abc.bin"));
    // The metadata is declared before the stream and so outlives it, because the stream's
    // destructor reaches into it to remove itself.
    CMetaData meta;
    {
        DUZOFileInputStream s(good, &meta, true);
        ASSERT_EQ(0, s.GetStatus());
        EXPECT_EQ(&s, meta.GetLazyCRC());
        EXPECT_EQ(Tumo::CRC::CCRC32X("abc", 3).GetValue(), meta.GetCRC());
        unsigned char c = 0;
        EXPECT_EQ(1u, s.Read(&c, 1).LastRead());  // the check did not move the payload position
        EXPECT_EQ('a', c);
    }
    // GetLazyCRC would answer with the dummy for a null source, so the raw pointer is asked for.
    EXPECT_EQ(nullptr, meta.GetStoredLazyCRC());  // the stream removed itself

    Bytes broken = Fixture("v0_abc.bin");
    // The last byte belongs to the trailer, so the stored CRC is wrong while the payload is whole.
    broken.back() ^= 0xFF;
    CMetaData bad;
    DUZOFileInputStream s(Put(dir, "bad.bin", broken), &bad, true);
    ASSERT_EQ(0, s.GetStatus());
    EXPECT_EQ(0xFFFFFFFFu, bad.GetCRC());
    CMetaData strict;
    DUZOFileInputStream t(Put(dir, "bad2.bin", broken), &strict, false);
    EXPECT_EQ(kResultChecksumError, t.GetStatus());
}

// The verify over files larger than its read block: a good file passes, one changed byte
// near the end, a missing last byte and a file shortened after it was opened all fail the
// check, in both versions; the stored or computed CRC becomes the metadata's only when good.
TEST(ContainerRead, VerifyOfGoodDamagedShortAndTruncatedFiles)
{
    VaskTest::CScratchDir dir;
    std::string payload(1300000, '\0');
    uint32_t x = 7;
    // A linear congruential generator with a fixed seed gives the same bytes in every run. The
    // high byte is taken because the low bits repeat quickly: the first step makes x 1025555898,
    // and 1025555898 >> 24 is 61.
    for (char& c : payload) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    const uint32_t crc = Tumo::CRC::CCRC32X(payload.data(), payload.size()).GetValue();
    enum EChange { kNone, kDamaged, kShort, kTruncatedAfterOpen };
    for (int version : {0, 1}) {
        CMetaData written(1, 2, "", -1, -1, CTag("vsmp"), kTimeUnset, 410, 0);
        const Bytes good = WriteContainer(wxString((dir / "w.bin").string()), version, written, payload);
        for (EChange change : {kNone, kDamaged, kShort, kTruncatedAfterOpen}) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", case " << change);
            Bytes bytes = good;
            // Ten bytes from the end is still payload in both layouts: index 1300016 of 1300026
            // bytes in version 0, 1300034 of 1300044 in version 1. Dropping the last byte costs
            // version 0 half its trailer and version 1 its last payload byte.
            if (change == kDamaged)
                bytes[bytes.size() - 10] ^= 0x5A;
            else if (change == kShort)
                bytes.pop_back();
            const wxString path = Put(dir, "v.bin", bytes);
            CMetaData meta;
            // Only the truncation case skips the check, because the open has to succeed before the
            // file is shortened.
            DUZOFileInputStream s(path, &meta, change == kTruncatedAfterOpen);
            if (change == kTruncatedAfterOpen) {
                ASSERT_EQ(0, s.GetStatus());
                std::filesystem::resize_file(path.ToStdString(), bytes.size() / 2);
                EXPECT_FALSE(s.VerifyChecksum());
                int32_t computed = 0;
                EXPECT_EQ(kResultChecksumError, s.ComputeCRC(&computed));
                EXPECT_EQ(-1, computed);
                continue;
            }
            if (change == kNone) {
                ASSERT_EQ(0, s.GetStatus());
                EXPECT_EQ(crc, meta.GetCRC());
                EXPECT_EQ(payload.size(), Payload(s).size());
            } else {
                EXPECT_EQ(kResultChecksumError, s.GetStatus());
                EXPECT_FALSE(s.IsOk());
            }
        }
    }
}

TEST(ContainerRead, HeaderErrors)
{
    VaskTest::CScratchDir dir;
    const Bytes v0 = Fixture("v0_abc.bin");
    auto withVersion = [&](uint32_t v) {
        Bytes b = v0;
        Tumo::WriteLE32(b.data() + 4, v);
        return b;
    };
    Bytes noMagic = v0;
    noMagic[0] = 'X';
    Bytes bank = Fixture("v1_hello.bin");
    // The size is tested before the magic, so 25 bytes without magic count as too small. 26 is the
    // least a version 0 file can have: 24 header bytes and 2 trailer bytes.
    const struct {
        const char* name;
        Bytes bytes;
        int32_t result;
    } cases[] = {
        {"version 2", withVersion(2), kResultUnsupportedVersion},
        {"version ffffffff", withVersion(0xFFFFFFFF), kResultUnsupportedVersion},
        {"no magic", noMagic, kResultTagError},
        {"25 bytes", Prefix(v0, 25), kResultFileTooSmall},
        {"25 bytes, no magic", Prefix(noMagic, 25), kResultFileTooSmall},
    };
    for (const auto& c : cases) {
        CMetaData meta;
        DUZOFileInputStream s(Put(dir, "c.bin", c.bytes), &meta, false);
        EXPECT_EQ(c.result, s.GetStatus()) << c.name;
        EXPECT_FALSE(s.IsOk()) << c.name;
    }
    CMetaData meta;
    DUZOFileInputStream missing(wxString((dir / "missing.bin").string()), &meta, false);
    EXPECT_EQ(kResultFileError, missing.GetStatus());
}

TEST(ContainerRead, EveryTruncationFailsCleanly)
{
    VaskTest::CScratchDir dir;
    for (const char* name : {"v0_abc.bin", "v1_hello.bin", "v1_empty.bin"}) {
        const Bytes full = Fixture(name);
        // The longest fixture has 61 bytes, so cuts up to 60 cover every proper prefix.
        for (size_t n = 0; n <= 60; ++n) {
            if (n >= full.size())
                break;
            for (bool skip : {false, true}) {
                CMetaData meta;
                DUZOFileInputStream s(Put(dir, "t.bin", Prefix(full, n)), &meta, skip);
                const int32_t r = s.GetStatus();
                // The version is taken from the full file, as a short prefix may not reach byte 4.
                // Version 1 needs its whole 44-byte header.
                if (n < 26 || (full[4] == 1 && n < 44)) {
                    EXPECT_EQ(kResultFileTooSmall, r) << name << " " << n;
                } else if (!skip) {
                    // A version 0 file cut to 27 bytes still has a plausible shape, payload "a"
                    // and trailer "bc", and only the CRC gives it away.
                    EXPECT_EQ(kResultChecksumError, r) << name << " " << n;
                }
                unsigned char buf[64];
                if (r == 0) {
                    EXPECT_LE(s.Read(buf, sizeof buf).LastRead(), n);
                }
                meta.GetCRC();
            }
        }
    }
}
