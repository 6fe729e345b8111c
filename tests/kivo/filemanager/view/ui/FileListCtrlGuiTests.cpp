// The instrument file list window over a fake owner: fills, columns, keys, the load timer,
// the context menu, drag and drop, and a screenshot of its row colours.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <wx/uiaction.h>

#include "kivo/app/DisplayScale.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/view/ui/FileListCtrl.h"
#include "tests/kivo/filemanager/view/logic/ListFixtures.h"
#include "tests/support/FakePopupMenu.h"
#include "tests/support/GuiTestSupport.h"

using namespace ListTest;

namespace {

// Records each drop and answers with the proposed result, so what the list returns for an accepted
// drop shows what it proposed. The target locations pile up over a test, while droppedFiles and
// droppedLocations hold only the latest data.
class CFakeListOwner : public TFakeOwner<IFileListCtrl> {
public:
    wxDragResult DropFiles(const SFileLocation& location, wxFileDataObject& files, wxDragResult proposed) override
    {
        fileDrops.push_back(location);
        droppedFiles = files.GetFilenames();
        return proposed;
    }
    wxDragResult DropLocations(const SFileLocation& location, IDListDataObject& data, wxDragResult proposed) override
    {
        locationDrops.push_back(location);
        droppedLocations = data.GetLocations();
        return proposed;
    }
    std::vector<SFileLocation> fileDrops;
    std::vector<SFileLocation> locationDrops;
    wxArrayString droppedFiles;
    std::vector<SFileLocation> droppedLocations;
};

// Stands for the panel around the list: whether one of its own lists is dragging, and how many
// rows. Tests set the two fields directly.
class CFakeParent : public IParentDragDrop {
public:
    bool IsDragging() override { return dragging; }
    int32_t GetDragCount() override { return count; }
    bool dragging = false;
    int32_t count = 0;
};

// Counts the list's command events by type, as its owner would see them.
class CEventLog {
public:
    // The tests bind to the frame, not the list: command events travel up to the parent window, so
    // this also checks that they get there.
    explicit CEventLog(wxWindow* window) : m_window(window)
    {
        for (const wxEventTypeTag<wxCommandEvent>* type : Types())
            window->Bind(*type, &CEventLog::On, this);
    }
    // The same type list serves Bind and Unbind. A log is a local of the test body and therefore
    // goes before the fixture deletes the frame it is bound to.
    ~CEventLog()
    {
        for (const wxEventTypeTag<wxCommandEvent>* type : Types())
            m_window->Unbind(*type, &CEventLog::On, this);
    }
    static std::vector<const wxEventTypeTag<wxCommandEvent>*> Types()
    {
        return {&EVT_FILE_LIST_SELECT_IN_INSTRUMENT, &EVT_FILE_LIST_SELECTED, &EVT_FILE_LIST_DESELECTED,
                &EVT_FILE_LIST_REFRESH, &EVT_FILE_LIST_DELETE, &EVT_FILE_LIST_DELETE_FROM_QUEUE,
                &EVT_FILE_LIST_DOWNLOAD, &EVT_FILE_LIST_RELINK_ENTRY};
    }
    void On(wxCommandEvent& event)
    {
        events.emplace_back(event.GetEventType(), event.GetInt());
        event.Skip();
    }
    int Count(wxEventType type) const
    {
        return int(std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.first == type; }));
    }
    // Delivers events still queued in the application; a count read earlier could miss them.
    void Flush() { wxTheApp->ProcessPendingEvents(); }

    std::vector<std::pair<wxEventType, int>> events;

private:
    wxWindow* m_window;
};

// A drop target fed by the test: the toolkit's data copy is replaced by bytes in a format.
class CTestDropTarget : public CLibrarianDropTarget {
public:
    using CLibrarianDropTarget::CLibrarianDropTarget;
    wxDataFormat format;
    std::vector<uint8_t> bytes;

protected:
    // Takes the place of the transfer from the drag source. The bytes go through the composite's
    // own SetData, so the choice of format and the refusal of bad bytes are still exercised.
    bool FetchData() override
    {
        return GetComposite().SetData(format, bytes.size(), bytes.data());
    }
};

