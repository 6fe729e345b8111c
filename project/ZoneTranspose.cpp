// Moving and transposing zones: the transposition half of CZoneKeyRange.

#include <algorithm>
#include <vector>

#include "project/EditLimits.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "project/ZoneKeyRange.h"
#include "project/ZoneKeys.h"

namespace Project {

using ZoneKeys::Btm;
using ZoneKeys::Enabled;
using ZoneKeys::Root;
using ZoneKeys::Top;

void CZoneKeyRange::RecordMoved(CZone& zone)
{
    // The strokes are recorded with their zone because they move with it: one item for the zone,
    // then one for each stroke.
    m_project.AddSync(CSyncItem::Object(kSyncZone, kSyncMoved, zone.GetId()));
    for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd(); ++it)
        m_project.AddSync(CSyncItem::Object(kSyncStroke, kSyncMoved, (**it).GetId()));
}

void CZoneKeyRange::TransposeZone(CZone& zone, int newRoot, bool keepOrigin, bool stretch)
{
    CSyncScope scope(m_project, 0);
    // Outside a batch the shift's own batch ends with the zones brought up to date, and a
    // second update would change nothing; inside one, the zones are updated here.
    const bool batched = IsBatching();
    // ShiftZone takes a distance, not a key, so the new root is turned into an offset from the
    // current one: from 60 to 65 is +5.
    ShiftZone(zone, newRoot - Root(zone), keepOrigin, stretch);
    if (batched)
        m_project.UpdateZones();
    RecordMoved(zone);
}

void CZoneKeyRange::ShiftZone(CZone& zone, int s, bool keepOrigin, bool stretch)
{
    // The old root and edges are read before the first SetNote, because the gap left behind is
    // filled from them at the end.
    const int r = Root(zone), b = Btm(zone), t = Top(zone);
    bool closedBottom = IsEdgeClosed(r, kBottom);
    bool closedTop = IsEdgeClosed(r, kTop);
    CZone *lower, *upper;
    FindNeighbours(r, lower, upper);
    const int e = r + s;
    // A jump means the new root passes a neighbour's root. With neighbours at 57 and 64, moving 60
    // to 65 jumps, while moving it to 63 or 64 does not.
    const bool jumps = (upper && e > Root(*upper)) || (lower && e < Root(*lower));
    if (jumps) {
        CZone *destLower, *destUpper;
        FindNeighbours(e, destLower, destUpper);
        bool landsInRun = false;
        if (destLower)
            landsInRun = IsEdgeClosed(Root(*destLower), kTop);
        else if (destUpper)
            landsInRun = IsEdgeClosed(Root(*destUpper), kBottom);
        // Landing beside a closed edge at the destination makes the zone join on both sides there,
        // and it keeps its width instead of stretching.
        if (landsInRun) {
            closedBottom = closedTop = true;
            stretch = false;
        }
    }
    CSyncScope scope(m_project, 0);
    CBatch batch(*this);
    SetNote(zone, kZoneRootKey, r + s);
    if (stretch) {
        // An edge closed on the side the zone moves away from stays put, so no gap opens there.
        // Zone 58..62 with root 60, closed at the bottom and moved by +2, becomes 58..64 with root
        // 62.
        if (!(closedBottom && s > 0))
            SetNote(zone, kZoneBtmNote, b + s);
        if (!(closedTop && s < 0))
            SetNote(zone, kZoneTopNote, t + s);
    } else {
        SetNote(zone, kZoneTopNote, t + s);
        SetNote(zone, kZoneBtmNote, b + s);
        CZone *newLower, *newUpper;
        // The neighbours are looked up again around the new root, since after a jump they differ
        // from the old ones.
        FindNeighbours(r + s, newLower, newUpper);
        if (closedBottom)
            Join(newLower, &zone);
        if (closedTop)
            Join(&zone, newUpper);
    }
    // Only a jump leaves a hole between the old neighbours. If both edges count as closed, those
    // two are joined; if just one does, that neighbour takes over the range, so an upper
    // neighbour's bottom drops to 58 when 58..62 leaves.
    if (jumps && !keepOrigin) {
        if (closedTop && closedBottom)
            Join(lower, upper);
        else if (closedTop && upper)
            SetNote(*upper, kZoneBtmNote, b);
        else if (closedBottom && lower)
            SetNote(*lower, kZoneTopNote, t);
    }
}

