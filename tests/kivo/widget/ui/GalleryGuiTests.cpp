// Screenshots of the buttons for a person to look at (<build>/screenshots); no pixel asserts.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "kivo/widget/ui/ButtonBase.h"
#include "tests/support/GuiTestSupport.h"

using namespace Kivo::Widget;
using VaskTest::SendMouse;

namespace {
// Copies each bitmap side by side onto one sheet.
wxBitmap Sheet(const std::vector<wxBitmap>& bitmaps, const wxColour& background)
{
    // The 10 is the left margin; each bitmap then adds its width and a gap of 10, so four bitmaps
    // 120 wide give 10 + 4 * 130 = 530.
    int width = 10, height = 0;
    for (const auto& b : bitmaps) {
        width += b.GetWidth() + 10;
        height = std::max(height, b.GetHeight());
    }
    wxBitmap sheet(width, height + 20);
    wxMemoryDC dc(sheet);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    int x = 10;
    for (const auto& b : bitmaps) {
        dc.DrawBitmap(b, x, 10, false);
        x += b.GetWidth() + 10;
    }
    // The bitmap must be out of the device context before it is handed on, since a bitmap can be
    // selected into only one at a time.
    dc.SelectObject(wxNullBitmap);
    return sheet;
}
}  // namespace

TEST(Gallery, ButtonStates)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("gallery"));
    auto* panel = new wxPanel(frame);
    auto* button = new CButton(panel, wxID_ANY, wxS("Download"), wxPoint(10, 10), wxSize(120, 30));
    frame->Show();
    std::vector<wxBitmap> shots;
    shots.push_back(button->PaintToCache());
    // Each shot follows the event that changes the look, so the sheet reads from left to right:
    // untouched, pointer over, held down, disabled.
    SendMouse(button, wxEVT_ENTER_WINDOW, wxPoint(5, 5));
    shots.push_back(button->PaintToCache());
    SendMouse(button, wxEVT_LEFT_DOWN, wxPoint(5, 5));
    shots.push_back(button->PaintToCache());
    // The press is released first, so the last shot shows a disabled button that is not also held
    // down.
    SendMouse(button, wxEVT_LEFT_UP, wxPoint(5, 5));
    button->Disable();
    shots.push_back(button->PaintToCache());
    VaskTest::WriteScreenshot(Sheet(shots, panel->GetBackgroundColour()), "button-states");
    // The panel and the button belong to the frame and go with it.
    frame->Destroy();
    SUCCEED();
}

TEST(Gallery, TabBarButtons)
{
    for (bool dark : {false, true}) {
        const wxColour background = dark ? wxColour(40, 40, 40) : wxColour(245, 245, 245);
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("gallery"));
        auto* panel = new wxPanel(frame);
        // Panel and sheet get the same colour because an inactive tab tints its parent's
        // background; otherwise each tab would stand out as a patch.
        panel->SetBackgroundColour(background);
        std::vector<wxBitmap> shots;
        const char* labels[] = {"Small", "Medium", "Large"};
        for (int i = 0; i < 3; ++i) {
            auto* tab = new CTabBarButton(panel, wxID_ANY, wxString::FromUTF8(labels[i]), wxPoint(10 + i * 110, 10),
                                          wxSize(100, 28));
            tab->SetDarkAppearance(dark);
            // Medium (i == 1) is active, Large (i == 2) has the pointer over it and Small is left
            // alone, so one sheet holds three looks.
            tab->SetActive(i == 1);
            if (i == 2)
                SendMouse(tab, wxEVT_ENTER_WINDOW, wxPoint(4, 4));
            shots.push_back(tab->PaintToCache());
        }
        VaskTest::WriteScreenshot(Sheet(shots, background), dark ? "tabbar-dark" : "tabbar-light");
        frame->Destroy();
    }
    SUCCEED();
}
