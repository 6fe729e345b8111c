// The gauges painted into bitmaps and probed pixel by pixel.
#include <gtest/gtest.h>

#include <memory>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "kivo/filemanager/view/ui/UsageGauge.h"
#include "tests/support/GuiTestSupport.h"

using namespace Kivo::FileManager::View;

namespace {

// Draws each gauge straight into a bitmap, without a paint event, and compares chosen pixels with
// the expected colours listed here. Values go in through SetValues in the order free, deleted,
// used, and the drawing size is the one handed to Draw, not the window's own. The fixture supplies
// the parent frame that each gauge needs and a helper for drawing one gauge. The last test lays
// several gauges out on one sheet and saves it as a picture.
const wxColour kBorder(30, 30, 30);
const wxColour kBlack(0, 0, 0);
const wxColour kUsed(224, 116, 116);
const wxColour kFree(116, 224, 116);
const wxColour kDeleted(224, 224, 116);
const wxColour kGrey(156, 156, 156);

class UsageGauges : public ::testing::Test {
protected:
    // The tests never show the frame. It serves as parent, so gauges made with new belong to it
    // and need no delete.
    UsageGauges() : m_frame(new wxFrame(nullptr, wxID_ANY, "gauges")) {}
    // Destroy is how wxWidgets disposes of a top level window, and the child gauges go with it.
    ~UsageGauges() override { m_frame->Destroy(); }

    wxBitmap Paint(CUsageBase& gauge, int w, int h)
    {
        wxBitmap bitmap(w, h, 24);
        wxMemoryDC dc(bitmap);
        // The bitmap starts with undefined pixels. Filling it with the gauge's own background
        // gives the probes for untouched pixels a known colour.
        dc.SetBackground(wxBrush(gauge.GetBackgroundColour()));
        dc.Clear();
        gauge.Draw(dc, wxSize(w, h));
        // A bitmap must not stay selected in a DC while it is read or drawn elsewhere, so it is
        // released before the return.
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }

    wxFrame* m_frame;
};

TEST_F(UsageGauges, BarSegments)
{
    auto* bar = new CUsageBar(m_frame, wxID_ANY);
    const wxColour bg = bar->GetBackgroundColour();
    struct SProbe {
        int x;
        wxColour colour;
    };
    // With 60 free, 10 deleted and 30 used on 200 px, used takes 30 % or 60 px, so the dividing
    // line falls on x 60. Separate, deleted takes the next 20 px up to a second line at x 80.
    // Merged, there is no second line and the deleted share has the free colour. A used share of 1
    // px leaves only the line at x 2, with background at x 1.
    struct SCase {
        const char* what;
        double free, deleted, used;
        bool merge, vivid;
        int w;
        std::vector<SProbe> probes;
    } const cases[] = {
        {"all zero: border only", 0, 0, 0, true, false, 100, {{1, bg}, {50, bg}, {98, bg}, {0, kBorder}, {99, kBorder}}},
        {"0.5 % used: no used segment", 99.5, 0, 0.5, true, false, 100, {{0, kBorder}, {1, kFree}, {98, kFree}}},
        {"1 px used: line at 2", 99, 0, 1, true, false, 100, {{1, bg}, {2, kBlack}, {3, kFree}}},
        {"merged", 60, 10, 30, true, false, 200, {{1, kUsed}, {59, kUsed}, {60, kBlack}, {61, kFree}, {79, kFree},
                                                 {198, kFree}, {199, kBorder}}},
        {"separate", 60, 10, 30, false, false, 200, {{59, kUsed}, {60, kBlack}, {61, kDeleted}, {79, kDeleted},
                                                    {80, kBlack}, {81, kFree}}},
        {"vivid", 60, 10, 30, false, true, 200, {{30, wxColour(255, 0, 0)}, {70, wxColour(255, 255, 0)},
                                                {150, wxColour(0, 255, 0)}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One bar serves all the cases, so both modes are set each time and nothing carries over
        // from the case before.
        bar->SetMerged(c.merge);
        bar->SetVivid(c.vivid);
        bar->SetValues(c.free, c.deleted, c.used);
        const wxBitmap bitmap = Paint(*bar, c.w, 20);
        // The colours are compared as CSS text, so a mismatch prints readable values.
        for (const SProbe& p : c.probes)
            EXPECT_EQ(VaskTest::PixelAt(bitmap, p.x, 10).GetAsString(wxC2S_CSS_SYNTAX), p.colour.GetAsString(wxC2S_CSS_SYNTAX)) << "x " << p.x;
        EXPECT_EQ(VaskTest::PixelAt(bitmap, c.w / 2, 0), kBorder);
        EXPECT_EQ(VaskTest::PixelAt(bitmap, c.w / 2, 19), kBorder);
    }
    // The getters still hold the values of the last case in the table.
    EXPECT_DOUBLE_EQ(bar->GetUsed(), 30);
    EXPECT_DOUBLE_EQ(bar->GetDeleted(), 10);
    EXPECT_DOUBLE_EQ(bar->GetFree(), 60);
}

TEST_F(UsageGauges, CircleShares)
{
    auto* circle = new CUsageCircle(m_frame, wxID_ANY);
    const wxColour bg = circle->GetBackgroundColour();
    // Quarter used: the sector covers the upper right quarter (three o'clock back to twelve).
    circle->SetValues(75, 0, 25);
    // In a 29 px circle the centre is at 14, so the four probes at 9 and 19 fall into one quarter
    // each.
    wxBitmap bitmap = Paint(*circle, 29, 29);
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(bitmap, 19, 9), kGrey, 24));
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(bitmap, 9, 9), bg, 24));
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(bitmap, 9, 19), bg, 24));
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(bitmap, 19, 19), bg, 24));
    VaskTest::WriteScreenshot(bitmap, "usage-circle-quarter");

    // Outline only: all zero, 0.4 free with 0.3 used, and a circle below 5 px.
    const struct {
        // With 0.4 free and 0.3 used, the ratio alone would give used about 43 % and cover the
        // probe at 19, 9. That pixel must stay background, so such small totals draw no sector.
        double free, used;
        int size;
    } outlines[] = {{0, 0, 29}, {0.4, 0.3, 29}, {50, 50, 4}};
    for (const auto& o : outlines) {
        circle->SetValues(o.free, 0, o.used);
        bitmap = Paint(*circle, o.size, o.size);
        // At 4 px the probe positions lie outside the bitmap, so that case only runs the drawing.
        if (o.size > 4) {
            EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(bitmap, 19, 9), bg, 24)) << o.free;
            EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(bitmap, 14, 14), bg, 24));
            // The outline crosses the middle row near the left edge.
            bool outline = false;
            // A mark in any of the first four columns is enough, so the test does not depend on
            // the exact column of the curve.
            for (int x = 0; x < 4; ++x)
                outline = outline || !VaskTest::ColourNear(VaskTest::PixelAt(bitmap, x, 14), bg, 24);
            EXPECT_TRUE(outline);
        }
    }
}

