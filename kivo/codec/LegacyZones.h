#pragma once
// The zone list through which format-1/2 files carry their zones, one per decoder: the
// map holds one entry per stroke with its zone's top note; the root keys come from the
// stroke sections, and the zones are rebuilt when the decoding finishes.

#include <cstdint>
#include <vector>

#include "kivo/codec/CodecTypes.h"
#include "kivo/codec/SmpFile.h"

namespace Kivo::Codec::VR1 {

class SLegacyZones {
public:
    struct SEntry {
        SMapZone zone;
        int32_t strokeId = 0;
    };

    void Reset(const CodecVersion& version);

    void SetModeByte(int32_t value) { m_modeByte = value; }
    int32_t GetModeByte() const { return m_modeByte; }
    void AddZone(int32_t strokeId, int32_t topNote, int32_t zoneMode, int32_t bottomNote = 0);
    // Stroke sections are read on worker threads, each setting only its own entry.
    void SetRootKey(int32_t strokeId, int32_t rootKey);
    void BuildZones(SSmpFile& file);
    int32_t NextBottomNote(int32_t rootKey) const;
    const std::vector<SEntry>& Entries() const { return m_entries; }
    const CodecVersion& Version() const { return m_version; }

    static SMapZone FindZoneOfStroke(const SMap& map, size_t index);
    static int32_t FirstZoneModeFlag(const SMap& map);

private:
    CodecVersion m_version;
    std::vector<SEntry> m_entries;
    int32_t m_modeByte = 0;
};

}  // namespace Kivo::Codec::VR1
