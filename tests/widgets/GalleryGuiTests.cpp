// Screenshots of the widgets for a person to look at (<build>/screenshots); no pixel asserts.
#include <gtest/gtest.h>

#include "GallerySupport.h"
#include "widgets/Text.h"
#include "widgets/VUMeter.h"

using VaskTest::SendMouse;
using namespace Widgets;

namespace {

// Paints widgets in chosen states and writes the results as picture sheets. Each test puts a
// widget into a state, adds the bitmap from PaintToCache to a list and repeats; Write then lays
// the list out as one row and checks that the PNG exists. The order of the calls is therefore the
// order of the pictures from left to right.
class Gallery : public WidgetsTest::CGalleryTest {
protected:
    Gallery() : CGalleryTest(wxS("gallery"), wxDefaultPosition, wxSize(500, 500)) {}
};

}  // namespace

// Left to right: at rest, hovered, pressed, disabled. The button is released before disabling, so
// the last picture doesn't start from a held press.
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
    Write({shots}, "widget-states");
}

TEST_F(Gallery, TextLabels)
{
    std::vector<wxBitmap> shots;
    const std::pair<const char*, int> labels[] = {{"Organize", 53}, {"Download", 10}, {"Delete", 3}};
    for (const auto& [label, colour] : labels) {
        auto* text = new CText(m_panel, 30511, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        text->SetBackgroundColour(CTheme::GetColour(4));
        // The text colour varies per label while the ground stays the same, so the sheet compares
        // the three on equal terms.
        text->SetLabel(wxString::FromAscii(label), CTheme::GetColour(colour), *m_theme.GetFont(3));
        shots.push_back(text->PaintToCache());
    }
    Write({shots}, "text-labels");
}

TEST_F(Gallery, LevelMeter)
{
    auto* meter = new CVUMeter(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(60, 400));
    std::vector<wxBitmap> shots{meter->PaintToCache()};
    meter->SetActive(true);
    // Bars in each zone, with their peaks held above.
    const std::pair<float, float> levels[] = {{-20.0f, -40.0f}, {-3.0f, -0.5f}, {2.0f, -55.0f}};
    for (const auto& [left, right] : levels) {
        // A louder reading comes first, then three at the target level, 50 ms apart on the manual
        // clock, so the peak stands above the bar. For the first pair that is −14 and −36 before
        // −20 and −40.
        meter->AddLevels(-90.0f, -90.0f, left + 6.0f, right + 4.0f);
        m_clock.Advance(50);
        for (int i = 0; i < 3; ++i) {
            meter->AddLevels(-90.0f, -90.0f, left, right);
            m_clock.Advance(50);
        }
        shots.push_back(meter->PaintToCache());
    }
    m_host->m_recordTrig = 0;
    // No levels are added after the host's change, so this picture differs from the one before
    // only by what the host reports.
    shots.push_back(meter->PaintToCache());
    Write({shots}, "level-meter");
}
