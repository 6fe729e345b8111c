// The play position from an audio-like thread while the GUI thread replaces and clears the
// sample and moves the view. Run under ThreadSanitizer by scripts/tsan.sh as well.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "tests/src/panel/graph/GraphFixture.h"

namespace {

// Feeds play positions to the graph from a second thread while the test thread swaps strokes,
// changes zoom and paints. The feeding thread calls nothing but OnRealTimePosition; the pump, run
// by advancing the manual clock on the test thread, carries the newest stored position to the
// plot. The second test checks that hand-over step by step on one thread.
class GraphThreads : public VaskTest::CGraphFixture {};

TEST_F(GraphThreads, PositionsFromAnotherThread)
{
    m_graph->ShowPosition(true);
    EXPECT_TRUE(m_graph->IsPositionShown());
    std::atomic<bool> stop{false};
    std::atomic<int> stored{0};
    // Use EXPECT, not ASSERT, until the join: an early return would destroy a running std::thread,
    // which ends the program.
    std::thread audio([&] {
        int32_t position = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            m_graph->OnRealTimePosition(position);
            // Wraps at the stroke's 20000 frames, so positions stay within 0 to 19999.
            position = (position + 44) % 20000;
            stored.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });
    const wxColour cursor(164, 175, 183);
    int drawnWithStroke = 0;
    for (int round = 0; round < 60; ++round) {
        m_graph->SetStroke(m_stroke);
        m_clock.Advance(CPnlWaveGraph::kPumpPeriodMs);
        GraphViewState state;
        state.zoomMode = round % 2 ? 7 : 1;
        m_graph->SetViewState(state);
        m_clock.Advance(CPnlWaveGraph::kPumpPeriodMs);
        // Counted rather than required each round, as the other thread may not have stored a
        // position since SetStroke.
        if (Plot().Model().GetPlayX() != Plot::CPlotModel::kNoCursor)
            ++drawnWithStroke;
        m_graph->ClearStroke();
        m_clock.Advance(CPnlWaveGraph::kPumpPeriodMs);
        // Stored while cleared: nothing is drawn.
        wxBitmap bitmap(1000, 400, 24);
        {
            wxMemoryDC dc(bitmap);
            Plot().PaintTo(dc);
        }
        // The colour must match exactly, so one hit means a cursor was painted without a stroke.
        EXPECT_EQ(CountPixels(bitmap, wxRect(0, 60, 1000, 100),
                              [&](const wxColour& c) { return VaskTest::ColourNear(c, cursor, 0); }),
                  0)
            << round;
    }
    // The join must come before the locals captured by reference go out of scope.
    stop = true;
    audio.join();
    EXPECT_GT(stored.load(), 0);
    EXPECT_GT(drawnWithStroke, 0);
    m_graph->ShowPosition(false);
    EXPECT_FALSE(m_graph->IsPositionShown());
    // Hiding the position also stops the pump's timer.
    EXPECT_EQ(m_clock.RunningTimers(), 0u);
}

TEST_F(GraphThreads, PumpTakesTheNewestPosition)
{
    m_graph->SetStroke(m_stroke);
    m_graph->View().SetZoomMode(1);
    m_graph->ShowPosition(true);
    m_graph->OnRealTimePosition(100);
    // Overwrites 100 before the pump has run, so a single tick shows 5000.
    m_graph->OnRealTimePosition(5000);
    m_clock.Advance(CPnlWaveGraph::kPumpPeriodMs);
    EXPECT_EQ(Plot().Model().GetPlayX(), Plot().FrameToPixel(m_stroke->ToFrame(5000.0)));
    // A position stored before a new sample is shown is not applied to it.
    m_graph->OnRealTimePosition(9000);
    m_graph->SetStroke(m_stroke);
    m_clock.Advance(CPnlWaveGraph::kPumpPeriodMs);
    // The pending 9000 is dropped and the cursor stays where 5000 had put it.
    EXPECT_EQ(Plot().Model().GetPlayX(), Plot().FrameToPixel(m_stroke->ToFrame(5000.0)));
}

}  // namespace
