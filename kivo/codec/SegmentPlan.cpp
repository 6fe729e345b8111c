/*
 * Turns one stroke into a list of coded blocks that keeps to a samples-per-word limit and can be
 * stretched to end a segment on a word granule. The work runs in a fixed order: set the three
 * boundaries, read the samples to plan blocks, analyze a segment, expand it if it misses the
 * granule, then read the samples again and write. Planning and writing both take samples in
 * sequence, so the reader must stand at the same position before each. An added repetition takes
 * effect only when the blocks are planned again.
 */
#include "kivo/codec/SegmentPlan.h"

#include <algorithm>

#include "kivo/codec/Progress.h"
#include "kivo/codec/SmpCodec.h"
#include "kivo/codec/SmpReader.h"
#include "kivo/codec/UzoStream.h"
#include "tumo/PositionUnits.h"

namespace Kivo::Codec::VR1 {

namespace {
// Widest residual a block may carry (the reader's precision is capped alike).
constexpr int32_t kMaxBlockWidth = 14;
}

// The profile is kept by reference and the progress object by pointer, so both must outlive the
// plan; progress may be null.
SSegmentPlan::SSegmentPlan(const SCodingProfile& profile, int32_t channels, CProgress* progress)
    : m_profile(profile),
      m_progress(progress),
      m_channels(channels),
      m_unit(Tumo::FramesToSamples(profile.unitFrames, channels)),
      m_extra(Tumo::FramesToSamples(profile.maxUnitFrames - profile.unitFrames, channels)),
      m_residuals(CSmpReader::kBufferValues, 0)
{
}

void SSegmentPlan::SetupSegments(int32_t start, int32_t loopStart, int32_t end, bool looped)
{
    const int64_t ch = m_channels;
    if (start < 0 || end < start || start % ch != 0 || end % ch != 0 ||
        (looped && (loopStart < start || loopStart >= end || loopStart % ch != 0)))
        throw CSmpEncode::InvalidLoopSettings;
    // The boundaries are running ends: segment i covers m_b[i - 1] to m_b[i], and an unlooped
    // stroke gets an empty third segment.
    m_b[0] = start;
    m_b[1] = looped ? loopStart : end;
    m_b[2] = end;
    m_loopLength = looped ? int64_t(end) - loopStart : 0;
    // Both loop boundaries move by the same five frames, so the loop length is unchanged; the
    // reader supplies the samples past the end by wrapping to the loop start.
    if (m_b[2] != m_b[1]) {
        m_b[1] += 5 * ch;
        m_b[2] += 5 * ch;
    }
    const int64_t minimum = int64_t(m_profile.MinSegmentFrames()) * ch;
    if (m_b[0] != 0 && m_b[1] != m_b[0] && m_b[0] < minimum)
        throw CSmpEncode::StartTooShort;
    for (int i = 0; i < 3; ++i) {
        int64_t lo = i == 0 ? 0 : m_b[i - 1];
        int64_t length = m_b[i] - lo;
        if (length == 0 || length >= minimum)
            continue;
        // A short loop grows by whole passes so that it still joins up with itself: 100 samples
        // against a minimum of 256 become 300.
        if (i == 2) {
            while (m_b[2] - m_b[1] < minimum)
                m_b[2] += m_loopLength;
        } else {
            // Later boundaries move by the same amount, which keeps the lengths of the segments
            // after this one.
            int64_t grow = minimum - length;
            for (int j = i; j < 3; ++j)
                m_b[j] += grow;
        }
    }
}

// Reads the segments unit by unit and extends the current block while order and width can stay the
// same. Old blocks, needs and first-block indices are discarded, so analysis has to be repeated
// afterwards.
void SSegmentPlan::PlanBlocks(CSmpReader& reader)
{
    m_blocks.clear();
    m_firstBlock[0] = 0;
    m_firstBlock[1] = m_firstBlock[2] = -1;
    m_need[0] = m_need[1] = m_need[2] = 0;
    m_unitsPlanned = 0;
    int64_t length[3] = {m_b[0], m_b[1] - m_b[0], int64_t(m_repetitions + 1) * (m_b[2] - m_b[1])};
    // At most one block per unit, so the list never moves while it is planned.
    m_blocks.reserve(static_cast<size_t>((length[0] + length[1] + length[2]) / m_unit + 3));
    SDiffHistory history;
    SBlockRec* cur = nullptr;
    for (int32_t i = 0; i < 3; ++i) {
        int64_t units = length[i] / m_unit;
        int64_t rest = length[i] % m_unit;
        if (units == 0 && rest > 0) {
            units = 1;   // a segment shorter than a unit is one longer unit
        }
        for (int64_t k = 0; k < units; ++k) {
            int32_t take = length[i] < m_unit ? static_cast<int32_t>(rest) : m_unit;
            // Samples left over after the whole units go to the first units, at most m_extra each.
            // With a unit of 64, an extra of 32 and a length of 200, the three units take 72, 64
            // and 64.
            if (length[i] >= m_unit) {
                int32_t more = static_cast<int32_t>(std::min<int64_t>(rest, m_extra));
                take += more;
                rest -= more;
            }
            const int32_t* samples = reader.Read(take);
            SUnitWidths u = ChooseResidualOrder(samples, take, m_channels, history);
            int32_t a, order, width;
            bool forced = false;
            int32_t b = 0;
            // A segment opens with a start block of order 0, and only the third segment's first
            // block carries the loop mark.
            if (k == 0) {
                a = 1, order = 0, width = u.width[0];
                forced = true;
                b = i == 2 ? 1 : 0;
            } else if (cur && cur->count + m_unit > m_profile.maxBlockSamples) {
                // Another unit would exceed the profile's block limit, so a new block is forced
                // even if order and width match.
                forced = true;
                if (take == m_unit)
                    a = 0, order = u.bestOrder, width = u.bestWidth;
                else
                    a = 1, order = 0, width = u.width[0];
            } else if (take == m_unit && cur) {
                a = 0;
                // The current block goes on only if the unit fits its width and no order would be
                // narrower. In a block of width 8, a unit needing 9 in that order, or one whose
                // best width is 7, changes the coding.
                if (u.width[cur->order] > cur->width || u.bestWidth < cur->width)
                    order = u.bestOrder, width = u.bestWidth;
                else
                    order = cur->order, width = cur->width;
            } else {
                a = 1, order = 0, width = u.width[0];
            }
            // A start block is closed to further units, so it holds exactly one; this also
            // isolates the lengthened units.
            if (!cur || forced || a || cur->start || order != cur->order || width != cur->width) {
                SBlockRec rec;
                rec.wordBits = m_profile.wordBits;
                rec.firstUnit = static_cast<int32_t>(m_unitsPlanned);
                rec.start = a;
                rec.loop = b;
                rec.order = order;
                rec.width = width;
                rec.count = 0;
                rec.channels = m_channels;
                rec.interleaveMode = m_profile.interleaveMode;
                m_blocks.push_back(rec);
                // Empty segments before this one receive the same index, which gives them an empty
                // block range.
                for (int32_t j = 0; j <= i; ++j)
                    if (m_firstBlock[j] < 0)
                        m_firstBlock[j] = static_cast<int32_t>(m_blocks.size() - 1);
                cur = &m_blocks.back();
            }
            cur->count += take;
            ++m_unitsPlanned;
        }
    }
    for (int32_t& f : m_firstBlock)
        if (f < 0)
            f = static_cast<int32_t>(m_blocks.size());
}

int32_t SSegmentPlan::SegmentEndBlock(int32_t i) const
{
    return i == 2 ? static_cast<int32_t>(m_blocks.size()) : m_firstBlock[i + 1];
}

// Counts each block as its data words plus one header word. On a bandwidth failure it returns
// early, leaving the segment's word count and need as they were.
int32_t SSegmentPlan::AnalyzeSegment(int32_t i)
{
    int64_t total = 0;
    const double minimum = m_profile.MinRatio(m_channels);
    for (int32_t k = m_firstBlock[i]; k < SegmentEndBlock(i); ++k) {
        const SBlockRec& b = m_blocks[static_cast<size_t>(k)];
        int32_t words = WordsForBlock(b, b.width, b.count);
        double ratio = static_cast<double>(b.count) / (words + 1);
        if (m_progress)
            m_progress->AddBlockStats(ratio, b.order, b.width);
        if (minimum > ratio || b.width > kMaxBlockWidth)
            return 1;
        total += words + 1;
    }
    m_segmentWords[i] = static_cast<int32_t>(total);
    const int32_t g = m_profile.loopGranuleWords;
    // With a granule of 256 and 1000 words the remainder is 232, so 24 more words are needed.
    m_need[i] = total % g == 0 ? 0 : static_cast<int32_t>(g - total % g);
    return m_need[i] != 0 ? 2 : 0;
}

// Gains words by cutting blocks in two, since each cut adds a header. Start blocks and single
// units are left whole, and a half must still beat the minimum ratio.
int32_t SSegmentPlan::SplitPass(int32_t i, int32_t& need)
{
    int32_t added = 0;
    const double minimum = m_profile.MinRatio(m_channels);
    for (int32_t k = m_firstBlock[i]; k < SegmentEndBlock(i) && need > 0; ++k) {
        SBlockRec& b = m_blocks[static_cast<size_t>(k)];
        if (b.start != 0 || b.count <= m_unit)
            continue;
        int32_t half = b.count / 2;
        if (!(static_cast<double>(half) / (WordsForBlock(b, b.width, half) + 1) > minimum))
            continue;
        // The cut falls on a unit boundary: five units become two in front and three behind.
        int32_t e = m_unit * ((b.count / m_unit) / 2);
        int32_t before = WordsForBlock(b, b.width, b.count);
        SBlockRec front = b;
        front.count = e;
        b.count -= e;
        b.firstUnit += e / m_unit;
        int32_t after = WordsForBlock(front, front.width, front.count) + WordsForBlock(b, b.width, b.count);
        m_blocks.insert(m_blocks.begin() + k, front);
        // The insertion shifts the later segments' blocks by one. It also invalidates the
        // reference b, which must not be used from here on.
        for (int32_t j = i + 1; j < 3; ++j)
            ++m_firstBlock[j];
        // The new header word plus whatever the two halves' rounding adds.
        int32_t grown = 1 + after - before;
        added += grown;
        need -= grown;
        // The loop's ++k moves onto the rest of the split block, which may split again.
    }
    return added;
}

// Gains words by storing residuals with more bits than they need, which leaves their values
// unchanged. Unlike a split, a step that would exceed the need is refused, so this pass cannot
// overshoot.
int32_t SSegmentPlan::WidenPass(int32_t i, int32_t& need)
{
    int32_t added = 0;
    const double minimum = m_profile.MinRatio(m_channels);
    for (int32_t k = m_firstBlock[i]; k < SegmentEndBlock(i) && need > 0; ++k) {
        SBlockRec& b = m_blocks[static_cast<size_t>(k)];
        if (b.start != 0)
            continue;
        while (b.width < kMaxBlockWidth) {
            int32_t now = WordsForBlock(b, b.width, b.count);
            int32_t wider = WordsForBlock(b, b.width + 1, b.count);
            if (!(static_cast<double>(b.count) / (wider + 1) > minimum) || wider - now > need)
                break;
            ++b.width;
            added += wider - now;
            need -= wider - now;
        }
    }
    return added;
}

// Needs the count and need left by AnalyzeSegment. Splitting comes first, in up to ten passes
// because halves can be split again; widening then fills what is left.
int32_t SSegmentPlan::ExpandSegment(int32_t i)
{
    int32_t need = m_need[i];
    int32_t added = 0;
    for (int pass = 0; pass < 10 && need > 0; ++pass)
        added += SplitPass(i, need);
    if (need > 0)
        added += WidenPass(i, need);
    m_segmentWords[i] += added;
    // A split can add more than the one header word when the halves round up.
    const int32_t g = m_profile.loopGranuleWords;
    // After an overshoot the need is measured to the next granule: two words added for a need of
    // one leave g - 1 to find, and the result is 3.
    int32_t rest = m_segmentWords[i] % g;
    m_need[i] = rest == 0 ? 0 : g - rest;
    return m_need[i] == 0 ? 0 : 3;
}

// Recomputes the residuals with a fresh history that runs on across blocks, so the blocks must be
// written in list order.
int64_t SSegmentPlan::WriteBlocks(CSmpReader& reader, DUzoStream& out)
{
    SDiffHistory history;
    int64_t words = 0;
    for (const SBlockRec& b : m_blocks) {
        const int32_t* samples = reader.Read(b.count);
        ComputeResiduals(samples, b.count, m_channels, b.order, history, m_residuals.data());
        if (b.width > kMaxBlockWidth)
            throw CSmpEncode::BandwidthTooLow;
        SBlockHeader h{b.start, b.width, b.loop, b.order, b.count};
        WriteBlockHeader(m_profile, h, out);
        words += 1 + PackResiduals(m_profile, b.width, m_residuals.data(), b.count, m_channels, out);
    }
    // The closing header announces one unit but has no residuals after it; it accounts for the
    // extra word in the result.
    SBlockHeader final{1, 1, 0, 0, m_unit};
    WriteBlockHeader(m_profile, final, out);
    return words + 1;
}

}  // namespace Kivo::Codec::VR1
