/*
 * Writes one stroke as a section of fixed fields followed by its coded data, and reads such a
 * section back. An object is made for one direction: the constructor with a coded stream serves
 * Write, the one with a stroke id serves Read, which fills the referenced settings, info and code.
 * Write turns word positions relative to the coded data into positions in the whole stream. Read
 * keeps the stream positions and ends at the first coded word, ready for decoding.
 */
#include "kivo/codec/SectionStroke.h"

#include <cmath>
#include <cstdlib>

#include "kivo/codec/LegacyZones.h"
#include "kivo/codec/SmpCodec.h"
#include "kivo/codec/UzoStream.h"

namespace Kivo::Codec::VR1 {

namespace {
// As a signed 24-bit number with 23 fraction bits this is -1.0, a factor of one per step.
// Coefficients are stored negated, so this is the one that never decays.
constexpr uint32_t kNoDecay = 0x800000;
}

// Tells whether the computed values can be stored unchanged in the widths that Write uses: 16 bits
// for the rate, 24 for the gain word and 8 for the exponent. The exponent is signed while it is
// computed, hence the test against 0.
bool SStrokeFields::FitsFields() const
{
    return rate <= 0xFFFF && gainWord <= 0xFFFFFF && gainExponent >= 0 && gainExponent <= 255;
}

// Finds the factor that, applied seconds x 21700 times, brings the level down to 0.01, then stores
// it negated with 23 fraction bits. One second gives about 0.999788 and is stored as 0x8006F5.
uint32_t LoopDecayCoefficient(bool enabled, float seconds)
{
    // The negated comparison turns away NaN along with zero and negative times, before the
    // division below.
    if (!enabled || !(seconds > 0.0f))
        return kNoDecay;
    double c = std::trunc(std::pow(0.01, 1.0 / (double(seconds) * 21700.0)) * -8388608.0);
    return static_cast<uint32_t>(static_cast<int32_t>(c)) & 0xFFFFFF;
}

float LoopDecayFromCoefficient(uint32_t c24)
{
    // A factor of one has a logarithm of 0 and would cause a division by zero. The 0 returned here
    // leads LoopDecayCoefficient back to the same word.
    if ((c24 & 0xFFFFFF) == kNoDecay)
        return 0.0f;
    int32_t c = static_cast<int32_t>(c24 << 8) >> 8;
    double q = -c * std::ldexp(1.0, -23);
    return static_cast<float>(1.0 / ((std::log10(q) / std::log10(0.01)) * 21700.0));
}

// Works out the stored rate, gain and decay without touching the stream. With 0 dB, no
// normalising, 16 bits and shift 0, the gain word is 524288 and the exponent 1 + 24 - 16 = 9.
SStrokeFields ComputeStrokeFields(const SStrokeSettings& settings, const SSmpInfo& info, const SStrokeCode& code,
                                  bool normalise, int32_t globalLevel)
{
    SStrokeFields f;
    // Detune is folded into the rate: 100 cents at 44100 give 46722. Read therefore sets m_detune
    // to 0.
    double rate = std::trunc(std::pow(2.0, settings.m_detune / 1200.0) * info.sampleRate);
    // A rate outside the range of uint32_t becomes 0xFFFFFFFF, which FitsFields rejects.
    f.rate = rate < 0 ? 0xFFFFFFFFu : (rate > 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(rate));
    double level = std::fabs(static_cast<double>(globalLevel));
    // Scales the peak level to 8192; a level of 4096 gives 2.0. A level of 0 would divide by zero
    // and so leaves the factor at 1.
    double n = normalise && level > 0 ? 8192.0 / level : 1.0;
    int e = 0;
    // Splits n into m x 2^e with m from 0.5 up to but not including 1, so the mantissa stays below
    // 2^23 and e goes into the exponent.
    double m = std::frexp(n, &e);
    int64_t mantissa = static_cast<int64_t>(std::trunc(m * 8388608.0));
    double g = std::trunc(std::pow(10.0, settings.m_gain / 20.0) * 1048576.0 + 0.5);
    int64_t gi = g > 1e15 ? int64_t(1e15) : (g < 0 ? 0 : static_cast<int64_t>(g));
    int64_t word = (gi * mantissa) >> 23;
    // A word past its 24 bits is carried into the exponent: a smaller word at a larger
    // exponent keeps word x 2^exponent (less the bits shifted out).
    int32_t carry = 0;
    while (word > 0xFFFFFF) {
        word >>= 1;
        ++carry;
    }
    f.gainWord = static_cast<uint32_t>(word);
    f.gainExponent = e + 24 - info.bits - code.m_shift + carry;
    f.decay = LoopDecayCoefficient(settings.m_loopDecayEnabled, settings.m_loopDecay);
    return f;
}

// Counts the bytes from the start of the section to the alignment fill, with what precedes the
// body included. The body fields alone come to 87, 51 and 96 bytes. Write derives word positions
// from these numbers, so they must change whenever a fixed field does.
int32_t CSectionStroke::FixedPartBytes(int32_t format)
{
    switch (format) {
    case 1: return 96;
    case 2: return 60;
    default: return 108;
    }
}

CSectionStroke::CSectionStroke(SStrokeSettings& settings, SSmpInfo& info, SStrokeCode& code, DUzoStream& coded,
                               bool normalise, int32_t globalLevel)
    : m_strokeId(-1), m_settings(settings), m_info(info), m_code(code), m_coded(&coded), m_normalise(normalise),
      m_globalLevel(globalLevel)
{
}

CSectionStroke::CSectionStroke(int32_t strokeId, SStrokeSettings& settings, SSmpInfo& info, SStrokeCode& code,
                               SLegacyZones* zones)
    : m_strokeId(strokeId), m_settings(settings), m_info(info), m_code(code), m_zones(zones)
{
}

void CSectionStroke::Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    const int32_t format = version.format;
    const int32_t W = profile.wordBytes;
    const int32_t G = profile.loopGranuleWords;
    SSectionHeader d = GetDescriptor(ESection::Stroke, version);
    int32_t sectionStart = stream.Tell();
    // The word number at which the fixed part ends. The division drops a remainder, so that end
    // has to lie on a word boundary for the positions to be exact.
    int32_t V = (sectionStart + FixedPartBytes(format)) / W;
    // Fill words that put the loop point on a multiple of G: with G = 8 and a loop at word 21, A
    // is 3 and the loop moves to 24. The outer remainder turns a full 8 into 0 when it is already
    // aligned.
    int32_t A = (G - ((m_code.m_loopWord + V) % G)) % G;
    SStrokeFields f = ComputeStrokeFields(m_settings, m_info, m_code, m_normalise, m_globalLevel);
    // Format 1 carries the loop decay in the first slot as well; Read takes it from there for
    // format 1 and from the loop slot otherwise.
    uint32_t decay1 = format == 1 ? f.decay : kNoDecay;

