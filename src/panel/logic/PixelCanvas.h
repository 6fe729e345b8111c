#pragma once
// A picture of w × h RGB pixels (3 bytes each, rows packed) drawn with the few shapes the
// strips need, pixel for pixel as a cairo-backed device context draws them with a one-pixel
// solid pen: rectangles whose fill leaves out the last column and row and whose outline's
// round corners cover 15/16 of their pixel, and axis-aligned lines whose round ends cover
// 7/8 of the end pixels. Everything is clipped to the picture. The pixels belong to the
// caller.
#include <cstdint>

namespace Strip {

struct SRgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const SRgb&) const = default;
};

class CPixelCanvas {
public:
    // Coverage (0..255) of a round line end, an outline's corner and a line of no length.
    static constexpr uint8_t kEndCover = 223;
    static constexpr uint8_t kCornerCover = 239;
    static constexpr uint8_t kDotCover = 192;

    // pixels: w × h × 3 bytes, which must outlive the canvas.
    CPixelCanvas(uint8_t* pixels, int w, int h) : m_pixels(pixels), m_w(w), m_h(h) {}

    int GetWidth() const { return m_w; }
    int GetHeight() const { return m_h; }
    SRgb At(int x, int y) const;

    // Pixels x..x+w-1, y..y+h-1 in one colour.
    void Fill(int x, int y, int w, int h, SRgb colour);
    // One pixel covered to cover/255 by colour.
    void Blend(int x, int y, SRgb colour, uint8_t cover);
    // A rectangle of w × h (both at least 1): x..x+w-2, y..y+h-2 filled, then the edge
    // pixels in outline with the four corners blended.
    void Rectangle(int x, int y, int w, int h, SRgb outline, SRgb fill);
    // A horizontal or vertical line from (x1, y1) to (x2, y2), both end pixels blended; a
    // slanted one draws nothing.
    void Line(int x1, int y1, int x2, int y2, SRgb colour);

private:
    void FillSpan(int64_t x1, int64_t y1, int64_t x2, int64_t y2, SRgb colour);

    uint8_t* m_pixels;
    int m_w;
    int m_h;
};

}  // namespace Strip
