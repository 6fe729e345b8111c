// Zone and media-file edits of the project.

#include <algorithm>
#include <memory>
#include <vector>

#include "project/EditLimits.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "project/ZoneKeys.h"
#include "project/ZoneKeyRange.h"

namespace Project {

namespace {

using ZoneKeys::Root;
using ZoneKeys::Enabled;

}  // namespace

// The new copy gets its id and its key range before it enters the zone list. The returned pointer
// stays owned by the project.
CZone* CProject::AddZone(const CZone& zoneTemplate, EZoneJoin join)
{
    // AddSync drops an item while no bracket is open, so the scope has to come first.
    CSyncScope scope(*this, 0);
    auto zone = std::make_unique<CZone>(zoneTemplate);
    zone->SetId(NextZoneId());
    SetModified(true);
    m_keyRange->FitZone(*zone, join);
    CZone* added = InsertZone(std::move(zone));
    AddSync(CSyncItem::Object(kSyncZone, kSyncAdded, added->GetId()));
    return added;
}

// Refuses a null template and a key that is already the root of a zone. The checks work on a
// temporary copy, so a refusal leaves the project as it was.
bool CProject::CopyZoneToKey(const CZone* zoneTemplate, int key)
{
    if (!zoneTemplate || GetZoneByRootKey(key))
        return false;
    CZone temp(*zoneTemplate);
    // A key the root-key row rejects would leave two zones on one root key.
    if (temp.SetParam(kZoneRootKey, CParamValue::Int(key)) == 2)
        return false;
    CSyncScope scope(*this, 0);
    // Bottom and top both start at the new root, so the copy covers one key, say 64 to 64, until
    // AddZone fits it.
    temp.SetParam(kZoneBtmNote, CParamValue::Int(key));
    temp.SetParam(kZoneTopNote, CParamValue::Int(key));
    CZone* zone = AddZone(temp, EZoneJoin::kFit);
    // A copied stroke keeps the id of its source, so each one is given a new id here.
    for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd(); ++it) {
        (**it).SetId(NextStrokeId());
        (**it).SetModified(true);
    }
    FocusNote(key, true);
    UpdateZones();
    return true;
}

bool CProject::AddZoneCopyAtKey(const CZone* zoneTemplate, int key)
{
    // Nested brackets only count up, so the copy and the enabling below reach the views as one
    // change.
    CSyncScope scope(*this, 0);
    if (!CopyZoneToKey(zoneTemplate, key))
        return false;
    if (CZone* zone = GetZoneByRootKey(key)) {
        bool playable = false;
        for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd() && !playable; ++it)
            playable = IsStrokePlayable((**it).GetId());
        // The step is skipped only for an enabled zone off the recording key with a playable
        // stroke. An enabled zone without one still goes through, because SetZoneEnabledRaw also
        // enables strokes.
        if (!(Enabled(*zone) && Root(*zone) != CZoneKeyRange::kRecordingKey && playable))
            SetZoneEnabledRaw(*zone, true, false);
    }
    FocusNote(key, false);
    return true;
}

// Shifts each selected zone by the distance from the focus root to key: with the focus on 60,
// another zone on 62 and key 64, the copies go to 64 and 66. Without a focus there is nothing to
// do, which counts as success.
bool CProject::CopySelectedZonesToKey(int key)
{
    if (!HasFocus())
        return true;
    if (!HasMultipleSelected(ESelection::kZones))
        return CopyZoneToKey(GetFocusZone(), key);
    // Fixed before the loop, because each copy calls FocusNote and the focus zone may then be a
    // different one.
    const int offset = key - Root(*GetFocusZone());
    m_focus->SortZoneSelection(offset <= 0);
    // The loop needs its own list, since Deselect changes the selection. Zones that could not be
    // copied stay selected.
    const std::vector<int> ids = GetSelection(ESelection::kZones);
    bool all = true;
    for (int id : ids) {
        CZone* zone = GetZone(id);
        const int target = zone ? Root(*zone) + offset : -1;
        if (zone && InKeyboard(target) && CopyZoneToKey(zone, target))
            Deselect(ESelection::kZones, id);
        else
            all = false;
    }
    return all;
}

// A free target key takes the zone itself. An occupied one takes its strokes one by one, and move,
// keepOrigin and stretch then have no effect.
bool CProject::MoveZone(int sourceKey, int targetKey, EZoneMove move, bool keepOrigin, bool stretch)
{
    CZone* zone = GetZoneByRootKey(sourceKey);
    if (!zone)
        return false;
    if (sourceKey == targetKey)
        return true;
    if (!GetZoneByRootKey(targetKey)) {
        if (move == EZoneMove::kReroot)
            m_keyRange->MoveZoneRoot(*zone, targetKey, keepOrigin, stretch);
        else
            m_keyRange->TransposeZone(*zone, targetKey, keepOrigin, stretch);
        return true;
    }
    // The ids are gathered first, because moving strokes while iterating over the zone's stroke
    // list could invalidate the iterators.
    std::vector<int> ids;
    for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd(); ++it)
        ids.push_back((**it).GetId());
    CSyncScope scope(*this, 0);
    bool all = true;
    // MoveStroke stands left of the && so that the remaining strokes are still tried after one has
    // failed.
    for (int id : ids)
        all = MoveStroke(id, targetKey, false) && all;
    return all;
}