    CSectionWriteScope scope(profile, format, d, stream);
    stream.WriteU32(static_cast<uint32_t>(m_settings.m_strokeId));
    stream.WriteU8(static_cast<uint8_t>(m_settings.m_strokeType));
    stream.WriteU8(static_cast<uint8_t>(m_settings.m_rootKey));
    stream.WriteU16(f.rate);
    stream.WriteU8(static_cast<uint8_t>(m_info.channels));
    m_gainFieldPosition = stream.Tell();
    stream.WriteU24(f.gainWord);
    stream.WriteU8(static_cast<uint8_t>(f.gainExponent));
    // Formats 1 and 2 hold the level without its sign and Read takes it as unsigned; later formats
    // keep the sign.
    stream.WriteU24(static_cast<uint32_t>(format <= 2 ? std::abs(m_code.m_level) : m_code.m_level));
    stream.WriteU16(0);
    stream.WriteU32(static_cast<uint32_t>(m_code.m_beginWord + V + A));
    stream.WriteU24(decay1);
    stream.WriteU16(0);
    stream.WriteU32(static_cast<uint32_t>(m_code.m_startWord + V + A));
    stream.WriteU24(kNoDecay);
    stream.WriteU16(0);
    stream.WriteU32(static_cast<uint32_t>(m_code.m_loopWord + V + A));
    stream.WriteU24(f.decay);
    stream.WriteU16(0);
    stream.WriteU32(static_cast<uint32_t>(m_code.m_endWord + V + A));
    stream.WriteU16(0);
    int zeroFill = 0;
    if (d.version == 11) {
        stream.WriteU32(static_cast<uint32_t>(m_settings.m_attackLength));
        stream.WriteU8(static_cast<uint8_t>(m_settings.m_attackFlag));
    }
    if (format == 3 || format == 4) {
        stream.WriteU8(0);
        stream.WriteF32(m_settings.m_gain);
        stream.WriteU8(0);
        stream.WriteF32(m_settings.m_loopDecay);
        stream.WriteU8(0);
        stream.WriteU16(0);
        stream.WriteU8(0);
        for (int i = 0; i < 5; ++i)
            stream.WriteU32(0);
        stream.WriteU8(0);
        // Version 11 has already written five attack bytes, so five fewer fill bytes keep the
        // fixed part at 108.
        zeroFill = d.version == 11 ? 5 : 10;
    } else if (format == 1) {
        zeroFill = 36;
    }
    // The fill stands between the fixed part and the coded data, so the data starts at word V + A,
    // as the positions above promise.
    for (int i = 0; i < zeroFill + A * W; ++i)
        stream.WriteU8(0);
    stream.AppendStream(*m_coded);
}

