// The main frame's project commands, dropped files, recent list, editor keys and About box,
// run in process through the real CApp with the null audio backend, the simulated
// instrument, a manual clock and a scripted prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "audio/AudioHandler.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/usb/Factory.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "widgets/Toggles.h"
#include "tests/support/TestAudio.h"
#include "project/Stroke.h"
#include "project/MediaFile.h"
#include "project/UndoManager.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "src/main/AboutDialog.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/RecentFiles.h"
#include "src/main/settings/Settings.h"
#include "src/main/view/FileDropTarget.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimTestUtil.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tools/siminstrument/SimRig.h"

namespace FrameCommandsTests {

SimInstrument::SIdentity SimModel()
{
    SimInstrument::SIdentity identity;
    identity.modelId = 38;
    identity.modelStore = true;
    return identity;
}

// The service guards are member initialisers, so the replacements are already in place when SetUp
// starts the application, and they stay until TearDown has ended it.
class FrameCommands : public testing::Test {
protected:
    static CApp& App() { return *CApp::Get(); }

    // Reads the label from the progress panel. With no progress object, a panel of another type or
    // no text control it returns a marker text, so a comparison fails with a readable message
    // instead of a crash.
    static std::string StatusText()
    {
        Progress::CProgress* progress = Progress::CProgress::Get();
        auto* panel = progress ? dynamic_cast<CProgressPnl*>(progress->GetPanel()) : nullptr;
        if (!panel || !panel->GetStatusText())
            return "(no panel)";
        return panel->GetStatusText()->GetLabel().utf8_string();
    }

    void SetUp() override
    {
        // The qualified call runs CApp's own OnInit, without virtual dispatch. If the start fails,
        // m_frame stays null and the assertion below ends SetUp; googletest then skips the test
        // body but still calls TearDown.
        m_frame = App().CApp::OnInit() ? App().GetMainFrame() : nullptr;
        ASSERT_NE(nullptr, m_frame);
        // Questions asked during the start do not count towards what a test expects.
        m_prompt.m_boxes.clear();
    }

    void TearDown() override
    {
        // The application is asked again instead of using m_frame, because a test may have closed
        // the window already and left that pointer dangling.
        if (CMainFrame* frame = App().GetMainFrame()) {
            // Whatever a test left changed is thrown away.
            m_prompt.m_answers = {wxNO, wxNO, wxNO};
            // Both states are lifted before Close, since a running generation holds a close back,
            // and the project is marked unmodified so that no save question is due.
            frame->SetRecordingLock(false);
            frame->SetGenerationRunning(false);
            Project::GetCurrentProject()->SetModified(false);
            frame->Close();
        }
        SimTest::Settle(m_rig.GetBus());
        // wxWidgets destroys a closed top-level window later, in idle time, not inside Close. Idle
        // passes are therefore run until the application no longer reports a frame, and OnExit
        // follows after that.
        EXPECT_TRUE(VaskTest::YieldUntil([] {
            wxTheApp->ProcessIdle();
            return App().GetMainFrame() == nullptr;
        }));
        App().CApp::OnExit();
    }

    // A project written by the project manager at path.
    void WriteProject(const std::filesystem::path& path)
    {
        std::filesystem::create_directories(path.parent_path());
        // The manager saves whatever project is current, and 0 means success. A failed assertion
        // returns from this helper alone: the test is marked as failed, but its body goes on.
        ASSERT_EQ(0, m_frame->GetProjectManager()->SaveToPath(wxString(path.string()), false,
                                                                Project::CProjectManager::kModeSave));
    }

    void Send(const char* command)
    {
        // The event is processed before this returns, so callers can check the outcome at once. It
        // goes straight to the frame without passing a menu item, so a greyed item would not stop
        // it; the lock tests thus examine the frame's handling and not the menu's look.
        wxCommandEvent event(wxEVT_MENU, wxXmlResource::GetXRCID(command));
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const auto& box : m_prompt.m_boxes)
            titles.push_back(box.m_title.utf8_string());
        return titles;
    }

    // The order of these members matters. Each guard takes the object declared before it, and C++
    // destroys members in reverse, so a guard is gone before the service it installed.
    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    SimInstrument::CSimRig m_rig{SimModel()};
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
    VaskTest::CScratchDir m_dir;
    // Not owned here. The pointer is stale once the window has been closed and destroyed.
    CMainFrame* m_frame = nullptr;
};

