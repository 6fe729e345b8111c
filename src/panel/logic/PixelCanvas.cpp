/*
 * Draws clipped rectangles, straight lines and single blended pixels into an RGB buffer. Fill,
 * Rectangle and Line pass 64-bit edges to FillSpan, which clips them and writes solid colour,
 * while line ends and corners go through Blend. Blend mixes with what the buffer already holds, so
 * whatever lies beneath has to be drawn first.
 */
#include "src/panel/logic/PixelCanvas.h"

#include <algorithm>
#include <cstddef>

namespace Strip {

namespace {

// x × a / 255 rounded as cairo's span fillers do.
uint8_t Mul(uint8_t x, uint8_t a)
{
    // The bias and the added high byte replace a division by 255: 255 × 255 gives 65152, then
    // 65406, then 255, so full cover keeps the colour exact.
    const uint32_t t = uint32_t{x} * a + 0x7f;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

uint8_t Lerp(uint8_t src, uint8_t a, uint8_t dst)
{
    // The two products round separately; the sum is bounded before it is narrowed to a byte.
    return static_cast<uint8_t>(std::min(255, Mul(src, a) + Mul(dst, static_cast<uint8_t>(255 - a))));
}

}  // namespace

SRgb CPixelCanvas::At(int x, int y) const
{
    // Outside the picture the answer is black, which a caller cannot tell from a black pixel.
    if (x < 0 || y < 0 || x >= m_w || y >= m_h)
        return SRgb{};
    const uint8_t* p = m_pixels + (static_cast<size_t>(y) * static_cast<size_t>(m_w) + static_cast<size_t>(x)) * 3;
    return SRgb{p[0], p[1], p[2]};
}

void CPixelCanvas::Fill(int x, int y, int w, int h, SRgb colour)
{
    FillSpan(x, y, int64_t{x} + w, int64_t{y} + h, colour);
}

// Pixels left..right-1, top..bottom-1, in 64 bits so that no far edge wraps around.
void CPixelCanvas::FillSpan(int64_t x1, int64_t y1, int64_t x2, int64_t y2, SRgb colour)
{
    const int left = static_cast<int>(std::max<int64_t>(x1, 0));
    const int top = static_cast<int>(std::max<int64_t>(y1, 0));
    const int right = static_cast<int>(std::min<int64_t>(x2, m_w));
    const int bottom = static_cast<int>(std::min<int64_t>(y2, m_h));
    // A zero width or height, or a span beyond the right or bottom edge, ends here before a row
    // pointer is formed.
    if (left >= right || top >= bottom)
        return;
    const size_t stride = static_cast<size_t>(m_w) * 3;
    uint8_t* row = m_pixels + static_cast<size_t>(top) * stride + static_cast<size_t>(left) * 3;
    const size_t n = static_cast<size_t>(right - left);
    // The first row pixel by pixel, the others copy it.
    for (size_t i = 0; i < n; ++i) {
        row[3 * i] = colour.r;
        row[3 * i + 1] = colour.g;
        row[3 * i + 2] = colour.b;
    }
    // Source and target are different rows and never overlap, as copy_n requires.
    for (int yy = top + 1; yy < bottom; ++yy)
        std::copy_n(row, 3 * n, row + static_cast<size_t>(yy - top) * stride);
}

void CPixelCanvas::Blend(int x, int y, SRgb colour, uint8_t cover)
{
    if (x < 0 || y < 0 || x >= m_w || y >= m_h)
        return;
    uint8_t* p = m_pixels + (static_cast<size_t>(y) * static_cast<size_t>(m_w) + static_cast<size_t>(x)) * 3;
    p[0] = Lerp(colour.r, cover, p[0]);
    p[1] = Lerp(colour.g, cover, p[1]);
    p[2] = Lerp(colour.b, cover, p[2]);
}

void CPixelCanvas::Rectangle(int x, int y, int w, int h, SRgb outline, SRgb fill)
{
    if (w < 1 || h < 1)
        return;
    const int64_t right = int64_t{x} + w - 1;
    const int64_t bottom = int64_t{y} + h - 1;
    // For x = 2, y = 2, w = 4, h = 3 this fills columns 2..4 and rows 2..3. The fill thus lies
    // under the top-left corner, while the other three corners blend with the earlier background.
    FillSpan(x, y, right, bottom, fill);
    // The edges stop short of the corners, which are blended later; solid colour there would hide
    // the partial coverage.
    if (right > x) {
        FillSpan(int64_t{x} + 1, y, right, int64_t{y} + 1, outline);
        if (bottom > y)
            FillSpan(int64_t{x} + 1, bottom, right, bottom + 1, outline);
    }
    if (bottom > y) {
        FillSpan(x, int64_t{y} + 1, int64_t{x} + 1, bottom, outline);
        if (right > x)
            FillSpan(right, int64_t{y} + 1, right + 1, bottom, outline);
    }
    // Blend ignores pixels outside, so far corners need no care beyond the int range.
    const auto corner = [&](int64_t cx, int64_t cy) {
        if (cx >= 0 && cy >= 0 && cx < m_w && cy < m_h)
            Blend(static_cast<int>(cx), static_cast<int>(cy), outline, kCornerCover);
    };
    corner(x, y);
    // In a rectangle one pixel wide or high, corners coincide; these tests keep a pixel from being
    // blended twice, which would make it too strong.
    if (right > x)
        corner(right, y);
    if (bottom > y) {
        corner(x, bottom);
        if (right > x)
            corner(right, bottom);
    }
}

void CPixelCanvas::Line(int x1, int y1, int x2, int y2, SRgb colour)
{
    if (x1 != x2 && y1 != y2)
        return;
    // Without this case both ends would blend the same pixel.
    if (x1 == x2 && y1 == y2) {
        Blend(x1, y1, colour, kDotCover);
        return;
    }
    const int lowX = std::min(x1, x2);
    const int lowY = std::min(y1, y2);
    const int highX = std::max(x1, x2);
    const int highY = std::max(y1, y2);
    // Sorting the ends makes the direction irrelevant: from 6 to 2, pixels 2 and 6 are blended and
    // 3..5 are solid. A two-pixel line has an empty middle.
    Blend(lowX, lowY, colour, kEndCover);
    if (y1 == y2)
        FillSpan(int64_t{lowX} + 1, y1, highX, int64_t{y1} + 1, colour);
    else
        FillSpan(x1, int64_t{lowY} + 1, int64_t{x1} + 1, highY, colour);
    Blend(highX, highY, colour, kEndCover);
}

}  // namespace Strip
