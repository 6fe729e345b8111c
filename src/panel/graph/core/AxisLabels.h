#pragma once
// Where the graph places its time labels and amplitude labels, and the axis controls'
// value conversions. No display; GUI thread or tools.

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "src/panel/graph/core/GraphTypes.h"

namespace Plot {

struct STimeLabel {
    int32_t frame = 0;
    wxString text;
};

struct SAmplitudeLabel {
    float value = 0.0f;
    wxString text;
};

struct STimeLabels {
    double tickSpacing = 0.0;  // frames between labels
    std::vector<STimeLabel> labels;
};

// The labels over the visible range [first, last) at the sample rate.
STimeLabels MakeTimeLabels(double sampleRate, SGraphRange visible);

// The labels over [low, high] for the scale; with labels off one empty label at 0.0.
std::vector<SAmplitudeLabel> MakeAmplitudeLabels(double yScale, float low, float high, bool shown);

// The hidden width slider's value for a visible width; 1 below 20 frames.
int WidthSliderValue(int32_t visibleWidth);

// A scroll-bar arrow moved the native position by one: the first visible frame one
// percent of the width (at least one frame) further, clamped to [0, length].
int32_t ScrollLineTarget(int32_t scrollPos, int32_t position, int32_t visibleWidth, int32_t length);

// The amplitude scale of a slider value, and the slider value of a scale.
double YScaleOfSlider(int value);
int YSliderOfScale(double yScale);

}  // namespace Plot
