// Focus and selection operations of the project: each runs in a change scope
// and turns the focus record's change bits into focus change items.

#include <algorithm>
#include <vector>

#include "kivo/app/Services.h"
#include "project/EditLimits.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "project/ZoneKeys.h"
#include "project/ZoneRules.h"

namespace Project {

namespace {

using ZoneKeys::Root;
using ZoneKeys::Enabled;

// Moves the project's focus and selection and reports the outcome as change items. An operation
// asks the focus record m_focus to change, receives a mask of what really changed, and passes it
// to Notify, which adds one item per set bit. Operations with several steps open a change scope
// first, so the nested scopes of the calls they make lie inside it. Movement and range extension
// work on positions in the zone and stroke lists. They take the zone list to run from high to low
// root keys, so a step towards the end goes down the keyboard.
std::vector<CStroke*> Strokes(CZone& zone)
{
    std::vector<CStroke*> out;
    for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd(); ++it)
        out.push_back(&**it);
    return out;
}

// The first zone after position from, walking by step, that is enabled (or any zone when
// disabled ones count); none past either end.
CZone* NextZone(const std::vector<CZone*>& zones, int from, int step, bool includeDisabled)
{
    // Starts one step beyond from, so the starting zone is not a candidate.
    for (int k = from + step; k >= 0 && k < static_cast<int>(zones.size()); k += step)
        if (includeDisabled || Enabled(*zones[k]))
            return zones[k];
    return nullptr;
}

int IndexOf(const std::vector<CStroke*>& strokes, int id)
{
    for (size_t i = 0; i < strokes.size(); ++i)
        if (strokes[i]->GetId() == id)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

// Gives the zones in list order as pointers the project still owns. The cast lets const queries
// share this helper, so a const caller must not change zones through the result.
std::vector<CZone*> CProject::ZonePointers() const
{
    std::vector<CZone*> out;
    for (auto it = GetZoneBegin(); it != GetZoneEnd(); ++it)
        out.push_back(const_cast<CZone*>(&**it));
    return out;
}

// Opens no scope of its own; callers do that, as Notify and ExtendSelection show. A mask with
// several bits gives several items, an empty one gives none.
void CProject::NotifyFocusChange(CFocusChange mask)
{
    if (mask.Test(CFocusChange::kNote))
        AddSync(CSyncItem::Focus(kFocusNoteID));
    if (mask.Test(CFocusChange::kZone))
        AddSync(CSyncItem::Focus(kFocusZoneID));
    if (mask.Test(CFocusChange::kStroke))
        AddSync(CSyncItem::Focus(kFocusStrokeID));
    if (mask.Test(CFocusChange::kMedia))
        AddSync(CSyncItem::Focus(kFocusMediaID));
    if (mask.Test(CFocusChange::kSelection))
        AddSync(CSyncItem::Focus(kFocusSelection));
}

// Returns the mask unchanged so that callers can ask it whether anything moved. The focus change
// itself is made while the argument is evaluated, before this scope opens.
CFocusChange CProject::Notify(CFocusChange mask)
{
    CSyncScope scope(*this, 0);
    NotifyFocusChange(mask);
    return mask;
}

bool CProject::FocusZone(int zoneId)
{
    // Opened first so that the change to the focus record, and not only its notification, falls
    // inside a scope.
    CSyncScope scope(*this, 0);
    return Notify(m_focus->FocusZoneById(zoneId)).Any();
}

bool CProject::FocusStroke(int strokeId, bool focusOnly)
{
    CSyncScope scope(*this, 0);
    // The answer covers the focus alone; a selection changed by the lines below does not show in
    // it.
    const bool changed = Notify(m_focus->FocusStrokeById(strokeId)).Any();
    if (!focusOnly)
        if (CZone* zone = GetStrokeZone(strokeId))
            SelectZoneStroke(*this, zone->GetId(), strokeId);
    return changed;
}

bool CProject::FocusNote(int key, bool keepSelection)
{
    CSyncScope scope(*this, 0);
    // Runs before the focus moves, so the selection is reset against the old focus.
    if (!keepSelection)
        ClearSelection();
    return Notify(m_focus->FocusNote(key)).Any();
}

bool CProject::FocusMediaFile(int mediaId)
{
    CSyncScope scope(*this, 0);
    return Notify(m_focus->FocusMediaFile(mediaId)).Any();
}

void CProject::ClearFocus() { Notify(m_focus->ClearFocus()); }

void CProject::Select(ESelection kind, int id) { Notify(m_focus->Select(kind, id, false)); }

void CProject::Deselect(ESelection kind, int id) { Notify(m_focus->Deselect(kind, id)); }

void CProject::SetSelection(ESelection kind, const std::vector<int>& ids) { Notify(m_focus->SetSelection(kind, ids)); }

void CProject::ClearSelection() { Notify(m_focus->ResetSelectionToFocus()); }

void CProject::SelectRange(ESelection kind, int firstId, int lastId)
{
    CSyncScope scope(*this, 0);
    std::vector<int> ids;
    if (kind == ESelection::kStrokes) {
        // A range of strokes is limited to the focused zone; without one nothing is selected or
        // deselected.
        CZone* zone = GetFocusZoneId() != -1 ? GetZone(GetFocusZoneId()) : nullptr;
        if (!zone)
            return;
        const std::vector<CStroke*> strokes = Strokes(*zone);
        auto collect = [&](auto begin, auto end) {
            // Drops what a failed walk in the other direction has gathered.
            ids.clear();
            bool collecting = false;
            for (auto it = begin; it != end; ++it) {
                if ((*it)->GetId() == firstId)
                    collecting = true;
                if (collecting)
                    ids.push_back((*it)->GetId());
                if (collecting && (*it)->GetId() == lastId)
                    return true;
            }
            return false;
        };
        // The ends may be given in either order. For strokes 4, 5, 6, 7 with first 6 and last 4,
        // the forward walk gathers 6 and 7 without meeting 4, and the backward walk then gives 6,
        // 5, 4. If an id is missing both walks fail and the range is empty.
        if (!collect(strokes.begin(), strokes.end()) && !collect(strokes.rbegin(), strokes.rend()))
            ids.clear();
    } else {
        CZone* first = GetZone(firstId);
        CZone* last = GetZone(lastId);
        if (!first || !last)
            return;
        // Zones are chosen by root key, both ends included, so the order of the two arguments does
        // not matter and disabled zones are taken too.
        const int lo = std::min(Root(*first), Root(*last));
        const int hi = std::max(Root(*first), Root(*last));
        for (CZone* zone : ZonePointers())
            if (Root(*zone) >= lo && Root(*zone) <= hi)
                ids.push_back(zone->GetId());
    }
    Notify(m_focus->SelectRange(kind, ids, kind == ESelection::kStrokes));
}

void CProject::SelectAll()
{
    std::vector<int> zones, strokes;
    for (CZone* zone : ZonePointers()) {
        zones.push_back(zone->GetId());
        for (CStroke* stroke : Strokes(*zone))
            strokes.push_back(stroke->GetId());
    }
    // Both changes are merged into one mask, so listeners get them in a single notification.
    CFocusChange mask = m_focus->SetSelection(ESelection::kZones, zones);
    mask |= m_focus->SetSelection(ESelection::kStrokes, strokes);
    Notify(mask);
}

// Treats the focused stroke as the fixed end of a selected run. A step away from the run's far
// side takes that side back, otherwise the run grows. With focus at 2 and 2 to 4 selected,
// direction -1 deselects 4; with 1 and 2 selected it adds 0.
void CProject::ExtendStrokeSelection(CZone& zone, int direction, CFocusChange& mask)
{
    const std::vector<CStroke*> strokes = Strokes(zone);
    const int size = static_cast<int>(strokes.size());
    const int i = IndexOf(strokes, GetFocusStrokeId());
    if (i < 0)
        return;
    auto selected = [&](int k) { return IsSelected(ESelection::kStrokes, strokes[k]->GetId()); };
    // Both loops run one place beyond the selected run, hence the correction after each.
    int last = i;
    while (last < size && selected(last))
        ++last;
    --last;
    int first = i;
    while (first >= 0 && selected(first))
        --first;
    ++first;
    // Guards the indexes when a walk ended outside the list or found nothing selected.
    last = std::clamp(last, 0, size - 1);
    first = std::clamp(first, 0, size - 1);
    int target;
    bool select;
    if (direction <= 0) {
        select = !(last > i);
        target = select ? first + direction : last;
    } else {
        select = !(first < i);
        target = select ? last + direction : first;
    }
    target = std::clamp(target, 0, size - 1);
    // The focused stroke is the anchor and is not toggled. This also ends the call when the run
    // already touches the end of the list.
    if (target == i)
        return;
    const int id = strokes[target]->GetId();
    if (select && !selected(target))
        mask |= m_focus->Select(ESelection::kStrokes, id, false);
    else if (!select && selected(target))
        mask |= m_focus->Deselect(ESelection::kStrokes, id);
}

// The same idea for zones, with root keys marking the ends of the run. With roots 64, 62, 60, 58,
// focus on 60 and 62 also selected, a downward step first deselects 62, and the next one selects
// 58.
void CProject::ExtendZoneSelection(CZone& focused, int direction, CFocusChange& mask)
{
    const std::vector<CZone*> zones = ZonePointers();
    const int n = static_cast<int>(zones.size());
    const int f = static_cast<int>(std::find(zones.begin(), zones.end(), &focused) - zones.begin());
    // A zone missing from the list gives the position past its end, which must not be used as an
    // index.
    if (f >= n)
        return;
    auto selected = [&](int k) { return IsSelected(ESelection::kZones, zones[k]->GetId()); };
    const int r = Root(focused);
    int h = r, l = r;
    int k = f - 1;
    for (; k >= 0 && selected(k); --k)
        h = Root(*zones[k]);
    // The first unselected zone above the run, or null when the run reaches the top of the list
    // and cannot grow that way.
    CZone* beyondHigh = k >= 0 ? zones[k] : nullptr;
    k = f + 1;
    for (; k < n && selected(k); ++k)
        l = Root(*zones[k]);
    CZone* beyondLow = k < n ? zones[k] : nullptr;
    if (direction <= 0) {
        // The run reaches above the focus, so a downward step shrinks it from the top before it
        // may grow at the bottom.
        if (r < h)
            mask |= m_focus->Deselect(ESelection::kZones, GetZoneByRootKey(h)->GetId());
        else if (beyondLow)
            mask |= m_focus->Select(ESelection::kZones, beyondLow->GetId(), false);
    } else {
        if (l < r)
            mask |= m_focus->Deselect(ESelection::kZones, GetZoneByRootKey(l)->GetId());
        else if (beyondHigh)
            mask |= m_focus->Select(ESelection::kZones, beyondHigh->GetId(), false);
    }
}

void CProject::ExtendSelection(int direction)
{
    if (!HasFocus())
        return;
    CSyncScope scope(*this, 0);
    CZone& zone = *GetFocusZone();
    CFocusChange mask;
    // Strokes are extended only while at most one zone is selected and the focused zone has
    // several strokes; in other cases the step applies to whole zones.
    if (zone.GetStrokeCount() > 1 && GetSelection(ESelection::kZones).size() <= 1)
        ExtendStrokeSelection(zone, direction, mask);
    else
        ExtendZoneSelection(zone, direction, mask);
    NotifyFocusChange(mask);
}

// Moves through the strokes of the focused zone first and crosses into a neighbouring zone when
// the stroke cannot move any further.
void CProject::MoveFocus(int offset, bool includeDisabled)
{
    CSyncScope scope(*this, 0);
    if (!HasFocus()) {
        ClearSelection();
        return;
    }
    CZone& zone = *GetFocusZone();
    const std::vector<CStroke*> strokes = Strokes(zone);
    if (strokes.size() > 1) {
        const int i = IndexOf(strokes, GetFocusStrokeId());
        // At either end the clamp gives back the same position, which sends the move on to the
        // next zone: with three strokes and focus at 2, offset 1 stays at 2.
        const int n = std::clamp(i + offset, 0, static_cast<int>(strokes.size()) - 1);
        if (i >= 0 && n != i) {
            FocusStroke(strokes[n]->GetId(), true);
            ClearSelection();
            return;
        }
    }
    const std::vector<CZone*> zones = ZonePointers();
    const int f = static_cast<int>(std::find(zones.begin(), zones.end(), &zone) - zones.begin());
    // A positive offset goes up the keyboard and therefore towards the front of the list. Only the
    // sign counts here, so a larger offset still moves one zone.
    CZone* next = NextZone(zones, f, offset <= 0 ? 1 : -1, includeDisabled);
    const int before = GetFocusZoneId();
    if (next)
        FocusZone(next->GetId());
    if (!next || GetFocusZoneId() == before) {
        ClearSelection();
        return;
    }
    const std::vector<CStroke*> target = Strokes(*next);
    // Enters the new zone from the near side: at its last stroke when moving down, at its first
    // when moving up.
    if (!target.empty())
        FocusStroke((offset <= 0 ? target.back() : target.front())->GetId(), true);
    // Comes after the focus has moved, so the selection is reset against the new focus.
    ClearSelection();
}

// Stays within the focused zone and stops at its first and last stroke. The selection is reset
// even when there was no step to take.
void CProject::StepStrokeFocus(int offset)
{
    CSyncScope scope(*this, 0);
    if (HasFocus()) {
        const std::vector<CStroke*> strokes = Strokes(*GetFocusZone());
        const int i = IndexOf(strokes, GetFocusStrokeId());
        if (strokes.size() > 1 && i >= 0)
            FocusStroke(strokes[std::clamp(i + offset, 0, static_cast<int>(strokes.size()) - 1)]->GetId(), true);
    }
    ClearSelection();
}

void CProject::FocusNeighbourZone(int step, bool includeDisabled)
{
    const int focusId = GetFocusZoneId();
    const std::vector<CZone*> zones = ZonePointers();
    int f = -1;
    // The search direction matters only if an id occurs more than once: a backward step starts
    // from its last holder, a forward step from its first.
    if (step < 0) {
        for (int k = static_cast<int>(zones.size()) - 1; k >= 0 && f < 0; --k)
            if (zones[k]->GetId() == focusId)
                f = k;
    } else {
        for (int k = 0; k < static_cast<int>(zones.size()) && f < 0; ++k)
            if (zones[k]->GetId() == focusId)
                f = k;
    }
    if (f < 0)
        return;
    // At the end of the list, or with only disabled zones ahead, the focus stays where it is.
    if (CZone* next = NextZone(zones, f, step, includeDisabled))
        FocusZone(next->GetId());
}

void CProject::FocusPrevZone(bool includeDisabled) { FocusNeighbourZone(-1, includeDisabled); }

void CProject::FocusNextZone(bool includeDisabled) { FocusNeighbourZone(1, includeDisabled); }

bool CProject::FocusLastZone()
{
    const std::vector<CZone*> zones = ZonePointers();
    if (!zones.empty())
        FocusZone(zones.back()->GetId());
    return false;
}

void CProject::FocusNoteUp()
{
    // A step off the keyboard does nothing at all; a valid one also resets the selection, since
    // keepSelection is false.
    const int key = GetFocusNoteKey() + 1;
    if (InKeyboard(key))
        FocusNote(key, false);
}

void CProject::FocusNoteDown()
{
    const int key = GetFocusNoteKey() - 1;
    if (InKeyboard(key))
        FocusNote(key, false);
}

bool CProject::IsFocusValid() const { return m_focus->IsComplete(); }

// Depends on the focus record being complete, so a focus on a media file alone does not have to
// count as one.
bool CProject::HasFocus() const { return IsFocusValid(); }

bool CProject::IsOnlyMediaFocused() const { return m_focus->IsOnlyMediaFocused(); }

bool CProject::HasFocusMediaFile() const { return m_focus->HasMediaFile(); }

CZone* CProject::GetFocusZone() const { return m_focus->GetZone(); }

CStroke* CProject::GetFocusStroke() const { return m_focus->GetStroke(); }

CNote* CProject::GetFocusNote() const { return m_focus->GetNote(); }

CMediaFile* CProject::GetFocusMediaFile() const { return m_focus->GetMediaFile(); }

int CProject::GetFocusZoneId() const { return m_focus->GetZoneId(); }

int CProject::GetFocusStrokeId() const { return m_focus->GetStrokeId(); }

int CProject::GetFocusNoteKey() const { return m_focus->GetNoteKey(); }

int CProject::GetFocusMediaId() const { return m_focus->GetMediaId(); }

// One shared object, overwritten by every call: the one installed in the registry's slot, or
// the process's own while none is.
const CFocusState& CProject::GetFocusState() const
{
    static CFocusState standIn;
    CFocusState& state = Kivo::TService<CFocusState>::GetOr(standIn);
    // A caller that wants to compare two states must copy the first, because the reference it
    // holds changes with the next call.
    state = m_focus->GetState();
    return state;
}

bool CProject::IsFocusedStroke(int strokeId) const { return m_focus->IsFocusedStroke(strokeId); }

bool CProject::IsSelected(ESelection kind, int id) const { return m_focus->IsSelected(kind, id); }

const std::vector<int>& CProject::GetSelection(ESelection kind) const { return m_focus->GetSelection(kind); }

std::vector<int>::const_iterator CProject::GetSelectionBegin(ESelection kind) const { return m_focus->SelectionBegin(kind); }

std::vector<int>::const_iterator CProject::GetSelectionEnd(ESelection kind) const { return m_focus->SelectionEnd(kind); }

int CProject::GetPrevSelected(ESelection kind, int id) const { return m_focus->GetPrevSelected(kind, id); }

bool CProject::HasMultipleSelected(ESelection kind) const { return m_focus->HasMultipleSelected(kind); }

// Counts runs of selected zones in descending root-key order. The order is
// taken from a sorted copy, so the query changes nothing.
bool CProject::IsSelectionContiguous(ESelection kind) const
{
    std::vector<CZone*> zones = ZonePointers();
    // Zones with equal root keys keep their list order, so the result does not vary between calls.
    std::stable_sort(zones.begin(), zones.end(), [](CZone* a, CZone* b) { return Root(*a) > Root(*b); });
    int runs = 0;
    bool inRun = false;
    auto visit = [&](int id) {
        const bool sel = IsSelected(kind, id);
        // A run begins where a selected object follows an unselected one: selected, selected,
        // unselected, selected makes two runs, which is not contiguous. An empty selection makes
        // none and counts as contiguous.
        if (sel && !inRun)
            ++runs;
        inRun = sel;
    };
    for (CZone* zone : zones) {
        // For strokes the run carries on across zone borders, so the last stroke of one zone and
        // the first of the next are neighbours.
        if (kind == ESelection::kZones)
            visit(zone->GetId());
        else
            for (CStroke* stroke : Strokes(*zone))
                visit(stroke->GetId());
    }
    return runs <= 1;
}

bool CProject::IsNoteInSelectedZone(int note) const
{
    const CZone* zone = GetZoneAtNote(note);
    // A note that no zone covers gives false.
    return zone && IsSelected(ESelection::kZones, zone->GetId());
}

}  // namespace Project
