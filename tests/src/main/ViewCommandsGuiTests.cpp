// The view's commands in the running program (the real CApp, null audio, a manual clock, a
// scripted prompt and popup menu): keyboard-panel events, the zone menu and its commands,
// removals, the instrument's notes and recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include "audio/AudioHandler.h"
#include "audio/MonitorEvents.h"
#include "import/AudioFile.h"
#include "keyboard/Engine.h"
#include "keyboard/PnlKbdEvent.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filesystem/OutputFile.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/protocol/midix/MIDIX.h"
#include "kivo/usb/Factory.h"
#include "kivo/widget/ui/StaticText.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "project/UndoManager.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/settings/Settings.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/Tabs.h"
#include "src/tab/logic/AppStateChanger.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/src/tab/simple/TabSimpleProbe.h"
#include "src/tab/simple/logic/GraphHandler.h"
#include "tests/support/FakePopupMenu.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "widgets/Combo.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/TextCtrl.h"
#include "widgets/Toggles.h"
#include "tests/support/SimTestUtil.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tools/siminstrument/SimRig.h"
#include "widgets/CheckBox.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/SpinEvents.h"
#include "widgets/VUMeter.h"
#include "widgets/logic/ModifierKeys.h"
#include "keyboard/ui/PnlKeyboard.h"
#include "src/panel/strips/TopPanel.h"

namespace ViewCommandsTests {

using Project::ESelection;

class ViewCommands : public testing::Test {
protected:
    static CApp& App() { return *CApp::Get(); }

    void SetUp() override
    {
        m_frame = App().CApp::OnInit() ? App().GetMainFrame() : nullptr;
        ASSERT_NE(nullptr, m_frame);
        m_view = App().GetView();
        ASSERT_NE(nullptr, m_view);
        m_project = Project::GetCurrentProject();
        ASSERT_NE(nullptr, m_project);
        // Zones at 72 (66..77), 60 (55..65) and 48 (40..54).
        m_media = m_project->AddMediaFile(Project::CMediaFile("/nonexistent/a.wav", 48000));
        for (int root : {72, 60, 48}) {
            Project::CStroke stroke;
            stroke.SetParam(Project::kStrokeFileID, Project::CParamValue::Int(m_media));
            stroke.SetParam(Project::kStrokeIsEnabled, Project::CParamValue::Flag(true));
            m_project->AddStrokeAndUpdate(root, stroke, true);
        }
        SetRange(72, 66, 77);
        SetRange(60, 55, 65);
        SetRange(48, 40, 54);
        m_prompt.m_boxes.clear();
    }

    void TearDown() override
    {
        if (CMainFrame* frame = App().GetMainFrame()) {
            m_prompt.m_answers = {wxNO, wxNO, wxNO};
            frame->SetRecordingLock(false);
            Project::GetCurrentProject()->SetModified(false);
            frame->Close();
        }
        SimTest::Settle(m_rig.GetBus());
        EXPECT_TRUE(VaskTest::YieldUntil([] {
            wxTheApp->ProcessIdle();
            return App().GetMainFrame() == nullptr;
        }));
        App().CApp::OnExit();
    }

    static Kbd::CEngine& Engine() { return *Kbd::CEngine::Get(); }
    Project::CZone& Zone(int root) { return *m_project->GetZoneByRootKey(root); }
    void SetRange(int root, int bottom, int top)
    {
        Zone(root).SetParam(Project::kZoneBtmNote, Project::CParamValue::Int(bottom));
        Zone(root).SetParam(Project::kZoneTopNote, Project::CParamValue::Int(top));
    }
    void Select(std::initializer_list<int> roots, int focus)
    {
        Project::CSyncScope scope(*m_project);
        m_project->ClearSelection();
        m_project->FocusZone(Zone(focus).GetId());
        for (int root : roots)
            m_project->Select(ESelection::kZones, Zone(root).GetId());
    }
    void Send(int kind, int area, int key, int modifiers = 0, int stroke = 17)
    {
        CPnlKbdEvent event(kind, area, key, modifiers);
        event.m_stroke = stroke;
        m_view->ProcessWindowEvent(event);
    }
    void Menu(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        m_view->ProcessWindowEvent(command);
    }
    int FocusRoot()
    {
        const Project::CZone* zone = m_project->GetFocusZone();
        return zone ? zone->GetInt(Project::kZoneRootKey) : -1;
    }
    CTabSimple& Simple() { return *m_view->GetNoteBook()->GetSimpleTab(); }

    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    VaskTest::CScriptedPrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    // Notes whether the context key is marked while the menu shows.
    class CMarkProbe : public WidgetsTest::CFakePopupMenu {
    public:
        std::vector<bool> m_markedWhileShown;

