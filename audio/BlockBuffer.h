#pragma once
// Frame store of a chain vector: stereo frames [valid first, valid end), shared
// copy-on-write between copies of a vector. The array is made at the first request, not
// with the buffer, and its frames are not cleared: every frame is written before it is
// valid.

#include <atomic>
#include <cstdint>

#include "audio/FrameRange.h"

namespace NAudio {

constexpr int32_t kMaxRenderFrames = 5952000;

// A frame number from a position of any size (a damaged project may hold huge markers).
inline int32_t FrameNumber(double v)
{
    if (!(v > -2147483000.0))
        return -2147483000;
    if (v > 2147483000.0)
        return 2147483000;
    return int32_t(v);
}

inline bool SameRange(const SFrameRange& a, const SFrameRange& b)
{
    return a.first == b.first && a.end == b.end;
}

class CBlockBuffer {
public:
    CBlockBuffer();
    CBlockBuffer(const CBlockBuffer& other);
    CBlockBuffer& operator=(const CBlockBuffer& other);
    ~CBlockBuffer();

    // Makes room for the request and keeps what can be kept; returns the frames the caller
    // must compute. type 0 keeps a window of the last request, 1 and 2 extend the valid range.
    SFrameRange Prepare(int type, SFrameRange request);
    bool Reserve(SFrameRange range);
    void Truncate(SFrameRange range);
    void Empty();
    // Empty, and the array is given back (made again at the next request).
    void EmptyAndShrink();
    void SetResetPosition(int32_t frame) { m_resetPos = frame; }

    bool Contains(SFrameRange r) const
    {
        return r.IsEmpty() || (r.first >= m_validFirst && r.end <= m_validEnd);
    }
    bool ContainsFrame(int32_t f) const { return f >= m_validFirst && f < m_validEnd; }
    SFrameRange GetValid() const { return {m_validFirst, m_validEnd}; }
    int32_t GetCapacity() const { return m_capacity; }
    bool IsShared() const { return m_shares && *m_shares > 1; }

    // Null while the buffer has no array.
    float* Frame(int32_t f) { return m_frames ? m_frames + 2 * (int64_t(f) - m_validFirst) : nullptr; }
    const float* Frame(int32_t f) const { return m_frames ? m_frames + 2 * (int64_t(f) - m_validFirst) : nullptr; }

private:
    void Release();
    // The array's frames, or those the first array gets.
    int32_t Capacity() const;
    // Replaces the array by one of `capacity` frames (not cleared); the frames of `keep` are
    // copied to the same places (keep is relative to the current valid first).
    void Reallocate(int32_t capacity, int32_t newFirst, SFrameRange keep);

    float* m_frames = nullptr;
    int32_t m_capacity = 0;
    // Copies may be released on another thread (a player's), so the count is atomic. Null
    // without an array.
    std::atomic<int32_t>* m_shares = nullptr;
    int32_t m_validFirst = 0;
    int32_t m_validEnd = 0;
    int32_t m_resetPos = 0;
};

}  // namespace NAudio
