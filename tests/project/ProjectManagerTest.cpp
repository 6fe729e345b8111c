// The project manager: open with its version gate, failed opens, title, naming after the
// first audio file, new project, replace and the path queries.

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <wx/filefn.h>

#include "ManagerFakes.h"
#include "kivo/app/Services.h"
#include "kivo/filesystem/FolderWalk.h"
#include "project/FileResult.h"
#include "project/SyncScope.h"

namespace ProjectTest {
namespace {

// Runs the project manager against files written to a scratch folder and checks what an open, a
// new project or a replace leaves behind. Fixture and WithVersion supply project texts, which the
// tests write out and pass to OpenProject; the expected box text comes from OpenFailedText or is
// spelled out in the test. The scripted prompt, shell, settings and view record what the manager
// did, so a test that counts boxes or notifications empties those lists first. Changes are posted
// to the view, so Flush runs before its list of notifications is read.
std::string Fixture(const std::string& name)
{
    return VaskTest::ReadText(DataDir() / name);
}

// Turns the version 54 text into the same project with another version number, so that a refusal
// comes from the number alone. The key has to be in the text: without it find returns npos and
// replace throws std::out_of_range. With "48" the line reads m_fileFormatVersion = 48 and the rest
// stays as it was.
std::string WithVersion(std::string text, const std::string& version)
{
    const std::string key = "m_fileFormatVersion = 54";
    text.replace(text.find(key), key.size(), "m_fileFormatVersion = " + version);
    return text;
}

// Takes reason and advice from the result-text functions, so the tests that use it fix the layout
// (path, reason, blank line, advice) and not the wording of a code.
wxString OpenFailedText(const wxString& path, int code)
{
    return wxString::Format("Unable to open project file %s: %s.\n\n%s.", path, GetFileResultText(code),
                            GetFileResultAdvice(code));
}

class ProjectManagerTest : public CManagerFixture {};

TEST_F(ProjectManagerTest, StartsWithAnnouncedNewProject)
{
    EXPECT_EQ(m_manager->GetTitle(), "Instrument - Vask Sample Editor");
    EXPECT_EQ(m_shell.m_title, "Instrument - Vask Sample Editor");
    EXPECT_EQ(m_manager->GetProjectName(), "Instrument");
    EXPECT_EQ(m_view.m_opens, 1);
    EXPECT_EQ(m_view.m_closes, 0);
    EXPECT_FALSE(m_manager->HasProjectFile());
    EXPECT_FALSE(m_manager->HasUserFileName());
    EXPECT_EQ(CProjectManager::Get(), m_manager.get());
}

TEST_F(ProjectManagerTest, OpenOfEachFixtureVersion)
{
    wxMkdir(Path("Media"));
    WriteWav(Path("Media/a.wav"), 44100, 64);
    const std::string v54 = Fixture("v54.vsmpproj");
    struct SCase {
        std::string name;
        std::string content;
        int code;  // last result
    };
    std::vector<SCase> cases;
    for (const char* v : {"v20", "v24", "v25", "v26", "v27", "v28", "v32", "v49", "v54"}) {
        cases.push_back({std::string(v) + ".vsmpproj", Fixture(std::string(v) + ".vsmpproj"), kFileOk});
    }
    cases.push_back({"b48.vsmpproj", WithVersion(v54, "48"), kFileObsoleteBeta});
    cases.push_back({"b38.vsmpproj", WithVersion(v54, "38"), kFileObsoleteBeta});
    cases.push_back({"u55.vsmpproj", WithVersion(v54, "55"), kFileUnsupportedVersion});
    cases.push_back({"u9.vsmpproj", WithVersion(v54, "9"), kFileUnsupportedVersion});
    // Only the first line is swapped: substr starts after the first line break, so the version
    // line still says 54 and the header alone brings the refusal.
    cases.push_back({"hdr.vsmpproj", "SomethingElse {\n" + v54.substr(v54.find('\n') + 1), kFileUnsupportedVersion});
    cases.push_back({"old.vriproj", v54, kFileOk});
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        VaskTest::WriteText(m_scratch / c.name, c.content);
        // The prompt keeps its boxes from one round to the next; emptied here, the counts below
        // hold for this open alone.
        m_prompt.m_boxes.clear();
        const wxString path = Path(c.name);
        // The return value tells only that the open failed (3), while GetLastResult tells why: an
        // obsolete beta and an unsupported version both give 3, with different codes.
        const int rc = m_manager->OpenProject(path);
        EXPECT_EQ(m_manager->GetLastResult(), c.code);
        if (c.code == kFileOk) {
            EXPECT_EQ(rc, 0);
            EXPECT_TRUE(m_prompt.m_boxes.empty());
            EXPECT_EQ(m_manager->GetProjectName(), path);
            EXPECT_EQ(Project().GetMediaFileCount(), 1);
        } else {
            EXPECT_EQ(rc, 3);
            ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
            EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Open failed");
            EXPECT_EQ(m_prompt.m_boxes[0].m_text, OpenFailedText(path, c.code));
            EXPECT_EQ(m_prompt.m_boxes[0].m_style, wxOK | wxICON_ERROR);
        }
    }
    // A missing file names its own code.
    m_prompt.m_boxes.clear();
    EXPECT_EQ(m_manager->OpenProject(Path("gone.vsmpproj")), 3);
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_text, OpenFailedText(Path("gone.vsmpproj"), kFileNotFound));
    EXPECT_EQ(m_prompt.m_boxes[0].m_text.BeforeFirst(':'), "Unable to open project file " + Path("gone.vsmpproj"));
}