class FileListWindow : public ::testing::Test {
protected:
    // Members are built before this body runs and m_useClock precedes m_frame and m_list, so the
    // manual clock is installed by the time the list exists. Tests move its timer with Advance
    // instead of waiting.
    FileListWindow()
        : m_frame(new wxFrame(nullptr, wxID_ANY, "file list", wxDefaultPosition, wxSize(1000, 600)))
    {
        m_view.m_formatter = &m_formatter;
        m_view.SetFlag(SViewSettings::kInfoColumn, true);
        m_view.SetFlag(SViewSettings::kCategoryColumn, true);
        // Two banks of ten locations, so in organise mode row = bank * 10 + location; bank 1,
        // location 9 is row 19.
        m_options.banks = {{0, 10}, {1, 10}};
        m_options.canDelete = true;
        m_options.canRename = true;
        m_list = new CFileListCtrl(&m_owner, m_frame, CFileListCtrl::kWindowId, wxDefaultPosition, wxSize(980, 560));
        m_list->SetParentDragDrop(&m_parent);
        Apply();
        m_frame->Show();
        for (int i = 0; i < 10; ++i)
            m_titles.Add(i == 0 ? "Bank" : i == 1 ? "Location" : i == 2 ? "Name" : i == 3 ? "Info" : i == 4 ? "Version"
                                       : i == 5 ? "Category" : i == 6 ? "Size" : i == 7 ? "Date" : i == 8 ? "" : "-");
    }
    ~FileListWindow() override
    {
        // At once: the list reads the fixture's owner while it paints.
        delete m_frame;
        // The files go after the window that shows them, and the events still queued are delivered
        // while the members they may reach are alive.
        m_files.DeleteAll();
        wxTheApp->ProcessPendingEvents();
    }
    // Call it after a change to m_view or m_options, and before the Fill that should use the
    // change.
    void Apply()
    {
        m_list->SetView(m_view);
        m_list->SetOptions(m_options);
    }
    // With organize set the list gets a row for each location of the banks, empty ones included;
    // without it only the files get rows.
    void Fill(bool organize = true, bool filtered = false) { m_list->SetFiles(m_titles, m_files, organize, filtered); }
    std::vector<size_t> Selected() const { return m_list->SelectedRows(); }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CTextFormatter m_formatter;
    CFakeListOwner m_owner;
    CFakeParent m_parent;
    SViewSettings m_view;
    SListOptions m_options;
    CFileMap m_files;
    wxArrayString m_titles;
    wxFrame* m_frame;
    CFileListCtrl* m_list;
};

TEST_F(FileListWindow, OrganiseFillColumnsAndWidths)
{
    Put(m_files, MakeFile("one", 0, 2));
    Put(m_files, MakeFile("two", 1, 0));
    Put(m_files, MakeFile("three", 1, 9));
    Fill();
    // Three files, yet 20 rows: row 3 below is the empty location 3 of bank 0, with a location
    // text but no name.
    EXPECT_EQ(m_list->GetItemCount(), 20);
    EXPECT_TRUE(m_list->HasFlag(wxLC_HRULES));
    EXPECT_EQ(m_list->GetItemText(2, 2), "one");
    EXPECT_EQ(m_list->GetItemText(3, 1), "L3");
    EXPECT_EQ(m_list->GetItemText(3, 2), "");
    EXPECT_EQ(m_list->GetColumnCount(), 10);
    EXPECT_EQ(m_list->GetColumnWidth(0), 105);
    EXPECT_EQ(m_list->GetColumnWidth(3), 80);
    // The fixture switches on the info and category columns but not the date, so the date column
    // stays in place at width 0. Column numbers therefore do not shift with the settings.
    EXPECT_EQ(m_list->GetColumnWidth(7), 0);
    EXPECT_EQ(m_list->GetColumnWidth(8), 300);
    // The Location header carries the ascending mark of the organise sort.
    wxListItem header;
    header.SetMask(wxLIST_MASK_TEXT);
    m_list->GetColumn(1, header);
    EXPECT_EQ(header.GetText(), wxString::FromUTF8("Location\u25B4"));

    // A user's width survives a refill; a hidden column stays hidden.
    m_list->SetColumnWidth(2, 250);
    Fill();
    EXPECT_EQ(m_list->GetColumnWidth(2), 250);
    EXPECT_EQ(m_list->GetColumnWidth(7), 0);

    // Hidden Date column: its divider drag is vetoed; the Name column's is not.
    for (const auto& [column, vetoed] : {std::pair{7, true}, std::pair{2, false}}) {
        // An event made by hand starts out allowed, so IsAllowed turns false only if the list
        // vetoes it.
        wxListEvent drag(wxEVT_LIST_COL_BEGIN_DRAG, m_list->GetId());
        drag.SetEventObject(m_list);
        drag.m_col = column;
        m_list->GetEventHandler()->ProcessEvent(drag);
        EXPECT_EQ(!drag.IsAllowed(), vetoed) << column;
    }

    // At a display scale of 1.25 the widths scale.
    {
        Kivo::CFixedDisplayScale scale(1.25);
        Kivo::TScopedService<Kivo::IDisplayScale> use(scale);
        // A refill keeps existing widths, as the 250 above shows, so the columns must go before
        // new ones are made at the new scale. The 300 of column 8 then becomes 300 * 1.25 = 375.
        m_list->DeleteAllColumns();
        Fill();
        EXPECT_EQ(m_list->GetColumnWidth(1), 100);
        EXPECT_EQ(m_list->GetColumnWidth(8), 375);
    }
}

