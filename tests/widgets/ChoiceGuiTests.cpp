// Check boxes and the combo box: the click rules, the look in each state probed in the
// painted bitmap, the combo's menu through the scripted popup-menu seam.
#include <gtest/gtest.h>

#include <vector>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "tests/support/FakeGuiHost.h"
#include "tests/support/FakePopupMenu.h"
#include "kivo/app/ManualClock.h"
#include "tests/support/GuiTestSupport.h"
#include "widgets/CheckBox.h"
#include "widgets/Combo.h"
#include "widgets/Theme.h"

using VaskTest::ColourNear;
using VaskTest::PixelAt;
using VaskTest::SendMouse;
using namespace Widgets;

namespace {

// Drives check boxes and a combo box with synthetic mouse events and checks the values and events
// that follow, the pixels PaintToCache returns and the entries handed to the popup menu. The tests
// build their widgets on the panel of a shown frame, with the fixture's host, clock and theme
// declared first so that they exist before the first window does. State comes from clicks or
// setters, and a fresh paint is then probed. Colours are compared within a tolerance, wider where
// a thin stroke or glyph is probed.
class Choices : public ::testing::Test {
protected:
    Choices()
    {
        m_frame->SetClientSize(400, 300);
        m_frame->Show();
    }
    ~Choices() override { m_frame->Destroy(); }

    // Sends a whole click at a point inside the widget. No leave event follows, so a second call
    // enters a widget the pointer never left.
    static void Click(wxWindow* widget)
    {
        SendMouse(widget, wxEVT_ENTER_WINDOW, wxPoint(3, 3));
        SendMouse(widget, wxEVT_LEFT_DOWN, wxPoint(3, 3));
        SendMouse(widget, wxEVT_LEFT_UP, wxPoint(3, 3));
    }

    WidgetsTest::CScopedHost m_host;
    Kivo::CManualClock m_clock;
    // Built from m_clock, so it must stay declared after it; members are destroyed in reverse
    // order, which ends this one while the clock still exists.
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CTheme m_theme;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("choices"));
    wxPanel* m_panel = new wxPanel(m_frame);
};

// Carries a number, so that a test can tell that the very object it appended comes back.
class CIntData : public wxClientData {
public:
    explicit CIntData(int value) : m_value(value) {}
    int m_value;
};

}  // namespace

TEST_F(Choices, CheckBoxClickRuleAndTheHandlerSeesTheNewValue)
{
    auto* box = new CCheckBox(m_panel, 710, wxPoint(0, 0), wxSize(120, 20));
    EXPECT_EQ(box->GetLabel(), "panel");
    std::vector<bool> seen;
    box->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetEventObject(), box);
        seen.push_back(box->GetValue());
    });
    Click(box);
    Click(box);
    // Mixed over an unchecked value: the click gives true and ends the mixed state.
    box->SetMixed();
    Click(box);
    EXPECT_FALSE(box->IsMixed());
    // Mixed over a checked value is the telling case: flipping the old value would give false, but
    // the click must give true again. The four clicks thus record true, false, true, true.
    box->SetValue(true);
    box->SetMixed();
    Click(box);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, true}));
    // Setting a value ends the mixed state as well, even when that value is false.
    box->SetMixed();
    box->SetValue(false);
    EXPECT_FALSE(box->IsMixed());

    auto* symbol = new CCheckBoxSymbol(m_panel, 711, wxPoint(0, 30), wxSize(20, 20));
    bool symbolSeen = false;
    symbol->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { symbolSeen = symbol->GetValue(); });
    Click(symbol);
    EXPECT_TRUE(symbolSeen);
    Click(symbol);
    EXPECT_FALSE(symbol->GetValue());
}

