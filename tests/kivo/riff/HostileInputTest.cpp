// Folders, pipes, sparse multi-gigabyte files and lying size fields through the WAV and
// AIFF readers: each answers at once, with its error, without allocating from the sizes.
#include <gtest/gtest.h>

#include <map>

#include "kivo/riff/AIFFFile.h"
#include "kivo/riff/WaveFile.h"
#include "tests/kivo/riff/RiffTestUtil.h"
#include "tests/support/HostileFiles.h"

using namespace Kivo::RIFF;
using namespace RiffTest;

namespace {

constexpr long long kFewMegabytes = 4 << 20;

// "ok N frames" or "status S: text".
std::string OpenWav(const std::string& path)
{
    CWaveFile f(wxString::FromUTF8(path), "rb");
    if (!f.IsOk())
        return "status " + std::to_string(f.GetStatus()) + ": " + f.GetErrorText().utf8_string();
    std::vector<int32_t> out(2 * 4096);
    f.GetWave()->ReadInt32(out.data(), 4096);
    return "ok " + std::to_string(f.GetFrameCount()) + " frames";
}

std::string OpenAiff(const std::string& path)
{
    CAIFFFile f(wxString::FromUTF8(path), "rb");
    if (!f.IsOpened())
        return "not opened: " + f.GetLastErrorText().utf8_string();
    if (!f.IsOk())
        return "refused";
    std::vector<int32_t> out(2 * 4096);
    f.ReadInt32(out.data(), 4096);
    return "ok " + std::to_string(f.GetForm()->GetFrameCount()) + " frames";
}

TEST(HostileInput, WavReader)
{
    // Both the form and the data claim 0xFFFFFFFF bytes.
    Bytes header = Form("RIFF", "WAVE", {Fmt(1, 2, 44100, 4, 16), Chunk("data", {}, false, 0xFFFFFFFF)}, false,
                        0xFFFFFFFF);
    Bytes lying = header;
    lying.resize(lying.size() + 64, 0);
    VaskTest::CHostileFiles files(header, lying, ".wav");
    const std::map<std::string, std::string> expected = {
        {"directory", "status 1: Could not open file: Not a regular file"},
        {"fifo without writer", "status 1: Could not open file: Not a regular file"},
        // The data chunk ends where the file does: (size - 44) / 4 frames.
        {"sparse 4 GiB", "ok 1073741813 frames"},
        {"sparse 3 GiB", "ok 805306357 frames"},
        {"size field 0xFFFFFFFF", "ok 16 frames"},
    };
    for (const auto& f : files.All()) {
        VaskTest::CLargestAllocation largest;
        EXPECT_EQ(OpenWav(f.path.string()), expected.at(f.name)) << f.name;
        EXPECT_LT(largest.Bytes(), kFewMegabytes) << f.name;
    }
}

TEST(HostileInput, AiffReader)
{
    Bytes header = Form("FORM", "AIFF", {Comm(2, 0xFFFFFFFF, 16, Rate44100()), Chunk("SSND", Bytes(8, 0), true, 0xFFFFFFFF)},
                        true, 0xFFFFFFFF);
    Bytes lying = header;
    lying.resize(lying.size() + 64, 0);
    VaskTest::CHostileFiles files(header, lying, ".aif");
    const std::map<std::string, std::string> expected = {
        {"directory", "not opened: Not a regular file"},
        {"fifo without writer", "not opened: Not a regular file"},
        // The sound data ends where the file does: (size - 54) / 4 frames.
        {"sparse 4 GiB", "ok 1073741810 frames"},
        {"sparse 3 GiB", "ok 805306354 frames"},
        {"size field 0xFFFFFFFF", "ok 16 frames"},
    };
    for (const auto& f : files.All()) {
        VaskTest::CLargestAllocation largest;
        EXPECT_EQ(OpenAiff(f.path.string()), expected.at(f.name)) << f.name;
        EXPECT_LT(largest.Bytes(), kFewMegabytes) << f.name;
    }
}

}  // namespace
