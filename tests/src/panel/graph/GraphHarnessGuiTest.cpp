// The graph on screen: a sox-made stereo sample with its markers, a selection, a range and
// the play cursor (written as a screenshot), and real pointer input through the X server.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/uiaction.h>

#include "audio/AFile.h"
#include "tests/src/panel/graph/GraphFixture.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the whole graph widget, once painted into a bitmap with its overlays and once driven by
// simulated mouse input. The first test makes a sample with sox, loads it into the in-memory
// media, sets up the graph and moves the manual clock so that the play cursor appears. The second
// shows the frame, records the events that reach it and waits for each step to arrive before
// sending the next.
class GraphHarness : public VaskTest::CGraphFixture {
protected:
    // The sox sample as the stroke's media; false without sox.
    bool LoadSoxSample()
    {
        if (!VaskTest::HaveSox())
            return false;
        const std::string path = (m_dir / "stereo.wav").string();
        // No dither: the same samples, and so the same screenshot, in every run.
        if (!VaskTest::RunSox("-D -n -r 44100 -c 2 -b 16 " + path + " synth 2 sine 110 sine 165 fade 0.05 2 0.6 gain -3"))
            return false;
        NAudio::CAFile file(1, wxString::FromUTF8(path));
        if (!file.IsValid())
            return false;
        const int32_t frames = file.GetEndFrame();
        // Stereo samples are interleaved, two floats to a frame: 2 seconds at 44100 Hz are 88200
        // frames and 176400 floats. Widening before the multiplication keeps it out of 32-bit
        // arithmetic.
        std::vector<float> samples(size_t(frames) * 2);
        file.Seek(-1, 0);
        file.Read(frames, samples.data());
        m_media.Add("/media/sox.wav", std::move(samples), 2, 44100.0);
        // Id 1 already belongs to the fixture's stroke. The path must equal the name under which
        // the samples were added.
        m_project.AddStroke(2, frames).path = "/media/sox.wav";
        // Replaces the fixture's stroke, so code that uses m_stroke from here on works with the
        // sox sample.
        m_stroke = std::make_shared<NAudio::CAStroke>(m_project, 2);
        return true;
    }

    VaskTest::CScratchDir m_dir;
};

TEST_F(GraphHarness, ScreenshotWithMarkersAndCursor)
{
    if (!LoadSoxSample())
        GTEST_SKIP() << "sox is not available";
    m_graph->SetBackgroundColour(wxColour(31, 36, 39));  // as the pages set it
    m_graph->BeginUpdate();
    m_graph->SetStroke(m_stroke);
    GraphViewState state;
    state.zoomMode = 1;
    state.timeLabelsVisible = true;
    state.amplitudeLabelsShown = true;
    m_graph->SetViewState(state);
    // Read after SetStroke, since the marks below are placed as fractions of the length.
    const int32_t length = m_graph->GetLength();
    m_graph->PlaceElement(9, {length / 20, length * 9 / 10}, {0, length});
    m_graph->SetLoopMarkers(length / 2, length / 4, length / 20);
    m_graph->SetSelection(length / 8, length / 4);
    Plot::SRangeInfo info;
    info.m_firstText = "Range";
    info.m_colours = {GuiColours::SRgba{213, 225, 233, 255}, GuiColours::SRgba{0, 0, 0, 255},
                      GuiColours::SRgba{3, 213, 3, 255}};
    info.m_showB = true;
    m_graph->SetRangeElement(length / 3, length * 2 / 5, {GuiColours::SolidPen({3, 213, 3, 255}), GuiColours::SolidBrush({3, 80, 3, 255})},
                             info, 1);
    m_graph->EndUpdate();
    m_graph->ShowPosition(true);
    m_graph->OnRealTimePosition(length * 3 / 5);
    // OnRealTimePosition just stores the position; the pump timer passes it to the plot, and with
    // a manual clock that happens when the time is advanced.
    m_clock.Advance(CPnlWaveGraph::kPumpPeriodMs);

    wxBitmap bitmap(1000, 400, 24);
    {
        // The inner scope ends the device context and so releases the bitmap before it is saved
        // and probed.
        wxMemoryDC dc(bitmap);
        Plot().PaintTo(dc);
    }
    VaskTest::WriteScreenshot(bitmap, "graph_stereo_markers");
    // The same conversion from source position to frame to pixel column gives the place where the
    // cursor must be.
    const int x = Plot().FrameToPixel(m_stroke->ToFrame(double(length * 3 / 5)));
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(bitmap, x, 120), wxColour(164, 175, 183), 0));
    EXPECT_EQ(Plot().Model().Geometry().GetChannelCount(), 2);
    EXPECT_FALSE(Plot().Model().GetTimeLabels().empty());
}

TEST_F(GraphHarness, SimulatedPointer)
{
    m_graph->SetStroke(m_stroke);
    m_frame->Show();
    m_frame->Raise();
    wxTheApp->ProcessPendingEvents();
    std::vector<int> mice;
    std::vector<int> pans;
    m_frame->Bind(EVT_GRAPH_MOUSE, [&](CGraphMouseEvent& e) {
        mice.push_back(e.GetAction());
        // Skip lets the event travel on after it has been recorded.
        e.Skip();
    });
    m_frame->Bind(EVT_GRAPH_CURVE, [&](CGraphCurveEvent& e) { pans.push_back(e.GetAction()); });
    ASSERT_TRUE(VaskTest::SimulateClick(&Plot(), wxPoint(0, 20)));
    EXPECT_TRUE(VaskTest::YieldUntil([&] { return mice.size() >= 2; }));
    EXPECT_EQ(mice, (std::vector<int>{2, 3}));
    // A click without movement starts and ends a pan, with no move (1) in between.
    EXPECT_EQ(pans, (std::vector<int>{0, 3}));

    // A drag with the button held: the pan reports its moves.
    pans.clear();
    wxUIActionSimulator sim;
    // wxUIActionSimulator works in screen coordinates.
    const wxPoint start = Plot().ClientToScreen(wxPoint(300, 200));
    sim.MouseMove(start);
    // The condition never holds, so this runs events until its limit is reached, letting the first
    // move arrive before the button goes down.
    VaskTest::YieldUntil([] { return false; }, 50);
    sim.MouseDown();
    // Waits for the pan to start; a move sent too early could be handled before the press.
    VaskTest::YieldUntil([&] { return !pans.empty(); });
    sim.MouseMove(start + wxPoint(60, 0));
    VaskTest::YieldUntil([&] { return pans.size() >= 2; });
    sim.MouseUp();
    EXPECT_TRUE(VaskTest::YieldUntil([&] { return !pans.empty() && pans.back() == 3; }));
    // Guards the access to pans[1] below.
    ASSERT_GE(pans.size(), 3u);
    EXPECT_EQ(pans.front(), 0);
    EXPECT_EQ(pans[1], 1);
}

}  // namespace
