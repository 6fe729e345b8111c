// Input that reaches the main frame in the running program: editor keys pressed through
// the display (wxUIActionSimulator), the one-page editor's monitor and record requests,
// and Save As through the scripted chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/gauge.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "audio/AudioHandler.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/usb/Factory.h"
#include "project/CurrentProject.h"
#include "project/ManagerServices.h"
#include "project/MediaFile.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "project/ZoneClipboard.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "src/main/App.h"
#include "src/main/MainFrame.h"
#include "src/main/RecentFiles.h"
#include "src/main/settings/Settings.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/TabEncode.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/src/tab/simple/TabSimpleProbe.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SimTestUtil.h"
#include "tests/support/SimUsbTestUtil.h"
#include "tests/support/TestAudio.h"
#include "tests/support/TestSupport.h"
#include "tools/siminstrument/SimRig.h"
#include "kivo/filemanager/LocalFile.h"
#include "widgets/TextCtrl.h"
#include <wx/stattext.h>

namespace ShellInputTests {

SimInstrument::SIdentity SimModel()
{
    SimInstrument::SIdentity identity;
    identity.modelId = 38;
    identity.modelStore = true;
    return identity;
}

// The progress gauge at each chooser the scripted prompt is asked for.
class CGaugePrompt : public VaskTest::CScriptedPrompt {
public:
    bool ChooseFile(const Kivo::SFileRequest& request, Kivo::SFileAnswer& answer) override
    {
        Progress::CProgress* progress = Progress::CProgress::Get();
        auto* panel = progress ? dynamic_cast<CProgressPnl*>(progress->GetPanel()) : nullptr;
        m_gaugeAtChooser.push_back(panel && panel->GetGauge() ? panel->GetGauge()->GetValue() : -1);
        return CScriptedPrompt::ChooseFile(request, answer);
    }
    std::vector<int> m_gaugeAtChooser;
};

// One zone of one short sine per key, in one change; the focus on the lowest.
void AddZones(Project::CProject& project, const std::vector<int>& keys, const std::filesystem::path& folder)
{
    Project::CSyncScope scope(project);
    for (int key : keys) {
        const auto wav = folder / ("note" + std::to_string(key) + ".wav");
        std::vector<int32_t> samples(4410);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int32_t(8000.0 * std::sin(double(i) * 0.06 * (key / 12)));
        VaskTest::WriteWav(wav, samples, 1, 16, 44100);
        const int media = project.AddMediaFile(Project::CMediaFile(wxString::FromUTF8(wav.string())));
        ASSERT_GE(project.CreateStroke(media, 0.5, key, 0, 0.0, 4410.0, -1.0, -1.0, false, -1.0, -1.0, true,
                                       Project::ESearch::kUp, true),
                  0);
    }
    project.FocusNote(keys.front(), false);
}

// The focused zone's root key, or -1.
int FocusedKey(const Project::CProject& project)
{
    const Project::CZone* zone = project.GetFocusZone();
    return zone ? zone->GetParam(Project::kZoneRootKey).AsInt() : -1;
}

// What the editor keys change, as the musician sees it.
struct CState {
    int m_focused = -1;          // the focused zone's root key
    bool m_several = false;      // more than one zone selected
    bool m_copied = false;       // the zone clipboard holds a zone
    bool m_playing = false;      // a note sounds
    size_t m_asked = 0;          // boxes shown so far (Delete asks before it removes)
    bool m_lowOneShot = false;   // the zone at key 48 plays once only (a paste landed there)
    bool operator==(const CState&) const = default;