    protected:
        int DoShow(wxWindow& window, const std::vector<Widgets::SMenuEntry>& entries, const wxPoint& pos) override
        {
            m_markedWhileShown.push_back(Kbd::CEngine::Get()->GetActiveLayout().IsMarked(60));
            return CFakePopupMenu::DoShow(window, entries, pos);
        }
    };
    CMarkProbe m_menu;
    SimInstrument::CSimRig m_rig{SimInstrument::SIdentity{}};
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
    VaskTest::CScratchDir m_dir;
    CMainFrame* m_frame = nullptr;
    CView* m_view = nullptr;
    Project::CProject* m_project = nullptr;
    int m_media = -1;
};

// A right click shows the zone menu through the popup seam, with the key marked while it is
// open; the chosen id comes back as a menu command of the view.
TEST_F(ViewCommands, ZoneMenuThroughTheSeam)
{
    Select({72, 60, 48}, 60);
    m_menu.m_answer = 1;  // "Zone Enabled"
    Send(CPnlKbdEvent::kContext, 2, 60);
    ASSERT_EQ(1, m_menu.m_shows);
    EXPECT_EQ(m_view, m_menu.m_window);
    std::vector<std::string> labels;
    for (const auto& entry : m_menu.m_entries)
        labels.push_back(entry.m_separator ? "-" : entry.m_text.ToStdString());
    EXPECT_EQ((std::vector<std::string>{"Zone Enabled", "-", "Copy Zone/Sample Properties",
                                        "Paste Properties to Selected Zones", "Remove Selected Samples", "-",
                                        "Record To Key"}),
              labels);
    EXPECT_TRUE(m_menu.m_entries[0].m_checkable);
    EXPECT_TRUE(m_menu.m_entries[0].m_checked);
    EXPECT_EQ(60, m_view->GetContextKey());
    EXPECT_EQ(std::vector<bool>{true}, m_menu.m_markedWhileShown) << "the key is marked while the menu is open";
    EXPECT_FALSE(Engine().GetActiveLayout().IsMarked(60)) << "and unmarked after";
    // All three switched off, as the clicked zone was playable.
    for (int root : {72, 60, 48})
        EXPECT_FALSE(m_project->IsZonePlayable(Zone(root))) << root;

    // A sample strip offers the one-page editor's sample menu instead, for a sample of the
    // focused zone; past its last sample there is none.
    m_menu.m_answer = Widgets::IPopupMenu::kNoChoice;
    Send(CPnlKbdEvent::kContext, 6, 60, 0, 1);
    EXPECT_EQ(1, m_menu.m_shows);
    Send(CPnlKbdEvent::kContext, 6, 60, 0, 0);
    ASSERT_EQ(2, m_menu.m_shows);
    EXPECT_EQ(&Simple(), m_menu.m_window);
    ASSERT_EQ(2u, m_menu.m_entries.size());
    EXPECT_EQ("Activate Sample", m_menu.m_entries[0].m_text.ToStdString());
    EXPECT_EQ(60, FocusRoot());
}

// Ids without menu items act when their command arrives; a key without a zone does nothing.
TEST_F(ViewCommands, CommandsWithoutMenuItems)
{
    m_menu.m_answer = Widgets::IPopupMenu::kNoChoice;
    Send(CPnlKbdEvent::kContext, 0, 60);  // context key 60
    Select({60}, 60);
    Menu(2);
    EXPECT_FALSE(Zone(60).GetParam(Project::kZoneIsEnabled).AsBool()) << "2 disables the zone at the key";
    EXPECT_TRUE(Zone(72).GetParam(Project::kZoneIsEnabled).AsBool());
    m_project->SetZoneEnabled(Zone(60), true, true);
    SetRange(60, 60, 60);
    Select({60}, 60);
    Menu(5);
    EXPECT_LT(Zone(60).GetInt(Project::kZoneBtmNote), 60) << "5 fits the zone to its gap";
    EXPECT_GT(Zone(60).GetInt(Project::kZoneTopNote), 60);
    Menu(6);
    EXPECT_EQ(60, Zone(60).GetInt(Project::kZoneBtmNote)) << "6 shrinks it to its root";
    EXPECT_EQ(60, Zone(60).GetInt(Project::kZoneTopNote));
    Menu(7);  // clears warnings; nothing to see but no harm

    // A child's own menu command with a small id, travelling up, is no zone command.
    Select({60}, 60);
    auto* child = new wxWindow(m_view, wxID_ANY);
    wxCommandEvent fromChild(wxEVT_MENU, 2);
    fromChild.SetEventObject(child);
    child->ProcessWindowEvent(fromChild);
    EXPECT_TRUE(Zone(60).GetParam(Project::kZoneIsEnabled).AsBool());
    child->Destroy();

    // On a key without a zone nothing happens.
    Send(CPnlKbdEvent::kContext, 0, 100);
    const Project::CProject before(*m_project);
    for (int id : {1, 3, 12, 14})
        Menu(id);
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    EXPECT_EQ(before.GetZoneCount(), m_project->GetZoneCount());
}

// A double click on a zone header alternates between fitting and shrinking.
TEST_F(ViewCommands, HeaderDoubleClickAlternates)
{
    SetRange(60, 60, 60);
    Select({60}, 60);
    Send(CPnlKbdEvent::kActivate, 5, 60);
    EXPECT_EQ(55, Zone(60).GetInt(Project::kZoneBtmNote));
    EXPECT_EQ(65, Zone(60).GetInt(Project::kZoneTopNote));
    Send(CPnlKbdEvent::kActivate, 5, 60);
    EXPECT_EQ(60, Zone(60).GetInt(Project::kZoneBtmNote));
    EXPECT_EQ(60, Zone(60).GetInt(Project::kZoneTopNote));
    Send(CPnlKbdEvent::kActivate, 5, 60);
    EXPECT_EQ(55, Zone(60).GetInt(Project::kZoneBtmNote));
}

// Keyboard events are dropped while the recording lock is set.
TEST_F(ViewCommands, RecordingLockDropsKeyboardEvents)
{
    Select({72}, 72);
    m_frame->SetRecordingLock(true);
    Send(CPnlKbdEvent::kPress, 0, 58);
    EXPECT_EQ(72, FocusRoot());
    m_frame->SetRecordingLock(false);
    Send(CPnlKbdEvent::kPress, 0, 58);
    EXPECT_EQ(60, FocusRoot());
    // Ctrl+Shift counts as no modifier.
    Send(CPnlKbdEvent::kPress, 0, 45, Widgets::CModifierKeys::kModControl | Widgets::CModifierKeys::kModShift);
    EXPECT_EQ(48, FocusRoot());
    EXPECT_FALSE(m_project->IsSelected(ESelection::kZones, Zone(60).GetId()));
}

// "Remove Sample" asks "Remove Zones" and removes whole zones; No changes nothing.
TEST_F(ViewCommands, RemovalQuestions)
{
    Select({72, 48}, 72);
    m_menu.m_answer = 3;
    m_prompt.m_answers = {wxNO};
    Send(CPnlKbdEvent::kContext, 2, 72);
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    EXPECT_EQ("Remove Zones", m_prompt.m_boxes[0].m_title);
    EXPECT_EQ(wxYES_NO | wxICON_QUESTION, m_prompt.m_boxes[0].m_style);
    EXPECT_EQ(3, m_project->GetZoneCount());

    m_prompt.m_answers = {wxYES};
    Select({72, 48}, 72);
    Send(CPnlKbdEvent::kContext, 2, 72);
    ASSERT_EQ(2u, m_prompt.m_boxes.size());
    EXPECT_EQ("Are you sure you want to remove 2 selected Zones from the Project?", m_prompt.m_boxes[1].m_text);
    EXPECT_EQ(1, m_project->GetZoneCount());
    EXPECT_NE(nullptr, m_project->GetZoneByRootKey(60));

    // The frame's Remove on the one-page editor removes samples after "Remove Samples".
    m_prompt.m_answers = {wxNO};
    Select({60}, 60);
    m_view->RemoveSelection();
    ASSERT_EQ(3u, m_prompt.m_boxes.size());
    EXPECT_EQ("Remove Samples", m_prompt.m_boxes[2].m_title);
    EXPECT_EQ("Are you sure you want to remove Zone C4 from the Project?", m_prompt.m_boxes[2].m_text);
    EXPECT_EQ(1, m_project->GetZoneCount());
}

// The instrument's notes press keys; "autoFocus" moves the focus.
TEST_F(ViewCommands, InstrumentNotes)
{
    Select({72}, 72);
    m_project->SetSystemParam(Project::kSystemAutoFocus, Project::CParamValue::Int(1));
    Engine().SetKeyPressed(48, true);
    const struct {
        int kind;
        int note;
        std::vector<int> pressed;  // of the keys 48, 60 and 72
        int focus;
    } cases[] = {
        {0, 60, {48, 60}, 60},
        {0, 72, {48, 60, 72}, 72},
        {1, 60, {48, 72}, 72},
        {0, 16, {48, 72}, 72},
        {0, 109, {48, 72}, 72},
        {5, 60, {48, 72}, 72},
        {2, 0, {}, 72},
    };
    for (const auto& c : cases) {
        Kivo::Protocol::MIDIX::CMIDIXEvent event(c.kind, c.note, 100);
        m_view->OnInstrumentEvent(event);
        std::vector<int> pressed;
        for (int key : {48, 60, 72})
            if (Engine().GetActiveLayout().IsPressed(key))
                pressed.push_back(key);
        EXPECT_EQ(c.pressed, pressed) << c.kind << " " << c.note;
        EXPECT_EQ(c.focus, FocusRoot()) << c.kind << " " << c.note;
    }
}

// A file dropped on a key is imported there by the import page's run; two note-named files
// dropped together go by their names and the key is ignored.
TEST_F(ViewCommands, DroppedFilesAreImported)
{
    VaskTest::CScratchDir dir;
    const auto write = [&dir](const std::string& name) {
        const auto path = dir / name;
        std::vector<int32_t> samples(8820);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int32_t(8000.0 * std::sin(double(i) * 0.06));
        VaskTest::WriteWav(path, samples, 1, 16, 44100);
        return wxString::FromUTF8(path.string());
    };
    wxArrayString one;
    one.Add(write("Piano C4.wav"));
    CPnlKbdEvent drop(4, 1, 50, one);
    m_view->ProcessWindowEvent(drop);
    ASSERT_NE(nullptr, m_project->GetZoneByRootKey(50)) << "one file: at the key, whatever its name";
    wxArrayString two;
    two.Add(write("Strings D5.wav"));
    two.Add(write("Strings E5.wav"));
    CPnlKbdEvent named(4, 1, 40, two);
    m_view->ProcessWindowEvent(named);
    EXPECT_NE(nullptr, m_project->GetZoneByRootKey(74));
    EXPECT_NE(nullptr, m_project->GetZoneByRootKey(76));
    EXPECT_EQ(nullptr, m_project->GetZoneByRootKey(40)) << "the key is ignored";
}

// Files dropped on a key go to the import page at that key; zones copied to a key are
// copied there; both remember the key. Both are dropped while the recording lock is set.
TEST_F(ViewCommands, DroppedFilesAndCopiedZones)
{
    const std::filesystem::path wav = m_dir / "x.wav";
    std::vector<int32_t> samples(4410);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int32_t(8000.0 * std::sin(double(i) * 0.06));
    VaskTest::WriteWav(wav, samples, 1, 16, 44100);
    wxArrayString files;
    files.Add(wxString::FromUTF8(wav.string()));
    m_frame->SetRecordingLock(true);
    CPnlKbdEvent locked(4, 1, 84, files);
    m_view->ProcessWindowEvent(locked);
    EXPECT_EQ(nullptr, m_project->GetZoneByRootKey(84));
    m_frame->SetRecordingLock(false);
    CPnlKbdEvent drop(4, 1, 84, files);
    m_view->ProcessWindowEvent(drop);
    EXPECT_NE(nullptr, m_project->GetZoneByRootKey(84));
    EXPECT_EQ(84, m_view->GetContextKey());

    Select({60}, 60);
    Send(CPnlKbdEvent::kCopyZones, 2, 90);
    EXPECT_EQ(90, m_view->GetContextKey());
    EXPECT_EQ(5, m_project->GetZoneCount());
    EXPECT_NE(nullptr, m_project->GetZoneByRootKey(90));
}

// The focus an instrument note moves is no step of the undo history; a click's is.
TEST_F(ViewCommands, NoteFocusSkipsTheUndoStep)
{
    Project::CUndoManager* undo = Project::CUndoManager::Get();
    ASSERT_NE(nullptr, undo);
    m_project->SetSystemParam(Project::kSystemAutoFocus, Project::CParamValue::Int(1));
    Select({72}, 72);
    wxTheApp->ProcessPendingEvents();
    const int before = undo->GetUndoCount();
    Kivo::Protocol::MIDIX::CMIDIXEvent note(0, 60, 100);
    m_view->OnInstrumentEvent(note);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(60, FocusRoot());
    EXPECT_EQ(before, undo->GetUndoCount());
    Send(CPnlKbdEvent::kPress, 0, 48);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(48, FocusRoot());
    EXPECT_EQ(before + 1, undo->GetUndoCount()) << "a click's focus change is a step";
}

}  // namespace ViewCommandsTests

