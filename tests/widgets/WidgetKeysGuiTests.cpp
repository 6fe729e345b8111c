// The keys of a focused widget, pressed through the display: Space and Return press a button,
// Space flips a toggle and a check box, Space or Alt+Down opens a combo box's list (the
// toolkit's own menu) at its item, where Up, Down, Return and Escape act. A key the widget
// does not take, and every key of a widget that a click or a panel's own focus placed, go on
// to the window's key handlers; the focus and its ring stay on the widget.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "kivo/app/ManualClock.h"
#include "tests/support/FakeGuiHost.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/Combo.h"
#include "widgets/Theme.h"
#include "widgets/Toggles.h"

using namespace Widgets;

namespace {

wxBitmap KeysFilledBitmap(const wxSize& size, const wxColour& colour)
{
    wxBitmap bitmap(size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    return bitmap;
}

class WidgetKeys : public ::testing::Test {
protected:
    WidgetKeys()
    {
        m_frame->SetClientSize(500, 200);
        m_icon->SetBitmaps(KeysFilledBitmap(wxSize(24, 24), *wxBLUE), KeysFilledBitmap(wxSize(24, 24), *wxGREEN),
                           *wxBLACK);
        m_check->SetLabel(wxS("DYNAMICS"));
        for (const char* item : {"Piano", "Organ", "Bass", "Strings"})
            m_combo->Append(wxString::FromUTF8(item));
        m_combo->SetSelection(1);
        for (CWidgetBase* widget : Widgets()) {
            widget->Bind(wxEVT_BUTTON, [this, widget](wxCommandEvent& event) {
                m_clicks.push_back(widget);
                event.Skip();
            });
            // Where the frame binds its own keys, which it consumes: what reaches it was not taken.
            // The modifier keys' own presses always reach it.
            widget->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
                const int key = event.GetKeyCode();
                if (key != WXK_CONTROL && key != WXK_ALT && key != WXK_SHIFT)
                    m_passed.push_back(key);
            });
        }
        m_combo->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) { m_choices.push_back(event.GetInt()); });
        m_frame->Show();
    }
    ~WidgetKeys() override { m_frame->Destroy(); }

    std::vector<CWidgetBase*> Widgets() const { return {m_button, m_toggle, m_check, m_icon, m_combo}; }

    // The focus as Tab gives it; false when this display gives none.
    static bool TabTo(CWidgetBase* widget)
    {
        CWidgetBase::FocusFromTab(*widget);
        return VaskTest::YieldUntil([widget] { return wxWindow::FindFocus() == widget; }, 400);
    }

    static bool Ringed(CWidgetBase* widget)
    {
        const SWidgetColours& normal = widget->GetColourSets()[kNormal];
        const wxColour ring = CWidgetBase::Legible(normal.m_symbol, normal.m_background, 3.0);
        const wxBitmap& drawn = widget->PaintToCache();
        return VaskTest::ColourNear(VaskTest::PixelAt(drawn, 1, drawn.GetHeight() / 2), ring, 12);
    }

    // Presses key on the focused combo box; once its list shows, the keys inList are pressed
    // there, from inside the list's own loop. Answers whether the list showed; the combo box
    // reports a click once it closed.
    bool PressOnCombo(int key, int modifiers, const std::vector<int>& inList)
    {
        bool shown = false;
        const size_t clicks = m_clicks.size();
        auto onOpen = [this, &shown, inList](wxMenuEvent& event) {
            event.Skip();
            shown = true;
            m_combo->CallAfter([inList] {
                wxUIActionSimulator sim;
                for (int k : inList)
                    sim.Char(k);
            });
        };
        m_combo->Bind(wxEVT_MENU_OPEN, onOpen);
        wxUIActionSimulator().Char(key, modifiers);
        VaskTest::YieldUntil([this, clicks] { return m_clicks.size() > clicks; });
        m_combo->Unbind(wxEVT_MENU_OPEN, onOpen);
        // The releases of the last keys.
        VaskTest::YieldUntil([] { return !wxTheApp->HasPendingEvents(); });
        return shown;
    }

    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("widget keys"));
    wxPanel* m_panel = new wxPanel(m_frame);
    CButton* m_button = new CButton(m_panel, wxID_ANY, wxPoint(10, 10), wxSize(70, 26));
    CButtonFadeIn* m_toggle = new CButtonFadeIn(m_panel, wxID_ANY, wxPoint(90, 10), wxSize(40, 26));
    CCheckBox* m_check = new CCheckBox(m_panel, wxID_ANY, wxPoint(140, 10), wxSize(110, 26));
    CButtonBitmap* m_icon = new CButtonBitmap(m_panel, wxID_ANY, wxPoint(260, 10));
    CCombo* m_combo = new CCombo(m_panel, wxID_ANY, wxPoint(300, 10), wxSize(150, 26));
    std::vector<CWidgetBase*> m_clicks;
    std::vector<int> m_passed;
    std::vector<int> m_choices;
};

}  // namespace

