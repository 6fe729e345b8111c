#pragma once
// Version record, coding profiles, encoder settings and the per-stroke coding result.

#include <cstdint>

namespace Kivo::Codec {

class DUzoStream;
class CSmpEncode;
class CSmpDecode;
class CProgress;
struct SEncodeSettings;

struct SCodingProfile {
    int32_t id;
    int32_t wordBits;
    int32_t unitFrames;
    int32_t maxUnitFrames;
    int32_t headerBits;
    int32_t maxBlockSamples;
    int32_t loopGranuleWords;
    int32_t wordBytes;
    double minRatioMono;
    double minRatioStereo;
    uint8_t expandable[3];
    int32_t interleaveMode;

    double MinRatio(int32_t channels) const { return channels == 2 ? minRatioStereo : minRatioMono; }
    // Shortest segment in frames: whole units that the extra frames of a unit can absorb.
    int32_t MinSegmentFrames() const { return (unitFrames / (maxUnitFrames - unitFrames)) * unitFrames; }
};

struct CodecVersion {
    int32_t format = 0;
    int32_t variant = 0;
    int32_t profileSelector = 0;
    int32_t revision = 0;

    bool Equals(const CodecVersion& other) const
    {
        return format == other.format && variant == other.variant &&
               profileSelector == other.profileSelector && revision == other.revision;
    }
    bool operator==(const CodecVersion& other) const { return Equals(other); }

    // The caller owns the result; formats outside 1..4 get the no-op coders.
    CSmpEncode* CreateEncoder(const SEncodeSettings& settings, CProgress& progress) const;
    CSmpDecode* CreateDecoder(const char* name) const;
    int32_t GetContentVersion(int32_t number) const;
};

const SCodingProfile& GetCodingProfile(const CodecVersion& version);

// Recognises the file header at position 0; all fields 0 when not a sample file.
// The stream's position is restored.
CodecVersion ProbeCodecVersion(DUzoStream& stream);

struct SEncodeSettings {
    int32_t precision = 16;
    int32_t order0Only = 0;
    int32_t fixedWidth = 0;
    int32_t scalingMode = 0;
};

struct SStrokeCode {
    int32_t m_beginWord = 0;
    int32_t m_startWord = 0;
    int32_t m_loopWord = 0;
    int32_t m_endWord = 0;
    int32_t m_level = 0;
    int32_t m_gainExponent = 0;
    int32_t m_gainWord = 0;
    int32_t m_shift = 0;
    int32_t m_extraWord = 0;
};

// Signed two's complement width including the sign bit (0 and -1: 1; 1: 2; -128: 8).
inline int32_t SignedWidth(int32_t v)
{
    uint32_t u = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    int32_t w = 1;
    while (u) {
        ++w;
        u >>= 1;
    }
    return w;
}

}  // namespace Kivo::Codec