namespace ViewCommandsTests {

// Recording with the null backend's scripted input and the manual clock.
class ViewRecording : public ViewCommands {
protected:
    void SetUp() override
    {
        ViewCommands::SetUp();
        if (HasFatalFailure())
            return;
        App().GetSettings()->SetRecordTrig(0);
        // The page's monitor start of its first change notification is behind it, so that the
        // recording's first change does not switch the metering the tests ask for.
        Probe(Simple()).InitMonitorOnce();
        m_view->GetAudioHandler()->ReopenFromConfig();
        ASSERT_TRUE(m_view->GetAudioHandler()->HasStream());
        std::vector<float> tone(48000 * 2);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.25f * float((i / 2) % 100) / 100.0f;
        m_audio.SetInputSamples(tone, 2);
        // Noted on the way to the page's own handler.
        Simple().Bind(wxEVT_RECORD_STATUS, [this](wxCommandEvent& event) {
            m_states.push_back(std::to_string(event.GetId()) + ":" + std::to_string(event.GetInt()));
            event.Skip();
        });
        // 31 January 2024, 13:05:09 local time, whatever the time zone.
        m_clock.SetWallMillis(wxDateTime(31, wxDateTime::Jan, 2024, 13, 5, 9).GetValue().GetValue());
    }
    // Feeds input and lets the clock run; the recorder and the view tick on it.
    void Run(int64_t milliseconds)
    {
        m_audio.Pump(4800);
        wxTheApp->ProcessPendingEvents();
        m_clock.Advance(milliseconds);
        wxTheApp->ProcessPendingEvents();
    }
    int MediaFilesNamed(const wxString& name)
    {
        int count = 0;
        for (auto it = m_project->MediaFileBegin(); it != m_project->MediaFileEnd(); ++it)
            count += (*it)->GetFullName() == name ? 1 : 0;
        return count;
    }
    // The root keys of the zones holding a sample of the file, the growing take's included.
    std::vector<int> KeysOf(const wxString& name) const
    {
        std::vector<int> keys;
        for (auto it = m_project->MediaFileBegin(); it != m_project->MediaFileEnd(); ++it) {
            if ((*it)->GetFullName() != name)
                continue;
            std::vector<int32_t> strokes;
            m_project->GetMediaFileStrokes((*it)->GetId(), strokes);
            for (int32_t id : strokes)
                if (const Project::CZone* zone = m_project->GetStrokeZone(id))
                    keys.push_back(zone->GetInt(Project::kZoneRootKey));
        }
        return keys;
    }
    wxString Expected(const char* suffix = "") const
    {
        wxString name = App().GetTempFolder();
        name << "//rec_2024-01-31_13-05-09" << suffix << ".wav";
        return name;
    }