// Returns 0 when read, 2 for another section version, 3 when there is no stroke section and 5 when
// there are some but none has this id.
int32_t CSectionStroke::Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    const int32_t format = version.format;
    SSectionHeader d = GetDescriptor(ESection::Stroke, version);
    CSectionCursor cursor(format, stream);
    bool seen = false;
    for (;;) {
        if (!cursor.FindSection(kTagStk))
            return seen ? 5 : 3;
        seen = true;
        uint32_t id = stream.ReadU32();
        // Goes back after peeking at the id, so that a match is read from its first field.
        stream.Seek(static_cast<int32_t>(cursor.BodyStart()));
        if (id == static_cast<uint32_t>(m_strokeId))
            break;
    }
    if (cursor.Header().version != d.version)
        return 2;
    m_sectionEnd = cursor.BodyEnd();

    m_settings.m_strokeId = static_cast<int32_t>(stream.ReadU32());
    m_settings.m_strokeType = stream.ReadU8();
    m_settings.m_rootKey = stream.ReadU8();
    // The map section of formats 1 and 2 holds no root key, so the zone list gets it from here.
    if ((format == 1 || format == 2) && m_zones)
        m_zones->SetRootKey(m_settings.m_strokeId, m_settings.m_rootKey);
    uint32_t rate = stream.ReadU16();
    int32_t channels = stream.ReadU8();
    uint32_t gainWord = stream.ReadU24();
    int32_t exponent = stream.ReadU8();
    int32_t level = format <= 2 ? static_cast<int32_t>(stream.ReadU24()) : stream.ReadS24();
    stream.ReadU16();
    uint32_t begin = stream.ReadU32();
    uint32_t decay = stream.ReadU24();
    if (format != 1)
        decay = kNoDecay;
    stream.ReadU16();
    uint32_t start = stream.ReadU32();
    stream.ReadU24();
    stream.ReadU16();
    uint32_t loop = stream.ReadU32();
    uint32_t decay2 = stream.ReadU24();
    if (format != 1)
        decay = decay2;
    stream.ReadU16();
    uint32_t end = stream.ReadU32();
    stream.ReadU16();
    if (d.version == 11) {
        m_settings.m_attackLength = static_cast<int32_t>(stream.ReadU32());
        m_settings.m_attackFlag = stream.ReadU8();
    }
    // No separate loop flag is stored; a loop point equal to the end means no loop.
    m_settings.m_loopEnabled = loop != end;
    m_settings.m_detune = 0;
    m_settings.m_loopDecayEnabled = decay != kNoDecay;
    if (format == 1 || format == 2) {
        // These formats store no decay time, so it is recovered from the coefficient.
        m_settings.m_loopDecay = LoopDecayFromCoefficient(decay);
        if (format == 1)
            for (int i = 0; i < 12; ++i)
                stream.ReadU24();
    } else {
        stream.ReadU8();
        m_settings.m_gain = stream.ReadF32();
        stream.ReadU8();
        m_settings.m_loopDecay = stream.ReadF32();
        stream.ReadU8();
        stream.ReadU16();
        stream.ReadU8();
        for (int i = 0; i < 4; ++i)
            stream.ReadU32();
        m_code.m_extraWord = static_cast<int32_t>(stream.ReadU32());
        m_code.m_shift = stream.ReadU8();
        for (int i = 0; i < (d.version == 11 ? 5 : 10); ++i)
            stream.ReadU8();
    }
    m_code.m_beginWord = static_cast<int32_t>(begin);
    m_code.m_startWord = static_cast<int32_t>(start);
    m_code.m_loopWord = static_cast<int32_t>(loop);
    m_code.m_endWord = static_cast<int32_t>(end);
    m_code.m_gainWord = static_cast<int32_t>(gainWord);
    m_code.m_gainExponent = exponent;
    m_code.m_level = level;
    // Cleared first, so that values the section does not hold, such as bits, return to their
    // defaults.
    m_info = SSmpInfo{};
    m_info.sampleRate = static_cast<int32_t>(rate);
    m_info.channels = channels;
    m_settings.m_gain = static_cast<float>(
        20.0 * std::log10(gainWord * std::ldexp(1.0, -23) * std::ldexp(1.0, exponent - 24 + 14) * std::pow(10.0, 0.9)));
    // The product is formed in 64 bits before it is narrowed for Seek.
    stream.Seek(static_cast<int32_t>(int64_t(begin) * profile.wordBytes));
    return 0;
}

}  // namespace Kivo::Codec::VR1