TEST_F(WidgetKeys, ButtonsTogglesAndCheckBoxesTakeTheirKeysAndKeepTheFocus)
{
    struct SCase {
        const char* name;
        CWidgetBase* widget;
        int key;
        int modifiers;
        bool clicks;  // else the key goes on to the window's key handlers
    };
    const SCase cases[] = {
        {"button Space", m_button, WXK_SPACE, wxMOD_NONE, true},
        {"button Return", m_button, WXK_RETURN, wxMOD_NONE, true},
        {"button Ctrl+Space", m_button, WXK_SPACE, wxMOD_CONTROL, false},
        {"button Down", m_button, WXK_DOWN, wxMOD_NONE, false},
        {"toggle Space", m_toggle, WXK_SPACE, wxMOD_NONE, true},
        {"toggle Return", m_toggle, WXK_RETURN, wxMOD_NONE, false},
        {"check box Space", m_check, WXK_SPACE, wxMOD_NONE, true},
        {"check box Return", m_check, WXK_RETURN, wxMOD_NONE, false},
        {"bitmap button Space", m_icon, WXK_SPACE, wxMOD_NONE, true},
        {"bitmap button Return", m_icon, WXK_RETURN, wxMOD_NONE, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!TabTo(c.widget))
            GTEST_SKIP() << "no keyboard focus under this display";
        m_clicks.clear();
        m_passed.clear();
        const bool checked = m_check->GetValue();
        ASSERT_TRUE(VaskTest::PressKey(c.key, c.modifiers));
        EXPECT_EQ(m_clicks, c.clicks ? std::vector<CWidgetBase*>{c.widget} : std::vector<CWidgetBase*>{});
        EXPECT_EQ(m_passed, c.clicks ? std::vector<int>{} : std::vector<int>{c.key});
        EXPECT_EQ(m_check->GetValue(), c.clicks && c.widget == m_check ? !checked : checked) << "Space flips the box";
        EXPECT_EQ(wxWindow::FindFocus(), c.widget) << "the focus stays";
        EXPECT_TRUE(Ringed(c.widget)) << "and so does its ring";
    }

    // A widget a click focused shows no ring and takes no key: Space is the window's.
    ASSERT_TRUE(VaskTest::SimulateClick(m_button));
    ASSERT_TRUE(VaskTest::YieldUntil([this] { return wxWindow::FindFocus() == m_button; }, 400));
    m_clicks.clear();
    m_passed.clear();
    ASSERT_TRUE(VaskTest::PressKey(WXK_SPACE));
    EXPECT_TRUE(m_clicks.empty());
    EXPECT_EQ(m_passed, std::vector<int>{WXK_SPACE});
    EXPECT_FALSE(Ringed(m_button));

    // Nor does the first child that a panel hands its focus to, as a page command's focus is
    // given: Space is the window's.
    auto* page = new wxPanel(m_frame, wxID_ANY, wxPoint(0, 120), wxSize(200, 60));
    auto* first = new CButton(page, wxID_ANY, wxPoint(5, 5), wxSize(70, 26));
    first->Bind(wxEVT_BUTTON, [this, first](wxCommandEvent&) { m_clicks.push_back(first); });
    first->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { m_passed.push_back(event.GetKeyCode()); });
    page->SetFocus();
    ASSERT_TRUE(VaskTest::YieldUntil([first] { return wxWindow::FindFocus() == first; }, 400));
    m_clicks.clear();
    m_passed.clear();
    ASSERT_TRUE(VaskTest::PressKey(WXK_SPACE));
    EXPECT_TRUE(m_clicks.empty());
    EXPECT_EQ(m_passed, std::vector<int>{WXK_SPACE});
    EXPECT_FALSE(Ringed(first));
}

TEST_F(WidgetKeys, SpaceOrAltDownOpensTheComboBoxListAtItsItemAndTheListsKeysChoose)
{
    if (!TabTo(m_combo))
        GTEST_SKIP() << "no keyboard focus under this display";
    struct SCase {
        const char* name;
        int key;
        int modifiers;
        std::vector<int> inList;
        int selection;  // after the list closed
    };
    const SCase cases[] = {
        {"Space, Down, Return chooses the next item", WXK_SPACE, wxMOD_NONE, {WXK_DOWN, WXK_RETURN}, 2},
        {"Alt+Down, Up, Up, Return chooses two up", WXK_DOWN, wxMOD_ALT, {WXK_UP, WXK_UP, WXK_RETURN}, 0},
        {"Space, Down, Escape changes nothing", WXK_SPACE, wxMOD_NONE, {WXK_DOWN, WXK_ESCAPE}, 0},
        {"Space, Return keeps the item", WXK_SPACE, wxMOD_NONE, {WXK_RETURN}, 0},
    };
    std::vector<int> choices;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = m_combo->GetSelection();
        m_passed.clear();
        ASSERT_TRUE(PressOnCombo(c.key, c.modifiers, c.inList));
        // The list opened at the item shown: Up and Down moved on from it.
        EXPECT_EQ(m_combo->GetSelection(), c.selection) << "from " << before;
        if (c.inList.back() == WXK_RETURN)
            choices.push_back(c.selection);
        EXPECT_EQ(m_choices, choices);
        // The toolkit gives the window its focus back once the list's grab has ended.
        EXPECT_TRUE(VaskTest::WaitUntil([this] { return wxWindow::FindFocus() == m_combo; })) << "the focus stays";
        EXPECT_TRUE(Ringed(m_combo));
        EXPECT_TRUE(m_passed.empty()) << "no key reached the window's handlers";
    }

    // Up and Down without the list go on to the window, as GTK's combo box leaves them.
    m_passed.clear();
    const size_t clicks = m_clicks.size();
    ASSERT_TRUE(VaskTest::PressKey(WXK_DOWN));
    EXPECT_EQ(m_passed, std::vector<int>{WXK_DOWN});
    EXPECT_EQ(m_clicks.size(), clicks);
    EXPECT_EQ(m_combo->GetSelection(), 0);
}
