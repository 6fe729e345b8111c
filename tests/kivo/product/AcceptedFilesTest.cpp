/*
 * Checks how a file's extension, type tag and version are matched against accepted specs, first
 * for a single spec and then for a list. A spec has optional version bounds, where -1 leaves that
 * end open, and "*" matches every extension or type. A list searches its specs in order and
 * answers with a code: 0 for a match, 1 for an unknown extension, 2 for an unknown type and 3 for
 * a known type whose version fits no spec. The list keeps clones of what it is given, so cloning
 * has to preserve the derived class.
 */
#include <gtest/gtest.h>

#include "kivo/product/AcceptedFiles.h"

using namespace Kivo::Product;

TEST(FileSpec, VersionBoundsAreUnsignedWithOpenEnds)
{
    const CFileSpec spec(wxS("vsmp"), CTag("vsmp"), 0, 199, wxS("1.x"));
    // Has the same bounds as the plain spec and differs from it in one row only: version
    // 0xFFFFFFFF is accepted although it lies above 199.
    const CFileSpecSampLib sampLib(wxS("vsmp"), CTag("vsmp"), 0, 199, wxS("1.x"));
    const CFileSpec open(wxS("vsmp"), CTag("vsmp"));
    // Shows the unsigned comparison: 0x80000000 would be negative as a signed number and fall
    // below 500, yet it is accepted.
    const CFileSpec lowOnly(wxS("vpno"), CTag("vpno"), 500, -1, wxString());
    struct Case { uint32_t v; bool spec, sampLib, open, lowOnly; };
    const Case cases[] = {
        {0, true, true, true, false},        {199, true, true, true, false}, {200, false, false, true, false},
        {0xFFFFFFFFu, false, true, true, true}, {500, false, false, true, true}, {0x80000000u, false, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spec.IsVersionAccepted(c.v), c.spec) << c.v;
        EXPECT_EQ(sampLib.IsVersionAccepted(c.v), c.sampLib) << c.v;
        EXPECT_EQ(open.IsVersionAccepted(c.v), c.open) << c.v;
        EXPECT_EQ(lowOnly.IsVersionAccepted(c.v), c.lowOnly) << c.v;
    }
}

TEST(FileSpec, ConstructionMatchingAndEquality)
{
    // With only a tag given, the tag's text doubles as the extension and both version bounds stay
    // open.
    const CFileSpec fromTag(CTag("vsp"));
    EXPECT_EQ(fromTag.GetExtension(), "vsp");
    EXPECT_EQ(fromTag.GetMinVersion(), -1);
    EXPECT_EQ(fromTag.GetMaxVersion(), -1);
    EXPECT_TRUE(fromTag.GetDisplayName().empty());

    // Extension and type differ here on purpose, so neither can stand in for the other. Extensions
    // ignore case but must match in full: "vsmp" does not match "vsmp3".
    const CFileSpec spec(wxS("vsmp3"), CTag("vsmp"), 300, 399, wxS("3.x"));
    EXPECT_TRUE(spec.MatchesExtension(wxS("VSMP3")));
    EXPECT_TRUE(spec.MatchesExtension(wxS("*")));
    EXPECT_FALSE(spec.MatchesExtension(wxS("vsmp")));
    EXPECT_TRUE(spec.MatchesType(CTag("*")));
    EXPECT_TRUE(spec.MatchesType(CTag("vsmp")));
    EXPECT_FALSE(spec.MatchesType(CTag("vsm")));
    // Equality looks at extension and type only; the object on the right has neither the bounds
    // nor the display name.
    EXPECT_TRUE(spec == CFileSpec(wxS("VSMP3"), CTag("vsmp")));
    EXPECT_FALSE(spec == CFileSpec(wxS("vsmp3"), CTag("vpno")));

    const CFileSpecSampLib sampLib(wxS("vsmp"), CTag("vsmp"), 0, 299, wxS("1.x or 2.x"));
    // Cloned through the base class interface, the copy must still be the derived type. A plain
    // spec with the upper bound 299 would refuse 0xFFFFFFFF.
    std::unique_ptr<CFileSpec> clone(sampLib.Clone());
    EXPECT_NE(dynamic_cast<CFileSpecSampLib*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->IsVersionAccepted(0xFFFFFFFFu));
    EXPECT_EQ(clone->GetDisplayName(), "1.x or 2.x");
}

