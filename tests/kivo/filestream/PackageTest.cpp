/*
 * Checks how package streams judge a header, verify the checksum and fill the metadata object
 * handed to them. Several cases take the bytes of pkg_1104.vsp, change a few, write the result to
 * a scratch folder and open it through CVSPFileInputStream. An edit at or past offset 22 has to go
 * through Resum, or an open with false as its last argument stops at the checksum. ReadVSPVersion
 * and ReadVSPBank are then called on the same stream, even after a refused open, so their own
 * result codes can be compared with its status.
 */
#include <gtest/gtest.h>

#include "FileStreamFixture.h"
#include "kivo/filestream/DUZOFileInputStream.h"
#include "kivo/filestream/VSPFileInputStream.h"
#include "tumo/ByteOrder.h"
#include "tumo/CRC.h"

using namespace Kivo::FileStream;
using namespace FileStreamTest;

namespace {

// Rewrites the checksum field after an edit.
Bytes Resum(Bytes b)
{
    // The sum runs from offset 22 to the end, so the field at offset 6 never covers itself. The
    // buffer must hold at least 22 bytes, because the unsigned subtraction wraps below that.
    Tumo::WriteBE32(b.data() + 6, Tumo::CRC::Sum32(b.data() + 22, b.size() - 22, 0));
    return b;
}

Bytes WithCodes(uint16_t typeWord, uint16_t second)
{
    Bytes b = Fixture("pkg_1104.vsp");
    Tumo::WriteBE16(b.data() + 4, typeWord);
    Tumo::WriteBE16(b.data() + 22, second);
    // The second code at offset 22 is the first thing summed, so the checksum has to be taken
    // after both writes.
    return Resum(b);
}

}  // namespace

TEST(Package, OpensTheFixture)
{
    CMetaData meta;
    CVSPFileInputStream s(wxString((VaskTest::DataDir() / "pkg_1104.vsp").string()), &meta, false);
    ASSERT_EQ(0, s.GetStatus());
    EXPECT_TRUE(s.IsOk());
    EXPECT_EQ(kStreamPackage, s.GetStreamKind());
    EXPECT_EQ(wxString("pkg_1104"), meta.GetName());
    EXPECT_EQ(160, meta.GetSize());
    EXPECT_EQ(9, meta.GetBank());
    EXPECT_EQ(4, meta.GetLocation());
    EXPECT_EQ(-1, meta.GetCategory());
    EXPECT_EQ(1104, meta.GetVersion());
    EXPECT_EQ(CTag("vsp"), meta.GetType());
    EXPECT_EQ(0, s.Tell());
    EXPECT_EQ(160, s.GetLength());
    int32_t version = 0, bank = 0;
    EXPECT_EQ(0, ReadVSPVersion(s, &version));
    // 500 comes from type word 1104 and 30 from the minor digit 3.
    EXPECT_EQ(530, version);
    EXPECT_EQ(0, ReadVSPBank(s, &bank));
    EXPECT_EQ(9, bank);
    // Both readers leave the position at 0, so reading the payload can start right after them.
    EXPECT_EQ(0, s.Tell());
}

TEST(Package, AcceptedCodes)
{
    for (uint32_t w : {1059u, 1065u, 1072u, 1088u, 1104u, 1124u})
        EXPECT_TRUE(IsAcceptedVSPTypeWord(w)) << w;
    // 1087 and 1089 flank the accepted 1088, so the words form a list and not a range. 1031 is
    // refused here although it is accepted as a second code.
    for (uint32_t w : {1058u, 1073u, 1087u, 1089u, 1031u, 0u})
        EXPECT_FALSE(IsAcceptedVSPTypeWord(w)) << w;
    for (uint32_t c : {1031u, 1072u, 1088u, 1104u, 1124u})
        EXPECT_TRUE(IsAcceptedVSPSecondCode(c)) << c;
    for (uint32_t c : {1030u, 1073u, 1087u, 1125u})
        EXPECT_FALSE(IsAcceptedVSPSecondCode(c)) << c;
}

TEST(Package, HeaderCodesDecideTheResult)
{
    VaskTest::CScratchDir dir;
    const struct {
        uint16_t typeWord, second;
        int32_t open, bank, version;
        int32_t versionNumber;
    } cases[] = {
        {1088, 1072, 0, 0, 0, 400},
        {1072, 1031, 0, 0, kResultUnsupportedVersion, 0},  // passes the checks, no major version
        {1124, 1124, 0, 0, 0, 600}, {1104, 1031, 0, 0, 0, 500},
        {1073, 1088, kResultHeaderError, kResultUnsupportedVersion, kResultUnsupportedVersion, 0},
        {1087, 1088, kResultHeaderError, kResultUnsupportedVersion, kResultUnsupportedVersion, 0},
        {1088, 1030, kResultHeaderError, kResultUnsupportedVersion, kResultUnsupportedVersion, 0},
        {1088, 1073, kResultHeaderError, kResultUnsupportedVersion, kResultUnsupportedVersion, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.typeWord << "/" << c.second);
        CMetaData meta;
        CVSPFileInputStream s(Put(dir, "p.vsp", WithCodes(c.typeWord, c.second)), &meta, false);
        EXPECT_EQ(c.open, s.GetStatus());
        // On success the metadata holds the raw type word, such as 1088, and not the number 430
        // that ReadVSPVersion derives from it. A refused header leaves -1.
        EXPECT_EQ(c.open == 0 ? int32_t(c.typeWord) : -1, meta.GetVersion());
        int32_t bank = -5, version = -5;
        EXPECT_EQ(c.bank, ReadVSPBank(s, &bank));
        // Opening and reading the version can disagree: 1072 with 1031 opens and yields a bank,
        // yet has no version number.
        EXPECT_EQ(c.version, ReadVSPVersion(s, &version));
        if (c.version == 0) {
            EXPECT_EQ(c.versionNumber + 30, version);  // minor digit 3
        }
    }
}

