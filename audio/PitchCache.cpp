/*
 * Keeps pitch estimates per stroke, so that a query over nearly the same source range reuses an
 * earlier result. Entries are sorted by stroke id and each entry's records by range start; the
 * binary searches depend on both orders, and Store keeps them. EstimateStrokePitchCached asks here
 * first and stores only confident results. Nothing here locks, so callers must stay on one thread.
 */
#include "audio/PitchCache.h"

#include <algorithm>

#include "kivo/app/Services.h"

namespace NAudio {

namespace {

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return std::max(lo, std::min(v, hi));
}

// The record [a, b] serves the query [qa, qb] when they overlap by at least half of each.
bool Matches(const PitchCacheRecord& r, SPitchRange q)
{
    const int64_t a = r.m_rangeBegin, b = r.m_rangeEnd;
    if (!(b >= q.m_begin && a < q.m_end))
        return false;
    // Clamping both query ends into the record gives the shared length. Record [0, 100] with query
    // [50, 150] shares 50 and matches; with [60, 160] it shares 40, under half of 100, and fails.
    const int64_t overlap = int64_t(Clamp(q.m_end, r.m_rangeBegin, r.m_rangeEnd)) -
                            Clamp(q.m_begin, r.m_rangeBegin, r.m_rangeEnd);
    return overlap >= (int64_t(q.m_end) - q.m_begin) / 2 && overlap >= (b - a) / 2;
}

}  // namespace

std::vector<CPitchCache::SEntry>::const_iterator CPitchCache::LowerBound(int32_t strokeId) const
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), strokeId,
                            [](const SEntry& e, int32_t id) { return e.m_strokeId < id; });
}

bool CPitchCache::Find(int32_t strokeId, SPitchRange range, PitchCacheRecord& found) const
{
    const auto entry = LowerBound(strokeId);
    if (entry == m_entries.end() || entry->m_strokeId != strokeId)
        return false;
    const auto& list = entry->m_records;
    // The lower bound only picks where the scan begins: a match also depends on the range ends, so
    // records on both sides are tried and the first match wins, not the closest.
    const auto from = std::lower_bound(list.begin(), list.end(), range.m_begin,
                                       [](const auto& r, int32_t begin) { return r->m_rangeBegin < begin; });
    // The records from the lower bound on, then those before it.
    for (auto it = from; it != list.end(); ++it)
        if (Matches(**it, range)) {
            found = **it;
            return true;
        }
    for (auto it = list.begin(); it != from; ++it)
        if (Matches(**it, range)) {
            found = **it;
            return true;
        }
    return false;
}

void CPitchCache::Store(int32_t strokeId, const PitchCacheRecord& record)
{
    // A record that already serves this range stays, and the new estimate is dropped.
    PitchCacheRecord existing;
    if (Find(strokeId, {record.m_rangeBegin, record.m_rangeEnd}, existing))
        return;
    auto entry = std::lower_bound(m_entries.begin(), m_entries.end(), strokeId,
                                  [](const SEntry& e, int32_t id) { return e.m_strokeId < id; });
    if (entry == m_entries.end() || entry->m_strokeId != strokeId) {
        SEntry fresh;
        fresh.m_strokeId = strokeId;
        // Inserting at the lower bound keeps the ids sorted; the iterator is reassigned because
        // insertion invalidates the old one.
        entry = m_entries.insert(entry, std::move(fresh));
    }
    auto& list = entry->m_records;
    list.push_back(std::make_unique<PitchCacheRecord>(record));
    // Restores the start order Find searches by; records with equal starts stay in insertion
    // order.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& x, const auto& y) { return x->m_rangeBegin < y->m_rangeBegin; });
}

void CPitchCache::Remove(int32_t strokeId)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [strokeId](const SEntry& e) { return e.m_strokeId == strokeId; });
    if (it != m_entries.end())
        m_entries.erase(it);
}

CPitchCache& GetPitchCache()
{
    // Static, so records stored in this fallback outlast the call.
    static CPitchCache standIn;
    return Kivo::TService<CPitchCache>::GetOr(standIn);
}

void ClearPitchCache()
{
    GetPitchCache().Clear();
}

void RemoveFromPitchCache(int strokeId)
{
    GetPitchCache().Remove(strokeId);
}

bool FindInPitchCache(int strokeId, SPitchRange range, PitchCacheRecord& found)
{
    return GetPitchCache().Find(strokeId, range, found);
}

}  // namespace NAudio
