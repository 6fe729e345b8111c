#include "audio/BlockBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace NAudio {

namespace {

constexpr int32_t kInitialCapacity = 8192 + 128;

#ifdef __linux__
// Arrays from this size on are mapped directly and backed by huge pages where the system
// allows it: a whole-stroke array then takes a few hundred page faults instead of tens of
// thousands as its frames are first written.
constexpr size_t kMappedBytes = size_t(4) << 20;

size_t MappedBytes(size_t bytes)
{
    return bytes >= kMappedBytes ? (bytes + 4095) & ~size_t(4095) : 0;
}
#endif

// Frames left as they come: every frame is written before it is read. Large arrays come
// straight from fresh pages, which are touched only as frames are written.
float* AllocateFrames(int32_t capacity)
{
    const size_t bytes = 2 * size_t(capacity) * sizeof(float);
#ifdef __linux__
    if (const size_t mapped = MappedBytes(bytes)) {
        void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        madvise(p, mapped, MADV_HUGEPAGE);
        return static_cast<float*>(p);
    }
#endif
    auto* p = static_cast<float*>(std::malloc(bytes));
    if (!p)
        throw std::bad_alloc();
    return p;
}

void FreeFrames(float* frames, int32_t capacity)
{
#ifdef __linux__
    if (const size_t mapped = MappedBytes(2 * size_t(capacity) * sizeof(float))) {
        munmap(frames, mapped);
        return;
    }
#endif
    (void)capacity;
    std::free(frames);
}

}  // namespace

CBlockBuffer::CBlockBuffer() = default;

CBlockBuffer::CBlockBuffer(const CBlockBuffer& other)
    : m_frames(other.m_frames), m_capacity(other.m_capacity), m_shares(other.m_shares),
      m_validFirst(other.m_validFirst), m_validEnd(other.m_validEnd), m_resetPos(other.m_resetPos)
{
    if (m_shares)
        ++*m_shares;
}

CBlockBuffer& CBlockBuffer::operator=(const CBlockBuffer& other)
{
    if (this != &other) {
        if (other.m_shares)
            ++*other.m_shares;
        Release();
        m_frames = other.m_frames;
        m_capacity = other.m_capacity;
        m_shares = other.m_shares;
        m_validFirst = other.m_validFirst;
        m_validEnd = other.m_validEnd;
        m_resetPos = other.m_resetPos;
    }
    return *this;
}

CBlockBuffer::~CBlockBuffer()
{
    Release();
}

void CBlockBuffer::Release()
{
    if (m_shares && --*m_shares == 0) {
        FreeFrames(m_frames, m_capacity);
        delete m_shares;
    }
    m_frames = nullptr;
    m_capacity = 0;
    m_shares = nullptr;
}

void CBlockBuffer::Reallocate(int32_t capacity, int32_t newFirst, SFrameRange keep)
{
    float* frames = AllocateFrames(capacity);
    if (!keep.IsEmpty()) {
        // keep lies inside the old valid range and inside [newFirst, newFirst + capacity).
        std::memcpy(frames + 2 * (int64_t(keep.first) - newFirst),
                    m_frames + 2 * (int64_t(keep.first) - m_validFirst),
                    sizeof(float) * 2 * size_t(keep.GetLength()));
    }
    Release();
    m_frames = frames;
    m_capacity = capacity;
    m_shares = new std::atomic<int32_t>(1);
}

int32_t CBlockBuffer::Capacity() const
{
    return m_frames ? m_capacity : kInitialCapacity;
}

SFrameRange CBlockBuffer::Prepare(int type, SFrameRange q)
{
    if (q.end < q.first)
        q.end = q.first;
    const int32_t capacity = Capacity();
    int t = type == 2 ? 1 : type;
    const int32_t limit = t == 0 ? capacity : kMaxRenderFrames;
    if (q.GetLength() > limit)
        t = 1;
    SFrameRange keep = q, render = q;
    if (t == 1 && m_validEnd > m_validFirst && q.first >= m_validFirst && q.end > m_validEnd &&
        int64_t(q.end) - m_validFirst <= limit) {
        keep = {m_validFirst, q.end};
        render = {m_validEnd, q.end};
    }
    // Frames of the old valid range that survive, at the same places.
    SFrameRange survive{0, 0};
    if (!SameRange(keep, render))
        survive = {m_validFirst, m_validEnd};
    if (capacity < keep.GetLength()) {
        Reallocate(std::max(keep.GetLength(), 2 * capacity), keep.first, survive);
    } else if (!m_frames) {
        Reallocate(kInitialCapacity, keep.first, {0, 0});
    } else if (IsShared()) {
        Reallocate(std::max(keep.GetLength() + 128, kInitialCapacity), keep.first, survive);
    }
    m_validFirst = keep.first;
    m_validEnd = keep.end;
    return render;
}

bool CBlockBuffer::Reserve(SFrameRange range)
{
    const int32_t capacity = Capacity();
    if (capacity >= range.GetLength())
        return false;
    const SFrameRange valid{m_validFirst, m_validEnd};
    Reallocate(std::max(range.GetLength(), 2 * capacity), m_validFirst, valid);
    return true;
}

void CBlockBuffer::Truncate(SFrameRange range)
{
    if (!range.IsEmpty() && range.first == m_validFirst && range.end <= m_validEnd) {
        m_validEnd = range.end;
        return;
    }
    Empty();
}

void CBlockBuffer::Empty()
{
    m_validFirst = m_validEnd = m_resetPos;
    // A shared array stays with its other holders; this one gets its own at the next request.
    if (IsShared())
        Release();
}

void CBlockBuffer::EmptyAndShrink()
{
    m_validFirst = m_validEnd = m_resetPos;
    Release();
}

}  // namespace NAudio