    static CState Now(CView& view, const VaskTest::CScriptedPrompt& prompt)
    {
        CState now;
        const Project::CProject* project = Project::GetCurrentProject();
        now.m_focused = FocusedKey(*project);
        now.m_several = project->HasMultipleSelected(Project::ESelection::kZones);
        now.m_copied = Project::CZoneClipboard::Get() && Project::CZoneClipboard::Get()->HasZone();
        now.m_playing = view.GetAudioHandler()->IsPlaying();
        now.m_asked = prompt.m_boxes.size();
        const Project::CZone* low = project->GetZoneByRootKey(48);
        now.m_lowOneShot = low && low->GetParam(Project::kZoneIsOneShot).AsInt() != 0;
        return now;
    }
};

struct SKeyCase {
    const char* name;
    int key;
    int modifiers;
    bool hourglass;
    bool recordingLock;
    bool passedOn;  // the toolkit made a character of it
    CState after;
};

void PrintTo(const CState& s, std::ostream* os)
{
    *os << "{focused " << s.m_focused << ", several " << s.m_several << ", copied " << s.m_copied << ", playing "
        << s.m_playing << ", asked " << s.m_asked << ", low once only " << s.m_lowOneShot << "}";
}

// The Shift state of every mouse motion any window handles while it is installed.
class CMotionWatch : public wxEventFilter {
public:
    CMotionWatch() { wxEvtHandler::AddFilter(this); }
    ~CMotionWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_MOTION)
            m_shift.push_back(static_cast<wxMouseEvent&>(event).ShiftDown());
        return Event_Skip;
    }
    std::vector<bool> m_shift;
};