TEST(FileSpecList, Lookups)
{
    CFileSpecList empty;
    EXPECT_EQ(empty.FindByExtension(wxS("vsmp")), 1);
    EXPECT_EQ(empty.FindByType(CTag("vsmp")), 2);
    EXPECT_EQ(empty.FindByTypeVersion(CTag("vsmp"), 1), 2);
    EXPECT_EQ(empty.GetExtensionFor(CTag("vsmp"), 1), "none");
    EXPECT_THROW(empty.At(0), std::out_of_range);

    CFileSpecList pianos;
    pianos.Add(CFileSpec(wxS("vpno"), CTag("vpno"), 500, 599, wxS("5.x")));
    pianos.Add(CFileSpec(wxS("vpno"), CTag("vpno"), 600, 699, wxS("6.x")));
    struct Case { const char* type; uint32_t version; int32_t expected; };
    // The answer is a result code and not a position: 650 fits the second spec and still gives 0.
    // The wildcard type does not excuse the version, so "*" with 700 gives 3.
    const Case cases[] = {{"vpno", 550, 0}, {"vpno", 650, 0}, {"vpno", 700, 3}, {"vpno", 0xFFFFFFFFu, 3},
                          {"vsmp", 550, 2}, {"*", 650, 0},    {"*", 700, 3}};
    for (const Case& c : cases) EXPECT_EQ(pianos.FindByTypeVersion(CTag(c.type), c.version), c.expected) << c.type;
    EXPECT_EQ(pianos.FindByType(CTag("vsmp")), 2);
    EXPECT_EQ(pianos.FindByType(CTag("*")), 0);
    EXPECT_EQ(pianos.FindByExtension(wxS("VPNO")), 0);
    EXPECT_EQ(pianos.FindByExtension(wxS("*")), 0);
    EXPECT_EQ(pianos.FindByExtension(wxS("vpdl")), 1);
    EXPECT_THROW(pianos.At(2), std::out_of_range);

    CFileSpecList v4;
    v4.Add(CFileSpec(wxS("vsmp4"), CTag("vsmp"), 400, 499, wxS("4.x")));
    // If nothing fits, the list falls back to its first extension, whether the version (350) or
    // the type (vpno) is wrong. Only an empty list answers "none".
    EXPECT_EQ(v4.GetExtensionFor(CTag("vsmp"), 350), "vsmp4");
    EXPECT_EQ(v4.GetExtensionFor(CTag("vpno"), 500), "vsmp4");

    CFileSpecList mixed;
    mixed.Add(CFileSpec(wxS("vsmp3"), CTag("vsmp"), 300, 399, wxS("3.x")));
    mixed.Add(CFileSpec(wxS("vsmp4"), CTag("vsmp"), 400, 499, wxS("4.x")));
    EXPECT_EQ(mixed.GetExtensionFor(CTag("vsmp"), 450), "vsmp4");
    EXPECT_EQ(mixed.GetExtensionFor(CTag("vsmp"), 100), "vsmp3");

    // A failed lookup returns a reference to one fallback spec shared by all lists, as the address
    // comparison below shows. Callers recognise it by "xxxx".
    const CFileSpec& missing = mixed.GetSpecByType(CTag("vpdl"));
    EXPECT_EQ(missing.GetExtension(), "xxxx");
    EXPECT_TRUE(missing.GetType() == CTag("xxxx"));
    EXPECT_EQ(missing.GetMinVersion(), -1);
    EXPECT_EQ(&missing, &v4.GetSpecByType(CTag("vpdl")));
    EXPECT_EQ(mixed.GetSpecByType(CTag("vsmp")).GetExtension(), "vsmp3");
}

TEST(FileSpecList, AddClonesAndRemoveDeletesFirstEqual)
{
    CFileSpecList list;
    {
        CFileSpec spec(wxS("vpno"), CTag("vpno"));
        list.Add(spec);
    }  // the caller's object is gone; the list holds its own copy
    list.Add(CFileSpec(wxS("vsp"), CTag("vsp")));
    list.Add(CFileSpec(wxS("VPNO"), CTag("vpno"), 400, 499, wxS("4.x")));
    EXPECT_EQ(list.GetCount(), 3u);
    // The argument equals both the first and the third entry, because case and bounds do not
    // count. Only the first is removed, which moves the one with minimum 400 to position 1.
    EXPECT_TRUE(list.Remove(CFileSpec(wxS("vpno"), CTag("vpno"))));
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.At(0).GetExtension(), "vsp");
    EXPECT_EQ(list.At(1).GetMinVersion(), 400);
    EXPECT_FALSE(list.Remove(CFileSpec(wxS("vpdl"), CTag("vpdl"))));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0u);
}