TEST_F(FileListWindow, SelectionSurvivesClicksRefillsAndTheDelayedStatusSort)
{
    // Names run against the locations, f5 at 0 down to f0 at 5, so sorting by name reverses the
    // rows. The statuses repeat 0, 1, 2.
    for (int i = 0; i < 6; ++i)
        Put(m_files, MakeFile(wxString::Format("f%d", 5 - i), 0, i, 100, i % 3));
    Fill(false);
    for (long r : {1L, 3L, 4L})
        m_list->Select(r);
    // The selection is remembered as locations, because row numbers change with each sort.
    std::vector<SFileLocation> before;
    m_list->GetSelectedLocations(before);
    ASSERT_EQ(before.size(), 3u);
    const auto same = [&] {
        std::vector<SFileLocation> now;
        m_list->GetSelectedLocations(now);
        // After the name sort, locations 1, 3 and 4 sit in rows 4, 2 and 1. Sorting restores the
        // ascending order of before, so that only the set matters.
        std::sort(now.begin(), now.end());
        return now == before;
    };
    m_list->Sort(CRowModel::kName);
    EXPECT_EQ(m_list->GetItemText(0, 2), "f0");
    EXPECT_TRUE(same());
    Fill(false);
    EXPECT_TRUE(same());

    // Status sort waits for Enable and keeps the selection.
    m_list->GetRowModel().SetSort(CRowModel::kStatus, false);
    Fill(false);
    EXPECT_EQ(m_list->GetItemText(0, 2), "f5") << "fill order";
    EXPECT_TRUE(m_list->GetModel().IsSortPending());
    m_list->Enable();
    EXPECT_FALSE(m_list->GetModel().IsSortPending());
    // Ascending, so a file with status 0 comes first once the pending sort has run.
    EXPECT_EQ(m_list->GetModel().GetRow(0)->GetStatus(), 0);
    EXPECT_TRUE(same());

    m_list->GetRowModel().SetSort(CRowModel::kName, false);
    // Coming from another column, SortByStatus starts descending, which puts the highest status,
    // 2, on top.
    m_list->SortByStatus();
    EXPECT_TRUE(m_list->GetRowModel().IsDescending());
    EXPECT_EQ(m_list->GetModel().GetRow(0)->GetStatus(), 2);
}

// A refill with fewer rows while the last row has the focus: the stale focus report of the
// shrinking list is dropped, and no row beyond the new count is asked about.
TEST_F(FileListWindow, RefillWithFewerRowsKeepsToTheRows)
{
    for (int32_t location = 0; location < 6; ++location)
        Put(m_files, MakeFile(wxString::Format("S%d", location), 0, location));
    Fill(false);
    // Puts the selection on the last row, and the pending events are handled before the list
    // shrinks to one row.
    m_list->SelectLocations({{kPartition, 0, 5}});
    wxTheApp->ProcessPendingEvents();
    m_files.DeleteAll();
    Put(m_files, MakeFile("S0", 0, 0));
    Fill(false);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_list->GetItemCount(), 1);
    // Location 5 no longer has a row; it is skipped and the valid one is still selected.
    m_list->SelectLocations({{kPartition, 0, 0}, {kPartition, 0, 5}});
    EXPECT_EQ(Selected(), (std::vector<size_t>{0}));
}

