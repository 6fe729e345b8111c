// The encoder's segments, block planning and attempt loop.

#include <gtest/gtest.h>

#include <algorithm>

#include "CodecTestUtil.h"
#include "kivo/codec/Progress.h"
#include "kivo/codec/SegmentPlan.h"
#include "kivo/codec/SmpCodec.h"
#include "kivo/codec/SmpReader.h"

using namespace CodecTest;
using namespace Kivo::Codec::VR1;

namespace {

// Turns the outcome of encoding one stroke into a number that a table can hold: the value of the
// exception, or -1 when nothing was thrown. An exception of another type passes through and fails
// the calling test.
int32_t EncodeError(const CodecVersion& v, const SStrokeInput& in, int32_t scalingMode = 2)
{
    try {
        EncodeStrokes(v, {in}, nullptr, scalingMode);
    } catch (CSmpEncode::EException e) {
        return e;
    }
    return -1;
}

// Copies of the plan's results, because the plan and its reader are locals of Plan and end with
// it. first[k] is the index in blocks where segment k begins, b[k] the position of its boundary.
struct SPlanned {
    std::vector<SBlockRec> blocks;
    int32_t first[3];
    int64_t b[3];
};

// Runs segment setup and block planning alone, without an encoder. Positions count interleaved
// samples, not frames, so 200 samples in two channels are 100 frames.
SPlanned Plan(const CodecVersion& v, const std::vector<int32_t>& samples, int32_t channels, int32_t start,
              int32_t loopStart, bool looped)
{
    CSmpStreamMemory stream;
    for (int32_t x : samples)
        stream.Push(x);
    stream.Info().channels = channels;
    stream.Info().bits = 16;
    stream.Info().loopStart = loopStart;
    stream.Info().end = static_cast<int32_t>(samples.size());
    CSmpReader reader(stream, 14, 1, 0);
    SSegmentPlan plan(GetCodingProfile(v), channels, nullptr);
    // The boundaries come first: PlanBlocks is given nothing but the reader, so the segments it
    // divides are those set up here.
    plan.SetupSegments(start, loopStart, static_cast<int32_t>(samples.size()), looped);
    reader.Seek(0);
    plan.PlanBlocks(reader);
    // The braces fill the members in declaration order, so blocks, first and b must keep their
    // order in the struct.
    SPlanned p{plan.Blocks(), {plan.FirstBlock(0), plan.FirstBlock(1), plan.FirstBlock(2)},
               {plan.Boundary(0), plan.Boundary(1), plan.Boundary(2)}};
    return p;
}
}  // namespace

TEST(CodecEncoder, SegmentsOfTheStroke)
{
    // A 10-frame loop in the 24-bit profile: 80 frames, starting 5 frames after the loop start.
    SPlanned p = Plan(kF2, std::vector<int32_t>(400, 3), 1, 0, 390, true);
    EXPECT_EQ(p.b[1], 395);
    // 80 frames are eight passes of the loop, so the segment runs from 395 to 475 although 400
    // samples are stored. The reader has to wrap to the loop start to supply the rest.
    EXPECT_EQ(p.b[2] - p.b[1], 80);
    EXPECT_EQ(p.blocks[static_cast<size_t>(p.first[2])].loop, 1);
    // Without a loop segment 2 is empty and no block has the loop flag.
    p = Plan(kF2, std::vector<int32_t>(400, 3), 1, 0, 0, false);
    // The index of an empty segment is one past the last block, so it must not be used to access
    // blocks.
    EXPECT_EQ(p.first[2], static_cast<int32_t>(p.blocks.size()));
    EXPECT_TRUE(std::none_of(p.blocks.begin(), p.blocks.end(), [](const SBlockRec& b) { return b.loop; }));
    // 100 stereo frames: four 48-sample units, the first absorbing the remainder of 8.
    p = Plan(kF2, std::vector<int32_t>(200, 0), 2, 0, 0, false);
    // Stops here if there are fewer than two blocks, since the lines below index the first two.
    ASSERT_GE(p.blocks.size(), 2u);
    EXPECT_EQ(p.blocks[0].start, 1);
    // 56 is one unit of 48 plus the remainder of 8. The other three units merge into one block of
    // 144, and 56 + 144 gives the 200 samples back.
    EXPECT_EQ(p.blocks[0].count, 56);
    EXPECT_EQ(p.blocks[1].start, 0);
    EXPECT_EQ(p.blocks[1].count, 144);
    // A silent stroke codes at order 0 with width 2.
    for (const auto& b : p.blocks) {
        EXPECT_EQ(b.order, 0);
        EXPECT_EQ(b.width, 2);
    }
}