    std::vector<std::string> m_states;
    int m_meterEvents = 0;
};

TEST_F(ViewRecording, RunsTicksAndKeeps)
{
    // A member, not a local: the page and its binding live on into TearDown.
    Simple().Bind(NAudio::EVT_RECORD_MONITOR_DATA, [this](NAudio::CRecordMonitorDataEvent&) { ++m_meterEvents; });
    m_view->SetMonitoring(true);  // the recorder reports its levels while metering
    m_view->StartRecording(-1);
    auto* audio = m_view->GetAudioHandler();
    EXPECT_EQ(Expected(), audio->GetRecordFileName());
    EXPECT_TRUE(audio->IsRecordRunning()) << "trigger 0 starts at once";
    EXPECT_TRUE(App().IsRecordingLocked());
    ASSERT_NE(Simple().Controls().m_topPanel->GetKeyboardWindow(), nullptr);
    EXPECT_FALSE(Simple().Controls().m_topPanel->GetKeyboardWindow()->IsEnabled()) << "the keyboard is locked";
    EXPECT_EQ((std::vector<std::string>{"0:-1", "2:0"}), m_states);

    Run(499);
    EXPECT_EQ(0, MediaFilesNamed(Expected())) << "the first tick comes at 500 ms";
    double previousEnd = 0.0;
    for (int tick = 0; tick < 3; ++tick) {
        Run(tick == 0 ? 1 : 100);
        EXPECT_EQ(1, MediaFilesNamed(Expected())) << tick;
        const Project::CZone* recording = m_project->GetZoneByRootKey(126);
        ASSERT_NE(nullptr, recording) << tick;
        EXPECT_EQ(126, recording->GetInt(Project::kZoneBtmNote));
        EXPECT_EQ(126, recording->GetInt(Project::kZoneTopNote));
        ASSERT_NE(nullptr, m_project->GetFocusMediaFile());
        EXPECT_EQ(Expected(), m_project->GetFocusMediaFile()->GetFullName());
        // The stroke spans what the recorder had written at the tick (its own tick may come
        // just after the view's in the same millisecond), and grows with the input.
        ASSERT_EQ(1, recording->GetStrokeCount()) << tick;
        const Project::CStroke& stroke = *recording->GetStrokes().front();
        const double end = stroke.GetNumber(Project::kStrokeEnd);
        EXPECT_LE(end, double(audio->GetRecordFrameCount())) << tick;
        if (tick > 0) {
            EXPECT_GE(end, previousEnd + 4800) << tick << ": the input pumped since the last tick shows";
            EXPECT_DOUBLE_EQ(end, stroke.GetNumber(Project::kStrokeStop)) << tick;
        }
        EXPECT_DOUBLE_EQ(0.0, stroke.GetNumber(Project::kStrokeBegin)) << tick;
        previousEnd = end;
    }

    EXPECT_GT(m_meterEvents, 0) << "the input levels reach the one-page editor";
    m_view->StopRecording(true);
    EXPECT_FALSE(App().IsRecordingLocked());
    // The growing entry gave way to the take imported as a new sample.
    EXPECT_EQ(1, MediaFilesNamed(Expected())) << "the growing entry is gone, the take imported once";
    const std::vector<int> kept = KeysOf(Expected());
    ASSERT_EQ(1u, kept.size()) << "kept as a new sample";
    EXPECT_NE(Project::CProject::kRecordingRootKey, kept[0]);
    EXPECT_EQ("4:0", m_states.back());
    EXPECT_TRUE(wxFileExists(Expected()));
    EXPECT_GE(double(CAudioFile(Expected()).GetFrameCount()), previousEnd) << "the last stroke was within the take";
}

// Stopping while armed drops the take; a stop without keeping too; so do closing devices.
TEST_F(ViewRecording, NotKept)
{
    App().GetSettings()->SetRecordTrig(1);
    m_view->StartRecording(60);
    EXPECT_TRUE(m_view->GetAudioHandler()->IsRecordArmed()) << "trigger 1 waits for the threshold";
    EXPECT_TRUE(App().IsRecordingLocked());
    m_view->StopRecording(true);
    EXPECT_EQ("4:1", m_states.back()) << "armed, then stopped: discarded";
    EXPECT_EQ(std::vector<int>{}, KeysOf(Expected())) << "nothing of the take at its key";
    EXPECT_FALSE(App().IsRecordingLocked());

    App().GetSettings()->SetRecordTrig(0);
    m_view->StartRecording(60);
    Run(500);
    m_view->OnRecordAborted();
    EXPECT_EQ("4:1", m_states.back());
    EXPECT_EQ(std::vector<int>{}, KeysOf(Expected())) << "nothing of the take at its key";
    EXPECT_FALSE(App().IsRecordingLocked());

    m_view->StartRecording(60);
    Run(500);
    m_view->StopRecording(false);
    EXPECT_EQ("4:1", m_states.back());
    EXPECT_EQ(std::vector<int>{}, KeysOf(Expected())) << "nothing of the take at its key";

    // With no open stream nothing starts, and a box says why.
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    m_view->GetAudioHandler()->CloseDevices();
    m_states.clear();
    m_view->StartRecording(60);
    EXPECT_TRUE(m_states.empty());
    EXPECT_FALSE(App().IsRecordingLocked());
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    EXPECT_EQ("Record", m_prompt.m_boxes[0].m_title);
    EXPECT_TRUE(m_prompt.m_boxes[0].m_text.Contains("no audio device is open")) << m_prompt.m_boxes[0].m_text;
}

// A full disk under a running take: the take is not kept, the recording lock goes, and a
// box names the system's reason.
TEST_F(ViewRecording, AFullDiskStopsTheTakeAndSaysWhy)
{
    Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, 1);
    m_view->StartRecording(60);
    Run(600);
    if (m_view->GetAudioHandler()->IsRecordRunning())
        m_view->StopRecording(true);
    Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kWrite, 0);
    VaskTest::YieldUntil([this] { return !m_prompt.m_boxes.empty(); });
    EXPECT_FALSE(App().IsRecordingLocked());
    EXPECT_EQ(std::vector<int>{}, KeysOf(Expected())) << "nothing of the take at its key";
    EXPECT_FALSE(wxFileExists(Expected()));
    EXPECT_EQ("4:1", m_states.back()) << "dropped, not kept";
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    EXPECT_EQ("Record", m_prompt.m_boxes[0].m_title);
    EXPECT_TRUE(m_prompt.m_boxes[0].m_text.Contains("No space left on device")) << m_prompt.m_boxes[0].m_text;
}

