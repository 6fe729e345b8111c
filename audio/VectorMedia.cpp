/*
 * Serves a stretch of a media file as stereo float frames and can let go of the file between uses.
 * UpdateFromProject does the first opening and keeps the range, status and format it finds; after
 * that Render and the peak methods reach the samples through Media(), which opens a released file
 * again. A const call may therefore read a file and change the status, which is why those fields
 * are mutable. HasMedia answers from m_status while m_media is null, so the two must be kept in
 * step.
 */
#include "audio/VectorMedia.h"

#include <algorithm>
#include <cmath>

#include "audio/MediaBuffer.h"

namespace NAudio {

CVectorMedia::CVectorMedia(const wxString& path) : CVectorBase(2, "CMediaVector"), m_path(InternMediaPath(path)) {}

// Nothing is opened here: these fields only steer Open(), which runs first in UpdateFromProject.
CVectorMedia::CVectorMedia(const wxString& path, SFrameRange loaded, bool streamed) : CVectorMedia(path)
{
    m_private = true;
    m_streamed = streamed;
    m_privateRange = loaded;
}

CVectorMedia::CVectorMedia(const CVectorMedia& o)
    : CVectorBase(o), m_path(o.m_path), m_media(o.m_media), m_range(o.m_range), m_status(o.m_status),
      m_rate(o.m_rate), m_bits(o.m_bits), m_released(o.m_released), m_channels(o.m_channels), m_peak(o.m_peak),
      m_peakPending(o.m_peakPending), m_peakRange(o.m_peakRange), m_private(o.m_private),
      m_streamed(o.m_streamed), m_privateRange(o.m_privateRange)
{
    // The released flag was copied too, so this opens the media for the copy alone and the other
    // vector stays released. A media still held is simply shared through the pointer.
    if (m_released)
        Reopen();
}

SFrameRange CVectorMedia::AskedRange(const SUpdate& update)
{
    const int32_t first = std::max(FrameNumber(update.Stroke(kStrokeBegin)), 0);
    return {first, std::max(FrameNumber(update.Stroke(kStrokeEnd)), first)};
}

std::shared_ptr<IMediaSamples> CVectorMedia::Open() const
{
    const wxString& path = GetMediaPathText(m_path);
    if (!m_private)
        return OpenMediaSamples(path, m_range);
    return m_streamed ? OpenPrivateMediaStream(path, m_privateRange) : OpenPrivateMediaSamples(path, m_privateRange);
}

int CVectorMedia::UpdateFromProject(const SUpdate& update)
{
    // Only the first update opens the media. Later ones return 0 whatever became of the markers,
    // and also after a failed opening.
    if (m_status != -1)
        return 0;
    const SFrameRange range{FrameNumber(update.Stroke(kStrokeBegin)), FrameNumber(update.Stroke(kStrokeEnd))};
    m_range = range;
    m_media = Open();
    m_status = m_media->GetStatus();
    m_rate = m_media->GetSampleRate();
    m_bits = m_media->GetBitsPerSample();
    if (m_status != 0)
        return 1;
    m_channels = m_media->GetChannelCount();
    m_peakPending = m_media->IsStreamed();
    m_peakRange = range;
    if (!m_peakPending)
        m_peak = GetSourcePeak(range.first, range.end);
    m_main.SetResetPosition(range.first);
    return 1;
}

bool CVectorMedia::Reserve(SFrameRange range)
{
    // A single pass's window holds only what was asked last: nothing to reserve.
    if (m_windowOnly)
        return false;
    return m_main.Reserve({range.first, range.end + 128});
}

void CVectorMedia::Render(SFrameRange range)
{
    if (m_main.Contains(range))
        return;
    const SFrameRange r = m_main.Prepare(m_type, range);
    if (r.IsEmpty())
        return;
    float* out = m_main.Frame(r.first);
    // Without a media the prepared frames are filled with silence, two floats a frame, so the next
    // vector still gets defined input.
    if (const IMediaSamples* media = Media())
        media->ReadStereo(r.first, r.GetLength(), out);
    else
        std::fill(out, out + 2 * size_t(r.GetLength()), 0.0f);
}

float CVectorMedia::GetPeak() const
{
    if (m_peakPending) {
        m_peakPending = false;
        m_peak = GetSourcePeak(m_peakRange.first, m_peakRange.end);
    }
    return m_peak;
}

float CVectorMedia::GetSourcePeak(double a, double b) const
{
    if (!HasMedia())
        return 2.0f;
    const double c = m_channels;
    const IMediaSamples* media = Media();
    // HasMedia may have answered from the stored status of a released media, and Media() may just
    // have failed to open it again, so the result is tested once more.
    if (!media || media->GetStatus() != 0)
        return 2.0f;
    // Frame positions become indexes of single samples, rounded to the nearest: 10.25 with two
    // channels gives 20.5, so sample 21.
    return media->GetSamplePeak(int64_t(std::floor(c * a + 0.5)), int64_t(std::floor(c * b + 0.5)));
}

const IMediaSamples* CVectorMedia::Media() const
{
    if (m_released)
        Reopen();
    return m_media.get();
}

void CVectorMedia::Reopen() const
{
    // Cleared before the attempt, so that a file that fails to open is not tried again at each
    // request for samples.
    m_released = false;
    std::shared_ptr<IMediaSamples> media = Open();
    const int status = media->GetStatus();
    if (status != 0) {
        m_status = status;
        m_media = std::move(media);
        return;
    }
    // The file changed its format since the first opening: the chain's time axis and
    // markers were set for the old one, so it is taken as unreadable.
    if (media->GetChannelCount() != m_channels || media->GetSampleRate() != m_rate ||
        media->GetBitsPerSample() != m_bits) {
        // m_media stays null, so HasMedia now answers false from this status and Render writes
        // silence.
        m_status = kMediaUnreadable;
        return;
    }
    m_media = std::move(media);
}

void CVectorMedia::ReleaseMedia()
{
    if (!m_media || m_media->GetStatus() != 0 || m_media->IsStreamed())
        return;
    m_media.reset();
    m_released = true;
}

bool CVectorMedia::StreamMedia()
{
    const IMediaSamples* media = Media();
    if (!media || media->GetStatus() != 0)
        return false;
    std::shared_ptr<IMediaSamples> stream = media->OpenStream();
    if (!stream)
        return false;
    m_media = std::move(stream);
    return true;
}

}  // namespace NAudio
