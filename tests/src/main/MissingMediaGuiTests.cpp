// A project opened while its audio folder has moved, in the running program: the user is
// told what is missing before the chooser, a cancelled chooser's removal can be undone,
// and Ctrl+S never writes the project without its zones over the file unasked.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/xrc/xmlres.h>

#include "audio/AStroke.h"
#include "audio/ProjectAudio.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "project/CurrentProject.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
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
#include "tools/siminstrument/SimRig.h"
#include <wx/stattext.h>

namespace {

namespace fs = std::filesystem;

class MissingMedia : public testing::Test {
protected:
    static CApp& App() { return *CApp::Get(); }

    static std::string StatusText()
    {
        Progress::CProgress* progress = Progress::CProgress::Get();
        auto* panel = progress ? dynamic_cast<CProgressPnl*>(progress->GetPanel()) : nullptr;
        return panel && panel->GetStatusText() ? panel->GetStatusText()->GetLabel().utf8_string() : "(no panel)";
    }

    void SetUp() override
    {
        m_frame = App().CApp::OnInit() ? App().GetMainFrame() : nullptr;
        ASSERT_NE(nullptr, m_frame);
        // Saving in the one-page editor also generates and transfers; not wanted here.
        m_frame->GetView()->SetAdvancedMode(true);
        // "Grand": three zones playing files of the Media folder beside the project.
        Project::CProject* project = Project::GetCurrentProject();
        fs::create_directories(m_dir / "Grand" / "Media");
        int key = 60;
        for (const char* name : {"Grand C4.wav", "Grand E4.wav", "Grand G#4.wav"}) {
            const fs::path wav = m_dir / "Grand" / "Media" / name;
            VaskTest::WriteWav(wav, std::vector<int32_t>(4410, 1000), 1, 16, 44100);
            const int media = project->AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string()), 44100));
            Project::CStroke stroke;
            stroke.SetParam(Project::kStrokeFileID, Project::CParamValue::Int(media));
            stroke.SetParam(Project::kStrokeIsEnabled, Project::CParamValue::Flag(true));
            project->AddStrokeAndUpdate(key, stroke, true);
            key += 4;
        }
        project->SetInstrumentParamValue(Project::kInstName, Project::CParamValue::Text("Grand"));
        m_file = (m_dir / "Grand" / "Grand.vsmpproj").string();
        ASSERT_EQ(0, m_frame->GetProjectManager()->SaveToPath(wxString::FromUTF8(m_file), false,
                                                                Project::CProjectManager::kModeSave));
        m_written = VaskTest::ReadText(m_file);
        m_prompt.m_answers = {wxNO};
        ASSERT_EQ(0, m_frame->CloseProject(1, wxXmlResource::GetXRCID("ID_MENUITEM_NEW_PROJECT")));
        fs::rename(m_dir / "Grand" / "Media", m_dir / "Grand" / "Media moved");
        m_prompt.m_boxes.clear();
        m_frame->Raise();
        // The page's keyboard focus, as the program gives it after a command.
        m_frame->GetView()->GetNoteBook()->GetSimpleTab()->SetFocus();
        ASSERT_TRUE(VaskTest::YieldUntil([] { return wxWindow::FindFocus() != nullptr; }, 4000))
            << "no keyboard focus under this display";
    }

    void TearDown() override
    {
        if (CMainFrame* frame = App().GetMainFrame()) {
            m_prompt.m_answers = {wxNO, wxNO, wxNO};
            if (Project::CProject* project = Project::GetCurrentProject())
                project->SetModified(false);
            frame->Close();
        }
        SimTest::Settle(m_rig.GetBus());
        EXPECT_TRUE(VaskTest::YieldUntil([] {
            wxTheApp->ProcessIdle();
            return App().GetMainFrame() == nullptr;
        }));
        App().CApp::OnExit();
    }

    void Settle()
    {
        for (int round = 0; round < 5; ++round) {
            SimTest::Settle(m_rig.GetBus());
            VaskTest::YieldUntil([] { return !wxTheApp->HasPendingEvents(); });
            wxTheApp->ProcessIdle();
        }
    }

    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const auto& box : m_prompt.m_boxes)
            titles.push_back(box.m_title.utf8_string());
        return titles;
    }

    static int Zones() { return Project::GetCurrentProject()->GetZoneCount(); }

    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    VaskTest::CScratchDir m_dir;
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    SimInstrument::CSimRig m_rig;
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
    std::string m_file;
    std::string m_written;
    CMainFrame* m_frame = nullptr;
};

