#pragma once
// The level meter without a window: the level history the page feeds, the per-channel bar
// and peak-hold state advanced once per tick, the piecewise-linear dB scale and the
// geometry of the drawing. All levels in dB. GUI thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>

namespace Widgets {

class CVUMeterModel {
public:
    static constexpr int kTickMs = 50;
    static constexpr int kPeakHoldMs = 700;
    static constexpr float kScaleTop = 0.0f;
    static constexpr float kScaleBottom = -60.0f;
    static constexpr float kThresholdRange = 60.0f;
    static constexpr float kBarFall = 2.0f;
    static constexpr float kPeakFallStep = 0.3f;
    static constexpr float kSilent = -120.0f;
    static constexpr size_t kHistoryCapacity = 100;
    static constexpr int kRefreshMs = 50;
    static constexpr int kChannels = 2;

    struct SChannel {
        float m_bar = kSilent;
        float m_peak = kSilent;
        int32_t m_holdTicks = 0;
        float m_fallSpeed = 1.0f;
    };
    // peak 1, peak 2, RMS 1, RMS 2.
    using TRecord = std::array<float, 4>;

    // Where the drawing puts things, from the client size.
    struct SGeometry {
        int m_barHeight = 0;  // H: pixel height of the scale
        int m_barBottom = 0;  // B
        int m_barTop = 66;    // T
        int m_halfWidth = 0;  // a
        int m_y0 = 0;         // y of 0, -1 and -6 dB
        int m_y1 = 0;
        int m_y6 = 0;
        bool HasBars() const { return m_barHeight > 0; }
        // The y of a level on the scale (levels at or above the top at the 0 dB line).
        int LevelY(float level) const;
        int ChannelLeft(int channel) const { return channel == 0 ? 21 : m_halfWidth + 31; }
        int ChannelRight(int channel) const { return channel == 0 ? m_halfWidth + 19 : 2 * m_halfWidth + 29; }
    };

    void Reset();
    void AddLevels(float rms1, float rms2, float peak1, float peak2);
    // Limited to 1..2: there are two channel states.
    void SetChannelCount(int32_t count);
    int32_t GetChannelCount() const { return m_channelCount; }
    void SetHoldMax(bool on) { m_holdMax = on; }
    bool GetHoldMax() const { return m_holdMax; }

    // One refresh tick: consume the history, then move the peak holds.
    void Tick();
    void ConsumeHistory();
    void UpdatePeakHold();

    const SChannel& GetChannel(int index) const { return m_channels[index]; }
    const std::deque<TRecord>& GetHistory() const { return m_history; }
    int32_t GetSilenceTicks() const { return m_silenceTicks; }

    // Pixels above the bar bottom for level x on a scale of height H, each step truncated.
    static int LevelToPixels(float level, int height);
    static float PixelsToLevel(int pixels, int height);
    // 4 at or above 0 dB, 3 at or above -1, 2 at or above -6, 1 above -60, else 0.
    static int GetZone(float level);
    static SGeometry Geometry(int width, int height);

    // The threshold for a drag to y; nothing without bars.
    static std::optional<float> DragLevel(const SGeometry& geometry, int y);
    // The threshold after a wheel event; nothing for a delta of 0 or less.
    static std::optional<float> WheelLevel(float threshold, int rotation, int delta);
    // The event's integer: tenths of a dB, halves away from zero.
    static int32_t ToTenths(float level);

private:
    std::deque<TRecord> m_history;  // newest at the front
    std::array<SChannel, kChannels> m_channels{};
    int32_t m_silenceTicks = 0;
    int32_t m_channelCount = 2;
    bool m_holdMax = false;
};

}  // namespace Widgets
