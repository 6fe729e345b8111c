/*
 * Turns sizes, levels and gains into the text, widths and pixel rows used for drawing, without
 * keeping state. Rows count downwards, so a louder value gets a smaller row. GridRows goes through
 * LevelToY, so its lines share the scale and rounding of the levels; GainToY has its own scale
 * centred on half the height.
 */
#include "src/panel/logic/StripGeometry.h"

#include <algorithm>
#include <cmath>

wxString FormatSize(uint32_t bytes, bool noPrefix)
{
    wxString text = noPrefix ? "" : "Size ";
    if (bytes == 0) {
        text += "n/a";
        return text;
    }
    const double kilobytes = double(bytes) / 1024.0;
    // The switch comes at 1000 but the divisor is 1024, so 1000 kilobytes reads "1.0 MB". Sizes
    // under 1024 bytes read "0 KB".
    if (kilobytes >= 1000.0)
        text += wxString::Format("%.1f MB", kilobytes / 1024.0);
    else
        text += wxString::Format("%d KB", int(kilobytes));
    return text;
}

namespace Strip {

int KeyboardWidth(int panelWidth, const std::array<SGroupBox, 3>& groups, double scale)
{
    const int margin = int(20.0f * float(scale));
    int width = panelWidth;
    for (const SGroupBox& group : groups) {
        if (group.m_shown)
            width -= group.m_clientWidth + margin;
    }
    // The minimum holds even when the panel is narrower, so the result can exceed panelWidth.
    return std::max(width, 700);
}

int VolumePosition(double volume, int max)
{
    // Rounded: a truncated single-precision product gives 52 for 0.53.
    const long position = std::lround(double(max) * volume);
    return int(std::clamp<long>(position, 0, max));
}

int LevelToY(double ratio, int h)
{
    const double db = 20.0 * std::log10(ratio);
    // Negative ratios give NaN, which would fail both comparisons below and reach the int
    // conversion. A ratio of 0 gives minus infinity and ends at h.
    if (std::isnan(db))
        return kNoRow;
    if (db > 14.0)
        return 1;
    if (db < -20.0)
        return h;
    // With h = 340 one dB is 10 pixels, so 0 dB lands on row 140.
    return h - int((db + 20.0) * h / 34.0 + 0.5);
}

std::array<int, 6> GridRows(int h)
{
    std::array<int, 6> rows{};
    // Each exponent is the dB value divided by 20, as LevelToY expects a ratio: 0.3 stands for 6
    // dB.
    const double exponents[6] = {0.6, 0.3, 0.0, -0.3, -0.6, -0.9};
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = LevelToY(std::pow(10.0, exponents[i]), h);
    return rows;
}

int GainToY(double gain, int h, int rangeDb)
{
    const float db = 20.0f * std::log10(float(gain));
    // With h = 100 and a range of 12, a gain of 2 is about 6.02 dB and gives row 24.
    const double y = double(h / 2) - double(db) / rangeDb * (h * 0.5);
    // A gain of 0 (or below) has no finite row: it goes just below the strip.
    if (!std::isfinite(y))
        return y < 0.0 ? -1 : h + 1;
    return int(y);
}

std::vector<SSpan> SpreadKeys(int x0, int x1, int n)
{
    std::vector<SSpan> spans;
    if (n <= 0)
        return spans;
    const float share = float(x1 - x0) / float(n);
    const float ip = std::floor(share);
    const float fp = share - ip;
    float acc = 0.0f;
    int previousEnd = x0;
    for (int j = 0; j < n; ++j) {
        SSpan span;
        span.m_xs = j == 0 ? x0 : previousEnd;
        span.m_xe = int(float(span.m_xs) + ip);
        // Sharing 10 pixels among 4 keys gives 2 each plus a fraction of 0.5, so the widths are 2,
        // 3, 2, 3. Subtracting 1 instead of clearing carries any remainder to later keys.
        acc += fp;
        if (acc >= 1.0f) {
            span.m_xe += 1;
            acc -= 1.0f;
        }
        previousEnd = span.m_xe;
        spans.push_back(span);
    }
    return spans;
}

}  // namespace Strip
