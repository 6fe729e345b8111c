// Relink of missing media on open, and the structure check with its repairs.

#include <cmath>
#include <limits>
#include <map>

#include <wx/filefn.h>

#include "ManagerFakes.h"
#include "project/ProjectFile.h"
#include "project/StrokeLoop.h"
#include "project/UndoManager.h"

namespace ProjectTest {
namespace {

// Gives the relink tests their own suite name; the manager, the scripted prompt and the scratch
// paths come from the fixture.
class RelinkTest : public CManagerFixture {};

// One answer has to serve for three files: once the user points to a.wav in its new folder, the
// other two are looked for by name beside it.
TEST_F(RelinkTest, FilesMovedTogetherAreAskedForOnce)
{
    wxMkdir(Path("old"));
    wxMkdir(Path("new"));
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        WriteWav(Path("old/") + name, 44100, 4000);  // as long as the markers reach
    }
    // The project is written while the files still lie in old, so it records those paths; the
    // renames that follow make them all missing.
    MakeProjectFile(Path("Set.vsmpproj"), {Path("old/a.wav"), Path("old/b.wav"), Path("old/c.wav")});
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        ASSERT_TRUE(wxRenameFile(Path("old/") + name, Path("new/") + name));
    }
    // Queued before the open, because OpenProject asks its questions while it runs.
    m_prompt.AnswerFile(Path("new/a.wav"));
    ASSERT_EQ(m_manager->OpenProject(Path("Set.vsmpproj")), 0);
    // A second request here would mean that b.wav and c.wav were not found beside the chosen file.
    ASSERT_EQ(m_prompt.m_fileRequests.size(), 1u);
    const SFileRequest& request = m_prompt.m_fileRequests[0];
    EXPECT_EQ(request.m_message, "Cannot find file a.wav, please select it..");
    // The chooser starts in the folder the project recorded, even though the file has left it.
    EXPECT_EQ(request.m_folder, Path("old"));
    EXPECT_EQ(request.m_file, "a.wav");
    EXPECT_EQ(request.m_wildcard, "Audio Files (*.wav;*.aiff;*.aif)|*.wav;*.aiff;*.aif");
    EXPECT_EQ(request.m_style, kFdFileMustExist);
    // The box before the chooser and one after it that names every zone whose file changed,
    // those found beside the chosen file too; nothing was removed.
    ASSERT_EQ(m_prompt.m_boxes.size(), 2u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Missing audio files");
    EXPECT_EQ(m_prompt.m_boxes[1].m_title, "Audio files relinked");
    // The zones come in descending root key, C4 (60), A#3 (58), G#3 (56), and only the files found
    // without asking carry the note in brackets.
    EXPECT_EQ(m_prompt.m_boxes[1].m_text,
              "These zones play the files chosen in place of their missing ones:\n\nC4: a.wav\n"
              "A#3: b.wav (found beside a.wav)\nG#3: c.wav (found beside a.wav)");
    EXPECT_EQ(m_prompt.m_boxes[1].m_style, wxOK | wxICON_INFORMATION);
    std::vector<wxString> paths;
    for (auto it = Project().MediaFileBegin(); it != Project().MediaFileEnd(); ++it) {
        paths.push_back((*it)->GetFullName());
    }
    // The media files keep their order; only their paths change.
    EXPECT_EQ(paths, (std::vector<wxString>{Path("new/a.wav"), Path("new/b.wav"), Path("new/c.wav")}));
    EXPECT_EQ(Project().GetStrokeCount(), 3);
}

TEST_F(RelinkTest, CancelDropsEveryMissingFileAndReportsTheCount)
{
    for (const char* name : {"x.wav", "y.wav", "z.wav"}) {
        WriteWav(Path(name), 44100, 32);
    }
    // One zone per file: x.wav stays on disk, so one zone must survive while the other two are
    // lost.
    MakeProjectFile(Path("Set.vsmpproj"), {Path("x.wav"), Path("y.wav"), Path("z.wav")});
    wxRemoveFile(Path("y.wav"));
    wxRemoveFile(Path("z.wav"));
    m_prompt.CancelFile();
    ASSERT_EQ(m_manager->OpenProject(Path("Set.vsmpproj")), 0);
    EXPECT_EQ(m_prompt.m_fileRequests.size(), 1u);  // no second question after a cancel
    ASSERT_EQ(m_prompt.m_boxes.size(), 2u);
    // First a box that names what is missing and says what Cancel will do.
    EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Missing audio files");
    EXPECT_EQ(m_prompt.m_boxes[0].m_text,
              "2 audio files of this project cannot be found:\n\n" + Path("y.wav") + "\n" + Path("z.wav") +
                  "\n\nThe next window asks where each file is now. Cancel there removes the files still missing, "
                  "and the zones that play them, from the project. Undo (Ctrl+Z) brings them back, and the project "
                  "file on disk is not replaced without asking.");
    EXPECT_EQ(m_prompt.m_boxes[0].m_style, wxOK | wxICON_WARNING);
    EXPECT_EQ(m_prompt.m_boxes[1].m_text, "The 2 missing files was removed from project.");
    EXPECT_EQ(m_prompt.m_boxes[1].m_title, "Missing files removed");
    EXPECT_EQ(m_prompt.m_boxes[1].m_style, wxOK | wxICON_INFORMATION);
    // The manager remembers the number of zones lost, which a later save uses to decide whether to
    // ask before replacing the file.
    EXPECT_EQ(m_manager->GetZonesLostAtOpen(), 2);
    ASSERT_EQ(Project().GetMediaFileCount(), 1);
    EXPECT_EQ((*Project().MediaFileBegin())->GetFullName(), Path("x.wav"));
}

// A cancelled relink loses zones: undo brings them back, and the file on disk is replaced
// only when the user says so.
TEST_F(RelinkTest, ZonesRemovedAtOpeningCanBeUndoneAndAreNotSavedOverSilently)
{
    // Declared before the guard that installs it, so the guard goes first at the end of the test
    // and the service does not outlive its registration.
    CUndoManager undo;
    Kivo::TScopedService<CUndoManager> installUndo(undo);
    wxMkdir(Path("Media"));
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        WriteWav(Path("Media/") + name, 44100, 32);
    }
    const wxString file = Path("Set.vsmpproj");
    MakeProjectFile(file, {Path("Media/a.wav"), Path("Media/b.wav"), Path("Media/c.wav")});
    // The bytes on disk before any open, to prove that a refused save leaves the file untouched.
    const std::string written = VaskTest::ReadText(file.ToStdString());
    // Renaming the folder makes all three files missing at once, and renaming it back restores
    // them just as quickly.
    ASSERT_TRUE(wxRenameFile(Path("Media"), Path("Moved")));

