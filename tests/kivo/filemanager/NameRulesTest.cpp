/*
 * Checks the rules that turn arbitrary text into instrument names, file names and unused paths or
 * names. Table-driven tests feed inputs to the free functions, and scratch directories let
 * MakeUniquePath see real files. GetUniqueName is driven through IsNameUsed, answered by a
 * recording set or by CNameCheck over a local file collection.
 */
#include <gtest/gtest.h>

#include <set>

#include "FileManagerTestUtil.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/NameRules.h"

using namespace Kivo::FileManager::Util;

namespace {

struct SPair {
    const wchar_t* in;
    const wchar_t* out;
};

// Answers from a fixed set and records each question, so a test can check how many names were
// tried as well as the result.
class CUsedSet : public IGetUniqueName {
public:
    std::set<wxString> used;
    std::vector<wxString> asked;
    bool IsNameUsed(const wxString& name) override
    {
        asked.push_back(name);
        return used.count(name) != 0;
    }
};

}  // namespace

TEST(NameRules, ValidNames)
{
    // Letters outside ASCII, dots, slashes and underscores each become one dash. Input that is
    // empty or just whitespace becomes "Unnamed".
    const SPair valid[] = {
        {L"Strings_Lrg", L"Strings-Lrg"}, {L"   ", L"Unnamed"},  {L"", L"Unnamed"},
        {L"\t\n", L"Unnamed"},            {L"\u00dcber", L"-ber"}, {L"Pad 2-b", L"Pad 2-b"},
        {L"a.b/c", L"a-b-c"},
    };
    for (const SPair& c : valid)
        EXPECT_EQ(MakeValidName(c.in), wxString(c.out)) << wxString(c.in);
    // A bracketed number survives if it ends the name, holds digits alone and follows a space.
    // Otherwise both brackets turn into dashes.
    const SPair file[] = {
        {L"Bells (2)", L"Bells (2)"}, {L"Bells(2)", L"Bells-2-"},   {L"Bells (x2)", L"Bells -x2-"},
        {L"(2)", L"-2-"},             {L"Bells ()", L"Bells --"},  {L"B_s (12)", L"B-s (12)"},
        {L"Bells (2) x", L"Bells -2- x"}, {L"Bells )2(", L"Bells -2-"},
    };
    for (const SPair& c : file)
        EXPECT_EQ(MakeValidFileName(c.in), wxString(c.out)) << wxString(c.in);
}

TEST(NameRules, HashSuffix)
{
    // The cut is at the last '#', whatever follows it, so "A#B#C" keeps "A#B" and "#4" leaves an
    // empty string.
    const SPair strip[] = {
        {L"Bells#3", L"Bells"}, {L"A#B#C", L"A#B"}, {L"Strings Lrg 5.3#1", L"Strings Lrg 5.3"},
        {L"Bells", L"Bells"},   {L"#4", L""},
    };
    for (const SPair& c : strip)
        EXPECT_EQ(StripHashSuffix(c.in), wxString(c.out)) << wxString(c.in);
    EXPECT_TRUE(HasHash("A#"));
    EXPECT_FALSE(HasHash("A"));
}

TEST(NameRules, UniquePathCountsUp)
{
    VaskTest::CScratchDir dir;
    const auto touch = [&](const char* name) { VaskTest::WriteText(dir / name, "x"); };
    EXPECT_EQ(MakeUniquePath(FmTest::Wx(dir / "Bells.vpno")), FmTest::Wx(dir / "Bells.vpno"));
    touch("Bells.vpno");
    EXPECT_EQ(MakeUniquePath(FmTest::Wx(dir / "Bells.vpno")), FmTest::Wx(dir / "Bells#1.vpno"));
    touch("Bells#1.vpno");
    EXPECT_EQ(MakeUniquePath(FmTest::Wx(dir / "Bells.vpno")), FmTest::Wx(dir / "Bells#2.vpno"));
    // A path that already carries a number counts on from it: #9 gives #10, although #2 is still
    // free.
    touch("Bells#9.vpno");
    EXPECT_EQ(MakeUniquePath(FmTest::Wx(dir / "Bells#9.vpno")), FmTest::Wx(dir / "Bells#10.vpno"));
    VaskTest::CScratchDir other;
    // A suffix that is not a number is dropped and counting starts at 1.
    VaskTest::WriteText(other / "Bells#abc.vpno", "x");
    EXPECT_EQ(MakeUniquePath(FmTest::Wx(other / "Bells#abc.vpno")), FmTest::Wx(other / "Bells#1.vpno"));
    touch("Pad");
    EXPECT_EQ(MakeUniquePath(FmTest::Wx(dir / "Pad")), FmTest::Wx(dir / "Pad#1"));
}