void CZoneKeyRange::MoveZoneRoot(CZone& zone, int a, bool keepOrigin, bool stretch)
{
    CSyncScope scope(m_project, 0);
    const int r = Root(zone);
    // A key inside the zone's range moves the root alone and leaves both edges as they are.
    if (Btm(zone) <= a && a <= Top(zone)) {
        SetNote(zone, kZoneRootKey, a);
    } else {
        const int lo = std::min(r, a), hi = std::max(r, a);
        for (auto it = m_project.GetZoneBegin(); it != m_project.GetZoneEnd(); ++it) {
            CZone& other = **it;
            // An enabled zone with its root strictly between the old and new keys makes this a
            // jump, which TransposeZone handles and records itself. Returning at once also ends
            // the walk over a list that the move re-sorts.
            if (&other != &zone && Enabled(other) && Root(other) > lo && Root(other) < hi) {
                TransposeZone(zone, a, keepOrigin, stretch);
                return;
            }
        }
        SetNote(zone, kZoneRootKey, a);
        // With no root in between, the zone just grows to the new key: 58..62 moved from root 60
        // to 65 becomes 58..65.
        SetNote(zone, a < r ? kZoneBtmNote : kZoneTopNote, a);
    }
    m_project.UpdateZones();
    RecordMoved(zone);
}

// The recording zone (root 126) never moves and never blocks a transposition.
bool CZoneKeyRange::CanTranspose(int semitones) const
{
    const CZone* highest = nullptr;
    const CZone* lowest = nullptr;
    for (auto it = m_project.GetZoneBegin(); it != m_project.GetZoneEnd(); ++it) {
        const CZone& zone = **it;
        if (Root(zone) == kRecordingKey)
            continue;
        if (!highest || Root(zone) > Root(*highest))
            highest = &zone;
        if (!lowest || Root(zone) < Root(*lowest))
            lowest = &zone;
    }
    // Only the outermost root in the direction of travel needs testing. With HighKey() at 108, a
    // highest root of 100 allows +8 and refuses +9. A project with no zones to test passes.
    if (semitones > 0 && highest && Root(*highest) + semitones > HighKey())
        return false;
    if (semitones < 0 && lowest && Root(*lowest) + semitones < LowKey())
        return false;
    return true;
}

// A fromKey of -1 selects every zone but the recording one. Otherwise the key splits the keyboard:
// from 60, a move up takes roots 60 and above, a move down takes 59 and below.
bool CZoneKeyRange::IsInTransposeSet(const CZone& zone, int semitones, int fromKey) const
{
    const int root = Root(zone);
    if (root == kRecordingKey)
        return false;
    if (fromKey == -1)
        return true;
    return semitones > 0 ? root >= fromKey : root < fromKey;
}

void CZoneKeyRange::TransposeZones(int semitones, int fromKey)
{
    // The range test covers zones outside the chosen set too, and a refusal leaves the project
    // unchanged.
    if (semitones == 0 || !CanTranspose(semitones))
        return;
    CSyncScope scope(m_project, 0);
    // Ids first: every move re-sorts the zone list. Upwards from the highest
    // zone, downwards from the lowest, so no zone lands on one still to move.
    std::vector<int> ids;
    for (auto it = m_project.GetZoneBegin(); it != m_project.GetZoneEnd(); ++it)
        if (IsInTransposeSet(**it, semitones, fromKey))
            ids.push_back((**it).GetId());
    // The list order serves upward moves as it is, and is reversed for downward ones: with roots
    // 62 and 60 moved by -2, 60 must leave before 62 arrives.
    if (semitones < 0)
        std::reverse(ids.begin(), ids.end());
    for (int id : ids)
        if (CZone* zone = m_project.GetZone(id))
            TransposeZone(*zone, Root(*zone) + semitones, false, false);
    m_project.UpdateZones();
}

}  // namespace Project
