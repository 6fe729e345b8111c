// A project opened in the running program on the one-page editor: opening is no edit (the
// project stays unmodified, nothing to undo), while typing in the name field still is one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <wx/event.h>
#include <wx/xrc/xmlres.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/SyncScope.h"
#include "project/UndoManager.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/ToolRun.h"
#include "tools/siminstrument/SimRig.h"
#include "kivo/widget/ui/StaticText.h"
#include "widgets/TextCtrl.h"

namespace {

using ToolTest::Quote;
using ToolTest::Tool;

// Opens project files in the running one-page editor and checks what counts as a change, through
// the modified flag, the undo manager, the status label and the files on disk. SetUp builds a
// two-zone project with the import tool and starts the application without opening it, so each
// test chooses its file and moment. Reactions are posted as events, so Settle has to run between
// an action and the checks on it. Prompts are scripted: answers are queued before the action that
// asks.
class SimplePageOpen : public testing::Test {
protected:
    static CApp& App() { return *CApp::Get(); }

    void SetUp() override
    {
        if (!VaskTest::HaveSox())
            GTEST_SKIP() << "sox is not installed";
        m_project = (m_dir / "Two.vsmpproj").string();
        // Both imports name the same project file, so the second adds to what the first made. The
        // keys come from --start-key and not from the sound, as both tones are 262 Hz.
        for (const auto& [note, key] : {std::pair{"C4", 48}, std::pair{"G4", 60}}) {
            const std::string wav = (m_dir / (std::string(note) + ".wav")).string();
            ASSERT_TRUE(VaskTest::RunSox("-n -r 44100 -b 16 -c 1 " + Quote(wav) + " synth 0.5 sine 262 vol 0.5"));
            const ToolTest::SRun run =
                Tool("import " + Quote(m_project) + " --mode single --start-key " + std::to_string(key) + " " + Quote(wav));
            ASSERT_EQ(0, run.exitCode) << run.output;
        }
        m_frame = App().CApp::OnInit() ? App().GetMainFrame() : nullptr;
        ASSERT_NE(nullptr, m_frame);
        m_page = m_frame->GetView()->GetNoteBook()->GetSimpleTab();
        ASSERT_NE(nullptr, m_page);
        // Handles what starting up has posted, so that it does not run in the middle of a test's
        // first step.
        Settle();
    }

    void TearDown() override
    {
        if (CMainFrame* frame = App().GetMainFrame()) {
            m_prompt.m_answers = {wxNO, wxNO, wxNO};
            // Clearing the modified mark and queuing No answers keep the close from waiting on a
            // question about unsaved work.
            if (Project::CProject* project = Project::GetCurrentProject())
                project->SetModified(false);
            frame->Close();
        }
        SimTest::Settle(m_rig.GetBus());
        // The closed frame is deleted in idle processing, so that is run until the application has
        // no main frame, and only then is OnExit called.
        EXPECT_TRUE(VaskTest::YieldUntil([] {
            wxTheApp->ProcessIdle();
            return App().GetMainFrame() == nullptr;
        }));
        App().CApp::OnExit();
    }

    // Every posted event and notification handled.
    void Settle()
    {
        // Handling one event can post another, and so can the bus or an idle handler, so the three
        // are gone through five times. The manual clock is not moved here.
        for (int round = 0; round < 5; ++round) {
            SimTest::Settle(m_rig.GetBus());
            VaskTest::YieldUntil([] { return !wxTheApp->HasPendingEvents(); });
            wxTheApp->ProcessIdle();
        }
    }

