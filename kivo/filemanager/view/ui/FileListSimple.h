#pragma once
// The plain, read-mostly report list of instrument files shown in dialogs: a partition's
// files, the users of a file or its dependencies. Rows keep their locations by value.
// GUI thread.

#include <optional>
#include <vector>

#include <wx/bmpbndl.h>
#include <wx/font.h>
#include <wx/listctrl.h>

#include "kivo/filemanager/view/logic/SimpleListRows.h"

namespace Kivo::FileManager::View {

// Hooks of a plain list: row colours and a notice at the start of every fill.
class CFormatter {
public:
    virtual ~CFormatter() = default;
    virtual bool HasRowColour() const { return false; }
    virtual wxColour GetRowColour() const { return *wxWHITE; }
    virtual void OnFill(ICommandEx& command, int32_t partition) {}
    virtual void OnFill(const CFile& file, ICommandEx& command, int32_t mode) {}
};

class CFileListSimple : public wxListView {
public:
    using SOptions = SSimpleListOptions;

    CFileListSimple(wxWindow* parent, int id, const wxSize& size, const SOptions& options, const wxFont& font);
    ~CFileListSimple() override;

    // on: several rows may be selected.
    void EnableMultipleSelection(bool on);
    void FillFromPartition(ICommandEx& command, int partition);
    // mode 0: the file's dependencies; mode 1: the files that use it.
    void FillFromFile(const CFile& file, ICommandEx& command, int mode);

    bool HasSelection() const;
    // A copy of the first selected row's location; empty when nothing (or a row without a
    // file) is selected.
    std::optional<SFileLocation> GetSelectedLocation() const;
    // Appends the location of every selected row with a file, in row order.
    void GetSelectedLocations(std::vector<SFileLocation>& out) const;
    // The dependency index the first selected row shows (dependency fills); -1 otherwise.
    int32_t GetSelectedDependencyIndex() const;
    int32_t GetCount() const { return m_count; }

    void Clear(ICommandEx& command, int32_t partition);
    void Clear(const CFile& file, ICommandEx& command, int32_t mode);
    bool HadLookupError() const { return m_lookupError; }
    bool IsFilled() const { return m_filled; }
    bool HasSlotLabels() const { return m_slotLabels; }
    int32_t CheckUsers(ICommandEx& command, const SFileLocation& location, TLocations& out);
    wxString GetBankLabel(ICommandEx& command, const SFileLocation& location) const;
    void RefreshColours(wxEvent& event);
    const SOptions& GetOptions() const { return m_options; }
    // Replaces the users look-up of the fills (tests count it); empty: the file manager's.
    void SetUsersLookup(TUsersLookup lookup) { m_usersLookup = std::move(lookup); }

private:
    void ClearRows();
    void InsertRows(const SSimpleFill& fill);
    void InsertRow(const SSimpleRow& row, size_t data);
    void FinishFill(int which);
    const SSimpleRow* RowOf(long item) const;

    bool m_filled = false;
    bool m_lookupError = false;
    bool m_slotLabels = false;
    int32_t m_count = 0;
    SOptions m_options;
    CFormatter* m_formatter;
    wxFont m_font;
    wxString m_slotTitle = wxS("Slot");
    std::vector<SSimpleRow> m_rows;
    TUsersLookup m_usersLookup;
    CPartitionImages m_partitionImages;
};

// The 32-pixel icon and the icon bundle of a partition's image from the caller's icon map.
wxBitmap GetPartitionBitmap(CPartitionImages& images, int32_t partition);
wxBitmapBundle GetPartitionBundle(CPartitionImages& images, int32_t partition);

}  // namespace Kivo::FileManager::View
