#pragma once
// Lookups by id in a project document: zones, strokes (with their zone) and media files.
// The index is rebuilt from the document's lists at the first lookup after a change to what
// the lists hold, their order or an id; between such changes a lookup is one hash probe.
// Where an id repeats, the first object in list order wins, as a scan would find it.
// Rebuilding links every object to the index, so each later change marks it stale.
// GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

namespace Project {

class CMediaFile;
class CStroke;
class CZone;

class CIdIndex {
public:
    using ZoneList = std::vector<std::unique_ptr<CZone>>;
    using MediaList = std::vector<std::unique_ptr<CMediaFile>>;

    CIdIndex() = default;
    CIdIndex(const CIdIndex&) = delete;
    CIdIndex& operator=(const CIdIndex&) = delete;

    void Invalidate() { m_valid = false; }
    // A new order of the lists: only where an id repeats can it change an answer.
    void OnReorder()
    {
        if (m_repeats)
            m_valid = false;
    }
    bool IsValid() const { return m_valid; }
    void Rebuild(const ZoneList& zones, const MediaList& media);

    // Valid index only; none when the id is unknown.
    CZone* FindZone(int32_t zoneId) const;
    CStroke* FindStroke(int32_t strokeId) const;
    CZone* FindStrokeZone(int32_t strokeId) const;
    CMediaFile* FindMediaFile(int32_t mediaId) const;

    // True when the index is stale (nothing to compare) or answers exactly what a scan of
    // the lists finds, with no entry left over.
    bool Matches(const ZoneList& zones, const MediaList& media) const;

private:
    struct SStrokeEntry {
        CZone* m_zone = nullptr;
        CStroke* m_stroke = nullptr;
        bool operator==(const SStrokeEntry& other) const
        {
            return m_zone == other.m_zone && m_stroke == other.m_stroke;
        }
    };

    // Id to value: the values in insertion order, and an open-addressed block of (id,
    // position) pairs. A rebuild reuses both blocks instead of allocating a node per object,
    // the probe block is small, and a look-up is a short probe.
    template <typename V>
    class TIdTable {
    public:
        // Empties the table, with room for n ids.
        void Reset(size_t n)
        {
            size_t capacity = 16;
            while (capacity < 2 * n)
                capacity *= 2;
            m_slots.assign(capacity, SSlot{});
            m_mask = capacity - 1;
            m_values.clear();
            m_values.reserve(n);
        }
        // False (and nothing stored) when the id is there already: the first one stays.
        bool Insert(int32_t id, const V& value)
        {
            for (size_t i = Home(id);; i = (i + 1) & m_mask) {
                SSlot& slot = m_slots[i];
                if (slot.m_pos < 0) {
                    slot = SSlot{id, static_cast<int32_t>(m_values.size())};
                    m_values.push_back(value);
                    return true;
                }
                if (slot.m_id == id)
                    return false;
            }
        }
        const V* Find(int32_t id) const
        {
            if (m_slots.empty())
                return nullptr;
            for (size_t i = Home(id);; i = (i + 1) & m_mask) {
                const SSlot& slot = m_slots[i];
                if (slot.m_pos < 0)
                    return nullptr;
                if (slot.m_id == id)
                    return &m_values[static_cast<size_t>(slot.m_pos)];
            }
        }
        size_t Size() const { return m_values.size(); }
        // Same ids with equal values.
        bool operator==(const TIdTable& other) const
        {
            if (Size() != other.Size())
                return false;
            for (const SSlot& slot : m_slots) {
                if (slot.m_pos < 0)
                    continue;
                const V* found = other.Find(slot.m_id);
                if (!found || !(*found == m_values[static_cast<size_t>(slot.m_pos)]))
                    return false;
            }
            return true;
        }

    private:
        struct SSlot {
            int32_t m_id = 0;
            int32_t m_pos = -1;  // into m_values; -1 empty
        };
        size_t Home(int32_t id) const
        {
            uint32_t h = static_cast<uint32_t>(id) * 2654435761u;
            h ^= h >> 15;
            return h & m_mask;
        }

        std::vector<SSlot> m_slots;
        std::vector<V> m_values;
        size_t m_mask = 0;
    };

    // Indexes the lists; links each object to link when there is one.
    void Fill(const ZoneList& zones, const MediaList& media, CIdIndex* link);

    TIdTable<CZone*> m_zones;
    TIdTable<SStrokeEntry> m_strokes;
    TIdTable<CMediaFile*> m_media;
    bool m_valid = false;
    // Some id is held by two objects of one kind.
    bool m_repeats = false;
};

}  // namespace Project