    // One way of answering after a cancelled relink, with what must then be on disk.
    struct SCase {
        const char* name;
        bool undoFirst;   // Undo before saving
        int answer;       // the answer to the replace question
        bool asked;       // the question came
        bool replaced;    // the file on disk changed
        int zonesOnDisk;  // zones read back from the file
    };
    // The order matters, as the cases share one file. The undo case writes all three zones back,
    // so the next open can lose them again; the Yes case leaves a file with no zones and must
    // therefore come last.
    const SCase cases[] = {
        {"No keeps the file", false, wxNO, true, false, 3},
        {"closing the box keeps the file", false, wxCANCEL, true, false, 3},
        {"undo brings the zones back: nothing lost, nothing asked", true, wxYES, false, true, 3},
        {"Yes replaces it", false, wxYES, true, true, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompt.m_boxes.clear();
        // One cancel per round is enough: the second open of the round finds its media and asks
        // nothing.
        m_prompt.CancelFile();
        undo.Clear();  // as the main view does when told of an open
        ASSERT_EQ(m_manager->OpenProject(file), 0);
        Flush();
        EXPECT_EQ(Project().GetZoneCount(), 0);
        EXPECT_EQ(m_manager->GetZonesLostAtOpen(), 3);
        // The removal at opening is itself a step that can be undone, though the user has edited
        // nothing yet.
        ASSERT_TRUE(undo.CanUndo());
        if (c.undoFirst) {
            undo.Undo();
            Flush();
            EXPECT_EQ(Project().GetZoneCount(), 3);
            EXPECT_EQ(Project().GetMediaFileCount(), 3);
            // Undo restores the contents but the project still belongs to its file, so the save
            // below goes to the same path.
            EXPECT_EQ(Project().GetName(), file);
        }
        // Drops the boxes of the open, so that the first box looked at below can only come from
        // the save.
        m_prompt.m_boxes.clear();
        // Assigned, not appended: the answer the undo case leaves unused does not reach the next
        // case.
        m_prompt.m_answers = {c.answer};
        const int rc = m_manager->SaveToPath(file, false, CProjectManager::kModeSave);
        // The test for an empty list comes first, as there is no box to index when the save asks
        // nothing.
        const bool asked = !m_prompt.m_boxes.empty() && m_prompt.m_boxes[0].m_title == "Replace project file";
        EXPECT_EQ(asked, c.asked);
        if (asked) {
            EXPECT_EQ(m_prompt.m_boxes[0].m_text,
                      "This project lost 3 zones when it was opened, because their audio files were missing.\n\n"
                      "Do you want to replace " +
                          file +
                          " with the project without them?\n\nNo keeps the file as it is; Undo (Ctrl+Z) brings the "
                          "zones back.");
            EXPECT_EQ(m_prompt.m_boxes[0].m_style, wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        }
        // No and a closed box give the same result, so a caller cannot take either for a finished
        // save.
        EXPECT_EQ(rc, c.replaced ? CProjectManager::kDone : CProjectManager::kCancelled);
        if (!c.replaced) {
            EXPECT_EQ(VaskTest::ReadText(file.ToStdString()), written);
        }
        // The file read back with the media in place again.
        ASSERT_TRUE(wxRenameFile(Path("Moved"), Path("Media")));
        // With the media back in place this open shows what the file really holds, free of losses
        // made by the open itself.
        m_prompt.m_boxes.clear();
        ASSERT_EQ(m_manager->OpenProject(file), 0);
        EXPECT_EQ(Project().GetZoneCount(), c.zonesOnDisk);
        EXPECT_TRUE(m_prompt.m_boxes.empty());
        // The count belongs to the latest open: it was 3 after the first open of this round and is
        // 0 again now.
        EXPECT_EQ(m_manager->GetZonesLostAtOpen(), 0);
        // Takes the media away again, which is the state the next case starts from.
        ASSERT_TRUE(wxRenameFile(Path("Media"), Path("Moved")));
    }
}

TEST_F(RelinkTest, ChosenFileOfAnotherNameIsTaken)
{
    WriteWav(Path("lost.wav"), 44100, 32);
    WriteWav(Path("found.wav"), 48000, 32);
    MakeProjectFile(Path("Set.vsmpproj"), {Path("lost.wav")});
    wxRemoveFile(Path("lost.wav"));
    m_prompt.AnswerFile(Path("found.wav"));
    ASSERT_EQ(m_manager->OpenProject(Path("Set.vsmpproj")), 0);
    ASSERT_EQ(Project().GetMediaFileCount(), 1);
    CMediaFile& media = **Project().MediaFileBegin();
    EXPECT_EQ(media.GetFullName(), Path("found.wav"));
    // The rate is that of the chosen file, not the 44100 Hz of the one it replaces.
    EXPECT_EQ(media.GetSampleRate(), 48000);
}

// A chosen file that does not read as audio is refused with its reason and the chooser asks
// again, from the refused file's folder; the next answer is taken or cancels as usual.
TEST_F(RelinkTest, UnreadableChoiceIsRefusedWithItsReasonAndAskedAgain)
{
    wxMkdir(Path("elsewhere"));
    WriteWav(Path("Grand C4.wav"), 44100, 4000);
    WriteWav(Path("elsewhere/Found C4.wav"), 44100, 4000);
    // The extension passes the chooser's wildcard, so only trying to open the file as audio can
    // refuse it.
    VaskTest::WriteText(m_scratch / "elsewhere" / "Text C4.wav", "These are notes, not a recording.\n");
    MakeProjectFile(Path("Set.vsmpproj"), {Path("Grand C4.wav")});
    wxRemoveFile(Path("Grand C4.wav"));
    // Both runs open the same project file. Opening does not write to it, so Grand C4.wav is
    // missing again in the second run.
    for (const bool thenCancel : {false, true}) {
        SCOPED_TRACE(thenCancel ? "then Cancel" : "then a readable file");
        m_prompt.m_boxes.clear();
        m_prompt.m_fileRequests.clear();
        // Answers are used in the order they are queued: first the text file, then either a
        // readable file or a cancel.
        m_prompt.AnswerFile(Path("elsewhere/Text C4.wav"));
        if (thenCancel)
            m_prompt.CancelFile();
        else
            m_prompt.AnswerFile(Path("elsewhere/Found C4.wav"));
        ASSERT_EQ(m_manager->OpenProject(Path("Set.vsmpproj")), 0);
        ASSERT_EQ(m_prompt.m_fileRequests.size(), 2u);
        EXPECT_EQ(m_prompt.m_fileRequests[1].m_message, "Cannot find file Grand C4.wav, please select it..");
        // The second request starts where the refused file was, not in the folder the project
        // recorded.
        EXPECT_EQ(m_prompt.m_fileRequests[1].m_folder, Path("elsewhere"));
        EXPECT_EQ(m_prompt.m_fileRequests[1].m_file, "Grand C4.wav");
        // Box 0 announces the missing file and box 1 gives the refusal; a third one reports how
        // the relink ended.
        ASSERT_GE(m_prompt.m_boxes.size(), 2u);
        EXPECT_EQ(m_prompt.m_boxes[1].m_title, "File not used");
        EXPECT_EQ(m_prompt.m_boxes[1].m_text,
                  "This file cannot replace Grand C4.wav:\n\nText C4.wav: the file cannot be opened as audio");
        EXPECT_EQ(m_prompt.m_boxes[1].m_style, wxOK | wxICON_ERROR);
        if (thenCancel) {
            // The refused file was not put into the project on the way: after the cancel there is
            // no media file at all.
            EXPECT_EQ(Project().GetMediaFileCount(), 0);
            EXPECT_EQ(MessageTexts().back(), "The 1 missing files was removed from project.");
        } else {
            ASSERT_EQ(m_prompt.m_boxes.size(), 3u);
            EXPECT_EQ(m_prompt.m_boxes[2].m_text,
                      "These zones play the files chosen in place of their missing ones:\n\nC4: Found C4.wav");
            ASSERT_EQ(Project().GetMediaFileCount(), 1);
            EXPECT_EQ((*Project().MediaFileBegin())->GetFullName(), Path("elsewhere/Found C4.wav"));
        }
    }
}

// A 2.5 s note (44100 Hz) relinked to a 0.3 s recording at 11025 Hz: what lay past the new
// end comes inside it as an import of the file would have it, and one box names both zones
// and the one whose markers moved. A zone whose markers fit its file (found beside the
// chosen one) keeps its markers.
TEST_F(RelinkTest, MarkersPastTheEndOfAShorterFileMoveInside)
{
    // 110250 frames at 44100 Hz last 2.5 s. The file that replaces it has 3307 frames at 11025 Hz,
    // about 0.3 s.
    WriteWav(Path("Grand C4.wav"), 44100, 110250);
    WriteWav(Path("Grand D4.wav"), 44100, 4000);
    {
        // The project lives only in this block: it is written to disk and gone before the manager
        // opens the file.
        CProject project;
        const std::pair<wxString, int> files[] = {{Path("Grand C4.wav"), 60}, {Path("Grand D4.wav"), 62}};
        for (const auto& [file, key] : files) {
            CStroke stroke;
            // AddMediaFile returns the id the stroke needs to refer to the file.
            stroke.SetParam(kStrokeFileID, CParamValue::Int(project.AddMediaFile(CMediaFile(file, 44100))));
            stroke.SetParam(kStrokeIsEnabled, CParamValue::Flag(true));
            SetSaneMarkers(stroke);
            if (key == 60) {
                // Markers that span the whole long file: the loop ends at 55195 + 55055 = 110250,
                // the last frame position, and its cross-fade is 15 % of 55055, or 8258.25. Nearly
                // all of this lies past frame 3307.
                const std::pair<int, double> note[] = {
                    {kStrokeBegin, 0},          {kStrokeStart, 1},     {kStrokeStartSecondary, 13799.5},
                    {kStrokeLoopStart, 55195},  {kStrokeLoopLengthLong, 55055}, {kStrokeStop, 110250},
                    {kStrokeEnd, 110250},       {kStrokeLoopXFadeLengthLong, 8258.25}};
                for (const auto& [id, value] : note)
                    stroke.SetParamRaw(id, CParamValue::Real(value));
                stroke.SetParamRaw(kStrokeLoopEnabled, CParamValue::Flag(true));
            }
            project.AddStrokeAndUpdate(key, stroke, true);
        }
        WriteProject(Path("Grand.vsmpproj"), project);
    }
    wxMkdir(Path("Moved"));
    // D4 keeps its name and length and moves to the folder of the file chosen for C4, so it is
    // found there without a question.
    ASSERT_TRUE(wxRenameFile(Path("Grand D4.wav"), Path("Moved/Grand D4.wav")));
    wxRemoveFile(Path("Grand C4.wav"));
    WriteWav(Path("Moved/Short C4.wav"), 11025, 3307);
    m_prompt.AnswerFile(Path("Moved/Short C4.wav"));
    ASSERT_EQ(m_manager->OpenProject(Path("Grand.vsmpproj")), 0);
    EXPECT_EQ(m_prompt.m_fileRequests.size(), 1u);  // D4 is found beside the chosen file

    const CStroke& note = **Project().GetZoneByRootKey(60)->StrokeBegin();
    EXPECT_EQ(Project().GetMediaFile(note.GetInt(kStrokeFileID))->GetSampleRate(), 11025);
    // The loop starts halfway through start..end and lasts a quarter of it, its cross-fade 15 %
    // of it; the second start a quarter of the way from the start to the loop.
    const std::pair<int, double> want[] = {
        {kStrokeBegin, 0},           {kStrokeStart, 1},      {kStrokeStartSecondary, 414.25},
        {kStrokeLoopStart, 1654},    {kStrokeLoopLengthLong, 826.5}, {kStrokeLoopXFadeLengthLong, 123.975},
        {kStrokeStop, 3307},         {kStrokeEnd, 3307}};
    // Compared with gtest's tolerance of a few units in the last place, as 123.975 has no exact
    // binary form.
    for (const auto& [id, value] : want)
        EXPECT_DOUBLE_EQ(note.GetNumber(id), value) << CStroke::GetParamName(id);
    EXPECT_EQ(note.GetInt(kStrokeLoopEnabled), 1);
    // The control: its file has the same 4000 frames as before, so the markers stay at the values
    // they were given.
    const CStroke& fitting = **Project().GetZoneByRootKey(62)->StrokeBegin();
    EXPECT_EQ(fitting.GetNumber(kStrokeEnd), 4000);
    EXPECT_EQ(fitting.GetNumber(kStrokeLoopStart), 2000);

    // The missing files box and one report. Moved markers do not add a box of their own; they
    // change the title and add a second paragraph.
    ASSERT_EQ(m_prompt.m_boxes.size(), 2u);
    EXPECT_EQ(m_prompt.m_boxes[1].m_title, "Markers moved");
    // C4 stands in both lists, D4 only in the first, because no marker of D4 moved.
    EXPECT_EQ(m_prompt.m_boxes[1].m_text,
              "These zones play the files chosen in place of their missing ones:\n\nC4: Short C4.wav\n"
              "D4: Grand D4.wav (found beside Short C4.wav)\n\n"
              "These zones play a file shorter than the one it replaces. Their markers past its end were moved "
              "inside it:\n\nC4: Short C4.wav");
    EXPECT_EQ(m_prompt.m_boxes[1].m_style, wxOK | wxICON_INFORMATION);
    EXPECT_TRUE(Project().IsModified());
}

// The repairs of the open come back at every open of the file: they leave the project
// unmodified, so closing it asks nothing. A file the user chose in the relink is a change.
TEST_F(RelinkTest, OnlyTheUsersAnswersMarkTheOpenedProjectChanged)
{
    WriteWav(Path("a.wav"), 44100, 8000);
    {
        CProject project;
        CStroke stroke;
        stroke.SetParam(kStrokeFileID, CParamValue::Int(project.AddMediaFile(CMediaFile(Path("a.wav"), 44100))));
        stroke.SetParam(kStrokeIsEnabled, CParamValue::Flag(true));
        SetSaneMarkers(stroke);
        // The loop ends past the stop, before the end: the check moves the stop to the loop end.
        stroke.SetParamRaw(kStrokeLoopLengthLong, CParamValue::Real(1500));
        project.AddStrokeAndUpdate(60, stroke, true);
        WriteProject(Path("Set.vsmpproj"), project);
    }
    // The plain run must come first, as the relinked run moves the file away for good.
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "relinked" : "repaired only");
        if (moved) {
            wxMkdir(Path("new"));
            ASSERT_TRUE(wxRenameFile(Path("a.wav"), Path("new/a.wav")));
            m_prompt.AnswerFile(Path("new/a.wav"));
        }
        m_prompt.m_boxes.clear();
        ASSERT_EQ(m_manager->OpenProject(Path("Set.vsmpproj")), 0);
        // The loop runs from 2000 for 1500 frames, so the stop goes to 3500. It happens in both
        // runs, since the first one writes nothing to disk.
        EXPECT_EQ((**Project().GetZoneByRootKey(60)->StrokeBegin()).GetNumber(kStrokeStop), 3500);
        EXPECT_EQ(Project().IsModified(), moved);
        m_prompt.m_boxes.clear();
        // No answer is queued for the question, which gives kCancelled when the project changed.
        // Unchanged, the call returns kNothingSaved before asking.
        EXPECT_EQ(m_manager->SaveIfChanged(Path("")), moved ? CProjectManager::kCancelled : CProjectManager::kNothingSaved);
        EXPECT_EQ(m_prompt.m_boxes.size(), moved ? 1u : 0u);
    }
}