TEST(Package, LocationByte)
{
    VaskTest::CScratchDir dir;
    // The stored byte is one above the location, so 0 means none and gives -1. 255 giving 254
    // shows that the byte is read as unsigned.
    for (const auto& [byte, location] : {std::pair{0, -1}, {1, 0}, {255, 254}}) {
        Bytes b = Fixture("pkg_1104.vsp");
        b[124] = static_cast<unsigned char>(byte);
        CMetaData meta;
        CVSPFileInputStream s(Put(dir, "p.vsp", Resum(b)), &meta, false);
        ASSERT_EQ(0, s.GetStatus());
        EXPECT_EQ(location, meta.GetLocation()) << byte;
    }
}

TEST(Package, ChecksumIsTheSumFromOffset22)
{
    VaskTest::CScratchDir dir;
    Bytes zeros(200, 0);
    const Bytes head = Fixture("pkg_1104.vsp");
    // Only the 22 bytes before the summed range come from the fixture. The rest stays zero, and a
    // sum of zeros started from 0 is 0, which is the value written to the field.
    std::copy(head.begin(), head.begin() + 22, zeros.begin());
    zeros[22] = 0;  // second code 0 is refused, but the checksum is checked first
    Tumo::WriteBE32(zeros.data() + 6, 0);
    CMetaData m1;
    CVSPFileInputStream z(Put(dir, "z.vsp", zeros), &m1, false);
    EXPECT_EQ(0, z.VerifyChecksum(0));
    EXPECT_EQ(kResultHeaderError, z.GetStatus());

    Bytes wrong = head;
    // One flipped bit without Resum breaks the stored sum. It lies beyond the header bytes, so the
    // bank and version are still right when the last argument is true and the mismatch is let
    // through.
    wrong[150] ^= 1;
    CMetaData strict;
    CVSPFileInputStream a(Put(dir, "w.vsp", wrong), &strict, false);
    EXPECT_EQ(kResultChecksumError, a.GetStatus());
    EXPECT_EQ(-1, strict.GetBank());  // not filled
    CMetaData loose;
    CVSPFileInputStream b(Put(dir, "w2.vsp", wrong), &loose, true);
    EXPECT_EQ(0, b.GetStatus());
    EXPECT_EQ(9, loose.GetBank());
    EXPECT_EQ(1104, loose.GetVersion());
}

TEST(Package, ReadersWorkOnAContainerPayload)
{
    CMetaData meta;
    DUZOFileInputStream s(wxString((VaskTest::DataDir() / "vsp_in_v1.bin").string()), &meta, false);
    ASSERT_EQ(0, s.GetStatus());
    EXPECT_TRUE(IsVSPFile(s));
    int32_t version = 0, bank = 0;
    EXPECT_EQ(0, ReadVSPVersion(s, &version));
    EXPECT_EQ(530, version);
    EXPECT_EQ(0, ReadVSPBank(s, &bank));
    EXPECT_EQ(9, bank);
    EXPECT_EQ(0, s.Tell());

    CMetaData other;
    DUZOFileInputStream c(wxString((VaskTest::DataDir() / "v1_hello.bin").string()), &other, false);
    EXPECT_FALSE(IsVSPFile(c));
    // A container whose payload is no package fails on the tag, before any version code is
    // considered.
    EXPECT_EQ(kResultTagError, ReadVSPBank(c, &bank));
    EXPECT_EQ(kResultTagError, ReadVSPVersion(c, &version));
}

TEST(Package, EveryTruncationFailsCleanly)
{
    VaskTest::CScratchDir dir;
    const Bytes full = Fixture("pkg_1104.vsp");
    for (size_t n = 0; n < full.size(); ++n) {
        for (bool skip : {false, true}) {
            CMetaData meta;
            CVSPFileInputStream s(Put(dir, "t.vsp", Prefix(full, n)), &meta, skip);
            // The header needs 125 bytes, up to and including the location byte at 124, whether or
            // not the checksum is skipped. From 125 on the header is whole, and a strict open
            // fails on the sum instead.
            if (n < 125) {
                EXPECT_EQ(kResultHeaderError, s.GetStatus()) << n;
            } else if (!skip) {
                EXPECT_EQ(kResultChecksumError, s.GetStatus()) << n;
            }
            int32_t v = 0;
            const int32_t r = ReadVSPVersion(s, &v);
            // Below 22 bytes the reader reports a tag error. From 22 to 124 it gets past the tag
            // and reports an unsupported version.
            if (n < 22) {
                EXPECT_EQ(kResultTagError, r) << n;
            } else if (n < 125) {
                EXPECT_EQ(kResultUnsupportedVersion, r) << n;
            }
        }
    }
}
