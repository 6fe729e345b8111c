/*
 * Runs the text widget inside a real wxFrame and checks how a label sizes its window, where the
 * text lands when the window is too narrow, and which colour is drawn. Each test gets a new frame,
 * panel and widget from the fixture. The size test reads getters, while the other two render
 * through PaintToCache and compare pixels, so a result does not depend on what the screen shows.
 * Label, font and colour persist between setter calls, so the order of calls inside a test
 * matters.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include "tests/support/FakeGuiHost.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/Text.h"
#include "widgets/Theme.h"

using VaskTest::PixelAt;
using VaskTest::SendMouse;
using Widgets::CText;

namespace {

class Text : public ::testing::Test {
protected:
    Text()
    {
        m_frame->SetClientSize(400, 200);
        m_frame->Show();
    }
    // Destroying the frame also destroys its child panel and the text widget, which is why those
    // two have no delete of their own.
    ~Text() override { m_frame->Destroy(); }
    // Columns holding the colour (within tolerance) anywhere in the bitmap.
    static int CountPixels(const wxBitmap& bitmap, const wxColour& colour)
    {
        const wxImage image = bitmap.ConvertToImage();
        // Each matching pixel adds one, so a solid block 3 wide and 2 high gives 6.
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                count += VaskTest::ColourNear(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), colour, 30);
        return count;
    }

    // Members are built in this order, so the host and theme exist before the widget below is
    // constructed.
    WidgetsTest::CScopedHost m_host;
    Widgets::CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("text"));
    wxPanel* m_panel = new wxPanel(m_frame);
    CText* m_text = new CText(m_panel, 30511, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    const wxColour m_red{200, 0, 0};
    const wxFont m_font{wxFontInfo(14).Bold()};
};

}  // namespace

TEST_F(Text, SetLabelSizesTheWindowToItsText)
{
    m_text->Move(30, 40);
    m_text->SetLabel(wxS("Organize"), m_red, m_font);
    const wxSize extent = m_text->GetTextExtent(wxS("Organize"));
    EXPECT_EQ(m_text->GetSize(), extent);
    EXPECT_EQ(m_text->GetMinSize(), extent);
    EXPECT_EQ(m_text->GetPosition(), wxPoint(30, 40));
    EXPECT_EQ(m_text->GetWidgetFont().GetPointSize(), 14);
    // No colour or font is passed here, so the ones given to SetLabel have to survive while the
    // size is measured again.
    m_text->SetText(wxS("Organize all sounds"));
    EXPECT_EQ(m_text->GetSize(), m_text->GetTextExtent(wxS("Organize all sounds")));
    EXPECT_GT(m_text->GetSize().x, extent.x);
    EXPECT_EQ(m_text->GetTextColour(), m_red);
    EXPECT_EQ(m_text->GetWidgetFont().GetPointSize(), 14);
}

TEST_F(Text, ANarrowLabelIsClippedEquallyOnBothSides)
{
    m_text->SetLabel(wxS("WWWWWWWWWWWW"), *wxBLACK, m_font);
    const wxSize full = m_text->GetSize();
    const wxImage wide = m_text->PaintToCache().ConvertToImage();
    // The odd shortfall of 31 tells truncation from rounding down: -31 / 2 is -15, where a floor
    // would give -16 and shift the columns by one.
    const int narrow = full.x - 31;
    // SetLabel made the full extent the minimum size, so it is lowered first to keep it from
    // holding the window wide.
    m_text->SetMinSize(wxSize(1, 1));
    m_text->SetSize(narrow, full.y);
    const wxImage clipped = m_text->PaintToCache().ConvertToImage();
    // (narrow - full) / 2 truncates toward zero: the text starts 15 pixels left of 0.
    const int shift = 15;
    int differing = 0;
    // The highest column read from the wide image is narrow - 1 + 15, which is full.x - 17, so the
    // shifted read stays inside it.
    for (int y = 0; y < full.y; ++y)
        for (int x = 0; x < narrow; ++x)
            differing += std::abs(clipped.GetRed(x, y) - wide.GetRed(x + shift, y)) > 40;
    EXPECT_EQ(differing, 0);
}

TEST_F(Text, ColourFollowsTheLastSetterAndNeverTheState)
{
    // A warm colour that reads on both dark grounds, so the text is drawn in it as set.
    const wxColour warm(255, 170, 130);
    m_text->SetBackgroundColour(wxColour(40, 40, 40));
    m_text->SetLabel(wxS("Caption"), warm, m_font);
    EXPECT_GT(CountPixels(m_text->PaintToCache(), warm), 5);
    // Only the ground changes. The new ground must show up in the next paint, so a bitmap kept
    // from the earlier paint would fail here.
    m_text->SetBackgroundColour(wxColour(20, 20, 60));
    EXPECT_EQ(m_text->GetTextColour(), warm);
    EXPECT_GT(CountPixels(m_text->PaintToCache(), warm), 5);
    EXPECT_GT(CountPixels(m_text->PaintToCache(), wxColour(20, 20, 60)), 5);

    const wxColour light(120, 250, 120);
    m_text->SetForegroundColour(light);
    // The new text has red 120 on a ground with red 20, so even blended glyph edges stay far from
    // the red 255 of the old colour.
    EXPECT_EQ(CountPixels(m_text->PaintToCache(), warm), 0);
    EXPECT_GT(CountPixels(m_text->PaintToCache(), light), 5);
    m_text->SetText(wxS("Other"));
    EXPECT_EQ(m_text->GetTextColour(), light);
    m_text->SetLabel(wxS("Caption"), warm, m_font);
    EXPECT_EQ(m_text->GetTextColour(), warm);

    const wxImage normal = m_text->PaintToCache().ConvertToImage();
    SendMouse(m_text, wxEVT_ENTER_WINDOW, wxPoint(2, 2));
    SendMouse(m_text, wxEVT_LEFT_DOWN, wxPoint(2, 2));
    const wxImage pressed = m_text->PaintToCache().ConvertToImage();
    SendMouse(m_text, wxEVT_LEFT_UP, wxPoint(2, 2));
    m_text->Enable(false);
    const wxImage disabled = m_text->PaintToCache().ConvertToImage();
    // wxImage keeps three bytes per pixel, so this spans the whole buffer. The label is unchanged
    // between the three paints, so their sizes agree.
    const size_t bytes = size_t(normal.GetWidth()) * normal.GetHeight() * 3;
    EXPECT_EQ(memcmp(normal.GetData(), pressed.GetData(), bytes), 0);
    EXPECT_EQ(memcmp(normal.GetData(), disabled.GetData(), bytes), 0);
}
