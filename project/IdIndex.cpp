#include "project/IdIndex.h"

#include "project/MediaFile.h"
#include "project/Zone.h"

namespace Project {

void CIndexLink::Touch() const
{
    if (m_index)
        m_index->Invalidate();
}

void CIdIndex::Rebuild(const ZoneList& zones, const MediaList& media)
{
    m_zones.clear();
    m_strokes.clear();
    m_media.clear();
    size_t strokes = 0;
    for (const auto& zone : zones)
        strokes += zone->GetStrokes().size();
    m_zones.reserve(zones.size());
    m_strokes.reserve(strokes);
    m_media.reserve(media.size());
    bool repeats = false;
    for (const auto& zone : zones) {
        zone->LinkIndex(this);
        repeats |= !m_zones.emplace(zone->GetId(), zone.get()).second;
        for (const auto& stroke : zone->GetStrokes()) {
            stroke->LinkIndex(this);
            repeats |= !m_strokes.emplace(stroke->GetId(), SStrokeEntry{zone.get(), stroke.get()}).second;
        }
    }
    for (const auto& file : media) {
        file->LinkIndex(this);
        repeats |= !m_media.emplace(file->GetId(), file.get()).second;
    }
    m_repeats = repeats;
    m_valid = true;
}

CZone* CIdIndex::FindZone(int32_t zoneId) const
{
    auto it = m_zones.find(zoneId);
    return it == m_zones.end() ? nullptr : it->second;
}

CStroke* CIdIndex::FindStroke(int32_t strokeId) const
{
    auto it = m_strokes.find(strokeId);
    return it == m_strokes.end() ? nullptr : it->second.m_stroke;
}

CZone* CIdIndex::FindStrokeZone(int32_t strokeId) const
{
    auto it = m_strokes.find(strokeId);
    return it == m_strokes.end() ? nullptr : it->second.m_zone;
}

CMediaFile* CIdIndex::FindMediaFile(int32_t mediaId) const
{
    auto it = m_media.find(mediaId);
    return it == m_media.end() ? nullptr : it->second;
}

bool CIdIndex::Matches(const ZoneList& zones, const MediaList& media) const
{
    if (!m_valid)
        return true;
    std::unordered_map<int32_t, CZone*> zoneIds;
    std::unordered_map<int32_t, SStrokeEntry> strokeIds;
    std::unordered_map<int32_t, CMediaFile*> mediaIds;
    for (const auto& zone : zones) {
        zoneIds.emplace(zone->GetId(), zone.get());
        for (const auto& stroke : zone->GetStrokes())
            strokeIds.emplace(stroke->GetId(), SStrokeEntry{zone.get(), stroke.get()});
    }
    for (const auto& file : media)
        mediaIds.emplace(file->GetId(), file.get());
    if (zoneIds != m_zones || mediaIds != m_media || strokeIds.size() != m_strokes.size())
        return false;
    for (const auto& [id, entry] : strokeIds) {
        auto it = m_strokes.find(id);
        if (it == m_strokes.end() || it->second.m_zone != entry.m_zone || it->second.m_stroke != entry.m_stroke)
            return false;
    }
    return true;
}

}  // namespace Project