TEST_F(FileListWindow, DeselectAllNotifiesOnce)
{
    m_options.banks = {{0, 50}};
    Apply();
    Fill();
    ASSERT_EQ(m_list->GetItemCount(), 50);
    m_list->SelectAll();
    EXPECT_EQ(Selected().size(), 50u);
    // Created after SelectAll so that the log starts with the deselection. Fifty rows change, but
    // the owner must hear of it once.
    CEventLog log(m_frame);
    m_list->DeselectAll();
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(log.Count(EVT_FILE_LIST_DESELECTED), 1);
}

TEST_F(FileListWindow, Keys)
{
    Put(m_files, MakeFile("one", 0, 0));
    Fill();
    CEventLog log(m_frame);
    m_list->Select(0);
    // Backspace and Delete do the same, hence the count of two.
    for (int key : {WXK_BACK, WXK_DELETE})
        VaskTest::SendChar(m_list, key);
    VaskTest::SendChar(m_list, WXK_F5);
    log.Flush();
    EXPECT_EQ(log.Count(EVT_FILE_LIST_DELETE), 2);
    EXPECT_EQ(log.Count(EVT_FILE_LIST_REFRESH), 1);

    m_options.canDelete = false;
    Apply();
    VaskTest::SendChar(m_list, WXK_DELETE);
    log.Flush();
    EXPECT_EQ(log.Count(EVT_FILE_LIST_DELETE), 2) << "canDelete clear";

    // Emptied so that back() below can only be an event caused by Escape.
    log.events.clear();
    VaskTest::SendChar(m_list, WXK_ESCAPE);
    EXPECT_TRUE(Selected().empty());
    log.Flush();
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back(), (std::pair<wxEventType, int>(EVT_FILE_LIST_DESELECTED, 0)));

    // Queue mode deletes from the queue.
    m_list->Select(0);
    // canDelete is still clear from the step above, so removing from the queue does not depend on
    // it.
    m_list->SetDownloadQueueMode(true);
    VaskTest::SendChar(m_list, WXK_DELETE);
    log.Flush();
    EXPECT_EQ(log.Count(EVT_FILE_LIST_DELETE_FROM_QUEUE), 1);
}

TEST_F(FileListWindow, LoadTimerSendsOneSelection)
{
    m_view.SetFlag(SViewSettings::kSelectInInstrument, true);
    Apply();
    m_list->SetLoadMode(true);
    Fill();
    m_list->Select(0);
    CEventLog log(m_frame);
    // Each key press restarts the wait. The presses cover 500 ms in all without an event, although
    // 433 ms after the last press (100 + 333) are enough to send one. Moving quickly through a
    // list thus loads only the row where the user stops.
    for (int i = 0; i < 5; ++i) {
        VaskTest::SendChar(m_list, WXK_DOWN);
        m_clock.Advance(100);
    }
    log.Flush();
    EXPECT_EQ(log.Count(EVT_FILE_LIST_SELECT_IN_INSTRUMENT), 0);
    EXPECT_EQ(m_list->GetPendingLoadRow(), 1);
    m_clock.Advance(333);
    log.Flush();
    ASSERT_EQ(log.Count(EVT_FILE_LIST_SELECT_IN_INSTRUMENT), 1);
    // The event carries -1 here; no file was put in the map, so the pending row is an empty
    // location.
    EXPECT_EQ(log.events.back().second, -1);
    EXPECT_EQ(m_list->GetPendingLoadRow(), CFileListCtrl::kNoPendingRow);
}

TEST_F(FileListWindow, ContinuationRowSelectsTheWholeFile)
{
    m_view.SetFlag(SViewSettings::kSpansLocations, true);
    Apply();
    // The last argument makes the file four locations wide, so it covers rows 4 to 7 and row 6
    // lies in its middle.
    Put(m_files, MakeFile("wide", 0, 4, 100, 0, 4));
    Fill();
    CEventLog log(m_frame);
    m_list->Select(6);
    // The selection grows to the other rows while events are handled, so the test waits for the
    // event before it looks at the rows. One notice stands for all four.
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return log.Count(EVT_FILE_LIST_SELECTED) > 0; }));
    log.Flush();
    EXPECT_EQ(Selected(), (std::vector<size_t>{4, 5, 6, 7}));
    EXPECT_EQ(log.Count(EVT_FILE_LIST_SELECTED), 1);
    EXPECT_TRUE(m_list->IsSpanHead({kPartition, 0, 4}));
    EXPECT_TRUE(m_list->IsSpanContinuation({kPartition, 0, 7}));
    EXPECT_FALSE(m_list->IsSpanContinuation({kPartition, 0, 8}));
}

