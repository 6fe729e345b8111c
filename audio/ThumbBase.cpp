/*
 * Summarises audio as minimum and maximum per block of frames, so that drawing a wide range need
 * not read every frame. Build fills the entries through the derived class's ReadDirect; ReadRange
 * then chooses between the entries and a direct read by the length of the range.
 */
#include "audio/ThumbBase.h"

#include <algorithm>

namespace NAudio {

void CAThumbBase::Build()
{
    const int32_t n = std::max(GetFrameCount(), 0);
    // 1000000 frames give 10000 entries of 100 frames; fewer than 100 frames give none.
    m_count = std::min(m_maxEntries, uint32_t(float(n) / 100.0f));
    m_entries.assign(m_count, SThumbEntry());
    m_framesPerEntry = m_count ? float(n) / float(m_count) : 0.0f;
    uint32_t s = 0;
    if (m_count && GetFirstFrame() != 0) {
        // Entries start about 8192 frames before the frame of interest: with 100 frames per entry
        // and frame 500000 of 1000000, g = 82 and e = 4999, so s = 4917. Earlier entries keep
        // valid = 0 and their inverted limits.
        const int g = int(8192.0f / m_framesPerEntry + 0.5f);
        const int32_t f = std::min(GetFirstFrame(), n - 1);
        const int e = int((m_count - 1) * (double(f) / n));
        if (e - g > 0)
            s = uint32_t(e - g);
    }
    const int channels = std::min(GetChannelCount(), 2);
    for (uint32_t i = s; i < m_count; ++i) {
        const int32_t first = int32_t(i * m_framesPerEntry);
        SThumbEntry& entry = m_entries[i];
        float mins[2] = {2.0f, 2.0f}, maxs[2] = {-2.0f, -2.0f};
        ReadDirect({first, int32_t(first + m_framesPerEntry)}, mins, maxs);
        entry.valid = 1;
        for (int c = 0; c < channels; ++c) {
            entry.mins[c] = mins[c];
            entry.maxs[c] = maxs[c];
        }
    }
    m_built = true;
}

const SThumbAnswer& CAThumbBase::ReadOverview(int32_t first, int32_t length)
{
    m_answer = SThumbAnswer();
    const int32_t n = GetFrameCount();
    if (m_count == 0 || n <= 0)
        return m_answer;
    // Both ends are inclusive: with 10000 entries over 1000000 frames, first 500 and length 1000
    // merge entries 4 to 14.
    const int64_t i0 = int64_t((m_count - 1) * (double(first) / n));
    const int64_t i1 = int64_t((m_count - 1) * (double(first + int64_t(length)) / n));
    if (i0 < 0 || i1 < 0 || i0 >= int64_t(m_count) || i1 >= int64_t(m_count))
        return m_answer;
    for (int64_t i = i0; i <= i1; ++i)
        for (int c = 0; c < 2; ++c) {
            m_answer.mins[c] = std::min(m_answer.mins[c], m_entries[i].mins[c]);
            m_answer.maxs[c] = std::max(m_answer.maxs[c], m_entries[i].maxs[c]);
        }
    return m_answer;
}

int CAThumbBase::ReadRange(SFrameRange range, float* mins, float* maxs)
{
    // The test for zero entries comes first because m_framesPerEntry is then 0 and would be the
    // divisor.
    const bool direct = m_count == 0 ? !m_alwaysOverview
                                     : !m_alwaysOverview &&
                                           (range.end - range.first) / m_framesPerEntry <= 0.75f;
    if (direct)
        return ReadDirect(range, mins, maxs);
    const SThumbAnswer& a = ReadOverview(range.first, range.end - range.first);
    const int channels = std::min(GetChannelCount(), 2);
    for (int c = 0; c < channels; ++c) {
        mins[c] = a.mins[c];
        maxs[c] = a.maxs[c];
    }
    return 0;
}

}  // namespace NAudio
