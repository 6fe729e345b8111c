// The zone map drawn into a bitmap over zones on a uniform key layout: grid rows and labels,
// level lines against the loudest sample, disabled zones and strokes, the focus colours, the
// reference of zero, and clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "project/MediaFile.h"
#include "project/Project.h"
#include "src/panel/strips/PnlMapView.h"
#include "tests/src/panel/strips/StripFixture.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace Project;

// Keys 36..95, 10 pixels each from x 60; zones at 48 (44..52), 60 (56..64) and 72 (68..76).
class MapView : public VaskTest::CStripFixture {
protected:
    void SetUp() override
    {
        m_keys.SetUniformLayout(36, 95, 60, 10);
        m_media = AddMedia();
        for (int root : {48, 60, 72}) {
            m_ids[root] = AddStrokeAt(root, m_media);
            SetRangeRaw(root, root - 4, root + 4);
        }
        Flush();
        m_view->Create(m_frame, wxID_ANY, wxDefaultPosition, wxSize(700, 50), 0);
        m_view->SetKeyLayout(&m_keys);
        m_view->SetProject(m_project.get());
        m_view->SetPeakSource([this](const CStroke& stroke) {
            const auto it = m_peaks.find(stroke.GetId());
            return it == m_peaks.end() ? 0.0 : it->second;
        });
    }
    wxImage Paint(int h)
    {
        m_view->RefreshLevels();
        return Draw(700, h, [&](wxDC& dc) { m_view->Draw(dc, 700, h); }).ConvertToImage();
    }
    CStroke& StrokeAt(int root) { return **ZoneAt(root).StrokeBegin(); }
    // x inside the zone at root, clear of the box's edges.
    int Inside(int root) const { return m_keys.GetKeyLeft(root - 4) + 15; }

    // h - trunc((dB + 20) × h / 34 + 0.5), as the scale is defined.
    static int Row(double db, int h) { return h - int((db + 20.0) * h / 34.0 + 0.5); }

    CPnlMapView* m_view = new CPnlMapView;
    int m_media = -1;
    std::map<int, int> m_ids;
    std::map<int, double> m_peaks;
};

const wxColour kGrey(125, 125, 125);

}  // namespace

TEST_F(MapView, GridAndLabels)
{
    m_peaks = {{m_ids[48], 0.5}, {m_ids[60], 0.5}, {m_ids[72], 0.5}};
    const int x0 = m_keys.GetKeyLeft(36);
    for (int h : {50, 100}) {
        SCOPED_TRACE(h);
        const wxImage image = Paint(h);
        const double dbs[6] = {12, 6, 0, -6, -12, -18};
        for (int i = 0; i < 6; ++i) {
            const int y = Row(dbs[i], h);
            EXPECT_EQ(y, m_view->GetGridY()[size_t(i)]);
            // Left of every zone the grid line is the plain grey.
            EXPECT_EQ(kGrey, At(image, x0 + 20, y)) << dbs[i];
            // The label ends at most 2 pixels left of x0.
            int rightmost = -1;
            for (int x = 0; x < x0; ++x) {
                for (int row = std::max(0, y - 4); row < std::min(h, y + 8); ++row) {
                    if (At(image, x, row).Red() < 128)
                        rightmost = std::max(rightmost, x);
                }
            }
            EXPECT_GE(rightmost, x0 - 8) << dbs[i];
            EXPECT_LE(rightmost, x0 - 2) << dbs[i];
        }
    }
}

TEST_F(MapView, LevelLines)
{
    // The loudest at 0 dB, one 20 dB below, one lifted by more than 14 dB.
    m_peaks = {{m_ids[48], 0.5}, {m_ids[60], 0.05}, {m_ids[72], 0.5}};
    StrokeAt(72).SetParam(kStrokeGain, CParamValue::Real(6.0));
    const int h = 50;
    const wxImage image = Paint(h);
    EXPECT_DOUBLE_EQ(0.5, m_view->GetMaxPeak());
    EXPECT_EQ(*wxBLACK, At(image, Inside(48), Row(0, h)));
    EXPECT_EQ(*wxBLACK, At(image, Inside(72), 1));
    // At y = h the line lies outside the bitmap: nothing black in the box but the lines drawn.
    for (int y = 2; y < h - 2; ++y)
        EXPECT_NE(*wxBLACK, At(image, Inside(60), y)) << y;
}

