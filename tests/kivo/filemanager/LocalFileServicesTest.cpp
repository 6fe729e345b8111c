// The catalogue's backup conversions on unpacked archives, through the real local-file
// services rather than the catalogue's own fakes.
#include <gtest/gtest.h>

#include <set>

#include "FileManagerTestUtil.h"
#include "kivo/filemanager/LocalFileServices.h"
#include "kivo/product/ModelsTovin.h"
#include "tests/kivo/product/Fakes.h"

using namespace Kivo::FileManager;
using FmTest::Wx;
namespace fs = std::filesystem;

namespace {

// A package as the format lays it out: big-endian type word and checksum, the bank byte
// (the package's main type) at 24, location + 1 at 124.
void WritePackage(const fs::path& path, uint8_t mainType, uint8_t locationPlusOne)
{
    // The vector starts zeroed, so every byte not set below counts as 0 in the checksum.
    std::vector<unsigned char> body(160);
    body[0] = 'O', body[1] = 'V', body[2] = 'S', body[3] = 'P';
    body[4] = 0x04, body[5] = 0x50;
    body[22] = 0x04, body[23] = 0x40;
    body[24] = mainType;
    body[26] = 3;
    // The stored value is one higher than the location, so an argument of 3 means location 2.
    body[124] = locationPlusOne;
    for (size_t i = 125; i < body.size(); ++i)
        body[i] = static_cast<unsigned char>((i * 7) & 0xFF);
    // The checksum is the plain sum of bytes 22 to the end, so it must be taken after all of those
    // are set. Its own field at 6 to 9 lies outside that range, and filling it in does not change
    // the sum.
    uint32_t sum = 0;
    for (size_t i = 22; i < body.size(); ++i)
        sum += body[i];
    body[6] = static_cast<unsigned char>(sum >> 24), body[7] = static_cast<unsigned char>(sum >> 16);
    body[8] = static_cast<unsigned char>(sum >> 8), body[9] = static_cast<unsigned char>(sum);
    fs::create_directories(path.parent_path());
    VaskTest::WriteBytes(path, body);
}

// The bank goes into the container header, and parent folders are made first so that tests can
// name nested paths directly.
void WriteProgram(const fs::path& path, int32_t bank, int32_t location)
{
    fs::create_directories(path.parent_path());
    FmTest::WriteContainer(path, 1, "vtpg", bank, location, FmTest::Payload(64));
}

// Bank and location of a version-1 container, read straight from its header bytes.
std::pair<int, int> HeaderOf(const fs::path& path)
{
    // Container fields are little-endian, unlike the package's type word and checksum, and only
    // the location is read as signed.
    const auto b = VaskTest::ReadBytes(path);
    return {b[12] | (b[13] << 8), static_cast<int16_t>(b[14] | (b[15] << 8))};
}

// Installs the real services for the length of one test. m_guard refers to m_services and must be
// declared after it, so that it is destroyed first.
class CLocalServicesTest : public ::testing::Test {
protected:
    VaskTest::CScratchDir m_dir;
    CLocalFileServices m_services;
    Kivo::TScopedService<Kivo::Product::ILocalFileServices> m_guard{m_services};
};

}  // namespace

