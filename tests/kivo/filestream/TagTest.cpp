/*
 * Checks the four-character tag in its text, integer and raw byte forms, and the file type codes
 * built on it. Text and integer input end at the first zero byte, while FromBytes keeps what
 * follows. That difference decides which tags compare equal.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "kivo/filestream/FileTypes.h"
#include "kivo/filestream/Tag.h"

using namespace Kivo::FileStream;

TEST(Tag, EmptyTagIsFiveZeroBytes)
{
    const CTag tag;
    // The fifth byte is a terminator after the four tag characters.
    EXPECT_EQ(0, std::memcmp(tag.Bytes(), "\0\0\0\0\0", 5));
    EXPECT_TRUE(tag.IsEmpty());
    EXPECT_EQ(wxString(), tag.ToString());
    EXPECT_EQ(CTag(wxString()), tag);
}

TEST(Tag, TextKeepsFirstFourCharacters)
{
    EXPECT_EQ(CTag(wxString("vsmp3")), CTag(wxString("vsmp")));
    EXPECT_EQ(wxString("vsmp"), CTag("vsmp4").ToString());
    const CTag two("ab");
    EXPECT_EQ(0, std::memcmp(two.Bytes(), "ab\0\0\0", 5));
    EXPECT_EQ(wxString("ab"), two.ToString());
}

TEST(Tag, IntegerFormIsMostSignificantFirst)
{
    // The letters are 0x76, 0x73, 0x6D and 0x70. Shorter text fills from the top, so "vs" leaves
    // the two low bytes zero.
    EXPECT_EQ(0x76736D70u, TagToInt("vsmp"));
    EXPECT_EQ(CTag("vsmp"), CTag(0x76736D70u));
    EXPECT_EQ(wxString("vsmp"), IntToTagString(0x76736D70u));
    EXPECT_EQ(0x76730000u, TagToInt("vs"));
    EXPECT_EQ(wxString("vs"), IntToTagString(0x76730000u));
    // A zero byte ends the text.
    EXPECT_EQ(wxString("v"), IntToTagString(0x76007370u));
    // The bytes 0x73 and 0x70 after the zero are dropped here too, or the tags would differ.
    EXPECT_EQ(CTag("v"), CTag(0x76007370u));
}

TEST(Tag, ComparisonLooksAtAllFourBytes)
{
    const unsigned char a[4] = {'v', 0, 'x', 0};
    const unsigned char b[4] = {'v', 0, 'y', 0};
    EXPECT_NE(CTag::FromBytes(a), CTag::FromBytes(b));
    // Both read as "v", so equal text does not imply equal tags.
    EXPECT_EQ(CTag::FromBytes(a).ToString(), CTag::FromBytes(b).ToString());
}

TEST(Tag, WildcardIsStarAndThreeZeros)
{
    EXPECT_EQ(0, std::memcmp(CTag::Any.Bytes(), "*\0\0\0\0", 5));
    // Equality gives the wildcard no special meaning.
    EXPECT_NE(CTag::Any, CTag("vsmp"));
}

TEST(FileTypes, CodesAndTheirTags)
{
    EXPECT_EQ(wxString("vpno"), kExtVpno);
    EXPECT_EQ(wxString("vsp"), kExtVsp);
    EXPECT_EQ(wxString("vsmp"), kExtVsmp);
    EXPECT_EQ(wxString("vsmp3"), kExtVsmp3);
    EXPECT_EQ(wxString("vsmp4"), kExtVsmp4);
    EXPECT_EQ(wxString("vpip"), kExtVpip);
    EXPECT_EQ(wxString("vpdl"), kExtVpdl);
    // "vsp" is three letters and a zero byte, as read from a package header.
    const unsigned char fromHeader[4] = {'v', 's', 'p', 0};
    EXPECT_EQ(CTag::FromBytes(fromHeader), CTag(kExtVsp));
    // All three extensions collapse to one tag, so telling them apart takes the extension text.
    EXPECT_EQ(CTag(kExtVsmp), CTag(kExtVsmp3));
    EXPECT_EQ(CTag(kExtVsmp), CTag(kExtVsmp4));
}

TEST(FileTypes, PartitionNamesAreExact)
{
    EXPECT_EQ(wxString("Piano"), kPartitionPiano);
    EXPECT_EQ(wxString("Samp Lib"), kPartitionSampLib);
    EXPECT_NE(wxString("samp lib"), kPartitionSampLib);
    EXPECT_NE(wxString("SampLib"), kPartitionSampLib);
}
