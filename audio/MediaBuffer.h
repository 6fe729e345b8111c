#pragma once
// Paged float samples of one audio file, shared through the media-buffer cache.
//
// Page k holds frames [32768 k, 32768 k + 32768), channels interleaved. Entry 0 of the
// page table is a guard and entries without a page point at one shared page of zeros,
// so reads a little before frame 0 and past the loaded end need no bounds checks.
// Buffers hold one or two channels; files with more keep their first two.
//
// Threads: created, extended and released on the GUI thread; the audio thread only
// reads samples. The page table is sized for the whole file when the buffer is made,
// so extending within the file never moves it. The path is held as a number, so the
// buffer owns no string.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "audio/FrameRange.h"
#include "audio/MediaPath.h"

namespace NAudio {

enum EMediaStatus : int {
    kMediaLoaded = 0,
    kMediaNoFileName = 1,
    kMediaMissing = 2,
    kMediaNotAudio = 3,
    kMediaUnreadable = 4,
    kMediaOutOfMemory = 6,
};

class CMediaBuffer {
public:
    static constexpr int32_t kPageFrames = 32768;
    static constexpr int kMaxChannels = 2;

    explicit CMediaBuffer(const wxString& fileName);
    // Fills frames [first, end); returns a status.
    virtual int Load(int32_t first, int32_t end) = 0;
    virtual ~CMediaBuffer();
    CMediaBuffer(const CMediaBuffer&) = delete;
    CMediaBuffer& operator=(const CMediaBuffer&) = delete;

    // Loads what the range adds to the loaded range, which stays one interval.
    int Extend(SFrameRange range);
    // The place of a frame and the frames left in its page (at most frames). A new
    // page is zeroed outside that span, which the caller must fill. None when out of
    // memory.
    float* GetWritePointer(int32_t frame, int32_t frames, int32_t& framesInPage);
    // The page-table entry of a frame's page, growing the table to keep two entries
    // after it.
    float** EnsurePages(int32_t frame);

    void AddRef() { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    // Lowers the count and returns the new count.
    int DropRef() { return m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    int GetRefCount() const { return m_refCount.load(std::memory_order_relaxed); }
    bool IsUnique() const { return GetRefCount() == 1; }

    uint32_t GetNameHash() const { return m_nameHash; }
    // The absolute path; empty without a file name.
    TMediaPathId GetPathId() const { return m_path; }
    const wxString& GetFullPath() const { return GetMediaPathText(m_path); }
    int GetStatus() const { return m_status; }
    int GetChannels() const { return m_channels; }
    uint32_t GetSampleRate() const { return m_sampleRate; }
    int GetBitsPerSample() const { return m_bitsPerSample; }
    SFrameRange GetLoadedRange() const { return {m_loadedFirst, m_loadedEnd}; }
    // Bytes of the loaded range: frames x channels x 4.
    uint64_t GetByteSize() const;

    // Frames before 0 (down to one page) and up to two pages past the loaded end
    // read as 0.
    float GetSample(int32_t frame, int channel) const
    {
        int64_t s = int64_t(frame) * m_channels + channel;
        return m_pages[size_t((s >> m_indexShift) + 1)][s & m_indexMask];
    }

    // The interleaved samples from a frame to the end of its page, and how many frames
    // that is. The frame is 0 or later and inside the page table.
    const float* GetPageSpan(int32_t frame, int32_t& framesInPage) const
    {
        const int32_t inPage = frame % m_pageFrames;
        framesInPage = m_pageFrames - inPage;
        return m_pages[size_t(frame / m_pageFrames) + 1] + size_t(inPage) * size_t(m_channels);
    }

    void SetFormat(int channels, uint32_t sampleRate, int bitsPerSample);
    void SetStatus(int status)
    {
        m_status = status;
        ForgetPeaks();
    }

    // A peak measured earlier over samples [first, end) of the loaded contents, kept until
    // the contents or format change; false when none. `generation` is handed back to
    // KeepPeak, which drops a peak measured across a change.
    bool FindKnownPeak(int64_t first, int64_t end, float& peak, uint64_t& generation) const;
    void KeepPeak(int64_t first, int64_t end, float peak, uint64_t generation) const;

protected:
    std::vector<float*> m_pages;
    int32_t m_loadedFirst = 0;
    int32_t m_loadedEnd = 0;
    int32_t m_pageFrames = kPageFrames;
    int64_t m_indexMask = 0x7FFF;
    int m_indexShift = 15;
    TMediaPathId m_path = kNoMediaPath;
    uint32_t m_nameHash = 0;
    int m_status = kMediaLoaded;
    int m_channels = 0;
    uint32_t m_sampleRate = 0;
    int m_bitsPerSample = 0;
    std::atomic<int> m_refCount{1};

private:
    void ForgetPeaks();

    struct SKnownPeak {
        int64_t first;
        int64_t end;
        float peak;
    };
    mutable std::mutex m_peaksMutex;
    mutable std::vector<SKnownPeak> m_peaks;
    uint64_t m_peaksGeneration = 0;
};

// A file that is not an audio file: reads as silence.
class CSilentBuffer : public CMediaBuffer {
public:
    using CMediaBuffer::CMediaBuffer;
    int Load(int32_t first, int32_t end) override;
};

// An audio file (WAV or AIFF) loaded through CAudioFile.
class CWavFileBuffer : public CMediaBuffer {
public:
    using CMediaBuffer::CMediaBuffer;
    int Load(int32_t first, int32_t end) override;
};

// The absolute form of a media file name; empty stays empty.
wxString AbsoluteMediaPath(const wxString& fileName);

// A new buffer for the file with the range loaded; reference count 1.
CMediaBuffer* CreateMediaBuffer(const wxString& fileName, SFrameRange range);

// Frames decoded from media files since the process started, loaded into media buffers and
// read by streamed readers (tests and benchmarks count the decoding with these). Any thread.
struct SMediaDecodeCounts {
    uint64_t buffered = 0;
    uint64_t streamed = 0;
};
SMediaDecodeCounts GetMediaDecodeCounts();
void CountStreamedMediaFrames(int32_t frames);

}  // namespace NAudio
