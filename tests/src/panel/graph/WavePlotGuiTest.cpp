// The plot window: its texts and probe colours rendered into bitmaps, the play cursor's
// fast path and throttle, the resize settling and the toolkit's mouse events.
#include <algorithm>
#include <cstdio>
#include <string>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/region.h>

#include "kivo/app/ManualClock.h"
#include "src/framework/colour/ColourConstants.h"
#include "src/framework/colour/ui/GuiColours.h"
#include "src/panel/graph/ElementDraw.h"
#include "src/panel/graph/GridLines.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "tests/src/panel/graph/DrawFixture.h"
#include "tests/src/panel/graph/core/FakeSource.h"
#include "widgets/Theme.h"

namespace {

using VaskTest::CFakeSource;

bool SameImage(const wxBitmap& a, const wxBitmap& b)
{
    const wxImage ia = a.ConvertToImage();
    const wxImage ib = b.ConvertToImage();
    return ia.GetWidth() == ib.GetWidth() && ia.GetHeight() == ib.GetHeight() &&
           std::equal(ia.GetData(), ia.GetData() + size_t(ia.GetWidth()) * ia.GetHeight() * 3, ib.GetData());
}

class WavePlot : public VaskTest::CDrawFixture {
protected:
    WavePlot()
    {
        m_frame->SetClientSize(1000, 400);
        m_plot->SetSize(0, 0, 1000, 400);
        m_plot->SetTextLog(&m_texts);
    }
    ~WavePlot() override { m_frame->Destroy(); }