bool CProject::MoveSelectedZones(int targetKey, EZoneMove move, bool keepOrigin, bool stretch)
{
    if (!HasFocus())
        return true;
    const int focusRoot = Root(*GetFocusZone());
    if (!HasMultipleSelected(ESelection::kZones))
        return MoveZone(focusRoot, targetKey, move, keepOrigin, stretch);
    CZone* atTarget = GetZoneByRootKey(targetKey);
    // An unselected zone at the target draws the whole selection onto its key; otherwise the zones
    // keep their distances. With the focus on 60, another zone on 62 and target 64, both go to 64
    // in the first case, and to 64 and 66 in the second.
    const bool mergeAll = atTarget && !IsSelected(ESelection::kZones, atTarget->GetId());
    const int offset = targetKey - focusRoot;
    // The order matters: moving 60 and 62 up by 2 with 60 first would find 62 still occupied and
    // put the strokes of both into one zone.
    m_focus->SortZoneSelection(offset <= 0);
    const std::vector<int> ids = GetSelection(ESelection::kZones);
    bool all = true;
    for (int id : ids) {
        CZone* zone = GetZone(id);
        if (!zone)
            continue;
        const int root = Root(*zone);
        const int target = mergeAll ? targetKey : root + offset;
        if (!InKeyboard(target))
            all = false;
        else
            all = MoveZone(root, target, move, keepOrigin, stretch) && all;
    }
    return all;
}

bool CProject::RemoveZoneAtKey(int key, ERefocus refocus, EMediaPurge purge, bool keepEnabled)
{
    CSyncScope scope(*this, 0);
    CZone* zone = GetZoneByRootKey(key);
    // Disabling and closing the gap come while the zone still exists; the zone is then looked up
    // again before it is used further.
    if (!keepEnabled && zone && Enabled(*zone)) {
        SetZoneParamValue(*zone, kZoneIsEnabled, CParamValue::Flag(false));
        m_keyRange->CloseGap(key);
    }
    CZone* focused = GetFocusZoneId() != -1 ? GetZone(GetFocusZoneId()) : nullptr;
    // Must be known before DeleteZone, which destroys the object that focused may point to.
    const bool wasFocused = focused && Root(*focused) == key;
    zone = GetZoneByRootKey(key);
    if (zone && IsSelected(ESelection::kZones, zone->GetId()))
        Deselect(ESelection::kZones, zone->GetId());
    // The focused media file is only the fallback for a zone without strokes; otherwise the loop
    // below leaves the file of the last stroke here.
    int mediaId = GetFocusMediaId();
    if (!zone)
        return false;
    for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd(); ++it) {
        AddSync(CSyncItem::Object(kSyncStroke, kSyncRemoved, (**it).GetId()));
        mediaId = (**it).GetInt(kStrokeFileID);
    }
    AddSync(CSyncItem::Object(kSyncZone, kSyncRemoved, zone->GetId()));
    DeleteZone(zone);
    SetModified(true);
    UpdateZones();
    if (wasFocused)
        RefocusAfterEdit(refocus, key, mediaId);
    // The file goes only when no stroke in the project uses it any more, which can be asked only
    // after the zone is deleted.
    if (purge == EMediaPurge::kUnused) {
        std::vector<int> users;
        GetMediaFileStrokes(mediaId, users);
        if (users.empty())
            RemoveMediaFile(mediaId);
        // The first refocus was given a media file that may now be gone, so it is repeated without
        // one.
        if (wasFocused)
            RefocusAfterEdit(refocus, key, -1);
    }
    return true;
}

// Only a joined disable closes the gap. The other cases refit around the root, with 1 for join and
// 0 otherwise, the same modes HandOverZoneRange and ReleaseZoneRange pass.
void CProject::RefitAfterEnable(CZone& zone, bool enabled, bool join)
{
    if (join && !enabled)
        m_keyRange->CloseGap(Root(zone));
    else
        m_keyRange->RefitZones(Root(zone), join ? 1 : 0);
}

void CProject::SetZoneEnabled(CZone& zoneRef, bool enabled, bool join)
{
    // The edit goes to the project's own zone with this id, which need not be the object passed
    // in.
    CZone* zone = GetZone(zoneRef.GetId());
    if (!zone)
        return;
    CSyncScope scope(*this, 0);
    SetZoneParamValue(*zone, kZoneIsEnabled, CParamValue::Flag(enabled));
    RefitAfterEnable(*zone, enabled, join);
}