class ShellInput : public testing::Test {
protected:
    static CApp& App() { return *CApp::Get(); }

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
        m_frame = App().CApp::OnInit() ? App().GetMainFrame() : nullptr;
        ASSERT_NE(nullptr, m_frame);
        m_view = m_frame->GetView();
    }

    void TearDown() override
    {
        for (wxWindow* window : m_watched) {
            window->Unbind(wxEVT_KEY_DOWN, &ShellInput::OnKey, this);
            window->Unbind(wxEVT_KEY_UP, &ShellInput::OnKey, this);
            window->Unbind(wxEVT_CHAR, &ShellInput::OnKey, this);
        }
        if (CMainFrame* frame = App().GetMainFrame()) {
            m_prompt.m_answers = {wxNO, wxNO, wxNO};
            frame->SetRecordingLock(false);
            frame->SetCursorIdle(true);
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

    // Counts the key events the window receives; bound after the frame's own handlers, so
    // it sees each event first and passes it on.
    void OnKey(wxKeyEvent& event)
    {
        ++m_keyEvents;
        if (event.GetEventType() == wxEVT_CHAR)
            ++m_chars;
        event.Skip();
    }

    // The window holds the keyboard focus, and its key events are counted.
    bool FocusAndWatch(wxWindow* window)
    {
        m_frame->Raise();
        window->SetFocus();
        if (!VaskTest::YieldUntil([window] { return wxWindow::FindFocus() == window; }, 2000))
            return false;
        window->Bind(wxEVT_KEY_DOWN, &ShellInput::OnKey, this);
        window->Bind(wxEVT_KEY_UP, &ShellInput::OnKey, this);
        window->Bind(wxEVT_CHAR, &ShellInput::OnKey, this);
        m_watched.push_back(window);
        return true;
    }

    // The page hands its focus to a control of its own: that one holds it and is watched.
    bool FocusInsideAndWatch(wxWindow* page)
    {
        m_frame->Raise();
        page->SetFocus();
        const auto inPage = [page] {
            for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
                if (w == page)
                    return true;
            return false;
        };
        return VaskTest::YieldUntil(inPage, 2000) && FocusAndWatch(wxWindow::FindFocus());
    }

    // Presses and releases a key through the display; waits until its release arrived,
    // wherever it went (a field that takes a key in its key hook gets no key-down event for
    // it, and a key that ends the editing sends its release to the window after it).
    void Press(int key, int modifiers = wxMOD_NONE) { EXPECT_TRUE(VaskTest::PressKey(key, modifiers)) << key; }

    Kivo::Audio::CNullBackend m_audio;
    Kivo::Audio::CScopedAudioBackend m_audioGuard{m_audio};
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    CGaugePrompt m_prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{m_prompt};
    SimInstrument::CSimRig m_rig{SimModel()};
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_usbGuard{m_rig.GetBus()};
    VaskTest::CScratchDir m_dir;
    CMainFrame* m_frame = nullptr;
    CView* m_view = nullptr;
    std::vector<wxWindow*> m_watched;
    int m_keyEvents = 0;
    int m_chars = 0;
};

TEST_F(ShellInput, EditorKeysOnTheOnePageEditor)
{
    Project::CProject* project = Project::GetCurrentProject();
    AddZones(*project, {48, 60, 72}, m_dir.Path());
    // The middle zone plays once only: pasted onto the lowest, that shows there.
    {
        Project::CSyncScope scope(*project);
        project->SetZoneParam(*project->GetZoneByRootKey(60), Project::kZoneIsOneShot, Project::CParamValue::Flag(true));
        project->FocusNote(60, false);
    }
    CTabSimple* page = m_view->GetNoteBook()->GetSimpleTab();
    ASSERT_NE(nullptr, page);
    // The keys reach the page through the control that holds the focus, as after a click on
    // one of its buttons.
    if (!FocusInsideAndWatch(page))
        GTEST_SKIP() << "no keyboard focus under this display";

    const std::vector<SKeyCase> cases = {
        // key, modifiers, hourglass, recording lock, a character made, the state afterwards:
        // focused zone, several zones selected, a zone copied, a note sounding, boxes asked,
        // the lowest zone once only.
        {"hourglass: Escape", WXK_ESCAPE, wxMOD_NONE, true, false, false, {60, false, false, false, 0, false}},
        {"hourglass: Space", ' ', wxMOD_NONE, true, false, false, {60, false, false, false, 0, false}},
        {"hourglass: Left", WXK_LEFT, wxMOD_NONE, true, false, false, {60, false, false, false, 0, false}},
        {"plain C", 'C', wxMOD_NONE, false, false, false, {60, false, false, false, 0, false}},
        {"plain V", 'V', wxMOD_NONE, false, false, false, {60, false, false, false, 0, false}},
        {"a letter passes on", 'X', wxMOD_NONE, false, false, true, {60, false, false, false, 0, false}},
        {"Ctrl+C copies the zone", 'C', wxMOD_CONTROL, false, false, false, {60, false, true, false, 0, false}},
        {"Left focuses the zone below", WXK_LEFT, wxMOD_NONE, false, false, false, {48, false, true, false, 0, false}},
        {"Ctrl+V pastes onto it", 'V', wxMOD_CONTROL, false, false, false, {48, false, true, false, 0, true}},
        {"Space plays", ' ', wxMOD_NONE, false, false, false, {48, false, true, true, 0, true}},
        {"Delete asks to remove", WXK_DELETE, wxMOD_NONE, false, false, false, {48, false, true, false, 1, true}},
        {"Shift+Right selects on", WXK_RIGHT, wxMOD_SHIFT, false, false, false, {48, true, true, false, 1, true}},
        {"Ctrl+Shift+Left is Ctrl+Left", WXK_LEFT, wxMOD_CONTROL | wxMOD_SHIFT, false, false, false,
         {48, false, true, false, 1, true}},
        {"Shift+Right again", WXK_RIGHT, wxMOD_SHIFT, false, false, false, {48, true, true, false, 1, true}},
        {"locked: Space plays", ' ', wxMOD_NONE, false, true, false, {48, true, true, true, 1, true}},
        {"locked: Escape clears the selection", WXK_ESCAPE, wxMOD_NONE, false, true, false,
         {48, false, true, false, 1, true}},
        {"locked: Delete passes on", WXK_DELETE, wxMOD_NONE, false, true, false, {48, false, true, false, 1, true}},
        {"locked: Left passes on", WXK_LEFT, wxMOD_NONE, false, true, false, {48, false, true, false, 1, true}},
    };
    for (const SKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame->SetCursorIdle(!c.hourglass);
        m_frame->SetRecordingLock(c.recordingLock);
        m_view->StopPlay();
        const int chars = m_chars;
        Press(c.key, c.modifiers);
        EXPECT_EQ(c.after, CState::Now(*m_view, m_prompt));
        const bool navigation = c.key == WXK_ESCAPE || c.key == WXK_DELETE || c.key == WXK_LEFT || c.key == WXK_RIGHT;
        if (!navigation) {
            EXPECT_EQ(c.passedOn, m_chars > chars) << "a character was made";
        }
    }
    m_view->StopPlay();
    m_frame->SetCursorIdle(true);
    m_frame->SetRecordingLock(false);
}

// Pressing and releasing Shift hand the window under the pointer a motion with the new
// modifiers, the pointer itself standing still.
TEST_F(ShellInput, ShiftReachesTheWindowUnderThePointer)
{
    CTabSimple* page = m_view->GetNoteBook()->GetSimpleTab();
    ASSERT_NE(nullptr, page);
    if (!FocusInsideAndWatch(page))
        GTEST_SKIP() << "no keyboard focus under this display";
    CMotionWatch motions;
    wxUIActionSimulator sim;
    const wxRect area = page->GetScreenRect();
    sim.MouseMove(area.GetPosition() + area.GetSize() / 2);
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return !motions.m_shift.empty(); }));
    VaskTest::YieldUntil([] { return !wxTheApp->HasPendingEvents(); });
    motions.m_shift.clear();
    const int before = m_keyEvents;
    sim.KeyDown(WXK_SHIFT);
    ASSERT_TRUE(VaskTest::YieldUntil([&] { return m_keyEvents > before; }));
    EXPECT_EQ(std::vector<bool>{true}, motions.m_shift);
    motions.m_shift.clear();
    sim.KeyUp(WXK_SHIFT);
    EXPECT_TRUE(VaskTest::YieldUntil([&] { return m_keyEvents > before + 1; }));
    EXPECT_EQ(std::vector<bool>{false}, motions.m_shift);
}

