// Difference of two projects as an ordered list of change items.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "project/EditLimits.h"
#include "project/Project.h"

namespace Project {

namespace {

// One item per parameter that differs between a and b; ids is a reused buffer.
template <class T, class Make>
void AddParamDiff(CSyncInfo& info, std::vector<int>& ids, const T& a, const T& b, Make make)
{
    // The buffer still holds the ids of the previous pair; without this they could become items of
    // the wrong object.
    ids.clear();
    a.Diff(b, ids);
    for (int id : ids)
        info.Add(make(id));
}

// Pairs the strokes of two zones: a's strokes in order with their partners (null when b has
// none), then b's strokes left over with a null partner. A copied stroke can share its id, so
// the n-th stroke with an id pairs with the n-th of the other zone with that id. Stops when
// visit answers true.
template <class Visit>
void PairStrokes(const CZone& a, const CZone& b, Visit visit)
{
    const CZone::StrokeList& la = a.GetStrokes();
    const CZone::StrokeList& lb = b.GetStrokes();
    // When both lists carry the same ids in the same order, pairing by place already matches the
    // n-th holder of an id with the n-th, and the nested search below is avoided.
    bool lined = la.size() == lb.size();
    for (size_t i = 0; lined && i < la.size(); ++i)
        lined = la[i]->GetId() == lb[i]->GetId();
    if (lined) {
        for (size_t i = 0; i < la.size(); ++i)
            if (visit(la[i].get(), lb[i].get()))
                return;
        return;
    }
    // Marks the strokes of b that already have a partner. With ids 5, 5, 7 in a and 5, 7, 5 in b,
    // the first 5 takes place 0, the second skips it and takes place 2, and 7 takes place 1.
    std::vector<bool> used(lb.size(), false);
    for (const auto& sa : la) {
        const CStroke* partner = nullptr;
        for (size_t j = 0; j < lb.size() && !partner; ++j)
            if (!used[j] && lb[j]->GetId() == sa->GetId()) {
                used[j] = true;
                partner = lb[j].get();
            }
        if (visit(sa.get(), partner))
            return;
    }
    // Whatever is still unmarked exists in b alone. This pass has to follow the whole of the
    // first, since a later stroke of a could still have claimed it.
    for (size_t j = 0; j < lb.size(); ++j)
        if (!used[j] && visit(nullptr, lb[j].get()))
            return;
}

// Strokes present on both sides give one item per differing parameter; a stroke without partner
// gives a single removed or added item. At least one of the two pointers is set in each visit, so
// the last branch can use sb.
void DiffStrokes(const CZone& a, const CZone& b, CSyncInfo& info)
{
    std::vector<int> ids;
    PairStrokes(a, b, [&](const CStroke* sa, const CStroke* sb) {
        if (sa && sb)
            AddParamDiff(info, ids, *sa, *sb, [&](int p) { return CSyncItem::Stroke(sa->GetId(), p); });
        else if (sa)
            info.Add(CSyncItem::Object(kSyncStroke, kSyncRemoved, sa->GetId()));
        else
            info.Add(CSyncItem::Object(kSyncStroke, kSyncAdded, sb->GetId()));
        // Keeps the pairing going, since the full list of differences is wanted here.
        return false;
    });
}

// A zone that exists on one side only is listed with each of its strokes, all with the same op and
// the zone's own item first.
void AddZoneWithStrokes(const CZone& zone, int op, CSyncInfo& info)
{
    info.Add(CSyncItem::Object(kSyncZone, op, zone.GetId()));
    for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd(); ++it)
        info.Add(CSyncItem::Object(kSyncStroke, op, (**it).GetId()));
}

// Level none, no items and the filters of a new change set.
void ResetSyncInfo(CSyncInfo& info)
{
    const CSyncInfo fresh;
    info = fresh;
    // Sets each kind's filter explicitly, so the result does not depend on what the assignment
    // above carries over.
    for (int kind = 0; kind < kSyncKindCount; ++kind)
        info.SetId(kind, fresh.GetFilter(kind));
}

// Id indexes keep the comparison linear in the size of the projects (an undo step
// compares whole projects after every edit).
template <class It>
auto IndexById(It begin, It end)
{
    // The index holds plain pointers into the list and owns nothing, so it is valid only while the
    // list keeps its objects. When an id repeats, emplace keeps the first holder.
    std::unordered_map<int, decltype(&**begin)> index;
    index.reserve(static_cast<size_t>(std::distance(begin, end)));
    for (auto it = begin; it != end; ++it)
        index.emplace((**it).GetId(), &**it);
    return index;
}

// A missing id gives a null pointer, which callers use directly as their test for an object that
// the other side lacks.
template <class Index>
auto Find(const Index& index, int id) -> typename Index::mapped_type
{
    auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

// True when both lists hold the same ids at the same places, each id once: pairing by
// place is then pairing by id, and neither side has an id the other lacks. Answers
// false (the caller pairs through an index) when that cannot be shown cheaply.
template <class It>
bool SameUniqueIds(It a, It aEnd, It b, It bEnd)
{
    const auto count = std::distance(a, aEnd);
    if (count != std::distance(b, bEnd))
        return false;
    // Two empty lists match, and leaving here means the first element can be read below.
    if (count == 0)
        return true;
    const It first = a;
    // Ids that strictly rise or strictly fall cannot repeat, so lists such as 9, 7, 4 are proved
    // unique in one pass and without extra memory.
    bool rising = true, falling = true;
    int low = (**a).GetId(), high = low, last = low;
    for (bool start = true; a != aEnd; ++a, ++b, start = false) {
        const int id = (**a).GetId();
        if (id != (**b).GetId())
            return false;
        // The first id has no predecessor; compared with itself it would clear both flags.
        if (!start) {
            rising = rising && id > last;
            falling = falling && id < last;
        }
        low = std::min(low, id);
        high = std::max(high, id);
        last = id;
    }
    if (rising || falling)
        return true;
    // Widened before the subtraction, because the distance between a very low and a very high int
    // does not fit in an int.
    const int64_t span = int64_t(high) - low + 1;
    // Limits the mark table to the size of the list: 100 ids allow a span of up to 4896. Wider
    // lists answer false even if their ids are unique, which costs the caller only the slower
    // path.
    if (span > 8 * int64_t(count) + 4096)
        return false;
    std::vector<uint8_t> seen(static_cast<size_t>(span), 0);
    for (a = first; a != aEnd; ++a) {
        // The lowest id maps to slot 0. Ids 3, 9, 5 have a span of 7 and use slots 0, 6 and 2; a
        // slot met twice means a repeated id.
        uint8_t& mark = seen[static_cast<size_t>(int64_t((**a).GetId()) - low)];
        if (mark)
            return false;
        mark = 1;
    }
    return true;
}

// Files on both sides are compared parameter by parameter, the others become removed or added
// items. The place in the list is not compared, so files with unique ids that were only reordered
// give no item.
void DiffMediaFiles(const CProject::MediaList& mine, const CProject::MediaList& theirs, CSyncInfo& info)
{
    if (SameUniqueIds(mine.begin(), mine.end(), theirs.begin(), theirs.end())) {
        std::vector<int> ids;
        for (auto a = mine.begin(), b = theirs.begin(); a != mine.end(); ++a, ++b) {
            const CMediaFile& ma = **a;
            AddParamDiff(info, ids, ma, **b, [&](int p) { return CSyncItem::Media(ma.GetId(), p); });
        }
        return;
    }
    const auto mineById = IndexById(mine.begin(), mine.end());
    const auto theirsById = IndexById(theirs.begin(), theirs.end());
    std::vector<int> ids;
    for (auto it = mine.begin(); it != mine.end(); ++it) {
        const CMediaFile& ma = **it;
        if (const CMediaFile* mb = Find(theirsById, ma.GetId())) {
            AddParamDiff(info, ids, ma, *mb, [&](int p) { return CSyncItem::Media(ma.GetId(), p); });
        } else {
            info.Add(CSyncItem::Object(kSyncMediaFile, kSyncRemoved, ma.GetId()));
        }
    }
    // Additions come last, in the order of theirs; the first pass saw only ids that mine holds.
    for (auto it = theirs.begin(); it != theirs.end(); ++it)
        if (!Find(mineById, (**it).GetId()))
            info.Add(CSyncItem::Object(kSyncMediaFile, kSyncAdded, (**it).GetId()));
}

// Works as DiffMediaFiles does, but each matched zone also has its strokes compared, so a zone's
// parameter items stand directly before the items of its strokes.
void DiffZones(const CProject::ZoneList& mine, const CProject::ZoneList& theirs, CSyncInfo& info)
{
    if (SameUniqueIds(mine.begin(), mine.end(), theirs.begin(), theirs.end())) {
        std::vector<int> ids;
        for (auto a = mine.begin(), b = theirs.begin(); a != mine.end(); ++a, ++b) {
            const CZone& za = **a;
            AddParamDiff(info, ids, za, **b, [&](int p) { return CSyncItem::Zone(za.GetId(), p); });
            DiffStrokes(za, **b, info);
        }
        return;
    }
    const auto mineById = IndexById(mine.begin(), mine.end());
    const auto theirsById = IndexById(theirs.begin(), theirs.end());
    std::vector<int> ids;
    for (auto it = mine.begin(); it != mine.end(); ++it) {
        const CZone& za = **it;
        if (const CZone* zb = Find(theirsById, za.GetId())) {
            AddParamDiff(info, ids, za, *zb, [&](int p) { return CSyncItem::Zone(za.GetId(), p); });
            DiffStrokes(za, *zb, info);
        } else {
            // There is no partner zone to compare strokes with, so they are all reported along
            // with the zone.
            AddZoneWithStrokes(za, kSyncRemoved, info);
        }
    }
    for (auto it = theirs.begin(); it != theirs.end(); ++it)
        if (!Find(mineById, (**it).GetId()))
            AddZoneWithStrokes(**it, kSyncAdded, info);
}

}  // namespace

// Items describe the way from this project to other: what only this one holds is removed, what
// only other holds is added. Earlier content of info is discarded, and the returned reference is
// the caller's own object.
CSyncInfo& CProject::Diff(const CProject& other, CSyncInfo& info) const
{
    ResetSyncInfo(info);
    std::vector<int> ids;
    AddParamDiff(info, ids, *m_focus, *other.m_focus, [](int p) { return CSyncItem::Focus(p); });
    AddParamDiff(info, ids, GetInstrument(), other.GetInstrument(), [](int p) { return CSyncItem::Instrument(p); });
    AddParamDiff(info, ids, GetPreset(), other.GetPreset(), [](int p) { return CSyncItem::Preset(p); });
    // Notes pair by place, and the walk ends with the shorter list. An item carries the key of
    // this project's note.
    auto na = NoteBegin(), nb = other.NoteBegin();
    for (; na != NoteEnd() && nb != other.NoteEnd(); ++na, ++nb) {
        const int key = (**na).GetKey();
        AddParamDiff(info, ids, **na, **nb, [key](int p) { return CSyncItem::Note(key, p); });
    }
    DiffMediaFiles(m_audioFiles, other.m_audioFiles, info);
    DiffZones(m_zones, other.m_zones, info);
    return info;
}

namespace {

// The yes-or-no counterpart of AddParamDiff: it fills the same kind of buffer but builds no items.
template <class T>
bool ParamsDiffer(const T& a, const T& b, std::vector<int>& ids)
{
    ids.clear();
    a.Diff(b, ids);
    return !ids.empty();
}

// Whether DiffStrokes would give any item.
bool StrokesDiffer(const CZone& a, const CZone& b, std::vector<int>& ids)
{
    bool differs = false;
    PairStrokes(a, b, [&](const CStroke* sa, const CStroke* sb) {
        // Returning the flag stops the pairing at the first difference, so a later equal pair
        // cannot overwrite it. Two zones without strokes are not visited and stay equal.
        differs = !sa || !sb || ParamsDiffer(*sa, *sb, ids);
        return differs;
    });
    return differs;
}

// Contents compare as Diff does; the record's plain values compare by value.
template <class T>
bool MemberDiffers(const T& a, const T& b, std::vector<int>&)
{
    // The buffer is unused, but taking it lets MembersDiffer call every overload in the same form.
    return a != b;
}

// Overload resolution prefers this function to the template above. The template would compare the
// two pointers, which differ between any two projects that own their instruments.
bool MemberDiffers(const std::unique_ptr<CInstrument>& a, const std::unique_ptr<CInstrument>& b, std::vector<int>& ids)
{
    if (ParamsDiffer(*a, *b, ids) || ParamsDiffer(a->GetPreset(), b->GetPreset(), ids))
        return true;
    for (auto na = a->NoteBegin(), nb = b->NoteBegin(); na != a->NoteEnd() && nb != b->NoteEnd(); ++na, ++nb)
        if (ParamsDiffer(**na, **nb, ids))
            return true;
    return false;
}

bool MemberDiffers(const std::unique_ptr<CFocus>& a, const std::unique_ptr<CFocus>& b, std::vector<int>& ids)
{
    return ParamsDiffer(*a, *b, ids);
}

bool MemberDiffers(const CProject::ZoneList& a, const CProject::ZoneList& b, std::vector<int>& ids)
{
    // With ids lined up the comparison can stop at the first difference; otherwise a full change
    // set is built just to see whether it is empty.
    if (SameUniqueIds(a.begin(), a.end(), b.begin(), b.end())) {
        for (auto za = a.begin(), zb = b.begin(); za != a.end(); ++za, ++zb)
            if (ParamsDiffer(**za, **zb, ids) || StrokesDiffer(**za, **zb, ids))
                return true;
        return false;
    }
    CSyncInfo info;
    DiffZones(a, b, info);
    return !info.IsEmpty();
}

bool MemberDiffers(const CProject::MediaList& a, const CProject::MediaList& b, std::vector<int>& ids)
{
    if (SameUniqueIds(a.begin(), a.end(), b.begin(), b.end())) {
        for (auto ma = a.begin(), mb = b.begin(); ma != a.end(); ++ma, ++mb)
            if (ParamsDiffer(**ma, **mb, ids))
                return true;
        return false;
    }
    CSyncInfo info;
    DiffMediaFiles(a, b, info);
    return !info.IsEmpty();
}

}  // namespace

// With record false only members of kind kContents count; with true each visited member does. The
// type of the member selects the MemberDiffers overload.
bool CProject::MembersDiffer(const CProject& other, bool record) const
{
    std::vector<int> ids;
    bool differs = false;
    VisitMembers([&](const char*, auto member, EMember kind, SStored) {
        // The visitor has no way to end the walk, so the flag makes the remaining members cost
        // nothing once a difference is found.
        if (!differs && (record || kind == EMember::kContents))
            differs = MemberDiffers(this->*member, other.*member, ids);
    });
    return differs;
}

// Ignores members outside kContents, so two projects can be equal here and still differ for the
// overload below.
bool CProject::DiffersFrom(const CProject& other) const
{
    return MembersDiffer(other, false);
}

bool CProject::MembersDiffer(const CProject& other) const
{
    return MembersDiffer(other, true);
}

}  // namespace Project
