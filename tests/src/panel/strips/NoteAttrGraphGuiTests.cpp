// The note gain graph drawn into a bitmap over a uniform key layout: gain rows and labels, the
// even key spread, connectors and C lines, the state before Init, and clicks.
#include <gtest/gtest.h>

#include <cmath>

#include "src/panel/strips/PnlNoteAttrGraph.h"
#include "tests/src/panel/strips/StripFixture.h"

namespace {

using namespace Project;

const wxColour kCurve(75, 75, 75);
const wxColour kLight(200, 200, 200);

class NoteAttrGraph : public VaskTest::CStripFixture {
protected:
    void SetUp() override
    {
        m_graph->Create(m_frame, wxID_ANY, wxDefaultPosition, wxSize(700, 50));
        m_graph->SetProject(m_project.get());
    }
    void SetGainDb(int key, double db)
    {
        m_project->GetNote(key)->SetParam(kNoteGain, CParamValue::Real(std::pow(10.0, db / 20.0)));
    }
    wxImage Paint(int w, int h)
    {
        return Draw(w, h, [&](wxDC& dc) { EXPECT_TRUE(m_graph->Render(dc, w, h)); }).ConvertToImage();
    }

    CPnlNoteAttrGraph* m_graph = new CPnlNoteAttrGraph;
};

}  // namespace

TEST_F(NoteAttrGraph, RowsAndLabels)
{
    // Keys 60..62, 40 pixels each from x 80.
    m_keys.SetUniformLayout(60, 62, 80, 40);
    EXPECT_EQ(78, m_graph->InitLayout(0, &m_keys));
    // Row 0 (+9 dB) is under the frame's top edge: the rows are probed at ±4.5 dB, 12 and 37.
    SetGainDb(60, 4.5);
    SetGainDb(61, 0);
    SetGainDb(62, -4.5);
    const wxImage image = Paint(300, 50);
    EXPECT_EQ(kCurve, At(image, 80 + 5, 12));
    EXPECT_EQ(kCurve, At(image, 120 + 5, 25));
    EXPECT_EQ(kCurve, At(image, 160 + 5, 37));
    // Labels right-aligned at 78: dark pixels left of it in the three label rows.
    const auto darkLeftOf = [&](int top, int bottom) {
        for (int y = std::max(0, top); y < std::min(50, bottom); ++y) {
            for (int x = 40; x < 79; ++x) {
                if (At(image, x, y).Red() < 128)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(darkLeftOf(1, 12)) << "+9 dB";
    EXPECT_TRUE(darkLeftOf(18, 32)) << "0 dB";
    EXPECT_TRUE(darkLeftOf(38, 50)) << "-9 dB";
}

// 61 keys over 600 pixels: 9 each and one more on 50 keys, the last ending at x0 + 599; equal
// neighbours draw no connector; every C has its light line.
TEST_F(NoteAttrGraph, EvenSpreadAndCLines)
{
    VaskTest::CUniformKeyLayout spread;
    spread.SetUniformLayout(36, 96, 40, 10);
    spread.SetKeyEdges(96, 630, 640);
    const int left = spread.GetKeyLeft(36);
    const int right = spread.GetKeyRight(96);
    ASSERT_EQ(600, right - left);
    m_graph->InitLayout(0, &spread);
    const wxImage image = Paint(700, 50);
    // The last key's curve reaches x0 + 598 (a line leaves out its end pixel, x0 + 599), one
    // short of the frame at x1.
    EXPECT_EQ(kCurve, At(image, left + 598, 25));
    EXPECT_EQ(wxColour(100, 100, 100), At(image, left + 600, 25)) << "the frame at x1";
    // All gains 1.0: no connector anywhere off the centre row.
    for (int x = left + 1; x < left + 599; ++x) {
        EXPECT_NE(kCurve, At(image, x, 24)) << x;
        EXPECT_NE(kCurve, At(image, x, 26)) << x;
    }
    // The C lines: keys 36, 48, 60, 72, 84, 96.
    int cLines = 0;
    for (int x = left + 1; x < left + 600; ++x)
        cLines += At(image, x, 5) == kLight ? 1 : 0;
    EXPECT_EQ(6, cLines);
    VaskTest::WriteScreenshot(Draw(700, 50, [&](wxDC& dc) { m_graph->Render(dc, 700, 50); }), "note-attr-graph");
}

TEST_F(NoteAttrGraph, ConnectorBetweenDifferentGains)
{
    m_keys.SetUniformLayout(60, 61, 80, 40);
    m_graph->InitLayout(0, &m_keys);
    SetGainDb(60, 0);
    SetGainDb(61, 4.5);
    const wxImage image = Paint(300, 50);
    // The step up at the second key's start, x = 120, from row 25 to row 12.
    for (int y = 13; y < 25; ++y)
        EXPECT_EQ(kCurve, At(image, 120, y)) << y;
}

TEST_F(NoteAttrGraph, BeforeInitNothingIsCopied)
{
    m_keys.SetUniformLayout(60, 62, 80, 40);
    EXPECT_EQ(3, m_graph->GetAttribute());
    const wxImage image =
        Draw(300, 50, [&](wxDC& dc) { EXPECT_FALSE(m_graph->Render(dc, 300, 50)); }).ConvertToImage();
    EXPECT_EQ(*wxRED, At(image, 150, 25));
    m_graph->InitLayout(1, &m_keys);
    EXPECT_EQ(*wxRED, At(Draw(300, 50, [&](wxDC& dc) { m_graph->Render(dc, 300, 50); }).ConvertToImage(), 150, 25));
}

TEST_F(NoteAttrGraph, ClicksByXOnly)
{
    // Keys 10 wide with 4-pixel gaps between them.
    m_keys.SetUniformLayout(60, 64, 100, 10, 4);
    m_graph->InitLayout(0, &m_keys);
    // A zone over the keys, so notes can take the focus.
    AddStrokeAt(62, AddMedia());
    SetRangeRaw(62, 58, 66);
    Flush();
    const auto click = [this](int x, int y) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetPosition(wxPoint(x, y));
        m_graph->GetEventHandler()->ProcessEvent(event);
    };
    click(m_keys.GetKeyLeft(62) + 5, 400);  // any y
    EXPECT_EQ(62, m_project->GetFocusNoteKey());
    click(m_keys.GetKeyRight(63) + 2, 10);  // the gap after 63
    EXPECT_EQ(62, m_project->GetFocusNoteKey());
    click(m_keys.GetKeyLeft(64), 10);
    EXPECT_EQ(64, m_project->GetFocusNoteKey());
}