// Silence gives the planner no change of signal to split at, and 70000 samples are more than four
// times the highest limit here, so the longest block shows the limit itself.
TEST(CodecEncoder, BlockSizeLimits)
{
    // The limit is in samples over both channels, like the count of a block. For format 2 it is
    // 341 units of 48, which is 16368.
    struct SCase {
        CodecVersion version;
        int32_t channels;
        int32_t largest;
    } cases[] = {{kF3, 1, 16352}, {kF3, 2, 16320}, {kF4, 2, 16320}, {kF2, 1, 16368}, {kF2, 2, 16368}};
    for (const auto& c : cases) {
        SPlanned p = Plan(c.version, std::vector<int32_t>(70000, 0), c.channels, 0, 0, false);
        // Starting at 0 makes a plan without blocks fail the comparison.
        int32_t largest = 0;
        for (const auto& b : p.blocks)
            largest = std::max(largest, b.count);
        EXPECT_EQ(largest, c.largest) << c.version.format << " " << c.channels << "ch";
    }
}

// One setting is wrong per refused row, and the accepted rows mark the borders. A loop start equal
// to the end is refused, yet a stroke with start and end both 0 passes. A start of 0 means no
// start region, so the minimum length applies to other starts: 30 frames are too few, 72 are
// enough.
TEST(CodecEncoder, RefusesBadStrokeSettings)
{
    // Positions are in samples, which is why loop start 101 falls inside a stereo frame. An
    // expected value of -1 is EncodeError's sign for an accepted stroke.
    struct SCase {
        const char* what;
        int32_t channels, start, loopStart, end;
        bool looped;
        int32_t expected;
    } cases[] = {
        {"loop start after the end", 1, 0, 900, 800, true, CSmpEncode::InvalidLoopSettings},
        {"loop start at the end", 1, 0, 800, 800, true, CSmpEncode::InvalidLoopSettings},
        {"loop start before the start", 1, 300, 200, 800, true, CSmpEncode::InvalidLoopSettings},
        {"negative start", 1, -2, 0, 800, false, CSmpEncode::InvalidLoopSettings},
        {"end before the start", 1, 500, 0, 400, false, CSmpEncode::InvalidLoopSettings},
        {"half a stereo frame", 2, 0, 101, 800, true, CSmpEncode::InvalidLoopSettings},
        {"three channels", 3, 0, 0, 900, false, CSmpEncode::InvalidLoopSettings},
        {"start region of 30 frames", 1, 30, 0, 800, false, CSmpEncode::StartTooShort},
        {"start region of 72 frames", 1, 72, 0, 800, false, -1},
        {"start 0", 1, 0, 0, 800, false, -1},
        {"empty stroke", 1, 0, 0, 0, false, -1},
    };
    for (const auto& c : cases) {
        SStrokeInput in;
        in.channels = c.channels;
        // 900 values divide evenly by one, two and three channels, so a partial frame at the end
        // of the data cannot be the cause of a refusal.
        in.samples = Sine(900, 1, 16, 40, 0.3);
        in.start = c.start;
        in.loopStart = c.loopStart;
        in.end = c.end;
        in.looped = c.looped;
        EXPECT_EQ(EncodeError(kF2, in), c.expected) << c.what;
    }
}

TEST(CodecEncoder, ReaderNeverWrapsAnEmptyLoop)
{
    // A loop start at the end gives a loop of length 0, one at 150 a length of -50. Going back to
    // either would never bring the reader to a valid sample.
    for (int32_t loopStart : {100, 150}) {
        CSmpStreamMemory stream;
        // Values start at 1, so a stored sample cannot be mistaken for the zeros expected past the
        // end.
        for (int i = 0; i < 100; ++i)
            stream.Push(i + 1);
        stream.Info().bits = 16;
        stream.Info().channels = 1;
        stream.Info().loopStart = loopStart;
        stream.Info().end = 100;
        CSmpReader reader(stream, 14, 1, 0);
        reader.Seek(90);
        // Covers positions 90 to 109: v[9] is the last stored sample, v[10] the first position
        // past the end.
        const int32_t* v = reader.Read(20);
        EXPECT_EQ(v[9], 100);
        EXPECT_EQ(v[10], 0);   // zeros past the end
        EXPECT_EQ(v[19], 0);
    }
    // With a loop the reader continues at the loop start.
    CSmpStreamMemory stream;
    // Each value equals its position, so what is read names the place it came from.
    for (int i = 0; i < 100; ++i)
        stream.Push(i);
    stream.Info().bits = 16;
    stream.Info().channels = 1;
    stream.Info().loopStart = 60;
    stream.Info().end = 100;
    CSmpReader reader(stream, 14, 1, 0);
    reader.Seek(95);
    // Position 95 plus 5 reaches the end, which is exclusive, and reading goes on at 60. The loop
    // is 40 long, so 60 returns at v[45].
    const int32_t* v = reader.Read(50);
    EXPECT_EQ(v[4], 99);
    EXPECT_EQ(v[5], 60);
    EXPECT_EQ(v[45], 60);
}

