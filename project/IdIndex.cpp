/*
 * Fills the id tables from the project's zone and media lists and answers lookups from them. A
 * rebuild also hands each object a link back to the index, through which Touch later marks it
 * stale. Removing a zone patches the tables in place where that is exact.
 */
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
    Fill(zones, media, this);
}

void CIdIndex::Fill(const ZoneList& zones, const MediaList& media, CIdIndex* link)
{
    size_t strokes = 0;
    // Counted first because a table never grows after Reset, and a probe for an unknown id ends
    // only at an empty slot. 20 strokes get 64 slots.
    for (const auto& zone : zones)
        strokes += zone->GetStrokes().size();
    m_zones.Reset(zones.size());
    m_strokes.Reset(strokes);
    m_media.Reset(media.size());
    bool repeats = false;
    for (const auto& zone : zones) {
        if (link)
            zone->LinkIndex(link);
        repeats |= !m_zones.Insert(zone->GetId(), zone.get());
        for (const auto& stroke : zone->GetStrokes()) {
            if (link)
                stroke->LinkIndex(link);
            repeats |= !m_strokes.Insert(stroke->GetId(), SStrokeEntry{zone.get(), stroke.get()});
        }
    }
    for (const auto& file : media) {
        if (link)
            file->LinkIndex(link);
        repeats |= !m_media.Insert(file->GetId(), file.get());
    }
    m_repeats = repeats;
    m_valid = true;
}

void CIdIndex::OnZoneRemoved(const CZone& zone)
{
    if (!m_valid)
        return;
    // Erasing could hide another object with the same id that should answer now.
    if (m_repeats) {
        m_valid = false;
        return;
    }
    m_zones.Erase(zone.GetId());
    for (const auto& stroke : zone.GetStrokes())
        m_strokes.Erase(stroke->GetId());
}

CZone* CIdIndex::FindZone(int32_t zoneId) const
{
    CZone* const* found = m_zones.Find(zoneId);
    return found ? *found : nullptr;
}

CStroke* CIdIndex::FindStroke(int32_t strokeId) const
{
    const SStrokeEntry* found = m_strokes.Find(strokeId);
    return found ? found->m_stroke : nullptr;
}

CZone* CIdIndex::FindStrokeZone(int32_t strokeId) const
{
    const SStrokeEntry* found = m_strokes.Find(strokeId);
    return found ? found->m_zone : nullptr;
}

CMediaFile* CIdIndex::FindMediaFile(int32_t mediaId) const
{
    CMediaFile* const* found = m_media.Find(mediaId);
    return found ? *found : nullptr;
}

bool CIdIndex::Matches(const ZoneList& zones, const MediaList& media) const
{
    if (!m_valid)
        return true;
    // Filled with no link, since linking would leave the objects pointing at this local index
    // after it is gone.
    CIdIndex scan;
    scan.Fill(zones, media, nullptr);
    return scan.m_zones == m_zones && scan.m_strokes == m_strokes && scan.m_media == m_media;
}

}  // namespace Project
