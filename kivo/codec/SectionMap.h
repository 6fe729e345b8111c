#pragma once
// The map section: instrument and per-key gain and detune, zones and their strokes.

#include "kivo/codec/SectionFraming.h"
#include "kivo/codec/SmpFile.h"

namespace Kivo::Codec::VR1 {

class SLegacyZones;

class CSectionMap : public CSectionGBase {
public:
    explicit CSectionMap(SSmpFile& file, SLegacyZones* zones = nullptr) : CSectionGBase(file), m_zones(zones) {}
    // 0 read, 1 format outside 1..4, 2 version refused, 3 absent, 4 body shorter than its counts.
    int32_t Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
    void Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;

private:
    int32_t ReadLegacy(const CodecVersion& version, CSectionCursor& cursor, DUzoStream& stream);
    int32_t ReadZoned(uint32_t found, CSectionCursor& cursor, DUzoStream& stream);
    void WriteLegacy(const CodecVersion& version, DUzoStream& stream);
    void WriteZoned(uint32_t mapVersion, DUzoStream& stream);

    // Formats 1 and 2: the decoder's zone list that reading fills (may be null).
    SLegacyZones* m_zones;
};

// Gain in dB <-> unsigned linear factor with 20 fraction bits.
uint32_t GainToFile(double dB);
double GainFromFile(uint32_t g);
// Detune in cents <-> 1/256 semitone, 24-bit two's complement.
uint32_t DetuneToFile(int32_t cents);
int32_t DetuneFromFile(uint32_t d24);

// Sorts zones by descending root key, moving each zone's strokes with it (versions
// below 13 carry no bottom notes: each zone's bottom is the next lower zone's top + 1).
void SortZonesDescending(SMap& map);

}  // namespace Kivo::Codec::VR1