    // Each guard follows the object it installs, so on destruction the guard is released while
    // that object still exists.
    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    VaskTest::CScratchDir m_dir;
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    SimInstrument::CSimRig m_rig;
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
    std::string m_project;
    CMainFrame* m_frame = nullptr;
    CTabSimple* m_page = nullptr;
};

TEST_F(SimplePageOpen, OpeningIsNoEditAndTypingTheNameIsOne)
{
    ASSERT_TRUE(m_frame->OpenProjectFile(wxString::FromUTF8(m_project)));
    Settle();
    Project::CProject* project = Project::GetCurrentProject();
    ASSERT_NE(nullptr, project);
    // Two zones show that the imported project is the current one, not an empty one from startup.
    ASSERT_EQ(2, project->GetZoneCount());
    Project::CUndoManager* undo = Project::CUndoManager::Get();
    ASSERT_NE(nullptr, undo);
    EXPECT_FALSE(project->IsModified());
    // Checked apart from the modified flag, since an undo snapshot could remain even with the flag
    // cleared.
    EXPECT_FALSE(undo->CanUndo()) << undo->GetUndoCount() << " snapshots after opening";
    const wxString name = project->GetInstrumentParamValue(Project::kInstName).GetText();
    ASSERT_NE(nullptr, m_page->Controls().m_editName);
    EXPECT_EQ(name, m_page->Controls().m_editName->GetValue());

    // A key typed at the end of the name field is stored, as one undo step.
    wxKeyEvent key(wxEVT_CHAR);
    // The event goes straight to the field's handler, so the test needs no keyboard focus from the
    // display. Key code and Unicode character are both set, as a handler may read either.
    key.m_keyCode = 'X';
    key.m_uniChar = 'X';
    key.SetEventObject(m_page->Controls().m_editName);
    m_page->Controls().m_editName->GetEventHandler()->ProcessEvent(key);
    Settle();
    EXPECT_EQ(name + "X", project->GetInstrumentParamValue(Project::kInstName).GetText());
    EXPECT_TRUE(project->IsModified());
    ASSERT_TRUE(undo->CanUndo());
    // A single undo has to bring the old name back, which shows that the key made one step and not
    // several.
    undo->Undo();
    Settle();
    // Fetched again so that the checks read whichever project object is current after the undo.
    project = Project::GetCurrentProject();
    EXPECT_EQ(name, project->GetInstrumentParamValue(Project::kInstName).GetText());
    EXPECT_EQ(name, m_page->Controls().m_editName->GetValue());
}

// The status after opening follows the stored checksum of the last generated file: a project
// never generated shows "Unsaved Changes", one with a current file does not.
TEST_F(SimplePageOpen, StatusAfterOpeningFollowsTheStoredChecksum)
{
    std::string text;
    {
        // Binary mode keeps line endings as they are, so the edited copies differ from the
        // original in the checksum alone.
        std::ifstream in(m_project, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string never = "m_crc = 4294967295";
    // The offset is found once and serves both cases, because each starts from a fresh copy of the
    // unedited text.
    const size_t at = text.find(never);
    ASSERT_NE(std::string::npos, at) << text.substr(0, 400);
    const struct {
        const char* crc;
        bool unsaved;
    } cases[] = {{"4294967295", true}, {"1234", false}};
    for (const auto& c : cases) {
        std::string edited = text;
        // Replaces the whole entry, so the lengths may differ: 18 characters become 12 for "m_crc
        // = 1234".
        edited.replace(at, never.size(), std::string("m_crc = ") + c.crc);
        const std::string path = (m_dir / (std::string("Crc") + c.crc + ".vsmpproj")).string();
        {
            // The inner block closes the stream, so the text is on disk before the project is
            // opened.
            std::ofstream out(path, std::ios::binary);
            out << edited;
        }
        m_prompt.m_answers = {wxNO, wxNO, wxNO};
        ASSERT_TRUE(m_frame->OpenProjectFile(wxString::FromUTF8(path))) << c.crc;
        Settle();
        const Project::CProject* project = Project::GetCurrentProject();
        ASSERT_NE(nullptr, project);
        // The parameter is read as a number; 4294967295 is below 2^53, so a double holds it
        // exactly and equality is sound.
        EXPECT_EQ(std::stod(c.crc), project->GetInstrumentParam(Project::kInstCrc)) << c.crc;
        EXPECT_FALSE(project->IsModified()) << c.crc;
        ASSERT_NE(nullptr, m_page->Controls().m_txtStatus);
        // The label may say "Unsaved Changes" although the project is unmodified, since here it
        // follows the checksum. The second case accepts any other text.
        EXPECT_EQ(c.unsaved, m_page->Controls().m_txtStatus->GetLabel() == "Unsaved Changes")
            << c.crc << ": " << m_page->Controls().m_txtStatus->GetLabel();
    }
}

// Another copy of the program saved the project after this one opened it and changed it: Ctrl+S
// and Ctrl+G ask before anything is written. After No and a cancelled Save As the project file
// is the other copy's, no sample file was made, and the status line still tells of the edit.
TEST_F(SimplePageOpen, ASaveOverAnotherCopysSaveIsAskedFirst)
{
    // Named after its instrument, the project saves to its own file.
    const std::string file = (m_dir / "Instrument.vsmpproj").string();
    std::filesystem::copy_file(m_project, file);
    ASSERT_TRUE(m_frame->OpenProjectFile(wxString::FromUTF8(file)));
    Settle();
    Project::CProject* project = Project::GetCurrentProject();
    ASSERT_NE(nullptr, project);
    // The save path depends on this name matching the file's stem, so it is checked before the
    // scenario is built on it.
    ASSERT_EQ("Instrument", project->GetInstrumentParamValue(Project::kInstName).GetText());
    {
        Project::CSyncScope scope(*project);
        // The gain is changed and not the name, so the project still belongs to the same file.
        project->SetInstrumentParamValue(Project::kInstGain, Project::CParamValue::Real(0.5));
    }
    Settle();
    ASSERT_EQ("Unsaved Changes", m_page->Controls().m_txtStatus->GetLabel());
    // One added newline makes the file differ from what was opened, and a write by the application
    // would show up as a difference from this text.
    const std::string others = VaskTest::ReadText(file) + "\n";
    VaskTest::WriteText(file, others);
    // Collects relative names only; the content of the project file is compared separately. A set
    // makes the order of the directory walk irrelevant.
    const auto listing = [this] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.Path()))
            names.insert(entry.path().lexically_relative(m_dir.Path()).string());
        return names;
    };
    const std::set<std::string> before = listing();
    // The second command starts from the state the first left, which works because the checks
    // below require that nothing was written and the edit is still pending.
    for (const char* command : {"ID_MENUITEM_SAVE_PROJECT", "ID_MENUITEM_ENCODE_ONLY"}) {
        SCOPED_TRACE(command);
        // Cleared for each command, so the number of boxes below counts this command's questions
        // alone.
        m_prompt.m_boxes.clear();
        m_prompt.m_answers = {wxNO};
        m_prompt.CancelFile();  // the Save As chooser that follows No
        // The menu event is sent to the frame under the item's resource id, as choosing the item
        // would do.
        wxCommandEvent event(wxEVT_MENU, wxXmlResource::GetXRCID(command));
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
        Settle();
        // Fatal, because the next line reads the first box.
        ASSERT_FALSE(m_prompt.m_boxes.empty());
        EXPECT_EQ("Project changed on disk", m_prompt.m_boxes[0].m_title);
        EXPECT_EQ(1u, m_prompt.m_boxes.size()) << m_prompt.m_boxes.back().m_title;
        EXPECT_EQ(others, VaskTest::ReadText(file));
        EXPECT_EQ(before, listing());
        EXPECT_TRUE(Project::GetCurrentProject()->IsModified());
        EXPECT_EQ("Unsaved Changes", m_page->Controls().m_txtStatus->GetLabel());
    }
}

}  // namespace
