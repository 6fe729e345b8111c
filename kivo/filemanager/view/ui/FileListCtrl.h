/*
 * Declares the list control and the command events it speaks through. The control keeps no row
 * texts of its own: wxWidgets asks for them through the OnGetItem overrides while it paints, and
 * many settings and queries simply forward to m_model, which holds the rows and their order. User
 * input enters through the private handlers of the event table, and drops enter through the drop
 * callbacks with a position and a proposed result. Row numbers are the common key between window
 * and model, while locations are what the librarian's commands work with.
 */
#pragma once
// The detailed list of one instrument partition's files: a virtual report list whose rows,
// texts, colours and sort order come from CFileListModel. It reports to its owner through
// IFileListCtrl and through its command events, and is a drag source and drop receiver.
// GUI thread.

#include <functional>
#include <memory>
#include <vector>

#include <wx/listctrl.h>

#include "kivo/app/Clock.h"
#include "kivo/filemanager/view/logic/ContextMenuModel.h"
#include "kivo/filemanager/view/logic/FileListModel.h"
#include "kivo/filemanager/view/ui/DragDrop.h"

namespace Kivo::FileManager::View {

// The owner of an instrument file list (the librarian).
class IFileListCtrl : public IFileListOwner {
public:
    // wxFileDataObject carries path names from the file system, so this call brings in outside
    // files, while DropLocations receives locations that already name files in the file manager.
    // Both get the target location and return the drag result.
    virtual wxDragResult DropFiles(const SFileLocation& location, wxFileDataObject& files, wxDragResult proposed) = 0;
    virtual wxDragResult DropLocations(const SFileLocation& location, IDListDataObject& data,
                                       wxDragResult proposed) = 0;
};

// These are only declarations; each type also needs one wxDEFINE_EVENT in a source file or the
// program will not link. Command events travel up to parent windows by default, so the owner's
// window can handle them without binding to the list itself.
wxDECLARE_EVENT(EVT_FILE_LIST_SELECT_IN_INSTRUMENT, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_DESELECTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_REFRESH, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_DELETE, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_DELETE_FROM_QUEUE, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_UPLOAD, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_UPLOAD_TO_BUNDLE, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_DOWNLOAD, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_RESTORE, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_SUBSTITUTE, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_RELINK, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_RELINK_ENTRY, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_RENAME, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_DUPLICATE, wxCommandEvent);
// The two deferred types have handlers in the list itself, OnSelectedDeferred and
// OnDeselectedDeferred, unlike the plain commands above, which are meant for windows further up.
wxDECLARE_EVENT(EVT_FILE_LIST_SELECTED_DEFERRED, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_DESELECTED_DEFERRED, wxCommandEvent);
wxDECLARE_EVENT(EVT_FILE_LIST_SELECTION_CHANGED, wxCommandEvent);

// Code that must keep a selection across a sort or refill has to carry it as SFileLocation values,
// read with GetSelectedLocations and put back with SelectLocations, because a row number means
// another file once the model's order changes.
class CFileListCtrl : public wxListView, public IRecvDropControl {
public:
    static constexpr int kWindowId = 30001;
    static constexpr int kLoadDelayMs = 333;
    // A positive number (16777215), so "nothing pending" has to be tested by comparing with this
    // constant; a check for a negative row would miss it.
    static constexpr int32_t kNoPendingRow = 0xFFFFFF;

    // A caller that passes its own style must keep both wxLC_REPORT and wxLC_VIRTUAL: virtual mode
    // exists only for report lists, and without it wxWidgets would not ask the OnGetItem overrides
    // for the rows.
    CFileListCtrl(IFileListCtrl* owner, wxWindow* parent, wxWindowID id = kWindowId,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxLC_REPORT | wxLC_VIRTUAL);
    ~CFileListCtrl() override;

