/*
 * Tracks which zone, stroke, note and media file have the focus, and which zones and strokes are
 * selected. An id of -1 means nothing is focused. The focus calls look for a suitable stroke and
 * pass it to FocusStroke, which moves the ids and resets the selection when the target is not part
 * of it. Changes are made in the members first; CommitChanges then copies them into a parameter
 * set and gathers the change bits for the caller. The lists are not parameters themselves, so
 * m_counter stands in for them there.
 */
#include "project/Focus.h"

#include <algorithm>
#include <cstdlib>

#include "project/ParamTables.h"
#include "project/ParamSet.h"
#include "project/Project.h"

namespace Project {

bool CSelectionList::Contains(int id) const
{
    return std::find(m_items.begin(), m_items.end(), id) != m_items.end();
}

bool CSelectionList::Append(int id)
{
    // Keeps the ids unique and in the order they were added; the answer tells callers whether the
    // list grew.
    if (Contains(id))
        return false;
    m_items.push_back(id);
    return true;
}

bool CSelectionList::AppendAll(const std::vector<int>& ids)
{
    bool appended = false;
    // Append must stand left of the ||. The other way round, the first id added would stop the
    // rest from being tried.
    for (int id : ids)
        appended = Append(id) || appended;
    return appended;
}

bool CSelectionList::Remove(int id)
{
    auto it = std::find(m_items.begin(), m_items.end(), id);
    // An id that is not listed changes nothing; m_range is left alone in either case.
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    return true;
}

CFocus::CFocus(CProject& project) : m_project(project), m_params(std::make_unique<CParamSet>(DefaultParamSet<GetFocusTable>())) {}

CFocus::~CFocus() = default;

// With nothing focused the project's default objects answer; callers only read them.
CZone* CFocus::GetZone() const
{
    return m_zoneId == -1 ? const_cast<CZone*>(&m_project.GetDefaultZone()) : m_project.GetZone(m_zoneId);
}

CStroke* CFocus::GetStroke() const
{
    return m_strokeId == -1 ? const_cast<CStroke*>(&m_project.GetDefaultStroke()) : m_project.GetStroke(m_strokeId);
}

CNote* CFocus::GetNote() const
{
    return m_noteKey == -1 ? const_cast<CNote*>(&m_project.GetDefaultNote()) : m_project.GetNote(m_noteKey);
}

CMediaFile* CFocus::GetMediaFile() const
{
    return m_mediaId == -1 ? const_cast<CMediaFile*>(&m_project.GetDefaultMediaFile()) : m_project.GetMediaFile(m_mediaId);
}

bool CFocus::IsComplete() const
{
    // An id can outlive its object, so each one is also looked up in the project.
    return m_zoneId != -1 && m_strokeId != -1 && m_noteKey != -1 && m_mediaId != -1 &&
           m_project.GetZone(m_zoneId) && m_project.GetStroke(m_strokeId) && m_project.GetNote(m_noteKey) &&
           m_project.GetMediaFile(m_mediaId);
}

bool CFocus::IsOnlyMediaFocused() const
{
    // FocusMediaFile leaves this state when no stroke uses the file.
    return m_zoneId == -1 && m_strokeId == -1 && m_noteKey == -1 && HasMediaFile();
}

bool CFocus::HasMediaFile() const
{
    return m_mediaId != -1 && m_project.GetMediaFile(m_mediaId);
}

bool CFocus::IsSelected(ESelection kind, int id) const
{
    return List(kind).Contains(id);
}

const std::vector<int>& CFocus::GetSelection(ESelection kind) const
{
    return List(kind).m_items;
}

int CFocus::GetPrevSelected(ESelection kind, int id) const
{
    const auto& items = GetSelection(kind);
    auto it = std::find(items.begin(), items.end(), id);
    // Neighbours go by list order, not by id. With items 4, 9, 2, asking for 9 gives 4, while 4
    // (the first) and 7 (not listed) give themselves back.
    if (it == items.end() || it == items.begin())
        return id;
    return *(it - 1);
}

CFocusState CFocus::GetState() const
{
    // The parameter set is not saved, as SetState fills it again from these values.
    CFocusState s;
    s.m_mediaId = m_mediaId;
    s.m_zoneId = m_zoneId;
    s.m_noteKey = m_noteKey;
    s.m_strokeId = m_strokeId;
    s.m_selection = m_counter;
    s.m_strokeItems = m_strokeSel.m_items;
    s.m_strokeRange = m_strokeSel.m_range;
    s.m_zoneItems = m_zoneSel.m_items;
    s.m_zoneRange = m_zoneSel.m_range;
    return s;
}

void CFocus::Diff(const CFocus& other, std::vector<int>& ids) const
{
    // The lists are not compared here; a different selection can show only through the counter's
    // row.
    m_params->Diff(*other.m_params, ids);
}

void CFocus::AppendCounted(CSelectionList& list, int id)
{
    // An id already selected does not raise the counter, so selecting it again reports no
    // selection change.
    if (list.Append(id))
        ++m_counter;
}

void CFocus::SelectStrokeZone(int strokeId)
{
    // Keeps the rule that a selected stroke has its zone selected too. A stroke without a zone is
    // passed over.
    CZone* zone = m_project.GetStrokeZone(strokeId);
    if (zone && !m_zoneSel.Contains(zone->GetId())) {
        m_zoneSel.ClearRange();
        AppendCounted(m_zoneSel, zone->GetId());
    }
}

CFocusChange CFocus::CommitChanges(CFocusChange bits)
{
    struct {
        int id;
        int value;
        int bit;
    } rows[] = {
        {kFocusZoneID, m_zoneId, CFocusChange::kZone},
        {kFocusStrokeID, m_strokeId, CFocusChange::kStroke},
        {kFocusNoteID, m_noteKey, CFocusChange::kNote},
        {kFocusMediaID, m_mediaId, CFocusChange::kMedia},
        {kFocusSelection, m_counter, CFocusChange::kSelection},
    };
    // Bits passed in are kept. A nested call has already stored its values, so this pass would no
    // longer see them as changes; callers must hand on or merge what they got.
    for (const auto& row : rows)
        if (m_params->SetValue(row.id, CParamValue::Int(row.value)) == 0)
            bits.Set(row.bit);
    return bits;
}

// Selecting a zone also selects its strokes, and selecting a stroke also selects its zone. The
// nested calls pass noCascade as true so this ends: a stroke selected through its zone finds the
// zone already listed, and a zone selected through its stroke does not pull in the zone's other
// strokes.
CFocusChange CFocus::Select(ESelection kind, int id, bool noCascade)
{
    CFocusChange bits;
    CSelectionList& list = List(kind);
    list.ClearRange();
    AppendCounted(list, id);
    if (kind == ESelection::kZones && !noCascade) {
        if (CZone* zone = m_project.GetZone(id))
            for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd(); ++it)
                bits |= Select(ESelection::kStrokes, (**it).GetId(), true);
    } else if (kind == ESelection::kStrokes) {
        CZone* zone = m_project.GetStrokeZone(id);
        if (zone && !m_zoneSel.Contains(zone->GetId()))
            bits |= Select(ESelection::kZones, zone->GetId(), true);
    }
    return CommitChanges(bits);
}