TEST_F(FrameCommands, OpenDroppedFileVectors)
{
    const auto project = m_dir / "d" / "p.vsmpproj";
    WriteProject(project);
    // A fresh project to open from; the written one is not kept.
    m_prompt.m_answers = {wxNO};
    ASSERT_EQ(0, m_frame->CloseProject(1, wxXmlResource::GetXRCID("ID_MENUITEM_NEW_PROJECT")));
    m_prompt.m_boxes.clear();

    EXPECT_TRUE(m_frame->OpenDroppedFile(wxString(project.string())));
    EXPECT_EQ("Project opened successfully.", StatusText());
    EXPECT_EQ("p - Vask Sample Editor", m_frame->GetTitle().utf8_string());
    ASSERT_NE(nullptr, GetRecentFiles());
    ASSERT_GE(GetRecentFiles()->GetCount(), 1u);
    // Index 0 is the newest entry, so opening by a drop also puts the file at the top of the
    // recent list.
    EXPECT_EQ(project.string(), GetRecentFiles()->GetFile(0).utf8_string());
    EXPECT_TRUE(m_prompt.m_boxes.empty());

    // Only the file's own extension is replaced; the folder's stays.
    const auto nested = m_dir / "x.vsmp3.d" / "a.vsmp3";
    // The folder name contains the sample extension too. The path x.vsmp3.d/a.vsmp3 has to lead to
    // x.vsmp3.d/a.vsmpproj; a replacement that touched the folder part would look in a folder that
    // does not exist and end in the "Cannot Open File" box.
    WriteProject(m_dir / "x.vsmp3.d" / "a.vsmpproj");
    VaskTest::WriteText(nested, "sample");
    // Taken after the project was written, so a name change made by the save itself cannot disturb
    // the comparison after the No answer.
    const wxString before = m_frame->GetProjectManager()->GetProjectName();
    m_prompt.m_boxes.clear();
    m_prompt.m_answers = {wxNO};
    EXPECT_FALSE(m_frame->OpenDroppedFile(wxString(nested.string())));
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    EXPECT_EQ("Open Matching Project File", m_prompt.m_boxes[0].m_title.utf8_string());
    EXPECT_EQ("The sample you dropped has a matching project file\n \"a.vsmpproj\".\n\nWould you like to open it?",
              m_prompt.m_boxes[0].m_text.utf8_string());
    // wxNO_DEFAULT makes No the preselected button, so pressing Enter leaves the current project
    // alone.
    EXPECT_EQ(wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION, m_prompt.m_boxes[0].m_style);
    EXPECT_EQ(before, m_frame->GetProjectManager()->GetProjectName()) << "No changes nothing";

    m_prompt.m_boxes.clear();
    m_prompt.m_answers = {wxYES};
    EXPECT_TRUE(m_frame->OpenDroppedFile(wxString(nested.string())));
    EXPECT_EQ("a - Vask Sample Editor", m_frame->GetTitle().utf8_string());

    // Both project files beside the sample: the first extension wins; the second alone is found.
    const auto both = m_dir / "both" / "a.vsmp4";
    WriteProject(m_dir / "both" / "a.vsmpproj");
    VaskTest::WriteText(m_dir / "both" / "a.vriproj", "x");
    for (const char* folder : {"only", "lone", "caps"})
        std::filesystem::create_directories(m_dir / folder);
    VaskTest::WriteText(m_dir / "only" / "a.vriproj", "x");
    VaskTest::WriteText(m_dir / "only" / "a.vsmp3", "x");
    m_prompt.m_boxes.clear();
    // One answer for each of the two drops. Both are declined, so project "a" from the step before
    // stays open, which the title check further down relies on.
    m_prompt.m_answers = {wxNO, wxNO};
    EXPECT_FALSE(m_frame->OpenDroppedFile(wxString(both.string())));
    EXPECT_FALSE(m_frame->OpenDroppedFile(wxString((m_dir / "only" / "a.vsmp3").string())));
    ASSERT_EQ(2u, m_prompt.m_boxes.size());
    EXPECT_NE(wxNOT_FOUND, m_prompt.m_boxes[0].m_text.Find("\"a.vsmpproj\"")) << m_prompt.m_boxes[0].m_text;
    EXPECT_NE(wxNOT_FOUND, m_prompt.m_boxes[1].m_text.Find("\"a.vriproj\"")) << m_prompt.m_boxes[1].m_text;

    // A sample file with no project beside it.
    m_prompt.m_boxes.clear();
    VaskTest::WriteText(m_dir / "lone" / "s.vsmp3", "x");
    EXPECT_FALSE(m_frame->OpenDroppedFile(wxString((m_dir / "lone" / "s.vsmp3").string())));
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    EXPECT_EQ("Cannot Open File", m_prompt.m_boxes[0].m_title.utf8_string());
    EXPECT_EQ("Vask Sample Editor does not support opening sample files, and could not find a matching project "
              "file.\n\nPlease find a project file with extension \"vsmpproj\" or \"vriproj\" and try again.",
              m_prompt.m_boxes[0].m_text.utf8_string());
    EXPECT_EQ("a - Vask Sample Editor", m_frame->GetTitle().utf8_string());

    // Capitals are not a sample extension: the path goes to the project manager as it is.
    m_prompt.m_boxes.clear();
    VaskTest::WriteText(m_dir / "caps" / "A.VSMP3", "x");
    EXPECT_FALSE(m_frame->OpenDroppedFile(wxString((m_dir / "caps" / "A.VSMP3").string())));
    EXPECT_EQ("Project open failed: Invalid file type.", StatusText());
    EXPECT_EQ(Titles(), std::vector<std::string>{}) << "no question for a capitalised extension";
}

