// Plot elements drawn into bitmaps and probed at chosen pixels.
#include <wx/dcmemory.h>

#include "src/panel/graph/ElementDraw.h"
#include "tests/src/panel/graph/DrawFixture.h"

namespace {

using Plot::CElement;
using VaskTest::ColourNear;
using VaskTest::PixelAt;

// Builds plot elements of several type numbers on a fake plot host, draws each into an off-screen
// bitmap and checks single pixels or pixel counts. The tests take their element from one helper,
// draw through the fixture, then compare the bitmap and the rectangles that drawing left in the
// element's parts. Most probes use a tolerance of 0, so they sit on solid fills; glyphs and
// smoothed lines are counted over an area with looser tests. Frames and pixel columns coincide
// here: the marker at frame 100 has its right edge at column 100.
const wxColour kPale(213, 225, 233);
// Each channel is 0.6 of kPale's with the fraction dropped: 213 gives 127, 225 gives 135, 233
// gives 139. The ramps are drawn in it.
const wxColour kPaleDark(127, 135, 139);

class ElementDrawGuiTest : public VaskTest::CDrawFixture {
protected:
    // Hands out a reference to the one m_element, so a second call in the same test rebuilds the
    // element that the earlier reference still names. Read the parts and rectangles of the first
    // element before calling Make again. Tests that change m_plot's range do so before this call.
    CElement& Make(int type, int32_t start, int32_t end)
    {
        Plot::CreatePlotElement(m_element, type, &m_plot);
        m_element.SetRange(start, end);
        m_element.UpdateLayout();
        return m_element;
    }
    // Shared by every Make of a test; gtest builds a new fixture for each test, so nothing carries
    // over between tests.
    CElement m_element;
};

TEST_F(ElementDrawGuiTest, StartMarkerAndItsBox)
{
    CElement& e = Make(8, 100, 100);
    const wxRect r(0, 30, 600, 300);
    const wxBitmap normal = Draw([&](wxDC& dc) { Plot::DrawMarkers(e, dc, r); });
    VaskTest::WriteScreenshot(normal, "graph_start_marker");
    EXPECT_TRUE(ColourNear(PixelAt(normal, 99, 200), kPale, 0));
    EXPECT_TRUE(ColourNear(PixelAt(normal, 100, 200), *wxBLACK, 0));
    // Copied after Draw, because the label box is read as drawing left it.
    const Plot::SRect box = e.GetPart(0).m_labelBox;
    EXPECT_EQ(box.x + box.width, 100);  // anchor 0: the box ends at the line's right edge
    EXPECT_EQ(box.width, e.GetPart(0).m_boxSize.width);
    EXPECT_EQ(box.y, e.GetPart(0).GetStemTop());
    EXPECT_TRUE(ColourNear(PixelAt(normal, box.x + 1, box.y + box.height / 2), kPale, 0));
    // The inset keeps the count inside the pale box. The bitmap's black ground would also pass the
    // dark test below, so an area reaching past the box would count as text even with no glyph
    // drawn.
    const wxRect inner(box.x + 2, box.y + 1, box.width - 4, box.height - 2);
    EXPECT_GT(CountPixels(normal, inner, [](const wxColour& c) { return c.Red() < 100 && c.Green() < 100; }), 0)
        << "the text";
    // The hot part is lightened by 1.3.
    Plot::CHotPart slot;
    // Marks the part as hot for the second drawing. 213, 225 and 233 times 1.3 give about 277, 292
    // and 303, all capped at 255, hence the white expected on both stem and box.
    slot.Set(e.GetPart(0));
    const wxBitmap hot = Draw([&](wxDC& dc) { Plot::DrawMarkers(e, dc, r); });
    EXPECT_TRUE(ColourNear(PixelAt(hot, 99, 200), wxColour(255, 255, 255), 0));
    EXPECT_TRUE(ColourNear(PixelAt(hot, box.x + 1, box.y + box.height / 2), wxColour(255, 255, 255), 0));
}

// A marker near an edge of the plot keeps its whole flag inside, readable: the start of a
// sample shown from its first frame (the flag hangs left of its line), the stop near the
// right edge (the flag hangs right). Away from the edges the flag keeps its side.
TEST_F(ElementDrawGuiTest, FlagsNearThePlotsEdgesStayInside)
{
    const wxRect r(0, 30, 600, 300);
    const struct {
        const char* what;
        int type;
        int32_t start, end;
        int part;
        // -2 stands for a flag flush with the right edge of the plot, whose x depends on the
        // measured text width; any other value is the exact x expected.
        int boxX;  // -1: the flag's own side (not moved)
    } cases[] = {
        {"start at the left edge", 8, 10, 10, 0, 0},
        {"start away from the edge", 8, 100, 100, 0, -1},
        {"stop at the right edge", 9, 300, 595, 2, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CElement& e = Make(c.type, c.start, c.end);
        const wxBitmap b = Draw([&](wxDC& dc) { Plot::DrawMarkers(e, dc, r); });
        const Plot::SRect box = e.GetPart(c.part).m_labelBox;
        // Stops here on an empty box, since one at 0, 0 would meet every position check of the
        // first case without a flag having been drawn.
        ASSERT_GT(box.width, 0);
        EXPECT_GE(box.x, r.x);
        EXPECT_LE(box.x + box.width, r.x + r.width);
        if (c.boxX == -1)
            EXPECT_EQ(box.x + box.width, 100);
        else if (c.boxX == -2)
            EXPECT_EQ(box.x, r.x + r.width - box.width);
        else
            EXPECT_EQ(box.x, c.boxX);
        // As in the test above, the area must stay within the box, or black ground would count as
        // text.
        const wxRect inner(box.x + 2, box.y + 1, box.width - 4, box.height - 2);
        EXPECT_GT(CountPixels(b, inner, [](const wxColour& px) { return px.Red() < 100 && px.Green() < 100; }), 0)
            << "the text";
    }
}

TEST_F(ElementDrawGuiTest, MarkerAtTheLastVisibleFrameIsNotDrawn)
{
    // The visible range ends on the marker's own frame. A line there is left out, while a region
    // that ends there still shows its part before the edge.
    m_plot.m_range = {0, 100};
    CElement& e = Make(8, 100, 100);
    const wxBitmap b = Draw([&](wxDC& dc) { Plot::DrawMarkers(e, dc, wxRect(0, 30, 600, 300)); });
    EXPECT_EQ(CountPixels(b, wxRect(0, 0, 600, 400), Not(*wxBLACK)), 0);
    // With no line drawn, the label box stays empty as well.
    EXPECT_EQ(e.GetPart(0).m_labelBox, Plot::SRect{});
    // A region touching it is drawn.
    CElement& region = Make(5, 50, 100);
    // The probe at column 60 lies within the region's 50 to 100.
    const wxBitmap c = Draw([&](wxDC& dc) { Plot::DrawRegion(region, dc, 0, wxRect(0, 30, 600, 300)); });
    EXPECT_TRUE(ColourNear(PixelAt(c, 60, 100), kPale, 0));
}

TEST_F(ElementDrawGuiTest, LoopRegionFill)
{
    CElement& e = Make(5, 200, 400);
    const wxRect rect(0, 100, 600, 200);
    const wxBitmap b = Draw([&](wxDC& dc) { Plot::DrawRegion(e, dc, 1, rect); });
    EXPECT_TRUE(ColourNear(PixelAt(b, 300, 150), kPale, 0));
    EXPECT_TRUE(ColourNear(PixelAt(b, 150, 150), *wxBLACK, 0));
    EXPECT_TRUE(ColourNear(PixelAt(b, 300, 90), *wxBLACK, 0));
    // The recorded rectangle is the full one passed in, not the filled columns 200 to 399, and it
    // is stored under the index given to DrawRegion.
    EXPECT_EQ(e.GetPart(1).m_drawnRects[1], (Plot::SRect{0, 100, 600, 200}));
}

TEST_F(ElementDrawGuiTest, RampTriangles)
{
    // Both draw in the 20-pixel strip above the rectangle: y 80..99.
    const wxRect rect(0, 100, 600, 200);
    // The ramp climbs across 200 columns and 20 rows. At column 390 it is 0.95 of the way, about
    // 19 rows high, so row 95 is filled; at column 210 it is about 1 row high, so row 83 stays
    // black.
    CElement& xfade = Make(6, 200, 400);
    const wxBitmap up = Draw([&](wxDC& dc) { Plot::DrawRegion(xfade, dc, 0, rect); });
    EXPECT_TRUE(ColourNear(PixelAt(up, 390, 95), kPaleDark, 0)) << "rising to the right";
    EXPECT_TRUE(ColourNear(PixelAt(up, 210, 83), *wxBLACK, 0));
    EXPECT_TRUE(ColourNear(PixelAt(up, 300, 150), *wxBLACK, 0));
    // Has to be read before the next Make, which rebuilds this same element.
    EXPECT_EQ(xfade.GetPart(1).m_drawnRects[0], (Plot::SRect{0, 80, 600, 20}));
    // The mirrored ramp: high at column 210, about 1 row high at column 390.
    CElement& fade = Make(11, 200, 400);
    const wxBitmap down = Draw([&](wxDC& dc) { Plot::DrawRegion(fade, dc, 0, rect); });
    EXPECT_TRUE(ColourNear(PixelAt(down, 210, 95), kPaleDark, 0)) << "falling to the right";
    EXPECT_TRUE(ColourNear(PixelAt(down, 390, 83), *wxBLACK, 0));
}

TEST_F(ElementDrawGuiTest, ScaledStripAndStem)
{
    m_host->m_scale = 2.0;
    CElement& xfade = Make(6, 200, 400);
    const wxBitmap up = Draw([&](wxDC& dc) { Plot::DrawRegion(xfade, dc, 0, wxRect(0, 100, 600, 200)); });
    // The strip grows with the scale: 20 times 2 is 40 rows, so it starts at 100 - 40 = 60.
    EXPECT_EQ(xfade.GetPart(1).m_drawnRects[0], (Plot::SRect{0, 60, 600, 40}));
    EXPECT_TRUE(ColourNear(PixelAt(up, 390, 95), kPaleDark, 0));
    // The stem: 4-pixel line kind, 36 pixels kept free below at scale 2.
    CElement& start = Make(8, 100, 100);
    start.GetPart(0).m_lineKind = 1;
    const wxBitmap b = Draw([&](wxDC& dc) { Plot::DrawMarkers(start, dc, wxRect(0, 0, 600, 400)); });
    EXPECT_TRUE(ColourNear(PixelAt(b, 96, 200), kPale, 0));
    EXPECT_TRUE(ColourNear(PixelAt(b, 95, 200), *wxBLACK, 0));
    // 400 - 36 = 364 is the first row of the free band.
    EXPECT_EQ(CountPixels(b, wxRect(0, 364, 600, 36), Not(*wxBLACK)), 0);
}

TEST_F(ElementDrawGuiTest, ThinLineIsDotted)
{
    CElement& e = Make(7, 100, 100);
    const wxBitmap b = Draw([&](wxDC& dc) { Plot::DrawMarkers(e, dc, wxRect(0, 0, 600, 400)); }, *wxWHITE);
    // Column 99 holds the line, and the area covers 290 of its rows. A solid line would give 290
    // and a missing one 0, so a count between 50 and 290 shows marks with gaps.
    const int drawn = CountPixels(b, wxRect(99, 60, 1, 290), Not(*wxWHITE));
    EXPECT_GT(drawn, 50);
    EXPECT_LT(drawn, 290);
    EXPECT_EQ(CountPixels(b, wxRect(99, 0, 1, 55), Not(*wxWHITE)), 0);
}

TEST_F(ElementDrawGuiTest, RangeHatchAroundTheExcludedRectangle)
{
    CElement& e = Make(12, 100, 300);
    e.SetRangeStyle(GuiColours::SolidPen({94, 102, 107, 255}), GuiColours::SolidBrush({0, 0, 255, 255}), {});
    const wxColour ink = Widgets::CTheme::GetColour(5);
    // The hatch's lines are smoothed: dark, near the ink colour.
    auto isInk = [&](const wxColour& c) { return ColourNear(c, ink, 40); };
    const wxBitmap whole = Draw([&](wxDC& dc) { Plot::DrawRange(e, dc, 0, wxRect(0, 50, 600, 200), wxRect()); }, *wxWHITE);
    VaskTest::WriteScreenshot(whole, "graph_range_hatch");
    const int hatched = CountPixels(whole, wxRect(110, 100, 180, 100), isInk);
    EXPECT_GT(hatched, 500);
    // At most half of the 18000 pixels may be ink, which tells a hatch from a solid fill.
    EXPECT_LT(hatched, 180 * 100 / 2);
    EXPECT_EQ(CountPixels(whole, wxRect(310, 50, 200, 200), isInk), 0);
    const wxRect excluded(150, 50, 100, 100);
    const wxBitmap cut = Draw([&](wxDC& dc) { Plot::DrawRange(e, dc, 0, wxRect(0, 50, 600, 200), excluded); }, *wxWHITE);
    // The probe is inset by 2 pixels from the excluded rectangle, so its border does not count.
    // The next two checks look left and right of it, where the hatch must go on.
    EXPECT_EQ(CountPixels(cut, wxRect(152, 52, 96, 96), isInk), 0);
    EXPECT_GT(CountPixels(cut, wxRect(105, 60, 40, 80), isInk), 0);
    EXPECT_GT(CountPixels(cut, wxRect(255, 60, 40, 80), isInk), 0);
}

TEST_F(ElementDrawGuiTest, RangeTagFallsBackToTheTextAfterTheFirstBlank)
{
    CElement& e = Make(12, 100, 300);
    Plot::SRangeInfo info;
    info.m_colours = {GuiColours::SRgba{0, 255, 0, 255}, GuiColours::SRgba{255, 0, 0, 255}, GuiColours::SRgba{0, 0, 255, 255}};
    const wxRect tag(50, 50, 80, 30);
    // Loose enough to take in glyph edges blended with the blue ground, while neither white nor
    // pure blue passes. The blue test is exact and rejects white through its red channel.
    auto red = [](const wxColour& c) { return c.Red() > 150 && c.Blue() < 120; };
    auto blue = [](const wxColour& c) { return c.Blue() == 255 && c.Red() == 0; };
    // The whole text is too wide for the 80-pixel tag, so what follows the blank, "ab", is drawn
    // instead.
    info.m_secondText = "Averyverylongwordthatcannotfit ab";
    e.SetRangeStyle({}, {}, info);
    const wxBitmap fallback = Draw([&](wxDC& dc) { Plot::DrawRangeTag(e, dc, tag); }, *wxWHITE);
    EXPECT_GT(CountPixels(fallback, tag, red), 0);
    EXPECT_GT(CountPixels(fallback, tag, blue), 0);
    // The tag spans columns 50 to 129. The short text ends before column 100, so red beyond it
    // would mean the long text was drawn.
    EXPECT_EQ(CountPixels(fallback, wxRect(100, 50, 30, 30), red), 0) << "only the short text";
    // Without a blank there is nothing to fall back to: the text is left out, but the tag is still
    // filled.
    info.m_secondText = "Averyverylongwordthatcannotfitab";
    e.SetRangeStyle({}, {}, info);
    const wxBitmap empty = Draw([&](wxDC& dc) { Plot::DrawRangeTag(e, dc, tag); }, *wxWHITE);
    EXPECT_EQ(CountPixels(empty, tag, red), 0);
    EXPECT_GT(CountPixels(empty, tag, blue), 0);
}

TEST_F(ElementDrawGuiTest, RangeRectangles)
{
    CElement& e = Make(12, -20, 300);
    const wxRect r(0, 10, 250, 100);
    // The range of -20 to 300 is cut to the rectangle's columns 0 to 249, and the bar sits one row
    // lower than the rectangle.
    EXPECT_EQ(Plot::GetRangeBarRect(e, r), wxRect(0, 11, 250, 100));
    EXPECT_EQ(Plot::GetRangeCaptionRect(e, r), wxRect(0, 10 + 100 + 1 + 2, 250, 26));
    m_host->m_scale = 2.0;
    // The scale is read on each call, so the same element gives a new result without another
    // layout. The caption's height doubles from 26 to 52, while the last part of its offset goes
    // from 2 to 3.
    EXPECT_EQ(Plot::GetRangeCaptionRect(e, r), wxRect(0, 10 + 100 + 1 + 3, 250, 52));
}

TEST_F(ElementDrawGuiTest, DegenerateRectanglesDrawNothing)
{
    CElement& region = Make(5, 100, 300);
    // Built by hand because Make would reuse m_element, and three elements have to exist side by
    // side here.
    CElement range;
    Plot::CreatePlotElement(range, 12, &m_plot);
    range.SetRange(100, 300);
    range.UpdateLayout();
    range.SetRangeStyle(GuiColours::SolidPen({94, 102, 107, 255}), GuiColours::SolidBrush({0, 0, 255, 255}), {});
    CElement marker;
    Plot::CreatePlotElement(marker, 8, &m_plot);
    marker.SetRange(150, 150);
    marker.UpdateLayout();
    const wxBitmap b = Draw(
        [&](wxDC& dc) {
            // Zero width, zero height and negative height must each be turned away before any
            // drawing; a single stray pixel fails the count below.
            Plot::DrawRegion(region, dc, 0, wxRect(0, 50, 0, 200));
            Plot::DrawRegion(region, dc, 0, wxRect(0, 50, 600, -5));
            Plot::DrawRange(range, dc, 0, wxRect(0, 50, 600, 0), wxRect());
            Plot::DrawMarkers(marker, dc, wxRect(0, 50, 0, 300));
            Plot::DrawMarkers(marker, dc, wxRect(0, 50, 600, 0));
        },
        *wxWHITE);
    EXPECT_EQ(CountPixels(b, wxRect(0, 0, 600, 400), Not(*wxWHITE)), 0);
}

}  // namespace