TEST(CodecEncoder, PrecisionFallsBackAndAlwaysEnds)
{
    // Scaling by the depth with a depth that understates the samples: 14 and 13 bits do not
    // fit a block, 12 does; the output is lossless at that precision.
    SStrokeInput in;
    in.bits = 15;
    in.samples = Noise(3000, 16, 11);
    SEncoded e = EncodeStrokes(kF4, {in}, nullptr, 0);
    EXPECT_EQ(e.strokes[1].precision, 13);
    // The shift is the precision minus the stated depth, 13 - 15 = -2. The low two bits of each
    // sample are given up.
    EXPECT_EQ(e.strokes[1].shift, -2);
    SDecoded d;
    DecodeAll(e.bytes, d);
    // The right shift rounds negative samples down, so -5 becomes -2 where a division by 4 would
    // give -1. The comparison needs the same rounding as the coder.
    for (size_t i = 0; i < in.samples.size(); ++i)
        ASSERT_EQ(d.strokes[1].values[i], in.samples[i] >> 2) << i;

    // A depth of 13 bits or less: the precision still steps down and the stroke is refused.
    in.bits = 13;
    EXPECT_EQ(EncodeError(kF4, in, 0), CSmpEncode::BandwidthTooLow);
    // No scaling at all: refused after 12 bits as well.
    in.bits = 16;
    EXPECT_EQ(EncodeError(kF2, in, 1), CSmpEncode::BandwidthTooLow);
}

TEST(CodecEncoder, LevelsAndProgress)
{
    SStrokeInput silent;
    silent.samples.assign(1000, 0);
    SEncoded e = EncodeStrokes(kF3, {silent});
    EXPECT_EQ(e.strokes[1].code.m_level, 0);
    SDecoded d;
    DecodeAll(e.bytes, d);
    EXPECT_EQ(d.strokes[1].info.level, 0);
    EXPECT_EQ(d.strokes[1].info.peak, 0);
    // The file's level does not follow the strokes down to 0: with nothing but silence it is 1.
    EXPECT_EQ(e.globalLevel, 1);

    SStrokeInput loud;
    loud.samples = Sine(1000, 1, 16, 30, 0.9);
    // One full-scale sample makes the peak known exactly, whatever the sine reaches.
    loud.samples[7] = 32767;
    // The lambda is called on the spot to build a second, quieter stroke inside the list. It needs
    // its own id because results are looked up by id.
    e = EncodeStrokes(kF3, {loud, [] {
                                SStrokeInput q;
                                q.id = 2;
                                q.samples = Sine(1000, 1, 16, 30, -0.25);
                                return q;
                            }()});
    // Levels are measured on the reduced samples: 32767 >> 2 is 8191, the largest signed 14-bit
    // value.
    EXPECT_EQ(e.strokes[1].code.m_level, 32767 >> 2);
    EXPECT_EQ(e.globalLevel, 32767 >> 2);
}

TEST(CodecEncoder, UnknownStrokeAndVoidCoders)
{
    Kivo::Codec::SEncodeSettings settings;
    Kivo::Codec::CProgress progress;
    std::unique_ptr<CSmpEncode> encoder(kF4.CreateEncoder(settings, progress));
    SSmpFile file;
    // The file is empty, so the map built from it has no stroke 42 for EncodeStroke to find.
    encoder->BuildHeaderSections(file);
    SStrokeSettings st;
    st.m_strokeId = 42;
    Kivo::Codec::CSmpStreamMemory stream;
    try {
        encoder->EncodeStroke(st, stream);
        ADD_FAILURE() << "stroke 42 is not in the map";
    } catch (CSmpEncode::EException e) {
        EXPECT_EQ(e, CSmpEncode::UnknownStroke);
    }
    // 0 and 5 lie just outside formats 1 to 4. The factories still have to return an object, and
    // the cast would give null for a null pointer too, so both mistakes are caught.
    for (int32_t format : {0, 5}) {
        std::unique_ptr<CSmpEncode> v(CodecVersion{format, 0, 0, 0}.CreateEncoder(settings, progress));
        EXPECT_NE(dynamic_cast<Kivo::Codec::Void::CEncode*>(v.get()), nullptr);
        std::unique_ptr<CSmpDecode> d(CodecVersion{format, 0, 0, 0}.CreateDecoder("x"));
        EXPECT_NE(dynamic_cast<Kivo::Codec::Void::CDecode*>(d.get()), nullptr);
    }
}
