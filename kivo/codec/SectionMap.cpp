/*
 * Converts the map section between SMap and its stored form. The format picks one of two layouts:
 * formats 1 and 2 hold a flat list of strokes that each repeat their zone's top note, while
 * formats 3 and 4 hold zones, each followed by its own strokes. In memory strokes belong to zones
 * by order alone: the first zone owns the first m_strokeCount entries of m_strokes, the next zone
 * the entries after them. Gains and detunes pass through the fixed-point helpers in both
 * directions, and each writer must keep the same field order as its reader.
 */
#include "kivo/codec/SectionMap.h"

#include <algorithm>
#include <cmath>

#include "kivo/codec/LegacyZones.h"
#include "kivo/codec/UzoStream.h"

namespace Kivo::Codec::VR1 {

namespace {
// Writer's order and widths of the 13 parameter bytes, read back in the same order.
const int kParamOrder[9] = {0, 1, 2, 5, 7, 3, 4, 6, 8};
// Indexed by position in the file, not by parameter number: entry 4 says that m_mapParam[7], the
// fifth one stored, takes two bytes.
const int kParamBytes[9] = {1, 1, 2, 2, 2, 2, 1, 1, 1};

// Tells whether the given number of bytes can still be read before the body ends. Ending exactly
// at the end of the body counts as fitting. The sum is made in 64 bits, so a large count from the
// file cannot wrap it.
bool Fits(CSectionCursor& cursor, DUzoStream& stream, int64_t bytes)
{
    return stream.Tell() + bytes <= cursor.BodyEnd();
}
}  // namespace

uint32_t GainToFile(double dB)
{
    // Adding 0.5 before truncation rounds to the nearest step: 0 dB gives 1048576, and 6 dB gives
    // 1.99526 x 1048576 = 2092184.
    double g = std::trunc(std::pow(10.0, dB / 20.0) * 1048576.0 + 0.5);
    // Written as a negated test so that NaN, which fails every comparison, also ends up as 0.
    if (!(g >= 0.0))
        return 0;
    // Converting a double beyond the range of uint32_t is undefined, so large gains are pinned to
    // the maximum first.
    if (g > 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(g);
}

double GainFromFile(uint32_t g)
{
    // A stored 0 gives minus infinity, which GainToFile turns back into 0.
    return 20.0 * std::log10(g * std::ldexp(1.0, -20));
}

uint32_t DetuneToFile(int32_t cents)
{
    // Widened to 64 bits so that the product cannot overflow. The division truncates toward zero:
    // 50 cents give 128, 1 cent gives 2 and -50 cents give -128, stored as 0xFFFF80.
    int64_t d = int64_t(cents) * 256 / 100;
    return static_cast<uint32_t>(d) & 0xFFFFFF;
}

int32_t DetuneFromFile(uint32_t d24)
{
    // Moves bit 23 into the sign bit and shifts back, which extends the sign: 0xFFFF80 becomes
    // -128.
    int32_t d = static_cast<int32_t>(d24 << 8) >> 8;
    double c = d * 100.0 / 256.0;
    // Rounds to the nearest cent, halves away from zero. This makes up for the truncation in
    // DetuneToFile: 1 cent is stored as 2, which reads as 0.78 and rounds back to 1.
    return static_cast<int32_t>(d >= 0 ? std::trunc(c + 0.5) : std::trunc(c - 0.5));
}

// Cuts m_strokes into one run per zone, sorts the runs and joins them again, because ownership
// rests on order alone. With zones of root 40 (strokes a, b) and root 60 (stroke c), the stroke
// list a, b, c becomes c, a, b.
void SortZonesDescending(SMap& map)
{
    struct SRun {
        SMapZone zone;
        std::vector<SMapStroke> strokes;
    };
    std::vector<SRun> runs;
    size_t next = 0;
    for (const auto& z : map.m_zones) {
        SRun run{z, {}};
        // A negative count is taken as no strokes. The loop below also stops when the strokes run
        // out, so a count that is too large takes only what is left.
        size_t count = static_cast<size_t>(std::max(z.m_strokeCount, 0));
        for (size_t i = 0; i < count && next < map.m_strokes.size(); ++i)
            run.strokes.push_back(map.m_strokes[next++]);
        runs.push_back(std::move(run));
    }
    // Strokes beyond the counts of all zones have no owner. They are set aside and put back at the
    // very end, so that they are neither lost nor moved into a zone.
    std::vector<SMapStroke> unowned(map.m_strokes.begin() + static_cast<long>(next), map.m_strokes.end());
    // The sort is stable, so zones with equal root keys keep their order.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const SRun& a, const SRun& b) { return a.zone.m_rootKey > b.zone.m_rootKey; });
    map.m_zones.clear();
    map.m_strokes.clear();
    for (auto& run : runs) {
        map.m_zones.push_back(run.zone);
        map.m_strokes.insert(map.m_strokes.end(), run.strokes.begin(), run.strokes.end());
    }
    map.m_strokes.insert(map.m_strokes.end(), unowned.begin(), unowned.end());
    // Works on the sorted order, so it has to come after the sort. With top notes 72 and 59 the
    // first zone's bottom becomes 60. The last zone has no lower neighbour and keeps the bottom
    // note it had.
    for (size_t i = 0; i + 1 < map.m_zones.size(); ++i)
        map.m_zones[i].m_btmNote = map.m_zones[i + 1].m_topNote + 1;
}

void CSectionMap::Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    SSectionHeader d = GetDescriptor(ESection::Map, version);
    CSectionWriteScope scope(profile, version.format, d, stream);
    if (version.format == 1 || version.format == 2)
        WriteLegacy(version, stream);
    else if (version.format == 3 || version.format == 4)
        WriteZoned(d.version, stream);
}

// An entry takes 12 bytes in format 1 (id, gain and detune of 3 bytes each, top note 1, strength
// 2) and 15 in format 2, which adds the zone mode and two zero bytes. ReadLegacy relies on these
// sizes.
void CSectionMap::WriteLegacy(const CodecVersion& version, DUzoStream& stream)
{
    const SMap& map = m_file->m_map;
    stream.WriteU24(GainToFile(map.m_gain));
    stream.WriteU24(DetuneToFile(map.m_detune));
    // Nine zero bytes in all, which ReadLegacy steps over one by one.
    for (int i = 0; i < 3; ++i)
        stream.WriteU24(0);
    for (int k = 0; k < 128; ++k) {
        stream.WriteU24(GainToFile(map.m_keyGain[k]));
        stream.WriteU24(DetuneToFile(map.m_keyDetune[k]));
    }
    // The count field has 24 bits; strokes beyond its range are left out so that the count matches
    // the entries that follow.
    size_t count = std::min<size_t>(map.m_strokes.size(), 0xFFFFFF);
    stream.WriteU24(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const SMapStroke& s = map.m_strokes[i];
        SMapZone zone = SLegacyZones::FindZoneOfStroke(map, i);
        stream.WriteU24(static_cast<uint32_t>(s.m_strokeId));
        stream.WriteU24(GainToFile(s.m_gain));
        stream.WriteU24(DetuneToFile(s.m_detune));
        stream.WriteU8(static_cast<uint8_t>(zone.m_topNote));
        stream.WriteU16(static_cast<uint32_t>(s.m_relStrength));
        if (version.format == 2) {
            stream.WriteU8(static_cast<uint8_t>(zone.m_zoneMode));
            stream.WriteU8(0);
            stream.WriteU8(0);
        }
    }
}

// The layout follows the section version v, not the format number: from 13 on zones carry a bottom
// note and playback value, from 14 on a one-shot flag and velocity limits, and above 20 the key
// ranges, map parameters and tail are added. ReadZoned tests the same thresholds, so a change here
// needs its twin there.
void CSectionMap::WriteZoned(uint32_t v, DUzoStream& stream)
{
    const SMap& map = m_file->m_map;
    stream.WriteU24(GainToFile(map.m_gain));
    stream.WriteU24(DetuneToFile(map.m_detune));
    for (int k = 0; k < 128; ++k) {
        stream.WriteU24(GainToFile(map.m_keyGain[k]));
        stream.WriteU24(DetuneToFile(map.m_keyDetune[k]));
        if (v > 20) {
            stream.WriteU8(static_cast<uint8_t>(map.m_keyRangeA[k].low));
            stream.WriteU8(static_cast<uint8_t>(map.m_keyRangeA[k].high));
            stream.WriteU8(static_cast<uint8_t>(map.m_keyRangeB[k].low));
            stream.WriteU8(static_cast<uint8_t>(map.m_keyRangeB[k].high));
        }
    }
    if (v > 20) {
        for (int i = 0; i < 9; ++i) {
            uint32_t value = static_cast<uint32_t>(map.m_mapParam[kParamOrder[i]]);
            if (kParamBytes[i] == 2)
                stream.WriteU16(value);
            else
                stream.WriteU8(static_cast<uint8_t>(value));
        }
        for (int i = 0; i < 4; ++i)
            stream.WriteU8(static_cast<uint8_t>(map.m_mapMode[i]));
        for (int i = 0; i < 4; ++i)
            stream.WriteU24(GainToFile(map.m_mapLevel[i]));
        stream.WriteU8(static_cast<uint8_t>(map.m_mapOption));
        stream.WriteU8(map.m_mapFlag ? 1 : 0);
    }
    // One byte holds the zone count; zones past 255 (and their strokes) cannot be stored.
    size_t zones = std::min<size_t>(map.m_zones.size(), 255);
    stream.WriteU8(static_cast<uint8_t>(zones));
    // Runs on across the zones, since their strokes lie one after another in a single list.
    size_t next = 0;
    for (size_t zi = 0; zi < zones; ++zi) {
        const SMapZone& z = map.m_zones[zi];
        size_t count = static_cast<size_t>(std::clamp(z.m_strokeCount, 0, 65535));
        // Limits the count to the strokes that are left, so the number written agrees with the
        // entries after it: with 3 strokes held and next at 2, a zone claiming 4 stores a count of
        // 1.
        count = std::min(count, map.m_strokes.size() - std::min(next, map.m_strokes.size()));
        stream.WriteU8(static_cast<uint8_t>(z.m_rootKey));
        stream.WriteU8(static_cast<uint8_t>(z.m_topNote));
        if (v >= 13)
            stream.WriteU8(static_cast<uint8_t>(z.m_btmNote));
        stream.WriteU8(static_cast<uint8_t>(z.m_zoneMode));
        if (v >= 13)
            stream.WriteU8(static_cast<uint8_t>(z.m_zonePlayback));
        if (v >= 14)
            stream.WriteU8(z.m_isOneShot ? 1 : 0);
        stream.WriteU16(static_cast<uint32_t>(count));
        for (size_t i = 0; i < count; ++i) {
            const SMapStroke& s = map.m_strokes[next++];
            stream.WriteU32(static_cast<uint32_t>(s.m_strokeId));
            stream.WriteU16(static_cast<uint32_t>(s.m_relStrength));
            if (v >= 14) {
                stream.WriteU8(static_cast<uint8_t>(s.m_velocityMin));
                stream.WriteU8(static_cast<uint8_t>(s.m_velocityMax));
            }
        }
    }
    if (v > 20) {
        // A nonzero marker announces the tail byte; ReadZoned takes the byte only when the marker
        // is not 0.
        stream.WriteU32(1);
        stream.WriteU8(static_cast<uint8_t>(map.m_mapTail));
    }
}

int32_t CSectionMap::Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream)
{
    if (version.format < 1 || version.format > 4)
        return 1;
    CSectionCursor cursor(version.format, stream);
    if (!cursor.FindSection(kTagMap))
        return 3;
    uint32_t found = cursor.Header().version;
    int32_t r;
    if (version.format == 1) {
        if (found != 8 && found != 9)
            return 2;
        r = ReadLegacy(version, cursor, stream);
    } else if (version.format == 2) {
        if (found != 10)
            return 2;
        r = ReadLegacy(version, cursor, stream);
    } else {
        // The layout is chosen by the version found in the file, not by the one this format would
        // write, so formats 3 and 4 accept each version from 12 to 21.
        if (found < 12 || found > 21)
            return 2;
        r = ReadZoned(found, cursor, stream);
    }
    if (r == 0)
        SkipSectionPadding(profile, stream);
    return r;
}