TEST_F(FrameCommands, CloseProjectInEachMode)
{
    Project::CProject* project = Project::GetCurrentProject();
    ASSERT_NE(nullptr, project);
    const auto target = m_dir / "s" / "Brass.vsmpproj";
    WriteProject(target);
    struct SCase {
        const char* name;
        bool advanced;
        // wxNO discards the changes, wxYES saves them first, and wxCANCEL stops the command.
        int answer;  // the save question's answer
        const char* status;
        // True when another project must be current after the command, false when the old one must
        // stay.
        bool newProject;
    };
    const SCase cases[] = {
        {"advanced, No", true, wxNO, "New project created successfully.", true},
        {"advanced, Cancel", true, wxCANCEL, "Project close cancelled.", false},
        {"simple, No", false, wxNO, "New project created successfully.", true},
        {"simple, Cancel", false, wxCANCEL, "Project close cancelled.", false},
        // Saved in simple mode: the stand-in encode page starts no generation, so the
        // command completes at once.
        {"simple, Yes", false, wxYES, "New project created successfully.", true},
        {"advanced, Yes", true, wxYES, "New project created successfully.", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame->GetView()->SetAdvancedMode(c.advanced);
        // Every case opens the saved file again, so it does not depend on which project the case
        // before left behind.
        ASSERT_TRUE(m_frame->OpenProjectFile(wxString(target.string())));
        project = Project::GetCurrentProject();
        project->SetModified(true);
        // Cleared after the opening, so a question asked by the opening itself is not taken for
        // the command's first one.
        m_prompt.m_boxes.clear();
        // A save may also ask to overwrite the instrument's file.
        m_prompt.m_answers = {c.answer, wxYES};
        Send("ID_MENUITEM_NEW_PROJECT");
        EXPECT_EQ(c.status, StatusText());
        ASSERT_FALSE(m_prompt.m_boxes.empty());
        EXPECT_EQ("Save Changes", m_prompt.m_boxes[0].m_title.utf8_string());
        // An opened project carries its full path as its name. A name that still equals the target
        // therefore means that the old project is current.
        EXPECT_EQ(c.newProject, Project::GetCurrentProject()->GetName() != wxString(target.string()));
        // The value -1 stands for no waiting close. It is expected in all six cases, the saved
        // ones included, so the close was either finished or given up before Send returned.
        EXPECT_EQ(-1, m_frame->GetView()->GetPendingClose()) << "nothing outlives the command";
        EXPECT_FALSE(m_frame->IsCloseDeferred());
        if (!c.newProject) {
            EXPECT_TRUE(Project::GetCurrentProject()->IsModified()) << "the changes stay";
        }
    }
}

TEST_F(FrameCommands, RefusedWhileAGenerationRunsOrAYieldIsActive)
{
    const auto target = m_dir / "g" / "g.vsmpproj";
    WriteProject(target);
    ASSERT_TRUE(m_frame->OpenProjectFile(wxString(target.string())));
    Project::CProject* project = Project::GetCurrentProject();
    // With changes present a save question would normally be due, so an empty box list shows that
    // the refusal comes before the question.
    project->SetModified(true);
    m_prompt.m_boxes.clear();

    // Runs twice on the same modified project, under two different conditions. This works because
    // each refused command must leave the project, its changes and the window exactly as they
    // were.
    auto expectRefused = [&](const char* what) {
        SCOPED_TRACE(what);
        for (const char* command : {"ID_MENUITEM_NEW_PROJECT", "ID_MENUITEM_OPEN_PROJECT", "ID_CLOSE_PROJECT"}) {
            Send(command);
            EXPECT_EQ("Project close cancelled.", StatusText()) << command;
        }
        m_frame->OnRecentFile(wxID_FILE1);
        EXPECT_EQ("Project close cancelled.", StatusText());
        EXPECT_FALSE(m_frame->OpenDroppedFile(wxString(target.string())));
        // Exit and a window close that can be refused.
        Send("ID_MENUITEM_EXIT");
        EXPECT_EQ(m_frame, App().GetMainFrame());
        // A closed window stays alive until idle time, so an unchanged frame pointer proves little
        // by itself; this check catches a destruction that is merely scheduled.
        EXPECT_FALSE(m_frame->IsBeingDeleted());
        EXPECT_EQ(project, Project::GetCurrentProject());
        EXPECT_TRUE(project->IsModified());
        EXPECT_TRUE(m_prompt.m_boxes.empty()) << "no save question while refused";
        EXPECT_TRUE(m_prompt.m_fileRequests.empty());
    };
    m_frame->SetGenerationRunning(true);
    expectRefused("generation");
    m_frame->SetGenerationRunning(false);
    {
        // The yield counts as active for as long as this object lives, so the checks have to run
        // inside the block. The closing brace ends it.
        Progress::CYieldScope yield(Progress::CProgress::Get());
        expectRefused("yield scope");
    }
    // Afterwards the commands ask as usual.
    m_prompt.m_answers = {wxCANCEL};
    // The same command now gets as far as the save question. Cancel is queued, so one box is the
    // whole effect.
    Send("ID_MENUITEM_NEW_PROJECT");
    EXPECT_EQ(1u, m_prompt.m_boxes.size());
}

// A quit asked while a save or a generation runs is kept, not dropped: the window closes
// once no job runs any more.
TEST_F(FrameCommands, QuitAskedDuringAJobIsDoneWhenItEnds)
{
    // Nothing to save, so the late close needs no answer from the prompt.
    Project::GetCurrentProject()->SetModified(false);
    m_prompt.m_boxes.clear();
    // The idle pass gives a kept quit its chance to act. That the window is still there afterwards
    // shows the running job held it back, and not just that the event loop had no turn yet.
    auto stillOpen = [&](const char* when) {
        SCOPED_TRACE(when);
        wxTheApp->ProcessIdle();
        EXPECT_EQ(m_frame, App().GetMainFrame());
        EXPECT_FALSE(m_frame->IsBeingDeleted());
        EXPECT_TRUE(m_frame->IsQuitWaiting());
    };
    {
        Progress::CYieldScope saving(Progress::CProgress::Get());
        // The argument false asks for a close that may be refused. With true the frame could not
        // veto it, and the quit could not be postponed.
        m_frame->Close(false);  // the window's close box or Alt+F4
        EXPECT_EQ("Quitting when the running job has finished...", StatusText());
        stillOpen("during the save");
        // A generation follows before the window had its turn.
        m_frame->SetGenerationRunning(true);
    }
    stillOpen("after the save, during the generation");
    Send("ID_MENUITEM_EXIT");
    stillOpen("Ctrl+Q during the generation");
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    // From here on the window may go away at any idle pass, so the code below asks the application
    // for its frame and no longer uses m_frame.
    m_frame->SetGenerationRunning(false);
    EXPECT_TRUE(VaskTest::YieldUntil([] {
        wxTheApp->ProcessIdle();
        return App().GetMainFrame() == nullptr;
    })) << "the kept quit closes the window";
    EXPECT_TRUE(m_prompt.m_boxes.empty()) << "an unchanged project closes without a question";
}

TEST_F(FrameCommands, FailedSaveAtCloseKeepsTheProject)
{
    const auto folder = m_dir / "ro";
    const auto target = folder / "r.vsmpproj";
    WriteProject(target);
    ASSERT_TRUE(m_frame->OpenProjectFile(wxString(target.string())));
    Project::CProject* project = Project::GetCurrentProject();
    project->SetModified(true);
    // Nothing can be written there any more: a plain file took the folder's name.
    std::filesystem::remove_all(folder);
    // Nothing can be created below a plain file, whatever rights the user has, whereas a
    // write-protected folder would still accept files from root.
    VaskTest::WriteText(folder, "not a folder");
    m_prompt.m_boxes.clear();
    // The first Yes accepts the save. The rest serve whatever further questions or error boxes
    // follow, whose number is not checked.
    m_prompt.m_answers = {wxYES, wxYES, wxOK, wxOK, wxOK};
    m_frame->Close(false);
    std::filesystem::remove(folder);
    EXPECT_EQ(m_frame, App().GetMainFrame());
    EXPECT_FALSE(m_frame->IsBeingDeleted());
    // The same object must stay current: a failed save may neither close the project nor clear its
    // modified mark, or the user's changes would be lost.
    EXPECT_EQ(project, Project::GetCurrentProject());
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ("Project close failed.", StatusText());
}

TEST_F(FrameCommands, RecentListOpensAndForgets)
{
    CRecentFiles* recent = GetRecentFiles();
    ASSERT_NE(nullptr, recent);
    // The list may hold entries already, and the counts below are exact, so it is emptied first.
    // Removing index 0 moves the others up until none is left.
    while (recent->GetCount() > 0)
        recent->RemoveFile(0);
    const auto good = m_dir / "r" / "good.vsmpproj";
    WriteProject(good);
    const auto gone = m_dir / "r" / "gone.vsmpproj";
    // This file is never written. It is added first and the good one second, so newest first gives
    // the good file index 0 and the missing one index 1.
    recent->AddFile(wxString(gone.string()));
    recent->AddFile(wxString(good.string()));
    ASSERT_EQ(2u, recent->GetCount());
    m_frame->GetProjectManager()->GetProject().SetModified(false);
    ASSERT_TRUE(m_frame->OpenProjectFile(wxString(good.string())));
    // The file was in the list already, so opening it adds no second entry.
    ASSERT_EQ(2u, recent->GetCount());

    // An index at or above the count is ignored.
    m_frame->OnRecentFile(recent->GetBaseId() + 5);
    EXPECT_EQ(2u, recent->GetCount());
    // A file that no longer opens is dropped; the good one opens and stays on top.
    m_prompt.m_answers = {wxOK, wxOK};
    // Base id plus 1 is index 1, the missing file. The queued OK answers serve the error boxes
    // that a failed opening may show.
    m_frame->OnRecentFile(recent->GetBaseId() + 1);
    EXPECT_EQ("Project open failed.", StatusText());
    ASSERT_EQ(1u, recent->GetCount());
    EXPECT_EQ(good.string(), recent->GetFile(0).utf8_string());
    m_frame->OnRecentFile(recent->GetBaseId());
    EXPECT_EQ("Project opened successfully.", StatusText());
    EXPECT_EQ(1u, recent->GetCount());
    // Under the recording lock the items do nothing.
    m_frame->SetRecordingLock(true);
    // The manager is called directly, because the frame's own command does nothing under the lock.
    // A different project has to be current here: with the good file still open, the last check
    // could not tell an ignored item from one that opened it again.
    m_frame->GetProjectManager()->NewProject(1);
    m_frame->OnRecentFile(recent->GetBaseId());
    EXPECT_NE(wxString(good.string()), Project::GetCurrentProject()->GetName());
}

TEST_F(FrameCommands, LockedRowsDoNothing)
{
    m_frame->SetRecordingLock(true);
    // The whole text is remembered, since even a refused or cancelled command writes to the status
    // line. An unchanged text means that the command did not begin at all.
    const std::string before = StatusText();
    for (const char* command : {"ID_MENUITEM_NEW_PROJECT", "ID_MENUITEM_OPEN_PROJECT", "ID_MENUITEM_SAVE_PROJECT",
                                "ID_MENUITEM_SAVEAS_PROJECT", "ID_CLOSE_PROJECT", "ID_MENUITEM_CONSOLIDATE_PROJECT"}) {
        Send(command);
        EXPECT_EQ(before, StatusText()) << command;
    }
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    EXPECT_TRUE(m_prompt.m_fileRequests.empty());
    m_frame->SetRecordingLock(false);
    Send("ID_MENUITEM_SAVEAS_PROJECT");  // the chooser is cancelled
    // The same command answers once the lock is off, so the silence above came from the lock and
    // not from a missing handler.
    EXPECT_EQ("Project save cancelled.", StatusText());
}

// A loop command (the one-page editor's rows) reaches the frame once: nothing sends it round.
TEST_F(FrameCommands, LoopCommandsEndAtThePage)
{
    struct SArrivals {
        int m_count = 0;
        // A second arrival is the loop: it stops here instead of recursing further.
        void OnMenu(wxCommandEvent& event)
        {
            // wxWidgets tries the most recently bound handler first. Skipping the first arrival
            // lets the frame's usual handling continue; a second one is not skipped, so a loop
            // ends with a count of 2 and a failed check, not with a stack overflow.
            if (++m_count == 1)
                event.Skip();
        }
    };
    for (const char* command : {"ID_MENUITEM_LOOP_ENABLE_ALL", "ID_MENUITEM_LOOP_DISABLE_ALL", "ID_MENUITEM_LOOP_COPY_ALL"}) {
        SCOPED_TRACE(command);
        const int id = wxXmlResource::GetXRCID(command);
        SArrivals arrivals;
        m_frame->Bind(wxEVT_MENU, &SArrivals::OnMenu, &arrivals, id);
        Send(command);
        // The binding holds the address of a local object, so it has to be removed before that
        // object goes out of scope at the end of the pass.
        m_frame->Unbind(wxEVT_MENU, &SArrivals::OnMenu, &arrivals, id);
        EXPECT_EQ(1, arrivals.m_count);
    }
}

// Enable and Disable All Loops switch the loops of the selected samples, each in one undo
// step, with the loop button showing the state; under the recording lock they do nothing.
TEST_F(FrameCommands, AllLoopsCommandsSwitchTheSelectedLoops)
{
    Project::CProject& project = *Project::GetCurrentProject();
    // 4410 frames at 44100 Hz are a tenth of a second, or 44 full periods of the 440 Hz tone. Its
    // peak of 12000 stays within the 16-bit range.
    const int frames = 4410;
    std::vector<int32_t> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = int32_t(12000.0 * std::sin(2.0 * M_PI * 440.0 * i / 44100.0));
    std::vector<int32_t> ids;
    for (int key : {60, 64, 67}) {
        const auto wav = m_dir / (std::to_string(key) + ".wav");
        VaskTest::WriteWav(wav, samples, 1, 16, 44100);
        const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        ASSERT_GE(media, 0);
        const double n = frames;
        // With n at 4410 the two fractions come to 2205.0 and 1102.5. That the strokes really
        // start with their loops on is not taken for granted: it is asserted below, before any
        // command is sent.
        const int id = project.CreateStroke(media, 0.5, key, 0, 0.0, n, 0.0, n, true, n / 2.0, n / 4.0, true,
                                            Project::ESearch::kUp, true);
        ASSERT_GE(id, 0);
        ids.push_back(id);
    }
    project.FocusStroke(ids[0], true);
    // Two of the three strokes are selected. The third is the control: its loop has to stay on
    // throughout.
    project.SetSelection(Project::ESelection::kStrokes, {ids[0], ids[1]});
    wxTheApp->ProcessPendingEvents();
    // An undo puts another project in place: the current one is asked each time.
    auto loops = [&] {
        std::vector<bool> on;
        for (int32_t id : ids) {
            const Project::CStroke* stroke = Project::GetCurrentProject()->GetStroke(id);
            on.push_back(stroke && stroke->GetNumber(Project::kStrokeLoopEnabled) != 0.0);
        }
        return on;
    };
    ASSERT_EQ(loops(), (std::vector<bool>{true, true, true}));
    Project::CUndoManager* undo = Project::CUndoManager::Get();
    ASSERT_NE(nullptr, undo);
    // The edits that built the project are dropped from the undo history, and the count left over
    // is the base for the checks below, whatever it is.
    undo->Reset();
    const int steps = undo->GetUndoCount();
    const auto* button = m_frame->GetView()->GetNoteBook()->GetSimpleTab()->Controls().m_btnLoopEnable;

    Send("ID_MENUITEM_LOOP_DISABLE_ALL");
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(loops(), (std::vector<bool>{false, false, true})) << "the selected samples only";
    EXPECT_FALSE(button->GetValue());
    // Two strokes changed, yet the count grows by 1, so a single undo takes the whole command
    // back.
    EXPECT_EQ(steps + 1, undo->GetUndoCount());

    m_frame->SetRecordingLock(true);
    Send("ID_MENUITEM_LOOP_ENABLE_ALL");
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(loops(), (std::vector<bool>{false, false, true})) << "nothing while recording";
    m_frame->SetRecordingLock(false);

    Send("ID_MENUITEM_LOOP_ENABLE_ALL");
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(loops(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(button->GetValue());
    // Plus 2 and not plus 3: the attempt under the lock left no undo step behind.
    EXPECT_EQ(steps + 2, undo->GetUndoCount());
    // One undo returns to the state after the disabling, with both selected loops off. Had each
    // stroke been a step of its own, one of them would still be on.
    undo->Undo();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(loops(), (std::vector<bool>{false, false, true}));
}

// The instrument page's rows reach the page once each, and do nothing under the recording
// lock: the transposes move the zone, the gain rows set the sample's gain from its level
// (one sample: unity) or back to unity.
TEST_F(FrameCommands, PageRowsReachTheirPage)
{
    Project::CProject* project = Project::GetCurrentProject();
    ASSERT_NE(nullptr, project);
    const std::filesystem::path wav = m_dir / "tone.wav";
    std::vector<int32_t> samples(4410);
    // The peak is about 8000 of 32767. Scaling the sample up to full level would need a gain near
    // 4.1, so the 1.0 expected later cannot come from such a scaling.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int32_t(8000.0 * std::sin(double(i) * 0.06));
    VaskTest::WriteWav(wav, samples, 1, 16, 44100);
    {
        Project::CSyncScope scope(*project);
        const int media = project->AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        project->CreateStroke(media, 0.5, 60, 0, 0.0, 4410.0, -1.0, -1.0, false, -1.0, -1.0, true,
                              Project::ESearch::kUp, true);
        // The result of CreateStroke is not kept, so the project's last status is where a failure
        // shows.
        ASSERT_EQ(0, project->GetLastStatus());
    }
    // The helpers below take the first zone and its first stroke without a check, so exactly one
    // zone must exist before they run.
    ASSERT_EQ(1, project->GetZoneCount());
    const auto stroke = [project]() -> Project::CStroke& { return *(*project->GetZoneBegin())->GetStrokes().front(); };
    const auto root = [project] { return (*project->GetZoneBegin())->GetInt(Project::kZoneRootKey); };
    const auto gain = [&stroke] { return stroke().GetParam(Project::kStrokeGain).GetNumber(); };
    // A gain of 0.5 is a value that neither gain row produces, so both a change and the lack of
    // one can be seen.
    const auto halve = [project, &stroke] {
        project->SetStrokeParam(stroke(), Project::kStrokeGain, Project::CParamValue::Real(0.5),
                                Project::EStrokeSet::kPlain);
    };
    const struct {
        const char* command;
        // One semitone up gives 61 and one octave down gives 48. A command that arrived twice
        // would give 62 or 36, so the exact key also proves a single delivery.
        int rootAfter;  // when unlocked, from 60
        // True when the row must bring the gain to 1.0; otherwise the 0.5 set beforehand has to
        // remain.
        bool unityGain;
    } cases[] = {
        {"ID_MENUITEM_TRANS_SEM_UP", 61, false},
        {"ID_MENUITEM_TRANS_OCT_DOWN", 48, false},
        {"ID_MENUITEM_STROKE_GAIN_NORMALIZE", 60, true},
        {"ID_MENUITEM_STROKE_GAIN_RESET", 60, true},
    };
    // The unlocked pass comes first and shows that every row has an effect, which gives the
    // unchanged values of the locked pass their meaning.
    for (const bool locked : {false, true}) {
        m_frame->SetRecordingLock(locked);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            // Brings the root key back to 60 after a transpose: from 61 the shift is -1, from 48
            // it is +12. The project is called directly, so this also works under the lock.
            if (root() != 60)
                project->TransposeZones(60 - root(), -1);
            halve();
            ASSERT_EQ(60, root());
            Send(c.command);
            EXPECT_EQ(locked ? 60 : c.rootAfter, root());
            // The && binds tighter than the conditional, so 1.0 is expected just for an unlocked
            // gain row and 0.5 in every other case.
            EXPECT_NEAR(!locked && c.unityGain ? 1.0 : 0.5, gain(), 1e-6);
        }
    }
    m_frame->SetRecordingLock(false);
}

// What a recording still needs: the Record command, the play buttons and the manager rows
// act under the lock.
TEST_F(FrameCommands, UnlockedRowsActWhileRecording)
{
    CView* view = m_frame->GetView();
    ASSERT_NE(nullptr, view);
    CTabSimple* simple = view->GetNoteBook()->GetSimpleTab();
    CTabSynth* synth = view->GetNoteBook()->GetSynthTab();
    ASSERT_NE(nullptr, simple);
    ASSERT_NE(nullptr, synth);
    // The record row starts a take; the stop button clears the status line; the manager's
    // check rows set the page's modes. The play rows run first, with the sound card closed:
    // the status line then says why nothing sounds. The other manager rows need an
    // instrument's panel to show anything: their handlers run under the lock as the check
    // rows' do, since the frame's table lets them through.
    struct SCase {
        const char* command;
        // Chooses the event type: true sends a button event, false a menu event.
        bool button;
        // A plain function pointer, so the lambdas given for it may capture nothing and get the
        // view as their argument. It is null for rows whose effect cannot be seen here.
        bool (*acted)(CView&);  // the visible effect, when there is one
        // True for rows that must run while no audio stream is open. The default lets the other
        // rows leave it out.
        bool closedCard = false;
    };
    auto noDevice = [](CView&) {
        return StatusText() == "No audio device is open. Choose one in the settings (Ctrl+,).";
    };
    auto recording = [](CView& v) { return v.GetAudioHandler()->IsRecording(); };
    auto statusCleared = [](CView&) { return StatusText().empty(); };
    auto organizing = [](CView& v) { return v.GetNoteBook()->GetSynthTab()->IsOrganizeOn(); };
    auto loading = [](CView& v) { return v.GetNoteBook()->GetSynthTab()->IsLoadOn(); };
    // The order counts. The play rows need the devices closed, and every later row needs them
    // open. The stop row expects a status text that is not yet empty, so it cannot directly follow
    // a step that clears the line.
    const SCase cases[] = {
        {"ID_BUTTON_PLAY_AUDIO", true, noDevice, true},
        {"ID_BUTTON_PLAY_AUDIO_NO_LOOP", true, noDevice, true},
        {"ID_MENUITEM_RECORD", false, recording},
        {"ID_BUTTON_STOP_AUDIO", true, statusCleared},
        {"ID_MENUITEM_DO_CLEAN", false, nullptr},
        {"ID_MENUITEM_DO_FORMAT", false, nullptr},
        {"ID_MENUITEM_DO_UPLOAD", false, nullptr},
        {"ID_MENUITEM_DO_DOWNLOAD", false, nullptr},
        {"ID_MENUITEM_DO_SHOWFREE", false, organizing},
        {"ID_MENUITEM_DO_LOAD", false, loading},
        {"ID_MENUITEM_DO_DELETE", false, nullptr},
        {"ID_MENUITEM_DO_REFRESH", false, nullptr},
    };
    m_frame->SetRecordingLock(true);
    view->GetAudioHandler()->CloseDevices();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.command);
        const ShellLogic::SCommandRow* row = m_frame->GetCommandTable().Find(c.command);
        ASSERT_NE(nullptr, row);
        // The table entry states that the row is let through under the lock; the event sent below
        // then shows it for the rows with a visible effect.
        EXPECT_FALSE(row->m_locked);
        if (c.closedCard) {
            // Both play rows lead to the same message. Without clearing it, the second row would
            // find the first one's text and fail its "not yet" check.
            Progress::CProgress::Get()->SetText(wxString());
        } else if (!view->GetAudioHandler()->HasStream()) {
            // Happens at the first row that needs sound; the rows after it find the stream open
            // and leave it alone.
            view->GetAudioHandler()->ReopenFromConfig();
            ASSERT_TRUE(view->GetAudioHandler()->HasStream());
        }
        if (c.acted) {
            EXPECT_FALSE(c.acted(*view)) << "not yet";
        }
        wxCommandEvent event(c.button ? wxEVT_BUTTON : wxEVT_MENU, wxXmlResource::GetXRCID(c.command));
        event.SetEventObject(m_frame);
        event.SetInt(1);  // a check row is switched on
        m_frame->ProcessWindowEvent(event);
        if (c.acted) {
            EXPECT_TRUE(c.acted(*view));
        }
    }
    // A locked row beside them still does nothing.
    const std::string status = StatusText();
    Send("ID_MENUITEM_NEW_PROJECT");
    EXPECT_EQ(status, StatusText());
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    // The page's stop request reaches the view, which ends the recording and its lock.
    simple->StopRecording();
    EXPECT_FALSE(m_frame->IsRecordingLocked());
}

