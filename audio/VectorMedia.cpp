#include "audio/VectorMedia.h"

#include <algorithm>
#include <cmath>

namespace NAudio {

CVectorMedia::CVectorMedia(const wxString& path) : CVectorBase(2, "CMediaVector"), m_path(InternMediaPath(path)) {}

int CVectorMedia::UpdateFromProject(const SUpdate& update)
{
    if (m_media)
        return 0;
    const SFrameRange range{FrameNumber(update.Stroke(kStrokeBegin)), FrameNumber(update.Stroke(kStrokeEnd))};
    m_media = OpenMediaSamples(GetMediaPathText(m_path), range);
    if (m_media->GetStatus() != 0)
        return 1;
    m_channels = m_media->GetChannelCount();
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
    if (m_media)
        m_media->ReadStereo(r.first, r.GetLength(), out);
    else
        std::fill(out, out + 2 * size_t(r.GetLength()), 0.0f);
}

float CVectorMedia::GetSourcePeak(double a, double b) const
{
    if (!HasMedia())
        return 2.0f;
    const double c = m_channels;
    return m_media->GetSamplePeak(int64_t(std::floor(c * a + 0.5)), int64_t(std::floor(c * b + 0.5)));
}

}  // namespace NAudio