CFocusChange CFocus::Deselect(ESelection kind, int id)
{
    return DeselectImpl(kind, id, true);
}

// The zone sweep after a stroke deselect is skipped for the strokes of a zone
// being deselected: with a stale zone selection it would recurse without end.
CFocusChange CFocus::DeselectImpl(ESelection kind, int id, bool sweepZones)
{
    CFocusChange bits;
    CSelectionList& list = List(kind);
    list.ClearRange();
    // The last remaining entry is not removed, so deselecting it leaves the list and the counter
    // as they are.
    if (list.Contains(id) && list.m_items.size() >= 2) {
        list.Remove(id);
        ++m_counter;
    }
    if (kind == ESelection::kZones) {
        if (CZone* zone = m_project.GetZone(id))
            for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd(); ++it)
                bits |= DeselectImpl(ESelection::kStrokes, (**it).GetId(), false);
    } else if (sweepZones) {
        // Works on a copy, because DeselectImpl removes ids from m_zoneSel during the loop.
        const std::vector<int> zones = m_zoneSel.m_items;
        for (int zoneId : zones) {
            CZone* zone = m_project.GetZone(zoneId);
            // A zone goes when none of its strokes is selected any more. With zones 1 and 2
            // selected through strokes 7 and 9, deselecting 7 leaves only 9, so zone 1 is dropped
            // as well. A zone id that no longer resolves counts as having no selected stroke.
            bool anySelected = false;
            if (zone)
                for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd() && !anySelected; ++it)
                    anySelected = m_strokeSel.Contains((**it).GetId());
            if (!anySelected)
                bits |= DeselectImpl(ESelection::kZones, zoneId, false);
        }
    }
    return CommitChanges(bits);
}

