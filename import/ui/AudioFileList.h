#pragma once
// The list of the project's audio files on the import page: a virtual report list holding
// only media ids and a display order, asking the current project for every text. It sorts by
// name with an arrow in the header, finds rows by typing, lets a file be dragged out, and
// turns Remove, Enable and Disable (context menu, Delete, Backspace) into command events that
// travel up to the page. GUI thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/listctrl.h>

#include "import/AudioFileRows.h"
#include "widgets/PopupMenu.h"

class wxImageList;

wxDECLARE_EVENT(EVT_AUDIO_FILE_REMOVE, wxCommandEvent);
wxDECLARE_EVENT(EVT_AUDIO_FILE_ENABLE, wxCommandEvent);
wxDECLARE_EVENT(EVT_AUDIO_FILE_DISABLE, wxCommandEvent);
wxDECLARE_EVENT(EVT_AUDIO_FILE_SELECTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_AUDIO_FILE_DESELECTED, wxCommandEvent);

namespace AudioFileList {
enum EMenuId : int { kMenuRemove = 20021, kMenuDisable = 20022, kMenuEnable = 20023 };
// The context menu over the first selected file: "Disable" or "Enable", a separator, "Remove".
std::vector<Widgets::SMenuEntry> ContextMenu(bool firstEnabled);
}  // namespace AudioFileList

class CAudioFileList : public wxListCtrl {
public:
    CAudioFileList();
    CAudioFileList(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxLC_REPORT | wxLC_VIRTUAL);

    // Column 0 "Name" and the three header images; false without a header.
    bool InitColumns();
    void SetFiles(const std::vector<int32_t>& ids);
    void Clear();
    void SelectFile(int32_t id);
    void SelectFiles(const std::vector<int32_t>& ids);
    void SelectAll();
    size_t GetSelectedFiles(std::vector<int32_t>& ids) const;
    // Column -1 or descending -1 keep the current one.
    void SortByColumn(int column, int descending);

    int GetSortColumn() const { return m_sortColumn; }
    bool IsDescending() const { return m_descending != 0; }
    // The header image of a column (-1 none).
    int GetHeaderImage(int column) const;
    // How often the rows were rebuilt or redrawn as a whole.
    int GetRedrawCount() const { return m_redraws; }
    const AudioFileRows::SRows& GetRows() const { return m_rows; }

    // Seams: the system bell, and the drag out of one file (DoDragDrop is modal).
    void SetBell(std::function<void()> bell) { m_bell = std::move(bell); }
    void SetDragOut(std::function<void(const wxString& path)> drag) { m_dragOut = std::move(drag); }

    // The handlers, reachable for tests that cannot make the toolkit raise the event.
    void OnItemRightClick(wxListEvent& event);
    void OnBeginDrag(wxListEvent& event);
    void OnChar(wxKeyEvent& event);

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

private:
    void OnHeaderClick(wxListEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnItemDeselected(wxListEvent& event);
    void OnRemove(wxCommandEvent& event);
    void OnEnable(wxCommandEvent& event);
    void OnDisable(wxCommandEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    void Post(const wxEventType& type, int id);
    void SetHeaderImage(int column, int image);
    long FirstSelected() const;
    void RedrawAll(bool erase);

    AudioFileRows::SRows m_rows;
    int m_sortColumn = 0;
    int m_descending = 0;
    AudioFileRows::STypeAhead m_typeAhead;
    wxImageList* m_headerImages = nullptr;
    int m_redraws = 0;
    std::function<void()> m_bell;
    std::function<void(const wxString&)> m_dragOut;

    wxDECLARE_DYNAMIC_CLASS(CAudioFileList);
    wxDECLARE_EVENT_TABLE();
};
