/*
 * Collects zones stroke by stroke and turns them into map zones once all are known. For each
 * stroke AddZone comes before SetRootKey, which finds the entry by id, and BuildZones comes last,
 * because it derives missing bottom notes from the root keys of all entries. Two helpers go the
 * other way and read a finished map.
 */
#include "kivo/codec/LegacyZones.h"

namespace Kivo::Codec::VR1 {

void SLegacyZones::Reset(const CodecVersion& version)
{
    m_version = version;
    m_entries.clear();
    m_modeByte = 0;
}

void SLegacyZones::AddZone(int32_t strokeId, int32_t topNote, int32_t zoneMode, int32_t bottomNote)
{
    SEntry e;
    e.zone.m_topNote = topNote;
    e.zone.m_btmNote = bottomNote;
    e.zone.m_zoneMode = zoneMode;
    e.strokeId = strokeId;
    m_entries.push_back(e);
}

void SLegacyZones::SetRootKey(int32_t strokeId, int32_t rootKey)
{
    for (auto& e : m_entries) {
        if (e.strokeId == strokeId) {
            e.zone.m_rootKey = rootKey;
            return;
        }
    }
}

int32_t SLegacyZones::NextBottomNote(int32_t rootKey) const
{
    const SEntry* below = nullptr;
    for (const auto& e : m_entries) {
        uint32_t key = static_cast<uint32_t>(e.zone.m_rootKey);
        if (key == 0 || key >= static_cast<uint32_t>(rootKey))
            continue;
        if (!below || key > static_cast<uint32_t>(below->zone.m_rootKey))
            below = &e;
    }
    // For root key 60 with entries at 48 (top note 53) and 36, the nearest lower key is 48, giving
    // 54. With no lower key the zone starts at 1.
    return below ? below->zone.m_topNote + 1 : 1;
}

void SLegacyZones::BuildZones(SSmpFile& file)
{
    for (auto& e : m_entries) {
        if (e.zone.m_btmNote == 0)
            e.zone.m_btmNote = NextBottomNote(e.zone.m_rootKey);
    }
    for (const auto& e : m_entries) {
        SMapZone z(e.zone.m_rootKey);
        z.m_topNote = e.zone.m_topNote;
        z.m_btmNote = e.zone.m_btmNote;
        z.m_zoneMode = e.zone.m_zoneMode;
        z.m_strokeCount = 1;
        file.m_map.AddZone(z);
    }
}

SMapZone SLegacyZones::FindZoneOfStroke(const SMap& map, size_t index)
{
    size_t first = 0;
    for (const auto& z : map.m_zones) {
        size_t count = static_cast<size_t>(z.m_strokeCount < 0 ? 0 : z.m_strokeCount);
        // Zones own consecutive strokes: with counts 2 and 3, index 3 falls in the second zone.
        if (index < first + count)
            return z;
        first += count;
    }
    return SMapZone(0);
}

int32_t SLegacyZones::FirstZoneModeFlag(const SMap& map)
{
    for (const auto& z : map.m_zones) {
        if (z.m_zoneMode != 2)
            return z.m_zoneMode == 1 ? 1 : 0;
    }
    return 0;
}

}  // namespace Kivo::Codec::VR1
