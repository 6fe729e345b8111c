/*
 * Holds one table of section identifiers per format and works out which table a file needs.
 * DetectFormat takes the first identifier of the file; when it answers 3, the version of the map
 * section is still needed to pick the variant. GetSectionIds then gives the table whose entries
 * MatchSection compares with the headers read.
 */
#include "kivo/filestream/sectionid/SectionId.h"

namespace Kivo::FileStream {

namespace {

// Entries follow the field order of SFormatSectionIds. Those without a third value keep length -1
// and so accept any body length.
constexpr SFormatSectionIds kFormat1{
    {kTagVRS, 8, 0},   {kTagHdr, 8},  {kTagCat, 4},  {kTagMap, 9},
    {kTagSty, 5},      {kTagPar, 9},  {kTagStk, 8},  {kTagMeta, 1},
};
constexpr SFormatSectionIds kFormat2{
    {kTagVRS, 11, 0},  {kTagHdr, 9},  {kTagCat, 5},  {kTagMap, 10},
    {kTagSty, 5},      {kTagPar, 9},  {kTagStk, 9},  {kTagMeta, 1},
};
constexpr SFormatSectionIds kFormat3A{
    {kTagVSMP, 30, 4}, {kTagHdr, 10}, {kTagCat, 7},  {kTagMap, 12},
    {kTagSty, 7},      {kTagPar, 9},  {kTagStk, 10}, {kTagMeta, 1},
};
// Differs from variant A only in the map version (14, not 12) and the stk version (11, not 10).
constexpr SFormatSectionIds kFormat3B{
    {kTagVSMP, 30, 4}, {kTagHdr, 10}, {kTagCat, 7},  {kTagMap, 14},
    {kTagSty, 7},      {kTagPar, 9},  {kTagStk, 11}, {kTagMeta, 1},
};
constexpr SFormatSectionIds kFormat4{
    {kTagVSMP, 40, 4}, {kTagHdr, 11}, {kTagCat, 7},  {kTagMap, 21},
    {kTagSty, 17},     {kTagPar, 9},  {kTagStk, 11}, {kTagMeta, 1},
};

}  // namespace

const SFormatSectionIds& GetSectionIds(int format, EFormat3Variant variant)
{
    // The tables are static constants, so the returned reference stays valid for the whole run.
    switch (format) {
    case 1: return kFormat1;
    case 2: return kFormat2;
    case 3: return variant == EFormat3Variant::A ? kFormat3A : kFormat3B;
    case 4: return kFormat4;
    default: return kFormat3B;
    }
}

ESectionMatch MatchSection(const SSectionId& expected, const SSectionId& read)
{
    if (read.tag != expected.tag)
        return ESectionMatch::WrongTag;
    if (read.version != expected.version)
        return ESectionMatch::WrongVersion;
    // With {kTagVSMP, 30, 4} expected, a read length of 8 is WrongLength.
    if (expected.length != -1 && read.length != expected.length)
        return ESectionMatch::WrongLength;
    return ESectionMatch::Ok;
}

int DetectFormat(const SSectionId& first)
{
    // A version counts only together with its tag: 11 means format 2 under VRS but is unknown
    // under VSMP.
    if (first.tag == kTagVSMP) {
        if (first.version == 40)
            return 4;
        if (first.version == 30)
            return 3;
        return 0;
    }
    if (first.tag == kTagVRS) {
        if (first.version == 11)
            return 2;
        if (first.version == 8)
            return 1;
    }
    return 0;
}

EFormat3Variant DetectFormat3Variant(int32_t mapVersion)
{
    return mapVersion == 12 ? EFormat3Variant::A : EFormat3Variant::B;
}

}  // namespace Kivo::FileStream
