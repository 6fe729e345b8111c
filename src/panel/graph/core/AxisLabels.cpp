/*
 * Computes the graph's axis labels and converts between slider or scroll values and view values.
 * Both label makers try a list of steps from coarse to fine, take the first that the visible span
 * is wide enough for, and then walk multiples of it across the range. The functions share only
 * constant tables, so calls can come in any order.
 */
#include "src/panel/graph/core/AxisLabels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Plot {

namespace {

enum class ETimeFormat { kMinutes, kSeconds, kTenthSeconds, kMillis, kTenthMillis, kFrames };

struct STimeStep {
    double seconds;
    ETimeFormat format;
};

// Must stay sorted from the longest step down, since the first one that fits is taken.
constexpr std::array<STimeStep, 20> kTimeSteps{{
    {300, ETimeFormat::kMinutes},       {120, ETimeFormat::kMinutes},     {60, ETimeFormat::kMinutes},
    {30, ETimeFormat::kSeconds},        {20, ETimeFormat::kSeconds},      {10, ETimeFormat::kSeconds},
    {5, ETimeFormat::kSeconds},         {2, ETimeFormat::kSeconds},       {1, ETimeFormat::kSeconds},
    {0.5, ETimeFormat::kTenthSeconds},  {0.2, ETimeFormat::kMillis},      {0.1, ETimeFormat::kMillis},
    {0.05, ETimeFormat::kMillis},       {0.02, ETimeFormat::kMillis},     {0.01, ETimeFormat::kMillis},
    {0.005, ETimeFormat::kMillis},      {0.002, ETimeFormat::kMillis},    {0.001, ETimeFormat::kMillis},
    {0.0005, ETimeFormat::kTenthMillis}, {0.0002, ETimeFormat::kTenthMillis},
}};

constexpr std::array<double, 5> kFrameSteps{20, 10, 5, 2, 1};
constexpr std::array<double, 8> kAmplitudeSteps{0.2, 0.1, 0.05, 0.02, 0.01, 0.005, 0.002, 0.001};

int32_t RoundHalfAway(double v) { return TruncToInt(std::round(v)); }

wxString TimeText(ETimeFormat format, int32_t frame, double rate)
{
    switch (format) {
    case ETimeFormat::kMinutes:
        return wxString::Format("%d min", RoundHalfAway(frame / rate) / 60);
    case ETimeFormat::kSeconds:
        return wxString::Format("%d s", RoundHalfAway(frame / rate));
    case ETimeFormat::kTenthSeconds:
        return wxString::Format("%.1f s", frame / rate);
    case ETimeFormat::kMillis:
        return wxString::Format("%d ms", RoundHalfAway(frame * 1000.0 / rate));
    case ETimeFormat::kTenthMillis:
        return wxString::Format("%.1f ms", frame * 1000.0 / rate);
    case ETimeFormat::kFrames:
        break;
    }
    return wxString::Format("%d smp", frame);
}

}  // namespace

STimeLabels MakeTimeLabels(double sampleRate, SGraphRange visible)
{
    STimeLabels out;
    // Written as a negation so that a NaN rate is turned away along with zero and negative ones.
    if (!(sampleRate > 0.0))
        return out;
    const double width = double(int64_t(visible.last) - visible.first);
    ETimeFormat format = ETimeFormat::kFrames;
    for (const STimeStep& step : kTimeSteps) {
        // A step fits when the view is wider than five of them. At a rate of 44100 and a width of
        // 441000 frames, 2 s needs more than 441000 and just fails, so 1 s is taken.
        if (width > 5.0 * (sampleRate * step.seconds)) {
            out.tickSpacing = sampleRate * step.seconds;
            format = step.format;
            break;
        }
    }
    if (out.tickSpacing == 0.0) {
        out.tickSpacing = 1.0;
        for (double frames : kFrameSteps) {
            if (width > 5.0 * frames) {
                out.tickSpacing = frames;
                break;
            }
        }
    }
    // The first tick lies after the left edge for a non-negative start: with spacing 44100, a
    // start of 50000 gives 88200, and a start of 0 gives 44100. A negative start needs no extra
    // step, as truncation already moves towards zero: -50000 gives -44100.
    const double k = std::trunc(visible.first / out.tickSpacing) + (visible.first < 0 ? 0.0 : 1.0);
    for (double v = k * out.tickSpacing; v < visible.last; v += out.tickSpacing) {
        const int32_t f = RoundHalfAway(v);
        out.labels.push_back({f, TimeText(format, f, sampleRate)});
    }
    return out;
}

// With yScale 1 and a range of -1 to 1 the step is 0.2 and the labels run from -1.0 to 0.8, the
// upper end being left out. When not shown, one blank label at 0 remains.
std::vector<SAmplitudeLabel> MakeAmplitudeLabels(double yScale, float low, float high, bool shown)
{
    std::vector<SAmplitudeLabel> out;
    if (!shown) {
        out.push_back({0.0f, wxString()});
        return out;
    }
    double step = kAmplitudeSteps.back();
    for (double s : kAmplitudeSteps) {
        if (yScale > 4.0 * s) {
            step = s;
            break;
        }
    }
    // Each value from its index, so rounding does not pile up into "-0.0" at the middle.
    const double k0 = std::trunc(double(low) / step);
    if (!std::isfinite(k0) || !std::isfinite(double(high)))
        return out;
    for (int64_t i = 0;; ++i) {
        const double v = (k0 + double(i)) * step;
        // The index limit ends the loop even for a huge range.
        if (!(double(high) > v) || i > 100000)
            break;
        const double shownValue = std::fabs(v) < step / 2 ? 0.0 : v;
        out.push_back({float(v), wxString::Format("%.1f", shownValue)});
    }
    return out;
}

int WidthSliderValue(int32_t visibleWidth)
{
    if (visibleWidth < 20)
        return 1;
    // A cube root gives narrow views more of the slider's travel: a width of 20 gives 1, and 1000
    // gives 10.
    return TruncToInt(std::pow(double(visibleWidth) - 20.0, 0.333333333)) + 1;
}

// Enlarges the bar's movement to a hundredth of the view, at least one frame. With a view of 1000,
// moving from 500 to 501 gives 510. The 64-bit arithmetic keeps the product from overflowing
// before the clamp to 0 and length.
int32_t ScrollLineTarget(int32_t scrollPos, int32_t position, int32_t visibleWidth, int32_t length)
{
    const int64_t step = std::max<int64_t>(int64_t(std::trunc(visibleWidth / 100.0)), 1);
    int64_t p = int64_t(scrollPos) + (int64_t(position) - scrollPos) * step;
    p = std::clamp<int64_t>(p, 0, std::max<int64_t>(length, 0));
    return int32_t(p);
}

// Slider value 0 still gives a scale of 0.01, and 100 gives 2.2.
double YScaleOfSlider(int value) { return value * 0.0219 + 0.01; }

int YSliderOfScale(double yScale) { return TruncToInt((yScale - 0.01) / 0.0219); }

}  // namespace Plot
