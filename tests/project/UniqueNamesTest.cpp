// Unique names in a folder, the unnamed project, accent removal and file-name cleaning.

#include <wx/filefn.h>

#include "ManagerFakes.h"
#include "project/UniqueNames.h"

namespace ProjectTest {
namespace {

// Checks how free names are chosen for projects and how names are fitted and cleaned for use as
// files. The folder tests create files and directories in the scratch area, point the settings at
// them and read the resulting instrument name. The text tests run tables or single strings through
// the accent and file-name functions.
class UniqueNamesTest : public CManagerFixture {};

TEST_F(UniqueNamesTest, UnnamedTakesTheFirstFreeNumber)
{
    m_settings.m_projectFileDir = Path("sets");
    wxMkdir(Path("sets"));
    VaskTest::WriteText(m_scratch / "sets" / "Unnamed.vsmpproj", "x");
    wxMkdir(Path("sets/Unnamed 2"));  // a folder counts as taken without a project file
    SetInstrumentName("");
    // The plain name is taken by a file and number 2 by a folder. Numbering starts at 2, so the
    // first free name is number 3.
    m_manager->SetUnnamed();
    EXPECT_EQ(InstrumentName(), "Unnamed 3");
    m_manager->SetUnnamed();  // only an empty name is replaced
    EXPECT_EQ(InstrumentName(), "Unnamed 3");
}

TEST_F(UniqueNamesTest, AllCandidatesTakenKeepsTheName)
{
    struct CAllTaken : IGetGlobalName {
        bool IsTaken(const wxString&) const override { return true; }
    };
    // An empty result tells the caller that no candidate was free.
    EXPECT_EQ(CProjectManager::MakeUniqueName(CAllTaken(), "Unnamed"), "");

    struct CTakenBelow : IGetGlobalName {
        bool IsTaken(const wxString& name) const override { return name != "Pad 999"; }
    };
    // 999 is the last number tried and is itself still allowed.
    EXPECT_EQ(CProjectManager::MakeUniqueName(CTakenBelow(), "Pad"), "Pad 999");

    // Every name up to "Unnamed 999" present in the folder.
    m_settings.m_projectFileDir = Path("full");
    wxMkdir(Path("full"));
    VaskTest::WriteText(m_scratch / "full" / "Unnamed.vsmpproj", "x");
    // The plain name and numbers 2 to 999 block 999 candidates. The search then finds nothing, and
    // SetUnnamed falls back to the plain name although it is taken.
    for (int n = 2; n <= 999; ++n) {
        VaskTest::WriteText(m_scratch / "full" / ("Unnamed " + std::to_string(n) + ".vsmpproj"), "");
    }
    SetInstrumentName("");
    m_manager->SetUnnamed();
    EXPECT_EQ(InstrumentName(), "Unnamed");
}

TEST_F(UniqueNamesTest, CheckNameLooksForFolderOrFileWithExtension)
{
    wxMkdir(Path("d"));
    wxMkdir(Path("d/Folder"));
    VaskTest::WriteText(m_scratch / "d" / "File.vsmpproj", "x");
    VaskTest::WriteText(m_scratch / "d" / "Other.txt", "x");
    const CCheckName check(Path("d"), "vsmpproj");
    EXPECT_TRUE(check.IsTaken("Folder"));
    EXPECT_TRUE(check.IsTaken("File"));
    // A file counts only with the extension given to the check, so a .txt file leaves its name
    // free.
    EXPECT_FALSE(check.IsTaken("Other"));
    EXPECT_FALSE(check.IsTaken("New"));
}

TEST_F(UniqueNamesTest, SetProjectNameRecordsAnInstrumentChange)
{
    Flush();
    // Notifications from the setup are dropped here, so the single entry expected below stems from
    // SetProjectName.
    m_view.m_infos.clear();
    const wxString longName('W', 130);
    m_manager->SetProjectName(Path("work"), longName);
    Flush();
    // Fitted into the long-name field: a shorter start of the name.
    EXPECT_FALSE(InstrumentName().empty());
    EXPECT_LT(InstrumentName().length(), longName.length());
    EXPECT_TRUE(longName.StartsWith(InstrumentName()));
    EXPECT_EQ(InstrumentName(), FitInstrumentName(longName));
    ASSERT_EQ(m_view.m_infos.size(), 1u);
    EXPECT_EQ(m_view.m_infos[0].GetItems(), (std::vector<CSyncItem>{CSyncItem::Instrument(kInstName)}));
}

TEST(ReplaceAccentsTest, Table)
{
    // The two long rows pair 23 accented letters with their plain forms, position by position. A
    // letter is replaced by exactly one letter, so the length stays the same.
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"Cr\u00E8me Br\u00FBl\u00E9e", L"Creme Brulee"},
        {L"\u00C9T\u00C9", L"ETE"},
        {L"\u00E2\u00E4\u00E1\u00E0\u00F4\u00F6\u00F3\u00F2\u00FB\u00FC\u00FA\u00F9\u00E5\u00EA\u00EB\u00E9\u00E8"
         L"\u00EE\u00EF\u00ED\u00EC\u00FF\u00FD",
         L"aaaaoooouuuuaeeeeiiiiyy"},
        {L"\u00C2\u00C4\u00C1\u00C0\u00D4\u00D6\u00D3\u00D2\u00DB\u00DC\u00DA\u00D9\u00C5\u00CA\u00CB\u00C9\u00C8"
         L"\u00CE\u00CF\u00CD\u00CC\u0178\u00DD",
         L"AAAAOOOOUUUUAEEEEIIIIYY"},
        {L"Se\u00F1or \u00C7a", L"Se\u00F1or \u00C7a"},  // no plain form in the table
        {L"Plain 123", L"Plain 123"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceAccents(c.in), wxString(c.out)) << wxString(c.in);
    }
}

TEST(CleanFileNameTest, AccentsThenUnderscores)
{
    // Accents must be replaced before the underscore step, or the accented letter would become an
    // underscore instead of e. Letters without a plain form give one underscore each, while spaces
    // and the dot before the extension stay.
    EXPECT_EQ(CleanFileName(L"Caf\u00E9 Strings.vsmpproj"), "Cafe Strings.vsmpproj");
    EXPECT_EQ(CleanFileName(L"\u03B1\u03B2 Pad"), "__ Pad");
    EXPECT_EQ(CleanFileName(L"Se\u00F1or"), "Se_or");
}

}  // namespace
}  // namespace ProjectTest
