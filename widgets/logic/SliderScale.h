#pragma once
// The arithmetic of the level slider and the volume button, without a window: value and
// pixel position on the slider's track, and the wheel steps of both.
#include <optional>

namespace Widgets {

struct SSliderScale {
    int m_margin = 5;        // the track's inset at each end, pixels
    int m_width = 150;       // client width of the last paint
    int m_maximum = 100;     // 0 or less: the value stays 0

    // Left of the margin: 0; at or past width − margin: the maximum; else rounded.
    int PositionToValue(int x) const;
    // margin + the value's share of the track, rounded (single precision).
    int ValueToPosition(int value) const;
    // Left edge of a thumb of thumbWidth pixels centred on the value.
    int ThumbX(int value, int thumbWidth) const;
    int Clamp(int value) const;
    // The value after a wheel turn: ± whole notches. A delta of 0 or less is no turn.
    std::optional<int> Wheel(int value, int rotation, int delta) const;
};

struct SVolumeSteps {
    static constexpr int kUnmuted = 80;
    static constexpr int kStep = 5;

    // What a click asks for: 80 from mute, else mute.
    static int ClickAnswer(int volume) { return volume == 0 ? kUnmuted : 0; }
    // ± 5 per notch within 0..100; a delta of 0 or less is no turn.
    static std::optional<int> Wheel(int volume, int rotation, int delta);
};

}  // namespace Widgets
