// Program files: header bytes, checksums, round trips and safe saving.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "ProgramTestSupport.h"
#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "tumo/CRC.h"

using namespace Programs;
using namespace ProgramTest;

namespace {

// Reads four bytes as a little-endian value, so D4 C3 B2 A1 gives 0xA1B2C3D4. Each byte is widened
// before its shift, because a byte of 0x80 or more shifted by 24 as a plain int would reach the
// sign bit. Nothing checks the range: at + 3 must lie inside the vector.
uint32_t LE32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Runs the register through init, update and get in that order, giving the tests a CRC-16 that
// does not pass through CArchive.
uint16_t Crc16Of(const std::vector<uint8_t>& bytes)
{
    uint16_t reg = 0;
    Tumo::CRC::CRC16Init(&reg);
    Tumo::CRC::CRC16Update(&reg, bytes.data(), bytes.size());
    return Tumo::CRC::CRC16Get(&reg);
}

// A version-0 file: 24 header bytes, a payload, and the CRC-16 trailer.
std::vector<uint8_t> VersionZeroFile(const std::vector<uint8_t>& payload)
{
    // Little-endian fields: bank 3 at offset 12, entry -2 (FE FF) at 14, category 5 at 16 and
    // binary version 101 (0x65) at 20. There is no CRC field and no reserved block, so the payload
    // starts at 24 instead of 44.
    std::vector<uint8_t> file = Hex("4F 42 49 4E 00 00 00 00 76 6D 35 70 03 00 FE FF 05 00 00 00 65 00 00 00");
    file.insert(file.end(), payload.begin(), payload.end());
    // Taken before the trailer is appended, so it covers the header and the payload but not
    // itself.
    const uint16_t crc = Crc16Of(file);
    file.push_back(static_cast<uint8_t>(crc & 0xFF));
    file.push_back(static_cast<uint8_t>(crc >> 8));
    return file;
}

}  // namespace