// Counts the paint events of a window and of everything inside it.
class CPaintCounter {
public:
    explicit CPaintCounter(wxWindow* root) { Watch(root); }
    ~CPaintCounter()
    {
        for (wxWindow* window : m_windows)
            window->Unbind(wxEVT_PAINT, &CPaintCounter::OnPaint, this);
    }
    int Count() const { return m_count; }

private:
    void Watch(wxWindow* window)
    {
        window->Bind(wxEVT_PAINT, &CPaintCounter::OnPaint, this);
        m_windows.push_back(window);
        for (wxWindow* child : window->GetChildren())
            Watch(child);
    }
    void OnPaint(wxPaintEvent& event)
    {
        ++m_count;
        event.Skip();
    }
    std::vector<wxWindow*> m_windows;
    int m_count = 0;
};

// A generation runs in the background under the hourglass: the arrow keys still move the
// zone focus (and Shift the selection), and the page draws it while the job runs; other keys
// stay refused until it ends.
TEST_F(ShellInput, ArrowKeysMoveTheFocusWhileAGenerationRuns)
{
    Project::CProject* project = Project::GetCurrentProject();
    AddZones(*project, {48, 60, 72}, m_dir.Path());
    ASSERT_EQ(3, project->GetZoneCount());
    CTabSimple* page = m_view->GetNoteBook()->GetSimpleTab();
    ASSERT_NE(nullptr, page);
    if (!FocusInsideAndWatch(page))
        GTEST_SKIP() << "no keyboard focus under this display";
    // The encode page starts the job as its engine does (the hourglass, then the start report)
    // and keeps it running until the test ends it.
    CTabEncode* encode = m_view->GetNoteBook()->GetEncodeTab();
    IEncode* running = nullptr;
    encode->SetTestGenerate(
        [&running](const Kivo::Codec::CodecVersion&, const Codec::EncodeOutputNames&, bool, IEncode* listener) {
            Project::GetAppShell().SetCursorIdle(false);
            listener->OnEncodeStarted();
            running = listener;
            return true;
        });
    wxCommandEvent generate(wxEVT_MENU, wxXmlResource::GetXRCID("ID_MENUITEM_ENCODE_ONLY"));
    m_frame->ProcessWindowEvent(generate);
    ASSERT_NE(nullptr, running);
    ASSERT_TRUE(m_frame->IsGenerationRunning());
    ASSERT_FALSE(m_frame->IsCursorIdle());

    struct SStep {
        const char* name;
        int key;
        int modifiers;
        int focused;  // the focused zone's root key afterwards
    };
    const SStep steps[] = {
        {"Up", WXK_UP, wxMOD_NONE, 60},
        {"Up again", WXK_UP, wxMOD_NONE, 72},
        {"Down", WXK_DOWN, wxMOD_NONE, 60},
    };
    for (const SStep& step : steps) {
        SCOPED_TRACE(step.name);
        CPaintCounter paints(page);
        Press(step.key, step.modifiers);
        EXPECT_EQ(step.focused, FocusedKey(*project));
        EXPECT_TRUE(VaskTest::YieldUntil([&] { return paints.Count() > 0; })) << "the page drew the new focus";
        EXPECT_TRUE(m_frame->IsGenerationRunning()) << "still running";
    }
    // Space and Delete stay refused while it runs: nothing sounds, and no removal is asked.
    Press(' ');
    Press(WXK_DELETE);
    EXPECT_FALSE(m_view->GetAudioHandler()->IsPlaying());
    EXPECT_TRUE(m_prompt.m_boxes.empty());
    EXPECT_EQ(3, project->GetZoneCount());

    running->OnEncodeFinished(true, Kivo::FileManager::CLocalFile::GetEmpty());
    m_frame->SetCursorIdle(true);
    encode->SetTestGenerate(nullptr);
    EXPECT_FALSE(m_frame->IsGenerationRunning());
}