TEST_F(MissingMedia, CancelThenSaveKeepsTheFileUnlessTheUserConfirms)
{
    // The chooser is cancelled (the script has no file for it).
    ASSERT_TRUE(m_frame->OpenProjectFile(wxString::FromUTF8(m_file)));
    Settle();
    ASSERT_EQ(1u, m_prompt.m_fileRequests.size());
    EXPECT_EQ("Cannot find file Grand C4.wav, please select it..", m_prompt.m_fileRequests[0].m_message);
    ASSERT_EQ((std::vector<std::string>{"Missing audio files", "Missing files removed"}), Titles());
    // The box before the chooser names the files and says what Cancel does.
    const wxString explained = m_prompt.m_boxes[0].m_text;
    for (const char* name : {"Grand C4.wav", "Grand E4.wav", "Grand G#4.wav"})
        EXPECT_NE(wxNOT_FOUND, explained.Find(name)) << explained;
    EXPECT_NE(wxNOT_FOUND, explained.Find("Cancel there removes")) << explained;
    EXPECT_EQ("The 3 missing files was removed from project.", m_prompt.m_boxes[1].m_text);
    EXPECT_EQ(0, Zones());

    // Ctrl+S asks; No leaves the file on disk as it was.
    m_prompt.m_boxes.clear();
    m_prompt.m_answers = {wxNO};
    ASSERT_TRUE(VaskTest::PressKey('S', wxMOD_CONTROL)) << "no keyboard focus under this display";
    Settle();
    EXPECT_EQ(std::vector<std::string>{"Replace project file"}, Titles());
    EXPECT_EQ("Project save cancelled.", StatusText());
    EXPECT_EQ(m_written, VaskTest::ReadText(m_file)) << "the file on disk was replaced";

    // Ctrl+Z brings the zones back; saved then, the file keeps them and nothing is asked.
    m_prompt.m_boxes.clear();
    ASSERT_TRUE(VaskTest::PressKey('Z', wxMOD_CONTROL));
    Settle();
    EXPECT_EQ(3, Zones());
    ASSERT_TRUE(VaskTest::PressKey('S', wxMOD_CONTROL));
    Settle();
    EXPECT_EQ(std::vector<std::string>{}, Titles());
    EXPECT_EQ("Project saved successfully.", StatusText());

    // Read back with the folder in place again: every zone is there.
    fs::rename(m_dir / "Grand" / "Media moved", m_dir / "Grand" / "Media");
    m_prompt.m_boxes.clear();
    ASSERT_TRUE(m_frame->OpenProjectFile(wxString::FromUTF8(m_file)));
    Settle();
    EXPECT_EQ(3, Zones());
    EXPECT_EQ(std::vector<std::string>{}, Titles());
}

// The file chosen for Grand C4.wav is taken, and the two found beside it without a question;
// the one box after the relink names all three zones and which were found beside the choice.
TEST_F(MissingMedia, BoxAfterTheRelinkNamesEveryZoneWhoseFileChanged)
{
    m_prompt.AnswerFile(wxString::FromUTF8((m_dir / "Grand" / "Media moved" / "Grand C4.wav").string()));
    ASSERT_TRUE(m_frame->OpenProjectFile(wxString::FromUTF8(m_file)));
    Settle();
    EXPECT_EQ(1u, m_prompt.m_fileRequests.size());
    ASSERT_EQ((std::vector<std::string>{"Missing audio files", "Audio files relinked"}), Titles());
    EXPECT_EQ("These zones play the files chosen in place of their missing ones:\n\nC4: Grand C4.wav\n"
              "E4: Grand E4.wav (found beside Grand C4.wav)\nG#4: Grand G#4.wav (found beside Grand C4.wav)",
              m_prompt.m_boxes[1].m_text);
    EXPECT_EQ(wxOK | wxICON_INFORMATION, m_prompt.m_boxes[1].m_style);
    EXPECT_EQ(3, Zones());
}