    void SetColumns(const wxArrayString& titles);
    // SetOptions and SetView hand their values to the model and do nothing to the window in these
    // bodies.
    void SetOptions(const SListOptions& options) { m_model.SetOptions(options); }
    void SetView(const SViewSettings& settings) { m_model.SetView(settings); }
    void SetParentDragDrop(IParentDragDrop* parent) { m_parentDragDrop = parent; }
    IParentDragDrop* GetParentDragDrop() const { return m_parentDragDrop; }
    void SetLoadMode(bool on) { m_loadMode = on; }
    bool GetLoadMode() const { return m_loadMode; }
    void SetKeepSelection(bool on) { m_keepSelection = on; }
    bool GetKeepSelection() const { return m_keepSelection; }
    void SetFiles(const wxArrayString& titles, const CFileMap& files, bool organize, bool filtered);
    void UpdateFile(const CFile& file);
    void SetDownloadQueueMode(bool on);
    bool IsDownloadQueueMode() const { return m_model.IsDownloadQueueMode(); }
    void SortByStatus();
    // Column click: the same column reverses the order; the selection is kept.
    void Sort(int32_t column);
    // values must point to at least count entries, as the length is not checked here.
    void SetBankOrder(const int32_t* values, int32_t count) { m_model.GetRowModel().SetBankOrder(values, count); }
    bool HasBankOrder() { return m_model.GetRowModel().HasBankOrder(); }
    int32_t GetBankOrderEntry(int32_t bank) { return m_model.GetRowModel().GetBankOrderEntry(bank); }
    CRowModel& GetRowModel() { return m_model.GetRowModel(); }
    CFileListModel& GetModel() { return m_model; }
    wxString GetStatusText(CItem& item) { return m_model.GetStatusText(item); }
    void InvalidateStatusTexts() { m_model.InvalidateStatusTexts(); }

    // The librarian's delete, duplicate, upload, rename and focus commands work on this list. The
    // download target and the selection's dependencies use GetSelectedRowLocations instead, so the
    // two are not interchangeable.
    void GetSelectedLocations(std::vector<SFileLocation>& out) const;
    void GetSelectedRowLocations(std::vector<SFileLocation>& out) const;
    uint64_t GetSelectedSize() const;
    void SelectLocations(const std::vector<SFileLocation>& locations);
    void SelectAll();
    void DeselectAll();
    void InvertSelection();
    bool FindRow(const SFileLocation& location, CItem*& item) const;
    bool IsSpanHead(const SFileLocation& location) const;
    bool IsSpanContinuation(const SFileLocation& location) const;
    bool SpansLocations() const { return m_model.SpansLocations(); }
    // The three Can queries collect the selected rows afresh and let the model judge them. The
    // answer is therefore current at the time of the call, but should not be stored across a
    // change of selection, and its cost grows with the number of selected rows.
    bool CanDeleteSelection() const { return m_model.CanDeleteSelection(SelectedRows()); }
    bool CanRelinkSelection() const { return m_model.CanRelinkSelection(SelectedRows()); }
    bool CanSubstituteSelection() const { return m_model.CanSubstituteSelection(SelectedRows()); }
    bool IsDragging() const { return m_dragging; }
    int32_t GetDragCount() const { return m_dragCount; }
    bool IsRefusalShown() const { return m_refusalShown; }
    int32_t GetPendingLoadRow() const { return m_pendingLoadRow; }

    virtual void RefreshRow(long row);
    virtual void RefreshRows(long first, long last);
    virtual void OnTimer();
    virtual void OnEraseBackground(wxEraseEvent& event);

    bool Enable(bool enable = true) override;
    // Returns row numbers in the model's current order, ready to be passed to the model's own
    // queries.
    std::vector<size_t> SelectedRows() const;
    // The menu's entries for the current selection.
    std::vector<SMenuItem> BuildMenu();
    // Sends the event of a menu entry id (the menu's handler).
    void RunMenuCommand(int id);
    // The window that receives the list's mouse events (the rows' area).
    wxWindow* GetRowWindow() const;