TEST_F(FileListWindow, ContextMenu)
{
    Put(m_files, MakeFile("one", 0, 0));
    Fill();
    // Takes the place of the real popup while it lives: it counts the shows, keeps the entries and
    // answers with m_answer as the chosen command.
    WidgetsTest::CFakePopupMenu popup;
    CEventLog log(m_frame);
    // wxDefaultPosition is how the toolkit marks a menu asked for by keyboard, so the selection
    // decides what the menu is about.
    wxContextMenuEvent keyboard(wxEVT_CONTEXT_MENU, m_list->GetId(), wxDefaultPosition);
    m_list->GetEventHandler()->ProcessEvent(keyboard);
    EXPECT_EQ(popup.m_shows, 0) << "no selection, no menu";

    m_list->Select(0);
    popup.m_answer = kMenuDelete;
    m_list->GetEventHandler()->ProcessEvent(keyboard);
    ASSERT_EQ(popup.m_shows, 1);
    log.Flush();
    EXPECT_EQ(log.Count(EVT_FILE_LIST_DELETE), 1);
    // Entries, separators and enabled states as the menu model gives them.
    std::vector<std::string> lines;
    // An entry becomes its id with + for enabled or - for disabled, so "20023-" is a greyed entry;
    // a separator becomes "---".
    for (const auto& e : popup.m_entries)
        lines.push_back(e.m_separator ? "---" : std::to_string(e.m_id) + (e.m_enabled ? "+" : "-"));
    EXPECT_EQ(lines, (std::vector<std::string>{"20020+", "20023-", "20033-", "---", "20022+", "---", "20021+"}));

    // Only empty locations: Download is offered.
    m_list->DeselectAll();
    m_list->Select(3);
    popup.m_answer = kMenuDownload;
    m_list->GetEventHandler()->ProcessEvent(keyboard);
    log.Flush();
    EXPECT_EQ(log.Count(EVT_FILE_LIST_DOWNLOAD), 1);
}

TEST_F(FileListWindow, RightClickOnARowShowsTheMenu)
{
    Put(m_files, MakeFile("one", 0, 0));
    Put(m_files, MakeFile("two", 0, 1));
    Fill();
    WidgetsTest::CFakePopupMenu popup;
    popup.m_answer = kMenuDelete;
    CEventLog log(m_frame);
    // The simulator sends real pointer input to whatever window lies at that point of the screen,
    // so the frame has to be in front.
    m_frame->Raise();
    m_list->SetFocus();
    wxRect rect;
    ASSERT_TRUE(m_list->GetItemRect(1, rect));
    wxUIActionSimulator sim;
    sim.MouseMove(m_list->ClientToScreen(rect.GetTopLeft() + wxPoint(40, rect.height / 2)));
    // Returns without waiting for a condition; it only lets the pointer's move be handled before
    // the click.
    ASSERT_TRUE(VaskTest::YieldUntil([] { return true; }));
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return popup.m_shows > 0; }));
    log.Flush();
    EXPECT_EQ(log.Count(EVT_FILE_LIST_DELETE), 1);
    // Nothing was selected before, so the right click itself must have selected the row under the
    // pointer.
    EXPECT_EQ(Selected(), (std::vector<size_t>{1}));
}