TEST_F(FrameCommands, AboutText)
{
    const wxString text = m_frame->MakeAboutText();
    // __DATE__ has the form "Mmm dd yyyy", so the last four characters are the year in which this
    // file was compiled.
    const wxString year = wxString(__DATE__).Right(4);
    EXPECT_TRUE(text.StartsWith("Vask Sample Editor v4.36 build ")) << text;
    EXPECT_NE(wxNOT_FOUND, text.Find(" [Linux].\n")) << text;
    EXPECT_NE(wxNOT_FOUND, text.Find("2008-" + year)) << text;
    for (const char* heading : {"\n\nSupported Products:\n\n- VSMP 4 Products -\t\tMin OS\n",
                                "- VSMP 3 Products -\t\tMin OS\n", "- VSMP 2 Products -\t\tMin OS\n"})
        EXPECT_NE(wxNOT_FOUND, text.Find(heading)) << heading;
    // The About command shows the same texts in the About box's table.
    m_prompt.m_boxes.clear();
    const ShellLogic::SAboutTable table = m_frame->MakeAboutTable();
    wxString title;
    std::vector<wxString> shown;
    // Runs while the dialog is open. It finds the box among the top-level windows by its type and
    // collects its direct text children in the order in which wxWidgets keeps them, which is the
    // order of their creation.
    const auto look = [&] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* box = dynamic_cast<CDlgAbout*>(window)) {
                title = box->GetTitle();
                for (wxWindow* child : box->GetChildren())
                    if (auto* label = dynamic_cast<wxStaticText*>(child))
                        shown.push_back(label->GetLabel());
            }
    };
    wxCommandEvent event(wxEVT_MENU, wxID_ABOUT);
    // wxTEST_DIALOG steps in where the dialog would go modal, so nothing waits for a user: the box
    // is inspected and ended with OK. The test also fails if the command opens no such dialog.
    // Send cannot be used here, because wxID_ABOUT is a stock id and not a resource name.
    wxTEST_DIALOG(m_frame->ProcessWindowEvent(event), VaskTest::TRunInside<CDlgAbout>(look, wxID_OK));
    EXPECT_TRUE(m_prompt.m_boxes.empty()) << "no plain message box";
    EXPECT_EQ("About Vask Sample Editor", title.utf8_string());
    // The sequence is header, title, then for each block its heading pair and its rows, name
    // before minimum OS. Whole lists are compared, so a missing, additional or misplaced label
    // fails as well.
    std::vector<wxString> expected = {table.m_header, table.m_title};
    for (const ShellLogic::SAboutBlock& block : table.m_blocks) {
        expected.push_back(block.m_heading.m_name);
        expected.push_back(block.m_heading.m_minOs);
        for (const ShellLogic::SAboutRow& row : block.m_rows) {
            expected.push_back(row.m_name);
            expected.push_back(row.m_minOs);
        }
    }
    EXPECT_EQ(expected, shown);
    EXPECT_TRUE(text.StartsWith(table.m_header + "\n\n" + table.m_title + "\n\n"));
}

