#pragma once
// Focus and selection record of a project: the focused zone, stroke, note and
// media file, and the zone and stroke selections. GUI thread only.

#include <memory>
#include <vector>

#include "project/EditModes.h"
#include "project/FocusState.h"

namespace Project {

class CProject;
class CZone;
class CStroke;
class CNote;
class CMediaFile;
class CParamSet;

// Change bits returned by every focus operation.
class CFocusChange {
public:
    enum : int { kZone = 1, kStroke = 2, kNote = 4, kMedia = 8, kSelection = 16 };

    CFocusChange() = default;
    explicit CFocusChange(int bits) : m_bits(bits) {}

    void Clear() { m_bits = 0; }
    CFocusChange& operator|=(const CFocusChange& other)
    {
        m_bits |= other.m_bits;
        return *this;
    }
    void Set(int bit) { m_bits |= bit; }
    bool Test(int bit) const { return (m_bits & bit) != 0; }
    bool Any() const { return m_bits != 0; }
    int GetBits() const { return m_bits; }

private:
    int m_bits = 0;
};

// Selected ids in selection order plus the ids added by the last range selection.
class CSelectionList {
public:
    std::vector<int> m_items;
    std::vector<int> m_range;

    bool Contains(int id) const;
    // Appends unless present; true when appended.
    bool Append(int id);
    // Append for each; true when any was appended.
    bool AppendAll(const std::vector<int>& ids);
    // Removes the first occurrence; true when found.
    bool Remove(int id);
    void ClearRange() { m_range.clear(); }
    void Clear()
    {
        m_items.clear();
        m_range.clear();
    }
    bool operator==(const CSelectionList& other) const = default;
};

class CFocus {
public:
    explicit CFocus(CProject& project);
    ~CFocus();
    CFocus(const CFocus&) = delete;
    CFocus& operator=(const CFocus&) = delete;

    int GetZoneId() const { return m_zoneId; }
    int GetStrokeId() const { return m_strokeId; }
    int GetNoteKey() const { return m_noteKey; }
    int GetMediaId() const { return m_mediaId; }
    int GetSelectionCounter() const { return m_counter; }

    // The focused object, the project's default object when the id is -1,
    // or none when the id names no object.
    CZone* GetZone() const;
    CStroke* GetStroke() const;
    CNote* GetNote() const;
    CMediaFile* GetMediaFile() const;

    bool IsComplete() const;
    bool IsOnlyMediaFocused() const;
    bool HasMediaFile() const;
    bool IsFocusedStroke(int strokeId) const { return strokeId == m_strokeId; }
    bool IsSelected(ESelection kind, int id) const;
    const std::vector<int>& GetSelection(ESelection kind) const;
    std::vector<int>::const_iterator SelectionBegin(ESelection kind) const { return GetSelection(kind).begin(); }
    std::vector<int>::const_iterator SelectionEnd(ESelection kind) const { return GetSelection(kind).end(); }
    bool HasMultipleSelected(ESelection kind) const { return GetSelection(kind).size() > 1; }
    int GetPrevSelected(ESelection kind, int id) const;

    CFocusState GetState() const;
    // Appends the focus parameter ids whose reported values differ from the other's.
    void Diff(const CFocus& other, std::vector<int>& ids) const;

    CFocusChange Select(ESelection kind, int id, bool noCascade);
    CFocusChange Deselect(ESelection kind, int id);
    CFocusChange SetSelection(ESelection kind, const std::vector<int>& ids);
    CFocusChange SelectRange(ESelection kind, const std::vector<int>& ids, bool keepStrokes);
    CFocusChange ResetSelectionToFocus();
    CFocusChange ClearFocus();
    CFocusChange FocusStroke(CZone& zone, CStroke& stroke, int key);
    CFocusChange FocusStrokeById(int strokeId);
    CFocusChange FocusZone(CZone& zone, int key);
    CFocusChange FocusZoneById(int zoneId);
    CFocusChange FocusNote(int key);
    CFocusChange FocusMediaFile(int mediaId);
    void SortZoneSelection(bool ascending);
    CFocusChange SetState(const CFocusState& state);

private:
    CSelectionList& List(ESelection kind) { return kind == ESelection::kZones ? m_zoneSel : m_strokeSel; }
    const CSelectionList& List(ESelection kind) const { return kind == ESelection::kZones ? m_zoneSel : m_strokeSel; }
    // Appends to a list, advancing the counter when appended.
    void AppendCounted(CSelectionList& list, int id);
    // Selects the zone of a stroke when the zone exists and is not selected.
    void SelectStrokeZone(int strokeId);
    CFocusChange CommitChanges(CFocusChange bits);
    CFocusChange DeselectImpl(ESelection kind, int id, bool sweepZones);

    CProject& m_project;
    std::unique_ptr<CParamSet> m_params;
    int m_mediaId = -1;
    int m_zoneId = -1;
    int m_noteKey = -1;
    int m_strokeId = -1;
    int m_counter = -1;
    CSelectionList m_strokeSel;
    CSelectionList m_zoneSel;
};

}  // namespace Project
