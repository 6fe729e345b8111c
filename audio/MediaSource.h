#pragma once
// The samples of one media file as the rendering chain reads them. The default opener
// reads through the media-buffer cache; tests install one over samples in memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "audio/FrameRange.h"

namespace NAudio {

class IMediaSamples {
public:
    virtual ~IMediaSamples() = default;
    // 0 loaded; anything else means the file could not be read (the chain renders silence).
    virtual int GetStatus() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual double GetSampleRate() const = 0;
    virtual int GetBitsPerSample() const = 0;
    // Frames [first, first + count) as stereo pairs (a mono file gives a right channel of
    // 0); frames outside the loaded range read as zeros.
    virtual void ReadStereo(int32_t first, int32_t count, float* out) const = 0;
    // Largest absolute sample among interleaved sample indices [first, end); 2.0 when empty.
    virtual float GetSamplePeak(int64_t first, int64_t end) const = 0;
    // The same samples read from the file as they are asked for, holding none of them; null
    // when these samples do not come from a file. The reader is for one thread.
    virtual std::shared_ptr<IMediaSamples> OpenStream() const { return nullptr; }
    // True when the samples are read from the file as they are asked for, so that a peak
    // costs a pass over the file.
    virtual bool IsStreamed() const { return false; }
};

using TMediaOpener =
    std::function<std::shared_ptr<IMediaSamples>(const wxString& path, SFrameRange range)>;

// Installs the opener (an empty function restores the default); returns the previous one.
TMediaOpener SetMediaOpener(TMediaOpener opener);
std::shared_ptr<IMediaSamples> OpenMediaSamples(const wxString& path, SFrameRange range);
// As OpenMediaSamples, but the default opener loads a buffer of this reader's own, outside
// the process's cache: may be opened and dropped on any thread.
std::shared_ptr<IMediaSamples> OpenPrivateMediaSamples(const wxString& path, SFrameRange range);
// The status a reader of the file would have (0: its samples can be read), from its header
// alone; through the installed opener when there is one. Any thread but the audio thread.
int ProbeMediaStatus(const wxString& path);
// The samples a private buffer of the file over the range would give, read from the file as
// they are asked for and never held (for one pass on one thread). Installed as the opener,
// a single pass through a stroke never loads its whole media. Falls back to a buffer when
// the file cannot be streamed.
std::shared_ptr<IMediaSamples> OpenMediaStream(const wxString& path, SFrameRange range);
// As OpenMediaStream, but through the installed opener when there is one (as
// OpenPrivateMediaSamples): any thread, one reader.
std::shared_ptr<IMediaSamples> OpenPrivateMediaStream(const wxString& path, SFrameRange range);

// Samples held in memory (interleaved), loaded over the whole file.
class CMemoryMediaSamples : public IMediaSamples {
public:
    CMemoryMediaSamples(std::vector<float> samples, int channels, double rate, int bits = 16,
                        int status = 0);
    int GetStatus() const override { return m_status; }
    int GetChannelCount() const override { return m_channels; }
    double GetSampleRate() const override { return m_rate; }
    int GetBitsPerSample() const override { return m_bits; }
    void ReadStereo(int32_t first, int32_t count, float* out) const override;
    float GetSamplePeak(int64_t first, int64_t end) const override;

private:
    std::vector<float> m_samples;
    int m_channels;
    double m_rate;
    int m_bits;
    int m_status;
};

}  // namespace NAudio
