// Damaged takes through the level segmentation and the pitch estimate: WAV and AIFF files cut
// at every header offset and along the data, and headers with absurd sizes. Nothing may crash,
// hang or read outside its buffers; estimates stay finite.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/Pitch.h"
#include "import/AudioFile.h"
#include "import/ImporterAudio.h"
#include "tests/support/TestAudio.h"

namespace {

std::vector<unsigned char> TakeBytes()
{
    std::vector<int32_t> pcm;
    for (int i = 0; i < 8820; ++i) {
        const double env = i < 2205 ? 0.0 : std::exp(-(i - 2205) / 3000.0);
        const int32_t v = int32_t(20000 * env * std::sin(2 * M_PI * 440 * i / 44100.0));
        pcm.push_back(v);
        pcm.push_back(-v);
    }
    return VaskTest::MakeWav(pcm, 2, 16, 44100);
}

// sox's arguments converting the scratch folder's take.wav to take.aif, quoted for the shell.
std::string SoxArguments(const VaskTest::CScratchDir& dir)
{
    std::string args = "'";
    args += (dir / "take.wav").string();
    args += "' '";
    args += (dir / "take.aif").string();
    args += '\'';
    return args;
}

void Exercise(const std::filesystem::path& path)
{
    CAudioFile file(wxString::FromUTF8(path.string()));
    std::vector<SImportSegment> segments;
    float threshold = 0.0f;
    CImporterAudio::SplitByLevel(file, segments, threshold);
    EXPECT_TRUE(std::isfinite(threshold));
    for (const SImportSegment& s : segments)
        EXPECT_GT(s.m_stop, s.m_start);
    const PitchEstimate e = NAudio::EstimatePitchOfFile(file, 0, 0, 0);
    EXPECT_TRUE(std::isfinite(e.GetFrequency()) && std::isfinite(e.GetConfidence()));
}

void CutEverywhere(const VaskTest::CScratchDir& dir, const std::vector<unsigned char>& whole, const char* ext)
{
    const auto path = dir / (std::string("cut.") + ext);
    for (size_t cut = 0; cut <= whole.size(); cut += cut < 160 || cut + 160 > whole.size() ? 1 : 127) {
        SCOPED_TRACE(cut);
        VaskTest::WriteBytes(path, std::vector<unsigned char>(whole.begin(), whole.begin() + long(cut)));
        Exercise(path);
    }
}

void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = static_cast<unsigned char>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}

}  // namespace

TEST(DamagedFiles, CutWavAndAiff)
{
    VaskTest::CScratchDir dir;
    const std::vector<unsigned char> wav = TakeBytes();
    CutEverywhere(dir, wav, "wav");
    if (!VaskTest::HaveSox())
        GTEST_SKIP() << "sox is not installed: AIFF cuts skipped";
    VaskTest::WriteBytes(dir / "take.wav", wav);
    ASSERT_TRUE(VaskTest::RunSox(SoxArguments(dir)));
    CutEverywhere(dir, VaskTest::ReadBytes(dir / "take.aif"), "aif");
}

TEST(DamagedFiles, AbsurdHeaderFields)
{
    VaskTest::CScratchDir dir;
    const std::vector<unsigned char> wav = TakeBytes();
    // Offsets of the canonical header: RIFF size 4, channels 22 (16-bit field), rate 24,
    // byte rate 28, block align 32, bits 34, data size 40.
    const struct {
        size_t at;
        uint32_t value;
        int bytes;
    } patches[] = {{4, 0xFFFFFFFFu, 4},  {40, 0xFFFFFFFFu, 4}, {40, 0x7FFFFFFFu, 4}, {24, 0xFFFFFFFFu, 4},
                   {24, 0, 4},           {24, 1, 4},           {22, 0, 2},          {22, 0xFFFF, 2},
                   {34, 0, 2},           {34, 64, 2},          {34, 7, 2},          {32, 0, 2},
                   {28, 0, 4}};
    const auto path = dir / "absurd.wav";
    for (const auto& p : patches) {
        SCOPED_TRACE(testing::Message() << p.at << " = " << p.value);
        std::vector<unsigned char> bytes = wav;
        for (int i = 0; i < p.bytes; ++i)
            bytes[p.at + size_t(i)] = static_cast<unsigned char>(p.value >> (8 * i));
        VaskTest::WriteBytes(path, bytes);
        Exercise(path);
    }
    if (!VaskTest::HaveSox())
        return;
    VaskTest::WriteBytes(dir / "take.wav", wav);
    ASSERT_TRUE(VaskTest::RunSox(SoxArguments(dir)));
    const std::vector<unsigned char> aiff = VaskTest::ReadBytes(dir / "take.aif");
    // Every 4-byte field of the first 64 bytes set to the largest size.
    for (size_t at = 4; at + 4 <= std::min<size_t>(64, aiff.size()); at += 2) {
        SCOPED_TRACE(at);
        std::vector<unsigned char> bytes = aiff;
        Put32(bytes, at, 0xFFFFFFFFu, true);
        VaskTest::WriteBytes(dir / "absurd.aif", bytes);
        Exercise(dir / "absurd.aif");
    }
}
