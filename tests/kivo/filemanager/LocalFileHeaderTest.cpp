/*
 * Checks how a container is moved to another bank and location, and how a package's bank byte is
 * read. Each test builds its files in a scratch folder, calls the Util functions, and then
 * compares raw bytes and the folder listing, so a damaged original or a leftover temporary file
 * shows up. ReadV1 decodes results by fixed offsets, so a mistake shared by the stream writer and
 * reader cannot hide. Failures are injected by a CFaultyOps installed for the scope of a test.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "FileManagerTestUtil.h"
#include "kivo/filemanager/LocalFileHeader.h"

using namespace Kivo::FileManager;
using FmTest::Wx;

namespace {

struct SHeader {
    uint32_t version;
    uint32_t bank;
    int32_t location;
    std::vector<unsigned char> payload;
};

// Reads a version-1 container the way the format lays it out, without the stream classes.
SHeader ReadV1(const std::filesystem::path& path)
{
    const std::vector<unsigned char> b = VaskTest::ReadBytes(path);
    SHeader h{};
    h.version = b[4] | (b[5] << 8);
    h.bank = b[12] | (b[13] << 8);
    // The cast to a signed 16-bit value matters for an unset location: bytes FF FF become -1, not
    // 65535.
    h.location = static_cast<int16_t>(b[14] | (b[15] << 8));
    // The payload starts right after the 44 header bytes, so the file must have at least that
    // many.
    h.payload.assign(b.begin() + 44, b.end());
    // Byte 27 is widened first because it would otherwise promote to int, and a value of 128 or
    // more would be shifted into the sign bit.
    const uint32_t stored = b[24] | (b[25] << 8) | (b[26] << 16) | (static_cast<uint32_t>(b[27]) << 24);
    EXPECT_EQ(stored, static_cast<uint32_t>(crc32(0, h.payload.data(), static_cast<uInt>(h.payload.size()))));
    return h;
}

std::filesystem::path FileStreamFixture(const char* name)
{
    return std::filesystem::path(VASK_SOURCE_DIR) / "tests/kivo/filestream/data" / name;
}

}  // namespace

TEST(SetLocalFileLocation, RewritesAnyContainerAsVersionOne)
{
    // Both header versions must come out as version 1, with the payload seed differing between the
    // two rounds.
    for (int headerVersion : {0, 1}) {
        VaskTest::CScratchDir dir;
        const auto path = dir / "Pad.vsmp";
        const auto payload = FmTest::Payload(150000, headerVersion);
        FmTest::WriteContainer(path, headerVersion, "vsmp", 1, 2, payload);
        EXPECT_EQ(Util::SetLocalFileLocation(CLocalFile::Create(Wx(path)), 3, 4, false), 0);
        const SHeader h = ReadV1(path);
        EXPECT_EQ(h.version, 1u);
        EXPECT_EQ(h.bank, 3u);
        EXPECT_EQ(h.location, 4);
        EXPECT_EQ(h.payload, payload);
        EXPECT_EQ(FmTest::ListFolder(dir.Path()), (std::vector<std::string>{"Pad.vsmp"}));
    }
}

// The input is a version 0 container and must stay byte for byte the same, so the check for an
// unchanged location has to come before any conversion to version 1. With its fail fields at 0,
// CFaultyOps only counts calls.
TEST(SetLocalFileLocation, SameLocationWritesNothing)
{
    VaskTest::CScratchDir dir;
    const auto path = dir / "Pad.vsmp";
    FmTest::WriteContainer(path, 0, "vsmp", 1, 2, FmTest::Payload(100));
    const auto before = VaskTest::ReadBytes(path);
    FmTest::CFaultyOps ops;
    Kivo::TScopedService<Kivo::FileManager::IFileOps> guard(ops);
    EXPECT_EQ(Util::SetLocalFileLocation(CLocalFile::Create(Wx(path)), 1, 2, true), 0);
    EXPECT_EQ(VaskTest::ReadBytes(path), before);
    EXPECT_EQ(ops.writes + ops.renames, 0);
}

TEST(SetLocalFileLocation, FailuresLeaveTheOriginalWhole)
{
    struct SCase {
        const char* what;
        // A pointer to member picks which counter limit to set, so one loop covers all kinds of
        // failure.
        int FmTest::CFaultyOps::*fault;
        int call;
    };
    const SCase cases[] = {
        {"first write", &FmTest::CFaultyOps::failWrite, 1},
        {"third write", &FmTest::CFaultyOps::failWrite, 3},
        {"close", &FmTest::CFaultyOps::failClose, 1},
        {"rename", &FmTest::CFaultyOps::failRename, 1},
    };
    for (const SCase& c : cases) {
        VaskTest::CScratchDir dir;
        const auto path = dir / "Pad.vsmp";
        // The third-write case only triggers if the rewrite makes at least three Write calls, so
        // the payload must stay large.
        FmTest::WriteContainer(path, 1, "vsmp", 1, 2, FmTest::Payload(200000));
        const auto before = VaskTest::ReadBytes(path);
        FmTest::CFaultyOps ops;
        ops.*c.fault = c.call;
        Kivo::TScopedService<Kivo::FileManager::IFileOps> guard(ops);
        CLocalFileRef file = CLocalFile::Create(Wx(path));
        EXPECT_EQ(Util::SetLocalFileLocation(file, 7, 8, false), 5) << c.what;
        EXPECT_EQ(VaskTest::ReadBytes(path), before) << c.what;
        EXPECT_EQ(FmTest::ListFolder(dir.Path()), (std::vector<std::string>{"Pad.vsmp"})) << c.what;
        // The local file reads the unchanged header again.
        EXPECT_EQ(file->GetMetaData()->GetBank(), 1) << c.what;
    }
}

TEST(SetLocalFileLocation, RefusesPlainBrokenAndMissingFiles)
{
    VaskTest::CScratchDir dir;
    VaskTest::WriteText(dir / "plain.vsmp", "no header at all, just bytes");
    const auto plainBefore = VaskTest::ReadBytes(dir / "plain.vsmp");
    EXPECT_EQ(Util::SetLocalFileLocation(CLocalFile::Create(Wx(dir / "plain.vsmp")), 1, 2, false), 5);
    EXPECT_EQ(VaskTest::ReadBytes(dir / "plain.vsmp"), plainBefore);

    FmTest::WriteContainer(dir / "broken.vsmp", 1, "vsmp", 1, 2, FmTest::Payload(500));
    FmTest::Corrupt(dir / "broken.vsmp");
    const auto brokenBefore = VaskTest::ReadBytes(dir / "broken.vsmp");
    EXPECT_EQ(Util::SetLocalFileLocation(CLocalFile::Create(Wx(dir / "broken.vsmp")), 4, 5, false), 3);
    EXPECT_EQ(VaskTest::ReadBytes(dir / "broken.vsmp"), brokenBefore);

    // A missing file must give a code other than 5, the one a plain file without a header gets,
    // and the listing below shows that it was not created.
    const int32_t missing = Util::SetLocalFileLocation(CLocalFile::Create(Wx(dir / "none.vsmp")), 1, 2, false);
    EXPECT_NE(missing, 0);
    EXPECT_NE(missing, 5);
    EXPECT_EQ(FmTest::ListFolder(dir.Path()), (std::vector<std::string>{"broken.vsmp", "plain.vsmp"}));
}

TEST(PackageHeader, BankByte)
{
    VaskTest::CScratchDir dir;
    VaskTest::WriteText(dir / "plain.bin", std::string(200, 'p'));
    struct SCase {
        std::filesystem::path path;
        bool found;
        int32_t bank;
    };
    const SCase cases[] = {
        {FileStreamFixture("pkg_1104.vsp"), true, 9},
        {FileStreamFixture("vsp_in_v1.bin"), true, 9},
        {FileStreamFixture("v1_hello.bin"), false, 0},
        {dir / "plain.bin", false, 0},
        {dir / "missing.bin", false, 0},
    };
    for (const SCase& c : cases) {
        // The -5 is a marker: when no package is found, the bank argument must keep the value the
        // caller gave it.
        int32_t bank = -5;
        EXPECT_EQ(Util::ReadLocalFileBank(CLocalFile::Create(Wx(c.path)), bank), c.found) << c.path;
        int32_t mainType = -5;
        EXPECT_EQ(Util::GetPackageMainType(Wx(c.path), mainType), c.found) << c.path;
        if (c.found) {
            EXPECT_EQ(bank, c.bank) << c.path;
            EXPECT_EQ(mainType, c.bank) << c.path;
        } else {
            EXPECT_EQ(bank, -5) << c.path;
        }
    }
}
