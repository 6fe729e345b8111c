/*
 * Decodes audio files into tables of fixed-size float pages and keeps one loaded interval of
 * frames per buffer. CreateMediaBuffer chooses the buffer kind from the extension, takes the
 * file's format, sizes the page table and then calls Extend, which has Load fetch just the frames
 * that widen the interval. The format must be set before the first load, because page size and
 * sample indexing depend on the channel count. Errors are kept as the buffer's status, and
 * measured peaks are dropped when contents or format change.
 */
#include "audio/MediaBuffer.h"

#include <algorithm>
#include <new>

#include <wx/file.h>
#include <wx/filename.h>

#include "import/AudioFile.h"
#include "tumo/NameHash.h"

namespace NAudio {

namespace {

std::atomic<uint64_t> s_bufferedFrames{0};
std::atomic<uint64_t> s_streamedFrames{0};

// Never written: every table entry without a page of its own points here.
float g_zeroPage[CMediaBuffer::kPageFrames * CMediaBuffer::kMaxChannels] = {};

float* ZeroPage()
{
    return g_zeroPage;
}

}  // namespace

wxString AbsoluteMediaPath(const wxString& fileName)
{
    // An empty name returns early because making it absolute would give the current directory, and
    // the constructor could no longer tell that no name was given.
    if (fileName.empty())
        return wxString();
    wxFileName name(fileName);
    name.MakeAbsolute();
    return name.GetFullPath();
}

// The four starting entries are the guard, page 0 and the two entries after it, the same layout
// EnsurePages keeps. The status starts as kMediaLoaded, which here means no error yet, and each
// test below runs only if those before it passed.
CMediaBuffer::CMediaBuffer(const wxString& fileName)
    : m_pages(4, ZeroPage()), m_path(InternMediaPath(AbsoluteMediaPath(fileName)))
{
    const wxString& fullPath = GetFullPath();
    if (fullPath.empty())
        m_status = kMediaNoFileName;
    else if (!wxFileName::FileExists(fullPath))
        m_status = kMediaMissing;
    else if (!wxFile::Access(fullPath, wxFile::read))
        m_status = kMediaUnreadable;
    m_nameHash = Tumo::HashName(wxFileName(fullPath).GetFullName().ToStdWstring());
}

CMediaBuffer::~CMediaBuffer()
{
    for (float* page : m_pages) {
        if (page != ZeroPage())
            delete[] page;
    }
}

void CMediaBuffer::SetFormat(int channels, uint32_t sampleRate, int bitsPerSample)
{
    ForgetPeaks();
    m_channels = channels;
    m_sampleRate = sampleRate;
    m_bitsPerSample = bitsPerSample;
    // A page holds 32768 x channels samples, so shift and mask split a sample number into page and
    // place. Stereo frame 40000, channel 1 is sample 80001: 80001 >> 16 is 1, so table entry 2
    // after the guard, and 80001 & 0xFFFF is 14465.
    m_indexShift = channels == 1 ? 15 : channels == 2 ? 16 : 0;
    m_indexMask = channels == 1 ? 0x7FFF : channels == 2 ? 0xFFFF : 0;
}

bool CMediaBuffer::FindKnownPeak(int64_t first, int64_t end, float& peak, uint64_t& generation) const
{
    std::lock_guard<std::mutex> lock(m_peaksMutex);
    generation = m_peaksGeneration;
    for (const SKnownPeak& known : m_peaks)
        if (known.first == first && known.end == end) {
            peak = known.peak;
            return true;
        }
    return false;
}

void CMediaBuffer::KeepPeak(int64_t first, int64_t end, float peak, uint64_t generation) const
{
    std::lock_guard<std::mutex> lock(m_peaksMutex);
    // Contents changed while it was measured: not kept.
    if (generation != m_peaksGeneration)
        return;
    // A few ranges: the strokes over one file keep asking the same ones.
    if (m_peaks.size() >= 64)
        m_peaks.erase(m_peaks.begin());
    m_peaks.push_back({first, end, peak});
}

void CMediaBuffer::ForgetPeaks()
{
    std::lock_guard<std::mutex> lock(m_peaksMutex);
    m_peaks.clear();
    // A peak being measured now carries the old number, so KeepPeak refuses it instead of putting
    // a stale value into the cleared list.
    ++m_peaksGeneration;
}

// Counts the loaded interval, not the allocated pages: 48000 stereo frames give 48000 x 2 x 4 =
// 384000 bytes, even where a short file filled only part of them.
uint64_t CMediaBuffer::GetByteSize() const
{
    int64_t frames = int64_t(m_loadedEnd) - m_loadedFirst;
    return frames > 0 ? uint64_t(frames) * uint64_t(std::max(m_channels, 0)) * 4u : 0;
}

float** CMediaBuffer::EnsurePages(int32_t frame)
{
    // Frame 40000 is page 1: the table grows to at least 5 entries and entry 2 is returned.
    // Growing can move the table, so an entry pointer from an earlier call must not be kept.
    size_t page = size_t(std::max(frame, 0) / m_pageFrames);
    if (page + 4 > m_pages.size())
        m_pages.resize(page + 4, ZeroPage());
    return &m_pages[page + 1];
}

float* CMediaBuffer::GetWritePointer(int32_t frame, int32_t frames, int32_t& framesInPage)
{
    framesInPage = 0;
    ForgetPeaks();
    if (frame < 0 || m_channels < 1 || m_channels > kMaxChannels)
        return nullptr;
    float** slot = EnsurePages(frame);
    const int32_t inPage = frame % m_pageFrames;
    const int32_t count = std::min(frames, m_pageFrames - inPage);
    const size_t c = size_t(m_channels);
    if (*slot == ZeroPage()) {
        float* page = new (std::nothrow) float[size_t(m_pageFrames) * c];
        if (!page)
            return nullptr;
        // Zero what the caller will not write; the caller fills [frame, frame + count).
        std::fill(page, page + size_t(inPage) * c, 0.0f);
        std::fill(page + size_t(inPage + count) * c, page + size_t(m_pageFrames) * c, 0.0f);
        *slot = page;
    }
    framesInPage = count;
    return *slot + size_t(inPage) * c;
}

// A gap is loaded too: with [1000, 2000) loaded, asking for [5000, 6000) loads [2000, 6000). Once
// the status is an error, further calls return it and load nothing.
int CMediaBuffer::Extend(SFrameRange range)
{
    if (m_status != kMediaLoaded)
        return m_status;
    ForgetPeaks();
    range.first = std::max(range.first, 0);
    range.end = std::max(range.end, range.first);
    if (range.end > 0)
        EnsurePages(range.end - 1);
    int result = kMediaLoaded;
    if (m_loadedEnd <= m_loadedFirst) {
        result = Load(range.first, range.end);
        if (result == kMediaLoaded) {
            m_loadedFirst = range.first;
            m_loadedEnd = range.end;
        }
    } else {
        if (range.first < m_loadedFirst) {
            result = Load(range.first, m_loadedFirst);
            if (result == kMediaLoaded)
                m_loadedFirst = range.first;
        }
        if (range.end > m_loadedEnd) {
            result = Load(m_loadedEnd, range.end);
            if (result == kMediaLoaded)
                m_loadedEnd = range.end;
        }
    }
    m_status = result;
    // Peaks are clipped to the loaded range, so one measured after the last write but before the
    // range changed would cover too little; this drops it.
    ForgetPeaks();
    return result;
}

int CSilentBuffer::Load(int32_t first, int32_t end)
{
    if (end > 0)
        EnsurePages(end - 1);
    return kMediaLoaded;
}

int CWavFileBuffer::Load(int32_t first, int32_t end)
{
    CAudioFile file(GetFullPath());
    if (!file.IsOk())
        return kMediaUnreadable;
    const int fileChannels = file.GetChannels();
    // The file may have changed since the buffer took its format: never write more
    // channels than the pages hold.
    if (std::min(fileChannels, kMaxChannels) != m_channels)
        return kMediaUnreadable;
    std::vector<uint8_t> mask;
    if (fileChannels > kMaxChannels) {
        mask.assign(size_t(fileChannels), 0);
        mask[0] = mask[1] = 1;
    }
    file.SeekFrame(first);
    int32_t frame = first;
    // [30000, 70000) is read as 2768, 32768 and 4464 frames, one piece per page.
    while (frame < end) {
        int32_t n = 0;
        float* place = GetWritePointer(frame, end - frame, n);
        if (!place)
            return kMediaOutOfMemory;
        int32_t got = mask.empty() ? file.ReadFloat(place, n) : file.ReadFloatChannels(place, n, mask.data());
        if (got > 0)
            s_bufferedFrames.fetch_add(uint64_t(got), std::memory_order_relaxed);
        frame += n;
        // Frames a short file does not deliver stay zero.
        if (got < n) {
            std::fill(place + size_t(std::max(got, 0)) * size_t(m_channels), place + size_t(n) * size_t(m_channels),
                      0.0f);
            // Later frames get no page here and go on reading the zero page; the load still
            // succeeds, so the range counts as loaded.
            break;
        }
    }
    return kMediaLoaded;
}

SMediaDecodeCounts GetMediaDecodeCounts()
{
    SMediaDecodeCounts counts;
    counts.buffered = s_bufferedFrames.load(std::memory_order_relaxed);
    counts.streamed = s_streamedFrames.load(std::memory_order_relaxed);
    return counts;
}

void CountStreamedMediaFrames(int32_t frames)
{
    if (frames > 0)
        s_streamedFrames.fetch_add(uint64_t(frames), std::memory_order_relaxed);
}

CMediaBuffer* CreateMediaBuffer(const wxString& fileName, SFrameRange range)
{
    if (!IsSupportedAudioExtension(wxFileName(fileName).GetExt())) {
        auto* silent = new CSilentBuffer(fileName);
        silent->SetStatus(kMediaNotAudio);
        return silent;
    }
    auto* buffer = new CWavFileBuffer(fileName);
    if (buffer->GetStatus() == kMediaLoaded) {
        CAudioFile file(buffer->GetFullPath());
        if (file.IsOk() && file.GetChannels() >= 1) {
            buffer->SetFormat(std::min(file.GetChannels(), CMediaBuffer::kMaxChannels), file.GetSampleRate(),
                              file.GetBitsPerSample());
            // Size the page table for the whole file once, so later loads within the
            // file never move it under a reader.
            if (file.GetFrameCount() > 0)
                buffer->EnsurePages(file.GetFrameCount() - 1);
        } else {
            buffer->SetStatus(kMediaUnreadable);
        }
    }
    // An empty range loads nothing: the file was just read for its format, so it is not
    // opened a second time.
    if (buffer->GetStatus() == kMediaLoaded && range.end > std::max(range.first, 0))
        buffer->Extend(range);
    return buffer;
}

}  // namespace NAudio
