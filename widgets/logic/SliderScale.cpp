#include "widgets/logic/SliderScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Widgets {

int SSliderScale::Clamp(int value) const { return m_maximum <= 0 ? 0 : std::clamp(value, 0, m_maximum); }

int SSliderScale::PositionToValue(int x) const
{
    if (m_maximum <= 0 || x < m_margin)
        return 0;
    if (x >= m_width - m_margin)
        return m_maximum;
    const double value = static_cast<double>(x - m_margin) * m_maximum / (m_width - 2 * m_margin);
    return Clamp(static_cast<int>(std::lround(value)));
}

int SSliderScale::ValueToPosition(int value) const
{
    if (m_maximum <= 0)
        return m_margin;
    const float track = static_cast<float>(m_width - 2 * m_margin);
    return m_margin + static_cast<int>(track * static_cast<float>(value) / static_cast<float>(m_maximum) + 0.5f);
}

int SSliderScale::ThumbX(int value, int thumbWidth) const
{
    if (m_maximum <= 0)
        return m_margin - thumbWidth / 2;
    const float track = static_cast<float>(m_width - 2 * m_margin);
    const float share = static_cast<float>(value) / static_cast<float>(m_maximum);
    return m_margin + static_cast<int>(share * track + 0.5f) - thumbWidth / 2;
}

std::optional<int> SSliderScale::Wheel(int value, int rotation, int delta) const
{
    if (delta <= 0)
        return std::nullopt;
    const int notches = std::abs(rotation) / delta;
    return Clamp(rotation > 0 ? value + notches : value - notches);
}

std::optional<int> SVolumeSteps::Wheel(int volume, int rotation, int delta)
{
    if (delta <= 0)
        return std::nullopt;
    const int notches = std::abs(rotation / delta);
    return std::clamp(rotation > 0 ? volume + kStep * notches : volume - kStep * notches, 0, 100);
}

}  // namespace Widgets