// The About box's product table keeps its columns in line whatever the names' widths: every
// name starts at one x, every minimum OS at another, right of the widest name.
TEST_F(FrameCommands, AboutTableColumnsLineUp)
{
    ShellLogic::SAboutInput input;
    input.m_appName = "Vask Sample Editor";
    // The number of tabs differs from line to line and the names range from one letter to a long
    // one, so columns placed by tabs would not line up. The last text is empty and must still
    // yield a heading.
    input.m_products = std::vector<wxString>{" Vask Tovin 3\t\t v1.05\n W\t\t\t\t v2.00\n",
                                             " Vask Tovin EX Extended Edition\t\t v10.50\n", ""};
    const ShellLogic::SAboutTable table = ShellLogic::MakeAboutTable(input);
    // The box is never shown, so the positions read below are those its constructor laid out. As a
    // local object it is gone before TearDown closes its parent window.
    CDlgAbout box(m_frame, "About", table);
    const std::vector<wxStaticText*>& names = box.GetNameCells();
    const std::vector<wxStaticText*>& minOs = box.GetMinOsCells();
    // The cells run heading, two products, heading, one product, heading. The products are
    // therefore at 1, 2 and 4, and the heading of the empty group is at 5.
    ASSERT_EQ(6u, names.size()) << "three headings and three products";
    ASSERT_EQ(names.size(), minOs.size());
    int widest = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[0]->GetPosition().x, names[i]->GetPosition().x) << names[i]->GetLabel();
        EXPECT_EQ(minOs[0]->GetPosition().x, minOs[i]->GetPosition().x) << minOs[i]->GetLabel();
        // Together with the next check this asks for overlapping vertical ranges instead of equal
        // tops, so two cells of different height still count as one row.
        EXPECT_LT(names[i]->GetPosition().y, minOs[i]->GetPosition().y + minOs[i]->GetSize().y) << i;
        EXPECT_GT(names[i]->GetPosition().y + names[i]->GetSize().y, minOs[i]->GetPosition().y) << "one row " << i;
        // A cell's right edge is its x plus its width; the largest one is the limit that the
        // second column has to stay beyond.
        widest = std::max(widest, names[i]->GetPosition().x + names[i]->GetSize().x);
    }
    EXPECT_GT(minOs[0]->GetPosition().x, widest);
    const std::vector<wxString> cells = {names[1]->GetLabel(), minOs[1]->GetLabel(), names[2]->GetLabel(),
                                         minOs[2]->GetLabel(), names[4]->GetLabel(), minOs[4]->GetLabel()};
    EXPECT_EQ((std::vector<wxString>{"Vask Tovin 3", "v1.05", "W", "v2.00", "Vask Tovin EX Extended Edition",
                                     "v10.50"}),
              cells);
    EXPECT_EQ("- VSMP 2 Products -", names[5]->GetLabel());
    EXPECT_EQ("Min OS", minOs[5]->GetLabel());
}

