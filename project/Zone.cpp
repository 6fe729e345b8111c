/*
 * Owns a zone's strokes and derives two values for each from the strokes' strengths: a position
 * within the zone's strength range, and a top halfway towards the previous stroke of the same
 * type. Rebuild drives this: NeedsRebuild is the dry run, RebuildStrokes sorts, stores and
 * separates clashing values, and a second dry run decides whether the zone counts as settled.
 * NeedsRebuild and RebuildStrokes hold the same arithmetic and must change together. The settled
 * state rests on the change stamps of the strokes' parameters, so methods that change the list
 * itself drop it through Unsettle.
 */
#include "project/Zone.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "project/ParamTables.h"
#include "project/StrokeEdit.h"

namespace Project {

namespace {

constexpr int32_t kRelStrengthMax = 65535;

CParamValue RelValue(int64_t v)
{
    return CParamValue(EParamType::kInt16, static_cast<double>(v));
}

}  // namespace

CZone::CZone() : m_params(DefaultParamSet<GetZoneTable>()) {}

CZone::CZone(int32_t rootKey) : CZone()
{
    SetParam(kZoneRootKey, CParamValue::Int(rootKey));
}

// The strokes are cloned in list order, so the copy shares none with the source. m_indexLink is
// not copied and starts out default-constructed, so the copy is not tied to the source's index.
CZone::CZone(const CZone& other)
    : CModifiable(other), m_id(other.m_id), m_params(other.m_params), m_settledBefore(other.m_settledBefore),
      m_oneEnabledBefore(other.m_oneEnabledBefore), m_scannedAt(other.m_scannedAt),
      m_newestStamp(other.m_newestStamp)
{
    m_strokes.reserve(other.m_strokes.size());
    for (const auto& stroke : other.m_strokes) {
        m_strokes.push_back(std::make_unique<CStroke>(*stroke));
    }
}

CZone::~CZone() = default;

const char* CZone::GetParamName(int32_t id)
{
    static const CParamSet names(GetZoneTable());
    return names.IsKnown(id) ? names.GetDesc(id).m_name : "UNKNOWN stroke param";
}

int CZone::SetParam(int32_t id, const CParamValue& value)
{
    return SetValueMarked(*this, m_params, id, value);
}

int64_t CZone::GetModifyDate() const
{
    int64_t date = CModifiable::GetModifyDate();
    for (const auto& stroke : m_strokes) {
        date = std::max(date, stroke->GetModifyDate());
    }
    return date;
}

bool CZone::IsModified() const
{
    if (CModifiable::IsModified()) {
        return true;
    }
    for (const auto& stroke : m_strokes) {
        if (stroke->IsModified()) {
            return true;
        }
    }
    return false;
}

// Clearing must reach the strokes too: IsModified asks each of them, so a zone cleared alone could
// still answer true.
void CZone::SetModified(bool modified)
{
    const CStampOnce once;
    CModifiable::SetModified(modified);
    for (const auto& stroke : m_strokes) {
        stroke->SetModified(modified);
    }
}

int32_t CZone::GetEnabledStrokeCount() const
{
    int32_t n = 0;
    for (const auto& stroke : m_strokes) {
        n += stroke->GetParam(kStrokeIsEnabled).AsBool() ? 1 : 0;
    }
    return n;
}

CStroke* CZone::FindStroke(int32_t strokeId) const
{
    for (const auto& stroke : m_strokes) {
        if (stroke->GetId() == strokeId) {
            return stroke.get();
        }
    }
    return nullptr;
}

CStroke* CZone::AddStrokeCopy(const CStroke& stroke)
{
    m_strokes.push_back(std::make_unique<CStroke>(stroke));
    CStroke* copy = m_strokes.back().get();
    copy->SetModified(true);
    SetModified(true);
    m_indexLink.Touch();
    Unsettle();
    return copy;
}

// Strokes live behind unique_ptr, so a growing list moves only the pointers: CStroke pointers
// handed out earlier stay valid, while iterators may not.
CStroke* CZone::AddStroke(std::unique_ptr<CStroke> stroke)
{
    m_strokes.push_back(std::move(stroke));
    m_indexLink.Touch();
    Unsettle();
    return m_strokes.back().get();
}

bool CZone::RemoveStroke(int32_t strokeId)
{
    auto it = std::find_if(m_strokes.begin(), m_strokes.end(),
                           [strokeId](const auto& s) { return s->GetId() == strokeId; });
    if (it == m_strokes.end()) {
        return false;
    }
    m_strokes.erase(it);
    m_indexLink.Touch();
    Unsettle();
    return true;
}

void CZone::GetStrengthRange(int32_t& lowest, int32_t& highest) const
{
    lowest = 16777215;
    highest = -16777215;
    bool first = true;
    for (const auto& stroke : m_strokes) {
        int32_t s = stroke->GetInt(kStrokeStrength);
        lowest = first ? s : std::min(lowest, s);
        highest = first ? s : std::max(highest, s);
        first = false;
    }
}

// Maps a strength inside the range to 1..32767 and keeps 0 and 32768 for values below and above
// it. The product is taken in 64 bits before the division, so it cannot overflow. With a range of
// 10 to 30, strength 20 gives 1 + 10 * 32766 / 20 = 16384, and 30 gives 32767.
uint16_t CZone::StrengthToPosition(int32_t lowest, int32_t highest, int32_t strength)
{
    if (strength < lowest) {
        return 0;
    }
    if (strength > highest) {
        return 32768;
    }
    if (lowest == highest) {
        return 1;
    }
    int64_t span = static_cast<int64_t>(highest) - lowest;
    return static_cast<uint16_t>(1 + (static_cast<int64_t>(strength) - lowest) * 32766 / span);
}

bool CZone::CompareRootKey(const CZone* a, const CZone* b)
{
    return a->GetParam(kZoneRootKey).GetNumber() > b->GetParam(kZoneRootKey).GetNumber();
}

namespace {

bool ByMediaAndStart(const std::unique_ptr<CStroke>& a, const std::unique_ptr<CStroke>& b)
{
    return CStroke::CompareMediaAndStart(a.get(), b.get());
}

// The midpoint between a stroke's own value and the previous one of its type, with the fraction
// cut: 16384 and 32767 give 16384 + 8191.5, stored as 24575. It lies below rel when the previous
// value is lower.
uint16_t TopOf(int64_t rel, int64_t last)
{
    return static_cast<uint16_t>(static_cast<int64_t>(rel + (last - rel) * 0.5));
}

}  // namespace

// Follows Rebuild step by step without storing anything; any step that would store a
// value, or a clash the uniqueness pass would resolve, answers true.
bool CZone::NeedsRebuild() const
{
    if (!std::is_sorted(m_strokes.begin(), m_strokes.end(), ByMediaAndStart))
        return true;
    int32_t lowest, highest;
    GetStrengthRange(lowest, highest);
    int64_t last[3] = {32767, 32767, 32767};
    const size_t n = m_strokes.size();
    thread_local std::vector<std::pair<int32_t, int64_t>> seen;
    seen.clear();
    for (const auto& stroke : m_strokes) {
        const uint16_t p = StrengthToPosition(lowest, highest, stroke->GetInt(kStrokeStrength));
        if (stroke->GetNumber(kStrokeRelStrength) != p && !stroke->GetParam(kStrokeRelStrengthEdited).AsBool())
            return true;
        const int32_t t = std::clamp(stroke->GetInt(kStrokeStrokeType), 0, 2);
        // The stored value is the one a rebuild would use here: either it equals p already, or the
        // edited flag protects it.
        const int64_t rel = stroke->GetInt(kStrokeRelStrength);
        if (stroke->GetNumber(kStrokeRelStrengthTop) != TopOf(rel, last[t]) &&
            !stroke->GetParam(kStrokeRelStrengthTopEdited).AsBool())
            return true;
        last[t] = rel;
        seen.emplace_back(stroke->GetId(), rel);
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (seen[i].second == seen[j].second && seen[i].first != seen[j].first)
                return true;
    return false;
}

// If 50 was the next stamp when the zone was noted, strokes stamped up to 49 leave the note valid,
// and a later stroke change takes 50 or more and ends it. Zero means nothing was noted.
bool CZone::UnchangedBefore(uint64_t stamp) const
{
    if (stamp == 0)
        return false;
    const uint64_t now = CParamSet::NextChangeStamp();
    if (m_scannedAt != now) {
        uint64_t newest = 0;
        for (const auto& stroke : m_strokes)
            newest = std::max(newest, stroke->GetParams().GetChangeStamp());
        m_newestStamp = newest;
        m_scannedAt = now;
    }
    return m_newestStamp < stamp;
}

bool CZone::IsSettled() const { return UnchangedBefore(m_settledBefore); }

bool CZone::HasOneEnabledStrokeAtMost() const { return UnchangedBefore(m_oneEnabledBefore); }

void CZone::NoteEnabledStrokes()
{
    // The stamp covers a stroke's whole parameter set, so a change to another parameter ends this
    // note as well, not only one to the enabled flag.
    m_oneEnabledBefore = GetEnabledStrokeCount() <= 1 ? CParamSet::NextChangeStamp() : 0;
}

// A zone left alone since it was last found at rest is passed over: the pass would store
// nothing. After a pass the zone is at rest only when a second pass would store nothing too
// (clashes among edited strengths can move values again).
void CZone::Rebuild(bool full)
{
    if (full) {
        RebuildStrokes();
        // The stamp is read after the pass because the pass's own stores take stamps; one read
        // earlier would make the zone look changed at once.
        m_settledBefore = NeedsRebuild() ? 0 : CParamSet::NextChangeStamp();
        return;
    }
    if (IsSettled())
        return;
    if (NeedsRebuild()) {
        RebuildStrokes();
        if (NeedsRebuild()) {
            Unsettle();
            return;
        }
    }
    m_settledBefore = CParamSet::NextChangeStamp();
}

void CZone::RebuildStrokes()
{
    // Mostly in order already: the check is one pass and spares the sort's buffer.
    if (!std::is_sorted(m_strokes.begin(), m_strokes.end(), ByMediaAndStart)) {
        // The order must be final before the tops are derived, since each top depends on the
        // stroke before it. Strokes that compare equal keep their places.
        std::stable_sort(m_strokes.begin(), m_strokes.end(), ByMediaAndStart);
        // Where stroke ids repeat, the first in list order is the one the index answers.
        m_indexLink.Touch();
    }
    int32_t lowest, highest;
    GetStrengthRange(lowest, highest);
    // One running value per stroke type, each starting at 32767. Unedited strengths 30, 20, 10 of
    // one type in list order get positions 32767, 16384, 1 and tops 32767, 24575, 8192.
    int64_t last[3] = {32767, 32767, 32767};
    for (const auto& stroke : m_strokes) {
        CStrokeEdit edit(*stroke);
        uint16_t p = StrengthToPosition(lowest, highest, stroke->GetInt(kStrokeStrength));
        if (stroke->GetNumber(kStrokeRelStrength) != p && !stroke->GetParam(kStrokeRelStrengthEdited).AsBool()) {
            edit.SetParam(kStrokeRelStrength, RelValue(p));
        }
        int32_t t = std::clamp(stroke->GetInt(kStrokeStrokeType), 0, 2);
        // Read back rather than taken from p: an edited stroke keeps its own value, and its top
        // and the next stroke's top are derived from that.
        int64_t rel = stroke->GetInt(kStrokeRelStrength);
        const uint16_t top = TopOf(rel, last[t]);
        if (stroke->GetNumber(kStrokeRelStrengthTop) != top &&
            !stroke->GetParam(kStrokeRelStrengthTopEdited).AsBool()) {
            edit.SetParam(kStrokeRelStrengthTop, RelValue(top));
        }
        last[t] = rel;
    }
    MakeRelativeStrengthsUnique();
}

// Raises each duplicate by one until it is unique. A value at the row's top cannot be
// raised; it takes the highest value that no other stroke holds instead. The ids and values
// are read once and kept current, so the clash test does no parameter look-ups.
void CZone::MakeRelativeStrengthsUnique()
{
    const size_t n = m_strokes.size();
    std::vector<int32_t> ids(n);
    std::vector<int64_t> rel(n);
    for (size_t i = 0; i < n; ++i) {
        ids[i] = m_strokes[i]->GetId();
        rel[i] = m_strokes[i]->GetInt(kStrokeRelStrength);
    }
    for (size_t i = 0; i < n; ++i) {
        CStroke& r = *m_strokes[i];
        // Strokes may share an id: the test compares ids, as the rows do, not positions.
        auto clash = [&](int64_t value) {
            for (size_t j = 0; j < n; ++j) {
                if (ids[j] != ids[i] && rel[j] == value) {
                    return true;
                }
            }
            return false;
        };
        {
            CStrokeEdit edit(r);
            // Each raise is tested again, since the next number may be taken too. Values 5, 5, 6
            // under three different ids end as 7, 5, 6: the first stroke passes over 6, and the
            // others then no longer clash.
            while (clash(rel[i])) {
                const int64_t value = rel[i];
                if (value < kRelStrengthMax) {
                    edit.SetParam(kStrokeRelStrength, RelValue(value + 1));
                    rel[i] = r.GetInt(kStrokeRelStrength);
                    continue;
                }
                // Searches down from the ceiling. With no free value the stroke keeps what it has.
                int64_t free = kRelStrengthMax;
                while (free >= 0 && clash(free)) {
                    --free;
                }
                if (free >= 0) {
                    edit.SetParam(kStrokeRelStrength, RelValue(free));
                }
                break;
            }
        }
        // Needed after the search branch, which stores a value and leaves the loop without
        // refreshing the array that later strokes are tested against.
        rel[i] = r.GetInt(kStrokeRelStrength);
    }
}

}  // namespace Project