// A text file named like a recording is refused with the import's reason and the chooser
// asks again; a 0.3 s stereo recording at 11025 Hz then takes the place of a 2.5 s note at
// 44100 Hz (end 110250, loop at 55195): its markers come inside the file, and the note plays
// that recording, not seconds of silence past its end.
TEST_F(MissingMedia, ChosenFileMustReadAsAudioAndTheMarkersComeInsideIt)
{
    Project::CProject* project = Project::GetCurrentProject();
    const fs::path folder = m_dir / "Long";
    fs::create_directories(folder / "Elsewhere");
    VaskTest::WriteWav(folder / "Long C4.wav", std::vector<int32_t>(110250, 1000), 1, 16, 44100);
    const int media = project->AddMediaFile(Project::CMediaFile(wxString::FromUTF8((folder / "Long C4.wav").string()), 44100));
    Project::CStroke stroke;
    stroke.SetParam(Project::kStrokeFileID, Project::CParamValue::Int(media));
    stroke.SetParam(Project::kStrokeIsEnabled, Project::CParamValue::Flag(true));
    const std::pair<int, double> note[] = {
        {Project::kStrokeBegin, 0},          {Project::kStrokeStart, 1},
        {Project::kStrokeStartSecondary, 13799.5}, {Project::kStrokeLoopStart, 55195},
        {Project::kStrokeLoopLengthLong, 55055},   {Project::kStrokeStop, 110250},
        {Project::kStrokeEnd, 110250}};
    for (const auto& [id, value] : note)
        stroke.SetParamRaw(id, Project::CParamValue::Real(value));
    stroke.SetParamRaw(Project::kStrokeLoopEnabled, Project::CParamValue::Flag(true));
    project->AddStrokeAndUpdate(60, stroke, true);
    const wxString file = wxString::FromUTF8((folder / "Long.vsmpproj").string());
    ASSERT_EQ(0, m_frame->GetProjectManager()->SaveToPath(file, false, Project::CProjectManager::kModeSave));
    m_prompt.m_answers = {wxNO};
    ASSERT_EQ(0, m_frame->CloseProject(1, wxXmlResource::GetXRCID("ID_MENUITEM_NEW_PROJECT")));
    fs::remove(folder / "Long C4.wav");
    VaskTest::WriteText(folder / "Elsewhere" / "Text C4.wav", "Notes for the session, not a recording.\n");
    std::vector<int32_t> stereo;
    for (int frame = 0; frame < 3307; ++frame)
        stereo.insert(stereo.end(), 2, frame % 50 < 25 ? 8000 : -8000);
    VaskTest::WriteWav(folder / "Elsewhere" / "Short C4.wav", stereo, 2, 16, 11025);

    m_prompt.m_boxes.clear();
    m_prompt.AnswerFile(wxString::FromUTF8((folder / "Elsewhere" / "Text C4.wav").string()));
    m_prompt.AnswerFile(wxString::FromUTF8((folder / "Elsewhere" / "Short C4.wav").string()));
    ASSERT_TRUE(m_frame->OpenProjectFile(file));
    Settle();
    ASSERT_EQ(2u, m_prompt.m_fileRequests.size());
    EXPECT_EQ("Cannot find file Long C4.wav, please select it..", m_prompt.m_fileRequests[1].m_message);
    ASSERT_EQ((std::vector<std::string>{"Missing audio files", "File not used", "Markers moved"}), Titles());
    EXPECT_EQ("This file cannot replace Long C4.wav:\n\nText C4.wav: it is not a WAV file", m_prompt.m_boxes[1].m_text);
    EXPECT_NE(wxNOT_FOUND, m_prompt.m_boxes[2].m_text.Find("\n\nC4: Short C4.wav")) << m_prompt.m_boxes[2].m_text;

    project = Project::GetCurrentProject();
    ASSERT_EQ(1, Zones());
    const Project::CStroke& relinked = **project->GetZoneByRootKey(60)->StrokeBegin();
    EXPECT_EQ(3307, relinked.GetNumber(Project::kStrokeEnd));
    EXPECT_EQ(3307, relinked.GetNumber(Project::kStrokeStop));
    EXPECT_LE(relinked.GetNumber(Project::kStrokeLoopStart) + relinked.GetNumber(Project::kStrokeLoopLengthLong), 3307);
    // What the note plays: 0.3 s of the recording, its loop not silent.
    const std::shared_ptr<NAudio::CAStroke> audio = NAudio::GetAudioStrokeCopy(*project, relinked);
    ASSERT_TRUE(audio && audio->HasMedia());
    EXPECT_NEAR(0.3, audio->GetEndFrame() / audio->GetSampleRate(), 0.01);
    const int32_t loop = audio->GetLoopStart();
    EXPECT_GT(audio->GetPeakInRange({loop, loop + audio->GetLoopLength()}), 0.1f);
}

}  // namespace
