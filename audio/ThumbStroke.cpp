/*
 * Lets a waveform drawing walk over a shared stroke column by column: Seek sets the start, and
 * each ReadBlock answers one column from the overview and moves on.
 */
#include "audio/ThumbStroke.h"

#include <cmath>

namespace NAudio {

// The first frame and the settings must be in place before Build, which reads both the frame of
// interest and the rendered stroke.
CAThumbStroke::CAThumbStroke(std::shared_ptr<CAStroke> stroke, const SRenderSettings& settings,
                             double x)
    : m_stroke(std::move(stroke))
{
    m_firstFrame = m_stroke->ToFrame(x);
    m_stroke->SetRenderSettings(settings);  // does nothing when they are the same
    m_stroke->SetReadPosition(m_firstFrame);
    Build();
    SetAlwaysOverview();
}

uint32_t CAThumbStroke::Seek(int selector, int32_t frame)
{
    const uint32_t mask = m_stroke->Seek(selector, frame);
    m_readPos = frame;
    m_fraction = 0.0f;
    return mask;
}

int CAThumbStroke::ReadDirect(SFrameRange range, float* mins, float* maxs)
{
    const int r = m_stroke->ReadRange(range, mins, maxs);
    m_readPos = m_stroke->GetReadPosition();
    return r;
}

int CAThumbStroke::ReadBlock(double step, float* mins, float* maxs)
{
    // The fraction carries over so that columns do not drift: a step of 2.5 reads 2, 3, 2, 3
    // frames.
    m_fraction += float(step);
    const float n = std::floor(m_fraction);
    SFrameRange range{m_readPos, int32_t(m_readPos + n)};
    m_fraction -= n;
    const int32_t e = GetEndFrame();
    // A column that starts at or past the play end is blank.
    const bool past = range.first >= e;
    if (range.first >= e - 1)
        range.first = e - 1;
    if (range.end >= e)
        range.end = e;
    m_readPos = range.end;
    if (!past && !range.IsEmpty() && range.first >= 0 && range.end <= e)
        return CAThumbBase::ReadRange(range, mins, maxs);
    mins[0] = maxs[0] = 0.0f;
    return 0;
}

}  // namespace NAudio