TEST_F(Choices, CheckBoxMarksAndLabel)
{
    auto* box = new CCheckBox(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(120, 20));
    box->SetLabel(wxS("Dynamics"));
    const auto& sets = box->GetColourSets();
    // f = 18: the check mark's second stroke runs through (1 + 3f/5, 1 + f/2) roughly; the
    // mixed square covers the box's centre.
    const wxPoint centre(10, 10);
    const wxColour empty = PixelAt(box->PaintToCache(), centre.x, centre.y);
    EXPECT_TRUE(ColourNear(empty, sets[kNormal].m_face, 2));
    box->SetMixed();
    EXPECT_TRUE(ColourNear(PixelAt(box->PaintToCache(), centre.x, centre.y),
                           CTheme::Darken(sets[kNormal].m_symbol, 0.8), 2));
    // Leaves the mixed state too, so the next paint shows the check mark and not the square.
    box->SetValue(true);
    const wxBitmap checked = box->PaintToCache();
    // The mark's corner at (1 + 2f/5, 1 + 3f/4) = (8, 14).
    EXPECT_TRUE(ColourNear(PixelAt(checked, 8, 14), sets[kNormal].m_symbol, 40));
    // The value is still true here, yet both probes must find the plain disabled face: a disabled
    // box shows no mark, and further down no mixed square either.
    box->Enable(false);
    const wxBitmap disabled = box->PaintToCache();
    EXPECT_TRUE(ColourNear(PixelAt(disabled, 8, 14), sets[kDisabled].m_face, 2));
    EXPECT_TRUE(ColourNear(PixelAt(disabled, centre.x, centre.y), sets[kDisabled].m_face, 2));
    box->SetMixed();
    EXPECT_TRUE(ColourNear(PixelAt(box->PaintToCache(), centre.x, centre.y), sets[kDisabled].m_face, 2));
}

TEST_F(Choices, CheckBoxLabelKeepsTheNormalColoursAtItsPlace)
{
    auto* box = new CCheckBox(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(160, 20));
    box->SetLabel(wxS("WWWWWWWW"));
    const auto& normal = box->GetColourSets()[kNormal];
    // The label starts at int(18 × 1.5 + 1) = 28 (the box ends at 19).
    const auto labelColumns = [&](const wxBitmap& bitmap, const wxColour& colour) {
        int first = -1;
        for (int x = 22; x < 160 && first < 0; ++x)
            for (int y = 0; y < 20; ++y)
                if (ColourNear(PixelAt(bitmap, x, y), colour, 6)) {
                    first = x;
                    break;
                }
        return first;
    };
    // The label's colour as drawn: the normal text colour made readable on the ground.
    const wxColour label = CTheme::Readable(normal.m_text, normal.m_background);
    const int normalStart = labelColumns(box->PaintToCache(), label);
    // Up to 3 pixels are allowed past the start, as a glyph's ink may begin a little right of its
    // origin.
    EXPECT_GE(normalStart, 28);
    EXPECT_LE(normalStart, 31);
    SendMouse(box, wxEVT_ENTER_WINDOW, wxPoint(3, 3));
    SendMouse(box, wxEVT_LEFT_DOWN, wxPoint(3, 3));
    // Hovered and pressed, the label must keep both its colour and its column.
    EXPECT_EQ(labelColumns(box->PaintToCache(), label), normalStart);
    SendMouse(box, wxEVT_LEFT_UP, wxPoint(3, 3));
    box->Enable(false);
    // Disabled, the label is found in the normal set's face colour, still at the same column.
    EXPECT_EQ(labelColumns(box->PaintToCache(), normal.m_face), normalStart);
}