// With the level trigger on, Ctrl+R arms a recording that waits for the input; Space starts it
// by hand and Space again stops it, as the armed page says.
TEST_F(ShellInput, SpaceStartsAnArmedRecording)
{
    CTabSimple* page = m_view->GetNoteBook()->GetSimpleTab();
    ASSERT_NE(nullptr, page);
    NAudio::CAudioHandler* audio = m_view->GetAudioHandler();
    ASSERT_TRUE(audio->HasStream());
    App().GetSettings()->SetRecordTrig(1);
    if (!FocusInsideAndWatch(page))
        GTEST_SKIP() << "no keyboard focus under this display";
    // The frame's accelerator takes the R: the arming is waited for.
    wxUIActionSimulator().Char('R', wxMOD_CONTROL);
    ASSERT_TRUE(VaskTest::YieldUntil([audio] { return audio->IsRecordArmed(); }));
    const wxWindow* focus = wxWindow::FindFocus();
    ASSERT_NE(nullptr, focus);
    EXPECT_TRUE(focus->IsEnabled());
    wxUIActionSimulator sim;
    sim.Char(' ');
    EXPECT_TRUE(VaskTest::YieldUntil([audio] { return audio->IsRecordRunning(); }))
        << "Space did not start the take; the focus is on " << focus->GetClassInfo()->GetClassName() << " "
        << focus->GetName();
    m_view->StopRecording(false);
    App().GetSettings()->SetRecordTrig(0);
}

