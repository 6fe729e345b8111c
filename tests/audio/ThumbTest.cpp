/*
 * Checks when a range of frames is answered from stored min/max entries and when it is read
 * straight from the source. CFakeThumb supplies a ramp and counts its direct reads, so the count
 * tells which way an answer came. Build fills the entries from the source, so the tests on the
 * fake call it before they look at entries or reset the count. The last test does the same over a
 * real stroke, reading block by block from a position that Seek sets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FakeProject.h"
#include "audio/ThumbBase.h"
#include "audio/ThumbStroke.h"

using namespace NAudio;

namespace {

// Frame i reads as a ramp; counts the direct reads.
class CFakeThumb : public CAThumbBase {
public:
    CFakeThumb(int32_t frames, int32_t first = 0) : m_frames(frames), m_first(first) {}
    int32_t GetFrameCount() const override { return m_frames; }
    int GetChannelCount() const override { return 2; }
    int ReadDirect(SFrameRange r, float* mins, float* maxs) override
    {
        ++direct;
        // An empty range still counts as a direct read, but mins and maxs stay as the caller left
        // them.
        if (r.IsEmpty())
            return 0;
        mins[0] = mins[1] = float(r.first) / float(m_frames);
        maxs[0] = maxs[1] = float(r.end - 1) / float(m_frames);
        return 0;
    }
    int32_t GetFirstFrame() const override { return m_first; }
    int direct = 0;

private:
    int32_t m_frames;
    int32_t m_first;
};

}  // namespace

TEST(Thumb, EntryCountsAndFramesPerEntry)
{
    CFakeThumb a(1000000);
    a.Build();
    // 1000000 / 10000 gives 100 frames an entry, with one direct read for each. The longer source
    // has 131072 entries, so an entry grows to 20000000 / 131072 = 152.59 frames.
    EXPECT_EQ(a.GetEntryCount(), 10000u);
    EXPECT_FLOAT_EQ(a.GetFramesPerEntry(), 100.0f);
    EXPECT_EQ(a.direct, 10000);
    CFakeThumb b(20000000);
    b.Build();
    EXPECT_EQ(b.GetEntryCount(), 131072u);
    EXPECT_NEAR(b.GetFramesPerEntry(), 152.59, 0.01);
}

TEST(Thumb, ShortRangesReadDirectly)
{
    CFakeThumb t(1000000);
    t.Build();
    float mins[2], maxs[2];
    t.direct = 0;
    t.ReadRange({5000, 5070}, mins, maxs);
    EXPECT_EQ(t.direct, 1);
    t.ReadRange({5000, 5080}, mins, maxs);
    // Still 1: the 80 frames came from the entries, although they are fewer than the 100 of one
    // entry.
    EXPECT_EQ(t.direct, 1);
    EXPECT_LE(mins[0], 5000.0f / 1000000);
    EXPECT_GE(maxs[0], 5079.0f / 1000000 - 1e-4f);
    t.SetAlwaysOverview();
    t.ReadRange({5000, 5070}, mins, maxs);
    EXPECT_EQ(t.direct, 1);
    // Indices outside the overview answer the presets.
    const SThumbAnswer& a = t.ReadOverview(2000000, 10);
    EXPECT_EQ(a.mins[0], 2.0f);
    EXPECT_EQ(a.maxs[1], -2.0f);
}

TEST(Thumb, BuiltAroundAFirstFrame)
{
    CFakeThumb t(1000000, 500000);
    t.Build();
    const auto& e = t.GetEntries();
    // Entry 5000 starts at first frame 500000, and the valid entries begin 83 earlier, at frame
    // 491700. Entries before that are not read from the source.
    EXPECT_EQ(e[4916].valid, 0);
    EXPECT_EQ(e[4917].valid, 1);
    EXPECT_EQ(e[9999].valid, 1);
    EXPECT_EQ(t.direct, 10000 - 4917);
}

TEST(Thumb, ShortDataHasNoEntries)
{
    CFakeThumb t(99);
    t.Build();
    EXPECT_EQ(t.GetEntryCount(), 0u);
    float mins[2] = {0, 0}, maxs[2] = {0, 0};
    t.ReadRange({0, 50}, mins, maxs);
    EXPECT_EQ(t.direct, 1);
    t.SetAlwaysOverview();
    t.ReadRange({0, 50}, mins, maxs);
    EXPECT_EQ(mins[0], 2.0f);
    EXPECT_EQ(maxs[0], -2.0f);
}

TEST(Thumb, StrokeOverviewReadsBlocksUpToThePlayEnd)
{
    VaskTest::CMemoryMedia media;
    VaskTest::CFakeProject project;
    media.Add("/media/test.wav", VaskTest::MakeSignal(50000, 2), 2, 35002.0);
    project.AddStroke(1, 50000).params[kStrokeStop] = 40000;
    auto stroke = std::make_shared<CAStroke>(project, 1);
    CAThumbStroke thumb(stroke, SRenderSettings(), 0.0);
    // The end lies 127 frames past the stop at 40000, and 40127 / 100 leaves 401 whole entries.
    EXPECT_EQ(thumb.GetEndFrame(), 40127);
    EXPECT_EQ(thumb.GetEntryCount(), 401u);
    float mins[2], maxs[2];
    thumb.Seek(-1, 20000);
    EXPECT_EQ(thumb.ReadBlock(1000.0, mins, maxs), 0);
    float dmin[2], dmax[2];
    stroke->Seek(-1, 20000);
    stroke->ReadRange({20000, 21000}, dmin, dmax);
    EXPECT_LE(mins[0], dmin[0]);  // entries cover at least the range
    EXPECT_GE(maxs[1], dmax[1]);
    thumb.Seek(-1, 40000);
    EXPECT_EQ(thumb.ReadBlock(500.0, mins, maxs), 0);
    // Only 127 of the 500 frames were left, so the position stops at the end. A read from there
    // still returns 0, with silence in both outputs.
    EXPECT_EQ(thumb.GetReadPosition(), 40127);
    EXPECT_EQ(thumb.ReadBlock(500.0, mins, maxs), 0);
    EXPECT_EQ(mins[0], 0.0f);
    EXPECT_EQ(maxs[0], 0.0f);
    EXPECT_EQ(thumb.GetReadPosition(), 40127);
}