// The disk fills as a take is stopped: its file cannot be closed whole, so it is not kept, the
// page is free again and a box names the reason.
TEST_F(ViewRecording, AFullDiskAtTheStopDropsTheTakeAndSaysWhy)
{
    m_view->StartRecording(60);
    Run(600);
    ASSERT_TRUE(m_view->GetAudioHandler()->IsRecordRunning());
    Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kClose, 1);
    m_view->StopRecording(true);
    Kivo::FileSystem::FailWriteAt(Kivo::FileSystem::EWriteFault::kClose, 0);
    VaskTest::YieldUntil([this] { return !m_prompt.m_boxes.empty(); });
    EXPECT_FALSE(m_view->GetAudioHandler()->IsRecording());
    EXPECT_FALSE(App().IsRecordingLocked());
    EXPECT_EQ(std::vector<int>{}, KeysOf(Expected()));
    EXPECT_FALSE(wxFileExists(Expected()));
    EXPECT_EQ(0, MediaFilesNamed(Expected()));
    EXPECT_EQ("4:1", m_states.back()) << "dropped, not kept";
    ASSERT_EQ(1u, m_prompt.m_boxes.size());
    EXPECT_EQ("Record", m_prompt.m_boxes[0].m_title);
    EXPECT_TRUE(m_prompt.m_boxes[0].m_text.Contains("No space left on device")) << m_prompt.m_boxes[0].m_text;
}