    void ShowSample(int channels = 1) { ShowSampleOn(*m_plot, channels); }
    static void ShowSampleOn(CPnlWavePlot& plot, int channels)
    {
        plot.BeginUpdate();
        plot.AddCurve(std::make_shared<CFakeSource>(CFakeSource::Make(channels, 10000, [](int, int f) {
                          return 0.5f * float((f / 50) % 2 ? 1 : -1);
                      })),
                      GraphCurveSpec::MakeDefault());
        plot.SetVisibleRange({0, 10000});
        plot.SetAmplitudeRange(-1.05f, 1.05f);
        plot.EndUpdate();
    }
    wxBitmap Paint()
    {
        wxBitmap bitmap(1000, 400, 24);
        wxMemoryDC dc(bitmap);
        m_plot->PaintTo(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    }
    int Count(const wxBitmap& bitmap, const wxRect& area, const wxColour& colour)
    {
        return CountPixels(bitmap, area, [colour](const wxColour& p) { return VaskTest::ColourNear(p, colour, 0); });
    }
    wxRect Channel(int i) const
    {
        const Plot::SRect& r = m_plot->Model().Geometry().GetRect(i);
        return wxRect(r.x, r.y, std::min(r.width, 1000), r.height);
    }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("plot"));
    CPnlWavePlot* m_plot = new CPnlWavePlot(m_frame, 0);
    std::vector<wxString> m_texts;
};

// The pale plate text as drawn on the plot's white ground: a darker theme colour that reads.
wxColour PlateText() { return Widgets::CTheme::Readable(wxColour(213, 225, 233), Widgets::CTheme::GetColour(0)); }

TEST_F(WavePlot, WelcomeText)
{
    const wxBitmap bitmap = Paint();
    EXPECT_EQ(m_texts, (std::vector<wxString>{"Welcome to Vask Sample Editor", "",
                                              "Drag Audio Files Here For Automatic Import"}));
    EXPECT_GT(Count(bitmap, Channel(0), PlateText()), 50);
    EXPECT_EQ(Count(bitmap, Channel(0), wxColour(213, 225, 233)), 0);
    EXPECT_EQ(Count(bitmap, wxRect(0, 0, 1000, 400), wxColour(153, 0, 0)), 0);
    m_texts.clear();
    m_plot->SetWelcomeEnabled(false);
    Paint();
    EXPECT_TRUE(m_texts.empty());
}

TEST_F(WavePlot, RecordingTexts)
{
    m_plot->SetRecordingState(2, 60);
    wxBitmap bitmap = Paint();
    EXPECT_EQ(m_texts, (std::vector<wxString>{"Recording Armed [C4]", "",
                                              "Waiting for Input to Exceed Recording Threshold",
                                              "Press Space or Record to Start Manually", "Press Esc to Abort"}));
    EXPECT_GT(Count(bitmap, Channel(0), wxColour(153, 0, 0)), 200);
    // The first line stays pale on its red box; the hints below it take the readable colour.
    EXPECT_GT(Count(bitmap, Channel(0), wxColour(213, 225, 233)), 50);
    EXPECT_GT(Count(bitmap, Channel(0), PlateText()), 50);
    VaskTest::WriteScreenshot(bitmap, "plot_recording_armed");

    struct SCase {
        int state;
        int note;
        const char* first;
        bool box;
    } cases[] = {{1, -1, "Importing...", false}, {2, -1, "Recording Armed", true}, {3, -1, "Recording", true}};
    for (const SCase& c : cases) {
        m_texts.clear();
        m_plot->SetRecordingState(c.state, c.note);
        bitmap = Paint();
        ASSERT_FALSE(m_texts.empty());
        EXPECT_EQ(m_texts[0], c.first);
        EXPECT_EQ(Count(bitmap, Channel(0), wxColour(153, 0, 0)) > 0, c.box) << c.state;
    }
}

class GraphTexts : public VaskTest::CDrawFixture {};

TEST_F(GraphTexts, ContrastOfEveryTextOnItsGround)
{
    // The graph's texts in their colours, on the ground the plot gives them; printed as a table.
    const wxColour white = Widgets::CTheme::GetColour(0);
    const wxColour dark(31, 36, 39);
    const wxColour red = Widgets::CTheme::Darken(wxColour(255, 0, 0), 0.6);
    struct SPair {
        std::string text;
        wxColour colour;
        wxColour ground;
    };
    std::vector<SPair> pairs{
        {"welcome and recording hints", PlateText(), white},
        {"recording first line", wxColour(213, 225, 233), red},
        {"grid labels", Plot::CTimeGridLine::LabelColour(white), white},
        {"grid labels, dark plot", Plot::CTimeGridLine::LabelColour(dark), dark},
        {"gain factor", wxColour(94, 102, 107), white},
    };
    // The time labels over the loop region's bar, plain, hot and dimmed, as the plot fills it.
    Plot::CElement loop;
    Plot::CreatePlotElement(loop, 10, &m_plot);
    loop.SetRange(200, 600);
    loop.UpdateLayout();
    const wxRect channel(0, 40, 1000, 300);
    for (const wxColour& plot : {white, dark}) {
        for (const char* state : {"plain", "hot", "dimmed"}) {
            Plot::CHotPart slot;
            if (std::string(state) == "hot")
                slot.Set(loop.GetPart(1));
            loop.GetPart(1).m_dimmed = std::string(state) == "dimmed";
            wxRegion body;
            wxColour fill;
            ASSERT_TRUE(Plot::RegionBody(loop, channel, plot, body, fill)) << state;
            pairs.push_back({std::string("time labels on the loop bar, ") + state + (plot == dark ? ", dark plot" : ""),
                             Plot::CTimeGridLine::LabelColour(fill), fill});
        }
    }
    std::printf("%-44s %-8s %-8s %s\n", "text", "colour", "ground", "contrast");
    for (const SPair& p : pairs) {
        const double ratio = Widgets::CThemeColours::Contrast(Widgets::ToRgba(p.colour), Widgets::ToRgba(p.ground));
        std::printf("%-44s %-8s %-8s %5.2f:1%s\n", p.text.c_str(),
                    p.colour.GetAsString(wxC2S_HTML_SYNTAX).utf8_str().data(),
                    p.ground.GetAsString(wxC2S_HTML_SYNTAX).utf8_str().data(), ratio,
                    ratio < Widgets::CTheme::kLegibleContrast ? "  below 4.5" : "");
        EXPECT_GE(ratio, Widgets::CTheme::kLegibleContrast) << p.text;
    }
}

// The time labels in the band above the graph: where the loop region's bar lies under a
// label, the label's pixels there take a colour that reads on the bar, elsewhere one that
// reads on the plot, whatever the plot's colour and the bar's state.
TEST_F(WavePlot, TimeLabelsReadOnTheLoopBarAndBesideIt)
{
    ShowSample();
    // A bar from 300 to 700 pixels; labels every 100 pixels, one straddling the bar's start.
    Plot::CElement* loop = m_plot->AddElement(10, {3000, 7000});
    ASSERT_NE(nullptr, loop);
    for (int32_t frame : {1000, 2000, 2800, 4000, 5000, 6000, 8000})
        m_plot->AddTimeLabel(frame, wxString::Format(wxS("%d ms"), frame / 10));
    const wxRect r = Channel(0);
    const wxRect band(r.x, r.y - 20, r.width, 20);
    for (const wxColour& plot : {Widgets::CTheme::GetColour(0), wxColour(31, 36, 39)}) {
        for (bool dimmed : {false, true}) {
            SCOPED_TRACE(plot.GetAsString(wxC2S_HTML_SYNTAX) + (dimmed ? " dimmed" : ""));
            m_plot->SetBackgroundColour(plot);
            loop->GetPart(1).m_dimmed = dimmed;
            wxRegion body;
            wxColour fill;
            ASSERT_TRUE(Plot::RegionBody(*loop, r, plot, body, fill));
            const wxRect bar = body.GetBox();
            ASSERT_GT(bar.width, 300);
            const wxBitmap bitmap = Paint();
            if (!dimmed && plot != Widgets::CTheme::GetColour(0))
                VaskTest::WriteScreenshot(bitmap.GetSubBitmap(wxRect(0, 0, 1000, 120)), "plot_time_labels_on_loop_bar");
            // Inside the bar: the labels at 400, 500 and 600 pixels and the end of the one at 280.
            for (int x : {bar.x + 1, 405, 505, 605}) {
                const wxRect text(x, band.y + 3, std::min(40, bar.x + bar.width - 1 - x), 13);
                EXPECT_GE(StrongestContrast(bitmap, text, fill), Widgets::CTheme::kLegibleContrast) << "on the bar at " << x;
            }
            // Beside the bar: the labels at 100, 200 and 800 pixels and the start of the one at 280.
            for (int x : {105, 205, 805, 285}) {
                const wxRect text(x, band.y + 3, std::min(40, x < bar.x ? bar.x - x : 40), 13);
                EXPECT_GE(StrongestContrast(bitmap, text, plot), Widgets::CTheme::kLegibleContrast) << "beside the bar at " << x;
            }
        }
    }
}

TEST_F(WavePlot, SideCaptionsForTheTwoChannelCurves)
{
    auto data = std::make_shared<CFakeSource>(CFakeSource::Constant(2, 1000, 0.5f));
    m_plot->AddCurve(data, GraphCurveSpec(0, 5, 1, 4));
    m_plot->AddCurve(data, GraphCurveSpec(4, 5, 2, 5));
    m_plot->SetVisibleRange({0, 1000});
    Paint();
    EXPECT_EQ(m_texts, (std::vector<wxString>{"Left", "Right"}));
}

TEST_F(WavePlot, CursorOnlyRedrawKeepsTheBackImage)
{
    ShowSample();
    m_plot->ShowPlayCursor(true);
    m_plot->SetPlayPosition(5000);
    wxTheApp->ProcessPendingEvents();
    Paint();  // full: back image made, cursor on the front
    const wxBitmap back = m_plot->GetBackImage().GetSubBitmap(wxRect(0, 0, 1000, 400));
    const wxColour cursor(164, 175, 183);
    const int x = m_plot->FrameToPixel(5000);
    wxBitmap front = m_plot->GetFrontImage().GetSubBitmap(wxRect(0, 0, 1000, 400));
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(front, x, 150), cursor, 0));

    // Positions faster than paints: one notice in flight, handled once.
    for (int32_t f = 5100; f < 6000; f += 100)
        m_plot->SetPlayPosition(f);
    EXPECT_EQ(m_plot->Model().GetPostedCount(), 2);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_plot->Model().GetHandledCount(), 2);

    // The cursor-only path: the window gets the cursor at its new place; the back image is
    // untouched.
    wxBitmap window = Paint();
    const int x2 = m_plot->FrameToPixel(5900);
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(window, x2, 150), cursor, 0));
    EXPECT_TRUE(SameImage(back, m_plot->GetBackImage().GetSubBitmap(wxRect(0, 0, 1000, 400))));

    // Hidden: a full repaint without it.
    m_plot->ShowPlayCursor(false);
    window = Paint();
    EXPECT_FALSE(VaskTest::ColourNear(VaskTest::PixelAt(window, x2, 150), cursor, 0));
    EXPECT_EQ(m_plot->Model().GetPostedCount(), 0);

    // A position at the view's end draws nothing; one at its start is drawn.
    m_plot->ShowPlayCursor(true);
    m_plot->SetPlayPosition(10000);
    window = Paint();
    EXPECT_EQ(Count(window, wxRect(999, 60, 1, 290), cursor), 0);
    m_plot->SetPlayPosition(0);
    window = Paint();
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(window, 0, 150), cursor, 0));
}

