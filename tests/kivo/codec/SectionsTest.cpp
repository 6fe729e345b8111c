// The sectioned file: framing, the header, map, preset and stroke section bodies, with
// the byte examples of the format.

#include <gtest/gtest.h>

#include <cmath>

#include "CodecTestUtil.h"
#include "kivo/codec/SectionFraming.h"
#include "kivo/codec/SectionHeaders.h"
#include "kivo/codec/SectionMap.h"
#include "kivo/codec/SectionPreset.h"
#include "kivo/codec/SectionStroke.h"
#include "kivo/codec/SmpCodec.h"
#include "kivo/codec/UzoStream.h"

using namespace CodecTest;
using namespace Kivo::Codec::VR1;

namespace {

// Copies n bytes from offset from. The range is not checked, so from + n must not go past the end
// of b.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& b, size_t from, size_t n)
{
    return std::vector<uint8_t>(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

// A plain stroke of 800 mono frames without start point or loop, for tests that look at the
// sections around it. Strokes in one file need different ids.
SStrokeInput Tone(int32_t id = 1)
{
    SStrokeInput s;
    s.id = id;
    s.samples = Sine(800, 1, 16, 50, 0.5);
    return s;
}

// Writes one section into a fresh stream and returns the bytes.
template <class TSection>
std::vector<uint8_t> WriteOne(TSection&& section, const CodecVersion& v)
{
    // The bytes begin with the section's own header, so a body offset is counted from 12 in
    // formats 3 and 4 and from 9 in format 2. A temporary section can be passed directly.
    DUzoStreamMemory s;
    section.Write(v, GetCodingProfile(v), s);
    return s.ToVector();
}
}  // namespace

TEST(CodecSections, FileStartsAsDocumented)
{
    SEncoded f3 = EncodeStrokes(kF3, {Tone()});
    // Tag, version and length take four bytes each, high byte first: version 30 and length 4, then
    // the four body bytes. The header section follows with version 10 and length 0x70, which is
    // 112.
    const std::vector<uint8_t> start3 = {'V', 'S', 'M', 'P', 0, 0, 0, 0x1E, 0, 0, 0, 4, 0, 2, 0, 0x0C,
                                         0, 'h', 'd', 'r', 0, 0, 0, 0x0A, 0, 0, 0, 0x70};
    EXPECT_EQ(Slice(f3.bytes, 0, start3.size()), start3);
    SEncoded f2 = EncodeStrokes(kF2, {Tone()});
    // Here a header has 9 bytes: three for the tag, two for the version and four for the length.
    // The file header has no body, so "hdr" follows at once, with length 0x6F, which is 111.
    const std::vector<uint8_t> start2 = {'V', 'R', 'S', 0, 0x0B, 0, 0, 0, 0, 'h', 'd', 'r', 0, 9, 0, 0, 0, 0x6F};
    EXPECT_EQ(Slice(f2.bytes, 0, start2.size()), start2);

    // Formats 2 to 4 give the format times 100 plus the argument, so 3 and 25 make 325. Format 1
    // gives 8 here despite the 25, and an unknown format gives 0.
    EXPECT_EQ(kF3.GetContentVersion(25), 325);
    EXPECT_EQ(kF4.GetContentVersion(5), 405);
    EXPECT_EQ(kF2.GetContentVersion(0), 200);
    EXPECT_EQ(kF1.GetContentVersion(25), 8);
    EXPECT_EQ((CodecVersion{5, 0, 0, 0}.GetContentVersion(25)), 0);
}

TEST(CodecSections, ProbeRecognisesEveryFormat)
{
    for (const CodecVersion& v : AllVersions()) {
        SEncoded e = EncodeStrokes(v, {Tone()});
        DUzoStreamMemory s;
        s.Adopt(e.bytes);
        // A position other than 0 shows that the probe puts the stream back where it was, and does
        // not merely rewind it.
        s.Seek(7);
        EXPECT_EQ(ProbeCodecVersion(s), v) << VersionName(v);
        EXPECT_EQ(s.Tell(), 7);
    }
    DUzoStreamMemory junk;
    junk.Adopt(std::vector<uint8_t>(64, 'x'));
    junk.Seek(3);
    // Data of no known format gives the default version, and here too the position is restored.
    EXPECT_EQ(ProbeCodecVersion(junk), CodecVersion{});
    EXPECT_EQ(junk.Tell(), 3);
}

TEST(CodecSections, MapValueConversions)
{
    EXPECT_EQ(GainToFile(0.0), 1048576u);
    // 0 dB is 2^20 in the file, and 9 dB is that times 10^(9/20), about 2.818.
    EXPECT_EQ(GainToFile(9.0), 2955289u);
    EXPECT_NEAR(GainFromFile(1048576), 0.0, 1e-12);
    EXPECT_EQ(DetuneToFile(100), 256u);
    // A semitone is 256 steps, so -1 cent is -2.56, cut to -2 and stored as 24-bit two's
    // complement. Reading turns -2 into -0.78 cents, which has to round to -1 for the value to
    // survive.
    EXPECT_EQ(DetuneToFile(-1), 0xFFFFFEu);
    EXPECT_EQ(DetuneFromFile(256), 100);
    EXPECT_EQ(DetuneFromFile(0xFFFFFE), -1);
}

// Pins the byte layout of the map first with default values, then with parameters that can be told
// apart, and at last reads them back from a whole file.
TEST(CodecSections, Format4MapDefaultsAndParameterOrder)
{
    SSmpFile file;
    std::vector<uint8_t> b = WriteOne(CSectionMap(file), kF4);
    // Header 12, gain 3, detune 3, keys 1280, then the 13 parameter bytes.
    const size_t params = 12 + 6 + 1280;
    EXPECT_EQ(Slice(b, params, 13), std::vector<uint8_t>(13, 0));
    EXPECT_EQ(Slice(b, params + 13, 4), (std::vector<uint8_t>{2, 2, 2, 2}));
    // Four 24-bit words of 0x100000, the value GainToFile gives for 0 dB.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Slice(b, params + 17 + 3 * i, 3), (std::vector<uint8_t>{0x10, 0, 0}));
    // Adds up the parts after the keys: 13 parameter bytes, 4 single bytes, 12 bytes of gain words
    // and 2 more, which puts the zones at offset 1329.
    const size_t zones = params + 13 + 4 + 12 + 2;
    EXPECT_EQ(b[zones], 0);
    EXPECT_EQ(U32(b, zones + 1), 1u);
    EXPECT_EQ(b[zones + 5], 0);

    // The writer's order (1, 2, 3, 6, 8, 4, 5, 7, 9) is also the reader's.
    for (int i = 0; i < 9; ++i)
        file.m_map.m_mapParam[i] = 0x11 * (i + 1);
    b = WriteOne(CSectionMap(file), kF4);
    // Nine values fill 13 bytes, the other four being zero. Parameters 6 and 8 stand before 4 and
    // 5, so a writer that went through them by number would fail here.
    EXPECT_EQ(Slice(b, params, 13), (std::vector<uint8_t>{0x11, 0x22, 0x00, 0x33, 0x00, 0x66, 0x00, 0x88, 0x00,
                                                          0x44, 0x55, 0x77, 0x99}));
    SEncoded e = EncodeStrokes(kF4, {Tone()}, &file);
    SDecoded d;
    DecodeAll(e.bytes, d);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(d.file.m_map.m_mapParam[i], 0x11 * (i + 1)) << "parameter " << i + 1;
}

// Zones come back in the opposite order, the higher one first. Strokes lie in one flat list in
// zone order, so they must move along or the stroke counts would assign them to the wrong zone.
TEST(CodecSections, Version12MapMovesStrokesWithTheirZones)
{
    SSmpFile file;
    SMapZone low(40), high(60);
    low.m_topNote = 50;
    high.m_topNote = 70;
    file.m_map.AddZone(low);
    // AddStroke is given no zone: strokes belong to the zone added last, so 1 and 2 go to the low
    // zone before the high one is added.
    for (int id : {1, 2}) {
        SMapStroke s;
        s.m_strokeId = id;
        file.m_map.AddStroke(s);
    }
    file.m_map.AddZone(high);
    SMapStroke s3;
    s3.m_strokeId = 3;
    file.m_map.AddStroke(s3);
    SEncoded e = EncodeStrokes(kF3, {Tone(1), Tone(2), Tone(3)}, &file);
    SDecoded d;
    DecodeAll(e.bytes, d);
    const SMap& m = d.file.m_map;
    ASSERT_EQ(m.m_zones.size(), 2u);
    EXPECT_EQ(m.m_zones[0].m_rootKey, 60);
    EXPECT_EQ(m.m_zones[0].m_strokeCount, 1);
    // The bottom note is derived from the neighbour: the low zone ends at 50, so this one begins
    // at 51.
    EXPECT_EQ(m.m_zones[0].m_btmNote, 51);
    EXPECT_EQ(m.m_zones[1].m_rootKey, 40);
    EXPECT_EQ(m.m_zones[1].m_btmNote, 0);
    ASSERT_EQ(m.m_strokes.size(), 3u);
    // Stroke 3 has followed its zone to the front, while 1 and 2 keep their order within theirs.
    EXPECT_EQ(m.m_strokes[0].m_strokeId, 3);
    EXPECT_EQ(m.m_strokes[1].m_strokeId, 1);
    EXPECT_EQ(m.m_strokes[2].m_strokeId, 2);
}

// The map given to the encoder is empty, so what is checked here is built up from the two strokes
// while reading.
TEST(CodecSections, LegacyFormatsRebuildZones)
{
    for (const CodecVersion& v : {kF1, kF2}) {
        SSmpFile file;
        SEncoded e = EncodeStrokes(v, {Tone(4), Tone(6)}, &file);
        SDecoded d;
        DecodeAll(e.bytes, d, "Grand_Bright_Hall 2.5.vsmp");
        const SMap& m = d.file.m_map;
        ASSERT_EQ(m.m_zones.size(), 2u) << VersionName(v);
        // Zones come back one per stroke with the stroke's root key (64, the default).
        EXPECT_EQ(m.m_zones[0].m_rootKey, 64);
        EXPECT_EQ(m.m_zones[0].m_topNote, 32);
        EXPECT_EQ(m.m_zones[0].m_strokeCount, 1);
        EXPECT_EQ(m.m_zones[0].m_btmNote, 1);
        // Format 1 takes the names and the revision from the file name passed to DecodeAll, where
        // 2.5 gives a revision of 50.
        if (v.format == 1) {
            EXPECT_EQ(d.file.m_mainName, L"Grand");
            EXPECT_EQ(d.file.m_subName, L"Bright");
            EXPECT_EQ(d.file.m_auxName, L"Hall");
            EXPECT_EQ(d.file.m_revision, 50);
        }
    }
}

TEST(CodecSections, PresetBodies)
{
    SSmpFile file;
    SPreset& p = file.CreatePreset();
    // The summary counts from 1 and the parameters from 100, so the first byte of a body tells
    // which of the two was written.
    for (int i = 0; i < 9; ++i)
        p.m_summary[static_cast<size_t>(i)] = i + 1;
    for (int i = 0; i < 24; ++i)
        p.m_params[static_cast<size_t>(i)] = 100 + i;
    // The revision matters as well as the format: format 3 writes the 9 summary bytes at revision
    // 11 and the 24 parameters in kF3, and one revision of format 4 writes no body at all.
    struct SCase {
        CodecVersion version;
        size_t body;      // bytes of the body
        uint8_t first;    // its first byte
    } cases[] = {
        {kF2, 9, 1},
        {{3, 0, 2, 11}, 9, 1},
        {kF3, 24, 100},
        {kF4, 105, 0},
        {{4, 0, 2, 3}, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b = WriteOne(CSectionPreset(file), c.version);
        const size_t header = c.version.format >= 3 ? 12 : 9;
        const size_t word = c.version.format >= 3 ? 4 : 3;
        // Rounds the section up to whole words of 4 bytes, or 3 in format 2: 12 + 9 = 21 becomes
        // 24, and 12 + 105 = 117 becomes 120.
        size_t padded = (header + c.body + word - 1) / word * word;
        EXPECT_EQ(b.size(), padded) << c.version.format << "/" << c.version.revision;
        if (c.body) {
            EXPECT_EQ(b[header], c.first);
        }
    }
    // Format 4: 105 bytes plus 3 padding bytes, length 108, marker 0 0 0 1 at body offset 91.
    std::vector<uint8_t> b = WriteOne(CSectionPreset(file), kF4);
    // The length includes the padding but not the 12 header bytes.
    EXPECT_EQ(U32(b, 8), 108u);
    EXPECT_EQ(U32(b, 12 + 91), 1u);

    // Format 3 with revision 12 reproduces the 24 parameter bytes.
    SEncoded e = EncodeStrokes(kF3, {Tone()}, &file);
    SDecoded d;
    DecodeAll(e.bytes, d);
    ASSERT_TRUE(d.file.m_preset);
    EXPECT_EQ(d.file.m_preset->m_params, p.m_params);
    // Of the two flag bits in the mask 6, reading this preset must set the lower one and leave the
    // other clear.
    EXPECT_EQ(d.file.m_flags & 6, 2);
}

// The fields behind the marker are given values unlike their defaults, so the test can tell
// whether they were read. The parameter set to 77 lies before the marker and has to survive in
// both variants.
TEST(CodecSections, Format4PresetWithoutMarkerKeepsDefaults)
{
    SSmpFile file;
    SPreset& p = file.CreatePreset();
    p.m_details.m_detailFlagC = true;
    p.m_details.m_detailExtra[4] = 9;
    p.m_details.m_detailParams[21] = 77;
    std::vector<uint8_t> full = WriteOne(CSectionPreset(file), kF4);
    for (int variant = 0; variant < 2; ++variant) {
        // Body cut after flag B (91 bytes, padded to 92), or marker bytes all zero.
        std::vector<uint8_t> b = full;
        if (variant == 0) {
            b.resize(12 + 92);
            // The length is stored high byte first at offsets 8 to 11. Both 108 and 92 fit in the
            // last byte, so changing that one is enough to match the cut body.
            b[11] = 92;
        } else {
            // The marker takes body offsets 91 to 94 and holds 1, so clearing its last byte makes
            // it zero.
            b[12 + 94] = 0;
        }
        // The section reader finds its section by scanning a file, so a file header has to stand
        // in front.
        std::vector<uint8_t> head = WriteOne(CSectionVSMP(file), kF4);
        head.insert(head.end(), b.begin(), b.end());
        DUzoStreamMemory s;
        s.Adopt(head);
        SSmpFile out;
        CSectionPreset reader(out);
        // Read returns 0 on success, which a preset without the marker still counts as.
        ASSERT_EQ(reader.Read(kF4, GetCodingProfile(kF4), s), 0);
        EXPECT_FALSE(out.m_preset->m_details.m_detailFlagC);
        EXPECT_EQ(out.m_preset->m_details.m_detailExtra[4], 0);
        EXPECT_EQ(out.m_preset->m_params[21], 77);
        EXPECT_EQ(reader.GetReadFormat(), 4);
    }
}

TEST(CodecSections, HeaderCategoryAndMeta)
{
    SSmpFile file;
    file.m_appBuild = 0x123456;
    file.m_mainName = L"Grand\u00e9Piano";
    SCategory& c = file.CreateCategory();
    c.m_category = 17;
    c.m_subCategory = 4;
    std::vector<uint8_t> cat = WriteOne(CSectionCategory(file), kF2);
    // In format 2, category 17 with subcategory 4 is written as 7 and 0. Format 4, at the end of
    // this test, gives 17 back.
    EXPECT_EQ(cat[9], 7);
    EXPECT_EQ(cat[10], 0);
    std::vector<uint8_t> hdr = WriteOne(CSectionCommon(file), kF3);
    // The build number stands in the first six bytes of the body, high byte first.
    EXPECT_EQ(Slice(hdr, 12, 6), (std::vector<uint8_t>{0, 0, 0, 0x12, 0x34, 0x56}));
    // The name begins at body offset 10 and the letter follows the five of "Grand". The
    // replacement is permanent: decoding gives "Grand_Piano".
    EXPECT_EQ(hdr[12 + 10 + 5], '_');   // the non-ASCII letter
    EXPECT_EQ(hdr.size(), 12u + 112u);

    SEncoded e = EncodeStrokes(kF4, {Tone()}, &file);
    long meta = FindSection(e.bytes, "meta", 4);
    ASSERT_GE(meta, 0);
    // The meta section is the last one, with 12 bytes of header and 12 of body.
    EXPECT_EQ(static_cast<size_t>(meta) + 24, e.bytes.size());
    EXPECT_EQ(U32(e.bytes, static_cast<size_t>(meta) + 8), 12u);
    // Two bytes into its body the section stores its own offset, which equals the number of bytes
    // before it. Adding a section earlier in the file changes this value.
    EXPECT_EQ(U32(e.bytes, static_cast<size_t>(meta) + 14), static_cast<uint32_t>(meta));
    SDecoded d;
    DecodeAll(e.bytes, d);
    ASSERT_TRUE(d.file.m_meta);
    EXPECT_EQ(d.file.m_meta->m_kind, 2);
    EXPECT_EQ(d.file.m_meta->m_dataSize, static_cast<uint32_t>(meta));
    EXPECT_EQ(d.file.m_mainName, L"Grand_Piano");
    ASSERT_TRUE(d.file.m_category);
    EXPECT_EQ(d.file.m_category->m_category, 17);
}

TEST(CodecSections, ScanSkipsUnknownSectionsAndFindsTheFirstOfATag)
{
    // File header, an unknown "zzz" section, two "hdr" sections (format 2 framing).
    DUzoStreamMemory s;
    WriteSectionHeader(2, {kTagVRS, 11, 0}, s);
    WriteSectionHeader(2, {0x7A7A7A, 1, 3}, s);
    s.WriteU24(0xABCDEF);
    WriteSectionHeader(2, {kTagHdr, 9, 3}, s);
    s.WriteU24(1);
    WriteSectionHeader(2, {kTagHdr, 9, 3}, s);
    s.WriteU24(2);
    // The stream stands at its end after the writes, so the cursor has to begin at the start of
    // the file by itself.
    CSectionCursor cursor(2, s);
    ASSERT_TRUE(cursor.FindSection(kTagHdr));
    // A successful search leaves the stream at the start of the body, and the value 1 shows that
    // the first of the two sections was taken.
    EXPECT_EQ(s.ReadU24(), 1u);
    EXPECT_FALSE(CSectionCursor(2, s).FindSection(kTagMap));
    // A length that would wrap the position ends the scan.
    DUzoStreamMemory w;
    WriteSectionHeader(2, {kTagVRS, 11, 0}, w);
    // A length of -9 cancels the 9 header bytes, so the next header would be this one again and
    // the scan would never end.
    WriteSectionHeader(2, {0x7A7A7A, 1, -9}, w);
    EXPECT_FALSE(CSectionCursor(2, w).FindSection(kTagHdr));
}

TEST(CodecSections, Format1MapVersion8LengthCorrection)
{
    // A version-8 map counts 3 bytes too many per entry: the section after it is still found.
    DUzoStreamMemory s;
    WriteSectionHeader(1, {kTagVRS, 8, 0}, s);
    const uint32_t entries = 2;
    // The stored length is 786 + 24 + 6 = 816, but the body written below has 783 + 3 + 24 = 810
    // bytes. Without the correction the scan would land 6 bytes inside the next section.
    WriteSectionHeader(1, {kTagMap, 8, static_cast<int32_t>(786 + 12 * entries + 3 * entries)}, s);
    for (int i = 0; i < 783; ++i)
        s.WriteU8(0);
    s.WriteU24(entries);
    for (uint32_t i = 0; i < 12 * entries; ++i)
        s.WriteU8(0);
    WriteSectionHeader(1, {kTagSty, 5, 9}, s);
    for (int i = 0; i < 9; ++i)
        s.WriteU8(static_cast<uint8_t>(i));
    CSectionCursor cursor(1, s);
    EXPECT_TRUE(cursor.FindSection(kTagSty));
}

TEST(CodecSections, StrokeSectionFields)
{
    // No loop: loop and end positions equal; a loop: its position is a multiple of the granule.
    for (const CodecVersion& v : AllVersions()) {
        SStrokeInput plain = Tone(1);
        SStrokeInput looped = Tone(2);
        looped.looped = true;
        looped.loopStart = 333;
        SEncoded e = EncodeStrokes(v, {plain, looped});
        SDecoded d;
        DecodeAll(e.bytes, d);
        EXPECT_FALSE(d.strokes[1].settings.m_loopEnabled);
        EXPECT_TRUE(d.strokes[2].settings.m_loopEnabled);
        const int32_t granule = GetCodingProfile(v).loopGranuleWords;
        long stk = FindSection(e.bytes, "stk", v.format);
        ASSERT_GE(stk, 0);
        // Skips the section header to reach the body, in which the loop position is at offset 36
        // and the end position at 45.
        size_t body = static_cast<size_t>(stk) + (v.format >= 3 ? 12 : 9);
        uint32_t loopWord = U32(e.bytes, body + 36), endWord = U32(e.bytes, body + 45);
        EXPECT_EQ(loopWord % static_cast<uint32_t>(granule), 0u) << VersionName(v);
        // This also makes sure that the two positions above belong to the looped stroke, as the
        // search finds the first stroke section.
        EXPECT_EQ(U32(e.bytes, body), 2u);   // descending stroke ids: 2 comes first
        EXPECT_NE(loopWord, endWord);
    }
    // +1200 cents doubles the rate; a rate that does not fit 16 bits is refused.
    SStrokeInput up = Tone();
    up.rate = 22050;
    up.detune = 1200;
    SEncoded e = EncodeStrokes(kF4, {up});
    SDecoded d;
    DecodeAll(e.bytes, d);
    EXPECT_EQ(d.strokes[1].info.sampleRate, 44100);
    // 1100 cents multiply the rate by about 1.888, so 35002 becomes about 66075, above the 65535
    // that 16 bits can hold.
    up.rate = 35002;
    up.detune = 1100;
    EXPECT_THROW(EncodeStrokes(kF4, {up}), CSmpEncode::EException);
    // A gain word past 24 bits is carried into the exponent, quiet strokes (normalised up)
    // included: 10 dB more stays 10 dB more.
    struct SGainCase {
        // The first two rows share one amplitude and the last two another, so within a pair the
        // gain setting alone changes, by 10 dB.
        float gain;
        double amplitude;
    } gains[] = {{40.0f, 0.5}, {30.0f, 0.5}, {30.0f, 0.1}, {20.0f, 0.1}};
    std::vector<double> decodedGains;
    for (const auto& g : gains) {
        SStrokeInput in = Tone();
        in.samples = Sine(800, 1, 16, 50, g.amplitude);
        in.gain = g.gain;
        SDecoded decoded;
        DecodeAll(EncodeStrokes(kF4, {in}).bytes, decoded);
        decodedGains.push_back(decoded.strokes.at(1).settings.m_gain);
    }
    // Compares differences rather than absolute gains, with a small tolerance because the stored
    // word is a whole number.
    EXPECT_NEAR(decodedGains[0] - decodedGains[1], 10.0, 0.01);
    EXPECT_NEAR(decodedGains[2] - decodedGains[3], 10.0, 0.01);
}

// Checks the stored fields directly, without encoding any samples. At 0 dB the word is 2^20 / 2 =
// 524288.
TEST(CodecSections, GainWordWithoutNormalisation)
{
    SStrokeSettings st;
    SSmpInfo info;
    info.bits = 16;
    info.sampleRate = 44100;
    SStrokeCode code;
    code.m_shift = -2;
    SStrokeFields f = ComputeStrokeFields(st, info, code, false, 1234);
    EXPECT_EQ(f.gainWord, 1048576u / 2);
    // The exponent is 25 minus the depth minus the shift: 25 - 16 + 2 = 11 here, and 9 in the
    // table below, where the shift is 0.
    EXPECT_EQ(f.gainExponent, 25 - 16 + 2);
    // Words past 24 bits: the bits shifted out of the word go into the exponent.
    code.m_shift = 0;
    // 30 dB gives 16579442, still below 2^24, so the exponent stays 9. 40 dB gives 52428800, which
    // is halved twice to 13107200 while the exponent rises by 2 to 11. 120 dB needs 15 halvings
    // and ends at 24.
    const struct {
        float gain;
        uint32_t word;
        int32_t exponent;
    } carried[] = {{0.0f, 524288, 9}, {30.0f, 16579442, 9}, {40.0f, 13107200, 11}, {60.0f, 16384000, 14},
                   {120.0f, 16000000, 24}};
    for (const auto& c : carried) {
        st.m_gain = c.gain;
        const SStrokeFields g = ComputeStrokeFields(st, info, code, false, 1234);
        EXPECT_EQ(g.gainWord, c.word) << c.gain;
        EXPECT_EQ(g.gainExponent, c.exponent) << c.gain;
        EXPECT_TRUE(g.FitsFields()) << c.gain;
    }
    st.m_gain = 0.0f;
    EXPECT_EQ(f.decay, 0x800000u);
    EXPECT_NE(LoopDecayCoefficient(true, 2.0f), 0x800000u);
    // The coefficient is stored as an integer, so converting the decay there and back returns it
    // within a tolerance and not exactly.
    EXPECT_NEAR(LoopDecayFromCoefficient(LoopDecayCoefficient(true, 2.0f)), 2.0f, 0.01f);
}
