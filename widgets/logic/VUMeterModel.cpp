/*
 * Turns a stream of level records into bar and peak-mark positions, and maps between dB and
 * pixels. Records queue up until a tick, which folds them into one bar level per channel, empties
 * the queue and then moves the peak marks against the new bars. The scale functions are static and
 * share no state with that path; drawing positions and threshold drags both rest on the same
 * segment constants, so the two directions agree.
 */
#include "widgets/logic/VUMeterModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Widgets {

namespace {
// The scale's break points and the share of the height of each segment.
constexpr float kLimit60 = 60.0f;
constexpr float kLimit48 = 48.0f;
constexpr float kLimit12 = 12.0f;
constexpr float kShareLow = 0.1f;
constexpr float kShareMid = 0.4f;
constexpr float kShareTop = 0.5f;
}  // namespace

// The channel count survives a reset; history, silence counter, hold flag and channel states do
// not.
void CVUMeterModel::Reset()
{
    m_history.clear();
    m_silenceTicks = 0;
    m_holdMax = false;
    m_channels.fill(SChannel{});
}

void CVUMeterModel::AddLevels(float rms1, float rms2, float peak1, float peak2)
{
    if (m_history.size() >= kHistoryCapacity)
        m_history.pop_back();
    m_history.push_front({peak1, peak2, rms1, rms2});
}

void CVUMeterModel::SetChannelCount(int32_t count) { m_channelCount = std::clamp(count, 1, kChannels); }

// The history goes first so that the peaks are compared with this tick's bars, not the previous
// ones.
void CVUMeterModel::Tick()
{
    ConsumeHistory();
    UpdatePeakHold();
}

void CVUMeterModel::ConsumeHistory()
{
    if (!m_history.empty()) {
        m_silenceTicks = 0;
        for (int c = 0; c < kChannels; ++c) {
            float loudest = kSilent;
            for (const TRecord& record : m_history)
                loudest = std::max(loudest, record[c]);
            // A bar rises at once but falls by at most 2 dB per tick: from -10 with a loudest
            // record of -30 it goes to -12.
            m_channels[c].m_bar = std::max(m_channels[c].m_bar - kBarFall, loudest);
        }
        // Without this the same records would count again on the next tick and silence would never
        // be detected.
        m_history.clear();
    } else if (m_silenceTicks > 3000 / std::max(kRefreshMs, 1)) {
        m_channels.fill(SChannel{});
    } else {
        ++m_silenceTicks;
    }
}

void CVUMeterModel::UpdatePeakHold()
{
    constexpr int32_t holdTicks = kPeakHoldMs / kTickMs;
    for (SChannel& c : m_channels) {
        if (c.m_bar > c.m_peak) {
            c.m_peak = c.m_bar;
            c.m_holdTicks = holdTicks;
            c.m_fallSpeed = 1.0f;
        } else if (c.m_bar < c.m_peak - kPeakFallStep && c.m_holdTicks == 0) {
            c.m_peak -= kPeakFallStep * c.m_fallSpeed;
            c.m_fallSpeed += kTickMs * 0.01f;
        } else {
            c.m_holdTicks = std::max(0, std::min(holdTicks, c.m_holdTicks - 1));
            // A bar less than one fall step below the peak pulls the peak down onto it, even
            // during the hold.
            if (c.m_bar > c.m_peak - kPeakFallStep)
                c.m_peak = c.m_bar;
        }
    }
}

// Segments add up from the bottom: -6 dB takes the full 10% and 40% shares plus half of the top
// 50%, about 75% of the height.
int CVUMeterModel::LevelToPixels(float level, int height)
{
    const float magnitude = std::fabs(level);
    const float h = static_cast<float>(height);
    int r = 0;
    if (level > -kLimit60)
        r = static_cast<int>((kLimit60 - std::max(magnitude, kLimit48)) * (kShareLow / 12.0f) * h);
    if (level > -kLimit48)
        r = static_cast<int>(r + (kLimit48 - std::max(magnitude, kLimit12)) * (kShareMid / 36.0f) * h);
    if (level > -kLimit12)
        r = static_cast<int>(r + (kLimit12 - magnitude) * (kShareTop / 12.0f) * h);
    return r;
}

float CVUMeterModel::PixelsToLevel(int pixels, int height)
{
    const int p12 = LevelToPixels(-kLimit12, height);
    const int p48 = LevelToPixels(-kLimit48, height);
    const int p60 = LevelToPixels(-kLimit60, height);
    const float h = static_cast<float>(height);
    float level = -kThresholdRange;
    if (pixels > p12)
        level += (pixels - p12) / ((kShareTop / 12.0f) * h);
    if (pixels > p48)
        level += (std::min(pixels, p12) - p48) / ((kShareMid / 36.0f) * h);
    if (pixels > p60)
        level += (std::min(pixels, p48) - p60) / ((kShareLow / 12.0f) * h);
    return level;
}

int CVUMeterModel::GetZone(float level)
{
    if (level >= 0.0f)
        return 4;
    if (level >= -1.0f)
        return 3;
    if (level >= -6.0f)
        return 2;
    return level > -60.0f ? 1 : 0;
}

// LevelToPixels works on the magnitude, so +6 would land where -6 does; levels from 0 up are
// caught here first.
int CVUMeterModel::SGeometry::LevelY(float level) const
{
    return level >= kScaleTop ? m_y0 : m_barBottom - LevelToPixels(level, m_barHeight);
}

CVUMeterModel::SGeometry CVUMeterModel::Geometry(int width, int height)
{
    SGeometry g;
    g.m_barHeight = height - 106;
    g.m_barBottom = height - 40;
    g.m_barTop = 66;
    const double factor = height >= 40 ? 0.44 : 0.8;
    g.m_halfWidth = static_cast<int>((width - 20) * factor * 0.5);
    g.m_y0 = g.m_barBottom - LevelToPixels(0.0f, g.m_barHeight);
    g.m_y1 = g.m_barBottom - LevelToPixels(-1.0f, g.m_barHeight);
    g.m_y6 = g.m_barBottom - LevelToPixels(-6.0f, g.m_barHeight);
    return g;
}

std::optional<float> CVUMeterModel::DragLevel(const SGeometry& g, int y)
{
    // Without bars the scale has no height to divide by.
    if (!g.HasBars())
        return std::nullopt;
    const int limited = std::clamp(y, g.m_barTop, g.m_barBottom);
    // Returns exactly 0, which the truncated pixel steps might miss slightly.
    if (limited == g.m_barTop)
        return 0.0f;
    return PixelsToLevel(g.m_barBottom - limited, g.m_barHeight);
}

std::optional<float> CVUMeterModel::WheelLevel(float threshold, int rotation, int delta)
{
    if (delta <= 0)
        return std::nullopt;
    // Integer division drops a partial step: rotation 180 with delta 120 moves the threshold by 1
    // dB.
    const auto steps = static_cast<float>(std::llabs(static_cast<long long>(rotation)) / delta);
    const float level = rotation <= 0 ? threshold - steps : threshold + steps;
    return std::clamp(level, -kThresholdRange, kScaleTop);
}

int32_t CVUMeterModel::ToTenths(float level) { return static_cast<int32_t>(std::lround(level * 10.0)); }

}  // namespace Widgets
