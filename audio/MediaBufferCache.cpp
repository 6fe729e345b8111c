/*
 * Shares listed buffers among their readers by counting references: the list holds one, and each
 * Get hands out another for Release to take back. Get searches the list, extends or creates the
 * buffer and, for a new one, unlists the oldest until the byte total fits. The total must match
 * the listed buffers' sizes, so a size is taken off before a change and added after.
 */
#include "audio/MediaBufferCache.h"

#include "kivo/app/Services.h"

namespace NAudio {

namespace {

void DropOne(CMediaBuffer* buffer)
{
    if (buffer->DropRef() == 0)
        delete buffer;
}

}  // namespace

CMediaBufferCache::~CMediaBufferCache()
{
    Clear();
}

bool CMediaBufferCache::Contains(const CMediaBuffer* buffer) const
{
    for (const CMediaBuffer* b : m_buffers) {
        if (b == buffer)
            return true;
    }
    return false;
}

void CMediaBufferCache::Unlist(size_t index)
{
    CMediaBuffer* buffer = m_buffers[index];
    m_totalBytes -= buffer->GetByteSize();
    m_buffers.erase(m_buffers.begin() + long(index));
    DropOne(buffer);
}

CMediaBuffer* CMediaBufferCache::Get(const wxString& fileName, SFrameRange range)
{
    const TMediaPathId path = InternMediaPath(AbsoluteMediaPath(fileName));
    for (size_t i = m_buffers.size(); i-- > 0;) {
        CMediaBuffer* b = m_buffers[i];
        if (b->GetPathId() != path)
            continue;
        SFrameRange loaded = b->GetLoadedRange();
        if (range.first < loaded.first || range.end > loaded.end) {
            m_totalBytes -= b->GetByteSize();
            b->Extend(range);
            m_totalBytes += b->GetByteSize();
        }
        b->AddRef();
        return b;
    }

    CMediaBuffer* b = CreateMediaBuffer(fileName, range);
    m_totalBytes += b->GetByteSize();
    // The new buffer is counted but not yet listed, so it cannot be dropped here; one larger than
    // the limit empties the list and is kept all the same.
    while (m_totalBytes > m_byteLimit && !m_buffers.empty())
        Unlist(0);
    m_buffers.push_back(b);
    // The creation reference becomes the list's; this one is the caller's.
    b->AddRef();
    return b;
}

void CMediaBufferCache::Release(CMediaBuffer* buffer)
{
    if (!buffer)
        return;
    int left = buffer->DropRef();
    if (left == 0) {
        delete buffer;
        return;
    }
    // The only reference left is the list's own: nobody reads the file any more.
    if (left == 1) {
        // A count of 1 can also be the last reader of a buffer already unlisted; then nothing
        // matches and it lives until that reader's release.
        for (size_t i = 0; i < m_buffers.size(); ++i) {
            if (m_buffers[i] == buffer) {
                Unlist(i);
                return;
            }
        }
    }
}

void CMediaBufferCache::Clear()
{
    std::vector<CMediaBuffer*> buffers;
    buffers.swap(m_buffers);
    m_totalBytes = 0;
    for (CMediaBuffer* b : buffers)
        DropOne(b);
}

CMediaBufferCache& GetMediaBufferCache()
{
    static CMediaBufferCache standIn;
    return Kivo::TService<CMediaBufferCache>::GetOr(standIn);
}

CMediaBuffer* GetMediaBuffer(const wxString& fileName, SFrameRange range)
{
    return GetMediaBufferCache().Get(fileName, range);
}

void ReleaseMediaBuffer(CMediaBuffer* buffer)
{
    GetMediaBufferCache().Release(buffer);
}

void ClearMediaBuffers()
{
    GetMediaBufferCache().Clear();
}

}  // namespace NAudio
