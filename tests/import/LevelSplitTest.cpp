// Level segmentation on files of constant-level blocks, against the state machine's rules and
// an independent calculation (data/level_split_golden.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>

#include "import/AudioFile.h"
#include "import/ImporterAudio.h"
#include "tests/support/TestAudio.h"

namespace {

// Frames alternate +level and -level inside each block; every channel alike.
std::vector<int32_t> BlockSamples(const std::vector<int64_t>& levels, int32_t block, int channels)
{
    std::vector<int32_t> out;
    for (int64_t level : levels)
        for (int32_t f = 0; f < block; ++f) {
            // A level of 2^31 has no positive int32_t, so the positive half is cut to INT32_MAX
            // while the negative half reaches INT32_MIN. The levels are int64_t so that negating
            // them cannot overflow.
            const int64_t v = f % 2 == 0 ? std::min<int64_t>(level, INT32_MAX) : -level;
            for (int c = 0; c < channels; ++c)
                out.push_back(int32_t(v));
        }
    return out;
}

// Writes the samples to a WAV file and opens it again. The directory is declared before the file,
// so the CAudioFile is destroyed first and the directory after it.
struct STake {
    VaskTest::CScratchDir dir;
    std::unique_ptr<CAudioFile> file;
    STake(const std::vector<int32_t>& samples, int channels, int bits, uint32_t rate)
    {
        const auto path = dir / "take.wav";
        VaskTest::WriteWav(path, samples, channels, bits, rate);
        file = std::make_unique<CAudioFile>(wxString::FromUTF8(path.string()));
    }
    // The threshold goes both ways: the caller passes 0 for automatic or a level in dB, and reads
    // back what the split left there. Each test using this helper also gets the check that no
    // segment is empty.
    std::vector<SImportSegment> Split(float& threshold)
    {
        std::vector<SImportSegment> segments;
        EXPECT_EQ(CImporterAudio::SplitByLevel(*file, segments, threshold), 0);
        for (const SImportSegment& s : segments)
            EXPECT_GT(s.m_stop, s.m_start) << "empty segment";
        return segments;
    }
};

// 2205 frames are one analysis block at 44100 Hz, so each level in the list fills exactly one
// block and block k starts at frame k * 2205.
STake LevelTake(const std::vector<int64_t>& levels, int bits = 16, int channels = 1)
{
    return STake(BlockSamples(levels, 2205, channels), channels, bits, 44100);
}

}  // namespace

TEST(LevelSplit, ConstantsAndBlocks)
{
    const SSplitLevels s16(16, 44100), s24(24, 48000), s32(32, 96000);
    // The levels are -1, -65 and -75 dB of full scale 2^(bits - 1), with the fraction cut off:
    // 32768 * 0.000178 is 5.8 and becomes 5, and at 24 bits 8388608 * 0.000178 becomes 1491.
    EXPECT_EQ(s16.m_ceil, 29204);
    EXPECT_EQ(s16.m_floor65, 18);
    EXPECT_EQ(s16.m_floor75, 5);
    EXPECT_EQ(s24.m_ceil, 7476354);
    EXPECT_EQ(s24.m_floor65, 4717);
    EXPECT_EQ(s24.m_floor75, 1491);
    // A block lasts 1/20 s whatever the width: 44100 / 20 = 2205.
    EXPECT_EQ(s16.m_block, 2205);
    EXPECT_EQ(s24.m_block, 2400);
    EXPECT_EQ(s32.m_block, 4800);
    EXPECT_GT(s32.m_ceil * 12, int64_t(INT32_MAX));  // why the levels are 64-bit
}

