/*
 * Checks the section ids that each file format uses and the two ways of working with them.
 * GetSectionIds goes from a format and variant to its expected tags, versions and lengths, and
 * MatchSection compares one of those with an id that was read. DetectFormat and
 * DetectFormat3Variant go the other way, from an id or version to the format.
 */
#include <gtest/gtest.h>

#include "kivo/filestream/sectionid/SectionId.h"

using namespace Kivo::FileStream;

TEST(SectionId, TagsPackCharactersMostSignificantFirst)
{
    EXPECT_EQ(0x686472, kTagHdr);
    // The bytes 0x68, 0x64 and 0x72 make 0x686472, which is 6841458. A three-letter tag sits in
    // the low bytes, unlike TagToInt, which fills from the top.
    EXPECT_EQ(6841458, SectionTag("hdr"));
    EXPECT_EQ(0x565253, kTagVRS);
    EXPECT_EQ(0x56534D50, kTagVSMP);
    EXPECT_EQ(0x6D657461, kTagMeta);
    const SSectionId empty;
    EXPECT_EQ(0, empty.tag);
    EXPECT_EQ(0, empty.version);
    EXPECT_EQ(-1, empty.length);
    EXPECT_EQ(-1, SSectionId(kTagHdr, 8).length);
}

TEST(SectionId, TableOfEveryFormat)
{
    // file header, common, category, map, preset, program, stroke, meta
    const struct {
        int format;
        EFormat3Variant variant;
        int vsmpTag, vsmpVersion, vsmpLength;
        // The order must follow the rest and tags arrays below, from common to meta, because all
        // three are walked by one index.
        int versions[7];
    } rows[] = {
        {1, EFormat3Variant::B, kTagVRS, 8, 0, {8, 4, 9, 5, 9, 8, 1}},
        {2, EFormat3Variant::B, kTagVRS, 11, 0, {9, 5, 10, 5, 9, 9, 1}},
        {3, EFormat3Variant::A, kTagVSMP, 30, 4, {10, 7, 12, 7, 9, 10, 1}},
        {3, EFormat3Variant::B, kTagVSMP, 30, 4, {10, 7, 14, 7, 9, 11, 1}},
        {4, EFormat3Variant::B, kTagVSMP, 40, 4, {11, 7, 21, 17, 9, 11, 1}},
        // Unknown formats select format 3, variant B.
        {0, EFormat3Variant::A, kTagVSMP, 30, 4, {10, 7, 14, 7, 9, 11, 1}},
        {7, EFormat3Variant::A, kTagVSMP, 30, 4, {10, 7, 14, 7, 9, 11, 1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "format " << r.format);
        const SFormatSectionIds& ids = GetSectionIds(r.format, r.variant);
        // Only this section has a fixed length, 0 or 4 depending on the format. The other seven
        // carry -1.
        EXPECT_EQ(SSectionId(r.vsmpTag, r.vsmpVersion, r.vsmpLength), ids.vsmp);
        const SSectionId* rest[] = {&ids.common, &ids.category, &ids.map, &ids.preset,
                                    &ids.program, &ids.stroke, &ids.meta};
        const int32_t tags[] = {kTagHdr, kTagCat, kTagMap, kTagSty, kTagPar, kTagStk, kTagMeta};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(tags[i], rest[i]->tag) << i;
            EXPECT_EQ(r.versions[i], rest[i]->version) << i;
            EXPECT_EQ(-1, rest[i]->length) << i;
        }
    }
    // Formats other than 3 ignore the variant.
    EXPECT_EQ(&GetSectionIds(4, EFormat3Variant::A), &GetSectionIds(4, EFormat3Variant::B));
}

TEST(SectionId, MatchChecksTagThenVersionThenFixedLength)
{
    const SSectionId vsmp3 = GetSectionIds(3).vsmp;
    EXPECT_EQ(ESectionMatch::Ok, MatchSection(vsmp3, SSectionId(kTagVSMP, 30, 4)));
    EXPECT_EQ(ESectionMatch::WrongLength, MatchSection(vsmp3, SSectionId(kTagVSMP, 30, 5)));
    // Version and length are both wrong here, and the version is reported. In the next case the
    // tag differs as well and wins over both.
    EXPECT_EQ(ESectionMatch::WrongVersion, MatchSection(vsmp3, SSectionId(kTagVSMP, 40, 5)));
    EXPECT_EQ(ESectionMatch::WrongTag, MatchSection(vsmp3, SSectionId(kTagVRS, 40, 5)));
    // Length -1 accepts any length.
    const SSectionId hdr = GetSectionIds(2).common;
    EXPECT_EQ(ESectionMatch::Ok, MatchSection(hdr, SSectionId(kTagHdr, 9, 12345)));
    EXPECT_EQ(ESectionMatch::Ok, MatchSection(hdr, SSectionId(kTagHdr, 9, 0)));
}

TEST(SectionId, FormatDetection)
{
    // Tag and version must fit together: version 11 means format 2 with kTagVRS but nothing with
    // kTagVSMP. 0 stands for no known format.
    const struct {
        SSectionId first;
        int format;
    } cases[] = {
        {{kTagVSMP, 40, 4}, 4}, {{kTagVSMP, 30, 4}, 3}, {{kTagVSMP, 11, 0}, 0},
        {{kTagVRS, 11, 0}, 2},  {{kTagVRS, 8, 0}, 1},   {{kTagVRS, 30, 4}, 0},
        {{kTagHdr, 8}, 0},      {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.format, DetectFormat(c.first)) << c.first.tag << "/" << c.first.version;
    // 12 is the map version in the variant A row of the table above. Any other value tried, even
    // the unlisted 13, gives B.
    EXPECT_EQ(EFormat3Variant::A, DetectFormat3Variant(12));
    EXPECT_EQ(EFormat3Variant::B, DetectFormat3Variant(14));
    EXPECT_EQ(EFormat3Variant::B, DetectFormat3Variant(13));
}