// Not even the announcing box may appear when there is no file to miss.
TEST_F(RelinkTest, EmptyProjectAsksNothing)
{
    MakeProjectFile(Path("Empty.vsmpproj"), {});
    ASSERT_EQ(m_manager->OpenProject(Path("Empty.vsmpproj")), 0);
    EXPECT_TRUE(m_prompt.m_fileRequests.empty());
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

// One stroke's markers; -1 leaves the sane value.
struct SMarkerCase {
    const char* name;
    double begin, start, start2, loopStart, loopLength, stop, end;
    bool loopOn;
    // Tests that do not compare these two values leave them at 0.
    double wantStart2, wantStop;  // after the check
    const char* warning;          // the message text, or nullptr
};

class CheckTest : public CManagerFixture {
protected:
    // Adds a sample at the key and then overwrites its markers with those of the case. The project
    // owns the stroke, so the reference holds only until the project is replaced, as NewProject
    // does.
    CStroke& MakeStroke(int key, const SMarkerCase& c)
    {
        // The file has just 32 frames while the cases use markers up to 6000. The results expected
        // below show that the check weighs the markers against one another, not against the length
        // of the file.
        WriteWav(Path("s.wav"), 44100, 32);
        AddSample(Path("s.wav"), key);
        CStroke& stroke = **Project().GetZoneByRootKey(key)->StrokeBegin();
        const std::pair<int, double> values[] = {
            {kStrokeBegin, c.begin},         {kStrokeStart, c.start},     {kStrokeStartSecondary, c.start2},
            {kStrokeLoopStart, c.loopStart}, {kStrokeLoopLengthLong, c.loopLength}, {kStrokeStop, c.stop},
            {kStrokeEnd, c.end}};
        for (const auto& [id, value] : values) {
            stroke.SetParamRaw(id, CParamValue::Real(value));
        }
        stroke.SetParamRaw(kStrokeLoopEnabled, CParamValue::Flag(c.loopOn));
        // Leaves the long loop as the only one that can fail the check.
        stroke.SetParamRaw(kStrokeShortLoopEnabled, CParamValue::Flag(false));
        return stroke;
    }
};

TEST_F(CheckTest, TestsRepairsAndWarning)
{
    // A bad second start goes midway between start and loop start: (1000 + 3000) / 2 = 2000, and
    // (100 + 2000) / 2 = 1050. A loop past the stop but within the end pulls the stop along: 2000
    // + 1500 = 3500; ending right on the end, 4000, still counts as within. A begin after the
    // start, a loop past the end and a stop past the end are reported and left alone. One stroke
    // can add more than one to the total, as tot:2 shows.
    const SMarkerCase cases[] = {
        {"start2 too close", 0, 1000, 1050, 3000, 500, 5000, 6000, true, 2000, 5000, nullptr},
        {"begin after start", 10, 5, 1000, 2000, 500, 3000, 4000, true, 1000, 3000,
         "Found Bad Sample Pointers in Project [begin > start - root key 60  [tot:1]]"},
        {"loop beyond stop and end", 0, 100, 1000, 2000, 5000, 3000, 4000, true, 1000, 3000,
         "Found Bad Sample Pointers in Project [loopBegin + len > end - root key 60  [tot:2]]"},
        {"loop beyond stop", 0, 100, 1000, 2000, 1500, 3000, 4000, true, 1000, 3500, nullptr},
        {"loop beyond stop, to the end", 0, 100, 1000, 2000, 2000, 3000, 4000, true, 1000, 4000, nullptr},
        {"start2 after loop start", 0, 100, 2500, 2000, 500, 3000, 4000, true, 1050, 3000, nullptr},
        {"stop after end, loop off", 0, 100, 1000, 2000, 500, 5000, 4000, false, 1000, 5000,
         "Found Bad Sample Pointers in Project [stop > end - root key 60  [tot:1]]"},
        {"in order", 0, 100, 1000, 2000, 500, 3000, 4000, true, 1000, 3000, nullptr},
    };
    for (const SMarkerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new project for each case, so that neither the strokes nor the totals of the one
        // before can show up in the message.
        m_manager->NewProject(1);
        m_prompt.m_boxes.clear();
        CStroke& stroke = MakeStroke(60, c);
        m_manager->CheckProject({&m_progress, 93, 94});
        // Read through the reference taken before the check, which works because repairs are made
        // on the stroke in place.
        EXPECT_EQ(stroke.GetParam(kStrokeStartSecondary).GetNumber(), c.wantStart2);
        EXPECT_EQ(stroke.GetParam(kStrokeStop).GetNumber(), c.wantStop);
        if (c.warning == nullptr) {
            EXPECT_TRUE(m_prompt.m_boxes.empty());
        } else {
            ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
            EXPECT_EQ(m_prompt.m_boxes[0].m_text, c.warning);
            EXPECT_EQ(m_prompt.m_boxes[0].m_title, "Document structure warning");
            EXPECT_EQ(m_prompt.m_boxes[0].m_style, wxOK | wxICON_ERROR);
        }
    }
}

// A repaired fault needs no warning, but it is counted. Whether the box appears depends on the
// last stroke that failed.
TEST_F(CheckTest, WarningFollowsTheLastFailingStroke)
{
    const SMarkerCase unrepaired = {"", 10, 5, 1000, 2000, 500, 3000, 4000, true, 0, 0, nullptr};
    const SMarkerCase repaired = {"", 0, 1000, 1050, 3000, 500, 5000, 6000, true, 0, 0, nullptr};
    // Zones are ordered by descending root key: 62 is checked before 60.
    MakeStroke(62, repaired);
    // Checked last and not repairable, so the box appears and names key 60; the total of 2
    // includes the repaired stroke at 62.
    MakeStroke(60, unrepaired);
    // Forgets progress from adding the samples, leaving only the steps of the check.
    m_progress.m_values.clear();
    m_manager->CheckProject({&m_progress, 93, 94});
    ASSERT_EQ(m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(m_prompt.m_boxes[0].m_text, "Found Bad Sample Pointers in Project [begin > start - root key 60  [tot:2]]");
    // The check stays within the range it was handed, from 93 to 94.
    EXPECT_EQ(m_progress.m_values, (std::vector<int32_t>{93, 94}));

    m_manager->NewProject(1);
    m_prompt.m_boxes.clear();
    // The same two faults with the keys swapped: the last failure is now the one at 60, which was
    // repaired, so there is no box.
    MakeStroke(62, unrepaired);
    MakeStroke(60, repaired);
    m_manager->CheckProject({&m_progress, 93, 94});
    EXPECT_TRUE(m_prompt.m_boxes.empty());
}

TEST_F(CheckTest, RepairIsOneChangeNotification)
{
    const SMarkerCase c = {"", 0, 1000, 1050, 3000, 500, 5000, 6000, true, 0, 0, nullptr};
    CStroke& stroke = MakeStroke(60, c);
    // Sends out the notifications of making the stroke and then forgets them, so that only those
    // of the repair are counted.
    Flush();
    m_view.m_infos.clear();
    m_manager->CheckProject({&m_progress, 93, 94});
    Flush();
    ASSERT_EQ(m_view.m_infos.size(), 1u);
    // The one notification holds a single item, the second start of this stroke; markers that did
    // not change are not listed.
    EXPECT_EQ(m_view.m_infos[0].GetItems(),
              (std::vector<CSyncItem>{CSyncItem::Stroke(stroke.GetId(), kStrokeStartSecondary)}));
}

// Strokes made as the importers make them (the loop NewStopAndLoop places, the stop where the
// sound ends) are what the open's check accepts: opened, no marker moves and no box comes;
// saved again, the file is the same byte for byte.
class ImportedMarkersTest : public CManagerFixture {};

TEST_F(ImportedMarkersTest, OpenAndSaveChangeNothing)
{
    // As the largest loop offset, infinity sets no limit on how far after the start the loop may
    // begin.
    const double whole = std::numeric_limits<double>::infinity();
    struct SSpan {
        const char* name;
        int rate;
        double start, stop, end;  // stop: where the sound ends
        double percent, maxOffset;
        // The later of the sound's end and the loop's end, which the stop has to reach.
        double wantStop;
    };
    // The loop starts halfway from start to end and lasts the given percentage of that span. First
    // row: 37497.5 + 18748.25 = 56245.75, past the sound's end at 52896, so the stop moves there.
    // With the offset limited to 44100 the loop starts at 44200 instead of 150050 and ends at
    // 44200 + 74975 = 119175. The 60 % loop would end at 45000 and is held to 41000. For 33 % the
    // exact end, 8305.81, comes down to 8305.796875, a multiple of 1/64, which six decimals hold
    // exactly.
    const SSpan spans[] = {
        {"loop ends a quarter frame in, past the sound", 44100, 1, 52896, 74994, 25, whole, 56245.75},
        {"sound ends 42 frames before the loop", 44100, 0, 66120, 88216, 25, whole, 66162},
        {"a quarter frame before the loop end", 44100, 0, 66161.75, 88216, 25, whole, 66162},
        {"at the loop end", 44100, 0, 66162, 88216, 25, whole, 66162},
        {"past the loop end", 44100, 0, 70000, 88216, 25, whole, 70000},
        {"loop reaches the end", 44100, 1000, 20000, 41000, 60, whole, 41000},
        {"a third of the span, on the file's grid", 48000, 0, 5000, 10007, 33, whole, 8305.796875},
        {"loop a second after the start", 44100, 100, 50000, 300000, 25, 44100, 119175},
        {"short recording", 11025, 1, 3307, 3307, 25, whole, 3307},
        // The second start's gap carries the loop later: the stop follows it.
        {"tiny sample", 8000, 0, 100, 150, 25, whole, 129.5},
    };
    CProject made;
    std::map<int, const SSpan*> byKey;
    int key = 40;
    for (const SSpan& c : spans) {
        const wxString wav = Path(std::string(c.name) + ".wav");
        // Rounded up, so that a file is not shorter than the end marker of its case.
        WriteWav(wav, c.rate, static_cast<int>(std::ceil(c.end)));
        const int media = made.AddMediaFile(CMediaFile(wav, c.rate));
        const SStopAndLoop loop = NewStopAndLoop(c.start, c.stop, c.end, c.percent, c.maxOffset);
        // A negative result means no stroke was made; stopping here keeps the later lookups by key
        // from meeting a zone that is not there.
        ASSERT_GE(made.CreateStroke(media, 1.0, key, 0, 0, c.end, c.start, c.stop, true, loop.loopStart,
                                    loop.loopLength, true, ESearch::kUp, true),
                  0)
            << c.name;
        // c refers to the array element itself, so the stored pointer stays good for the whole
        // test. Keys run upward from 40, one for each span.
        byKey[key++] = &c;
    }
    const wxString file = Path("Imported.vsmpproj");
    WriteProject(file, made);
    const std::string written = VaskTest::ReadText(file.ToStdString());
    // The values as the file holds them (six decimals), before any repair.
    CProject read;
    wxSetWorkingDirectory(Path(""));
    // Read directly, without the manager, so the structure check has not touched these values and
    // they can serve as the baseline.
    ASSERT_EQ(ReadProjectFile(file, read), 0);

    ASSERT_EQ(m_manager->OpenProject(file), 0);
    // The message is evaluated only when the expectation fails, which is when there is a first box
    // to quote.
    EXPECT_TRUE(m_prompt.m_boxes.empty()) << m_prompt.m_boxes[0].m_text;
    // A repair alone would not set this flag, so the markers are also compared one by one below.
    EXPECT_FALSE(Project().IsModified());
    const int markers[] = {kStrokeBegin,          kStrokeStart,          kStrokeStartSecondary,
                           kStrokeLoopStart,      kStrokeLoopLengthLong, kStrokeLoopXFadeLengthLong,
                           kStrokeStop,           kStrokeEnd};
    for (const auto& [root, c] : byKey) {
        SCOPED_TRACE(c->name);
        const CStroke& before = **read.GetZoneByRootKey(root)->StrokeBegin();
        const CStroke& after = **Project().GetZoneByRootKey(root)->StrokeBegin();
        // Compared exactly, without a tolerance: even a shift in the last decimal would mean that
        // the open had moved a marker.
        for (int id : markers)
            EXPECT_EQ(after.GetNumber(id), before.GetNumber(id)) << CStroke::GetParamName(id);
        EXPECT_EQ(after.GetNumber(kStrokeStop), c->wantStop);
        // The order the check asks for: the loop ends no later than the stop, and the stop no
        // later than the end.
        EXPECT_GE(after.GetNumber(kStrokeStop), LoopEndOf(after));
        EXPECT_LE(after.GetNumber(kStrokeStop), after.GetNumber(kStrokeEnd));
    }
    ASSERT_EQ(m_manager->SaveToPath(file, false, CProjectManager::kModeSave), CProjectManager::kDone);
    // Equal bytes also cover what the marker comparison leaves out, such as ids, names and dates
    // held in the file.
    EXPECT_EQ(VaskTest::ReadText(file.ToStdString()), written);
}

}  // namespace
}  // namespace ProjectTest
