// Waveform curves drawn into bitmaps: pens by segment, envelopes, no-data areas.
#include <cmath>

#include <wx/defs.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include "src/panel/graph/CurveDraw.h"
#include "tests/src/panel/graph/DrawFixture.h"
#include "tests/src/panel/graph/core/FakeSource.h"

namespace {

using VaskTest::CFakeSource;
using VaskTest::ColourNear;

// Draws waveform curves into bitmaps and judges the result by counting or sampling pixels. Make
// prepares a curve from a generated sine, and a test then adds segments or a highlight before it
// passes the curve to the drawing functions. Mode 0 is drawn with pens chosen by segment, while
// mode 1 draws only where a highlight is set. Segments and highlights are given in pixel columns
// of the row, but the view is given in frames.
class CurveDrawGuiTest : public VaskTest::CDrawFixture {
protected:
    std::unique_ptr<Plot::CCurve> Make(int mode, SGraphRange view)
    {
        // A sine with a peak of 0.9 and a period of about 126 frames, so a view of 2000 frames
        // holds some 16 waves.
        auto source = std::make_shared<CFakeSource>(
            CFakeSource::Make(1, 2000, [](int, int f) { return float(0.9 * std::sin(f / 20.0)); }));
        auto curve = std::make_unique<Plot::CCurve>(GraphCurveSpec(0, 5, 1, mode), source, 1);
        curve->SetView(view, -1.0f, 1.0f);
        // With 2000 frames on 400 columns a column covers 5 frames. The range from -1 to 1 on 200
        // rows gives 100 rows per unit, so the peak of 0.9 reaches up to about row 10.
        curve->SetRowSize(400, 200);
        // Comes last, after the view and the row size have been set.
        curve->Compute();
        return curve;
    }
    // Matches the colour exactly, with a tolerance of 0. The colour is captured by copy because
    // the returned function outlives the argument.
    static std::function<bool(const wxColour&)> Is(const wxColour& c)
    {
        return [c](const wxColour& p) { return ColourNear(p, c, 0); };
    }
};

TEST_F(CurveDrawGuiTest, SegmentsChooseThePens)
{
    auto curve = Make(0, {0, 2000});
    const wxRect rect(0, 0, 400, 200);
    const wxColour main(234, 136, 54), gap(120, 128, 134);
    // Covers columns 0 to 200, the left half of the row. The rest belongs to no segment and gets
    // the gap colour. The counts skip columns 195 to 204, where the two pens meet.
    curve->BuildSegments({{0, 200, 3}});
    const wxBitmap b = Draw([&](wxDC& dc) { Plot::DrawCurve(*curve, dc, 0, rect); }, *wxWHITE, 400, 200);
    VaskTest::WriteScreenshot(b, "graph_curve_segments");
    EXPECT_GT(CountPixels(b, wxRect(0, 0, 195, 200), Is(main)), 100);
    EXPECT_EQ(CountPixels(b, wxRect(0, 0, 195, 200), Is(gap)), 0);
    EXPECT_GT(CountPixels(b, wxRect(205, 0, 195, 200), Is(gap)), 100);
    EXPECT_EQ(CountPixels(b, wxRect(205, 0, 195, 200), Is(main)), 0);
    // The picture stays inside the row around its middle: a peak of 0.9 of half the height.
    EXPECT_EQ(CountPixels(b, wxRect(0, 0, 400, 8), Not(*wxWHITE)), 0);
}

TEST_F(CurveDrawGuiTest, GraphicsContextDrawsCrispAndIsRestored)
{
    auto curve = Make(0, {0, 2000});
    // Without segments the whole curve is drawn in the gap colour, so the picture has a single pen
    // colour to check.
    curve->BuildSegments({});
    const wxColour gap(120, 128, 134);
    wxAntialiasMode after = wxANTIALIAS_NONE;
    const wxBitmap b = Draw(
        [&](wxDC& dc) {
            // wxGCDC has no constructor for a plain wxDC, so the cast relies on Draw handing out a
            // memory DC.
            wxGCDC gcdc(static_cast<wxMemoryDC&>(dc));
            // Set to a mode other than the starting value of the variable after, so the check
            // proves that DrawCurve put it back.
            gcdc.GetGraphicsContext()->SetAntialiasMode(wxANTIALIAS_DEFAULT);
            Plot::DrawCurve(*curve, gcdc, 0, wxRect(0, 0, 400, 200));
            // Read here because the graphics context lives only as long as gcdc, which ends with
            // this function.
            after = gcdc.GetGraphicsContext()->GetAntialiasMode();
        },
        *wxWHITE, 400, 200);
    EXPECT_EQ(after, wxANTIALIAS_DEFAULT);
    EXPECT_GT(CountPixels(b, wxRect(0, 0, 400, 200), Is(gap)), 100);
    // No smoothed edge pixels: every pixel is the pen's colour or the background.
    EXPECT_EQ(CountPixels(b, wxRect(0, 0, 400, 200),
                          [&](const wxColour& c) { return !ColourNear(c, gap, 0) && !ColourNear(c, *wxWHITE, 0); }),
              0);
}

TEST_F(CurveDrawGuiTest, EnvelopeNeedsAHighlight)
{
    auto curve = Make(1, {0, 2000});
    const wxRect rect(0, 0, 400, 200);
    const wxBitmap none = Draw([&](wxDC& dc) { Plot::DrawCurve(*curve, dc, 0, rect); }, *wxWHITE, 400, 200);
    EXPECT_EQ(CountPixels(none, rect, Not(*wxWHITE)), 0);
    // The same curve is drawn again without a new Compute; the highlight alone makes the envelope
    // appear.
    curve->SetHighlight(100, 300);
    const wxBitmap drawn = Draw([&](wxDC& dc) { Plot::DrawCurve(*curve, dc, 0, rect); }, *wxWHITE, 400, 200);
    EXPECT_GT(CountPixels(drawn, wxRect(100, 0, 200, 200), Not(*wxWHITE)), 0);
    // Checks columns 0 to 98, and the next line columns 302 to 399, which leaves a little room for
    // the pen at both edges of the highlight.
    EXPECT_EQ(CountPixels(drawn, wxRect(0, 0, 99, 200), Not(*wxWHITE)), 0);
    EXPECT_EQ(CountPixels(drawn, wxRect(302, 0, 98, 200), Not(*wxWHITE)), 0);
}

TEST_F(CurveDrawGuiTest, NoDataAreas)
{
    // Half of this view lies before frame 0, where there is no data. Of the 400 columns that is
    // the first 200, or x from 10 to 210 with the rectangle's offset of 10.
    auto curve = Make(0, {-1000, 1000});
    const wxBitmap b = Draw([&](wxDC& dc) { Plot::DrawNoDataAreas(*curve, dc, wxRect(10, 20, 400, 200)); }, *wxWHITE);
    const wxColour ink(31, 36, 39);
    // The point at x = 100 lies in the part without data, x = 300 where data exists, and x = 5
    // left of the rectangle, which must stay untouched.
    EXPECT_TRUE(ColourNear(VaskTest::PixelAt(b, 100, 100), ink, 0));
    EXPECT_TRUE(ColourNear(VaskTest::PixelAt(b, 300, 100), *wxWHITE, 0));
    EXPECT_TRUE(ColourNear(VaskTest::PixelAt(b, 5, 100), *wxWHITE, 0));
}

}  // namespace