TEST_F(UsageGauges, ScreenshotsOfBothModes)
{
    auto* merged = new CUsageBar(m_frame, wxID_ANY, wxPoint(10, 10), wxSize(200, 20));
    auto* separate = new CUsageBar(m_frame, wxID_ANY, wxPoint(10, 40), wxSize(200, 20));
    auto* vivid = new CUsageBar(m_frame, wxID_ANY, wxPoint(10, 70), wxSize(200, 20));
    auto* circle = new CUsageCircle(m_frame, wxID_ANY, wxPoint(220, 10), wxSize(29, 29));
    // SetMerged is not called here, so this bar shows the default mode, which the last pixel check
    // expects to be merged.
    merged->SetValues(60, 10, 30);
    separate->SetMerged(false);
    separate->SetValues(60, 10, 30);
    vivid->SetMerged(false);
    vivid->SetVivid(true);
    vivid->SetValues(60, 10, 30);
    circle->SetValues(75, 0, 25);
    wxBitmap sheet(260, 100, 24);
    {
        wxMemoryDC dc(sheet);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        for (CUsageBase* gauge : {static_cast<CUsageBase*>(merged), static_cast<CUsageBase*>(separate),
                                  static_cast<CUsageBase*>(vivid)}) {
            // Draw paints from the origin of its DC, so each bar gets a bitmap of its own that is
            // then copied to the bar's position. The inner scope ends first, which frees the
            // bitmap from its DC.
            wxBitmap one(200, 20, 24);
            {
                wxMemoryDC inner(one);
                gauge->Draw(inner, wxSize(200, 20));
            }
            dc.DrawBitmap(one, gauge->GetPosition());
        }
        wxBitmap round(29, 29, 24);
        {
            wxMemoryDC inner(round);
            // The circle leaves the corners of its square unpainted, so they are filled
            // beforehand.
            inner.SetBackground(wxBrush(circle->GetBackgroundColour()));
            inner.Clear();
            circle->Draw(inner, wxSize(29, 29));
        }
        dc.DrawBitmap(round, circle->GetPosition());
    }
    // Both probes are at 70, 10 within their bar, in the deleted share from 61 to 79. The separate
    // bar starts at y 40 and the merged one at y 10.
    EXPECT_EQ(VaskTest::PixelAt(sheet, 80, 50), kDeleted);
    EXPECT_EQ(VaskTest::PixelAt(sheet, 80, 20), kFree);
    VaskTest::WriteScreenshot(sheet, "usage-gauges");
}

}  // namespace
