/*
 * Checks the tab bar button by painting it into its cached bitmap and reading one pixel, and by
 * asking for its texts and fonts. The fixture puts one tab on a panel of a known colour, so a
 * painted pixel can be compared with the exact blend expected over that panel. The tab counts its
 * Refresh calls, which shows whether a setter asked for a repaint.
 */
#include <gtest/gtest.h>

#include <wx/cshelp.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "kivo/app/DisplayScale.h"
#include "kivo/widget/ui/ButtonBase.h"
#include "tests/support/GuiTestSupport.h"

using namespace Kivo::Widget;
using VaskTest::ColourNear;
using VaskTest::PixelAt;

namespace {
class CCountingTab : public CTabBarButton {
public:
    using CTabBarButton::CTabBarButton;
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        ++m_refreshes;
        CTabBarButton::Refresh(erase, rect);
    }
    int m_refreshes = 0;
};

const wxColour kBackground(250, 240, 230);

class TabBar : public ::testing::Test {
protected:
    TabBar()
    {
        m_panel->SetBackgroundColour(kBackground);
        m_frame->Show();
    }
    ~TabBar() override { m_frame->Destroy(); }
    wxColour Centre()
    {
        const wxBitmap& bitmap = m_tab->PaintToCache();
        // Row 4 avoids the text: a 12-pixel label centred in a height of 30 would start at about
        // row 9.
        return PixelAt(bitmap, bitmap.GetWidth() / 2, 4);
    }
    // c over the background at alpha.
    static wxColour Over(int c, int alpha)
    {
        // Integer blend for each channel: black at alpha 16 over red 250 gives (0 * 16 + 250 *
        // 239) / 255 = 234.
        auto mix = [&](int bg) { return (c * alpha + bg * (255 - alpha)) / 255; };
        return wxColour(mix(kBackground.Red()), mix(kBackground.Green()), mix(kBackground.Blue()));
    }

    // Members are initialised in this order and before the constructor body, so each parent exists
    // before its child.
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("tabs"));
    wxPanel* m_panel = new wxPanel(m_frame);
    CCountingTab* m_tab = new CCountingTab(m_panel, wxID_ANY, wxS("Small"), wxDefaultPosition, wxSize(100, 30));
};
}  // namespace

TEST_F(TabBar, ActiveLook)
{
    m_tab->SetDarkAppearance(false);
    m_tab->SetActive(true);
    EXPECT_TRUE(ColourNear(Centre(), wxColour(140, 26, 17), 2));
    EXPECT_EQ(m_tab->GetColourSets()[kStateNormal][kColourText], (SRgba{255, 255, 255, 255}));
}

TEST_F(TabBar, InactiveTintsTheParentBackground)
{
    for (bool dark : {false, true}) {
        m_tab->SetDarkAppearance(dark);
        const int c = dark ? 255 : 0;
        EXPECT_TRUE(ColourNear(Centre(), kBackground, 2)) << dark;
        VaskTest::SendMouse(m_tab, wxEVT_ENTER_WINDOW, wxPoint(4, 4));
        EXPECT_TRUE(ColourNear(Centre(), Over(c, 16), 3)) << dark;
        VaskTest::SendMouse(m_tab, wxEVT_LEFT_DOWN, wxPoint(4, 4));
        EXPECT_TRUE(ColourNear(Centre(), Over(c, 56), 3)) << dark;
        VaskTest::SendMouse(m_tab, wxEVT_LEFT_UP, wxPoint(4, 4));
        // The second round starts by expecting the plain background, so the pointer has to leave
        // first; x = 200 is outside the 100-pixel tab.
        VaskTest::SendMouse(m_tab, wxEVT_LEAVE_WINDOW, wxPoint(200, 4));
    }
}

TEST_F(TabBar, AccessibleTextAndRepaintOnChangeOnly)
{
    // wxWindow keeps help texts in the installed wxHelpProvider; with none installed GetHelpText
    // would answer an empty string.
    wxSimpleHelpProvider provider;
    wxHelpProvider* previous = wxHelpProvider::Set(&provider);
    m_tab->SetAccessibleLabel(wxS("Sound size"));
    EXPECT_EQ(m_tab->GetLabel(), "Small Sound size button");
    EXPECT_EQ(m_tab->GetHelpText(), "Small Sound size button");
    // The accessible text goes only into the window label and the help text; the button label
    // stays "Small".
    EXPECT_EQ(m_tab->GetButtonLabel(), "Small");
    const int before = m_tab->m_refreshes;
    // The tab is inactive already, so this is no change and must not cost a repaint.
    m_tab->SetActive(false);
    EXPECT_EQ(m_tab->m_refreshes, before);
    m_tab->SetActive(true);
    EXPECT_GT(m_tab->m_refreshes, before);
    EXPECT_TRUE(m_tab->GetLabel().EndsWith(wxS(" button (active)")));
    EXPECT_EQ(m_tab->GetHelpText(), m_tab->GetLabel());
    // The provider lives on the stack, so the previous one must be back before the test returns.
    wxHelpProvider::Set(previous);
}

TEST_F(TabBar, BoldPixelFontScaledTwice)
{
    EXPECT_EQ(CTabBarButton::FontPixelHeight(), 12);
    EXPECT_EQ(m_tab->GetFont().GetNumericWeight(), 700);
    EXPECT_EQ(m_tab->GetDrawFont().GetNumericWeight(), 700);
    EXPECT_EQ(m_tab->GetFont().GetPixelSize().y, 12);
    EXPECT_EQ(m_tab->GetFont().GetFamily(), wxFONTFAMILY_SWISS);
    Kivo::CFixedDisplayScale scale(1.5);
    Kivo::TScopedService<Kivo::IDisplayScale> use(scale);
    // The scale enters twice: 12 * 1.5 * 1.5 = 27.
    EXPECT_EQ(CTabBarButton::FontPixelHeight(), 27);
    // On the stack although it has a parent: it is destroyed, and taken off the panel's list,
    // before the fixture destroys the frame.
    CTabBarButton scaled(m_panel, wxID_ANY, wxS("Large"));
    // The toolkit measures a pixel-size font back through points (27 comes back as 26).
    const wxFont asked(wxFontInfo(wxSize(0, 27)).Family(wxFONTFAMILY_SWISS).Bold());
    EXPECT_EQ(scaled.GetFont().GetPixelSize(), asked.GetPixelSize());
    EXPECT_NEAR(scaled.GetFont().GetPixelSize().y, 27, 1);
}
