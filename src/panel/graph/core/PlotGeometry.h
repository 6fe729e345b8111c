#pragma once
// The plot's mapping between frames, amplitudes and pixels, and its channel rectangles.
// Widths used as divisors are at least one frame and one pixel; every conversion to an
// integer saturates. GUI thread only.

#include <array>
#include <cstdint>

#include "src/panel/graph/core/GraphTypes.h"

namespace Plot {

class CPlotGeometry {
public:
    static constexpr int kTopMargin = 60;
    static constexpr int kChannelGap = 20;
    static constexpr int kMinChannelHeight = 24;

    // Client size in pixels, and the GUI scale the bottom strip is measured in.
    void SetClientSize(int width, int height)
    {
        m_width = width;
        m_height = height;
    }
    void SetScale(double scale) { m_scale = scale; }
    void SetChannelCount(int count) { m_channelCount = count == 2 ? 2 : 1; }
    void SetView(SGraphRange view) { m_view = view; }
    void SetAmplitudeRange(float low, float high)
    {
        m_ampMin = low;
        m_ampMax = high;
    }

    // Both channel rectangles from the client size, the channel count and the scale.
    void LayoutChannels();
    // (viewEnd - viewStart) / rect0.width, over at least one frame and one pixel.
    void UpdateFramesPerPixel();

    int FrameToPixel(int32_t frame) const;
    int32_t PixelToFrame(int x) const;
    int AmplitudeToPixel(int channel, float value) const;
    // The first channel rectangle in use that holds the point, else -1.
    int ChannelAt(int x, int y) const;
    // x snapped to the nearest whole frame when a frame is wider than a pixel.
    int Snap(int x) const;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    double GetScale() const { return m_scale; }
    int GetChannelCount() const { return m_channelCount; }
    const SRect& GetRect(int i) const { return m_rects[size_t(i == 1 ? 1 : 0)]; }
    SSize GetChannelSize() const { return m_channelSize; }
    SSize GetRectSize() const { return m_rectSize; }
    SGraphRange GetView() const { return m_view; }
    float GetAmpMin() const { return m_ampMin; }
    float GetAmpMax() const { return m_ampMax; }
    double GetFramesPerPixel() const { return m_framesPerPixel; }

private:
    double ViewWidth() const;
    double RectWidth() const;

    int m_width = 10;
    int m_height = 10;
    double m_scale = 1.0;
    int m_channelCount = 1;
    SSize m_channelSize;
    SSize m_rectSize;
    std::array<SRect, 2> m_rects{};
    SGraphRange m_view;
    float m_ampMin = -1.0f;
    float m_ampMax = 1.0f;
    double m_framesPerPixel = 10.0;
};

}  // namespace Plot