TEST_F(FileListWindow, DragSource)
{
    Put(m_files, MakeFile("one", 0, 0));
    CFile queued = MakeFile("queued", 0, 1);
    queued.SetTransferFlag(1);
    Put(m_files, queued);
    int runs = 0;
    std::vector<SFileLocation> dragged;
    // Replaces the toolkit's drag loop, which would block until a button is released. The checks
    // inside run while the list counts itself as dragging; runs shows whether a drag got that far.
    m_list->SetDragRunner([&](CFileListCtrl& list, IDListDataObject& data) {
        ++runs;
        dragged = data.GetLocations();
        EXPECT_TRUE(list.IsDragging());
        EXPECT_EQ(list.GetDragCount(), int32_t(dragged.size()));
        return wxDragMove;
    });

    // Outside organise mode the drag is refused with a status text. The list holds the mouse
    // capture meanwhile, so that it sees the button's release and can end the refusal.
    Fill(false);
    m_list->Select(0);
    m_list->BeginDrag();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(m_owner.status, "Enable organize mode to move or swap files.");
    EXPECT_TRUE(m_list->IsRefusalShown());
    EXPECT_TRUE(m_list->GetRowWindow()->HasCapture());
    VaskTest::SendMouse(m_list->GetRowWindow(), wxEVT_LEFT_UP, wxPoint(5, 5));
    EXPECT_FALSE(m_list->IsRefusalShown());
    EXPECT_FALSE(m_list->GetRowWindow()->HasCapture());

    Fill(true);
    m_list->DeselectAll();
    m_list->Select(2);
    m_list->Select(3);
    m_list->BeginDrag();
    EXPECT_EQ(runs, 0) << "only empty rows";
    m_list->Select(0);
    m_list->Select(1);
    // Row 1 holds the queued file; in queue mode that one row is enough to refuse the whole
    // selection.
    m_list->SetDownloadQueueMode(true);
    m_owner.status.clear();
    m_list->BeginDrag();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(m_owner.status, "Only downloaded sounds are allowed to be moved.");
    // A lost capture ends the refusal as the release does.
    m_list->GetRowWindow()->ReleaseMouse();
    wxMouseCaptureLostEvent lost(m_list->GetRowWindow()->GetId());
    m_list->GetRowWindow()->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(m_list->IsRefusalShown());

    m_list->SetDownloadQueueMode(false);
    // Rows 2 and 3 are still selected along with row 0, yet only row 0 is dragged: empty locations
    // are left out of the data.
    m_list->Select(1, false);
    m_list->BeginDrag();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dragged, (std::vector<SFileLocation>{{kPartition, 0, 0}}));
    EXPECT_FALSE(m_list->IsDragging());
}

TEST_F(FileListWindow, DragOverMarksAndProposes)
{
    // Ten rows make the limit easy to see: three dragged rows fit from row 7 (7, 8, 9) but not
    // from row 8, where the mark is taken away.
    m_options.banks = {{0, 10}};
    Apply();
    Fill();
    wxRect r7, r8;
    ASSERT_TRUE(m_list->GetItemRect(7, r7));
    ASSERT_TRUE(m_list->GetItemRect(8, r8));
    // Drops arrive in the rows' own window, below the header.
    const int header = m_list->GetRowWindow()->GetPosition().y;
    // GetItemRect counts from the top of the list, header included, so the row window's offset is
    // subtracted; half the height aims at the middle of the row.
    const int y7 = r7.GetTop() - header + r7.height / 2;
    const int y8 = r8.GetTop() - header + r8.height / 2;
    m_parent.dragging = true;
    m_parent.count = 3;
    EXPECT_EQ(m_list->OnDragOver(50, y7, wxDragMove), wxDragMove);
    EXPECT_EQ(m_list->GetModel().GetHighlightFirst(), 7);
    EXPECT_EQ(m_list->GetModel().GetHighlightCount(), 3);
    EXPECT_EQ(m_list->GetModel().GetAttribute(9), ERowAttr::kMarked);
    m_list->OnDragOver(50, y8, wxDragMove);
    EXPECT_EQ(m_list->GetModel().GetHighlightFirst(), -1);

    // When the panel is not dragging, the data comes from outside and is copied even if a move is
    // proposed.
    m_parent.dragging = false;
    EXPECT_EQ(m_list->OnDragOver(50, y7, wxDragMove), wxDragCopy) << "desktop data";
    m_parent.dragging = true;
    m_options.preferCopy = true;
    Apply();
    EXPECT_EQ(m_list->OnDragOver(50, y7, wxDragCopy), wxDragCopy);
    m_list->OnDragLeave();
    EXPECT_EQ(m_list->GetModel().GetHighlightFirst(), -1);

    // Below the last row outside organise mode: the shown bank or -1.
    Fill(false);
    m_owner.showingAll = false;
    m_owner.shownBank = 1;
    IDListDataObject data(kPartition);
    // No file was added, so this fill has no rows and y 500 hits none. The drop then names only a
    // bank: 1 while that bank is shown, -1 while all are.
    EXPECT_EQ(m_list->OnDropLocations(50, 500, data, wxDragMove), wxDragMove);
    ASSERT_EQ(m_owner.locationDrops.size(), 1u);
    EXPECT_EQ(m_owner.locationDrops[0], SFileLocation(kPartition, 1, -1));
    m_owner.showingAll = true;
    m_list->OnDropLocations(50, 500, data, wxDragMove);
    EXPECT_EQ(m_owner.locationDrops[1], SFileLocation(kPartition, -1, -1));
    // Organise mode needs a row under the pointer.
    Fill(true);
    EXPECT_EQ(m_list->OnDropLocations(50, 500, data, wxDragMove), wxDragNone);
    EXPECT_EQ(m_list->OnDropLocations(50, y7, data, wxDragMove), wxDragMove);
    EXPECT_EQ(m_owner.locationDrops.back(), SFileLocation(kPartition, 0, 7));
}

