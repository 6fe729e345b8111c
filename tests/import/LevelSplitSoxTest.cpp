// Level segmentation of takes that sox makes: plucked notes separated by silence over a
// -70 dBFS noise floor, at every accepted rate and width, mono and stereo, WAV and AIFF.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "import/AudioFile.h"
#include "import/ImporterAudio.h"
#include "tests/support/TestAudio.h"
#include "tests/support/NumberedName.h"

namespace {

constexpr double kLead = 0.5;    // seconds of silence before the first note
// Must equal the length of the note files that MakeNotes writes (synth 0.8 plus pad 0.7), since
// the expected onsets are worked out from it.
constexpr double kPeriod = 1.5;  // a note of 0.8 s and 0.7 s of silence

// The quotes keep a path with spaces in one piece inside the single argument string that RunSox
// takes.
std::string Quote(const std::filesystem::path& p)
{
    std::string quoted = "'";
    quoted += p.string();
    quoted += '\'';
    return quoted;
}

// Notes across the keyboard (keys 28, 31, 34, ...), as 32-bit float files at each rate.
void MakeNotes(const VaskTest::CScratchDir& dir, int rate, int count)
{
    const std::string format = "-r " + std::to_string(rate) + " -c 1 -b 32 -e floating-point ";
    ASSERT_TRUE(VaskTest::RunSox("-n " + format + Quote(dir / "lead.wav") + " trim 0 " + std::to_string(kLead)));
    for (int k = 0; k < count; ++k) {
        // Equal temperament from key 69 at 440 Hz, in steps of three keys: k = 0 is key 28 at 41.2
        // Hz, k = 19 is key 85 at about 1109 Hz.
        const double freq = 440.0 * std::pow(2.0, (28 + 3 * k - 69) / 12.0);
        ASSERT_TRUE(VaskTest::RunSox("-n " + format + Quote(dir / VaskTest::NumberedName("n", k, ".wav")) +
                                     " synth 0.8 pluck " + std::to_string(freq) + " fade 0 0.8 0.05 pad 0 0.7"));
    }
    // Factor 0.000316 is -70 dB. The noise is long enough for all the notes, 0.5 + 1.5 * 20 = 30.5
    // s, so a shorter take mixed with it ends in noise alone, where no segment may be found.
    ASSERT_TRUE(VaskTest::RunSox("-n " + format + Quote(dir / "noise.wav") + " synth " +
                                 std::to_string(kLead + kPeriod * count) + " whitenoise vol 0.000316"));
}

std::vector<SImportSegment> Split(const std::filesystem::path& path)
{
    CAudioFile file(wxString::FromUTF8(path.string()));
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(file.IsOk()) << path;
    std::vector<SImportSegment> segments;
    // Zero asks for the automatic threshold; the value written back is not needed here.
    float threshold = 0.0f;
    CImporterAudio::SplitByLevel(file, segments, threshold);
    return segments;
}

}  // namespace

TEST(LevelSplitSox, OneSegmentPerPluckedNote)
{
    if (!VaskTest::HaveSox())
        GTEST_SKIP() << "sox is not installed";
    const int maxNotes = 20;
    int config = 0;
    for (int rate : {44100, 48000, 96000}) {
        // One directory for each rate: the note files are made once and shared by its six takes,
        // while notes.wav and the take files are overwritten each time.
        VaskTest::CScratchDir dir;
        MakeNotes(dir, rate, maxNotes);
        for (int bits : {16, 24, 32})
            for (int channels : {1, 2}) {
                // Gives 3, 10, 17, 6 and so on. As 7 and 18 have no common factor, the 18
                // configurations use each count from 3 to 20 exactly once, and none needs more
                // than maxNotes files.
                const int count = 3 + (config++ * 7) % 18;
                SCOPED_TRACE(testing::Message() << rate << " Hz " << bits << "-bit " << channels << " ch, "
                                                << count << " notes");
                std::string inputs = Quote(dir / "lead.wav");
                for (int k = 0; k < count; ++k) {
                    inputs += ' ';
                    inputs += Quote(dir / VaskTest::NumberedName("n", k, ".wav"));
                }
                ASSERT_TRUE(VaskTest::RunSox(inputs + " " + Quote(dir / "notes.wav")));
                // The explicit -v 1 on both inputs keeps sox from scaling them down when it mixes,
                // so the noise stays at -70 dB.
                ASSERT_TRUE(VaskTest::RunSox("-m -v 1 " + Quote(dir / "notes.wav") + " -v 1 " +
                                             Quote(dir / "noise.wav") + " -b " + std::to_string(bits) + " -c " +
                                             std::to_string(channels) + " -t wavpcm " + Quote(dir / "take.wav")));
                // Converted from the finished WAV and not mixed again, so both files hold the same
                // samples and the comparison below can be exact.
                ASSERT_TRUE(VaskTest::RunSox(Quote(dir / "take.wav") + " " + Quote(dir / "take.aif")));
                const auto segments = Split(dir / "take.wav");
                ASSERT_EQ(segments.size(), size_t(count));
                // One twentieth of a second in whole frames, 2205 at 44100 Hz: a start may be off
                // by one analysis block.
                const double block = int(rate * 0.05);
                for (int k = 0; k < count; ++k) {
                    // In frames: note 2 at 44100 Hz is expected at (0.5 + 3.0) * 44100 = 154350.
                    const double onset = (kLead + kPeriod * k) * rate;
                    EXPECT_NEAR(segments[size_t(k)].m_start, onset, block) << "note " << k;
                    EXPECT_GT(segments[size_t(k)].m_stop, segments[size_t(k)].m_start);
                }
                const auto aiff = Split(dir / "take.aif");
                ASSERT_EQ(aiff.size(), segments.size());
                for (size_t k = 0; k < aiff.size(); ++k) {
                    EXPECT_EQ(aiff[k].m_start, segments[k].m_start);
                    EXPECT_EQ(aiff[k].m_stop, segments[k].m_stop);
                    EXPECT_EQ(aiff[k].m_peakLevel, segments[k].m_peakLevel);
                }
            }
    }
}
