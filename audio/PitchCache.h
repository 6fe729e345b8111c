#pragma once
// The process-wide cache of stroke pitch estimates, keyed by the stroke's global id and the
// analysed range in source frames, so an estimate outlives the audio stroke objects.
// GetPitchCache answers the cache installed in the registry's slot (kivo/app/Services.h), or
// while none is, the process's own, made on first use. GUI thread only (no locking).

#include <cstdint>
#include <memory>
#include <vector>

namespace NAudio {

struct PitchCacheRecord {
    double m_frequency = 0.0;
    float m_confidence = 0.0f;
    int32_t m_rangeBegin = 0;
    int32_t m_rangeEnd = 0;
};

struct SPitchRange {
    int32_t m_begin = 0;
    int32_t m_end = 0;
};

class CPitchCache {
public:
    struct SEntry {
        int32_t m_strokeId = 0;
        // Sorted by m_rangeBegin, ascending.
        std::vector<std::unique_ptr<PitchCacheRecord>> m_records;
    };

    // The first record of the id whose range overlaps the query by at least half of both.
    bool Find(int32_t strokeId, SPitchRange range, PitchCacheRecord& found) const;
    // Adds a record unless a matching one exists.
    void Store(int32_t strokeId, const PitchCacheRecord& record);
    void Remove(int32_t strokeId);
    void Clear() { m_entries.clear(); }
    // Entries sorted by stroke id, at most one per id.
    const std::vector<SEntry>& GetEntries() const { return m_entries; }

private:
    std::vector<SEntry>::const_iterator LowerBound(int32_t strokeId) const;

    std::vector<SEntry> m_entries;
};

CPitchCache& GetPitchCache();
void ClearPitchCache();
void RemoveFromPitchCache(int strokeId);
bool FindInPitchCache(int strokeId, SPitchRange range, PitchCacheRecord& found);

}  // namespace NAudio