TEST(LevelSplit, FixtureMatchesTheIndependentCalculation)
{
    const std::vector<int64_t> levels = {20,    20,   20000, 15000, 9000, 4000, 1500, 2000, 900,
                                         300,   120,  60,    40,    30,   30,   16000, 9000, 3000,
                                         800,   200,  60,    30,    25,   25,   25};
    std::ifstream in(VaskTest::DataDir() / "level_split_golden.txt");
    std::string line, word;
    // Keyed by the threshold passed in, in whole dB; the value holds the threshold expected back
    // and the segments, five numbers each.
    std::map<int, std::pair<double, std::vector<std::vector<double>>>> golden;
    int run = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        words >> word;
        if (word == "run") {
            double threshold = 0;
            // The word between the two numbers is a label, read only to get past it.
            words >> run >> word >> threshold;
            golden[run].first = threshold;
        } else if (word == "segment") {
            std::vector<double> v(5);
            for (double& x : v)
                words >> x;
            // Goes to the run read last, so in the data file a run line has to come before its
            // segments.
            golden[run].second.push_back(v);
        }
    }
    // Without this a data file that cannot be opened would leave the map empty, and the loop below
    // would pass having checked nothing.
    ASSERT_EQ(golden.size(), 2u);
    for (const auto& [db, expected] : golden) {
        SCOPED_TRACE(db);
        STake take = LevelTake(levels);
        float threshold = float(db);
        const auto segments = take.Split(threshold);
        // The threshold is a float in dB and needs a tolerance. Frames and levels are whole
        // numbers that a double holds exactly, so they are compared for equality.
        EXPECT_NEAR(threshold, expected.first, 1e-3);
        ASSERT_EQ(segments.size(), expected.second.size());
        for (size_t k = 0; k < segments.size(); ++k) {
            const auto& g = expected.second[k];
            EXPECT_EQ(segments[k].m_start, g[0]);
            EXPECT_EQ(segments[k].m_stop, g[1]);
            EXPECT_EQ(segments[k].m_peakLevel, g[2]);
            EXPECT_EQ(segments[k].m_floorLevel, g[3]);
            EXPECT_EQ(segments[k].m_index, g[4]);
            EXPECT_EQ(segments[k].m_path, take.file->GetFileName());
            EXPECT_FALSE(segments[k].m_hasRootKey);
        }
    }
}

