// Tab and Shift+Tab over a window's controls in the order its owner gives: passed-over
// controls, composite controls, wrapping, and the ring the focused widget shows.
#include <gtest/gtest.h>

#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "tests/support/FakeGuiHost.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/Button.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/TabOrder.h"
#include "widgets/TextCtrl.h"
#include "widgets/Theme.h"

using namespace Widgets;

namespace {

class TabOrder : public ::testing::Test {
protected:
    TabOrder()
    {
        // The spin control is default-constructed as a member and gets its parent and window only
        // here, so it must be created before the order is asked for its stops.
        m_spin->Create(m_page, wxID_ANY, wxPoint(100, 10), wxSize(120, 30), 0);
        // Both stay in the owner's list, so the walk has one disabled and one hidden stop to pass
        // over.
        m_disabled->Disable();
        m_hidden->Hide();
        m_frame->Show();
    }
    ~TabOrder() override { m_frame->Destroy(); }

    WidgetsTest::CScopedHost m_host;
    CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("tab order"), wxDefaultPosition, wxSize(600, 200));
    wxPanel* m_page = new wxPanel(m_frame);
    CButton* m_first = new CButton(m_page, wxID_ANY, wxPoint(10, 10), wxSize(60, 24));
    // A decoration: a panel without children, which the toolkit's own walk stops at.
    wxPanel* m_line = new wxPanel(m_page, wxID_ANY, wxPoint(80, 10), wxSize(2, 24));
    CSpinCtrlCustom* m_spin = new CSpinCtrlCustom;
    CButton* m_disabled = new CButton(m_page, wxID_ANY, wxPoint(230, 10), wxSize(60, 24));
    CButton* m_hidden = new CButton(m_page, wxID_ANY, wxPoint(300, 10), wxSize(60, 24));
    CTextCtrl* m_text = new CTextCtrl(m_page, wxID_ANY, wxPoint(370, 10), wxSize(120, 24));
    // Given in an order of their own, not the order of creation.
    CTabOrder m_order{*m_page, [this] {
                          return std::vector<wxWindow*>{m_text, m_disabled, m_first, m_hidden, m_spin, nullptr};
                      }};
};

}  // namespace

TEST_F(TabOrder, WalksTheGivenStopsBothWaysAndWraps)
{
    // The list gives text, disabled, first, hidden, spin and null; three targets remain, in the
    // same order, with the spin control replaced by its inner number field.
    const std::vector<wxWindow*> targets = m_order.FocusTargets();
    ASSERT_EQ(targets, (std::vector<wxWindow*>{m_text, m_first, m_spin->GetMiddle()}))
        << "the spin control through its number; disabled, hidden and absent stops passed over";
    m_first->SetFocus();
    if (!VaskTest::YieldUntil([this] { return wxWindow::FindFocus() == m_first; }, 200))
        GTEST_SKIP() << "no keyboard focus under this display";

    // The walk starts on m_first, the second of three targets: one step reaches the spin control's
    // number, the next wraps to m_text, and two more come round to the number again.
    const std::vector<wxWindow*> forward{m_spin->GetMiddle(), m_text, m_first, m_spin->GetMiddle()};
    for (wxWindow* wanted : forward) {
        ASSERT_TRUE(m_order.Step(true));
        // Focus can change later than the call, and the next step starts from the focused widget,
        // so each move must land before the following one.
        ASSERT_TRUE(VaskTest::YieldUntil([wanted] { return wxWindow::FindFocus() == wanted; }, 200));
    }
    // Backwards from the number: m_first, m_text, then the wrap from the first target to the last.
    const std::vector<wxWindow*> back{m_first, m_text, m_spin->GetMiddle()};
    for (wxWindow* wanted : back) {
        ASSERT_TRUE(m_order.Step(false));
        ASSERT_TRUE(VaskTest::YieldUntil([wanted] { return wxWindow::FindFocus() == wanted; }, 200));
    }

    // The Tab key itself, through the window's key hook; Ctrl+Tab is not the order's.
    const auto hook = [this](int modifiers) {
        // Builds the key event by hand and gives it to the page. The answer is true when the key
        // was passed on and false when the order took it.
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.SetEventObject(wxWindow::FindFocus());
        event.m_keyCode = WXK_TAB;
        event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        m_page->ProcessWindowEvent(event);
        return event.GetSkipped();
    };
    // Focus is on the last target after the backward walk, so Tab wraps to m_text and Shift+Tab
    // then wraps back to the number.
    EXPECT_FALSE(hook(wxMOD_NONE));
    EXPECT_TRUE(VaskTest::YieldUntil([this] { return wxWindow::FindFocus() == m_text; }, 200));
    EXPECT_FALSE(hook(wxMOD_SHIFT));
    EXPECT_TRUE(VaskTest::YieldUntil([this] { return wxWindow::FindFocus() == m_spin->GetMiddle(); }, 200));
    // The skipped event shows that Ctrl+Tab was left to others, and the focus must not have moved.
    EXPECT_TRUE(hook(wxMOD_CONTROL));
    EXPECT_EQ(wxWindow::FindFocus(), m_spin->GetMiddle());
}

TEST_F(TabOrder, AWidgetFocusedByTabShowsItsRingAndAClickedOneDoesNot)
{
    const SWidgetColours& normal = m_first->GetColourSets()[kNormal];
    // The expected colour is worked out from the button's own normal set, so the check follows the
    // theme instead of a fixed colour.
    const wxColour ring = CWidgetBase::Legible(normal.m_symbol, normal.m_background, 3.0);
    const auto ringed = [&] {
        // Draws the button afresh and samples one pixel in from the left edge at half height, such
        // as (1, 12) in a bitmap 24 high. The colour may differ a little, within the tolerance of
        // 12.
        const wxBitmap& drawn = m_first->PaintToCache();
        return VaskTest::ColourNear(VaskTest::PixelAt(drawn, 1, drawn.GetHeight() / 2), ring, 12);
    };
    // The same button is focused by click first and by Tab later, so only the way the focus came
    // can explain the difference in the ring.
    ASSERT_TRUE(VaskTest::SimulateClick(m_first));
    if (!VaskTest::YieldUntil([this] { return wxWindow::FindFocus() == m_first; }, 400))
        GTEST_SKIP() << "no keyboard focus under this display";
    EXPECT_FALSE(ringed()) << "a click places the focus without the ring";
    // Focus leaves the button first. m_first is the next usable stop after m_text, as the disabled
    // one between them is passed over, so a single step returns to it.
    m_text->SetFocus();
    ASSERT_TRUE(m_order.Step(true));
    ASSERT_TRUE(VaskTest::YieldUntil([this] { return wxWindow::FindFocus() == m_first; }, 200));
    EXPECT_TRUE(ringed());
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_frame), "tab-order-ring");
}
