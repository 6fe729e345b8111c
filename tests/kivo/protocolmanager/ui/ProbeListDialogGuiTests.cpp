// The device-selection dialog on a real window: rows, selection rules, the buttons and the
// column that follows the dialog's width.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>

#include "kivo/app/Services.h"
#include "kivo/protocolmanager/ui/ProbeListDialog.h"

using namespace Kivo::ProtocolManager;

namespace {

// Exercises the dialog for choosing a probed device on real wx windows, with hand-made events
// standing in for the user's mouse and keyboard. Rows built by Row go in through AddRow, the
// fixture's Select, Activate and Click drive the controls, and the outcome comes back through this
// listener, where the tests compare it. The last test goes through the installed view factory
// instead and runs the modal loop.
class CChoiceRecorder : public IProbeDialog {
public:
    void OnSelect(int32_t deviceIndex) override { m_selected.push_back(deviceIndex); }
    void OnCancel() override { ++m_cancels; }
    std::vector<int32_t> m_selected;
    int m_cancels = 0;
};

SProbeRow Row(int32_t index, const char* label, bool compatible, bool current = false)
{
    SProbeRow row;
    row.m_deviceIndex = index;
    row.m_label = label;
    row.m_compatible = compatible;
    row.m_current = current;
    return row;
}

class ProbeListDialog : public testing::Test {
protected:
    ProbeListDialog()
    {
        // m_choices is declared after m_dialog but is already constructed here, since all members
        // are initialised before the constructor body runs.
        m_dialog->SetListener(&m_choices);
        m_dialog->Show();
    }
    // The body runs before the members are destroyed, so the dialog goes away while its listener
    // m_choices still exists.
    ~ProbeListDialog() override { delete m_dialog; }