CFocusChange CFocus::SetSelection(ESelection kind, const std::vector<int>& ids)
{
    CSelectionList& list = List(kind);
    list.Clear();
    if (list.AppendAll(ids))
        ++m_counter;
    // Strokes add their zones to the zone selection without clearing it first. Setting zones does
    // not touch the stroke selection.
    if (kind == ESelection::kStrokes)
        for (int id : ids)
            SelectStrokeZone(id);
    return CommitChanges(CFocusChange());
}

CFocusChange CFocus::SelectRange(ESelection kind, const std::vector<int>& ids, bool keepStrokes)
{
    CSelectionList& list = List(kind);
    const std::vector<int> before = m_zoneSel.m_items;
    // The new range replaces the previous one, and ids outside both stay. Items 1, 2, 3 with range
    // 2, 3 and new ids 3, 4 become 1, 3, 4.
    for (int id : list.m_range)
        list.Remove(id);
    list.m_range = ids;
    if (list.AppendAll(ids))
        ++m_counter;
    // The strokes are rebuilt only when the zone list really differs from before, order included.
    if (kind == ESelection::kZones && !keepStrokes && m_zoneSel.m_items != before) {
        m_strokeSel.Clear();
        // The focused stroke and its zone go in first, so they stay selected even when the range
        // misses them, and the loop below then covers that zone's strokes too.
        if (m_strokeId != -1) {
            m_strokeSel.Append(m_strokeId);
            SelectStrokeZone(m_strokeId);
        }
        ++m_counter;
        for (int zoneId : m_zoneSel.m_items)
            if (CZone* zone = m_project.GetZone(zoneId))
                for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd(); ++it)
                    m_strokeSel.Append((**it).GetId());
        ++m_counter;
    }
    return CommitChanges(CFocusChange());
}

CFocusChange CFocus::ResetSelectionToFocus()
{
    // Zones are reset before strokes, because SelectStrokeZone adds the focused stroke's zone to
    // this list and a later clear would lose it.
    m_zoneSel.Clear();
    if (m_zoneId != -1)
        m_zoneSel.Append(m_zoneId);
    ++m_counter;
    CFocusChange bits = CommitChanges(CFocusChange());
    m_strokeSel.Clear();
    if (m_strokeId != -1) {
        m_strokeSel.Append(m_strokeId);
        SelectStrokeZone(m_strokeId);
    }
    ++m_counter;
    bits |= CommitChanges(CFocusChange());
    return bits;
}

CFocusChange CFocus::ClearFocus()
{
    m_zoneId = m_noteKey = m_strokeId = m_mediaId = -1;
    m_zoneSel.Clear();
    m_strokeSel.Clear();
    return CommitChanges(CFocusChange());
}

CFocusChange CFocus::FocusStroke(CZone& zone, CStroke& stroke, int key)
{
    const int z = zone.GetId();
    const int s = stroke.GetId();
    CFocusChange bits;
    const bool zoneChanged = z != m_zoneId;
    // A target that is already selected leaves the selection alone, so the focus can move within a
    // multiple selection.
    if (zoneChanged) {
        m_zoneId = z;
        if (!m_zoneSel.Contains(z)) {
            // m_strokeId still names the old stroke here, so this reset can bring the old stroke
            // and its zone back in. When the stroke changes as well, the second reset below runs
            // with the new id and drops them.
            bits |= ResetSelectionToFocus();
            m_zoneSel.ClearRange();
            AppendCounted(m_zoneSel, z);
            bits = CommitChanges(bits);
        }
    }
    // A key of -1 means no particular note was asked for, so the zone's root key is used.
    m_noteKey = key != -1 ? key : zone.GetInt(kZoneRootKey);
    if (zoneChanged || s != m_strokeId) {
        m_strokeId = s;
        if (!m_strokeSel.Contains(s)) {
            bits |= ResetSelectionToFocus();
            m_strokeSel.ClearRange();
            AppendCounted(m_strokeSel, s);
            SelectStrokeZone(s);
            bits = CommitChanges(bits);
        }
        // The media file follows the stroke only when the zone or stroke changed; otherwise this
        // call can move just the note.
        m_mediaId = stroke.GetInt(kStrokeFileID);
    }
    return CommitChanges(bits);
}

CFocusChange CFocus::FocusStrokeById(int strokeId)
{
    CStroke* stroke = m_project.GetStroke(strokeId);
    CZone* zone = m_project.GetStrokeZone(strokeId);
    if (!stroke || !zone)
        return CFocusChange();
    return FocusStroke(*zone, *stroke, -1);
}