TEST_F(ShellInput, LeftOnAFocusedButtonIsTheArrowCommand)
{
    Project::CProject* project = Project::GetCurrentProject();
    AddZones(*project, {48, 60}, m_dir.Path());
    project->FocusNote(60, false);
    // The progress panel's encode button was there when the frame applied its tables.
    m_view->SetAdvancedMode(true);
    // The progress panel's own: the top panels of the pages carry one of the same name.
    auto* progressPanel = dynamic_cast<CProgressPnl*>(Progress::CProgress::Get()->GetPanel());
    ASSERT_NE(nullptr, progressPanel);
    auto* button = dynamic_cast<wxButton*>(progressPanel->FindWindow("ID_BUTTON_GLOBALPROGRESS_ENCODE"));
    ASSERT_NE(nullptr, button);
    // It shows only in some application states; the tables do not depend on that.
    button->Show();
    m_frame->Layout();
    ASSERT_TRUE(VaskTest::YieldUntil([button] { return button->IsShownOnScreen(); }, 2000));
    std::vector<int> commands;
    auto onMenu = [&commands](wxCommandEvent& event) {
        commands.push_back(event.GetId());
        event.Skip();
    };
    m_frame->Bind(wxEVT_MENU, onMenu);
    if (!FocusAndWatch(button)) {
        m_frame->Unbind(wxEVT_MENU, onMenu);
        GTEST_SKIP() << "no keyboard focus under this display";
    }
    wxUIActionSimulator sim;
    sim.Char(WXK_LEFT);
    EXPECT_TRUE(VaskTest::YieldUntil([&] { return !commands.empty(); }));
    m_frame->Unbind(wxEVT_MENU, onMenu);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(54302, commands.front());
    EXPECT_EQ(48, FocusedKey(*project)) << "the zone below took the focus";
}

TEST_F(ShellInput, TextFieldKeepsItsKeys)
{
    // A text field made after the frame's walk: its keys edit the text and never reach the view.
    Project::CProject* project = Project::GetCurrentProject();
    AddZones(*project, {48, 60, 72}, m_dir.Path());
    project->FocusNote(60, false);
    const CState before = CState::Now(*m_view, m_prompt);
    auto* text = new Widgets::CTextCtrl(m_view, wxID_ANY, wxPoint(0, 0), wxSize(200, 24));
    text->SetValue("abc");
    text->MoveCaretToEnd();
    text->Show();
    if (!FocusAndWatch(text)) {
        text->Destroy();
        GTEST_SKIP() << "no keyboard focus under this display";
    }
    Press(WXK_LEFT);
    Press(' ');
    Press(WXK_DELETE);
    EXPECT_EQ("ab ", text->GetValue().utf8_string());
    Press(WXK_RIGHT);
    Press('C', wxMOD_CONTROL);
    Press('V', wxMOD_CONTROL);
    Press(WXK_ESCAPE);
    // No zone focus moved, nothing copied, played or asked.
    EXPECT_EQ(before, CState::Now(*m_view, m_prompt));
    m_watched.erase(std::remove(m_watched.begin(), m_watched.end(), text), m_watched.end());
    text->Destroy();
}

TEST_F(ShellInput, OnePageEditorRequestsReachTheView)
{
    CTabSimple* page = m_view->GetNoteBook()->GetSimpleTab();
    ASSERT_NE(nullptr, page);
    // The page's own monitor start of its first change notification is behind it.
    Probe(*page).InitMonitorOnce();
    std::vector<std::pair<wxEventType, int>> requests;
    auto seen = [&requests](wxCommandEvent& event) {
        requests.emplace_back(event.GetEventType(), event.GetId());
        event.Skip();
    };
    m_frame->Bind(wxEVT_MONITOR_COMMAND, seen);
    m_frame->Bind(wxEVT_RECORD_COMMAND, seen);
    Probe(*page).OnMonitorSwitched(true);
    EXPECT_TRUE(m_view->GetAudioHandler()->GetMonitoringWish());
    Probe(*page).OnMonitorSwitched(false);
    EXPECT_FALSE(m_view->GetAudioHandler()->GetMonitoringWish());
    page->ToggleRecord();
    page->StartRecording();
    page->StopRecording();
    m_frame->Unbind(wxEVT_MONITOR_COMMAND, seen);
    m_frame->Unbind(wxEVT_RECORD_COMMAND, seen);
    const std::vector<std::pair<wxEventType, int>> expected = {
        {wxEVT_MONITOR_COMMAND, 0}, {wxEVT_MONITOR_COMMAND, 1}, {wxEVT_RECORD_COMMAND, 0},
        {wxEVT_RECORD_COMMAND, 1},  {wxEVT_RECORD_COMMAND, 2},
    };
    EXPECT_EQ(expected, requests);
}

