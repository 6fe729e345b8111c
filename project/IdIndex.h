#pragma once
// Lookups by id in a project document: zones, strokes (with their zone) and media files.
// The index is rebuilt from the document's lists at the first lookup after a change to what
// the lists hold, their order or an id; between such changes a lookup is one hash probe.
// Where an id repeats, the first object in list order wins, as a scan would find it.
// Rebuilding links every object to the index, so each later change marks it stale.
// GUI thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>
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
        CZone* m_zone;
        CStroke* m_stroke;
    };

    std::unordered_map<int32_t, CZone*> m_zones;
    std::unordered_map<int32_t, SStrokeEntry> m_strokes;
    std::unordered_map<int32_t, CMediaFile*> m_media;
    bool m_valid = false;
    // Some id is held by two objects of one kind.
    bool m_repeats = false;
};

}  // namespace Project
