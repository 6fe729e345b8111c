// Screenshots of the widgets for a person to look at (<build>/screenshots); no pixel asserts.
#include <gtest/gtest.h>

#include <filesystem>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "FakeGuiHost.h"
#include "kivo/app/ManualClock.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/Text.h"
#include "widgets/Theme.h"
#include "widgets/VUMeter.h"

using VaskTest::SendMouse;
using namespace Widgets;

namespace {

// Each bitmap side by side on one sheet.
wxBitmap Sheet(const std::vector<wxBitmap>& bitmaps)
{
    int width = 10;
    int height = 0;
    for (const auto& b : bitmaps) {
        width += b.GetWidth() + 10;
        height = std::max(height, b.GetHeight());
    }
    wxBitmap sheet(width, height + 20);
    wxMemoryDC dc(sheet);
    dc.SetBackground(wxBrush(wxColour(200, 200, 200)));
    dc.Clear();
    int x = 10;
    for (const auto& b : bitmaps) {
        dc.DrawBitmap(b, x, 10, false);
        x += b.GetWidth() + 10;
    }
    dc.SelectObject(wxNullBitmap);
    return sheet;
}

class Gallery : public ::testing::Test {
protected:
    Gallery() { m_frame->Show(); }
    ~Gallery() override { m_frame->Destroy(); }
    static void Write(const std::vector<wxBitmap>& shots, const std::string& name)
    {
        VaskTest::WriteScreenshot(Sheet(shots), name);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VASK_BUILD_DIR) / "screenshots" / (name + ".png")));
    }

    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("gallery"), wxDefaultPosition, wxSize(500, 500));
    wxPanel* m_panel = new wxPanel(m_frame);
};

}  // namespace

TEST_F(Gallery, WidgetStates)
{
    auto* widget = new CWidgetBase(m_panel, wxID_ANY, wxPoint(10, 10), wxSize(100, 30));
    std::vector<wxBitmap> shots{widget->PaintToCache()};
    SendMouse(widget, wxEVT_ENTER_WINDOW, wxPoint(5, 5));
    shots.push_back(widget->PaintToCache());
    SendMouse(widget, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    shots.push_back(widget->PaintToCache());
    SendMouse(widget, wxEVT_LEFT_UP, wxPoint(5, 5));
    widget->Enable(false);
    shots.push_back(widget->PaintToCache());
    Write(shots, "widget-states");
}

TEST_F(Gallery, TextLabels)
{
    std::vector<wxBitmap> shots;
    const std::pair<const char*, int> labels[] = {{"Organize", 53}, {"Download", 10}, {"Delete", 3}};
    for (const auto& [label, colour] : labels) {
        auto* text = new CText(m_panel, 30511, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        text->SetBackgroundColour(CTheme::GetColour(4));
        text->SetLabel(wxString::FromAscii(label), CTheme::GetColour(colour), *m_theme.GetFont(3));
        shots.push_back(text->PaintToCache());
    }
    Write(shots, "text-labels");
}

TEST_F(Gallery, LevelMeter)
{
    auto* meter = new CVUMeter(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(60, 400));
    std::vector<wxBitmap> shots{meter->PaintToCache()};
    meter->SetActive(true);
    // Bars in each zone, with their peaks held above.
    const std::pair<float, float> levels[] = {{-20.0f, -40.0f}, {-3.0f, -0.5f}, {2.0f, -55.0f}};
    for (const auto& [left, right] : levels) {
        meter->AddLevels(-90.0f, -90.0f, left + 6.0f, right + 4.0f);
        m_clock.Advance(50);
        for (int i = 0; i < 3; ++i) {
            meter->AddLevels(-90.0f, -90.0f, left, right);
            m_clock.Advance(50);
        }
        shots.push_back(meter->PaintToCache());
    }
    m_host->m_recordTrig = 0;
    shots.push_back(meter->PaintToCache());
    Write(shots, "level-meter");
}