TEST(ProgramFile, NewMerko5ArchiveRoundTrip)
{
    CScratchDir dir;
    CArchive a(merko5::kFormat);
    // Checked before WriteFile, while the header still holds CRC 0. Saving puts the real checksum
    // into the header, which the header comparison with the reloaded archive relies on.
    EXPECT_EQ("{m_formatTag: OBIN, m_formatVersion: 1, m_binTag: vm5p, m_bank: 0, m_entry: 0, "
              "m_category: 0xffffffff, m_binVersion: 101, m_binCRC: 0x0}",
              DescribeProgramHeader(a.GetHeader()));
    ASSERT_TRUE(a.WriteFile(dir.File("p.vm5p")));
    const std::vector<uint8_t> file = ReadBytes(dir.File("p.vm5p"));
    // 24 bytes of fixed fields, 4 of CRC, 16 reserved and 237 of payload.
    ASSERT_EQ(281u, file.size());
    EXPECT_EQ(Hex("4F 42 49 4E 01 00 00 00 76 6D 35 70 00 00 00 00 FF FF FF FF 65 00 00 00"), Slice(file, 0, 24));
    // In version 1 the checksum covers the payload alone, so a change to a header field does not
    // alter it.
    Tumo::CRC::CCRC32X crc;
    crc.Update(a.GetPayload().data(), a.GetPayload().size());
    EXPECT_EQ(crc.GetValue(), LE32(file, 24));
    EXPECT_EQ(std::vector<uint8_t>(16, 0), Slice(file, 28, 16));
    EXPECT_EQ(a.GetPayload(), Slice(file, 44, 237));

    CArchive b(merko5::kFormat);
    ASSERT_EQ(0, b.ReadFile(dir.File("p.vm5p")));
    EXPECT_EQ(a.GetHeader(), b.GetHeader());
    EXPECT_EQ(a.GetPayload(), b.GetPayload());
    EXPECT_EQ(file, b.GetFileImage());
    EXPECT_TRUE(b.IsCrcValid());

    std::vector<uint8_t> changed = file;
    // File offset 100 is payload byte 56, so one bit changes under the checksum while the header
    // stays intact.
    changed[100] ^= 0x10;
    WriteBytes(dir.File("bad.vm5p"), changed);
    // Code 2 reports a failed check, yet the damaged payload is still loaded. Code 1 below means
    // the file could not be opened.
    EXPECT_EQ(2, b.ReadFile(dir.File("bad.vm5p")));
    EXPECT_EQ(Slice(changed, 44, 237), b.GetPayload());
    EXPECT_EQ(1, b.ReadFile(dir.File("missing.vm5p")));

    // The same bytes from memory read alike, a bad checksum and a short header included.
    for (const std::vector<uint8_t>& bytes : {file, changed, Slice(file, 0, 20)}) {
        WriteBytes(dir.File("same.vm5p"), bytes);
        CArchive fromFile(merko5::kFormat);
        CArchive fromMemory(merko5::kFormat);
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(fromFile.ReadFile(dir.File("same.vm5p")), fromMemory.Read(in));
        EXPECT_EQ(fromFile.GetHeader(), fromMemory.GetHeader());
        EXPECT_EQ(fromFile.GetPayload(), fromMemory.GetPayload());
        EXPECT_EQ(fromFile.GetFileImage(), fromMemory.GetFileImage());
        SProgramVersion fileVersion, memoryVersion;
        // Read has already consumed the first stream, so the version reader gets one of its own.
        std::istringstream again(std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(ReadProgramFileVersion(dir.File("same.vm5p"), fileVersion));
        ASSERT_TRUE(ReadProgramFileVersion(again, memoryVersion));
        EXPECT_EQ(fileVersion, memoryVersion);
    }
}

TEST(ProgramFile, VersionZeroFileKeepsItsTrailerAndWritesBackByteForByte)
{
    CScratchDir dir;
    const std::vector<uint8_t> file = VersionZeroFile(Hex("00 00 00 65 01 2A 00 00"));
    WriteBytes(dir.File("v0.vm5p"), file);
    CArchive a(merko5::kFormat);
    // A version-0 header ends before the reserved bytes. This marker shows that reading such a
    // file leaves them as they were.
    a.GetHeader().m_reserved[3] = 0x5A;
    ASSERT_EQ(0, a.ReadFile(dir.File("v0.vm5p")));
    EXPECT_EQ(0, a.GetHeader().m_formatVersion);
    EXPECT_EQ(3, a.GetHeader().m_bank);
    EXPECT_EQ(-2, a.GetHeader().m_entry);
    // Ten bytes: the eight of the payload plus the two trailer bytes, which stay at the end of the
    // archive's payload. Code that walks a version-0 payload must allow for them.
    EXPECT_EQ(Slice(file, 24, 10), a.GetPayload());
    EXPECT_EQ(uint32_t(file[32] | file[33] << 8), a.GetHeader().m_binCRC);
    EXPECT_EQ(0x5A, a.GetHeader().m_reserved[3]);
    // The header field and payload bytes 2 and 3 both hold 101, which splits into 101 / 100 = 1
    // and 101 % 100 = 1.
    EXPECT_EQ(SProgramVersion(1, 1), a.GetVersion());
    ASSERT_TRUE(a.WriteFile(dir.File("copy.vm5p")));
    EXPECT_EQ(file, ReadBytes(dir.File("copy.vm5p")));

    // An edit gets a fresh trailer, so the saved file passes its own check.
    a.GetPayload()[5] = 0x2B;
    ASSERT_TRUE(a.WriteFile(dir.File("edited.vm5p")));
    const std::vector<uint8_t> edited = ReadBytes(dir.File("edited.vm5p"));
    // The expected file is built from the edited payload by the helper, so its trailer is computed
    // apart from the archive.
    EXPECT_EQ(VersionZeroFile(Hex("00 00 00 65 01 2B 00 00")), edited);
    CArchive b(merko5::kFormat);
    EXPECT_EQ(0, b.ReadFile(dir.File("edited.vm5p")));
}

TEST(ProgramFile, ChecksumFailures)
{
    CScratchDir dir;
    CArchive a(merko5::kFormat);
    // Saving accepts format version 2, but reading it back fails the check even though the header
    // fields were loaded.
    a.GetHeader().m_formatVersion = 2;
    ASSERT_TRUE(a.WriteFile(dir.File("v2.vm5p")));
    CArchive b(merko5::kFormat);
    EXPECT_EQ(2, b.ReadFile(dir.File("v2.vm5p")));
    EXPECT_EQ(2, b.GetHeader().m_formatVersion);
    EXPECT_FALSE(b.IsCrcValid());

    // A version-0 file too short for a trailer, and one cut inside the header.
    WriteBytes(dir.File("one.vm5p"), Hex("4F"));
    EXPECT_EQ(2, b.ReadFile(dir.File("one.vm5p")));
    // With an empty payload the whole file is 26 bytes. The first 20 end right after the category,
    // before the binary version.
    WriteBytes(dir.File("cut.vm5p"), Slice(VersionZeroFile({}), 0, 20));
    EXPECT_EQ(2, b.ReadFile(dir.File("cut.vm5p")));
    // A version-1 header whose CRC matches an empty payload still needs all 44 bytes.
    CArchive fresh(merko5::kFormat);
    fresh.GetPayload().clear();
    ASSERT_TRUE(fresh.WriteFile(dir.File("empty.vm5p")));
    // The complete 44-byte file passes, so the failure below comes from the cut and not from the
    // empty payload.
    EXPECT_EQ(0, b.ReadFile(dir.File("empty.vm5p")));
    // 30 bytes still include the CRC at offsets 24 to 27 and two reserved bytes. The checksum
    // alone would match, so the length has to be tested as well.
    WriteBytes(dir.File("cut1.vm5p"), Slice(ReadBytes(dir.File("empty.vm5p")), 0, 30));
    EXPECT_EQ(2, b.ReadFile(dir.File("cut1.vm5p")));

    CArchive image;
    EXPECT_FALSE(image.IsCrcValid());  // version 0 without a file image
}

TEST(ProgramFile, CrcComplementOfAllOnesIsStoredAsZero)
{
    // Appending the register's own bytes (little-endian) drives it to 0.
    CArchive a(merko5::kFormat);
    // A reference into the archive, so the bytes appended below become part of the payload that
    // UpdateCrc sums.
    std::vector<uint8_t>& p = a.GetPayload();
    Tumo::CRC::CCRC32 plain(p.data(), p.size());
    // GetValue returns the complement of the running register, so complementing it again recovers
    // the register.
    const uint32_t reg = ~plain.GetValue();
    for (int i = 0; i < 4; ++i)
        p.push_back(static_cast<uint8_t>(reg >> (8 * i)));
    // A register of 0 complements to all ones. This confirms the setup before the stored form, 0,
    // is tested.
    EXPECT_EQ(0xFFFFFFFFu, Tumo::CRC::CCRC32(p.data(), p.size()).GetValue());
    a.UpdateCrc();
    EXPECT_EQ(0u, a.GetHeader().m_binCRC);
}

TEST(ProgramFile, HeaderOnStreams)
{
    SArchiveHeader h;
    h.m_formatVersion = 1;
    std::memcpy(h.m_binTag, "vt4p", 4);
    h.m_bank = 0xFFFE;
    h.m_entry = -3;
    h.m_category = 0x01020304;
    h.m_binVersion = 313;
    h.m_binCRC = 0xA1B2C3D4;
    h.m_reserved[15] = 9;
    std::stringstream s;
    WriteProgramHeader(s, h);
    const std::string written = s.str();
    // Shows the byte order of each field: bank 0xFFFE is FE FF, entry -3 is FD FF, and version 313
    // (0x139) is 39 01 00 00. The tag was never set here, so OBIN comes from the default header.
    EXPECT_EQ(Hex("4F 42 49 4E 01 00 00 00 76 74 34 70 FE FF FD FF 04 03 02 01 39 01 00 00 D4 C3 B2 A1 "
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 09"),
              std::vector<uint8_t>(written.begin(), written.end()));
    SArchiveHeader r;
    ReadProgramHeader(s, r);
    EXPECT_EQ(h, r);

    // A short stream fails and keeps the fields it did not reach.
    std::stringstream shortStream(written.substr(0, 13));
    SArchiveHeader k;
    k.m_bank = 77;
    ReadProgramHeader(shortStream, k);
    EXPECT_TRUE(shortStream.fail());
    EXPECT_EQ(77, k.m_bank);
    EXPECT_EQ(0, std::memcmp(k.m_binTag, "vt4p", 4));
}

TEST(ProgramFile, SetHeaderKeepsTheMagic)
{
    CArchive a(merko5::kFormat);
    const std::vector<uint8_t> payload = a.GetPayload();
    SArchiveHeader h;
    std::memcpy(h.m_formatTag, "XXXX", 4);
    h.m_formatVersion = 1;
    std::memcpy(h.m_binTag, "vt4p", 4);
    h.m_bank = 4;
    h.m_entry = 5;
    h.m_category = 6;
    h.m_binVersion = 313;
    h.m_binCRC = 8;
    h.m_reserved[0] = 9;
    a.SetHeader(h);
    // The expected header differs from the one passed in by the magic alone. The other fields are
    // taken over, and the payload stays, although the binary tag now names another format.
    std::memcpy(h.m_formatTag, "OBIN", 4);
    EXPECT_EQ(h, a.GetHeader());
    EXPECT_EQ(payload, a.GetPayload());
}

TEST(ProgramFile, ProgramFileVersions)
{
    CScratchDir dir;
    SProgramVersion v;
    ASSERT_TRUE(CArchive(tovin4::kFormat).WriteFile(dir.File("t.vt4p")));
    ASSERT_TRUE(ReadProgramFileVersion(dir.File("t.vt4p"), v));
    EXPECT_EQ(SProgramVersion(3, 13), v);
    ASSERT_TRUE(CArchive(merko5::kFormat).WriteFile(dir.File("m.vm5p")));
    ASSERT_TRUE(ReadProgramFileVersion(dir.File("m.vm5p"), v));
    EXPECT_EQ(SProgramVersion(1, 1), v);
    EXPECT_FALSE(ReadProgramFileVersion(dir.File("none.vm5p"), v));
    // Too short to hold payload bytes 2 and 3: 0.0.
    WriteBytes(dir.File("short.vm5p"), Slice(ReadBytes(dir.File("m.vm5p")), 0, 46));
    // A value no file here contains, so the result shows that the reader resets the version to 0.0
    // rather than leaving the caller's.
    v = {9, 9};
    ASSERT_TRUE(ReadProgramFileVersion(dir.File("short.vm5p"), v));
    EXPECT_EQ(SProgramVersion(), v);
    WriteBytes(dir.File("v0.vm5p"), VersionZeroFile(Hex("00 00 01 02")));
    ASSERT_TRUE(ReadProgramFileVersion(dir.File("v0.vm5p"), v));
    // Payload bytes 2 and 3 are 01 02, or 258, hence 2.58. The header of this file says 101, so
    // the version must come from the payload, which starts at 24 here.
    EXPECT_EQ(SProgramVersion(2, 58), v);
}

TEST(ProgramFile, FailedSaveLeavesTheTargetAlone)
{
    CScratchDir dir;
    CArchive a(merko5::kFormat);
    // The target is a folder: the rename fails, the folder and its file stay.
    const std::string target = dir.File("taken");
    std::filesystem::create_directories(target);
    WriteBytes(target + "/keep", Hex("01 02"));
    EXPECT_FALSE(a.WriteFile(target));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(Hex("01 02"), ReadBytes(target + "/keep"));
    // Saving does not create missing parent folders; it just reports failure.
    EXPECT_FALSE(a.WriteFile(dir.File("no/such/folder/p.vm5p")));
    // No temporary file is left behind, and a good save replaces the old file.
    WriteBytes(dir.File("old.vm5p"), Hex("AA"));
    ASSERT_TRUE(a.WriteFile(dir.File("old.vm5p")));
    EXPECT_EQ(281u, ReadBytes(dir.File("old.vm5p")).size());
    int entries = 0;
    // The iterator does not descend, so "taken/keep" is not counted, while a leftover temporary
    // file in this folder would raise the total.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(2, entries);  // "taken" and "old.vm5p"
}

// Every truncation of a valid file fails its check, and fields past the cut
// read as absent; every flipped payload or CRC byte fails the check.
TEST(ProgramFile, TruncationsAndFlips)
{
    CScratchDir dir;
    const std::string path = dir.File("t.vt4p");
    ASSERT_TRUE(CArchive(tovin4::kFormat).WriteFile(path));
    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_EQ(868u, file.size());
    CArchive a(tovin4::kFormat);
    // Starts at 0: an empty file can be opened, so it gives 2 and not the 1 of a missing file.
    for (size_t length = 0; length < file.size(); ++length) {
        WriteBytes(path, Slice(file, 0, length));
        ASSERT_EQ(2, a.ReadFile(path)) << length;
        ASSERT_EQ(length < 44 ? 0u : length - 44, a.GetPayload().size()) << length;
    }
    // 44 leaves no payload at all and 867 lacks only the last byte.
    for (size_t length : {44u, 45u, 50u, 100u, 500u, 867u}) {
        SCOPED_TRACE(length);
        WriteBytes(path, Slice(file, 0, length));
        ASSERT_EQ(2, a.ReadFile(path));
        int readable = 0;
        int absent = 0;
        for (int b = 0; b < a.GetBufferCount(); ++b) {
            for (int p = 0; p < static_cast<int>(a.GetBufferTable(b).size()); ++p) {
                const SParamDesc& e = a.GetBufferTable(b)[static_cast<size_t>(p)];
                if (!e.IsPresent())
                    continue;
                // A field is readable only if its last bit lies inside the loaded bytes. At length
                // 50 that is 6 bytes, so a field may end at bit 48 at most.
                const bool fits = size_t(e.m_bitPos + e.m_width) <= 8 * (length - 44);
                try {
                    a.GetParam(b, p);
                    ++readable;
                    EXPECT_TRUE(fits) << b << "/" << p;
                } catch (int code) {
                    ++absent;
                    // GetParam throws the int 1 for a field past the cut, and SetParam refuses the
                    // same field by returning false, even for its default value.
                    EXPECT_EQ(1, code);
                    EXPECT_FALSE(fits) << b << "/" << p;
                    EXPECT_FALSE(a.SetParam(b, p, e.m_default));
                }
            }
        }
        // Each present field must land in one of the two counts whatever the cut, so none is
        // silently skipped.
        EXPECT_EQ(1015, readable + absent);
    }
    // Visits CRC bytes 24 and 27, then jumps to 44 and takes every third payload byte. The
    // reserved bytes from 28 to 43 are passed over because the checksum does not cover them.
    for (size_t at = 24; at < file.size(); at = at == 27 ? 44 : at + 3) {
        std::vector<uint8_t> flipped = file;
        flipped[at] ^= 0x41;
        WriteBytes(path, flipped);
        ASSERT_EQ(2, a.ReadFile(path)) << at;
    }
}
