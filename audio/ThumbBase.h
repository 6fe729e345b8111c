#pragma once
// Waveform overview: the minimum and maximum per channel of consecutive blocks of frames,
// computed once, answering range queries for drawing. GUI thread only (the answer record
// is shared by all overviews).

#include <cstdint>
#include <vector>

#include "audio/FrameRange.h"

namespace NAudio {

struct SThumbEntry {
    uint8_t valid = 0;
    float mins[2] = {2.0f, 2.0f};
    float maxs[2] = {-2.0f, -2.0f};
};

struct SThumbAnswer {
    float mins[2] = {2.0f, 2.0f};
    float maxs[2] = {-2.0f, -2.0f};
};

class CAThumbBase {
public:
    static constexpr uint32_t kMaxEntries = 131072;

    CAThumbBase() = default;
    virtual ~CAThumbBase() = default;
    CAThumbBase(const CAThumbBase&) = delete;
    CAThumbBase& operator=(const CAThumbBase&) = delete;

    virtual int32_t GetFrameCount() const = 0;
    virtual int GetChannelCount() const = 0;
    // The data's own minimum and maximum over a range.
    virtual int ReadDirect(SFrameRange range, float* mins, float* maxs) = 0;
    // The frame of interest the overview is built around.
    virtual int32_t GetFirstFrame() const { return 0; }

    void Build();
    // Ranges shorter than 0.75 entries are read directly unless always-overview is set.
    int ReadRange(SFrameRange range, float* mins, float* maxs);
    // Valid until the next call.
    const SThumbAnswer& ReadOverview(int32_t first, int32_t length);
    void SetAlwaysOverview() { m_alwaysOverview = true; }

    uint32_t GetEntryCount() const { return m_count; }
    float GetFramesPerEntry() const { return m_framesPerEntry; }
    const std::vector<SThumbEntry>& GetEntries() const { return m_entries; }
    bool IsBuilt() const { return m_built; }

private:
    uint32_t m_maxEntries = kMaxEntries;
    uint32_t m_count = 0;
    float m_framesPerEntry = 0.0f;
    std::vector<SThumbEntry> m_entries;
    SThumbAnswer m_answer;  // what ReadOverview answered last
    bool m_built = false;
    bool m_alwaysOverview = false;
};

}  // namespace NAudio