// "Record To Key" during a recording keeps it and starts the next in the same second under
// a numbered name; both files stay whole.
TEST_F(ViewRecording, RecordToKeyTwiceInOneSecond)
{
    m_menu.m_answer = Widgets::IPopupMenu::kNoChoice;
    Send(CPnlKbdEvent::kContext, 0, 100);
    Menu(15);
    EXPECT_EQ(Expected(), m_view->GetAudioHandler()->GetRecordFileName());
    // Two ticks' input: the kept take holds audio.
    Run(600);
    Run(100);
    Menu(15);
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    EXPECT_EQ(std::vector<int>{100}, KeysOf(Expected())) << "the first is kept for the key";
    EXPECT_EQ(Expected("_1"), m_view->GetAudioHandler()->GetRecordFileName());
    Run(600);
    m_view->StopRecording(true);
    for (const wxString& file : {Expected(), Expected("_1")}) {
        ASSERT_TRUE(wxFileExists(file)) << file;
        const std::string command = "sox --i -s '" + file.ToStdString() + "' > /dev/null 2>&1";
        EXPECT_EQ(0, std::system(command.c_str())) << file;
    }
}

// Past 15 minutes the recording is stopped and kept.
TEST_F(ViewRecording, StopsAfterFifteenMinutes)
{
    m_view->StartRecording(-1);
    Run(500);
    EXPECT_TRUE(m_view->GetAudioHandler()->IsRecordRunning());
    m_clock.Advance(200);
    wxTheApp->ProcessPendingEvents();
    const Project::CMediaFile* take = m_project->FindMediaFile(Expected());
    ASSERT_NE(nullptr, take);
    const auto shown = take->GetId();
    // Ticks every 100 ms up to the one at 900000 ms, which is not past the limit.
    m_clock.Advance(900000 - 700);
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(m_view->GetAudioHandler()->IsRecordRunning());
    take = m_project->FindMediaFile(Expected());
    ASSERT_NE(nullptr, take);
    EXPECT_EQ(shown, take->GetId()) << "ticks that brought no input leave the take in the page as it was";
    // The next tick is.
    Run(100);
    EXPECT_FALSE(m_view->GetAudioHandler()->IsRecording());
    const std::vector<int> kept = KeysOf(Expected());
    ASSERT_EQ(1u, kept.size()) << "kept as a new sample";
    EXPECT_NE(Project::CProject::kRecordingRootKey, kept[0]);
}

// Without the level trigger the page's record click arms (which already starts the take) and
// then asks to record at once: one take under its first name, started once, that keeps running.
TEST_F(ViewRecording, RecordClickWithoutTheTriggerStartsOneTake)
{
    Probe(Simple()).OnBtnRecord();
    auto* audio = m_view->GetAudioHandler();
    EXPECT_TRUE(audio->IsRecordRunning());
    EXPECT_EQ(Expected(), audio->GetRecordFileName());
    EXPECT_EQ((std::vector<std::string>{"0:-1", "2:0"}), m_states);
    Run(500);
    EXPECT_EQ(1, MediaFilesNamed(Expected()));
    EXPECT_TRUE(audio->IsRecordRunning());
    m_view->StopRecording(true);
    EXPECT_TRUE(wxFileExists(Expected()));
}

// A take stopped before any input came has no samples: nothing is imported, the file goes,
// the page says so and is back as it was, its sample focused and its controls enabled.
TEST_F(ViewRecording, NothingRecordedLeavesThePageAsItWas)
{
    constexpr int kKey = 84;
    std::vector<int32_t> samples(48000 * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 2) % 100 < 50 ? 16384 : -16384;
    const std::filesystem::path wav = m_dir / "tone.wav";
    VaskTest::WriteWav(wav, samples, 2, 16, 48000);
    {
        Project::CSyncScope scope(*m_project);
        const int media = m_project->AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        m_project->CreateStroke(media, 0.0, kKey, 0, 0.0, 48000, 0.0, 48000, false, -1.0, -1.0, true,
                                Project::ESearch::kUp, true);
        ASSERT_EQ(0, m_project->GetLastStatus());
        m_project->FocusMediaFile(media);
    }
    wxTheApp->ProcessPendingEvents();
    CTabSimple& page = Simple();
    ASSERT_EQ(kKey, FocusRoot());
    ASSERT_TRUE(Probe(page).AreControlsEnabled());
    const int zones = m_project->GetZoneCount();
    const int mediaFiles = int(std::distance(m_project->MediaFileBegin(), m_project->MediaFileEnd()));
    const std::vector<wxWindow*> controls = {page.Controls().m_editName, page.Controls().m_comboWavFile, page.Controls().m_btnZoneSelect,
                                             page.Controls().m_btnZoneSelectAll, page.Controls().m_spinGain, page.Controls().m_spinDetune};

    Probe(page).OnBtnRecord();
    auto* audio = m_view->GetAudioHandler();
    ASSERT_TRUE(audio->IsRecordRunning());
    // The recorder and the view tick, but no input comes.
    m_clock.Advance(700);
    wxTheApp->ProcessPendingEvents();
    Probe(page).OnBtnRecord();
    wxTheApp->ProcessPendingEvents();

    EXPECT_FALSE(audio->IsRecording());
    EXPECT_EQ("4:1", m_states.back()) << "dropped, not kept";
    EXPECT_EQ(std::vector<int>{}, KeysOf(Expected()));
    EXPECT_FALSE(wxFileExists(Expected())) << "no empty take is left behind";
    EXPECT_EQ(0, MediaFilesNamed(Expected()));
    EXPECT_EQ(nullptr, m_project->GetZoneByRootKey(Project::CProject::kRecordingRootKey));
    EXPECT_EQ(zones, m_project->GetZoneCount());
    EXPECT_EQ(mediaFiles, int(std::distance(m_project->MediaFileBegin(), m_project->MediaFileEnd())));
    EXPECT_EQ(kKey, FocusRoot());
    EXPECT_TRUE(Probe(page).AreControlsEnabled());
    for (wxWindow* control : controls)
        EXPECT_TRUE(control->IsEnabled()) << control->GetName();
    EXPECT_EQ("Nothing was recorded", page.Controls().m_txtStatus->GetLabel());
    EXPECT_FALSE(App().IsRecordingLocked());
}

}  // namespace ViewCommandsTests

