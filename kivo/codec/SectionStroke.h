#pragma once
// The stroke section: one stroke's settings, the word positions of its coded segments
// and the coded data itself, aligned so that the loop starts on a loop granule.

#include "kivo/codec/SectionFraming.h"
#include "kivo/codec/SmpFile.h"
#include "kivo/codec/SmpStream.h"

namespace Kivo::Codec::VR1 {

class SLegacyZones;

// Values the stroke section derives from a stroke's settings and coding result.
struct SStrokeFields {
    uint32_t rate = 0;       // playback rate with the detune folded in
    uint32_t gainWord = 0;
    int32_t gainExponent = 0;
    uint32_t decay = 0;      // 24-bit loop decay coefficient, 0x800000 = none

    // Every value fits its field (the rate 16 bits, the gain word 24, the exponent 8).
    bool FitsFields() const;
};

SStrokeFields ComputeStrokeFields(const SStrokeSettings& settings, const SSmpInfo& info, const SStrokeCode& code,
                                  bool normalise, int32_t globalLevel);
uint32_t LoopDecayCoefficient(bool enabled, float seconds);
float LoopDecayFromCoefficient(uint32_t c24);

class CSectionStroke : public CSectionBase {
public:
    // For writing; globalLevel is the file's level that normalisation divides by.
    CSectionStroke(SStrokeSettings& settings, SSmpInfo& info, SStrokeCode& code, DUzoStream& coded,
                   bool normalise, int32_t globalLevel);
    // For reading the section of strokeId; formats 1 and 2 record the root key in the
    // decoder's zone list when one is given.
    CSectionStroke(int32_t strokeId, SStrokeSettings& settings, SSmpInfo& info, SStrokeCode& code,
                   SLegacyZones* zones = nullptr);

    // 0 read, 2 version, 3 no stroke sections, 5 none for this id.
    int32_t Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
    void Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;

    // After a read: one past the section's last byte within the stream.
    int64_t SectionEnd() const { return m_sectionEnd; }

    static int32_t FixedPartBytes(int32_t format);
    // After a write: the stream position of the gain word (3 bytes) and exponent (1 byte).
    int32_t GainFieldPosition() const { return m_gainFieldPosition; }

private:
    int32_t m_strokeId;
    SStrokeSettings& m_settings;
    SSmpInfo& m_info;
    SStrokeCode& m_code;
    DUzoStream* m_coded = nullptr;
    bool m_normalise = true;
    int32_t m_globalLevel = 1;
    SLegacyZones* m_zones = nullptr;
    int64_t m_sectionEnd = 0;
    int32_t m_gainFieldPosition = -1;
};

}  // namespace Kivo::Codec::VR1