// The type 1 packages in EPiano1 hold locations 0 and 2 (stored as 1 and 3), which leaves 1 and 3
// as the lowest free ones. The two type 3 packages are wrapped in containers with bank 2 at those
// locations, while the type 1 package beside them keeps its bytes. Locations are compared as a set
// because the listing order of a folder is not fixed.
TEST_F(CLocalServicesTest, Tovin2ReassignsWurlitzerLocations)
{
    Kivo::Product::CTovin2 tovin(ProductTest::MakeCaps(33, 300, 800, 7, 0));
    tovin.SetContentVersion(1);
    const fs::path first = m_dir / "Piano" / "EPiano1", second = m_dir / "Piano" / "EPiano2";
    WritePackage(first / "a.vpno", 1, 1);
    WritePackage(first / "b.vpno", 1, 3);
    WritePackage(second / "w1.vpno", 3, 8);
    WritePackage(second / "w2.vpno", 3, 9);
    WritePackage(second / "x.vpno", 1, 10);
    const auto original = VaskTest::ReadBytes(second / "w1.vpno");
    const auto untouched = VaskTest::ReadBytes(second / "x.vpno");
    ASSERT_EQ(tovin.CheckBackupContentVersion(false, Wx(m_dir.Path()), 0), 0) << tovin.GetLastError();
    // The free locations 1 and 3 go to the two Wurlitzers in folder-listing order.
    const auto w1 = HeaderOf(second / "w1.vpno");
    const auto w2 = HeaderOf(second / "w2.vpno");
    EXPECT_EQ(w1.first, 2);
    EXPECT_EQ(w2.first, 2);
    EXPECT_EQ(std::set<int>({w1.second, w2.second}), std::set<int>({1, 3}));
    EXPECT_EQ(VaskTest::ReadBytes(second / "x.vpno"), untouched);
    // The package travels whole inside the new container.
    const auto wrapped = VaskTest::ReadBytes(second / "w1.vpno");
    EXPECT_EQ(std::vector<unsigned char>(wrapped.begin() + 44, wrapped.end()), original);
    int32_t bank = -1, location = -1;
    ASSERT_TRUE(m_services.ReadBankLocation(Wx(second / "w2.vpno"), bank, location));
    EXPECT_EQ(location, w2.second);
    int32_t mainType = 0;
    ASSERT_TRUE(m_services.GetPackageMainType(Wx(second / "w2.vpno"), mainType));
    // The main type still comes from the wrapped package, so it stays 3 although the container's
    // bank is 2.
    EXPECT_EQ(mainType, 3);
}

// Names must be unique across folders, not just within one: the second Bells, in Bank B, becomes
// "Bells 2". A hash in the name forces a rename even without a duplicate, as with "Pad#2", and
// Tune, which has neither, keeps its name.
TEST_F(CLocalServicesTest, Tovin3RenamesFilesForContentVersionFour)
{
    Kivo::Product::CTovin3 tovin(ProductTest::MakeCaps(38, 254, 1, 0, 0));
    tovin.SetContentVersion(4);
    WriteProgram(m_dir / "Program" / "Bank A" / "Bells.vtpg", 0, 1);
    WriteProgram(m_dir / "Program" / "Bank B" / "Bells.vtpg", 1, 1);
    WriteProgram(m_dir / "Synth" / "Pad#2.vtpg", 0, 2);
    WriteProgram(m_dir / "Song" / "Tune.vtpg", 0, 3);
    ASSERT_EQ(tovin.CheckBackupContentVersion(false, Wx(m_dir.Path()), 3), 0) << tovin.GetLastError();
    EXPECT_TRUE(fs::exists(m_dir / "Program" / "Bank A" / "Bells.vtpg"));
    EXPECT_TRUE(fs::exists(m_dir / "Program" / "Bank B" / "Bells 2.vtpg"));
    EXPECT_TRUE(fs::exists(m_dir / "Synth" / "Pad 2.vtpg"));
    EXPECT_TRUE(fs::exists(m_dir / "Song" / "Tune.vtpg"));
}

// The flag decides whether subfolders are included: 1 file without them, 2 with them. Thumbs.db is
// counted in neither case, and an ordinary program container yields no backup metadata.
TEST_F(CLocalServicesTest, CollectFilesFlatOrWhole)
{
    WriteProgram(m_dir / "a.vtpg", 0, 0);
    WriteProgram(m_dir / "sub" / "b.vtpg", 0, 0);
    VaskTest::WriteText(m_dir / "Thumbs.db", "x");
    EXPECT_EQ(m_services.CollectFiles(Wx(m_dir.Path()), false).size(), 1u);
    EXPECT_EQ(m_services.CollectFiles(Wx(m_dir.Path()), true).size(), 2u);
    std::array<uint32_t, 8> values{};
    EXPECT_FALSE(m_services.LoadBackupMeta(Wx(m_dir / "a.vtpg"), values));
}