namespace ViewCommandsTests {

// Playback in the running program with the null backend: the buffers are pumped and the
// manual clock advanced by hand, so every step is an event the test makes.
class ViewPlayback : public ViewCommands {
protected:
    static constexpr int kKey = 84;
    static constexpr int kFrames = 48000;

    void SetUp() override
    {
        ViewCommands::SetUp();
        if (HasFatalFailure())
            return;
        App().GetSettings()->SetRecordTrig(0);
        Probe(Simple()).InitMonitorOnce();
        m_view->GetAudioHandler()->ReopenFromConfig();
        ASSERT_TRUE(m_view->GetAudioHandler()->HasStream());
        // One second of a half-scale square wave, stereo, at the stream's rate.
        std::vector<int32_t> samples(size_t(kFrames) * 2);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (i / 2) % 100 < 50 ? 16384 : -16384;
        const std::filesystem::path wav = m_dir / "tone.wav";
        VaskTest::WriteWav(wav, samples, 2, 16, 48000);
        {
            Project::CSyncScope scope(*m_project);
            const int media = m_project->AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
            m_project->CreateStroke(media, 0.0, kKey, 0, 0.0, kFrames, 0.0, kFrames, false, -1.0, -1.0, true,
                                    Project::ESearch::kUp, true);
            ASSERT_EQ(0, m_project->GetLastStatus());
            m_project->FocusMediaFile(media);
        }
        // The change notification reaches the view and its pages.
        wxTheApp->ProcessPendingEvents();
    }
    void TearDown() override
    {
        m_view->StopPlay();
        ViewCommands::TearDown();
    }
    // One buffer of output, then the clock moves on: the player's reports and the graph's
    // pump run on it.
    void Run(int64_t milliseconds)
    {
        m_audio.Pump(2400);
        wxTheApp->ProcessPendingEvents();
        m_clock.Advance(milliseconds);
        wxTheApp->ProcessPendingEvents();
    }
    // Switches the page's monitor box as a click does.
    void SetMonitorBox(bool on)
    {
        auto* box = dynamic_cast<Widgets::CCheckBox*>(Simple().FindWindow(wxXmlResource::GetXRCID("ID_TOGGLEBUTTON_MONITOR")));
        ASSERT_NE(nullptr, box);
        box->SetValue(on);
        Probe(Simple()).OnBtnMonitor();
    }
    Widgets::CVUMeter* Meter()
    {
        return dynamic_cast<Widgets::CVUMeter*>(Simple().FindWindow(wxXmlResource::GetXRCID("ID_VUMETER_V")));
    }
    // The player's reports as they reach the page (members: the page outlives the test body).
    void ProbeLevels()
    {
        Simple().Bind(NAudio::EVT_PLAYER_MONITOR_DATA, [this](NAudio::CPlayerMonitorDataEvent& event) {
            ++m_reports;
            m_loudest = std::max({m_loudest, event.GetPeak0(), event.GetPeak1()});
            event.Skip();
        });
    }
    int m_reports = 0;
    float m_loudest = -120.0f;
};

// The one-page editor's graph follows the played stroke, and with the monitor box on the
// meter shows the output level; Stop takes the cursor away.
TEST_F(ViewPlayback, CursorAndMeterFollowTheSound)
{
    auto* audio = m_view->GetAudioHandler();
    ASSERT_EQ(1, audio->GetPlayerMode()) << "the stroke player plays the focused sample";
    CPnlWaveGraph* graph = Simple().GetGraph();
    ASSERT_TRUE(graph && graph->GetPlot());
    EXPECT_EQ(static_cast<NAudio::IRealTimeNotify*>(graph), audio->GetRealTimeTarget())
        << "the page answers its graph as the play position's target";

    SetMonitorBox(true);
    ASSERT_TRUE(audio->GetMonitoringWish());
    Widgets::CVUMeter* meter = Meter();
    ASSERT_TRUE(meter && meter->IsActive());
    ProbeLevels();

    const Plot::CPlotModel& plot = graph->GetPlot()->Model();
    // The page's rendering of the sample reaches its graph.
    ASSERT_TRUE(VaskTest::YieldUntil([&] {
        wxTheApp->ProcessIdle();
        return graph->GetLength() > 0 && !plot.IsEmpty();
    })) << "the graph never showed the sample";
    m_view->PlayToggle();
    ASSERT_TRUE(audio->IsPlaying());
    EXPECT_TRUE(plot.IsPlayCursorShown());
    std::vector<int> xs;
    for (int step = 0; step < 6; ++step) {
        Run(50);
        xs.push_back(plot.GetPlayX());
    }
    EXPECT_GE(xs.front(), 0) << "the cursor is inside the view";
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end())) << testing::PrintToString(xs);
    EXPECT_GT(xs.back(), xs.front()) << testing::PrintToString(xs);
    EXPECT_GT(m_loudest, -12.0f) << "the half-scale output reaches the page";
    EXPECT_GT(meter->GetModel().GetChannel(0).m_bar, -60.0f) << "and the meter's bar rises";

    m_view->PlayToggle();
    EXPECT_FALSE(audio->IsPlaying());
    EXPECT_FALSE(plot.IsPlayCursorShown());
}