int32_t CSectionMap::ReadLegacy(const CodecVersion& version, CSectionCursor& cursor, DUzoStream& stream)
{
    SMap& map = m_file->m_map;
    // 786 is the fixed part: 6 bytes of overall gain and detune, 9 skipped bytes, 128 keys of 6
    // bytes and the 3-byte stroke count.
    if (!Fits(cursor, stream, 786))
        return 4;
    map.m_gain = GainFromFile(stream.ReadU24());
    map.m_detune = DetuneFromFile(stream.ReadU24());
    for (int i = 0; i < 9; ++i)
        stream.ReadU8();
    for (int k = 0; k < 128; ++k) {
        map.m_keyGain[k] = GainFromFile(stream.ReadU24());
        map.m_keyDetune[k] = DetuneFromFile(stream.ReadU24());
    }
    uint32_t count = stream.ReadU24();
    int64_t entryBytes = version.format == 1 ? 12 : 15;
    // The count is checked against the body before anything is sized from it.
    if (!Fits(cursor, stream, entryBytes * count))
        return 4;
    // Format 1 stores no mode with its strokes, so one is derived from the zone list's mode byte:
    // 1 and 2 give mode 1, and other values or a missing list give 0.
    const int32_t modeByte = m_zones ? m_zones->GetModeByte() : 0;
    map.m_strokes.reserve(map.m_strokes.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        SMapStroke s;
        s.m_strokeId = static_cast<int32_t>(stream.ReadU24());
        s.m_gain = GainFromFile(stream.ReadU24());
        s.m_detune = DetuneFromFile(stream.ReadU24());
        int32_t top = stream.ReadU8();
        s.m_relStrength = stream.ReadU16();
        int32_t mode;
        if (version.format == 2) {
            mode = stream.ReadU8();
            stream.ReadU16();
        } else {
            mode = (modeByte == 1 || modeByte == 2) ? 1 : 0;
        }
        map.AddStroke(s);
        // The map gets the stroke without a zone; top note and mode go to the zone list under the
        // stroke id. CSectionStroke::Read hands the root key to that list under the same id.
        if (m_zones)
            m_zones->AddZone(s.m_strokeId, top, mode);
    }
    return 0;
}