    wxListCtrl& List() { return *m_dialog->GetList(); }
    // Sets the selection as the user would, with the list's notification.
    void Select(std::initializer_list<long> items)
    {
        for (long i = 0; i < List().GetItemCount(); ++i) {
            const bool on = std::find(items.begin(), items.end(), i) != items.end();
            // Rows already in the wanted state get no event. Going from {0} to {0, 1} notifies for
            // row 1 alone; going from {0, 1} to {2} sends two deselections and then a selection,
            // so the dialog also passes through the states in between.
            if (on == ((List().GetItemState(i, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) != 0))
                continue;
            List().SetItemState(i, on ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
            wxListEvent event(on ? wxEVT_LIST_ITEM_SELECTED : wxEVT_LIST_ITEM_DESELECTED, List().GetId());
            event.SetEventObject(&List());
            event.m_itemIndex = i;
            List().GetEventHandler()->ProcessEvent(event);
        }
    }
    void Activate(long item)
    {
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, List().GetId());
        event.SetEventObject(&List());
        event.m_itemIndex = item;
        List().GetEventHandler()->ProcessEvent(event);
    }
    void Click(wxButton* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        // ProcessEvent runs the handlers before it returns, so a test can check the result
        // straight after the call.
        button->GetEventHandler()->ProcessEvent(event);
    }
    // The client width the single column leaves free; the tests expect 5 both after construction
    // and after a resize.
    int ColumnSlack() { return List().GetClientSize().GetWidth() - List().GetColumnWidth(0); }

    CProbeListDialog* m_dialog = new CProbeListDialog(nullptr, wxID_ANY, "Connect Instrument");
    CChoiceRecorder m_choices;
};

}  // namespace

TEST_F(ProbeListDialog, ControlsAsBuilt)
{
    EXPECT_EQ("Connect Instrument", m_dialog->GetTitle());
    EXPECT_TRUE(m_dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(&List(), wxWindow::FindWindowByName("listCtrl", m_dialog));
    EXPECT_TRUE(List().HasFlag(wxLC_REPORT));
    EXPECT_TRUE(List().HasFlag(wxLC_NO_HEADER));
    EXPECT_FALSE(List().HasFlag(wxLC_SINGLE_SEL));
    ASSERT_EQ(1, List().GetColumnCount());
    wxListItem column;
    // The mask tells GetColumn which fields to fill in; text and alignment are both read below.
    column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
    List().GetColumn(0, column);
    EXPECT_EQ("Device", column.GetText());
    EXPECT_EQ(wxLIST_FORMAT_LEFT, column.GetAlign());
    EXPECT_EQ(5, ColumnSlack());
    EXPECT_EQ(wxID_OK, m_dialog->GetOkButton()->GetId());
    EXPECT_EQ("OK", m_dialog->GetOkButton()->GetLabel());
    EXPECT_FALSE(m_dialog->GetOkButton()->IsEnabled());
    EXPECT_EQ(wxID_CANCEL, m_dialog->GetCancelButton()->GetId());
    EXPECT_EQ("Cancel", m_dialog->GetCancelButton()->GetLabel());
    // Right-aligned, Cancel last.
    EXPECT_LT(m_dialog->GetOkButton()->GetPosition().x, m_dialog->GetCancelButton()->GetPosition().x);
    // Starting beyond a third of the width rules out a left-aligned button row without fixing
    // exact positions.
    EXPECT_GT(m_dialog->GetOkButton()->GetPosition().x, m_dialog->GetClientSize().GetWidth() / 3);
}

TEST_F(ProbeListDialog, OnlyGreyRowsNeverEnableOk)
{
    m_dialog->AddRow(Row(0, "Error: Probe timeout", false));
    m_dialog->AddRow(Row(1, "Other (v1.00) Incompatible:  Product does not match.", false));
    EXPECT_EQ(wxColour(192, 192, 192), List().GetItemTextColour(0));
    Select({0, 1});
    EXPECT_FALSE(m_dialog->GetOkButton()->IsEnabled());
    Select({1});
    EXPECT_FALSE(m_dialog->GetOkButton()->IsEnabled());
    // Activating a row is a second way to choose, so it must refuse a grey row too: nothing is
    // reported and the dialog stays open.
    Activate(1);
    EXPECT_TRUE(m_choices.m_selected.empty());
    EXPECT_TRUE(m_dialog->IsShown());
}

TEST_F(ProbeListDialog, OkFollowsTheSelectedCompatibleRows)
{
    m_dialog->AddRow(Row(0, "A (v4.40)", true));
    m_dialog->AddRow(Row(1, "B (v4.40)", true));
    m_dialog->AddRow(Row(2, "C (v1.00) Error: Probe timeout", false));
    struct SCase {
        std::initializer_list<long> selected;
        bool enabled;
    };
    // OK needs exactly one compatible row in the selection, and incompatible rows do not count.
    // {0, 1} holds two compatible rows and disables it, {2} holds none, and {1, 2} holds one and
    // enables it. The cases share one dialog, so each starts from the selection the previous one
    // left.
    const SCase cases[] = {
        {{}, false}, {{0}, true}, {{0, 1}, false}, {{2}, false}, {{1, 2}, true}, {{}, false},
    };
    for (const auto& c : cases) {
        Select(c.selected);
        EXPECT_EQ(c.enabled, m_dialog->GetOkButton()->IsEnabled()) << c.selected.size() << " selected";
    }
    // One compatible and one incompatible row: OK reports the compatible one and closes.
    Select({2, 1});
    Click(m_dialog->GetOkButton());
    EXPECT_EQ(std::vector<int32_t>{1}, m_choices.m_selected);
    EXPECT_FALSE(m_dialog->IsShown());
}

TEST_F(ProbeListDialog, CurrentRowIsBoldSelectedAndFocusedAfterEveryRebuild)
{
    // The second pass shows that ClearRows removes the rows but keeps the column: the count is 2
    // again, not 4.
    for (int rebuild = 0; rebuild < 2; ++rebuild) {
        m_dialog->ClearRows();
        ASSERT_EQ(1, List().GetColumnCount());
        m_dialog->AddRow(Row(0, "A (v4.40)", true));
        m_dialog->AddRow(Row(1, "B (v4.40)", true, true));
        ASSERT_EQ(2, List().GetItemCount());
        EXPECT_EQ("B (v4.40)", List().GetItemText(1));
        const long state = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
        // GetItemState returns just the bits in the mask, so equality means row 1 is both selected
        // and focused, and 0 means row 0 is neither.
        EXPECT_EQ(state, List().GetItemState(1, state));
        EXPECT_EQ(0, List().GetItemState(0, state));
        EXPECT_EQ(wxFONTWEIGHT_BOLD, List().GetItemFont(1).GetWeight());
        const wxFont plain = List().GetItemFont(0);
        // A row that was given no font of its own may return an invalid one, which also counts as
        // not bold.
        EXPECT_TRUE(!plain.IsOk() || plain.GetWeight() != wxFONTWEIGHT_BOLD);
        // Select was not called here; the selection that came with the current row is enough to
        // enable OK.
        EXPECT_TRUE(m_dialog->GetOkButton()->IsEnabled());
    }
    // Choosing it reports its slot index; the port manager treats that as a cancel.
    Activate(1);
    EXPECT_EQ(std::vector<int32_t>{1}, m_choices.m_selected);
    EXPECT_FALSE(m_dialog->IsShown());
}

// The device indices 7 and 3 differ from the list positions 0 and 1. Rows keep the order in which
// they were added, and choosing position 0 must report device 7.
TEST_F(ProbeListDialog, RowsPastTheEndAreAppended)
{
    m_dialog->AddRow(Row(7, "seven", true));
    m_dialog->AddRow(Row(3, "three", false));
    ASSERT_EQ(2, List().GetItemCount());
    EXPECT_EQ("seven", List().GetItemText(0));
    EXPECT_EQ("three", List().GetItemText(1));
    Select({0});
    Click(m_dialog->GetOkButton());
    EXPECT_EQ(std::vector<int32_t>{7}, m_choices.m_selected);
}

TEST_F(ProbeListDialog, WideningWidensTheColumn)
{
    const int before = List().GetColumnWidth(0);
    m_dialog->SetSize(m_dialog->GetSize() + wxSize(200, 0));
    wxSizeEvent event(m_dialog->GetSize(), m_dialog->GetId());
    event.SetEventObject(m_dialog);
    // Sends the size event by hand, so the column is adjusted without waiting for the event loop.
    m_dialog->GetEventHandler()->ProcessEvent(event);
    // The dialog grows by 200; asking for more than 100 leaves room for platform differences,
    // while the slack check below pins the exact fit.
    EXPECT_GT(List().GetColumnWidth(0), before + 100);
    EXPECT_EQ(5, ColumnSlack());
}

TEST_F(ProbeListDialog, CancelReportsAndCloses)
{
    m_dialog->AddRow(Row(0, "A (v4.40)", true));
    Click(m_dialog->GetCancelButton());
    EXPECT_EQ(1, m_choices.m_cancels);
    EXPECT_TRUE(m_choices.m_selected.empty());
    EXPECT_FALSE(m_dialog->IsShown());
}

TEST(ProbeListViewFactory, InstalledFactoryGivesTheHiddenDialog)
{
    // Declared before the guard, so the factory outlives its registration as a service.
    CWxProbeListViewFactory factory;
    Kivo::TScopedService<IProbeListViewFactory> guard(factory);
    auto view = CreateProbeListView("Connect Instrument");
    CChoiceRecorder choices;
    view->SetListener(&choices);
    view->AddRow(Row(0, "A (v4.40)", true));
    EXPECT_FALSE(view->IsListShown());
    view->HideList();
    EXPECT_FALSE(view->IsListShown());
    // Hiding from inside the modal loop ends it.
    bool shownInside = false;
    // Queued before the modal call, because ShowListModal does not return until the list is
    // hidden. The lambda runs inside that loop, so the locals it captures by reference are still
    // alive.
    wxTheApp->CallAfter([&] {
        shownInside = view->IsListShown();
        view->HideList();
    });
    view->ShowListModal();
    EXPECT_TRUE(shownInside);
    EXPECT_FALSE(view->IsListShown());
    int found = 0;
    for (wxWindow* window : wxTopLevelWindows)
        found += window->GetLabel() == "Connect Instrument" && dynamic_cast<CProbeListDialog*>(window);
    EXPECT_EQ(1, found);
}
