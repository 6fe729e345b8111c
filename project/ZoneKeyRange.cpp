/*
 * Keeps the bottom and top notes of zones in step with their root keys and with the zones beside
 * them. A typical edge edit finds the neighbours by root key, proposes a note, clamps it, stores
 * it through the project and pushes back a facing edge it would overlap. Update then runs a
 * derivation over the enabled zones that repairs what still breaks the limits. Batches hold that
 * derivation back until several edges are in place, and a remembered change stamp lets it be
 * skipped when nothing has changed. Edge drags take a shorter path and write straight to the
 * project.
 */
#include "project/ZoneKeyRange.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "project/EditLimits.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "project/ZoneKeys.h"

namespace Project {

namespace {

using ZoneKeys::Btm;
using ZoneKeys::Enabled;
using ZoneKeys::Root;
using ZoneKeys::Top;

// Clears a flag when the scope ends, however it is left.
class CFlagGuard {
public:
    // The earlier value of the flag is not saved, so a nested guard on the same flag would clear
    // it too soon; Update avoids that by testing m_busy first.
    explicit CFlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~CFlagGuard() { m_flag = false; }

private:
    bool& m_flag;
};

}  // namespace

// The lower limit is tested before the root. With root 60 and a lower neighbour at root 48 the
// limit is 49, so 40 becomes 49, 55 stays and 70 becomes 60.
int ClampBottom(const CZone& zone, const CZone* lower, int value)
{
    const int limit = lower ? Root(*lower) + 1 : LowKey();
    if (value < limit)
        return limit;
    return std::min(value, Root(zone));
}

// The keyboard's highest key caps the top note also when the upper neighbour
// is the recording zone above the keyboard.
int ClampTop(const CZone& zone, const CZone* upper, int value)
{
    const int root = Root(zone);
    int limit = root + MaxZoneSpan();
    if (upper)
        limit = std::min(limit, Root(*upper) - 1);
    limit = std::min(limit, HighKey());
    // With root 60, an upper neighbour at root 72 and a span of 24, the limit is 71 if the
    // keyboard reaches that far: 90 becomes 71 and 50 becomes 60.
    if (value < root)
        return root;
    return std::min(value, limit);
}

CZoneKeyRange::CZoneKeyRange(CProject& project) : m_project(project) {}

// The recording zone lies above the keyboard and takes no part in key ranges, so it
// is nobody's neighbour: no edge is clamped by it and no push reaches it.
void CZoneKeyRange::FindNeighbours(int key, CZone*& lower, CZone*& upper) const
{
    lower = upper = nullptr;
    // The walk relies on the list running from the highest root to the lowest. Upper is
    // overwritten until the nearest root above the key is left, and the first root below ends the
    // search. For roots 72, 60, 48 and key 60 the result is 72 and 48; a zone whose root equals
    // the key is neither.
    for (auto it = m_project.GetZoneBegin(); it != m_project.GetZoneEnd(); ++it) {
        CZone& zone = **it;
        if (!Enabled(zone) || Root(zone) == kRecordingKey)
            continue;
        const int root = Root(zone);
        if (root > key) {
            upper = &zone;
        } else if (root < key) {
            lower = &zone;
            break;
        }
    }
}

bool CZoneKeyRange::IsEdgeClosed(int rootKey, int side) const
{
    CZone* zone = m_project.GetZoneByRootKey(rootKey);
    if (!zone)
        return false;
    CZone *lower, *upper;
    FindNeighbours(rootKey, lower, upper);
    // Closed means that no key lies between the facing edges: a top of 65 against a bottom of 66
    // counts, 65 against 67 does not. The end of the keyboard closes an edge as well.
    if (side == kTop)
        return (upper && Btm(*upper) == Top(*zone) + 1) || Top(*zone) == HighKey();
    return (lower && Top(*lower) == Btm(*zone) - 1) || Btm(*zone) == LowKey();
}

bool CZoneKeyRange::IsGapClosed(int key) const
{
    CZone *lower, *upper;
    FindNeighbours(key, lower, upper);
    // The lower neighbour answers for the gap when there is one; the upper one is asked only when
    // no zone lies below the key.
    if (lower)
        return IsEdgeClosed(Root(*lower), kTop);
    if (upper)
        return IsEdgeClosed(Root(*upper), kBottom);
    return false;
}

bool CZoneKeyRange::IsKeyRangeParam(int paramId)
{
    return paramId == kZoneRootKey || paramId == kZoneTopNote || paramId == kZoneBtmNote;
}

int CZoneKeyRange::ComputeBottom(CZone* lower, CZone& zone, EZoneJoin join) const
{
    int candidate;
    const int root = Root(zone);
    if (!lower) {
        candidate = LowKey();
    } else if (join == EZoneJoin::kJoin && Btm(zone) != 0) {
        candidate = Top(*lower) + 1;
    } else {
        // The zone takes the free keys down to the lower neighbour's top, but at least half the
        // distance between the roots. With roots 48 and 60, half is 6: a lower top of 50 gives 51,
        // while a lower top of 58 leaves only 59, so the result is 54. The overlap this creates is
        // resolved by SetZoneKeyParam, which pushes the neighbour.
        const int half = static_cast<int>((root - Root(*lower)) * 0.5);
        candidate = std::min(Top(*lower) + 1, root);
        if (half > root - candidate)
            candidate = root - half;
    }
    return ClampBottom(zone, lower, candidate);
}

int CZoneKeyRange::ComputeTop(CZone& zone, CZone* upper, EZoneJoin join) const
{
    int candidate;
    const int root = Root(zone);
    if (!upper) {
        candidate = root + MaxZoneSpan();
    } else if (join == EZoneJoin::kJoin && Top(zone) != 0) {
        candidate = Btm(*upper) - 1;
    } else {
        // Mirror of the halfway rule in ComputeBottom. With roots 60 and 72, an upper bottom of 70
        // gives 69, while an upper bottom of 62 leaves only 61, so half the distance wins and
        // gives 66.
        const int half = static_cast<int>((Root(*upper) - root) * 0.5);
        candidate = std::min(Btm(*upper) - 1, root + MaxZoneSpan());
        if (half > candidate - root)
            candidate = root + half;
    }
    return ClampTop(zone, upper, candidate);
}

void CZoneKeyRange::ComputeRange(CZone* lower, CZone& zone, CZone* upper, EZoneJoin join, int& bottom, int& top) const
{
    bottom = ComputeBottom(lower, zone, join);
    top = ComputeTop(zone, upper, join);
}

// Adds no clamp, neighbour push or Update of its own; callers bring a value that is ready to
// store.
void CZoneKeyRange::SetNote(CZone& zone, int paramId, int value)
{
    m_project.SetZoneParamValue(zone, paramId, CParamValue::Int(value));
}

void CZoneKeyRange::SetZoneKeyParam(CZone& zone, int paramId, double value)
{
    // NaN has to be stopped here: converting it to int is undefined, and it would also slip
    // through the range test on the root, since comparisons with NaN are false.
    if (std::isnan(value) || !IsKeyRangeParam(paramId))
        return;
    CSyncScope scope(m_project, 0);
    if (paramId == kZoneRootKey) {
        // A root the row rejects, or the same root, moves nothing: shifting the range
        // without the root would leave the zone inconsistent.
        const CParamDesc& row = zone.GetParams().GetDesc(kZoneRootKey);
        const int root = static_cast<int>(value);
        if (value < row.m_lower.GetNumber() || value > row.m_upper.GetNumber() || root == Root(zone))
            return;
        if (CZone* found = m_project.GetZone(zone.GetId()))
            TransposeZone(*found, root, false, false);
        return;
    }
    const int root = Root(zone);
    // The recording zone's notes are stored as given, without clamps or a push, because it has no
    // place among the keyboard's neighbours.
    if (root == kRecordingKey) {
        SetNote(zone, paramId, static_cast<int>(value));
        return;
    }
    CZone *lower, *upper;
    FindNeighbours(root, lower, upper);
    const int v = static_cast<int>(value);
    if (paramId == kZoneTopNote) {
        SetNote(zone, paramId, ClampTop(zone, upper, v));
        // Pushes the neighbour just clear of the new top: a top of 68 against an upper bottom of
        // 66 moves that bottom to 69. ClampTop has kept the top below the neighbour's root, so the
        // pushed bottom cannot pass that root.
        if (upper && Top(zone) >= Btm(*upper))
            SetNote(*upper, kZoneBtmNote, Top(zone) + 1);
    } else {
        SetNote(zone, paramId, ClampBottom(zone, lower, v));
        if (lower && Top(*lower) >= Btm(zone))
            SetNote(*lower, kZoneTopNote, Btm(zone) - 1);
    }
    Update();
}

void CZoneKeyRange::Refit(CZone* lower, CZone& zone, CZone* upper, EZoneJoin join)
{
    CSyncScope scope(m_project, 0);
    const int bottom = ComputeBottom(lower, zone, join);
    const int top = ComputeTop(zone, upper, join);
    // Declared after the scope so that it is destroyed first: the update that ends the batch still
    // runs inside the change scope. Until then the derivation does not see a range with only one
    // edge refitted.
    CBatch batch(*this);
    SetZoneKeyParam(zone, kZoneBtmNote, bottom);
    SetZoneKeyParam(zone, kZoneTopNote, top);
}

void CZoneKeyRange::FitZone(CZone& zone, EZoneJoin join)
{
    // Without this test the highest keyboard zone would be found as the recording zone's lower
    // neighbour, and its edge would be pushed.
    if (Root(zone) == kRecordingKey)
        return;
    CZone *lower, *upper;
    FindNeighbours(Root(zone), lower, upper);
    Refit(lower, zone, upper, join);
}

void CZoneKeyRange::JoinBelow(CZone& zone)
{
    CZone *lower, *upper;
    FindNeighbours(Root(zone), lower, upper);
    Join(lower, &zone);
}

void CZoneKeyRange::JoinAbove(CZone& zone)
{
    CZone *lower, *upper;
    FindNeighbours(Root(zone), lower, upper);
    Join(&zone, upper);
}

void CZoneKeyRange::Join(CZone* lower, CZone* upper)
{
    // Zones with another enabled root strictly between them are not adjacent, so nothing is
    // joined. A null side means there is no neighbour there, and the remaining zone's edge is
    // fitted towards the end of the keyboard.
    if (lower && upper) {
        const int lo = Root(*lower), hi = Root(*upper);
        for (auto it = m_project.GetZoneBegin(); it != m_project.GetZoneEnd(); ++it)
            if (Enabled(**it) && Root(**it) > lo && Root(**it) < hi)
                return;
    }
    CSyncScope scope(m_project, 0);
    // The order matters, as the second proposal reads the edge stored by the first. For roots 48
    // and 60 whose facing edges sit on their roots, the lower top first goes to 59; the upper
    // bottom then takes its half, 54, and pushes the lower top back to 53.
    if (lower)
        SetZoneKeyParam(*lower, kZoneTopNote, ComputeTop(*lower, upper, EZoneJoin::kFit));
    if (upper)
        SetZoneKeyParam(*upper, kZoneBtmNote, ComputeBottom(lower, *upper, EZoneJoin::kFit));
}

void CZoneKeyRange::DetachBelow(CZone& zone)
{
    Detach(zone, kBottom);
}

void CZoneKeyRange::DetachAbove(CZone& zone)
{
    Detach(zone, kTop);
}

// The zone's edge on that side and the facing edge of the neighbour there go back to
// their own root keys.
void CZoneKeyRange::Detach(CZone& zone, int side)
{
    CSyncScope scope(m_project, 0);
    CZone *lower, *upper;
    FindNeighbours(Root(zone), lower, upper);
    CBatch batch(*this);
    const bool below = side == kBottom;
    SetZoneKeyParam(zone, below ? kZoneBtmNote : kZoneTopNote, Root(zone));
    if (CZone* neighbour = below ? lower : upper)
        SetZoneKeyParam(*neighbour, below ? kZoneTopNote : kZoneBtmNote, Root(*neighbour));
}

void CZoneKeyRange::CloseGap(int rootKey)
{
    CZone* zone = m_project.GetZoneByRootKey(rootKey);
    if (!zone)
        return;
    CZone *lower, *upper;
    FindNeighbours(rootKey, lower, upper);
    // A difference of 1 means the edges touch; 2 or more leaves a free key between them, and a
    // neighbour that far off is left out of the closing.
    if (lower && Btm(*zone) - Top(*lower) >= 2)
        lower = nullptr;
    if (upper && Btm(*upper) - Top(*zone) >= 2)
        upper = nullptr;
    CSyncScope scope(m_project, 0);
    if (lower && upper) {
        SetZoneKeyParam(*lower, kZoneTopNote, ComputeTop(*lower, upper, EZoneJoin::kFit));
        SetZoneKeyParam(*upper, kZoneBtmNote, ComputeBottom(lower, *upper, EZoneJoin::kFit));
    } else if (lower) {
        SetZoneKeyParam(*lower, kZoneTopNote, Top(*zone));
    } else if (upper) {
        SetZoneKeyParam(*upper, kZoneBtmNote, Btm(*zone));
    }
}

// The recording zone is left out: it lies above the keyboard and keeps its range.
void CZoneKeyRange::RefitZones(int rootKey, int mode)
{
    std::vector<CZone*> zones;
    for (auto it = m_project.GetZoneBegin(); it != m_project.GetZoneEnd(); ++it)
        if (Enabled(**it) && Root(**it) != kRecordingKey)
            zones.push_back(&**it);
    // Neighbours are taken by position in this sorted copy. The edits below change only bottom and
    // top notes, never roots, so the order holds for the whole loop.
    std::stable_sort(zones.begin(), zones.end(), [](CZone* a, CZone* b) { return Root(*a) > Root(*b); });
    CSyncScope scope(m_project, 0);
    const int n = static_cast<int>(zones.size());
    for (int i = 0; i < n; ++i) {
        CZone& zone = *zones[i];
        // A rootKey of -1 selects every zone in the list.
        if (rootKey != -1 && Root(zone) != rootKey)
            continue;
        CZone* upper = i > 0 ? zones[i - 1] : nullptr;
        CZone* lower = i + 1 < n ? zones[i + 1] : nullptr;
        // In a mode other than 0, a zone with one neighbour keeps its own place and the neighbour
        // is drawn up to it. With a bottom of 55 on root 60 and a lower zone at root 48, the lower
        // top becomes 55 and the push in SetZoneKeyParam moves this bottom to 56.
        if ((upper && lower) || mode == 0)
            Refit(lower, zone, upper, EZoneJoin::kFit);
        else if (upper)
            SetZoneKeyParam(*upper, kZoneBtmNote, Top(zone));
        else if (lower)
            SetZoneKeyParam(*lower, kZoneTopNote, Btm(zone));
    }
}

void CZoneKeyRange::DragZoneEdge(CZone& zone, int paramId, double value, bool free)
{
    if (std::isnan(value))
        return;
    int v = static_cast<int>(value);
    if (paramId == kZoneTopNote)
        v = std::min(v, Root(zone) + MaxZoneSpan());
    if (!free) {
        CZone *lower, *upper;
        FindNeighbours(Root(zone), lower, upper);
        // Touching edges move together unless the drag is free: a top of 65 against a bottom of
        // 66, dragged to 68, gives 68 and 69.
        if (paramId == kZoneTopNote && upper && Btm(*upper) == Top(zone) + 1) {
            MoveSharedEdge(zone, kZoneTopNote, *upper, kZoneBtmNote, v - Top(zone));
            return;
        }
        if (paramId == kZoneBtmNote && lower && Top(*lower) == Btm(zone) - 1) {
            int delta = v - Btm(zone);
            // Dragging this bottom up also raises the lower zone's top, which must stay within its
            // own span. With a lower root of 40, a top of 62 and a span of 24, a delta of 5 is cut
            // to 2.
            if (delta > 0 && Top(*lower) + delta > Root(*lower) + MaxZoneSpan())
                delta = MaxZoneSpan() + Root(*lower) - Top(*lower);
            MoveSharedEdge(*lower, kZoneTopNote, zone, kZoneBtmNote, delta);
            return;
        }
    }
    m_project.SetZoneParam(zone, paramId, CParamValue::Int(v));
}

void CZoneKeyRange::MoveSharedEdge(CZone& a, int idA, CZone& b, int idB, int delta)
{
    if (delta == 0)
        return;
    CSyncScope scope(m_project, 0);
    const int newA = a.GetInt(idA) + delta;
    const int newB = b.GetInt(idB) + delta;
    // The edge that moves away goes first, so the ranges never overlap between the two stores.
    // Moving 64 and 65 up by 2 stores 67 for b and then 66 for a; the other order would briefly
    // give 66 against 65. This needs a to be the lower zone, with idA its top note.
    if (delta < 0) {
        m_project.SetZoneParam(a, idA, CParamValue::Int(newA));
        m_project.SetZoneParam(b, idB, CParamValue::Int(newB));
    } else {
        m_project.SetZoneParam(b, idB, CParamValue::Int(newB));
        m_project.SetZoneParam(a, idA, CParamValue::Int(newA));
    }
}

// The use count is tested before busy is set, and busy is cleared on every
// exit, so a batch never leaves the derivation switched off.
void CZoneKeyRange::Update()
{
    if (m_busy || m_useCount > 0)
        return;
    CFlagGuard busy(m_busy);
    Derive();
}

bool CZoneKeyRange::IsDerived() const
{
    // Changes made after the remembered pass carry a stamp at or above m_derivedBefore. The limits
    // are compared separately because they are not zone values and leave no stamp on a zone.
    if (m_derivedBefore == 0 || m_project.IsFullZoneUpdate() || m_project.GetZoneListStamp() >= m_derivedBefore ||
        m_derivedLimits[0] != LowKey() || m_derivedLimits[1] != HighKey() || m_derivedLimits[2] != MaxZoneSpan())
        return false;
    for (auto it = m_project.GetZoneBegin(); it != m_project.GetZoneEnd(); ++it)
        if ((**it).GetParams().GetChangeStamp() >= m_derivedBefore)
            return false;
    return true;
}

void CZoneKeyRange::Derive()
{
    if (IsDerived())
        return;
    // Forgotten before the work starts, so a pass that stores something leaves no old stamp
    // behind.
    m_derivedBefore = 0;
    // The notes are read once into a list and read again only where a note is stored.
    struct SNotes {
        CZone* zone;
        int root, top, btm;
        double topNumber, btmNumber;
    };
    const auto read = [](SNotes& z) {
        z.top = Top(*z.zone);
        z.btm = Btm(*z.zone);
        z.topNumber = z.zone->GetParam(kZoneTopNote).GetNumber();
        z.btmNumber = z.zone->GetParam(kZoneBtmNote).GetNumber();
    };
    std::vector<SNotes> zones;
    zones.reserve(static_cast<size_t>(m_project.GetZoneCount()));
    // Walking the list backwards gives ascending roots, so zones[i + 1] is the upper neighbour in
    // the second pass.
    for (auto it = m_project.GetZoneEnd(); it != m_project.GetZoneBegin();) {
        --it;
        if (Enabled(**it) && Root(**it) != kRecordingKey) {
            zones.push_back(SNotes{it->get(), Root(**it), 0, 0, 0, 0});
            read(zones.back());
        }
    }
    CSyncScope scope(m_project, 0);
    // Inside the scope above, storing a note equal to the one held changes nothing: skip it.
    bool stored = false;
    const auto setNote = [this, &stored, &read](SNotes& z, int paramId, int value) {
        // Compared as the held number, not the int read from it, so a note with a fraction counts
        // as different and is replaced by a whole one.
        if ((paramId == kZoneTopNote ? z.topNumber : z.btmNumber) != value) {
            SetNote(*z.zone, paramId, value);
            stored = true;
            read(z);
        }
    };
    const int lowKey = LowKey(), highKey = HighKey(), span = MaxZoneSpan();
    // First pass: each zone is limited by its own root alone. With root 90, a span of 24 and a
    // highest key of 96 the top may reach 96, not 114. A root below the lowest key lowers the
    // bottom limit to that root, so the bottom can still meet it.
    for (SNotes& z : zones) {
        const int root = z.root;
        const int topLimit = root + span < highKey ? root + span : highKey;
        const int btmLimit = root < lowKey ? root : lowKey;
        int top = z.top, btm = z.btm;
        if (top < root)
            top = root;
        else if (top > topLimit)
            top = topLimit;
        if (btm < btmLimit)
            btm = btmLimit;
        else if (btm > root)
            btm = root;
        setNote(z, kZoneTopNote, top);
        setNote(z, kZoneBtmNote, btm);
    }
    const size_t n = zones.size();
    // Second pass, from low to high: a top is cut below the next root, then the next bottom is
    // raised above that finished top. With roots 48 and 60, a top of 62 becomes 59 and a bottom of
    // 55 becomes 60, so the lower zone keeps the disputed keys. Gaps are left open.
    for (size_t i = 0; i < n; ++i) {
        SNotes& z = zones[i];
        if (i + 1 < n && z.top >= zones[i + 1].root)
            setNote(z, kZoneTopNote, zones[i + 1].root - 1);
        if (i > 0 && zones[i - 1].top >= z.btm)
            setNote(z, kZoneBtmNote, zones[i - 1].top + 1);
    }
    // A pass that stored a note may store again (a fix-up can undo a clamp): only a quiet
    // pass is remembered.
    if (!stored) {
        m_derivedBefore = CParamSet::NextChangeStamp();
        m_derivedLimits[0] = LowKey();
        m_derivedLimits[1] = HighKey();
        m_derivedLimits[2] = MaxZoneSpan();
    }
}

void CZoneKeyRange::EndBatch()
{
    // A surplus call is ignored, so the count cannot go negative and upset a later batch.
    if (m_useCount <= 0)
        return;
    // Only the outermost batch updates. The count is already 0 when Update tests it; otherwise
    // Update would return without deriving.
    if (--m_useCount == 0) {
        m_project.UpdateZones();
        Update();
    }
}

}  // namespace Project