TEST(NameRules, UniqueNames)
{
    // With found set to false, the out text is not compared.
    struct SCase {
        const wchar_t* base;
        std::vector<wxString> used;
        bool found;
        const wchar_t* out;
    };
    // Names are limited to 16 bytes. "Fifteen chars x" plus " 2" would need 17, so the base loses
    // its last character, which leaves two spaces before the 2. A trailing number is raised in
    // place, so "Bells 7" tries 8 and then 9.
    const SCase cases[] = {
        {L"Twenty Characters!!!", {}, true, L"Twenty Character"},
        {L"Fifteen chars 1", {"Fifteen chars 1"}, true, L"Fifteen chars 2"},
        {L"Fifteen chars x", {"Fifteen chars x"}, true, L"Fifteen chars  2"},
        {L"Bells 7", {"Bells 7", "Bells 8"}, true, L"Bells 9"},
        {L"Bells ", {"Bells "}, true, L"Bells 1"},
        {L"Bells", {"Bells", "Bells 2"}, true, L"Bells 3"},
        {L"Bells 999", {"Bells 999"}, false, L""},
        // A 16-character base is cut to make room for the number.
        {L"Sixteen chars xx", {"Sixteen chars xx", "Sixteen chars  2"}, true, L"Sixteen chars  3"},
        // Windows-1252 counts one byte for a character such as the euro sign.
        {L"\u20ac Pad", {wxString(L"\u20ac Pad")}, true, L"\u20ac Pad 2"},
    };
    for (const SCase& c : cases) {
        CUsedSet names;
        names.used.insert(c.used.begin(), c.used.end());
        wxString out;
        EXPECT_EQ(names.GetUniqueName(c.base, out), c.found) << wxString(c.base);
        if (c.found) {
            EXPECT_EQ(out, wxString(c.out)) << wxString(c.base);
        }
    }
    // A used base ending in " 999" gives up before trying any other name.
    CUsedSet full;
    full.used.insert("Bells 999");
    wxString out;
    EXPECT_FALSE(full.GetUniqueName("Bells 999", out));
    EXPECT_EQ(full.asked.size(), 1u);
    // Every number taken.
    CUsedSet taken;
    taken.used.insert("Pad");
    // Numbering stops at 999, so filling 2 to 999 leaves no candidate.
    for (int k = 2; k < 1000; ++k)
        taken.used.insert(wxString::Format("Pad %d", k));
    EXPECT_FALSE(taken.GetUniqueName("Pad", out));
    // A name with no Windows-1252 form is refused.
    CUsedSet any;
    EXPECT_FALSE(any.GetUniqueName(L"Pad \u4e00", out));
}

TEST(NameRules, UniqueNameCountsBytesNotCharacters)
{
    CUsedSet names;
    // 16 characters: 16 bytes in Windows-1252, 18 in UTF-8.
    const wxString base = L"\u00c9l\u00e9gie pour cors";
    names.used.insert(base);
    wxString out;
    ASSERT_TRUE(names.GetUniqueName(base, out));
    // The base is cut to 14 characters and " 2" fills the 16 bytes. Counting UTF-8 bytes would
    // have cut more.
    EXPECT_EQ(out, wxString(L"\u00c9l\u00e9gie pour co 2"));
}

TEST(NameRules, NameCheckOverCollection)
{
    Kivo::FileManager::CLocalFileCollection files;
    // Names are compared without folder, extension and hash suffix, so this file occupies "Bells"
    // and not "Bells#2". Case matters.
    files.Add("/x/Bells#2.vpno");
    files.Add("/x/Pad.vsmp");
    CNameCheck check(files);
    EXPECT_TRUE(check.IsNameUsed("Bells"));
    EXPECT_TRUE(check.IsNameUsed("Pad"));
    EXPECT_FALSE(check.IsNameUsed("Bells#2"));
    EXPECT_FALSE(check.IsNameUsed("pad"));
    wxString out;
    ASSERT_TRUE(check.GetUniqueName("Bells", out));
    EXPECT_EQ(out, "Bells 2");
}