TEST_F(MapView, DisabledZoneAndStroke)
{
    m_peaks = {{m_ids[48], 0.9}, {m_ids[60], 0.4}, {m_ids[72], 0.4}};
    ZoneAt(72).SetParam(kZoneIsEnabled, CParamValue::Flag(false));
    StrokeAt(48).SetParam(kStrokeIsEnabled, CParamValue::Flag(false));
    const int h = 50;
    const wxImage image = Paint(h);
    EXPECT_DOUBLE_EQ(0.4, m_view->GetMaxPeak()) << "the disabled stroke does not count";
    const wxColour ground = Widgets::CTheme::GetColour(1);
    EXPECT_EQ(ground, At(image, Inside(72), 5)) << "the disabled zone is not drawn";
    EXPECT_EQ(Widgets::CTheme::GetColour(1), At(image, Inside(48), 5)) << "unplayable: brush B";
    EXPECT_EQ(m_keys.GetKey(60).GetColour(), At(image, Inside(60), 5)) << "the key's own brush";
}

TEST_F(MapView, FocusColours)
{
    m_peaks = {{m_ids[48], 0.5}, {m_ids[60], 0.5}, {m_ids[72], 0.5}};
    ASSERT_TRUE(m_project->FocusZone(ZoneAt(60).GetId()));
    wxImage image = Paint(50);
    EXPECT_EQ(Widgets::CTheme::GetColour(39), At(image, Inside(60), 5)) << "brush F";
    VaskTest::WriteScreenshot(Draw(700, 50, [&](wxDC& dc) { m_view->Draw(dc, 700, 50); }), "zone-map");
    StrokeAt(60).SetParam(kStrokeIsEnabled, CParamValue::Flag(false));
    image = Paint(50);
    EXPECT_EQ(Widgets::CTheme::GetColour(41), At(image, Inside(60), 5)) << "brush G";
}

// No enabled sample: the reference is 0; a silent stroke's level is NaN and draws no line.
TEST_F(MapView, NoReference)
{
    for (int root : {48, 60, 72})
        StrokeAt(root).SetParam(kStrokeIsEnabled, CParamValue::Flag(false));
    m_peaks = {{m_ids[48], 0.0}, {m_ids[60], 0.3}};
    const wxImage image = Paint(50);
    EXPECT_EQ(0.0, m_view->GetMaxPeak());
    for (int y = 2; y < 48; ++y)
        EXPECT_NE(*wxBLACK, At(image, Inside(48), y)) << y;
    EXPECT_EQ(*wxBLACK, At(image, Inside(60), 1)) << "an infinite level at the top row";
}

TEST_F(MapView, Clicks)
{
    const auto click = [this](int x) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetPosition(wxPoint(x, 20));
        m_view->GetEventHandler()->ProcessEvent(event);
    };
    ZoneAt(72).SetParam(kZoneIsEnabled, CParamValue::Flag(false));
    const int before = m_project->GetFocusZoneId();
    click(m_keys.GetKeyLeft(20) - 100);  // left of every key
    EXPECT_EQ(before, m_project->GetFocusZoneId());
    click(m_keys.GetKeyLeft(90) + 3);  // a key no zone covers
    EXPECT_EQ(before, m_project->GetFocusZoneId());
    click(m_keys.GetKeyLeft(72) + 3);  // the disabled zone
    EXPECT_EQ(before, m_project->GetFocusZoneId());
    click(m_keys.GetKeyLeft(58) + 3);
    EXPECT_EQ(ZoneAt(60).GetId(), m_project->GetFocusZoneId());
}

// The program's own peaks: the strokes play sox takes and the map reads the audio engine's
// cached values (no peak source installed).
TEST_F(MapView, SoxTakesThroughTheCachedPeak)
{
    if (!VaskTest::HaveSox())
        GTEST_SKIP() << "sox is not installed";
    VaskTest::CScratchDir dir;
    const std::map<int, const char*> volumes = {{48, "0.5"}, {60, "0.05"}, {72, "0.5"}};
    for (const auto& [root, volume] : volumes) {
        const std::string path = (dir / ("take" + std::to_string(root) + ".wav")).string();
        ASSERT_TRUE(VaskTest::RunSox("-n -r 22050 -b 16 -c 1 -t wavpcm '" + path + "' synth 0.2 sine 441 vol " +
                                     volume));
        const int media = m_project->AddMediaFile(CMediaFile(wxString::FromUTF8(path)));
        CStroke& stroke = StrokeAt(root);
        stroke.SetParam(kStrokeFileID, CParamValue::Int(media));
        stroke.SetParam(kStrokeBegin, CParamValue::Real(0.0));
        stroke.SetParam(kStrokeEnd, CParamValue::Real(4410.0));
    }
    StrokeAt(72).SetParam(kStrokeGain, CParamValue::Real(6.0));
    m_view->SetPeakSource(nullptr);
    const int h = 50;
    const wxImage image = Paint(h);
    EXPECT_NEAR(0.5, m_view->GetMaxPeak(), 0.002);
    EXPECT_EQ(*wxBLACK, At(image, Inside(48), Row(0, h))) << "the loudest on the 0 dB line";
    EXPECT_EQ(*wxBLACK, At(image, Inside(72), 1)) << "lifted over 14 dB at the top";
    for (int y = 2; y < h - 2; ++y)
        EXPECT_NE(*wxBLACK, At(image, Inside(60), y)) << "20 dB below at y = h, outside: " << y;
    VaskTest::WriteScreenshot(Draw(700, h, [&](wxDC& dc) { m_view->Draw(dc, 700, h); }), "zone-map-sox");
}

