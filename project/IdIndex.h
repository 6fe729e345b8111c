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
    // A zone and its strokes leave the lists: their ids answer none from now on. Where ids
    // repeat another object may answer instead, so the index goes stale.
    void OnZoneRemoved(const CZone& zone);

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
            m_live = 0;
        }
        // False (and nothing stored) when the id is there already: the first one stays.
        bool Insert(int32_t id, const V& value)
        {
            for (size_t i = Home(id);; i = (i + 1) & m_mask) {
                SSlot& slot = m_slots[i];
                if (slot.m_pos == kEmpty) {
                    slot = SSlot{id, static_cast<int32_t>(m_values.size())};
                    m_values.push_back(value);
                    ++m_live;
                    return true;
                }
                if (slot.m_id == id)
                    return false;
            }
        }
        // The id answers none from now on (ids are unique here); its slot keeps the probe
        // chains through it intact.
        void Erase(int32_t id)
        {
            if (SSlot* slot = const_cast<SSlot*>(FindSlot(id)); slot && slot->m_pos >= 0) {
                slot->m_pos = kErased;
                --m_live;
            }
        }
        const V* Find(int32_t id) const
        {
            const SSlot* slot = FindSlot(id);
            return slot && slot->m_pos >= 0 ? &m_values[static_cast<size_t>(slot->m_pos)] : nullptr;
        }
        size_t Size() const { return m_live; }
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
        static constexpr int32_t kEmpty = -1;
        static constexpr int32_t kErased = -2;
        struct SSlot {
            int32_t m_id = 0;
            int32_t m_pos = kEmpty;  // into m_values, or kEmpty, or kErased
        };
        // The slot holding id (erased or not), none when the id was never inserted.
        const SSlot* FindSlot(int32_t id) const
        {
            if (m_slots.empty())
                return nullptr;
            for (size_t i = Home(id);; i = (i + 1) & m_mask) {
                const SSlot& slot = m_slots[i];
                if (slot.m_pos == kEmpty)
                    return nullptr;
                if (slot.m_id == id)
                    return &slot;
            }
        }
        size_t Home(int32_t id) const
        {
            uint32_t h = static_cast<uint32_t>(id) * 2654435761u;
            h ^= h >> 15;
            return h & m_mask;
        }

        std::vector<SSlot> m_slots;
        std::vector<V> m_values;
        size_t m_mask = 0;
        size_t m_live = 0;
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