// A series of cursor moves painted onto one lasting target (as a window keeps its pixels)
// gives, after every step, the image of a twin plot that redraws everything at the same
// state; and none of the moves redraws the back image.
TEST_F(WavePlot, CursorMovesPaintTheSameImageAsAFullRedraw)
{
    enum { kMove, kBurst, kHide, kShow };
    struct SStep {
        const char* what;
        int action;
        int32_t frame;
        int32_t cursorAt;  // the frame the cursor shows at, or -1
    };
    // The view is 10000 frames over 1000 pixels: ten frames a pixel.
    const SStep steps[] = {
        {"start", kMove, 5000, 5000},
        {"no move", kMove, 5000, 5000},
        {"under a pixel", kMove, 5004, 5004},
        {"one pixel on", kMove, 5012, 5012},
        {"several pixels on", kMove, 5100, 5100},
        {"one pixel back", kMove, 5090, 5090},
        {"several pixels back", kMove, 4000, 4000},
        {"positions faster than paints", kBurst, 6000, 6481},
        {"far", kMove, 9000, 9000},
        {"hidden", kHide, 0, -1},
        {"moved while hidden", kMove, 3000, -1},
        {"shown again", kShow, 0, -1},
        {"placed after showing", kMove, 3000, 3000},
        {"the first column", kMove, 0, 0},
        {"the last column", kMove, 9990, 9990},
        {"the view's end: no cursor", kMove, 10000, -1},
        {"back in view", kMove, 2500, 2500},
    };
    ShowSample(2);
    auto* twin = new CPnlWavePlot(m_frame, 1);
    twin->SetSize(0, 0, 1000, 400);
    ShowSampleOn(*twin, 2);
    for (CPnlWavePlot* plot : {m_plot, twin})
        plot->ShowPlayCursor(true);

    wxBitmap target(1000, 400, 24);
    wxMemoryDC dc(target);
    m_plot->PaintTo(dc);
    const wxBitmap back = m_plot->GetBackImage().GetSubBitmap(wxRect(0, 0, 1000, 400));
    const int fullRedraws = m_plot->GetFullRedrawCount();
    const wxColour cursor(164, 175, 183);
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.what);
        for (CPnlWavePlot* plot : {m_plot, twin}) {
            if (step.action == kMove) {
                plot->SetPlayPosition(step.frame);
            } else if (step.action == kBurst) {
                for (int32_t f = step.frame; f < step.frame + 500; f += 37)
                    plot->SetPlayPosition(f);
            } else {
                plot->ShowPlayCursor(step.action == kShow);
            }
        }
        wxTheApp->ProcessPendingEvents();
        m_plot->PaintTo(dc);
        twin->Refresh();
        wxBitmap full(1000, 400, 24);
        {
            wxMemoryDC twinDc(full);
            twin->PaintTo(twinDc);
        }
        dc.SelectObject(wxNullBitmap);
        EXPECT_TRUE(SameImage(target, full));
        const int y = Channel(0).y + Channel(0).height / 2;
        if (step.cursorAt >= 0) {
            const int x = m_plot->FrameToPixel(step.cursorAt);
            EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(target, x, y), cursor, 0));
        }
        EXPECT_TRUE(SameImage(m_plot->GetFrontImage().GetSubBitmap(wxRect(0, 0, 1000, 400)),
                              twin->GetFrontImage().GetSubBitmap(wxRect(0, 0, 1000, 400))));
        dc.SelectObject(target);
        EXPECT_EQ(m_plot->GetFullRedrawCount(), fullRedraws);
    }
    EXPECT_TRUE(SameImage(back, m_plot->GetBackImage().GetSubBitmap(wxRect(0, 0, 1000, 400))));
    // Every reference was a full redraw.
    EXPECT_EQ(twin->GetFullRedrawCount(), int(std::size(steps)));

    // A change of content still redraws everything.
    m_plot->SetVisibleRange({0, 5000});
    m_plot->PaintTo(dc);
    EXPECT_EQ(m_plot->GetFullRedrawCount(), fullRedraws + 1);
}