// Start and merge rules: each case lists block levels and the blocks where notes start.
TEST(LevelSplit, StartMergeAndSilence)
{
    struct SCase {
        const char* what;
        std::vector<int64_t> levels;
        std::vector<int> starts;
    };
    // A new note needs 12 times the lowest level since the last one faded. In "second note" the
    // level falls below 20000 / 12 = 1666 at block 3, sinks to 100, and block 6 reaches 12 * 100 =
    // 1200. In "dip" block 2 is below 1666, but 1700 is nowhere near 12 * 1600, so the first note
    // goes on.
    const SCase cases[] = {
        // Automatic: 21.6 dB above the first block's level 10, strictly.
        {"threshold 120", {10, 120, 121, 10, 10, 10}, {2}},
        {"silence", {0, 0, 0, 0}, {}},
        // Lowest level in the decay 100: a note reaching 1200 starts, one of 1199 is merged.
        {"second note", {10, 20000, 5000, 1000, 100, 100, 1200, 500, 10, 10}, {1, 6}},
        {"merged", {10, 20000, 5000, 1000, 100, 100, 1199, 500, 10, 10}, {1}},
        // Below the release level (20000 / 12 = 1666) once, then above it: one note.
        {"dip", {10, 20000, 1600, 1700, 100, 10, 10}, {1}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        STake take = LevelTake(c.levels);
        float threshold = 0.0f;
        const auto segments = take.Split(threshold);
        ASSERT_EQ(segments.size(), c.starts.size());
        // Exact, without a tolerance: the first frame of a block is already at the block's level,
        // so the start falls on the block border.
        for (size_t k = 0; k < segments.size(); ++k)
            EXPECT_EQ(segments[k].m_start, c.starts[k] * 2205.0);
        // With no note found the threshold stays at the 0 passed in; otherwise it becomes the
        // level chosen, below -1 dB.
        if (segments.empty())
            EXPECT_EQ(threshold, 0.0f);
        else
            EXPECT_LT(threshold, -1.0f);
    }
}

TEST(LevelSplit, ShortNoteKeepsItsStop)
{
    // Two quiet blocks, then a sound in the last 700 frames of the file, its last 100 quiet.
    std::vector<int32_t> samples = BlockSamples({10, 10, 10}, 2205, 1);
    // Of the 6615 frames, 5915 to 6514 become loud; the last 100 keep level 10.
    for (size_t i = samples.size() - 700; i < samples.size() - 100; ++i)
        samples[i] = i % 2 ? 20000 : -20000;
    STake take(samples, 1, 16, 44100);
    float threshold = 0.0f;
    const auto segments = take.Split(threshold);
    ASSERT_EQ(segments.size(), 1u);
    // Frame 5915 lies inside the third block, which begins at 4410: the start is the first loud
    // frame and not the block border.
    EXPECT_EQ(segments[0].m_start, double(samples.size() - 700));
    // The stop is the end of the file, 6615, and not the last loud frame.
    EXPECT_EQ(segments[0].m_stop, double(samples.size()));
}

// 32-bit levels up to full scale: L x 12 never wraps, thresholds stay in range.
TEST(LevelSplit, ThirtyTwoBitLevels)
{
    // 2^31 is one more than INT32_MAX, so the shift has to be done in 64 bits.
    const int64_t full = int64_t(1) << 31;
    // The first note falls below its release level, 2^31 / 12 or about 179 million, at block 3
    // with 2^26. The lowest level after that is 2^20, and full - 1 at block 6 is far above 12
    // times that, so a second note starts there.
    const std::vector<int64_t> levels = {1 << 20, full, full / 2, 1 << 26, 1 << 20, 1 << 20, full - 1,
                                         1 << 24, 1 << 20, 1 << 20};
    for (int channels : {1, 2}) {
        STake take = LevelTake(levels, 32, channels);
        float threshold = 0.0f;
        const auto segments = take.Split(threshold);
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_EQ(segments[0].m_start, 2205.0);
        EXPECT_EQ(segments[1].m_start, 6 * 2205.0);
        // The block holds INT32_MIN, whose magnitude is 2^31; the peak is reported as INT32_MAX,
        // the largest that fits.
        EXPECT_EQ(segments[0].m_peakLevel, INT32_MAX);
        EXPECT_GE(threshold, -75.0f);
        EXPECT_LE(threshold, -1.0f);
        // A fixed threshold below the -75 dB limit checked above must still find the same two
        // notes.
        float fixed = -90.0f;
        EXPECT_EQ(take.Split(fixed).size(), 2u);
    }
}

// 8-bit files: the lowest thresholds are 0, so a silent block past the end starts a note
// of no frames; only the real note is returned, and it holds frames of the file.
TEST(LevelSplit, NoEmptySegment)
{
    for (const std::vector<int64_t>& levels : {std::vector<int64_t>{0, 100, 60, 0, 0},
                                               std::vector<int64_t>{0, 100, 60, 0, 0, 100, 0, 0}}) {
        const int64_t frames = int64_t(levels.size()) * 2205;
        STake take(BlockSamples(levels, 2205, 1), 1, 8, 44100);
        // At 8 bits full scale is 128, and -60 dB of it is 0.128, less than one step.
        float threshold = -60.0f;
        std::vector<SImportSegment> segments;
        ASSERT_EQ(CImporterAudio::SplitByLevel(*take.file, segments, threshold), 0);
        // Level 100 stands only in the first block of a note, so counting it gives the expected
        // segments: one in the first list, two in the second.
        const size_t notes = size_t(std::count(levels.begin(), levels.end(), 100));
        ASSERT_EQ(segments.size(), notes);
        for (const SImportSegment& s : segments) {
            EXPECT_GT(s.m_stop, s.m_start) << "empty segment at " << s.m_start;
            EXPECT_LT(s.m_start, double(frames));
            EXPECT_LE(s.m_stop, double(frames));
        }
        EXPECT_EQ(segments[0].m_start, 2205.0);
    }
}

TEST(LevelSplit, FirstFrameAbove)
{
    // Four frames of two channels: (0, 0), (5, -5), (0, -7), (9, 9). Strictly above 5 is first met
    // at frame 2, by the magnitude of -7; above 4 at frame 1. Nothing is above 9 and the result is
    // 0, which therefore also stands for "none".
    const int32_t stereo[] = {0, 0, 5, -5, 0, -7, 9, 9};
    EXPECT_EQ(FirstFrameAbove(stereo, 4, 2, 5), 2);
    EXPECT_EQ(FirstFrameAbove(stereo, 4, 2, 4), 1);
    EXPECT_EQ(FirstFrameAbove(stereo, 4, 2, 9), 0);
    // The magnitude of INT32_MIN is one more than INT32_MAX and does not fit in 32 bits, yet it
    // has to count as above it.
    const int32_t extreme[] = {0, INT32_MIN};
    EXPECT_EQ(FirstFrameAbove(extreme, 2, 1, INT32_MAX), 1);
}