    // IRecvDropControl
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult proposed) override;
    void OnDragLeave() override;
    wxDragResult OnDropFiles(wxCoord x, wxCoord y, wxFileDataObject& files, wxDragResult proposed) override;
    wxDragResult OnDropLocations(wxCoord x, wxCoord y, IDListDataObject& data, wxDragResult proposed) override;

    // Runs a started drag (the toolkit's modal drag unless a test replaces it).
    using TRunDrag = std::function<wxDragResult(CFileListCtrl&, IDListDataObject&)>;
    void SetDragRunner(TRunDrag run) { m_runDrag = std::move(run); }
    // Starts a drag of the selected rows (the begin-drag handler).
    void BeginDrag();

protected:
    // Called by wxWidgets for visible cells whenever they are painted, so it must stay quick and
    // must not change the list.
    wxString OnGetItemText(long item, long column) const override;
    // wxWidgets reads the attribute after this returns and does not delete it. The result must
    // therefore point to something that outlives the call, such as one of the members below, and
    // not to a local.
    wxItemAttr* OnGetItemAttr(long item) const override;
    // -1 tells wxWidgets that the row has no image.
    int OnGetItemImage(long) const override { return -1; }

private:
    void ApplyColours();
    void UpdateSortMarks();
    void Refuse(const wxString& text);
    void EndRefusal();
    void ClearHighlight();
    bool DropLocation(wxCoord x, wxCoord y, SFileLocation& out);
    long HitRow(const wxPoint& point) const;
    void SetSelectedQuietly(const std::vector<long>& rows, bool selected);
    void Post(const wxEventType& type, int value);
    void Send(const wxEventType& type, int value);
    void ShowContextMenu(const wxPoint& pos);

    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnColClick(wxListEvent& event);
    // The event's own row is not passed on, since the drag takes the whole selection.
    void OnBeginDrag(wxListEvent& event) { BeginDrag(); }
    void OnColBeginDrag(wxListEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnSelectedDeferred(wxCommandEvent& event);
    void OnDeselectedDeferred(wxCommandEvent& event);
    // The id of the menu event is the entry id, so a command runs the same way whether it comes
    // from the menu or from a direct call of RunMenuCommand.
    void OnMenu(wxCommandEvent& event) { RunMenuCommand(event.GetId()); }
    void OnContextMenu(wxContextMenuEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnSysColourChanged(wxSysColourChangedEvent& event);

    // Declared ahead of m_model and thus initialised before it, whatever order an initialiser list
    // uses.
    IFileListCtrl* m_owner;
    CFileListModel m_model;
    IParentDragDrop* m_parentDragDrop = nullptr;
    bool m_dragging = false;
    int32_t m_dragCount = 0;
    bool m_keepSelection = true;
    wxItemAttr m_attrError, m_attrDependencies, m_attrQueued, m_attrNotQueued, m_attrNormal, m_attrMarked,
        m_attrDisabled;
    // Mutable so that a const function can fill it while the list is being painted. Being a single
    // object, it describes one row at a time, and filling it again overwrites the previous row's
    // values.
    mutable wxItemAttr m_attrCurrent;
    CLibrarianDropTarget* m_dropTarget = nullptr;
    long m_topRow = 0;
    long m_style;
    bool m_refusalShown = false;
    bool m_loadMode = false;
    // Owned by the list, so the timer is destroyed together with it.
    std::unique_ptr<Kivo::ITimer> m_loadTimer;
    int32_t m_pendingLoadRow = kNoPendingRow;
    wxArrayString m_titles;
    bool m_selectPending = false;
    bool m_deselectPending = false;
    TRunDrag m_runDrag;

    // Kept last because the macro contains access specifiers of its own; members declared after it
    // would no longer be private.
    wxDECLARE_EVENT_TABLE();
};

}  // namespace Kivo::FileManager::View