TEST_F(ShellInput, SaveAsThroughTheChooser)
{
    Project::CProject* project = Project::GetCurrentProject();
    project->SetInstrumentParamValue(0, Project::CParamValue::Text("Brass"));
    // The save's own message is read here: the generation that follows it starts nothing.
    m_view->GetNoteBook()->GetEncodeTab()->SetTestGenerate(
        [](const Kivo::Codec::CodecVersion&, const Codec::EncodeOutputNames&, bool, IEncode*) { return false; });
    const auto folder = m_dir / "D";
    std::filesystem::create_directories(folder);
    struct SCase {
        bool createFolder;
        std::filesystem::path expected;
    };
    for (const SCase& c : {SCase{true, folder / "Brass" / "Brass.vsmpproj"}, SCase{false, folder / "Brass.vsmpproj"}}) {
        SCOPED_TRACE(c.createFolder);
        m_prompt.m_fileRequests.clear();
        m_prompt.AnswerFile(wxString::FromUTF8((folder / "Brass.vsmpproj").string()), c.createFolder);
        wxCommandEvent event(wxEVT_MENU, wxXmlResource::GetXRCID("ID_MENUITEM_SAVEAS_PROJECT"));
        m_frame->ProcessWindowEvent(event);
        ASSERT_EQ(1u, m_prompt.m_fileRequests.size());
        EXPECT_TRUE(m_prompt.m_fileRequests[0].m_saveExtra) << "the chooser carries the panel";
        EXPECT_EQ("Project saved successfully.", StatusText());
        EXPECT_TRUE(std::filesystem::exists(c.expected));
        EXPECT_EQ(c.expected.string(), m_frame->GetProjectManager()->GetProjectName().utf8_string());
    }
    // A cancelled chooser saves nothing.
    m_prompt.CancelFile();
    wxCommandEvent event(wxEVT_MENU, wxXmlResource::GetXRCID("ID_MENUITEM_SAVEAS_PROJECT"));
    m_frame->ProcessWindowEvent(event);
    EXPECT_EQ("Project save cancelled.", StatusText());
}

// The progress bar while the chooser of each command is open, and after the command.
TEST_F(ShellInput, ProgressOfOpenAndSave)
{
    auto* panel = dynamic_cast<CProgressPnl*>(Progress::CProgress::Get()->GetPanel());
    ASSERT_TRUE(panel && panel->GetGauge());
    struct SCase {
        const char* command;
        int during;
        const char* status;
    };
    // A new project has no file of the user's: Save asks for one too.
    const SCase cases[] = {
        {"ID_MENUITEM_OPEN_PROJECT", 0, "Project open cancelled."},
        {"ID_MENUITEM_SAVE_PROJECT", 50, "Project save cancelled."},
        {"ID_MENUITEM_SAVEAS_PROJECT", 0, "Project save cancelled."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.command);
        Project::GetCurrentProject()->SetModified(false);
        Progress::CProgress::Get()->SetProgress(37);
        m_prompt.m_gaugeAtChooser.clear();
        m_prompt.CancelFile();
        wxCommandEvent event(wxEVT_MENU, wxXmlResource::GetXRCID(c.command));
        m_frame->ProcessWindowEvent(event);
        EXPECT_EQ(std::vector<int>{c.during}, m_prompt.m_gaugeAtChooser);
        EXPECT_EQ(100, panel->GetGauge()->GetValue());
        EXPECT_EQ(c.status, StatusText());
    }
}

}  // namespace ShellInputTests