TEST_F(Choices, ComboMenuEntriesPlacementAndEvents)
{
    m_host->m_scale = 1.5;
    // Installs itself on construction, so it has to exist before the first click and outlive the
    // last.
    WidgetsTest::CFakePopupMenu menu;
    auto* combo = new CCombo(m_panel, 720, wxPoint(0, 0), wxSize(150, 24));
    combo->Append(wxS("44.1 kHz"));
    combo->Append(wxS("48 kHz"));
    combo->Append(wxS("96 kHz"));
    combo->SetSelection(1);
    std::vector<std::string> events;
    combo->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetEventObject(), combo);
        events.push_back("button " + std::to_string(combo->GetSelection()));
    });
    combo->Bind(wxEVT_CHOICE, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetId(), 720);
        EXPECT_EQ(e.GetEventObject(), nullptr);
        events.push_back("choice " + std::to_string(e.GetInt()));
    });

    // An entry's id is kFirstEntryId plus the item's index, so this answer picks item 2, "96 kHz".
    menu.m_answer = CCombo::kFirstEntryId + 2;
    Click(combo);
    ASSERT_EQ(menu.m_shows, 1);
    EXPECT_EQ(menu.m_window, combo);
    // The menu opens at the combo's left edge, 6 pixels under its 24 pixel height at scale 1.5.
    EXPECT_EQ(menu.m_pos, wxPoint(0, 24 + 6));
    ASSERT_EQ(menu.m_entries.size(), 3u);
    // The fake copied the entries before it answered, so the tick is still on item 1, the
    // selection before the click.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu.m_entries[i].m_id, CCombo::kFirstEntryId + i);
        EXPECT_EQ(menu.m_entries[i].m_text, combo->GetStrings()[i]);
        EXPECT_EQ(menu.m_entries[i].m_checkable, i == 1);
        EXPECT_EQ(menu.m_entries[i].m_checked, i == 1);
    }
    EXPECT_EQ(combo->GetSelection(), 2);
    // The button event arrives during the click, with the selection already at 2; the choice event
    // is queued and shows up only once pending events are processed.
    EXPECT_EQ(events, (std::vector<std::string>{"button 2"}));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"button 2", "choice 2"}));

    events.clear();
    // A dismissed menu keeps selection 2 and still sends the button event, but no choice event.
    // The new menu ticks entry 2.
    menu.m_answer = WidgetsTest::CFakePopupMenu::kNoChoice;
    Click(combo);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(events, (std::vector<std::string>{"button 2"}));
    EXPECT_TRUE(menu.m_entries[2].m_checked);
}

TEST_F(Choices, ComboItemsClientDataAndClear)
{
    auto* combo = new CCombo(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(150, 24));
    combo->Append(wxS("a"), new CIntData(7));
    combo->Append(wxS("b"));
    ASSERT_NE(combo->GetClientData(0), nullptr);
    EXPECT_EQ(static_cast<CIntData*>(combo->GetClientData(0))->m_value, 7);
    EXPECT_EQ(combo->GetClientData(1), nullptr);
    // Past the items (and below 0): no object, no read past the slots.
    EXPECT_EQ(combo->GetClientData(2), nullptr);
    EXPECT_EQ(combo->GetClientData(100), nullptr);
    EXPECT_EQ(combo->GetClientData(-1), nullptr);

    combo->SetSelection(1);
    wxArrayString items;
    items.Add(wxS("x"));
    items.Add(wxS("y"));
    items.Add(wxS("z"));
    // Replacing the strings keeps the selected index, so 1 now names "y", and drops the client
    // data, including the object that was at slot 0.
    combo->SetStrings(items);
    EXPECT_EQ(combo->GetSelection(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(combo->GetClientData(i), nullptr) << i;
    EXPECT_EQ(combo->GetSelectedText(), "y");

    // An emptied combo reports selection 0 although no item exists, and its text is a single
    // space, not an empty string. An index past the end, such as 5, must give the same text.
    combo->Clear();
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_TRUE(combo->GetStrings().empty());
    EXPECT_EQ(combo->GetSelectedText(), " ");
    combo->SetSelection(5);
    EXPECT_EQ(combo->GetSelectedText(), " ");
}

TEST_F(Choices, ComboCutsAWideItemFromItsEnd)
{
    auto* combo = new CCombo(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(80, 24));
    combo->Append(wxString(200, 'M'));
    const wxBitmap bitmap = combo->PaintToCache();
    const auto& normal = combo->GetColourSets()[kNormal];
    // Fitted to width + 10 ≤ W − 19 and drawn from x = 10: the text ends by x = 61, one
    // character at most short of it. Rows 2..9 lie above the arrow.
    int rightmost = -1;
    // No early exit: the last match wins, which is the rightmost column with text ink. Columns up
    // to 77 are scanned so that text running past 61 is noticed.
    for (int x = 10; x < 78; ++x)
        for (int y = 2; y < 10; ++y)
            if (ColourNear(PixelAt(bitmap, x, y), normal.m_text, 12))
                rightmost = x;
    EXPECT_LE(rightmost, 61);
    wxMemoryDC measure;
    measure.SetFont(combo->GetWidgetFont());
    // Guards against cutting too much: had another M fitted, it would have been kept. With an M 9
    // pixels wide the bound is 61 − 9 − 2 = 50, the 2 being slack for the glyph's edge.
    EXPECT_GE(rightmost, 61 - measure.GetTextExtent(wxS("M")).x - 2);
}