TEST_F(FrameCommands, FileMenuConsolidateRule)
{
    wxMenuBar* bar = m_frame->GetMenuCatalogue();
    ASSERT_NE(nullptr, bar);
    const int index = bar->FindMenu("File");
    ASSERT_NE(wxNOT_FOUND, index);
    wxMenu* file = bar->GetMenu(static_cast<size_t>(index));
    const int id = wxXmlResource::GetXRCID("ID_MENUITEM_CONSOLIDATE_PROJECT");
    ASSERT_NE(nullptr, file->FindItem(id));
    // The bar is attached to the frame for this test, so that the frame handles the opening of a
    // menu which is its own.
    m_frame->SetMenuBar(bar);
    // The item's state is brought up to date when the menu opens, so every check has to send the
    // open event before it reads the state.
    auto open = [&] {
        wxMenuEvent event(wxEVT_MENU_OPEN, 0, file);
        m_frame->ProcessWindowEvent(event);
        return file->IsEnabled(id);
    };
    // A new project has no user file name.
    EXPECT_FALSE(open());
    const auto target = m_dir / "c" / "c.vsmpproj";
    WriteProject(target);
    ASSERT_TRUE(m_frame->OpenProjectFile(wxString(target.string())));
    // For a project with a file of its own the item is enabled exactly when the project is not
    // consolidated yet. The expected value comes from the manager, so the check holds in either
    // state.
    EXPECT_EQ(!m_frame->GetProjectManager()->IsConsolidated(), open());
    // A frame deletes the menu bar it still holds when it is destroyed; detaching the bar leaves
    // it to the catalogue it came from.
    m_frame->SetMenuBar(nullptr);
}