// A folder the system will not let the user look into, and a file it will not let the user
// read (the file layer's seam stands in for their permissions, which root would ignore): the
// box gives the system's reason, not a missing file or an unsupported version.
class CLockedPath : public Kivo::FileSystem::Walk::IOpenFaults {
public:
    explicit CLockedPath(std::string path) : m_path(std::move(path)) {}
    // 0 means no fault, anything else is the errno to report. The comparison is exact: with the
    // folder "locked" refused, the query for locked/Song.vsmpproj still returns 0, so the refusal
    // has to be met at the folder.
    int FolderOpenError(const std::string& folder) const override { return folder == m_path ? EACCES : 0; }
    int FileOpenError(const std::string& file) const override { return file == m_path ? EACCES : 0; }

private:
    std::string m_path;
};

TEST_F(ProjectManagerTest, AProjectTheUserMayNotReadGivesTheSystemsReason)
{
    wxMkdir(Path("locked"));
    wxMkdir(Path("open"));
    struct {
        const char* file;
        const char* locked;  // the folder or the file the system refuses
    } cases[] = {
        {"locked/Song.vsmpproj", "locked"},
        {"open/Song.vsmpproj", "open/Song.vsmpproj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locked);
        VaskTest::WriteText(m_scratch / c.file, Fixture("v54.vsmpproj"));
        // Declared before the guard and so destroyed after it: the installed service can't outlive
        // the object it uses. The project is written earlier still, while nothing is refused.
        CLockedPath locked((m_scratch / c.locked).string());
        Kivo::TScopedService<Kivo::FileSystem::Walk::IOpenFaults> guard(locked);
        m_prompt.m_boxes.clear();
        EXPECT_EQ(m_manager->OpenProject(Path(c.file)), CProjectManager::kFailed);
        EXPECT_EQ(m_manager->GetLastResult(), kFileOpenError);
        ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
        EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Open failed");
        EXPECT_EQ(m_prompt.m_boxes[0].m_text, "Unable to open project file " + Path(c.file) + ": " +
                                                  std::strerror(EACCES) + ".\n\n" +
                                                  GetFileResultAdvice(kFileOpenError) + ".");
        EXPECT_EQ(m_manager->GetProjectName(), "Instrument");
    }
}

TEST_F(ProjectManagerTest, FailedOpenLeavesProjectEditsAndViewsUntouched)
{
    // An unsaved edit gives the failed opens something to lose: one stroke and the modified flag,
    // both checked after each name.
    WriteWav(Path("kick.wav"), 44100, 32);
    AddSample(Path("kick.wav"), 60);
    Flush();
    CProject* before = &Project();
    const int opens = m_view.m_opens, closes = m_view.m_closes;
    VaskTest::WriteText(m_scratch / "beta.vsmpproj", WithVersion(Fixture("v54.vsmpproj"), "40"));
    // The cut after 300 characters leaves a project without its end, so the read gives a parse
    // error and not a version refusal.
    VaskTest::WriteText(m_scratch / "broken.vsmpproj", Fixture("v54.vsmpproj").substr(0, 300));
    const wxString cwd = wxGetCwd();
    for (const char* name : {"missing.vsmpproj", "beta.vsmpproj", "broken.vsmpproj"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_manager->OpenProject(Path(name)), 3);
        Flush();
        EXPECT_EQ(&Project(), before);
        EXPECT_TRUE(Project().IsModified());
        EXPECT_EQ(Project().GetStrokeCount(), 1);
        EXPECT_EQ(m_manager->GetTitle(), "Instrument - Vask Sample Editor");
        EXPECT_EQ(m_view.m_opens, opens);
        EXPECT_EQ(m_view.m_closes, closes);
        EXPECT_TRUE(m_shell.m_idle);
        EXPECT_EQ(wxGetCwd(), cwd);
    }
    // This is the code of the last name in the loop, the cut file; another order of names would
    // need another code here.
    EXPECT_EQ(m_manager->GetLastResult(), kFileParseError);
}

// A project file of no bytes says so instead of naming a version it does not have.
TEST_F(ProjectManagerTest, EmptyFileIsReportedAsEmpty)
{
    VaskTest::WriteText(m_scratch / "empty.vsmpproj", "");
    m_prompt.m_boxes.clear();
    EXPECT_EQ(m_manager->OpenProject(Path("empty.vsmpproj")), 3);
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Open failed");
    EXPECT_EQ(m_prompt.m_boxes[0].m_text,
              "Unable to open project file " + Path("empty.vsmpproj") +
                  ": The file is empty (0 bytes).\n\nIt holds no project; open a backup copy if you have one.");
    EXPECT_EQ(m_prompt.m_boxes[0].m_text.Find("version"), wxNOT_FOUND);
}

TEST_F(ProjectManagerTest, ExtensionOutsideTheListIsRefusedSilently)
{
    // A good project under the capital extension, so the refusal can only be due to the letter
    // case; the other two names are not even written.
    VaskTest::WriteText(m_scratch / "caps.VSMPPROJ", Fixture("v54.vsmpproj"));
    for (const char* name : {"caps.VSMPPROJ", "notes.txt", "noext"}) {
        // 4 is a result of its own: unlike a failed open (3), it comes with no box, and the
        // current project isn't closed.
        EXPECT_EQ(m_manager->OpenProject(Path(name)), 4) << name;
    }
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    EXPECT_EQ(m_view.m_closes, 0);
}

TEST_F(ProjectManagerTest, SuccessfulOpenSetsStateAndAnnouncesOnce)
{
    WriteWav(Path("s1.wav"), 44100, 32);
    WriteWav(Path("s2.wav"), 44100, 32);
    wxMkdir(Path("sets"));
    MakeProjectFile(Path("sets/Strings.vsmpproj"), {Path("s1.wav"), Path("s2.wav")});
    // Emptied so that the single notification counted below belongs to this open and not to the
    // setup.
    m_view.m_infos.clear();
    EXPECT_EQ(m_manager->OpenProject(Path("sets/Strings.vsmpproj")), 0);
    Flush();
    EXPECT_EQ(m_manager->GetTitle(), "Strings - Vask Sample Editor");
    EXPECT_TRUE(m_manager->HasProjectFile());
    EXPECT_TRUE(m_manager->HasUserFileName());
    EXPECT_EQ(m_settings.m_projectFileDir, Path("sets"));
    EXPECT_EQ(wxGetCwd(), Path("sets"));
    EXPECT_EQ(m_view.m_closes, 1);
    EXPECT_EQ(m_view.m_opens, 2);
    EXPECT_EQ(m_view.m_infos.size(), 1u);  // the whole open as one notification
    EXPECT_TRUE(m_shell.m_idle);
    EXPECT_FALSE(Project().IsModified());
    ASSERT_FALSE(m_progress.m_values.empty());
    EXPECT_EQ(m_progress.m_values.front(), 0);
    // Equal neighbours pass is_sorted: the progress may stand still but not go back.
    EXPECT_TRUE(std::is_sorted(m_progress.m_values.begin(), m_progress.m_values.end()));
    EXPECT_EQ(m_progress.m_values.back(), 94);
    // The last zone has the focus.
    EXPECT_EQ(Project().GetFocusZoneId(), (*(Project().GetZoneEnd() - 1))->GetId());
}

// A relative path (as typed after the program's name) names the file from the working folder
// of the call, though the read moves the working folder: the project and its media are found.
TEST_F(ProjectManagerTest, ARelativePathOpensTheProjectWithItsMedia)
{
    WriteWav(Path("s1.wav"), 44100, 32);
    wxMkdir(Path("sets"));
    MakeProjectFile(Path("sets/Strings.vsmpproj"), {Path("s1.wav")});
    // The same file is named from above its folder, from inside it, and with dot segments that
    // leave the folder and enter it again.
    const struct {
        const char* cwd;
        const char* path;
    } cases[] = {{"", "sets/Strings.vsmpproj"}, {"sets", "Strings.vsmpproj"}, {"sets", "./../sets/Strings.vsmpproj"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Set anew in each round, as a successful open leaves "sets" as the working folder. An
        // empty name gives the scratch folder itself.
        ASSERT_TRUE(wxSetWorkingDirectory(Path(c.cwd)));
        m_prompt.m_boxes.clear();
        ASSERT_EQ(m_manager->OpenProject(c.path), 0);
        for (const wxString& text : MessageTexts())
            ADD_FAILURE() << "no media is missing, yet: " << text;
        EXPECT_TRUE(wxFileName(Project().GetName()).IsAbsolute()) << Project().GetName();
        EXPECT_EQ(m_settings.m_projectFileDir, Path("sets"));
        ASSERT_EQ(Project().GetMediaFileCount(), 1);
        EXPECT_TRUE(wxFileName::FileExists((*Project().MediaFileBegin())->GetFullName()));
    }
}

// The test looks at the zones with root keys 108 and 106. Opened as Harp2x, the project has its
// high cut enabled at 10000 on zone 108 and not on 106; as Harp2 or Harp, made the same way, it is
// off on both.
TEST_F(ProjectManagerTest, HighKeyRuleFollowsTheFileName)
{
    WriteWav(Path("top.wav"), 44100, 32);
    WriteWav(Path("mid.wav"), 44100, 32);
    struct SCase {
        const char* name;
        bool applied;
    } cases[] = {{"Harp2x.vsmpproj", true}, {"Harp2.vsmpproj", false}, {"Harp.vsmpproj", false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        MakeProjectFile(Path(c.name), {Path("top.wav"), Path("mid.wav")}, 108);
        ASSERT_EQ(m_manager->OpenProject(Path(c.name)), 0);
        const CZone* top = Project().GetZoneByRootKey(108);
        const CZone* mid = Project().GetZoneByRootKey(106);
        ASSERT_TRUE(top && mid);
        EXPECT_EQ(top->GetParam(kZoneEqHiCutEnable).AsBool(), c.applied);
        if (c.applied) {
            EXPECT_EQ(top->GetParam(kZoneEqHiCutFreq).GetNumber(), 10000.0);
        }
        EXPECT_FALSE(mid->GetParam(kZoneEqHiCutEnable).AsBool());
    }
}

TEST_F(ProjectManagerTest, NewProjectClearsFlagsAndTitle)
{
    WriteWav(Path("s1.wav"), 44100, 32);
    MakeProjectFile(Path("Piano.vsmpproj"), {Path("s1.wav")});
    ASSERT_EQ(m_manager->OpenProject(Path("Piano.vsmpproj")), 0);
    EXPECT_EQ(m_manager->NewProject(0), 0);
    EXPECT_EQ(wxGetCwd(), Path("work"));
    EXPECT_TRUE(m_manager->HasProjectFile());  // mode 0 only moves the working folder
    // Mode 1 makes the fresh project: it has no media, and both file flags and the title are back
    // at their state after the start.
    EXPECT_EQ(m_manager->NewProject(1), 0);
    EXPECT_FALSE(m_manager->HasProjectFile());
    EXPECT_FALSE(m_manager->HasUserFileName());
    EXPECT_EQ(m_manager->GetTitle(), "Instrument - Vask Sample Editor");
    EXPECT_EQ(Project().GetMediaFileCount(), 0);
}

TEST_F(ProjectManagerTest, OpenDialogChoosesFolderAndFilter)
{
    // Both folders are set, so the first two requests show which one wins: a path outside the
    // temporary folder gets the last project folder, one inside it gets the default folder.
    m_settings.m_projectFileDir = Path("last");
    m_settings.m_defaultProjectDir = Path("default");
    m_prompt.CancelFile();
    EXPECT_EQ(m_manager->OpenProjectDialog(Path("elsewhere/x.vsmpproj")), 2);
    m_prompt.CancelFile();
    EXPECT_EQ(m_manager->OpenProjectDialog(Path("temp/x.vsmpproj")), 2);
    // With no last folder stored and a path outside the temporary folder, the choice falls to the
    // working folder, even though the default folder is still set.
    m_settings.m_projectFileDir.clear();
    // The chosen file doesn't exist, so the dialog's answer runs on into an open and comes back as
    // 3 instead of the 2 of a cancel.
    m_prompt.AnswerFile(Path("absent.vsmpproj"));
    EXPECT_EQ(m_manager->OpenProjectDialog(Path("elsewhere")), 3);
    ASSERT_EQ(m_prompt.m_fileRequests.size(), 3u);
    EXPECT_EQ(m_prompt.m_fileRequests[0].m_folder, Path("last"));
    EXPECT_EQ(m_prompt.m_fileRequests[1].m_folder, Path("default"));
    EXPECT_EQ(m_prompt.m_fileRequests[2].m_folder, m_settings.m_workingDir);
    EXPECT_EQ(m_prompt.m_fileRequests[0].m_message, "Open Project..");
    EXPECT_EQ(m_prompt.m_fileRequests[0].m_wildcard,
              "Vask Sample Project file (*.vsmpproj;*.vriproj)|*.vsmpproj;*.vriproj");
    EXPECT_EQ(m_prompt.m_fileRequests[0].m_windowName, "filedlg");
}

TEST_F(ProjectManagerTest, FirstAudioFileNamesANewProject)
{
    WriteWav(Path("Kick.wav"), 44100, 32);
    WriteWav(Path("Snare.wav"), 44100, 32);
    WriteWav(Path("temp/rec.wav"), 44100, 32);
    AddSample(Path("Kick.wav"), 60);
    EXPECT_EQ(InstrumentName(), "Kick");
    AddSample(Path("Snare.wav"), 62);
    EXPECT_EQ(InstrumentName(), "Kick");

    m_manager->NewProject(1);
    AddSample(Path("temp/rec.wav"), 60);  // a recording never names the project
    EXPECT_EQ(InstrumentName(), "Instrument");

    m_manager->NewProject(1);
    WriteWav(Path("Snare 01.wav"), 44100, 32);
    // Takes the name Snare 01 in the temporary folder. The text is no project; the file only has
    // to exist for the name to move on to "Snare 01 2".
    VaskTest::WriteText(m_scratch / "temp" / "Snare 01.vsmpproj", "x");
    AddSample(Path("Snare 01.wav"), 60);
    EXPECT_EQ(InstrumentName(), "Snare 01 2");
}

TEST_F(ProjectManagerTest, ReplacePostsTheDifferencesAndKeepsTheFlags)
{
    WriteWav(Path("a.wav"), 44100, 32);
    AddSample(Path("a.wav"), 60);
    Flush();
    std::unique_ptr<CProject> snapshot(Project().Clone());
    snapshot->SetZoneParam(*snapshot->GetZoneByRootKey(60), kZoneImagingL, CParamValue::Real(0.25));
    Flush();
    m_view.m_infos.clear();
    const wxString title = m_manager->GetTitle();
    CSyncInfo expected;
    // The difference has to be taken before the replace; afterwards the project has the snapshot's
    // value and there would be nothing to list.
    Project().Diff(*snapshot, expected);
    ASSERT_EQ(expected.GetItems().size(), 1u);
    EXPECT_EQ(expected.GetItems()[0], CSyncItem::Zone(Project().GetZoneByRootKey(60)->GetId(), kZoneImagingL));
    m_manager->ReplaceProject(*snapshot);
    Flush();
    ASSERT_EQ(m_view.m_infos.size(), 1u);
    EXPECT_EQ(m_view.m_infos[0].GetItems(), expected.GetItems());
    // The manager works on a project of its own, so the snapshot stays with the test's unique_ptr,
    // which frees it at the end.
    EXPECT_NE(&Project(), snapshot.get());
    EXPECT_EQ(Project().GetZoneByRootKey(60)->GetParam(kZoneImagingL).GetNumber(), 0.25);
    EXPECT_EQ(m_manager->GetTitle(), title);
    EXPECT_FALSE(m_manager->HasProjectFile());
    EXPECT_EQ(m_view.m_opens, 1);
}

TEST_F(ProjectManagerTest, PathQueries)
{
    wxArrayString filters;
    // An entry put in beforehand shows that the call replaces the list instead of adding to it:
    // two entries come out, not three.
    filters.Add("junk");
    CProjectManager::AddOpenFilters(filters);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0], "vsmpproj");
    EXPECT_EQ(filters[1], "vriproj");
    EXPECT_TRUE(CProjectManager::IsProjectFile("vriproj"));
    EXPECT_FALSE(CProjectManager::IsProjectFile("VSMPPROJ"));
    EXPECT_EQ(CProjectManager::GetMediaFolder("/p"), "/p/Media");

    wxMkdir(Path("P"));
    wxMkdir(Path("P/Media"));
    WriteWav(Path("P/Media/a.wav"), 44100, 32);
    WriteWav(Path("b.wav"), 44100, 32);
    MakeProjectFile(Path("P/Strings.vsmpproj"), {Path("P/Media/a.wav")});
    ASSERT_EQ(m_manager->OpenProject(Path("P/Strings.vsmpproj")), 0);
    EXPECT_EQ(m_manager->GetEncodedName(), Path("P/Strings encoded/"));
    EXPECT_TRUE(m_manager->IsInMediaFolder(Path("P/Media/x.wav")));
    EXPECT_FALSE(m_manager->IsInMediaFolder(Path("P/x.wav")));
    // Consolidated means that the media files lie in the project's Media folder: a.wav does, and
    // the b.wav added next does not.
    EXPECT_TRUE(m_manager->IsConsolidated());
    AddSample(Path("b.wav"), 40);
    EXPECT_FALSE(m_manager->IsConsolidated());
    EXPECT_FALSE(m_manager->IsNameFromFile());
    SetInstrumentName("Strings");
    EXPECT_TRUE(m_manager->IsNameFromFile());
    // The comparison is exact; one trailing space is enough to part the instrument name from the
    // file name.
    SetInstrumentName("Strings ");
    EXPECT_FALSE(m_manager->IsNameFromFile());
}

}  // namespace
}  // namespace ProjectTest
