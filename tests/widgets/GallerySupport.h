#pragma once
// What the screenshot galleries share: a shown frame with a panel over a fake host, a
// manual clock and the theme, and sheets of bitmaps written to <build>/screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "tests/support/FakeGuiHost.h"
#include "kivo/app/ManualClock.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/Theme.h"

namespace WidgetsTest {

// Rows of bitmaps on a grey sheet, each row left to right, 10 pixels between and around.
inline wxBitmap GallerySheet(const std::vector<std::vector<wxBitmap>>& rows)
{
    int width = 10;
    int height = 10;
    for (const auto& row : rows) {
        int rowWidth = 10;
        int rowHeight = 0;
        for (const auto& b : row) {
            rowWidth += b.GetWidth() + 10;
            rowHeight = std::max(rowHeight, b.GetHeight());
        }
        width = std::max(width, rowWidth);
        height += rowHeight + 10;
    }
    wxBitmap sheet(width, height);
    wxMemoryDC dc(sheet);
    dc.SetBackground(wxBrush(wxColour(200, 200, 200)));
    dc.Clear();
    int y = 10;
    for (const auto& row : rows) {
        int x = 10;
        int rowHeight = 0;
        for (const auto& b : row) {
            dc.DrawBitmap(b, x, y, false);
            x += b.GetWidth() + 10;
            rowHeight = std::max(rowHeight, b.GetHeight());
        }
        y += rowHeight + 10;
    }
    dc.SelectObject(wxNullBitmap);
    return sheet;
}

class CGalleryTest : public ::testing::Test {
protected:
    CGalleryTest(const wxString& title, const wxPoint& pos, const wxSize& size)
        : m_frame(new wxFrame(nullptr, wxID_ANY, title, pos, size)), m_panel(new wxPanel(m_frame))
    {
        // The ground the widgets have in the program, not the toolkit's default panel colour.
        m_panel->SetBackgroundColour(Widgets::CTheme::GetColour(2));
        m_frame->Show();
    }
    ~CGalleryTest() override { m_frame->Destroy(); }

    // The rows' sheet as <name>.png; the file must exist afterwards.
    static void Write(const std::vector<std::vector<wxBitmap>>& rows, const std::string& name)
    {
        VaskTest::WriteScreenshot(GallerySheet(rows), name);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VaskTest::ScreenshotFolder()) / (name + ".png")));
    }

    CScopedHost m_host;
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    Widgets::CTheme m_theme;
    wxFrame* m_frame;
    wxPanel* m_panel;
};

}  // namespace WidgetsTest
