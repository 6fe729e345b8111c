/*
 * Keeps the audio file list as media ids plus a separate display order, and works out cell texts
 * and prefix searches from them. Sorting rearranges only the order, so the ids stay where the host
 * put them. Names are fetched through INames at each call; an id without a media file sorts last,
 * shows blank and is skipped by searches. TypeAhead builds on FindItemByPrefix and keeps the typed
 * prefix in the caller's state between keys.
 */
#include "import/AudioFileRows.h"

#include <algorithm>
#include <numeric>

#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"

namespace AudioFileRows {

bool CProjectNames::GetFileName(int32_t id, wxString& name) const
{
    const Project::CMediaFile* file = m_project ? m_project->GetMediaFile(id) : nullptr;
    if (!file)
        return false;
    name = file->GetFileName();
    return true;
}

bool CProjectNames::IsEnabled(int32_t id) const
{
    const Project::CMediaFile* file = m_project ? m_project->GetMediaFile(id) : nullptr;
    return file && file->GetParam(Project::kMediaIsEnabled).AsInt() != 0;
}

void SRows::Reset(const std::vector<int32_t>& ids)
{
    m_ids = ids;
    m_order.resize(ids.size());
    std::iota(m_order.begin(), m_order.end(), 0u);
}

void SortByName(SRows& rows, bool descending, const INames& names)
{
    if (rows.Size() < 2)
        return;
    // Holds the lowered name, so each is fetched and converted once rather than at every
    // comparison.
    struct SKey {
        uint32_t index;
        bool named;
        wxString lower;
    };
    std::vector<SKey> keys;
    keys.reserve(rows.Size());
    for (uint32_t index : rows.m_order) {
        wxString name;
        const bool named = names.GetFileName(rows.m_ids[index], name);
        keys.push_back({index, named, named ? name.Lower() : wxString()});
    }
    // Rows with equal names keep their previous order in both directions, because descending swaps
    // the comparison instead of reversing the result.
    std::stable_sort(keys.begin(), keys.end(), [descending](const SKey& a, const SKey& b) {
        if (a.named != b.named)
            return a.named;
        const int c = a.lower.compare(b.lower);
        return descending ? c > 0 : c < 0;
    });
    for (size_t i = 0; i < keys.size(); ++i)
        rows.m_order[i] = keys[i].index;
}

wxString RowText(const SRows& rows, long row, long column, const INames& names)
{
    if (row < 0 || size_t(row) >= rows.Size())
        return "Error: Invalid item";
    const int32_t id = rows.IdAt(row);
    wxString name;
    if (!names.GetFileName(id, name))
        return wxString();
    switch (column) {
    case 0:
        return names.IsEnabled(id) ? name : wxString::Format("(%s)", name);
    case 1:
        return Project::CMediaFile::GetSizeTextEmpty();
    default:
        return "Error: Invalid column";
    }
}

long FindItemByPrefix(const SRows& rows, const wxString& prefix, long start, const INames& names)
{
    const long n = long(rows.Size());
    if (n == 0)
        return -1;
    const wxString lowerPrefix = prefix.Lower();
    // A start past the end becomes 0, which lets TypeAhead pass selected + 1 from the last row.
    long row = start < 0 || start >= n ? 0 : start;
    for (long visited = 0; visited < n; ++visited, row = (row + 1) % n) {
        wxString name;
        if (!names.GetFileName(rows.IdAt(row), name))
            continue;
        if (name.length() >= prefix.length() && name.Left(prefix.length()).Lower() == lowerPrefix)
            return row;
    }
    return -1;
}

STypeAheadStep TypeAhead(STypeAhead& state, wxUniChar key, int64_t now, long selected, const SRows& rows,
                         const INames& names)
{
    // INT64_MIN means no key yet and is tested first, because subtracting it from now could
    // overflow.
    if (state.m_lastMillis != INT64_MIN && now - state.m_lastMillis >= 1000)
        state.m_prefix.clear();
    state.m_lastMillis = now;
    wxString candidate = state.m_prefix + wxString(key);
    bool matched = state.m_prefix.empty();
    if (selected != -1) {
        wxString name;
        matched = names.GetFileName(rows.IdAt(selected), name) && name.length() >= state.m_prefix.length() &&
                  name.Left(state.m_prefix.length()).Lower() == state.m_prefix.Lower();
    }
    STypeAheadStep step;
    // Starts at the selected row itself, so a growing prefix stays there while it still fits: "b",
    // then "ba" on "bass".
    step.m_found = FindItemByPrefix(rows, candidate, selected == -1 ? 0 : selected, names);
    // With "bass" selected above "bell" and prefix "b", another "b" finds no "bb", so "b" is
    // searched from the next row and finds "bell".
    if (step.m_found == -1 && state.m_prefix == wxString(key) && selected != -1 && matched) {
        candidate = state.m_prefix;
        step.m_found = FindItemByPrefix(rows, state.m_prefix, selected + 1, names);
    }
    // Kept even when nothing was found, so further keys extend the failed prefix until a pause
    // clears it; a selection that no longer matches it rings no second bell.
    state.m_prefix = candidate;
    step.m_bell = step.m_found == -1 && matched;
    return step;
}

}  // namespace AudioFileRows
