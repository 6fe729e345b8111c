// Time and amplitude grid lines drawn into bitmaps.
#include "src/panel/graph/GridLines.h"
#include "tests/src/panel/graph/DrawFixture.h"
#include "widgets/Theme.h"

#include <algorithm>

namespace {

using VaskTest::ColourNear;
using VaskTest::PixelAt;

// Draws single time and amplitude grid lines into bitmaps and checks where the line, its tick and
// its label land. Each line is built from a kind or channel number, a position and a text, gets
// its pixel from the fake plot through UpdatePixel, and is then drawn; that order matters because
// drawing uses the stored pixel. Lines and ticks are probed for the exact grey, while labels are
// found by counting pixels that differ from the ground.
const wxColour kGrey(94, 102, 107);

class GridLinesGuiTest : public VaskTest::CDrawFixture {};

TEST_F(GridLinesGuiTest, FullTimeLineWithLabelAndTick)
{
    Plot::CTimeGridLine line(0, 200, "1.000");
    line.UpdatePixel(m_plot);
    EXPECT_EQ(line.GetPixel(), 200);
    const wxRect r(0, 0, 600, 300);
    const wxBitmap full = Draw([&](wxDC& dc) { line.DrawLine(dc, r); }, *wxWHITE);
    EXPECT_TRUE(ColourNear(PixelAt(full, 200, 10), kGrey, 0));
    EXPECT_TRUE(ColourNear(PixelAt(full, 200, 150), kGrey, 0));
    // Drawn into a fresh bitmap, so what shows comes from DrawLabel alone: the text at the top and
    // a tick in the lower part, present at row 160 but not yet at row 140.
    const wxBitmap label = Draw([&](wxDC& dc) { line.DrawLabel(dc, r); }, *wxWHITE);
    EXPECT_GT(CountPixels(label, wxRect(205, 3, 60, 20), Not(*wxWHITE)), 0) << "label at the top right";
    EXPECT_TRUE(ColourNear(PixelAt(label, 200, 298), kGrey, 0)) << "tick";
    EXPECT_TRUE(ColourNear(PixelAt(label, 200, 160), kGrey, 0));
    EXPECT_TRUE(ColourNear(PixelAt(label, 200, 140), *wxWHITE, 0));
}

TEST_F(GridLinesGuiTest, ALabelCutByTheRightEdgeIsLeftOutButItsTickStays)
{
    const wxRect r(0, 0, 230, 300);
    // In a rectangle 230 wide, a line at 200 leaves 29 columns to its right and one at 225 leaves
    // 4, both too few for the text. The count stops at row 140 to stay clear of the tick.
    for (const int pixel : {200, 225}) {
        Plot::CTimeGridLine line(0, pixel, "1000 ms");
        line.UpdatePixel(m_plot);
        const wxBitmap label = Draw([&](wxDC& dc) { line.DrawLabel(dc, r); }, *wxWHITE);
        EXPECT_EQ(CountPixels(label, wxRect(pixel + 1, 0, 230 - pixel - 1, 140), Not(*wxWHITE)), 0) << pixel;
        EXPECT_TRUE(ColourNear(PixelAt(label, pixel, 298), kGrey, 0)) << "tick at " << pixel;
    }
    // At pixel 20 there are 209 columns to the right, enough for the same text.
    Plot::CTimeGridLine fits(0, 20, "1000 ms");
    fits.UpdatePixel(m_plot);
    const wxBitmap shown = Draw([&](wxDC& dc) { fits.DrawLabel(dc, r); }, *wxWHITE);
    EXPECT_GT(CountPixels(shown, wxRect(25, 3, 100, 20), Not(*wxWHITE)), 0) << "a label with room is drawn";
}

TEST_F(GridLinesGuiTest, LabelOnlyLineSitsLeftOfItsPixel)
{
    Plot::CTimeGridLine line(2, 200, "1.000");
    line.UpdatePixel(m_plot);
    const wxRect r(0, 0, 600, 300);
    const wxBitmap b = Draw(
        [&](wxDC& dc) {
            line.DrawLine(dc, r);
            line.DrawLabel(dc, r);
        },
        *wxWHITE);
    EXPECT_GT(CountPixels(b, wxRect(140, 260, 58, 40), Not(*wxWHITE)), 0);
    // Starts 2 columns before the line's own pixel, so it also proves that this kind draws neither
    // line nor tick at 200.
    EXPECT_EQ(CountPixels(b, wxRect(198, 0, 402, 300), Not(*wxWHITE)), 0);
    EXPECT_EQ(CountPixels(b, wxRect(0, 0, 600, 250), Not(*wxWHITE)), 0);
    // Other kinds draw nothing.
    Plot::CTimeGridLine other(1, 200, "1.000");
    other.UpdatePixel(m_plot);
    const wxBitmap none = Draw(
        [&](wxDC& dc) {
            other.DrawLine(dc, r);
            other.DrawLabel(dc, r);
        },
        *wxWHITE);
    EXPECT_EQ(CountPixels(none, r, Not(*wxWHITE)), 0);
}

TEST_F(GridLinesGuiTest, AmplitudeLabelRightAlignedLeftOfTheRectangle)
{
    Plot::CAmplitudeGridLine line(0, 0.5f, "0.5");
    line.UpdatePixel(m_plot);
    // Amplitude 0.5 falls on row 25 of the fake plot; the probes at rows 25 and 26 then show a
    // line one pixel thick.
    EXPECT_EQ(line.GetPixel(), 25);
    const wxBitmap b = Draw([&](wxDC& dc) { line.Draw(dc, wxRect(100, 0, 400, 300)); }, *wxWHITE);
    EXPECT_TRUE(ColourNear(PixelAt(b, 300, 25), kGrey, 0));
    EXPECT_TRUE(ColourNear(PixelAt(b, 300, 26), *wxWHITE, 0));
    // The 5 columns next to the rectangle stay free as a gap between label and grid.
    EXPECT_EQ(CountPixels(b, wxRect(95, 0, 5, 300), Not(*wxWHITE)), 0);
    // Finds the last column the label touches. It must lie in 85 to 94, close to the gap, as right
    // alignment demands; with no label it stays -1 and the check fails.
    int rightmost = -1;
    for (int x = 0; x < 95; ++x)
        if (CountPixels(b, wxRect(x, 10, 1, 30), Not(*wxWHITE)) > 0)
            rightmost = x;
    EXPECT_GE(rightmost, 85);
}

// The labels drawn on the plot's dark ground: the grid's grey reads there at only 2.68:1, so
// the text takes a colour that reads at 4.5:1 or better; the tick keeps the grey.
TEST_F(GridLinesGuiTest, LabelsReadOnTheirGround)
{
    const wxColour ground(31, 36, 39);
    // Takes the best pixel of the area, because glyph edges blend into the ground and have less
    // contrast than the text colour itself.
    const auto strongest = [&ground](const wxBitmap& b, const wxRect& area) { return StrongestContrast(b, area, ground); };
    const wxRect r(0, 0, 600, 300);
    Plot::CTimeGridLine time(0, 200, "1.000");
    time.UpdatePixel(m_plot);
    // The ground is given twice: to DrawLabel, which picks the text colour for it, and to Draw,
    // which clears the bitmap with it. The two must agree for the measured contrast to mean
    // anything.
    const wxBitmap label = Draw([&](wxDC& dc) { time.DrawLabel(dc, r, ground); }, ground);
    EXPECT_GE(strongest(label, wxRect(205, 3, 60, 20)), Widgets::CTheme::kLegibleContrast) << "time label";
    EXPECT_TRUE(ColourNear(PixelAt(label, 200, 298), kGrey, 0)) << "tick";

    Plot::CAmplitudeGridLine amplitude(0, 0.5f, "0.5");
    amplitude.UpdatePixel(m_plot);
    const wxBitmap b = Draw([&](wxDC& dc) { amplitude.Draw(dc, wxRect(100, 0, 400, 300), ground); }, ground);
    // The area ends at column 94, left of the gap and the grid line, so it measures the label.
    EXPECT_GE(strongest(b, wxRect(60, 10, 35, 30)), Widgets::CTheme::kLegibleContrast) << "amplitude label";
}

}  // namespace