TEST_F(FileListWindow, DropTargetHandsDataOn)
{
    Fill();
    wxRect r2;
    ASSERT_TRUE(m_list->GetItemRect(2, r2));
    const int y = r2.GetTop() - m_list->GetRowWindow()->GetPosition().y + r2.height / 2;
    CTestDropTarget target(m_list);

    // Location data reaches OnDropLocations although files are preferred.
    target.format = GetIDListFormat();
    // The target is partition, bank and location per entry; both entries are in bank 1, while the
    // drop itself lands on row 2.
    target.bytes = EncodeIDList(kPartition, {{kPartition, 1, 3}, {kPartition, 1, 7}});
    EXPECT_EQ(target.OnData(10, y, wxDragMove), wxDragMove);
    ASSERT_EQ(m_owner.locationDrops.size(), 1u);
    EXPECT_EQ(m_owner.droppedLocations.size(), 2u);
    // OnData has used up the mark that location data arrived. Were it to stay set, the file drop
    // below would look like another location drop.
    EXPECT_FALSE(target.GetLocationObject().TakeReceived()) << "one-shot";

    // Then a file drop is not taken for a location drop.
    target.format = wxDataFormat(wxDF_FILENAME);
    wxFileDataObject file;
    file.AddFile("/tmp/a.wav");
    // Lets the toolkit write the file names in its own layout, so the target reads what a desktop
    // drop would bring.
    target.bytes.resize(file.GetDataSize());
    file.GetDataHere(target.bytes.data());
    EXPECT_EQ(target.OnData(10, y, wxDragCopy), wxDragCopy);
    EXPECT_EQ(m_owner.fileDrops.size(), 1u);
    EXPECT_EQ(m_owner.locationDrops.size(), 1u);

    // Unreadable data calls nobody.
    target.format = GetIDListFormat();
    // Valid data has 8 bytes of header and 8 for each location, so 16 or 24 would fit but 23
    // cannot.
    target.bytes.assign(23, 0);
    target.bytes[7] = 2;
    EXPECT_EQ(target.OnData(10, y, wxDragMove), wxDragNone);
    EXPECT_EQ(m_owner.fileDrops.size(), 1u);
    EXPECT_EQ(m_owner.locationDrops.size(), 1u);
}

TEST(IDListDataObjectTest, BytesAndOneShotReceipt)
{
    IDListDataObject out(2);
    out.AddLocation(1, 3);
    out.AddLocation(1, 7);
    // Two header words and two words for each location, four bytes apiece: 8 + 2 * 8 = 24.
    ASSERT_EQ(out.GetDataSize(), 24u);
    std::vector<uint8_t> bytes(out.GetDataSize());
    ASSERT_TRUE(out.GetDataHere(bytes.data()));
    // Words are written with the high byte first, whatever the machine's own order. The header
    // holds partition 2 and the number of locations, also 2; then come the pairs 1, 3 and 1, 7.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 7}));
    EXPECT_EQ(GetIDListFormat().GetId(), "IDListFormat");

    IDListDataObject in;
    EXPECT_EQ(in.GetPartition(), -1);
    EXPECT_FALSE(in.SetData(23, bytes.data()));
    // Refused data must not count as received.
    EXPECT_FALSE(in.TakeReceived());
    ASSERT_TRUE(in.SetData(24, bytes.data()));
    EXPECT_EQ(in.GetPartition(), 2);
    EXPECT_EQ(in.GetLocations(), (std::vector<SFileLocation>{{2, 1, 3}, {2, 1, 7}}));
    EXPECT_TRUE(in.TakeReceived());
    EXPECT_FALSE(in.TakeReceived());
    bytes.push_back(0);
    // One byte too many is refused as well, and the locations read before are dropped so that a
    // failed transfer cannot pass on old ones.
    EXPECT_FALSE(in.SetData(25, bytes.data()));
    EXPECT_TRUE(in.GetLocations().empty());
}

