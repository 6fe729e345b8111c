#pragma once
// The process-wide cache that lets every reader of one audio file share one media
// buffer while any of them exists. Buffers are found by full path (compared as the
// path's number). The bytes of the listed buffers are bounded; the oldest
// are dropped from the list first (readers keep theirs).
//
// GUI thread only.

#include <cstdint>
#include <vector>

#include "audio/MediaBuffer.h"

namespace NAudio {

class CMediaBufferCache {
public:
    static constexpr uint64_t kDefaultByteLimit = uint64_t(1) << 31;

    CMediaBufferCache() = default;
    ~CMediaBufferCache();
    CMediaBufferCache(const CMediaBufferCache&) = delete;
    CMediaBufferCache& operator=(const CMediaBufferCache&) = delete;

    // The buffer of the file with at least the range loaded; the caller owns one
    // reference and gives it back with Release.
    CMediaBuffer* Get(const wxString& fileName, SFrameRange range);
    void Release(CMediaBuffer* buffer);
    // Drops the cache's own references; buffers held by readers live on, unlisted.
    void Clear();

    uint64_t GetTotalBytes() const { return m_totalBytes; }
    size_t GetCount() const { return m_buffers.size(); }
    bool Contains(const CMediaBuffer* buffer) const;
    void SetByteLimit(uint64_t bytes) { m_byteLimit = bytes; }

private:
    void Unlist(size_t index);

    std::vector<CMediaBuffer*> m_buffers;  // oldest first; one reference each
    uint64_t m_totalBytes = 0;
    uint64_t m_byteLimit = kDefaultByteLimit;
};

// The installed cache (a service of the registry, kivo/app/Services.h), or a shared one
// made on first use while none is installed.
CMediaBufferCache& GetMediaBufferCache();

CMediaBuffer* GetMediaBuffer(const wxString& fileName, SFrameRange range);
void ReleaseMediaBuffer(CMediaBuffer* buffer);
void ClearMediaBuffers();

}  // namespace NAudio