TEST_F(FrameCommands, DroppedFiles)
{
    auto* target = dynamic_cast<CFileDropTarget*>(m_frame->GetView()->GetDropTarget());
    ASSERT_NE(nullptr, target) << "made by the view's start";
    std::vector<wxArrayString> imported;
    bool accept = false;
    // Replaces the import step with a recorder that returns the current value of accept. It refers
    // to locals of this test, so no drop may reach it after the body has ended.
    target->SetImporter([&](const wxArrayString& paths) {
        imported.push_back(paths);
        return accept;
    });
    auto names = [](std::initializer_list<std::string> list) {
        wxArrayString out;
        for (const std::string& name : list)
            out.Add(wxString::FromUTF8(name));
        return out;
    };
    const auto project = m_dir / "drop" / "q.vsmpproj";
    WriteProject(project);
    m_prompt.m_answers = {wxNO};
    ASSERT_EQ(0, m_frame->CloseProject(1, 0));
    m_prompt.m_boxes.clear();

    // One project file opens through the frame.
    EXPECT_TRUE(target->OnDropFiles(0, 0, names({project.string()})));
    EXPECT_EQ("q - Vask Sample Editor", m_frame->GetTitle().utf8_string());
    // One sample file goes to the frame, which asks about its project.
    const auto sample = m_dir / "drop" / "q.vsmp3";
    VaskTest::WriteText(sample, "x");
    m_prompt.m_answers = {wxNO};
    // True although the question was answered with No: the drop target reports that the frame took
    // care of the file, not that a project was opened. OpenDroppedFile itself returns false for
    // the same answer.
    EXPECT_TRUE(target->OnDropFiles(0, 0, names({sample.string()})));
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    EXPECT_EQ("Open Matching Project File", m_prompt.m_boxes[0].m_title.utf8_string());
    EXPECT_TRUE(imported.empty());

    CSettings* settings = App().GetSettings();
    ASSERT_NE(nullptr, settings);
    // A marker value, so that a changed folder can be told from one left alone.
    settings->SetMediaFilesDir("/before");
    struct SCase {
        const char* name;
        std::vector<std::string> dropped;
        // What the importer answers, which is also what the drop must return.
        bool accept;
        std::vector<std::string> toImport;
        // The media folder expected in the settings afterwards.
        const char* mediaDir;
    };
    const std::string d = (m_dir / "drop").string();
    // Only a single file with a lower-case project or sample extension went to the frame above;
    // capitals and several files go to the importer. The refused drops leave the marker folder as
    // it is. The accepted one stores the folder of its first file, /music/x and not /other, and
    // has to stay last because the rows before it expect "/before".
    const SCase cases[] = {
        {"capitals", {d + "/Q.VSMP3"}, false, {d + "/Q.VSMP3"}, "/before"},
        {"capital project extension", {d + "/P.VSMPPROJ"}, false, {d + "/P.VSMPPROJ"}, "/before"},
        {"two sample files", {d + "/a.vsmp3", d + "/b.vsmp3"}, false, {d + "/a.vsmp3", d + "/b.vsmp3"}, "/before"},
        {"junk goes first", {d + "/._a.wav", d + "/Thumbs.db", d + "/a.wav"}, false, {d + "/a.wav"}, "/before"},
        {"accepted audio", {"/music/x/a.wav", "/other/b.wav"}, true, {"/music/x/a.wav", "/other/b.wav"}, "/music/x"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        imported.clear();
        accept = c.accept;
        wxArrayString dropped;
        for (const std::string& name : c.dropped)
            dropped.Add(wxString::FromUTF8(name));
        EXPECT_EQ(c.accept, target->OnDropFiles(0, 0, dropped));
        ASSERT_EQ(1u, imported.size());
        std::vector<std::string> got;
        for (const wxString& path : imported[0])
            got.push_back(path.utf8_string());
        EXPECT_EQ(c.toImport, got);
        EXPECT_EQ(c.mediaDir, settings->GetMediaFilesDir().utf8_string());
    }

    // While recording a drop does nothing and says so.
    imported.clear();
    m_prompt.m_boxes.clear();
    m_frame->SetRecordingLock(true);
    EXPECT_FALSE(target->OnDropFiles(0, 0, names({project.string()})));
    // One drop for each route: the project would have been opened by the frame, the audio file
    // would have been imported. Both must stop at the lock.
    EXPECT_FALSE(target->OnDropFiles(0, 0, names({"/music/a.wav"})));
    EXPECT_TRUE(imported.empty());
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    m_frame->SetRecordingLock(false);

    // A drop copies; it never moves the user's files.
    for (wxDragResult offered : {wxDragMove, wxDragCopy, wxDragLink})
        EXPECT_EQ(wxDragCopy, target->OnDragOver(0, 0, offered));
}

}  // namespace FrameCommandsTests