void CProject::SetZoneEnabledRaw(CZone& zoneRef, bool enabled, bool join)
{
    CZone* zone = GetZone(zoneRef.GetId());
    // Disabling a disabled zone does nothing, but enabling an enabled one continues, so that its
    // unplayable strokes are enabled too.
    if (!zone || (!Enabled(*zone) && !enabled))
        return;
    CSyncScope scope(*this, 0);
    SetZoneParamValue(*zone, kZoneIsEnabled, CParamValue::Flag(enabled));
    if (enabled) {
        std::vector<int> ids;
        for (auto it = zone->StrokeBegin(); it != zone->StrokeEnd(); ++it)
            if (!IsStrokePlayable((**it).GetId()))
                ids.push_back((**it).GetId());
        for (int id : ids)
            SetStrokeEnabled(id, true);
    }
    // Looked up once more, since the stroke edits above may have changed the zones.
    if ((zone = GetZone(zoneRef.GetId())))
        RefitAfterEnable(*zone, enabled, join);
}

// Runs edit on the zone at rootKey while the focus is complete; false when there is none.
template <typename Edit>
bool CProject::EditFocusedZoneAt(int rootKey, Edit edit)
{
    CZone* zone = HasFocus() ? GetZoneByRootKey(rootKey) : nullptr;
    if (zone)
        edit(*m_keyRange, *zone);
    // True says that the zone was found, not that its range changed.
    return zone != nullptr;
}

bool CProject::DetachZoneBelow(int rootKey)
{
    return EditFocusedZoneAt(rootKey, [](CZoneKeyRange& ranges, CZone& zone) { ranges.DetachBelow(zone); });
}

bool CProject::DetachZoneAbove(int rootKey)
{
    return EditFocusedZoneAt(rootKey, [](CZoneKeyRange& ranges, CZone& zone) { ranges.DetachAbove(zone); });
}

bool CProject::JoinZoneBelow(int rootKey)
{
    return EditFocusedZoneAt(rootKey, [](CZoneKeyRange& ranges, CZone& zone) { ranges.JoinBelow(zone); });
}

bool CProject::JoinZoneAbove(int rootKey)
{
    return EditFocusedZoneAt(rootKey, [](CZoneKeyRange& ranges, CZone& zone) { ranges.JoinAbove(zone); });
}

bool CProject::FitZoneRange(int rootKey, EZoneJoin join)
{
    return EditFocusedZoneAt(rootKey,
                             [join](CZoneKeyRange& ranges, CZone& zone) { ranges.FitZone(zone, join); });
}

void CProject::ReleaseZoneRange(int rootKey) { m_keyRange->RefitZones(rootKey, 0); }

void CProject::HandOverZoneRange(int rootKey) { m_keyRange->RefitZones(rootKey, 1); }

void CProject::CloseZoneGap(int rootKey) { m_keyRange->CloseGap(rootKey); }

void CProject::SetFocusZoneKeyParam(int param, double value, bool free)
{
    if (HasFocus())
        m_keyRange->DragZoneEdge(*GetFocusZone(), param, value, free);
}

void CProject::TransposeZones(int semitones, int fromKey) { m_keyRange->TransposeZones(semitones, fromKey); }

void CProject::GetNeighbourZones(const CZone& zone, CZone*& lower, CZone*& upper) const
{
    m_keyRange->FindNeighbours(zone.GetInt(kZoneRootKey), lower, upper);
}

// Matches by address and ignores a zone that is not in the list. It sends no sync item, so callers
// add theirs beforehand, while the id can still be read.
void CProject::DeleteZone(const CZone* zone)
{
    auto it = std::find_if(m_zones.begin(), m_zones.end(), [zone](const auto& z) { return z.get() == zone; });
    if (it != m_zones.end()) {
        // The index is given the zone while it is still alive; the erase destroys it.
        m_index.OnZoneRemoved(**it);
        m_zones.erase(it);
        m_zoneListStamp = CParamSet::TakeChangeStamp();
    }
}

void CProject::DeleteMediaFile(int mediaId)
{
    auto it = std::find_if(m_audioFiles.begin(), m_audioFiles.end(),
                           [mediaId](const auto& m) { return m->GetId() == mediaId; });
    if (it != m_audioFiles.end()) {
        m_audioFiles.erase(it);
        m_index.Invalidate();
    }
}

// Returns the new id, or -1 when a media file with the same full name is already present.
int CProject::AddMediaFile(const CMediaFile& mediaTemplate)
{
    if (FindMediaFile(mediaTemplate.GetFullName()))
        return -1;
    CSyncScope scope(*this, 0);
    auto media = std::make_unique<CMediaFile>(mediaTemplate);
    const int id = NextMediaFileId();
    media->SetId(id);
    SetModified(true);
    InsertMediaFile(std::move(media));
    AddSync(CSyncItem::Object(kSyncMediaFile, kSyncAdded, id));
    FocusMediaFile(id);
    if (m_projMan)
        m_projMan->OnMediaAdded(id);
    return id;
}

bool CProject::RemoveMediaFile(int mediaId)
{
    CMediaFile* media = GetMediaFile(mediaId);
    if (!media)
        return false;
    CSyncScope scope(*this, 0);
    AddSync(CSyncItem::Object(kSyncMediaFile, kSyncRemoved, mediaId));
    // The strokes go before the file, so that none is left naming a deleted media file.
    RemoveMediaFileStrokes(mediaId, ERefocus::kNote, nullptr);
    FocusNote(-1, false);
    DeleteMediaFile(mediaId);
    SetModified(true);
    UpdateZones();
    return true;
}

}  // namespace Project
