#pragma once
// The row logic of the audio file list: the rows are media ids, the display order indexes
// them. Sorting by name, the row texts, finding a row by the start of its name and the
// type-ahead decision, over a source of names, so that they run without a window.

#include <cstdint>
#include <vector>

#include <wx/string.h>

namespace Project {
class CProject;
}

namespace AudioFileRows {

// The names of media files; false when the id names no media file.
class INames {
public:
    virtual ~INames() = default;
    virtual bool GetFileName(int32_t id, wxString& name) const = 0;
    virtual bool IsEnabled(int32_t id) const = 0;
};

// The names of the media files of a project (null: none).
class CProjectNames : public INames {
public:
    explicit CProjectNames(const Project::CProject* project) : m_project(project) {}
    bool GetFileName(int32_t id, wxString& name) const override;
    bool IsEnabled(int32_t id) const override;

private:
    const Project::CProject* m_project;
};

struct SRows {
    std::vector<int32_t> m_ids;     // in the order the host gave them
    std::vector<uint32_t> m_order;  // display row i shows m_ids[m_order[i]]

    size_t Size() const { return m_order.size(); }
    int32_t IdAt(long row) const { return m_ids[m_order[size_t(row)]]; }
    // The ids as given, order 0, 1, 2 ...
    void Reset(const std::vector<int32_t>& ids);
};

// Sorts the display order by file name ignoring case; rows naming no media file come last
// in either direction.
void SortByName(SRows& rows, bool descending, const INames& names);

// The text of a cell: "Error: Invalid item" past the rows, empty for a row without a media
// file, the name (in parentheses when disabled) in column 0, "0 KB" in column 1 and
// "Error: Invalid column" elsewhere.
wxString RowText(const SRows& rows, long row, long column, const INames& names);

// The first row from start on (wrapping once round) whose name begins with prefix ignoring
// case; rows without a media file are skipped; -1 when none.
long FindItemByPrefix(const SRows& rows, const wxString& prefix, long start, const INames& names);

struct STypeAhead {
    int64_t m_lastMillis = INT64_MIN;
    wxString m_prefix;
};

struct STypeAheadStep {
    long m_found = -1;   // the row to select alone, or -1
    bool m_bell = false;  // nothing found although the selection matched the previous prefix
};

// One type-ahead key at now (milliseconds) with the first selected row (or -1): a pause of a
// second or more starts a new prefix; the same letter again steps to the next row beginning
// with it.
STypeAheadStep TypeAhead(STypeAhead& state, wxUniChar key, int64_t now, long selected, const SRows& rows,
                         const INames& names);

}  // namespace AudioFileRows
