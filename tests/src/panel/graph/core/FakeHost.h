#pragma once
// A plot host with a linear mapping: pixel = (frame - first) / framesPerPixel.
#include <cmath>

#include "src/panel/graph/core/PlotHost.h"
#include "src/panel/graph/core/TextMeasure.h"

namespace VaskTest {

class CFakeHost : public Plot::IHost {
public:
    CFakeHost(int32_t first, int32_t last, double framesPerPixel = 1.0)
        : m_range{first, last}, m_fpp(framesPerPixel)
    {
    }
    int FrameToPixel(int32_t frame) const override { return int(std::floor((frame - m_range.first) / m_fpp)); }
    int32_t PixelToFrame(int x) const override { return m_range.first + int32_t(std::lround(x * m_fpp)); }
    int AmplitudeToPixel(int row, float value) const override { return row * 100 + 50 - int(value * 50); }
    SGraphRange GetVisibleRange() const override { return m_range; }

    SGraphRange m_range;
    double m_fpp;
};

// Texts measure 10 pixels per character and a fixed height.
class CFakeMeasure : public Plot::ITextMeasure {
public:
    explicit CFakeMeasure(int height = 13) : m_height(height) {}
    Plot::SSize Measure(const wxString& text, int) const override { return {int(text.length()) * 10, m_height}; }
    int m_height;
};

}  // namespace VaskTest
