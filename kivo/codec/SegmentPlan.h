#pragma once
// One stroke's coding plan: three segments (before the start point, start to loop, the
// loop), each cut into units and runs of units with one order and width (blocks), held
// against the bandwidth limit and, for the loop, the word granule.

#include <cstdint>
#include <vector>

#include "kivo/codec/BlockCoder.h"
#include "kivo/codec/CodecTypes.h"

namespace Kivo::Codec {
class CProgress;
class DUzoStream;
}

namespace Kivo::Codec::VR1 {

class CSmpReader;

class SSegmentPlan {
public:
    SSegmentPlan(const SCodingProfile& profile, int32_t channels, CProgress* progress);

    // Boundaries from the stroke's start, loop start and end (samples). Throws
    // CSmpEncode::EException 3 for settings that give no valid segments, 4 for a start
    // region shorter than the minimum segment.
    void SetupSegments(int32_t start, int32_t loopStart, int32_t end, bool looped);
    void PlanBlocks(CSmpReader& reader);
    // 0 fine, 1 bandwidth failure, 2 the segment misses the granule.
    int32_t AnalyzeSegment(int32_t i);
    // 0 when the need is absorbed, else 3.
    int32_t ExpandSegment(int32_t i);
    // Writes the blocks and the final block header; returns the words written.
    int64_t WriteBlocks(CSmpReader& reader, DUzoStream& out);

    int32_t SegmentWords(int32_t i) const { return m_segmentWords[i]; }
    int32_t Repetitions() const { return m_repetitions; }
    void AddRepetition() { ++m_repetitions; }
    const std::vector<SBlockRec>& Blocks() const { return m_blocks; }
    int32_t FirstBlock(int32_t i) const { return m_firstBlock[i]; }
    int64_t Boundary(int32_t i) const { return m_b[i]; }
    int32_t Unit() const { return m_unit; }

private:
    int32_t SegmentEndBlock(int32_t i) const;
    int32_t SplitPass(int32_t i, int32_t& need);
    int32_t WidenPass(int32_t i, int32_t& need);

    const SCodingProfile& m_profile;
    std::vector<SBlockRec> m_blocks;
    int32_t m_firstBlock[3] = {0, -1, -1};
    int32_t m_need[3] = {};
    int32_t m_segmentWords[3] = {};
    CProgress* m_progress;
    int32_t m_channels;
    int64_t m_b[3] = {};
    int32_t m_unit;
    int32_t m_extra;
    int32_t m_repetitions = 0;
    int64_t m_loopLength = 0;
    int64_t m_unitsPlanned = 0;
    std::vector<int32_t> m_residuals;
};

}  // namespace Kivo::Codec::VR1