// The map set in a pixel buffer is the picture of the toolkit's own calls, pixel for pixel;
// what the buffer cannot give alike is left to those calls.
TEST_F(MapView, BufferedPictureEqualsTheToolkitCalls)
{
    // Zone 60 holds three strokes: focused, unplayable and plain; 72 is lifted over the top.
    const int quiet = AddStrokeAt(60, m_media, true, 40);
    const int off = AddStrokeAt(60, m_media, false, 80);
    Flush();
    m_peaks = {{m_ids[48], 0.5}, {m_ids[60], 0.2}, {m_ids[72], 0.05}, {quiet, 0.01}, {off, 0.4}};
    StrokeAt(72).SetParam(kStrokeGain, CParamValue::Real(30.0));
    ASSERT_TRUE(m_project->FocusZone(ZoneAt(60).GetId()));
    m_keys.SetKeyBrush(48, *wxCYAN_BRUSH);
    m_keys.SetKeyBrush(72, wxBrush(wxColour(20, 30, 200)));

    struct SCase {
        const char* what;
        int w;
        int h;
        std::function<void(VaskTest::CUniformKeyLayout&)> keys;
        bool buffered;
    };
    const auto none = [](VaskTest::CUniformKeyLayout&) {};
    const SCase cases[] = {
        {"h 50", 700, 50, none, true},
        {"h 100", 700, 100, none, true},
        {"h 5, the rows crowd the frame", 700, 5, none, true},
        {"a box from the lowest key", 700, 50, [](auto& k) { k.SetUniformLayout(44, 95, 60, 10); }, true},
        {"narrow keys with gaps", 700, 50, [](auto& k) { k.SetUniformLayout(36, 95, 60, 3, 1); }, true},
        {"a box two pixels wide", 700, 50, [](auto& k) { k.SetKeyEdges(44, 200, 201); k.SetKeyEdges(52, 200, 202); },
         true},
        {"boxes and frame beyond the right edge", 700, 50, [](auto& k) { k.SetUniformLayout(36, 95, 60, 25); },
         true},
        {"a strip narrower than the frame", 90, 30, none, true},
        {"a hatched key brush", 700, 50,
         [](auto& k) { k.SetKeyBrush(48, wxBrush(*wxBLUE, wxBRUSHSTYLE_FDIAGONAL_HATCH)); }, false},
        {"labels reaching the boxes", 700, 50, [](auto& k) { k.SetUniformLayout(36, 95, 6, 1); }, true},
        {"labels under boxes from the lowest key", 700, 50, [](auto& k) { k.SetUniformLayout(44, 95, 6, 2); }, true},
        {"a box one pixel wide", 700, 50, [](auto& k) { k.SetKeyEdges(44, 200, 201); k.SetKeyEdges(52, 200, 201); },
         false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        VaskTest::CUniformKeyLayout keys = m_keys;
        c.keys(keys);
        m_view->SetKeyLayout(&keys);
        m_view->RefreshLevels();
        m_view->SetBuffered(true);
        // Over the ground, as a repaint finds it: the ground's far corners blend with it.
        const wxColour under = Widgets::CTheme::GetColour(1);
        const wxImage buffered =
            Draw(c.w, c.h, [&](wxDC& dc) { m_view->Draw(dc, c.w, c.h); }, under).ConvertToImage();
        EXPECT_EQ(c.buffered, m_view->GetLastDrawBuffered());
        m_view->SetBuffered(false);
        const wxImage direct = Draw(c.w, c.h, [&](wxDC& dc) { m_view->Draw(dc, c.w, c.h); }, under).ConvertToImage();
        EXPECT_FALSE(m_view->GetLastDrawBuffered());
        int differ = 0;
        std::string where;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                if (At(buffered, x, y) != At(direct, x, y) && differ++ < 20)
                    where += std::to_string(x) + "," + std::to_string(y) + ": " +
                            At(buffered, x, y).GetAsString(wxC2S_HTML_SYNTAX).ToStdString() + " against " +
                            At(direct, x, y).GetAsString(wxC2S_HTML_SYNTAX).ToStdString() + "; ";
            }
        }
        EXPECT_EQ(0, differ) << where;
    }
    m_view->SetKeyLayout(&m_keys);
    m_view->SetBuffered(true);
}
