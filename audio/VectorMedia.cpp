#include "audio/VectorMedia.h"

#include <algorithm>
#include <cmath>

#include "audio/MediaBuffer.h"

namespace NAudio {

CVectorMedia::CVectorMedia(const wxString& path) : CVectorBase(2, "CMediaVector"), m_path(InternMediaPath(path)) {}

CVectorMedia::CVectorMedia(const wxString& path, SFrameRange loaded) : CVectorMedia(path)
{
    m_private = true;
    m_privateRange = loaded;
}

SFrameRange CVectorMedia::AskedRange(const SUpdate& update)
{
    const int32_t first = std::max(FrameNumber(update.Stroke(kStrokeBegin)), 0);
    return {first, std::max(FrameNumber(update.Stroke(kStrokeEnd)), first)};
}

int CVectorMedia::UpdateFromProject(const SUpdate& update)
{
    if (m_media)
        return 0;
    const SFrameRange range{FrameNumber(update.Stroke(kStrokeBegin)), FrameNumber(update.Stroke(kStrokeEnd))};
    const wxString& path = GetMediaPathText(m_path);
    m_media = m_private ? OpenPrivateMediaSamples(path, m_privateRange) : OpenMediaSamples(path, range);
    if (m_media->GetStatus() != 0)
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
    if (!media)
        return 2.0f;
    return media->GetSamplePeak(int64_t(std::floor(c * a + 0.5)), int64_t(std::floor(c * b + 0.5)));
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