CFocusChange CFocus::FocusZone(CZone& zone, int key)
{
    CStroke* chosen = nullptr;
    // Picks the stroke in three steps: the zone's first selected one if at least two strokes are
    // selected, else its first playable one, else its first. A zone without strokes leaves the
    // focus as it was.
    if (m_strokeSel.m_items.size() >= 2)
        for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd() && !chosen; ++it)
            if (m_strokeSel.Contains((**it).GetId()))
                chosen = &(**it);
    for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd() && !chosen; ++it)
        if (m_project.IsStrokePlayable((**it).GetId()))
            chosen = &(**it);
    if (!chosen && zone.StrokeBegin() != zone.StrokeEnd())
        chosen = &(**zone.StrokeBegin());
    if (!chosen)
        return CFocusChange();
    return FocusStroke(zone, *chosen, key);
}

CFocusChange CFocus::FocusZoneById(int zoneId)
{
    CZone* zone = m_project.GetZone(zoneId);
    return zone ? FocusZone(*zone, -1) : CFocusChange();
}

CFocusChange CFocus::FocusNote(int key)
{
    CZone* zone = m_project.GetZoneAtNote(key);
    // With no zone at the note, the enabled zone with the nearest root key is taken. For roots 60
    // and 72, key 70 picks 72; key 66 is 6 away from both, and the one met first wins, as the
    // comparison is strict.
    if (!zone) {
        if (m_project.GetEnabledZoneCount() == 0)
            return ClearFocus();
        int best = -1;
        for (auto it = m_project.GetZoneBegin(); it != m_project.GetZoneEnd(); ++it) {
            CZone& z = (**it);
            if (z.GetInt(kZoneIsEnabled) == 0)
                continue;
            const int distance = std::abs(z.GetInt(kZoneRootKey) - key);
            // The test for no zone lets the first enabled one in, so the starting -1 in best is
            // not compared.
            if (!zone || distance < best) {
                zone = &z;
                best = distance;
            }
        }
    }
    // Passes the key on, so the focused note is the one asked for even when the zone was only the
    // nearest.
    return zone ? FocusZone(*zone, key) : CFocusChange();
}

CFocusChange CFocus::FocusMediaFile(int mediaId)
{
    CZone* firstZone = nullptr;
    CStroke* firstStroke = nullptr;
    for (auto zit = m_project.GetZoneBegin(); zit != m_project.GetZoneEnd(); ++zit) {
        CZone& zone = (**zit);
        for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd(); ++it) {
            CStroke& stroke = (**it);
            if (stroke.GetInt(kStrokeFileID) != mediaId)
                continue;
            // A playable stroke ends the search at once; the first unplayable match is only
            // remembered as a fallback.
            if (m_project.IsStrokePlayable(stroke.GetId()))
                return FocusStroke(zone, stroke, -1);
            if (!firstStroke) {
                firstZone = &zone;
                firstStroke = &stroke;
            }
        }
    }
    if (firstStroke)
        return FocusStroke(*firstZone, *firstStroke, -1);
    // No stroke uses the file, so it is focused alone. The selection lists stay as they are.
    m_zoneId = m_noteKey = m_strokeId = -1;
    m_mediaId = mediaId;
    return CommitChanges(CFocusChange());
}

void CFocus::SortZoneSelection(bool ascending)
{
    auto root = [this](int zoneId) {
        CZone* zone = m_project.GetZone(zoneId);
        // A zone that no longer exists sorts as -1, below valid root keys: first when ascending,
        // last when descending.
        return zone ? zone->GetInt(kZoneRootKey) : -1;
    };
    std::sort(m_zoneSel.m_items.begin(), m_zoneSel.m_items.end(), [&](int a, int b) {
        // Equal roots must compare false in both directions, as std::sort requires. It is not a
        // stable sort, so zones sharing a root may change places.
        return ascending ? root(a) < root(b) : root(a) > root(b);
    });
}

CFocusChange CFocus::SetState(const CFocusState& state)
{
    m_mediaId = state.m_mediaId;
    m_zoneId = state.m_zoneId;
    m_noteKey = state.m_noteKey;
    m_strokeId = state.m_strokeId;
    // The counter is put back with the lists it belongs to, and nothing cascades, as the saved
    // lists already hold the result. The bits cover what differs from the state before the call.
    m_counter = state.m_selection;
    m_strokeSel.m_items = state.m_strokeItems;
    m_strokeSel.m_range = state.m_strokeRange;
    m_zoneSel.m_items = state.m_zoneItems;
    m_zoneSel.m_range = state.m_zoneRange;
    return CommitChanges(CFocusChange());
}

}  // namespace Project
