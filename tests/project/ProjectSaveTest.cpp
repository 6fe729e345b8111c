// Save, save as, consolidate, the save-before-close question, the save before encoding
// and the media collection.

#include <functional>
#include <vector>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include "ManagerFakes.h"
#include "kivo/filesystem/OutputFile.h"
#include "project/FileResult.h"

namespace ProjectTest {
namespace {

// Saves projects to real files in a scratch folder and checks both the result code and what is
// left on disk. The target of a plain save is built from the project's folder and the instrument
// name, so a test sets that name first: one equal to the file's writes it in place, another leads
// to a different file. Answers to boxes and choosers are queued in the scripted prompt before the
// call and used up in order. For the save calls 0 stands for done, 2 for cancelled and 3 for
// failed.
class ProjectSaveTest : public CManagerFixture {
protected:
    bool Exists(const std::string& name) { return wxFileExists(Path(name)); }
    // The index follows the order in which the audio files were added. It isn't checked here, so
    // it must be below the media file count.
    wxString MediaPath(int index) { return (*(Project().MediaFileBegin() + index))->GetFullName(); }
    // Opens a project file of one audio file in the folder, written by the user.
    void OpenStored(const std::string& folder, const std::string& name)
    {
        wxMkdir(Path(folder));
        WriteWav(Path(folder + "/s.wav"), 44100, 32);
        MakeProjectFile(Path(folder + "/" + name), {Path(folder + "/s.wav")});
        // An ASSERT in a helper leaves only the helper; the calling test would go on after a
        // failed open.
        ASSERT_EQ(m_manager->OpenProject(Path(folder + "/" + name)), 0);
        // Boxes from the open are dropped, so a test can count those of the save alone.
        m_prompt.m_boxes.clear();
    }
};

TEST_F(ProjectSaveTest, SaveAsWithProjectFolderCopiesRecordings)
{
    wxMkdir(Path("D"));
    // Only the file in the temporary folder counts as a recording; plain.wav, in the same project,
    // shows that an ordinary save leaves other audio where it is.
    WriteWav(Path("temp/rec.wav"), 44100, 32);
    WriteWav(Path("plain.wav"), 44100, 32);
    AddSample(Path("plain.wav"), 60);
    AddSample(Path("temp/rec.wav"), 62);
    SetInstrumentName("Brass");
    // The true ticks the chooser's extra option, which puts the project into a folder of its own
    // name: the chosen D/Brass.vsmpproj becomes D/Brass/Brass.vsmpproj, with Media beside it.
    m_prompt.AnswerFile(Path("D/Brass.vsmpproj"), true);
    EXPECT_EQ(m_manager->SaveProjectAs(Path("D"), CProjectManager::kModeSave), 0);

    ASSERT_EQ(m_prompt.m_fileRequests.size(), 1u);
    const SFileRequest& request = m_prompt.m_fileRequests[0];
    EXPECT_EQ(request.m_message, "Save As..");
    EXPECT_EQ(request.m_style, kFdSave);
    EXPECT_EQ(request.m_folder, Path("D"));
    EXPECT_EQ(request.m_file, "Brass.vsmpproj");
    EXPECT_EQ(request.m_wildcard, "Vask Sample Project file (*.vsmpproj)|*.vsmpproj");
    EXPECT_TRUE(request.m_saveExtra);

    EXPECT_TRUE(Exists("D/Brass/Brass.vsmpproj"));
    EXPECT_TRUE(Exists("D/Brass/Media/rec.wav"));
    EXPECT_FALSE(Exists("D/Brass/Media/plain.wav"));
    EXPECT_EQ(MediaPath(0), Path("plain.wav"));
    EXPECT_EQ(MediaPath(1), Path("D/Brass/Media/rec.wav"));
    EXPECT_EQ(m_manager->GetProjectName(), Path("D/Brass/Brass.vsmpproj"));
    EXPECT_EQ(m_manager->GetTitle(), "Brass - Vask Sample Editor");
    EXPECT_TRUE(m_manager->HasProjectFile());
    EXPECT_TRUE(m_manager->HasUserFileName());
    EXPECT_EQ(m_settings.m_projectFileDir, Path("D/Brass"));
    EXPECT_EQ(m_shell.m_recent, (std::vector<wxString>{Path("D/Brass/Brass.vsmpproj")}));
    EXPECT_FALSE(Project().IsModified());
}

TEST_F(ProjectSaveTest, SaveAsCleansTheChosenName)
{
    wxMkdir(Path("D"));
    // Accents are stripped (é becomes e), the Greek letter becomes an underscore, and the
    // extension is appended unless the name already ends in it in small letters, so Pad.VSMPPROJ
    // gets a second one. Harp.wav keeps its .wav as part of the name.
    const struct {
        wxString chosen;
        const char* stored;
    } cases[] = {
        {L"D/Caf\u00E9 Strings.vsmpproj", "D/Cafe Strings.vsmpproj"},
        {L"D/\u03B1 Pad.vsmpproj", "D/_ Pad.vsmpproj"},
        {"D/Harp.wav", "D/Harp.wav.vsmpproj"},
        {"D/Pad.VSMPPROJ", "D/Pad.VSMPPROJ.vsmpproj"},
        {"D/Bare", "D/Bare.vsmpproj"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        m_prompt.AnswerFile(Path("") + c.chosen);
        EXPECT_EQ(m_manager->SaveProjectAs(Path("D"), CProjectManager::kModeSave), 0);
        EXPECT_TRUE(Exists(c.stored));
        EXPECT_EQ(m_manager->GetProjectName(), Path(c.stored));
    }
    m_prompt.CancelFile();
    EXPECT_EQ(m_manager->SaveProjectAs(Path("D"), CProjectManager::kModeSave), 2);
}

TEST_F(ProjectSaveTest, SaveAsProposesTheStoredOrDefaultFolder)
{
    SetInstrumentName("Lead");
    // For a project not yet saved the default folder comes before the caller's hint; the hint is
    // used once the default is empty.
    m_settings.m_defaultProjectDir = Path("default");
    m_prompt.CancelFile();
    m_manager->SaveProjectAs(Path("hint"), CProjectManager::kModeSave);
    m_settings.m_defaultProjectDir.clear();
    m_prompt.CancelFile();
    m_manager->SaveProjectAs(Path("hint"), CProjectManager::kModeSave);
    // Once a user's project is open, its own folder wins over the hint. In consolidate mode the
    // chooser also asks about overwriting, which the ordinary save-as leaves out of its style.
    OpenStored("user", "Lead.vsmpproj");
    m_prompt.CancelFile();
    m_manager->SaveProjectAs(Path("hint"), CProjectManager::kModeConsolidate);
    ASSERT_EQ(m_prompt.m_fileRequests.size(), 3u);
    EXPECT_EQ(m_prompt.m_fileRequests[0].m_folder, Path("default"));
    EXPECT_EQ(m_prompt.m_fileRequests[1].m_folder, Path("hint"));
    EXPECT_EQ(m_prompt.m_fileRequests[2].m_folder, Path("user"));
    EXPECT_EQ(m_prompt.m_fileRequests[2].m_message, "Consolidate Project..");
    EXPECT_EQ(m_prompt.m_fileRequests[2].m_style, kFdSave | kFdOverwritePrompt);
}

TEST_F(ProjectSaveTest, ConsolidateCopiesEveryFileIntoMedia)
{
    wxMkdir(Path("lib"));
    WriteWav(Path("lib/a.wav"), 44100, 32);
    WriteWav(Path("lib/b.wav"), 44100, 40);
    wxMkdir(Path("P"));
    // The project lies in P while its audio lies in lib, so both files have to be copied before
    // the project counts as consolidated.
    MakeProjectFile(Path("P/Keys.vsmpproj"), {Path("lib/a.wav"), Path("lib/b.wav")});
    ASSERT_EQ(m_manager->OpenProject(Path("P/Keys.vsmpproj")), 0);
    // The name matches Keys.vsmpproj, so the call writes the project's own file and needs no
    // chooser.
    SetInstrumentName("Keys");
    EXPECT_FALSE(m_manager->IsConsolidated());
    EXPECT_EQ(m_manager->Consolidate(), 0);
    EXPECT_TRUE(m_prompt.m_fileRequests.empty());
    EXPECT_TRUE(Exists("P/Media/a.wav"));
    EXPECT_TRUE(Exists("P/Media/b.wav"));
    EXPECT_EQ(MediaPath(0), Path("P/Media/a.wav"));
    EXPECT_EQ(MediaPath(1), Path("P/Media/b.wav"));
    EXPECT_TRUE(m_manager->IsConsolidated());
    // Saving again changes nothing and asks nothing.
    EXPECT_EQ(m_manager->Consolidate(), 0);
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

TEST_F(ProjectSaveTest, ConsolidateOfANewProjectAsksForTheFile)
{
    // A new project has no file whose folder could take the media, so the chooser comes first;
    // cancelling it ends the call with 2.
    m_prompt.CancelFile();
    EXPECT_EQ(m_manager->Consolidate(), 2);
    ASSERT_EQ(m_prompt.m_fileRequests.size(), 1u);
    EXPECT_EQ(m_prompt.m_fileRequests[0].m_message, "Consolidate Project..");
}

TEST_F(ProjectSaveTest, MediaOfTheSameNameIsUsedOnlyWithTheSameBytes)
{
    wxMkdir(Path("lib"));
    wxMkdir(Path("P"));
    wxMkdir(Path("P/Media"));
    WriteWav(Path("lib/same.wav"), 44100, 32);
    WriteWav(Path("P/Media/same.wav"), 44100, 32);
    WriteWav(Path("lib/twin.wav"), 44100, 32, 1);  // same size, other bytes
    WriteWav(Path("P/Media/twin.wav"), 44100, 32, 2);
    WriteWav(Path("lib/big.wav"), 44100, 64);
    WriteWav(Path("P/Media/big.wav"), 44100, 32);
    AddSample(Path("lib/same.wav"), 60);
    AddSample(Path("lib/twin.wav"), 62);
    AddSample(Path("lib/big.wav"), 64);
    // Two answers for three files: same.wav matches byte for byte and raises no question, so No
    // goes to twin.wav and Yes to big.wav.
    m_prompt.m_answers = {wxNO, wxYES};
    // A declined overwrite isn't a failure: the result is still 0, and the project goes on using
    // the twin in lib.
    EXPECT_EQ(m_manager->CollectMedia(Path("P"), true), 0);
    EXPECT_EQ(MediaPath(0), Path("P/Media/same.wav"));
    EXPECT_EQ(MediaPath(1), Path("lib/twin.wav"));  // answered No: left where it was
    EXPECT_EQ(MediaPath(2), Path("P/Media/big.wav"));
    EXPECT_EQ(VaskTest::ReadBytes(m_scratch / "P/Media/big.wav"), VaskTest::ReadBytes(m_scratch / "lib/big.wav"));
    EXPECT_NE(VaskTest::ReadBytes(m_scratch / "P/Media/twin.wav"), VaskTest::ReadBytes(m_scratch / "lib/twin.wav"));
    ASSERT_EQ(m_prompt.m_boxes.size(), 2u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_text,
              "The media file " + Path("P/Media/twin.wav") + " already exist.\n\nDo you want to overwrite?");
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Overwrite file");
    EXPECT_EQ(m_prompt.m_boxes[0].m_style, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
}

TEST_F(ProjectSaveTest, MissingAudioFileIsSkipped)
{
    wxMkdir(Path("P"));
    WriteWav(Path("a.wav"), 44100, 32);
    AddSample(Path("a.wav"), 60);
    AddSample(Path("gone.wav"), 62);
    // gone.wav was never written to disk. With it in the project the call returns 2, yet a.wav has
    // been copied and linked, and the missing file keeps its old path.
    EXPECT_EQ(m_manager->CollectMedia(Path("P"), true), 2);
    EXPECT_EQ(MediaPath(0), Path("P/Media/a.wav"));
    EXPECT_EQ(MediaPath(1), Path("gone.wav"));
    // The save goes on.
    m_prompt.AnswerFile(Path("P/Q.vsmpproj"));
    EXPECT_EQ(m_manager->SaveProjectAs(Path("P"), CProjectManager::kModeConsolidate), 0);
    EXPECT_TRUE(Exists("P/Q.vsmpproj"));
}

// A recording that cannot be copied into the media folder (a file stands where the folder
// goes): the save goes on with it where it is, and a box names the file and the reason.
TEST_F(ProjectSaveTest, AFailedCopyIsToldWithItsReason)
{
    wxMkdir(Path("E"));
    // A plain file named Media blocks the folder of that name, so copying the recording into it
    // fails with the system's "Not a directory".
    VaskTest::WriteText(m_scratch / "E/Media", "in the way");
    WriteWav(Path("temp/rec.wav"), 44100, 32);
    AddSample(Path("temp/rec.wav"), 62);
    m_prompt.AnswerFile(Path("E/Take.vsmpproj"));
    EXPECT_EQ(m_manager->SaveProjectAs(Path("E"), CProjectManager::kModeSave), 0);
    EXPECT_TRUE(Exists("E/Take.vsmpproj"));
    EXPECT_EQ(MediaPath(0), Path("temp/rec.wav"));
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Save project");
    const wxString text = m_prompt.m_boxes[0].m_text;
    EXPECT_TRUE(text.Contains(Path("temp/rec.wav") + ": ") && text.Contains("Not a directory")) << text;
}

TEST_F(ProjectSaveTest, SaveIfChangedResults)
{
    // 1 means that the project stays unsaved by choice or need: either there is nothing to save or
    // the user said No. 0 is a finished save, 2 a cancel and 3 a failed write.
    EXPECT_EQ(m_manager->SaveIfChanged(Path("D")), 1);  // never written, not modified
    EXPECT_TRUE(m_prompt.m_boxes.empty());

    WriteWav(Path("a.wav"), 44100, 32);
    AddSample(Path("a.wav"), 60);
    ASSERT_EQ(InstrumentName(), "a");
    // The four calls below share this queue: Cancel gives 2, No gives 1, and each Yes leads to the
    // chooser, whose own answer then decides the result.
    m_prompt.m_answers = {wxCANCEL, wxNO, wxYES, wxYES};
    EXPECT_EQ(m_manager->SaveIfChanged(Path("D")), 2);
    EXPECT_EQ(m_manager->SaveIfChanged(Path("D")), 1);
    m_prompt.CancelFile();
    EXPECT_EQ(m_manager->SaveIfChanged(Path("D")), 2);  // Yes, then the save dialog cancelled
    // The folder doesn't exist and the save doesn't create it, so the write fails after the
    // chooser was answered.
    m_prompt.AnswerFile(Path("nofolder/x/a.vsmpproj"));
    EXPECT_EQ(m_manager->SaveIfChanged(Path("D")), 3);  // Yes, then the write fails
    ASSERT_GE(m_prompt.m_boxes.size(), 4u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_text, "The project a has not been saved yet.\n\nDo you want to save?");
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Save Project");
    EXPECT_EQ(m_prompt.m_boxes[0].m_style, wxYES_NO | wxCANCEL | wxICON_QUESTION);

    wxMkdir(Path("D"));
    m_prompt.m_answers = {wxYES};
    m_prompt.AnswerFile(Path("D/a.vsmpproj"));
    EXPECT_EQ(m_manager->SaveIfChanged(Path("D")), 0);
    EXPECT_EQ(m_manager->SaveIfChanged(Path("D")), 1);  // saved and unchanged: no question

    // A new instrument name is an edit. Now that the project has a user's file, the question gives
    // its path and speaks of changes, where the unsaved project was called by its instrument name
    // "a".
    SetInstrumentName("b");
    m_prompt.m_boxes.clear();
    m_prompt.m_answers = {wxNO};
    EXPECT_EQ(m_manager->SaveIfChanged(Path("D")), 1);
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_text,
              "The project " + Path("D/a.vsmpproj") + " has changed.\n\nDo you want to save the changes?");
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Save Changes");
}

TEST_F(ProjectSaveTest, ProjectStoredOnlyInTheTemporaryFolderIsStillAsked)
{
    SetInstrumentName("Temp Song");
    // With no file of its own, the project is written to the temporary folder under the instrument
    // name, and no chooser comes up.
    EXPECT_EQ(m_manager->SaveForEncode(), 0);
    EXPECT_TRUE(Exists("temp/Temp Song.vsmpproj"));
    EXPECT_TRUE(m_manager->HasProjectFile());
    EXPECT_FALSE(m_manager->HasUserFileName());
    EXPECT_EQ(m_settings.m_projectFileDir, Path("temp"));
    EXPECT_TRUE(m_shell.m_recent.empty());
    EXPECT_FALSE(Project().IsModified());
    m_prompt.m_answers = {wxNO};
    // Asked although the project isn't modified, since the copy in the temporary folder doesn't
    // count as saved by the user. No still returns 1.
    EXPECT_EQ(m_manager->SaveIfChanged(Path("D")), 1);
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_text, "The project Temp Song has not been saved yet.\n\nDo you want to save?");
}

TEST_F(ProjectSaveTest, SaveAsksBeforeReplacingAnotherProjectFile)
{
    OpenStored("S", "A.vsmpproj");
    VaskTest::WriteText(m_scratch / "S" / "B.vsmpproj", "other project");
    // The instrument name moves the target from S/A.vsmpproj to S/B.vsmpproj, which is another
    // project and must not be replaced unasked.
    SetInstrumentName("B");
    m_prompt.m_answers = {wxNO};
    // No doesn't end the save but opens the save-as chooser; the cancel there gives the 2.
    m_prompt.CancelFile();
    EXPECT_EQ(m_manager->SaveProject(Path("S"), CProjectManager::kModeSave), 2);
    EXPECT_EQ(VaskTest::ReadText(m_scratch / "S" / "B.vsmpproj"), "other project");
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_text,
              "The project " + Path("S/B.vsmpproj") + " already exist.\n\nDo you want to overwrite?");
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Overwrite project");
    EXPECT_EQ(m_prompt.m_fileRequests.size(), 1u);  // the save-as dialog after No

    m_prompt.m_answers = {wxYES};
    EXPECT_EQ(m_manager->SaveProject(Path("S"), CProjectManager::kModeSave), 0);
    EXPECT_NE(VaskTest::ReadText(m_scratch / "S" / "B.vsmpproj"), "other project");

    // Its own file is written without a question.
    m_prompt.m_boxes.clear();
    EXPECT_EQ(m_manager->SaveProject(Path("S"), CProjectManager::kModeSave), 0);
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

TEST_F(ProjectSaveTest, SaveForEncodeRoads)
{
    OpenStored("E", "Song.vsmpproj");
    SetInstrumentName("Song");
    EXPECT_EQ(m_manager->SaveForEncode(), 0);  // its own file
    EXPECT_TRUE(m_prompt.m_boxes.empty());

    VaskTest::WriteText(m_scratch / "E" / "Other.vsmpproj", "keep");
    SetInstrumentName("Other");
    // The new name points the save at Other.vsmpproj, which holds something else. A save before
    // encoding then goes through the same question and chooser as an ordinary save, and a cancel
    // there ends it with 2.
    m_prompt.m_answers = {wxNO};
    m_prompt.CancelFile();
    EXPECT_EQ(m_manager->SaveForEncode(), 2);
    EXPECT_EQ(VaskTest::ReadText(m_scratch / "E" / "Other.vsmpproj"), "keep");
    ASSERT_EQ(m_prompt.m_fileRequests.size(), 1u);
    EXPECT_EQ(m_prompt.m_fileRequests[0].m_message, "Save As..");

    m_prompt.m_answers = {wxYES};
    EXPECT_EQ(m_manager->SaveForEncode(), 0);
    EXPECT_EQ(m_manager->GetProjectName(), Path("E/Other.vsmpproj"));
}

// Each question before another file is replaced has No as its default button: Return, as a
// reflex, keeps the other project or media file.
TEST_F(ProjectSaveTest, ReturnAtAnOverwriteQuestionKeepsTheOtherFile)
{
    // The opened file is g.vsmpproj, but the instrument name is set to "Instrument" below, so both
    // project saves aim at the foreign R/Instrument.vsmpproj.
    OpenStored("R", "g.vsmpproj");
    VaskTest::WriteText(m_scratch / "R" / "Instrument.vsmpproj", "other project");
    wxMkdir(Path("lib"));
    wxMkdir(Path("R/Media"));
    WriteWav(Path("lib/take.wav"), 44100, 32, 1);
    WriteWav(Path("R/Media/take.wav"), 44100, 32, 2);  // same name, other bytes
    const std::vector<unsigned char> otherTake = VaskTest::ReadBytes(m_scratch / "R/Media/take.wav");
    // The roads run one after another on the same project and files. That works because Return
    // leaves everything as it was; a road that did replace a file would upset the ones after it
    // too.
    const struct {
        const char* road;
        std::function<void()> save;
        const char* title;
    } roads[] = {
        {"save", [this] { m_manager->SaveProject(Path("R"), CProjectManager::kModeSave); }, "Overwrite project"},
        {"save before encoding", [this] { m_manager->SaveForEncode(); }, "Overwrite project"},
        {"media gathered", [this] { m_manager->CollectMedia(Path("R"), true); }, "Overwrite file"},
    };
    AddSample(Path("lib/take.wav"), 64);
    SetInstrumentName("Instrument");
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        m_prompt.m_boxes.clear();
        // Stands for the Return key: the prompt answers with the default button of the box, which
        // the style check below requires to be No.
        m_prompt.m_answers = {VaskTest::CScriptedPrompt::kPressReturn};
        m_prompt.CancelFile();  // the save-as chooser that follows a No
        r.save();
        ASSERT_FALSE(m_prompt.m_boxes.empty());
        EXPECT_EQ(m_prompt.m_boxes[0].m_title, r.title);
        EXPECT_EQ(m_prompt.m_boxes[0].m_style, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        EXPECT_TRUE(VaskTest::ReadText(m_scratch / "R" / "Instrument.vsmpproj") == "other project")
            << "the other project was replaced";
        EXPECT_TRUE(VaskTest::ReadBytes(m_scratch / "R/Media/take.wav") == otherTake) << "the other take was replaced";
        m_prompt.m_files.clear();
    }
}

// Another copy of the program saved the project file after this one opened it: every road that
// writes over it asks first, No writes nothing (the media copies neither) and offers another
// file; a file as this copy left it, or one that is gone, is written without a question.
TEST_F(ProjectSaveTest, AProjectFileChangedByAnotherProgramIsAskedAbout)
{
    // What happens to the file after the project was opened. The size can't tell
    // kSameSizeOtherBytes from kUntouched, and kSameBytes is a write that changes nothing, so the
    // expected results fit only a comparison of the contents.
    enum EDisk { kUntouched, kSameBytes, kAppended, kSameSizeOtherBytes, kRemoved };
    const struct {
        const char* name;
        EDisk disk;
        bool asked;
    } cases[] = {
        {"untouched", kUntouched, false},
        {"rewritten with the same bytes", kSameBytes, false},
        {"appended", kAppended, true},
        {"same size, other bytes", kSameSizeOtherBytes, true},
        {"removed", kRemoved, false},
    };
    const struct {
        const char* name;
        std::function<int()> save;
        bool chooser;  // the road starts with the save-as chooser, answered with the same file
    } roads[] = {
        {"save", [this] { return m_manager->SaveProject(Path("H"), CProjectManager::kModeSave); }, false},
        {"save before encoding", [this] { return m_manager->SaveForEncode(); }, false},
        {"save as over the same file",
         [this] { return m_manager->SaveProjectAs(Path("H"), CProjectManager::kModeSave); }, true},
    };
    const std::filesystem::path file = m_scratch / "C" / "A.vsmpproj";
    for (const auto& road : roads) {
        for (const auto& c : cases) {
            for (const int answer : {wxYES, wxNO}) {
                if (!c.asked && answer == wxNO) {
                    continue;
                }
                SCOPED_TRACE(std::string(road.name) + ", " + c.name + (answer == wxYES ? ", Yes" : ", No"));
                wxSetWorkingDirectory(Path(""));  // the save made "C" the working folder
                // Each round starts from an empty folder. Without the delete, a Media folder
                // copied in an earlier round would break the check that No copies nothing.
                wxFileName::Rmdir(Path("C"), wxPATH_RMDIR_RECURSIVE);
                OpenStored("C", "A.vsmpproj");
                WriteWav(Path("temp/rec.wav"), 44100, 32);
                AddSample(Path("temp/rec.wav"), 70);  // a recording the save copies into "Media"
                // Equal to the file's base name, so the roads without a first chooser aim at
                // C/A.vsmpproj and not at a new file.
                SetInstrumentName("A");
                const std::vector<unsigned char> read = VaskTest::ReadBytes(file);
                std::vector<unsigned char> other = read;
                switch (c.disk) {
                case kUntouched: break;
                case kSameBytes: VaskTest::WriteBytes(file, read); break;
                case kAppended: other.push_back('\n'); break;
                // Flips the lowest bit of the middle byte, so a 0x61 there would become 0x60,
                // while the length stays the same.
                case kSameSizeOtherBytes: other[other.size() / 2] ^= 1; break;
                case kRemoved: wxRemoveFile(wxString(file.string())); break;
                }
                if (c.disk == kAppended || c.disk == kSameSizeOtherBytes) {
                    VaskTest::WriteBytes(file, other);
                }
                // Has to be checked before the save, since a finished save makes the file the
                // project's own again. A removed file counts as unchanged: nothing is left to
                // overwrite.
                EXPECT_EQ(m_manager->IsChangedOnDisk(), c.asked);
                m_prompt.m_answers = {answer};
                m_prompt.m_files.clear();
                m_prompt.m_fileRequests.clear();
                // Chooser answers are used in order: the save-as road first picks the project's
                // own file and then meets the cancel queued for the chooser after a No.
                if (road.chooser) {
                    m_prompt.AnswerFile(Path("C/A.vsmpproj"));
                }
                m_prompt.CancelFile();  // the save-as chooser that follows a No
                const int rc = road.save();
                if (!c.asked) {
                    EXPECT_EQ(rc, CProjectManager::kDone);
                    // The streamed text is evaluated only when the check fails, so index 0 isn't
                    // read from an empty list.
                    EXPECT_TRUE(m_prompt.m_boxes.empty()) << m_prompt.m_boxes[0].m_title;
                    EXPECT_TRUE(Exists("C/Media/rec.wav"));
                    continue;
                }
                ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
                EXPECT_EQ(m_prompt.m_boxes[0].m_text,
                          "The project " + Path("C/A.vsmpproj") +
                              " was changed by another program after it was opened or saved here.\n\nDo you want "
                              "to overwrite it and lose those changes?");
                EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Project changed on disk");
                EXPECT_EQ(m_prompt.m_boxes[0].m_style, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
                if (answer == wxYES) {
                    EXPECT_EQ(rc, CProjectManager::kDone);
                    EXPECT_NE(VaskTest::ReadBytes(file), other);
                    EXPECT_TRUE(Exists("C/Media/rec.wav"));
                    EXPECT_FALSE(Project().IsModified());
                    // What this copy wrote is its own again: the next save asks nothing.
                    EXPECT_FALSE(m_manager->IsChangedOnDisk());
                    m_prompt.m_boxes.clear();
                    EXPECT_EQ(m_manager->SaveForEncode(), CProjectManager::kDone);
                    EXPECT_TRUE(m_prompt.m_boxes.empty());
                } else {
                    EXPECT_EQ(rc, CProjectManager::kCancelled);
                    EXPECT_EQ(VaskTest::ReadBytes(file), other);
                    // The question comes before the copying, so a No leaves not even an empty
                    // Media folder behind.
                    EXPECT_FALSE(wxDirExists(Path("C/Media")));
                    // The save-as chooser after No.
                    EXPECT_EQ(m_prompt.m_fileRequests.size(), road.chooser ? 2u : 1u);
                    EXPECT_TRUE(Project().IsModified());
                    EXPECT_EQ(MediaPath(1), Path("temp/rec.wav"));
                }
            }
        }
    }
}

// Return at the question keeps the other program's file.
TEST_F(ProjectSaveTest, ReturnAtTheChangedOnDiskQuestionKeepsTheFile)
{
    OpenStored("K", "Pad.vsmpproj");
    SetInstrumentName("Pad");
    VaskTest::WriteText(m_scratch / "K" / "Pad.vsmpproj", "another copy's project");
    m_prompt.m_answers = {VaskTest::CScriptedPrompt::kPressReturn};
    m_prompt.CancelFile();
    EXPECT_EQ(m_manager->SaveProject(Path("K"), CProjectManager::kModeSave), CProjectManager::kCancelled);
    EXPECT_EQ(VaskTest::ReadText(m_scratch / "K" / "Pad.vsmpproj"), "another copy's project");
    // Saved elsewhere, the project's file is that one: the changed file is no longer its own.
    m_prompt.m_answers = {wxNO};
    // This time the chooser after No gets a new name and the save goes there, so the result is
    // done and not cancelled.
    m_prompt.AnswerFile(Path("K/Pad 2.vsmpproj"));
    EXPECT_EQ(m_manager->SaveProject(Path("K"), CProjectManager::kModeSave), CProjectManager::kDone);
    EXPECT_EQ(m_manager->GetProjectName(), Path("K/Pad 2.vsmpproj"));
    // The comparison follows the project to its new file; Pad.vsmpproj, still holding the foreign
    // text, no longer matters.
    EXPECT_FALSE(m_manager->IsChangedOnDisk());
    EXPECT_EQ(VaskTest::ReadText(m_scratch / "K" / "Pad.vsmpproj"), "another copy's project");
}

TEST_F(ProjectSaveTest, OlderExtensionIsWrittenUnderTheCurrentOne)
{
    // The folder name contains .vriproj as well, so replacing the first match would damage the
    // path. Only the end may change: x.vriproj.d/Song.vriproj becomes x.vriproj.d/Song.vsmpproj.
    wxMkdir(Path("x.vriproj.d"));
    WriteWav(Path("x.vriproj.d/s.wav"), 44100, 32);
    MakeProjectFile(Path("x.vriproj.d/Song.vriproj"), {Path("x.vriproj.d/s.wav")});
    ASSERT_EQ(m_manager->OpenProject(Path("x.vriproj.d/Song.vriproj")), 0);
    SetInstrumentName("Song");
    EXPECT_EQ(m_manager->SaveForEncode(), 0);
    EXPECT_TRUE(Exists("x.vriproj.d/Song.vsmpproj"));
    EXPECT_EQ(m_manager->GetProjectName(), Path("x.vriproj.d/Song.vsmpproj"));
}

TEST_F(ProjectSaveTest, FailedWriteKeepsTheOldFile)
{
    wxMkdir(Path("F"));
    VaskTest::WriteText(m_scratch / "F" / "Old.vsmpproj", "old content");
    // The line break in the instrument name is what makes this write fail; the folder itself
    // exists.
    SetInstrumentName("Line\nBreak");
    // SaveToPath goes straight to the write: it doesn't ask about the existing Old.vsmpproj, so
    // the one box counted below is the error.
    EXPECT_EQ(m_manager->SaveToPath(Path("F/Old.vsmpproj"), false, CProjectManager::kModeSave), 3);
    EXPECT_EQ(VaskTest::ReadText(m_scratch / "F" / "Old.vsmpproj"), "old content");
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_text,
              wxString::Format("Unable to save project: %s\n\n%s.\n\nCannot write %s.", GetFileResultText(kFileWriteError),
                               GetFileResultAdvice(kFileWriteError), Path("F/Old.vsmpproj")));
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Save project");
    EXPECT_EQ(m_prompt.m_boxes[0].m_style, wxOK | wxICON_ERROR);
    // A failed write must not touch the file flag, the project name or the stored folder; they
    // still describe the unsaved project.
    EXPECT_FALSE(m_manager->HasProjectFile());
    EXPECT_EQ(m_manager->GetProjectName(), "Instrument");
    EXPECT_TRUE(m_settings.m_projectFileDir.empty());
    wxArrayString left;
    wxDir::GetAllFiles(Path("F"), &left);
    EXPECT_EQ(left.size(), 1u);  // no temporary file stays behind

    m_prompt.m_boxes.clear();
    // Without the folder the file can't be opened at all, which gives a code of its own,
    // kFileOpenError, and puts the system's reason at the end of the box.
    EXPECT_EQ(m_manager->SaveToPath(Path("nofolder/x.vsmpproj"), false, CProjectManager::kModeSave), 3);
    EXPECT_EQ(m_manager->GetLastResult(), kFileOpenError);
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_TRUE(m_prompt.m_boxes[0].m_text.StartsWith("Unable to save project: Unable to open file\n\n"));
    EXPECT_TRUE(m_prompt.m_boxes[0].m_text.EndsWith(": No such file or directory.")) << m_prompt.m_boxes[0].m_text;
}

// A full disk, met by a write or by the close that flushes: the box names the file and the
// system's reason after the advice, and the old file stays.
TEST_F(ProjectSaveTest, FullDiskIsNamedWithTheFile)
{
    wxMkdir(Path("F"));
    VaskTest::WriteText(m_scratch / "F" / "Old.vsmpproj", "old content");
    for (const auto fault : {Kivo::FileSystem::EWriteFault::kWrite, Kivo::FileSystem::EWriteFault::kClose}) {
        SCOPED_TRACE(fault == Kivo::FileSystem::EWriteFault::kWrite ? "write" : "close");
        m_prompt.m_boxes.clear();
        // 1 arms the fault for the chosen step and 0 takes it back. The setting lives outside the
        // manager, so it is cleared right after the save, before it can hit a later write.
        Kivo::FileSystem::FailWriteAt(fault, 1);
        EXPECT_EQ(m_manager->SaveToPath(Path("F/Old.vsmpproj"), false, CProjectManager::kModeSave),
                  CProjectManager::kFailed);
        Kivo::FileSystem::FailWriteAt(fault, 0);
        EXPECT_EQ(VaskTest::ReadText(m_scratch / "F" / "Old.vsmpproj"), "old content");
        ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
        EXPECT_EQ(m_prompt.m_boxes[0].m_text,
                  "Unable to save project: File write error\n\nPlease make sure that you have sufficient permissions "
                  "and diskspace, and try again.\n\nCannot write " +
                      Path("F/Old.vsmpproj") + ": No space left on device.");
    }
}

}  // namespace
}  // namespace ProjectTest