TEST_F(WavePlot, ResizeSettlesAfterATimer)
{
    std::vector<Plot::SSize> sizes;
    m_frame->Bind(EVT_GRAPH_SIZE, [&](CGraphSizeEvent& e) { sizes.push_back(e.GetSize()); });
    m_plot->SetSize(0, 0, 800, 300);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], (Plot::SSize{800, 300}));
    EXPECT_EQ(m_plot->Model().Geometry().GetWidth(), 800);
    m_clock.Advance(99);
    EXPECT_EQ(sizes.size(), 1u);
    m_clock.Advance(1);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[1], (Plot::SSize{800, 300}));
    // Nothing is sent while recording.
    m_plot->SetRecordingState(1, -1);
    m_plot->SetSize(0, 0, 700, 300);
    m_clock.Advance(100);
    EXPECT_EQ(sizes.size(), 2u);
}

TEST_F(WavePlot, ToolkitMouseEventsBecomeGraphEvents)
{
    ShowSample();
    std::vector<int> pans;
    std::vector<int> mice;
    m_frame->Bind(EVT_GRAPH_CURVE, [&](CGraphCurveEvent& e) {
        EXPECT_EQ(e.GetId(), 0);
        pans.push_back(e.GetAction());
    });
    m_frame->Bind(EVT_GRAPH_MOUSE, [&](CGraphMouseEvent& e) { mice.push_back(e.GetAction()); });
    VaskTest::SendMouse(m_plot, wxEVT_LEFT_DOWN, wxPoint(300, 150), true);
    VaskTest::SendMouse(m_plot, wxEVT_MOTION, wxPoint(340, 150), true);
    VaskTest::SendMouse(m_plot, wxEVT_LEFT_UP, wxPoint(340, 150));
    wxTheApp->ProcessPendingEvents();
    // The release moves once more before it reports.
    EXPECT_EQ(pans, (std::vector<int>{0, 1, 1, 2, 3}));
    EXPECT_EQ(mice, (std::vector<int>{2, 3}));
}

}  // namespace