TEST_F(FileListWindow, ScreenshotOfRowColours)
{
    m_view.SetFlag(SViewSettings::kDependencyTexts, true);
    Apply();
    m_owner.dependencies["Program With Deps"] = 2;
    Put(m_files, MakeFile("Piano Grand", 0, 0, 52000));
    // The last argument is the status; a 2 makes this the error row checked below.
    Put(m_files, MakeFile("Broken Strings", 0, 1, 1200, 2));
    Put(m_files, MakeFile("Program With Deps", 0, 2, 800));
    CFile queued = MakeFile("Queued Pad", 0, 3, 4000);
    queued.SetTransferFlag(1);
    Put(m_files, queued);
    Fill();
    m_list->SetDownloadQueueMode(true);
    // Marks the empty rows 5 to 7, clear of the four files, so that each file keeps its own
    // colour.
    m_list->GetModel().SetHighlight(5, 3);
    int paints = 0;
    m_list->GetRowWindow()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        // Without Skip this handler would swallow the event and the list would never paint its
        // rows.
        event.Skip();
    });
    m_list->Refresh();
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return paints > 0 && m_frame->IsShownOnScreen(); }));
    EXPECT_EQ(m_list->GetModel().GetAttribute(1), ERowAttr::kError);
    EXPECT_EQ(m_list->GetModel().GetAttribute(2), ERowAttr::kDependencies);
    EXPECT_EQ(m_list->GetModel().GetAttribute(3), ERowAttr::kQueued);
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_frame), "file-list-organise");
    const wxBitmap shot = VaskTest::RenderWindow(m_list->GetRowWindow());
    wxRect r1;
    ASSERT_TRUE(m_list->GetItemRect(1, r1));
    // The picture covers only the row window, so the header's height comes off again.
    const wxPoint inRow(500, r1.GetTop() - m_list->GetRowWindow()->GetPosition().y + r1.height / 2);
    // The same red as entry 9 of the list palette, with a tolerance of 10.
    EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(shot, inRow.x, inRow.y), wxColour(255, 118, 118), 10));
}

}  // namespace

namespace {

// Within 35 pixels of the bottom edge a drag scrolls down a row at a time, of the top edge up.
TEST_F(FileListWindow, DragScrollsNearTheEdges)
{
    // 200 rows are more than the window can show, so there is something to scroll.
    m_options.banks = {{0, 200}};
    Apply();
    Fill();
    int paints = 0;
    m_list->GetRowWindow()->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    m_list->Refresh();
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return paints > 0 && m_frame->IsShownOnScreen(); }));
    EXPECT_EQ(m_list->GetTopItem(), 0);
    const int height = m_list->GetRowWindow()->GetClientSize().y;
    m_list->OnDragOver(50, height / 2, wxDragMove);
    EXPECT_EQ(m_list->GetTopItem(), 0) << "no scrolling in the middle";
    // The list scrolls when it next idles.
    m_list->OnDragOver(50, height - 10, wxDragMove);
    ASSERT_TRUE(VaskTest::YieldUntil([&] {
        // Scrolling is done in idle handling, so the test triggers it itself on each round of the
        // wait.
        wxTheApp->ProcessIdle();
        return m_list->GetTopItem() > 0;
    }, 500)) << m_list->GetCountPerPage() << " rows a page, top " << m_list->GetTopItem();
    // How far the list got depends on how often it idled, so the way back is measured from here.
    const long down = m_list->GetTopItem();
    m_list->OnDragOver(50, 10, wxDragMove);
    EXPECT_TRUE(VaskTest::YieldUntil([&] {
        wxTheApp->ProcessIdle();
        // At y 10 the list goes back, and a single drag event must move it by exactly one row.
        return m_list->GetTopItem() == down - 1;
    }, 500)) << m_list->GetTopItem();
}

}  // namespace
