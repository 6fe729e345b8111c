// Files that no one here wrote: sox makes them and reports their samples; files that
// we write are read back by sox.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kivo/riff/AIFFFile.h"
#include "kivo/riff/WaveFile.h"
#include "tests/kivo/riff/RiffTestUtil.h"

using namespace Kivo::RIFF;

namespace {

bool HaveSox()
{
    // The static makes the shell run once; later calls reuse the answer.
    static const bool have = std::system("sox --version >/dev/null 2>&1") == 0;
    return have;
}

bool RunSox(const std::string& command)
{
    // Error output is dropped, so a failed command shows only through the false result.
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

// Returns what the command prints, without trailing newlines and spaces, so that it compares equal
// to plain text such as "48000". The exit status is not looked at: a command that fails to start
// or prints nothing gives an empty string.
std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// Nothing inside the string is escaped, so it must not contain a single quote itself.
std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

// Samples sox reports, as little-endian raw values of the given encoding.
template <class T>
std::vector<T> SoxSamples(const std::string& path, const std::string& encoding, const std::string& rawPath)
{
    // sox widens samples of any format to 32 bits here, and -D turns off dither so that the
    // integers stay exact. A failed run gives an empty vector, which the callers catch by checking
    // its size.
    if (!RunSox("sox -D " + Quote(path) + " -t raw -e " + encoding + " -b 32 -L " + Quote(rawPath)))
        return {};
    auto bytes = VaskTest::ReadBytes(rawPath);
    // Each raw sample is 4 bytes, so T must be a 4-byte type. The copy takes the little-endian
    // bytes as they are, which suits a little-endian machine.
    std::vector<T> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

struct SFormat {
    const char* type;      // "wav" or "aiff"
    const char* encoding;  // sox -e
    int bits;
    int channels;
    int rate;
};

class SoxFiles : public ::testing::TestWithParam<SFormat> {
protected:
    VaskTest::CScratchDir m_dir;
};

// sox makes a file in the given format, our reader decodes it, and sox converts the same file to
// raw samples as the reference. Float formats are compared with a tolerance, integer formats
// exactly and then once more as floats.
TEST_P(SoxFiles, SamplesMatchWhatSoxReports)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    const SFormat& f = GetParam();
    const std::string path = (m_dir / (std::string("in.") + f.type)).string();
    // A sine, a full-scale square and noise cover the whole range of values.
    std::string synth = f.channels == 1 ? "synth 0.1 whitenoise synth 0.1 square mix 97"
                                        : "synth 0.1 sine 440 square 97";
    // sox writes wider WAV samples in the extensible format, which is refused; "wavpcm"
    // keeps the plain format codes.
    const std::string type = std::string(f.type) == "wav" ? " -t wavpcm " : " ";
    // -n means there is no input file, the sound comes from the synth effect. -R keeps sox's
    // random numbers the same from run to run, so the noise is repeatable.
    ASSERT_TRUE(RunSox("sox -D -R -n -r " + std::to_string(f.rate) + " -c " + std::to_string(f.channels) + " -b " +
                    std::to_string(f.bits) + " -e " + f.encoding + type + Quote(path) + " " + synth));
    // atoi turns empty output into 0, so a failed query is caught by the check that follows.
    const int frames = std::atoi(Capture("sox --i -s " + Quote(path)).c_str());
    ASSERT_GT(frames, 0);

    const bool isFloat = std::string(f.encoding) == "floating-point";
    // One of these owns the open file while form points to the sample data inside it, so both are
    // declared out here to outlive the branches below.
    std::unique_ptr<CWaveFile> wav;
    std::unique_ptr<CAIFFFile> aiff;
    CSampleForm* form;
    if (std::string(f.type) == "wav") {
        wav = std::make_unique<CWaveFile>(path, "rb");
        ASSERT_TRUE(wav->IsOk()) << wav->GetErrorText();
        EXPECT_EQ(wav->GetWave()->GetChannels(), f.channels);
        EXPECT_EQ(wav->GetWave()->GetBitsPerSample(), f.bits);
        EXPECT_EQ(wav->GetSampleRate(), uint32_t(f.rate));
        form = wav->GetWave();
    } else {
        aiff = std::make_unique<CAIFFFile>(path, "rb");
        ASSERT_TRUE(aiff->IsOk());
        EXPECT_EQ(aiff->GetChannels(), f.channels);
        EXPECT_EQ(aiff->GetSampleSize(), f.bits);
        EXPECT_EQ(aiff->GetSampleRate(), uint32_t(f.rate));
        form = aiff->GetForm();
    }
    ASSERT_EQ(form->GetFrameCount(), frames);
    // Reads count frames but the buffers count samples, so the size is multiplied by the channels.
    const size_t n = size_t(frames) * size_t(f.channels);
    const std::string raw = (m_dir / "ref.raw").string();

    std::vector<float> ours(n);
    ASSERT_EQ(form->ReadFloat(ours.data(), frames), frames);
    // There is no integer comparison for float files. The tolerance allows for 64-bit samples
    // being narrowed to float.
    if (isFloat) {
        auto ref = SoxSamples<float>(path, "floating-point", raw);
        ASSERT_EQ(ref.size(), n);
        for (size_t i = 0; i < n; ++i)
            ASSERT_NEAR(ours[i], ref[i], 1e-6) << i;
        return;
    }
    auto ref = SoxSamples<int32_t>(path, "signed-integer", raw);
    ASSERT_EQ(ref.size(), n);
    // ReadFloat has moved the position to the end, and without this the integer read would return
    // no frames.
    form->SeekFrame(0);
    std::vector<int32_t> ints(n);
    ASSERT_EQ(form->ReadInt32(ints.data(), frames), frames);
    // Our integers keep the stored width while sox's fill 32 bits. For 8 bits the shift is 24, so
    // -128 becomes -2147483648. Multiplying in 64 bits avoids both overflow and shifting a
    // negative number.
    const int shift = 32 - f.bits;
    for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(int64_t(ints[i]) * (int64_t(1) << shift), int64_t(ref[i])) << i;
        // A float has 24 significant bits, so a 32-bit sample is rounded by at most about 3e-8,
        // which is within the tolerance.
        ASSERT_NEAR(ours[i], double(ref[i]) / 2147483648.0, 1e-7) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SoxFiles,
    ::testing::Values(SFormat{"wav", "unsigned-integer", 8, 1, 44100}, SFormat{"wav", "unsigned-integer", 8, 2, 22050},
                      SFormat{"wav", "signed-integer", 16, 1, 44100}, SFormat{"wav", "signed-integer", 16, 2, 48000},
                      SFormat{"wav", "signed-integer", 24, 1, 96000}, SFormat{"wav", "signed-integer", 24, 2, 44100},
                      SFormat{"wav", "signed-integer", 32, 2, 48000}, SFormat{"wav", "floating-point", 32, 2, 44100},
                      SFormat{"wav", "floating-point", 64, 1, 48000}, SFormat{"aiff", "signed-integer", 8, 1, 44100},
                      SFormat{"aiff", "signed-integer", 16, 2, 44100}, SFormat{"aiff", "signed-integer", 24, 2, 48000},
                      SFormat{"aiff", "signed-integer", 32, 1, 96000}, SFormat{"aiff", "signed-integer", 16, 1, 11025}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so the hyphenated encoding is
        // reduced to "float" or "int", giving for example wav_int16_1ch_44100. The names must also
        // differ from one another, which is why width, channels and rate are all included.
        return std::string(info.param.type) + "_" + (info.param.encoding[0] == 'f' ? "float" : "int") +
               std::to_string(info.param.bits) + "_" + std::to_string(info.param.channels) + "ch_" +
               std::to_string(info.param.rate);
    });

TEST(SoxExtensible, TwentyFourBitFileIsRefused)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    VaskTest::CScratchDir dir;
    const std::string path = (dir / "ext.wav").string();
    ASSERT_TRUE(RunSox("sox -D -R -n -r 44100 -c 2 -b 24 -e signed-integer " + Quote(path) + " synth 0.01 sine 440"));
    const auto bytes = VaskTest::ReadBytes(path);
    ASSERT_GE(bytes.size(), 22u);
    // The format code is the first field of the fmt data: 12 bytes of RIFF header and 8 of chunk
    // header put it at offset 20, low byte first. If sox wrote a plain code instead, the refusal
    // below would prove nothing.
    ASSERT_EQ(bytes[20] | bytes[21] << 8, 0xFFFE);  // sox chose the extensible format
    CWaveFile f(path, "rb");
    EXPECT_FALSE(f.IsOk());
    EXPECT_EQ(f.GetStatus(), 2);
    EXPECT_EQ(f.GetErrorText(), "Audio format was not FormatCode_kPCM or FormatCode_kIEEE_FLOAT which is required.");
    int32_t out[2];
    // The wave object exists even after a refusal, and reading from it gives no frames.
    EXPECT_EQ(f.GetWave()->ReadInt32(out, 1), 0);
}

// Writes a ramp with CWaveFile in integer (code 1) and float (code 3) formats, lets sox confirm
// the header, then compares sox's decoding of the samples with our own.
TEST(SoxReadsOurFiles, EveryWrittenFormat)
{
    if (!HaveSox())
        GTEST_SKIP() << "sox is not installed";
    VaskTest::CScratchDir dir;
    struct {
        int code, bytes;
    } formats[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {3, 4}, {3, 8}};
    const int frames = 1000, channels = 2;
    for (auto fm : formats) {
        const std::string path = (dir / "ours.wav").string();
        // Values at the stored width, ramping over the whole range.
        std::vector<double> values(size_t(frames * channels));
        // The ramp has 2000 values from -1.0 to 0.999. It stops short of 1.0, which would not fit
        // once scaled to a signed integer.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = -1.0 + 2.0 * double(i) / double(values.size());
        RiffTest::Bytes data;
        for (double v : values) {
            if (fm.code == 3 && fm.bytes == 4) {
                float x = float(v);
                uint32_t u;
                std::memcpy(&u, &x, 4);
                RiffTest::LE32(data, u);
            } else if (fm.code == 3) {
                // The double is stored as two 32-bit halves, low half first, which makes eight
                // little-endian bytes.
                uint64_t u;
                std::memcpy(&u, &v, 8);
                RiffTest::LE32(data, uint32_t(u));
                RiffTest::LE32(data, uint32_t(u >> 32));
            } else {
                // Scales to the stored width: at 2 bytes the factor is 32768, so -1.0 becomes
                // -32768 and 0.999 becomes 32735.
                int64_t s = int64_t(std::floor(v * double(int64_t(1) << (8 * fm.bytes - 1))));
                // 8-bit WAV samples are unsigned with their middle at 128, so -128 is stored as 0.
                if (fm.bytes == 1)
                    s += 128;
                for (int k = 0; k < fm.bytes; ++k)
                    data.push_back(uint8_t(uint64_t(s) >> (8 * k)));
            }
        }
        {
            // The writer lives only in this block, so it is destroyed before sox and our reader
            // open the file.
            CWaveFile w(path, channels, fm.bytes, 48000, fm.code);
            ASSERT_TRUE(w.IsOk());
            // Appended in uneven batches, as the recorder does.
            int done = 0;
            // The batches add up to the 1000 frames, and done counts the frames already written,
            // from which the byte offset follows: at 3 bytes a sample, 100 frames are 600 bytes.
            for (int batch : {1, 99, 400, 500}) {
                w.WriteFrames(data.data() + size_t(done * channels * fm.bytes), batch);
                done += batch;
            }
        }
        // The frame count in the header must cover all four batches, not just the first or last.
        EXPECT_EQ(Capture("sox --i -s " + Quote(path)), std::to_string(frames));
        EXPECT_EQ(Capture("sox --i -r " + Quote(path)), "48000");
        EXPECT_EQ(Capture("sox --i -c " + Quote(path)), "2");
        EXPECT_EQ(Capture("sox --i -b " + Quote(path)), std::to_string(fm.bytes * 8));

        CWaveFile r(path, "rb");
        ASSERT_TRUE(r.IsOk());
        const std::string raw = (dir / "back.raw").string();
        if (fm.code == 3) {
            auto ref = SoxSamples<float>(path, "floating-point", raw);
            ASSERT_EQ(ref.size(), values.size());
            std::vector<float> ours(values.size());
            ASSERT_EQ(r.GetWave()->ReadFloat(ours.data(), frames), frames);
            for (size_t i = 0; i < ref.size(); ++i)
                ASSERT_NEAR(ref[i], ours[i], 1e-6) << i;
        } else {
            auto ref = SoxSamples<int32_t>(path, "signed-integer", raw);
            ASSERT_EQ(ref.size(), values.size());
            std::vector<int32_t> ours(values.size());
            ASSERT_EQ(r.GetWave()->ReadInt32(ours.data(), frames), frames);
            // Same scaling as for the files sox makes: a 24-bit value is multiplied by 256 to
            // match sox's 32-bit one.
            for (size_t i = 0; i < ref.size(); ++i)
                ASSERT_EQ(int64_t(ref[i]), int64_t(ours[i]) * (int64_t(1) << (32 - 8 * fm.bytes))) << i;
        }
    }
}

}  // namespace
