/*
 * Converts frames and amplitudes to pixels and back. The conversions read the channel rectangles,
 * so LayoutChannels has to follow a change of size, scale or channel count, and
 * UpdateFramesPerPixel comes after it because it divides by the width of the first rectangle. Snap
 * alone works from that stored quotient.
 */
#include "src/panel/graph/core/PlotGeometry.h"

#include <cmath>

namespace Plot {

void CPlotGeometry::LayoutChannels()
{
    const int strip = TruncToInt(m_scale * 48.0);
    // With height 500, two channels and scale 1 this is 500 + 20 - 40 - 48 - 60 = 372, so 186
    // pixels each.
    const int64_t free = int64_t(m_height) + kChannelGap - int64_t(kChannelGap) * m_channelCount - strip - kTopMargin;
    int hch = ClampToInt(free / m_channelCount);
    if (hch <= kMinChannelHeight)
        hch = kMinChannelHeight;
    m_channelSize = {m_width, hch};
    m_rectSize = {ClampToInt(int64_t(m_width) + 1), hch + 1};
    for (int i = 0; i < 2; ++i)
        m_rects[size_t(i)] = {0, kTopMargin + i * (hch + kChannelGap), m_rectSize.width, m_rectSize.height};
}

double CPlotGeometry::ViewWidth() const { return std::max(double(int64_t(m_view.last) - m_view.first), 1.0); }

double CPlotGeometry::RectWidth() const { return std::max(double(m_rects[0].width), 1.0); }

void CPlotGeometry::UpdateFramesPerPixel() { m_framesPerPixel = ViewWidth() / RectWidth(); }

int CPlotGeometry::FrameToPixel(int32_t frame) const
{
    const double t = (double(frame) - m_view.first) / ViewWidth() * m_rects[0].width;
    return TruncToInt(double(m_rects[0].x) + std::trunc(t));
}

int32_t CPlotGeometry::PixelToFrame(int x) const
{
    // The halves aim at the pixel's centre and round to the nearest frame. With view 1000 to 2000
    // over 500 pixels, frame 1500 maps to pixel 250, which maps back to 1501.
    return TruncToInt((double(x) - m_rects[0].x + 0.5) / RectWidth() * ViewWidth() + (m_view.first + 0.5));
}

int CPlotGeometry::AmplitudeToPixel(int channel, float value) const
{
    const SRect& r = GetRect(channel);
    double span = double(m_ampMax) - double(m_ampMin);
    if (span == 0.0)
        span = 1e-6;
    // The top of the amplitude range lands on r.y, the bottom r.height below it.
    const double t = ((double(value) - m_ampMin) / span - 1.0) * r.height;
    return TruncToInt(double(r.y) - std::trunc(t));
}

int CPlotGeometry::ChannelAt(int x, int y) const
{
    for (int i = 0; i < m_channelCount; ++i) {
        if (m_rects[size_t(i)].Contains(x, y))
            return i;
    }
    return -1;
}

int CPlotGeometry::Snap(int x) const
{
    if (!(m_framesPerPixel < 1.0))
        return x;
    // At 0.25 frames per pixel, x 9 goes to 8 and x 10 to 12.
    const double frames = std::trunc(double(x) * m_framesPerPixel + 0.5);
    return TruncToInt(frames / m_framesPerPixel);
}

}  // namespace Plot