// With the monitor box off the output is not metered: the reports carry silence.
TEST_F(ViewPlayback, MeterOffReportsSilence)
{
    SetMonitorBox(false);
    ProbeLevels();
    m_view->Play(false, 0);
    ASSERT_TRUE(m_view->GetAudioHandler()->IsPlaying());
    for (int step = 0; step < 4; ++step)
        Run(50);
    EXPECT_GT(m_reports, 0);
    EXPECT_EQ(-120.0f, m_loudest);
}

// Without an open device Play says so in the status line instead of doing nothing.
TEST_F(ViewPlayback, NoDeviceSaysSoInTheStatusLine)
{
    m_view->GetAudioHandler()->CloseDevices();
    ASSERT_FALSE(m_view->GetAudioHandler()->HasStream());
    m_view->Play(false, 0);
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(m_view->GetAudioHandler()->IsPlaying());
    EXPECT_EQ("No audio device is open. Choose one in the settings (Ctrl+,).",
              Probe(Simple()).GetAppStateChanger()->GetStateText().utf8_string());
    EXPECT_TRUE(m_prompt.m_boxes.empty()) << "a line, not a box";
}

}  // namespace ViewCommandsTests

namespace ViewCommandsTests {

// The graph's level envelope (the "LEVEL ENVELOPE" box) over a looped sample in the running
// program: its curve follows the loop's cross-fade.
class ViewEnvelope : public ViewCommands {
protected:
    static constexpr int kKey = 84;
    static constexpr int kFrames = 48000;

    void SetUp() override
    {
        ViewCommands::SetUp();
        if (HasFatalFailure())
            return;
        // A falling ramp: the loop's end and the material before its start differ, so the
        // cross-fade changes the loop's levels.
        std::vector<int32_t> samples(size_t(kFrames) * 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            const int frame = int(i / 2);
            const int level = 30000 - frame / 2;
            samples[i] = frame % 100 < 50 ? level : -level;
        }
        const std::filesystem::path wav = m_dir / "ramp.wav";
        VaskTest::WriteWav(wav, samples, 2, 16, 48000);
        {
            Project::CSyncScope scope(*m_project);
            const int media = m_project->AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
            m_project->CreateStroke(media, 0.0, kKey, 0, 0.0, kFrames, 0.0, kFrames, true, 24000.0, 24000.0, true,
                                    Project::ESearch::kUp, true);
            ASSERT_EQ(0, m_project->GetLastStatus());
        }
        m_project->FocusNote(kKey, false);
        wxTheApp->ProcessPendingEvents();
        // The "LEVEL ENVELOPE" box.
        m_project->SetSystemParam(Project::kSystemLoopOut, Project::CParamValue::Flag(true));
        wxTheApp->ProcessPendingEvents();
    }
    // The points of each envelope curve the plot draws, as it lays them out.
    std::vector<std::vector<std::pair<int, int>>> Envelopes()
    {
        wxTheApp->ProcessPendingEvents();
        std::vector<std::vector<std::pair<int, int>>> curves;
        CPnlWaveGraph* graph = Simple().GetGraph();
        if (!graph || !graph->GetPlot())
            return curves;
        for (const auto& layer : graph->GetPlot()->Model().GetCurves()) {
            if (layer.sample || layer.curve->GetLayer() != TabSimple::kEnvelopeLayer)
                continue;
            std::vector<std::pair<int, int>> points;
            const auto* row = layer.curve->RowPoints(0);
            for (int i = 0; layer.curve->HasPoints() && i < layer.curve->Count(); ++i)
                points.emplace_back(row[i].x, row[i].y);
            curves.push_back(points);
        }
        return curves;
    }
    void SendXFade(double percent)
    {
        Widgets::CSpinCtrlCustom* spin = Simple().Controls().m_spinLoopXFade;
        Widgets::CSpinCtrlCustomEvent event(Widgets::EVT_SPINCTRL_CUSTOM, spin->GetId(), percent,
                                            Widgets::CSpinCtrlCustomEvent::kChanged);
        event.SetEventObject(spin);
        spin->GetEventHandler()->ProcessEvent(event);
    }
};

// A cross-fade step redraws the envelope at once: the plot draws one envelope, the new one, and
// what a refocus of the zone draws is what is drawn already.
TEST_F(ViewEnvelope, FollowsTheCrossFadeWithoutRefocusing)
{
    ASSERT_TRUE(Simple().GetGraphHandler()->IsLevelEnvelope());
    std::vector<std::vector<std::pair<int, int>>> shown = Envelopes();
    ASSERT_EQ(1u, shown.size());
    ASSERT_FALSE(shown[0].empty());
    for (double percent : {25.0, 50.0, 5.0}) {
        const std::vector<std::pair<int, int>> last = shown[0];
        SendXFade(percent);
        shown = Envelopes();
        ASSERT_EQ(1u, shown.size()) << percent << " %: an earlier envelope is still drawn";
        EXPECT_NE(last, shown[0]) << percent << " %: the envelope did not follow the cross-fade";
    }
    {
        Project::CSyncScope scope(*m_project);
        m_project->ClearFocus();
    }
    wxTheApp->ProcessPendingEvents();
    m_project->FocusNote(kKey, false);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(shown, Envelopes());
}

}  // namespace ViewCommandsTests