TEST(RecentFiles, ListBehaviour)
{
    CRecentFiles list;
    EXPECT_EQ(0u, list.GetCount());
    EXPECT_EQ(wxID_FILE1, list.GetBaseId());
    EXPECT_EQ(5051, list.GetBaseId());
    // Eleven files go into a list that keeps ten. /p/0 falls out, /p/10 is first and /p/1 is last.
    for (int i = 0; i < 11; ++i)
        list.AddFile(wxString::Format("/p/%d.vsmpproj", i));
    ASSERT_EQ(10u, list.GetCount());
    EXPECT_EQ("/p/10.vsmpproj", list.GetFile(0));
    EXPECT_EQ("/p/1.vsmpproj", list.GetFile(9)) << "the oldest went";
    // Adding a file that is listed already moves it to the front. The count stays at 10, and the
    // order becomes 5, 10, 9, 8, 7, 6, 4, 3, 2, 1.
    list.AddFile("/p/5.vsmpproj");
    EXPECT_EQ(10u, list.GetCount());
    EXPECT_EQ("/p/5.vsmpproj", list.GetFile(0));
    int copies = 0;
    for (size_t i = 0; i < list.GetCount(); ++i)
        copies += list.GetFile(i) == "/p/5.vsmpproj";
    EXPECT_EQ(1, copies);
    // The standalone menu lists the entries under 5051 onwards.
    ASSERT_NE(nullptr, list.GetMenu());
    for (size_t i = 0; i < list.GetCount(); ++i)
        EXPECT_NE(nullptr, list.GetMenu()->FindItem(static_cast<int>(5051 + i))) << i;
    // Ten entries have the indexes 0 to 9, so 10 is just past the end and is ignored.
    list.RemoveFile(10);
    EXPECT_EQ(10u, list.GetCount());
    // Takes out /p/8, the fourth entry in the order after the move. The first entry must not be
    // affected.
    list.RemoveFile(3);
    EXPECT_EQ(9u, list.GetCount());
    EXPECT_EQ("/p/5.vsmpproj", list.GetFile(0));
    // The menu ids close up after a removal: nine entries use 5051 to 5059, so 5060 must be gone,
    // although the removed file stood in the middle.
    EXPECT_EQ(nullptr, list.GetMenu()->FindItem(5051 + 9));

    CRecentFiles single;
    single.AddFile("/p/only.vsmpproj");
    single.RemoveFile(0);
    EXPECT_EQ(0u, single.GetCount());
    // Asking an empty list for its first file gives an empty string, not an error.
    EXPECT_EQ(wxString(), single.GetFile(0));
}

namespace {

// The recent-file items of a menu, as (id, label) in menu order.
std::vector<std::pair<int, std::string>> RecentItems(const wxMenu& menu)
{
    // Separators are left out, but other items are kept, so a caller with such items has to take
    // them off. GetItemLabelText drops the mnemonic mark and the accelerator, which leaves a label
    // that starts with the plain number.
    std::vector<std::pair<int, std::string>> items;
    for (const wxMenuItem* item : menu.GetMenuItems())
        if (!item->IsSeparator())
            items.emplace_back(item->GetId(), item->GetItemLabelText().utf8_string());
    return items;
}

}  // namespace

// A restart reads the stored list into the menus once: every file once, numbered 1 to n,
// newest first; spellings of one file (".", "..", a link) count as one entry.
TEST(RecentFiles, RestartShowsEachFileOnce)
{
    VaskTest::CScratchDir dir;
    std::filesystem::create_directories(dir / "sub");
    std::vector<std::string> files;
    for (int i = 0; i < 10; ++i) {
        files.push_back((dir / ("p" + std::to_string(i) + ".vsmpproj")).string());
        VaskTest::WriteText(files.back(), "x");
    }
    // The link has a name of its own but leads to p3.vsmpproj, so only resolving the path can show
    // that both are one file.
    std::filesystem::create_symlink(files[3], dir / "link.vsmpproj");
    const wxString store = wxString((dir / "store.conf").string());

    struct SCase {
        const char* name;
        std::vector<std::string> added;  // oldest first
        std::vector<size_t> expected;    // indexes into files, newest first
    };
    // In the last case the link is added after p1 and counts as p3 used again. That moves p3 to
    // the front and gives 3, 1 instead of three entries, and the label is expected to show the
    // target's name.
    const std::vector<SCase> cases = {
        {"one file", {files[0]}, {0}},
        {"ten files", std::vector<std::string>(files.begin(), files.end()), {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"one file spelt three ways",
         {files[2], (dir / "sub" / ".." / "p2.vsmpproj").string(), (dir / "." / "p2.vsmpproj").string()},
         {2}},
        {"a link and its target", {files[3], files[1], (dir / "link.vsmpproj").string()}, {3, 1}},
    };
    for (const SCase& c : cases) {
        // Each case starts without a stored list, so entries of the case before cannot leak in.
        std::filesystem::remove(dir / "store.conf");
        // The first run adds and saves, the later ones only read and save again. The third one
        // would reveal a list that grows each time it is loaded and written back.
        for (int run = 0; run < 3; ++run) {
            // Names a local file in the scratch folder, so the test reads and writes no real user
            // settings.
            wxFileConfig config("vask", "", store, "", wxCONFIG_USE_LOCAL_FILE);
            CSettings settings(&config);
            // Declared before the list, which is given its address, so the menu is destroyed after
            // the list.
            wxMenu fileMenu;
            fileMenu.Append(wxID_OPEN, "Open");
            CRecentFiles list;
            // From the second run on nothing is added, so what the menus show comes from these
            // three calls alone. The exact item counts below catch an entry that was written to a
            // menu twice.
            list.Load(settings);
            list.UseMenu(&fileMenu);
            list.RefreshMenus();
            if (run == 0)
                for (const std::string& path : c.added)
                    list.AddFile(wxString::FromUTF8(path));
            ASSERT_EQ(c.expected.size(), list.GetCount()) << c.name << ", run " << run;
            const wxMenu* standalone = list.GetMenu();
            // The standalone menu holds nothing but entries, while the file menu starts with Open.
            // That item is checked and taken off, so the same loop can examine both menus.
            for (const wxMenu* menu : {standalone, static_cast<const wxMenu*>(&fileMenu)}) {
                auto items = RecentItems(*menu);
                if (menu == &fileMenu) {
                    ASSERT_FALSE(items.empty());
                    EXPECT_EQ(wxID_OPEN, items.front().first);
                    items.erase(items.begin());
                }
                ASSERT_EQ(c.expected.size(), items.size()) << c.name << ", run " << run;
                for (size_t i = 0; i < items.size(); ++i) {
                    EXPECT_EQ(5051 + int(i), items[i].first) << c.name << ", run " << run;
                    // The trailing space matters: a label starting with "10 " also begins with
                    // "1", but not with "1 ".
                    const std::string number = std::to_string(i + 1) + " ";
                    EXPECT_EQ(0u, items[i].second.find(number)) << c.name << ": " << items[i].second;
                    EXPECT_NE(std::string::npos, items[i].second.find(
                                                     std::filesystem::path(files[c.expected[i]]).filename().string()))
                        << c.name << ": " << items[i].second;
                }
            }
            // An index far past the end changes nothing, so the complete list is saved afterwards.
            list.RemoveFile(99);
            list.Save(settings);
            // Puts the stored list on disk before the next run opens the same file through a new
            // config object.
            config.Flush();
        }
    }
}