int32_t CSectionMap::ReadZoned(uint32_t v, CSectionCursor& cursor, DUzoStream& stream)
{
    SMap& map = m_file->m_map;
    int64_t keyBytes = v > 20 ? 10 : 6;
    if (!Fits(cursor, stream, 6 + 128 * keyBytes + (v > 20 ? 27 : 0) + 1))
        return 4;
    map.m_gain = GainFromFile(stream.ReadU24());
    map.m_detune = DetuneFromFile(stream.ReadU24());
    for (int k = 0; k < 128; ++k) {
        map.m_keyGain[k] = GainFromFile(stream.ReadU24());
        map.m_keyDetune[k] = DetuneFromFile(stream.ReadU24());
        if (v > 20) {
            map.m_keyRangeA[k].low = stream.ReadU8();
            map.m_keyRangeA[k].high = stream.ReadU8();
            map.m_keyRangeB[k].low = stream.ReadU8();
            map.m_keyRangeB[k].high = stream.ReadU8();
        }
    }
    if (v > 20) {
        for (int i = 0; i < 9; ++i)
            map.m_mapParam[kParamOrder[i]] = kParamBytes[i] == 2 ? stream.ReadU16() : stream.ReadU8();
        for (int i = 0; i < 4; ++i)
            map.m_mapMode[i] = stream.ReadU8();
        for (int i = 0; i < 4; ++i)
            map.m_mapLevel[i] = GainFromFile(stream.ReadU24());
        map.m_mapOption = stream.ReadU8();
        map.m_mapFlag = stream.ReadU8() != 0;
    }
    int32_t zoneCount = stream.ReadU8();
    // Root key, top note, mode and a 2-byte count make 5 bytes; bottom note and playback make 7,
    // the one-shot flag 8.
    int64_t zoneBytes = 5 + (v >= 13 ? 2 : 0) + (v >= 14 ? 1 : 0);
    int64_t strokeBytes = v >= 14 ? 8 : 6;
    for (int32_t zi = 0; zi < zoneCount; ++zi) {
        // Checked zone by zone, because a stroke count is known only once its zone has been read.
        // When this refuses, the zones already read stay in the map.
        if (!Fits(cursor, stream, zoneBytes))
            return 4;
        SMapZone z(stream.ReadU8());
        z.m_topNote = stream.ReadU8();
        if (v >= 13)
            z.m_btmNote = stream.ReadU8();
        z.m_zoneMode = stream.ReadU8();
        if (v >= 13)
            z.m_zonePlayback = stream.ReadU8();
        if (v >= 14)
            z.m_isOneShot = stream.ReadU8() != 0 ? 1 : 0;
        int32_t count = stream.ReadU16();
        if (!Fits(cursor, stream, strokeBytes * count))
            return 4;
        z.m_strokeCount = 0;   // counted up by AddStroke
        // The zone has to be in the map before its strokes, since AddStroke counts them into it.
        map.AddZone(z);
        for (int32_t i = 0; i < count; ++i) {
            SMapStroke s;
            s.m_strokeId = static_cast<int32_t>(stream.ReadU32());
            s.m_relStrength = stream.ReadU16();
            if (v >= 14) {
                s.m_velocityMin = stream.ReadU8();
                s.m_velocityMax = stream.ReadU8();
            }
            map.AddStroke(s);
        }
    }
    // Waits until all zones are in, because a bottom note depends on the next lower zone.
    if (v < 13)
        SortZonesDescending(map);
    // The marker and the tail need five bytes. A version 21 body that ends earlier is still
    // accepted and leaves m_mapTail as it was.
    if (v > 20 && cursor.BytesLeft() > 4) {
        uint32_t marker = stream.ReadU32();
        if (marker != 0)
            map.m_mapTail = stream.ReadU8();
    }
    return 0;
}

}  // namespace Kivo::Codec::VR1
