// The strips' pixel canvas: each shape against the pixels a cairo-backed device context gives
// for it (black on white: a round line end reads 32, an outline's corner 16, a line of no
// length 63), drawn clipped into a picture with guard bytes around it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/panel/logic/PixelCanvas.h"

namespace {

using Strip::CPixelCanvas;
using Strip::SRgb;

// Draws shapes into a small canvas laid over a plain byte buffer and compares the result with
// pictures written as text. Picture() turns each pixel into a character, so a case fails with a
// readable map of what was drawn. Every shape case gets a new buffer with guard bytes on both
// sides, which shows writes outside the picture as well as wrong pixels inside it. A separate test
// checks the rounding of partial cover on coloured pixels.
constexpr int kW = 8;
constexpr int kH = 5;
constexpr size_t kGuard = 64;
// Differs from every channel value the expected pictures contain (0, 16, 32, 63 and 255), so a
// stray write of one of these is noticed.
constexpr uint8_t kGuardByte = 0xA5;
const SRgb kWhite{255, 255, 255};
const SRgb kBlack{0, 0, 0};

// The picture as rows of '.' white, '#' black, 'e' an end, 'c' a corner, 'd' a dot, '?' other.
std::string Picture(const CPixelCanvas& canvas)
{
    std::string rows;
    for (int y = 0; y < canvas.GetHeight(); ++y) {
        for (int x = 0; x < canvas.GetWidth(); ++x) {
            // The shades are exact: a value off by one reads as '?' and fails the comparison.
            const SRgb p = canvas.At(x, y);
            const char c = p == kWhite ? '.' : p == kBlack ? '#' : p == SRgb{32, 32, 32} ? 'e'
                         : p == SRgb{16, 16, 16}                 ? 'c'
                         : p == SRgb{63, 63, 63}                 ? 'd'
                                                                 : '?';
            rows += c;
        }
        rows += '\n';
    }
    return rows;
}

}  // namespace

TEST(PixelCanvas, ShapesAndClipping)
{
    struct SCase {
        const char* what;
        std::function<void(CPixelCanvas&)> draw;
        const char* picture;
    };
    // Both ends of a line are drawn, so 1 to 6 covers six pixels. A rectangle takes position and
    // size: x -2 with width 5 covers columns -2 to 2, so only its right edge, in column 2, is
    // visible, and the clipped left side must not draw an edge at column 0.
    const SCase cases[] = {
        {"line left to right", [](auto& c) { c.Line(1, 1, 6, 1, kBlack); },
         "........\n.e####e.\n........\n........\n........\n"},
        {"line right to left", [](auto& c) { c.Line(6, 1, 1, 1, kBlack); },
         "........\n.e####e.\n........\n........\n........\n"},
        {"line down and up", [](auto& c) { c.Line(2, 0, 2, 3, kBlack); c.Line(5, 4, 5, 3, kBlack); },
         "..e.....\n..#.....\n..#.....\n..e..e..\n.....e..\n"},
        {"line of no length", [](auto& c) { c.Line(3, 2, 3, 2, kBlack); },
         "........\n........\n...d....\n........\n........\n"},
        {"slanted line", [](auto& c) { c.Line(0, 0, 4, 4, kBlack); },
         "........\n........\n........\n........\n........\n"},
        {"line past both edges", [](auto& c) { c.Line(-5, 2, 20, 2, kBlack); },
         "........\n........\n########\n........\n........\n"},
        {"line from far outside",
         [](auto& c) {
             // The distance between these ends does not fit an int, so clipping has to come before
             // any subtraction or pixel loop.
             c.Line(INT_MIN, 1, INT_MAX, 1, kBlack);
             c.Line(3, INT_MAX, 3, 3, kBlack);
         },
         "........\n########\n........\n...e....\n...#....\n"},
        {"rectangle: fill leaves the last column and row", [](auto& c) { c.Rectangle(1, 0, 5, 4, kBlack, kWhite); },
         ".c###c..\n.#...#..\n.#...#..\n.c###c..\n........\n"},
        {"rectangle two by two", [](auto& c) { c.Rectangle(2, 1, 2, 2, kBlack, kWhite); },
         "........\n..cc....\n..cc....\n........\n........\n"},
        {"rectangle reaching over the edges", [](auto& c) { c.Rectangle(-2, -1, 5, 4, kBlack, kWhite); },
         "..#.....\n..#.....\n##c.....\n........\n........\n"},
        {"rectangle over the whole picture",
         [](auto& c) { c.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kBlack, kWhite); },
         "........\n........\n........\n........\n........\n"},
        {"nothing of no size", [](auto& c) { c.Rectangle(2, 2, 0, 3, kBlack, kWhite); c.Fill(1, 1, -3, 2, kBlack); },
         "........\n........\n........\n........\n........\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // 64 + 8 × 5 × 3 + 64 = 248 bytes, at three bytes a pixel with no padding between rows.
        std::vector<uint8_t> memory(kGuard + size_t{kW} * kH * 3 + kGuard, kGuardByte);
        CPixelCanvas canvas(memory.data() + kGuard, kW, kH);
        // The buffer still holds the guard pattern here; without this fill, untouched pixels would
        // read as '?'.
        canvas.Fill(0, 0, kW, kH, kWhite);
        c.draw(canvas);
        EXPECT_EQ(c.picture, Picture(canvas));
        for (size_t i = 0; i < kGuard; ++i) {
            // ASSERT stops at the first damaged byte instead of reporting up to 64 of them.
            ASSERT_EQ(kGuardByte, memory[i]) << "before the picture";
            ASSERT_EQ(kGuardByte, memory[memory.size() - 1 - i]) << "after the picture";
        }
    }
}

TEST(PixelCanvas, BlendsRoundAsTheToolkit)
{
    // Values a device context gave for these colours under a round line end and a corner.
    uint8_t pixels[2 * 3];
    CPixelCanvas canvas(pixels, 2, 1);
    canvas.Fill(0, 0, 2, 1, SRgb{120, 120, 120});
    // A line end lets about 32/255 of the ground through: red 120 × 32 / 255 is 15, and green 220
    // × 223 / 255 + 15 is 207.
    canvas.Blend(0, 0, SRgb{0, 220, 220}, CPixelCanvas::kEndCover);
    // Full cover replaces the ground, giving the corner blend below a known colour to start from.
    canvas.Blend(1, 0, SRgb{0, 255, 255}, 255);
    // A corner keeps about 16/255 of the ground: red goes from 0 to 120 × 239 / 255 = 112, and
    // green from 255 to 16 + 112 = 128.
    canvas.Blend(1, 0, SRgb{120, 120, 120}, CPixelCanvas::kCornerCover);
    EXPECT_EQ((SRgb{15, 207, 207}), canvas.At(0, 0));
    EXPECT_EQ((SRgb{112, 128, 128}), canvas.At(1, 0));
}
