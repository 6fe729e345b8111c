// The one-page editor's value fields under the keyboard, in the running program: a clicked
// field takes the keyboard focus and its keys edit the value, while the page's own keys
// (Backspace removes the sample, arrows move the zone focus) act only when no field has it;
// the buttons, toggles and lists that Tab reaches take Space and Return as GTK's own do.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "audio/AudioHandler.h"
#include "kivo/app/GuiHost.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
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
#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/ButtonPanels.h"
#include "widgets/CheckBox.h"
#include "widgets/Combo.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/TextCtrl.h"
#include "widgets/Toggles.h"

namespace {

using ToolTest::Quote;
using ToolTest::Tool;

// How many pixels of two pictures of the same window differ.
int DifferingPixels(const wxBitmap& a, const wxBitmap& b)
{
    const wxImage x = a.ConvertToImage();
    const wxImage y = b.ConvertToImage();
    if (x.GetSize() != y.GetSize())
        return x.GetWidth() * x.GetHeight();
    int differing = 0;
    const unsigned char* p = x.GetData();
    const unsigned char* q = y.GetData();
    for (int i = 0; i < x.GetWidth() * x.GetHeight(); ++i, p += 3, q += 3)
        differing += (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ? 1 : 0;
    return differing;
}

class ValueFieldKeys : public testing::Test {
protected:
    static CApp& App() { return *CApp::Get(); }

    void SetUp() override
    {
        if (!VaskTest::HaveSox())
            GTEST_SKIP() << "sox is not installed";
        m_project = (m_dir / "Three.vsmpproj").string();
        for (const auto& [note, key] : {std::pair{"C4", 48}, std::pair{"F#4", 54}, std::pair{"C5", 60}}) {
            const std::string wav = (m_dir / (std::string(note) + ".wav")).string();
            ASSERT_TRUE(VaskTest::RunSox("-n -r 44100 -b 16 -c 1 " + Quote(wav) + " synth 0.3 sine 262 vol 0.5"));
            const ToolTest::SRun run = Tool("import " + Quote(m_project) + " --mode single --start-key " +
                                            std::to_string(key) + " " + Quote(wav));
            ASSERT_EQ(0, run.exitCode) << run.output;
        }
        m_frame = App().CApp::OnInit() ? App().GetMainFrame() : nullptr;
        ASSERT_NE(nullptr, m_frame);
        m_page = m_frame->GetView()->GetNoteBook()->GetSimpleTab();
        ASSERT_NE(nullptr, m_page);
        ASSERT_TRUE(m_frame->OpenProjectFile(wxString::FromUTF8(m_project)));
        Settle();
        m_frame->Raise();
        // The page's keyboard focus, as the program gives it after a command.
        m_page->SetFocus();
        ASSERT_TRUE(VaskTest::WaitUntil([] { return wxWindow::FindFocus() != nullptr; }))
            << "no keyboard focus under this display";
        Settle();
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

    static Project::CProject& Project() { return *Project::GetCurrentProject(); }
    static double Detune()
    {
        const Project::CStroke* stroke = Project().GetFocusStroke();
        return stroke ? stroke->GetParam(Project::kStrokeDetune).GetNumber() : -99999.0;
    }
    static int FocusKey()
    {
        const Project::CZone* zone = Project().GetFocusZone();
        return zone ? static_cast<int>(zone->GetParam(Project::kZoneRootKey).GetNumber()) : -1;
    }
    Widgets::CButtonSegment2* Tune() const { return m_page->Controls().m_spinDetune->GetMiddle(); }
    std::string Typed() const { return m_page->Controls().m_spinDetune->GetEntry().GetModel().GetValue().utf8_string(); }

    void Press(int key, int modifiers = wxMOD_NONE)
    {
        EXPECT_TRUE(VaskTest::PressKey(key, modifiers)) << key;
        Settle();
    }

    static wxString InstrumentName() { return Project().GetInstrumentParamValue(Project::kInstName).GetText(); }
    static size_t SelectedZones() { return Project().GetSelection(Project::ESelection::kZones).size(); }

    void Type(const std::string& text)
    {
        for (char c : text)
            Press(c);
    }

    // A click on the field gives it the keyboard focus (a value field: a click on its number).
    void ClickField(wxWindow* field)
    {
        ASSERT_TRUE(VaskTest::SimulateClick(field));
        // The focus comes with the toolkit's focus event, however late a loaded display sends it.
        ASSERT_TRUE(VaskTest::WaitUntil([field] { return wxWindow::FindFocus() == field; }))
            << "the clicked field takes the keyboard focus";
        Settle();
    }
    void ClickTune() { ClickField(Tune()); }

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

TEST_F(ValueFieldKeys, BackspaceDigitsAndArrowsInTuneEditTuneAndLeaveTheZonesAlone)
{
    ASSERT_EQ(3, Project().GetZoneCount());
    const int key = FocusKey();
    ASSERT_EQ(0.0, Detune());
    ClickTune();
    EXPECT_EQ("0", Typed());

    // Backspace empties the field; the sample stays.
    Press(WXK_BACK);
    EXPECT_EQ("", Typed());
    EXPECT_EQ(3, Project().GetZoneCount());
    Press('-');
    Press('6');
    EXPECT_EQ("-6", Typed());
    // The field as the user sees it while typing.
    VaskTest::ParkPointer();
    m_frame->Refresh();
    m_frame->Update();
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_frame), "value-field-keyboard-focus");
    Press(WXK_RETURN);
    EXPECT_EQ(-6.0, Detune());
    EXPECT_NE(Tune(), wxWindow::FindFocus()) << "Return hands the focus back to the page";

    // Arrows and page keys step the value, not the zone focus.
    ClickTune();
    struct SCase {
        int key;
        double detune;
    };
    const SCase steps[] = {{WXK_UP, -5.0}, {WXK_DOWN, -6.0}, {WXK_DOWN, -7.0}, {WXK_PAGEUP, 3.0}, {WXK_PAGEDOWN, -7.0}};
    for (const SCase& c : steps) {
        Press(c.key);
        EXPECT_EQ(c.detune, Detune()) << c.key;
        EXPECT_EQ(key, FocusKey()) << c.key;
        EXPECT_EQ(Tune(), wxWindow::FindFocus()) << c.key;
    }
    EXPECT_EQ("-7", Typed());

    // Home, Delete and digits edit inside the text; Ctrl+A selects the field's text only.
    Press(WXK_HOME);
    Press(WXK_DELETE);
    Press('2');
    EXPECT_EQ("27", Typed());
    Press('A', wxMOD_CONTROL);
    EXPECT_EQ("27", m_page->Controls().m_spinDetune->GetEntry().GetModel().GetSelectedText().utf8_string());
    // Escape forgets what was typed.
    Press('9');
    Press(WXK_ESCAPE);
    EXPECT_EQ(-7.0, Detune());
    EXPECT_EQ(3, Project().GetZoneCount());
    EXPECT_EQ(key, FocusKey());

    // With no field focused the page's own keys act again.
    ASSERT_NE(Tune(), wxWindow::FindFocus());
    ASSERT_EQ(nullptr, dynamic_cast<Widgets::CTextCtrl*>(wxWindow::FindFocus()));
    Press(WXK_RIGHT);
    EXPECT_NE(key, FocusKey()) << "Right moves the zone focus";
    ASSERT_TRUE(m_prompt.m_boxes.empty());
    Press(WXK_BACK);
    ASSERT_EQ(1u, m_prompt.m_boxes.size()) << "Backspace asks to remove the sample";
    EXPECT_EQ("Remove Samples", m_prompt.m_boxes.back().m_title.utf8_string());
}

TEST_F(ValueFieldKeys, TabMovesAVisibleFocusThroughThePage)
{
    VaskTest::ParkPointer();
    Settle();
    wxBitmap before = VaskTest::RenderWindow(m_page);
    std::vector<wxWindow*> stops;
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        wxWindow* from = wxWindow::FindFocus();
        Press(WXK_TAB);
        wxWindow* to = wxWindow::FindFocus();
        ASSERT_NE(nullptr, to);
        EXPECT_NE(from, to) << "Tab moves the focus";
        auto* widget = dynamic_cast<Widgets::CWidgetBase*>(to);
        ASSERT_NE(nullptr, widget) << to->GetClassInfo()->GetClassName() << " " << to->GetName();
        EXPECT_TRUE(widget->IsShownOnScreen());
        // The ring on the widget's left edge, in the theme's focus colour.
        if (!dynamic_cast<Widgets::CTextCtrl*>(to)) {
            const wxBitmap& drawn = widget->PaintToCache();
            const Widgets::SWidgetColours& normal = widget->GetColourSets()[Widgets::kNormal];
            const wxColour ring = Widgets::CWidgetBase::Legible(normal.m_symbol, normal.m_background, 3.0);
            EXPECT_TRUE(VaskTest::ColourNear(VaskTest::PixelAt(drawn, 1, drawn.GetHeight() / 2), ring, 60))
                << to->GetClassInfo()->GetClassName() << " " << to->GetName();
        }
        const wxBitmap after = VaskTest::RenderWindow(m_page);
        EXPECT_GT(DifferingPixels(before, after), 0) << "the focus shows";
        before = after;
        stops.push_back(to);
    }
    VaskTest::WriteScreenshot(before, "tab-focus-ring");
    Press(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ(stops[1], wxWindow::FindFocus()) << "Shift+Tab goes back";
    EXPECT_EQ(3, Project().GetZoneCount());
}

// Every value field of the page: a typed value out of range lands on the nearer limit (the
// value the page shows once the project has it), and a number is read in the unit the field
// shows (FADE OUT switches from milliseconds to seconds above one second).
TEST_F(ValueFieldKeys, TypedValuesLandOnTheNearerLimitInTheUnitShown)
{
    const TabSimple::SPageControls& c = m_page->Controls();
    // FADE OUT takes values once its toggle is on.
    ASSERT_TRUE(VaskTest::SimulateClick(c.m_btnFadeOut));
    Settle();
    ASSERT_TRUE(c.m_spinFadeOut->GetMiddle()->IsEnabled()) << "FADE OUT on";
    const auto lowest = [](const Widgets::CSpinCtrlCustom* field) { return field->GetModel().m_min; };
    const auto highest = [](const Widgets::CSpinCtrlCustom* field) { return field->GetModel().m_max; };
    struct SCase {
        const char* name;
        Widgets::CSpinCtrlCustom* field;
        const char* typed;
        double value;
        const char* shown;
    };
    const SCase cases[] = {
        {"X-FADE", c.m_spinLoopXFade, "-99999", 0.0, "0 %"},
        {"X-FADE", c.m_spinLoopXFade, "99999", 100.0, "100 %"},
        {"FADE OUT", c.m_spinFadeOut, "99999", 40000.0, "40.0 s"},
        {"FADE OUT in seconds", c.m_spinFadeOut, "12", 12000.0, "12.0 s"},
        {"FADE OUT", c.m_spinFadeOut, "-99999", 0.0, "0 ms"},
        {"FADE OUT in milliseconds, onto its step of 5", c.m_spinFadeOut, "12", 10.0, "10 ms"},
        {"TUNE", c.m_spinDetune, "-99999", lowest(c.m_spinDetune), nullptr},
        {"TUNE", c.m_spinDetune, "99999", highest(c.m_spinDetune), nullptr},
        {"LEVEL", c.m_spinGain, "-99999", lowest(c.m_spinGain), nullptr},
        {"LEVEL", c.m_spinGain, "99999", highest(c.m_spinGain), nullptr},
        {"ROOT KEY", c.m_spinRootKey, "-99999", lowest(c.m_spinRootKey), nullptr},
        {"ROOT KEY", c.m_spinRootKey, "99999", highest(c.m_spinRootKey), nullptr},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " " + k.typed);
        ClickField(k.field->GetMiddle());
        Type(k.typed);
        Press(WXK_RETURN);
        EXPECT_EQ(k.field->GetValue(), k.value);
        if (k.shown) {
            EXPECT_EQ(k.field->FormatValue().utf8_string(), k.shown);
        }
    }
    EXPECT_EQ(int(highest(c.m_spinRootKey)), FocusKey()) << "the focused zone went to the highest key";
}

// The page's fields keep the typed point and unit: a decimal rounds to the field's step, a
// unit of the field's quantity converts, and a text of another quantity or an unknown note
// name keeps the value.
TEST_F(ValueFieldKeys, TypedDecimalsAndUnitsKeepTheirMeaning)
{
    const TabSimple::SPageControls& c = m_page->Controls();
    ASSERT_TRUE(VaskTest::SimulateClick(c.m_btnFadeOut));
    Settle();
    ASSERT_TRUE(c.m_spinFadeOut->GetMiddle()->IsEnabled()) << "FADE OUT on";
    struct SCase {
        const char* name;
        Widgets::CSpinCtrlCustom* field;
        const char* typed;
        const char* text;  // the field's text just before Return
        const char* shown;
    };
    // Typed as key codes without Shift: lower-case letters only.
    const SCase cases[] = {
        {"TUNE", c.m_spinDetune, "0.5", "0.5", "1 cent"},
        {"TUNE, another quantity", c.m_spinDetune, "12 s", "12 s", "1 cent"},
        {"TUNE with its unit", c.m_spinDetune, "-3 cent", "-3 cent", "-3 cent"},
        {"X-FADE", c.m_spinLoopXFade, "0.5", "0.5", "0 %"},
        {"FADE OUT", c.m_spinFadeOut, "20", "20", "20.0 s"},
        {"FADE OUT in seconds, typed in ms", c.m_spinFadeOut, "12ms", "12ms", "10 ms"},
        {"ROOT KEY", c.m_spinRootKey, "e3", "e3", "E3"},
        {"ROOT KEY, no such note", c.m_spinRootKey, "h2", "h2", "E3"},
        {"ROOT KEY, letters", c.m_spinRootKey, "abc", "abc", "E3"},
    };
    for (const SCase& k : cases) {
        SCOPED_TRACE(k.name);
        ClickField(k.field->GetMiddle());
        Type(k.typed);
        EXPECT_EQ(k.field->GetEntry().GetModel().GetValue().utf8_string(), k.text);
        Press(WXK_RETURN);
        EXPECT_EQ(k.field->FormatValue().utf8_string(), k.shown);
    }
    EXPECT_EQ(52, FocusKey()) << "the focused zone's root key is E3";
}

// The instrument-name field keeps the text-editing keys it has the focus for: Home, End and
// their Shift forms move and select in the name, and Ctrl+A selects the name, not the zones.
TEST_F(ValueFieldKeys, NameFieldTakesItsEditingKeys)
{
    Widgets::CTextCtrl* name = m_page->Controls().m_editName;
    ASSERT_EQ(1u, SelectedZones());
    ASSERT_NO_FATAL_FAILURE(ClickField(name));
    const std::string before = name->GetValue().utf8_string();
    ASSERT_GT(before.size(), 2u);

    Press('A', wxMOD_CONTROL);
    EXPECT_EQ(before, name->GetSelectedText().utf8_string()) << "Ctrl+A selects the name";
    EXPECT_EQ(1u, SelectedZones()) << "and not every zone";
    Press(WXK_HOME);
    EXPECT_FALSE(name->GetModel().HasSelection());
    EXPECT_EQ(0, name->GetModel().GetCaret());
    Press(WXK_RIGHT);
    Press(WXK_END, wxMOD_SHIFT);
    EXPECT_EQ(before.substr(1), name->GetSelectedText().utf8_string());
    Press(WXK_END);
    EXPECT_EQ(int(before.size()), name->GetModel().GetCaret());
    Press(WXK_LEFT);
    Press(WXK_HOME, wxMOD_SHIFT);
    EXPECT_EQ(before.substr(0, before.size() - 1), name->GetSelectedText().utf8_string());
    // Typing replaces the selection, as the name the project keeps shows.
    Press('z');
    EXPECT_EQ("z" + before.substr(before.size() - 1), name->GetValue().utf8_string());
    EXPECT_EQ("z" + before.substr(before.size() - 1), InstrumentName().utf8_string());
    EXPECT_EQ(name, wxWindow::FindFocus());
    EXPECT_EQ(1u, SelectedZones());
}

// Tab and Shift+Tab walk every control of the page in reading order, the name field and the
// value fields included, and each shows that it has the focus.
TEST_F(ValueFieldKeys, TabWalksEveryControlOfThePageInReadingOrder)
{
    const TabSimple::SPageControls& c = m_page->Controls();
    // FADE OUT's value field takes part once its toggle is on.
    ASSERT_TRUE(VaskTest::SimulateClick(c.m_btnFadeOut));
    Settle();
    const std::vector<std::pair<const char*, wxWindow*>> order{
        {"name", c.m_editName}, {"category", c.m_comboCategory}, {"dynamics", c.m_chkDynamics},
        {"send", c.m_btnTransfer}, {"audio file", c.m_comboWavFile}, {"show file", c.m_btnShowFile},
        {"play", c.m_btnPlay}, {"record", c.m_btnRecord}, {"threshold", c.m_chkMonitor},
        {"zoom audio file", c.m_btnZoomAll}, {"zoom start-stop", c.m_btnZoomSample}, {"zoom start", c.m_btnZoomStart},
        {"zoom loop", c.m_btnZoomLoop}, {"snap to phase", c.m_chkLoopQuantize}, {"level envelope", c.m_chkLoopOutline},
        {"fade in", c.m_btnFadeIn}, {"fade out", c.m_btnFadeOut}, {"fade out time", c.m_spinFadeOut},
        {"unpitched", c.m_btnUnpitched}, {"root key", c.m_spinRootKey}, {"loop", c.m_btnLoopEnable},
        {"phase minus", c.m_btnLoopTuneMinus}, {"phase plus", c.m_btnLoopTunePlus}, {"x-fade", c.m_spinLoopXFade},
        {"tune", c.m_spinDetune}, {"level", c.m_spinGain}, {"select zone", c.m_btnZoneSelect},
        {"select all", c.m_btnZoneSelectAll}, {"remove sample", c.m_btnRemoveZone}, {"new", c.m_btnNew},
        {"open", c.m_btnOpen}, {"open menu", c.m_dropOpen}, {"save", c.m_btnSave}, {"save menu", c.m_dropSave},
        {"import", c.m_btnImport}, {"import menu", c.m_dropImport}, {"tools", c.m_btnTools},
        {"tools menu", c.m_dropTools}, {"copy", c.m_btnCopy}, {"paste", c.m_btnPaste}, {"undo", c.m_btnUndo},
        {"redo", c.m_btnRedo}, {"config", c.m_btnConfig}, {"help", c.m_btnHelp}, {"help menu", c.m_dropHelp},
    };
    // The control of the list holding the keyboard focus.
    const auto focused = [&order]() -> std::string {
        const wxWindow* focus = wxWindow::FindFocus();
        for (const auto& [what, control] : order)
            if (focus && (focus == control || control->IsDescendant(const_cast<wxWindow*>(focus))))
                return what;
        return focus ? "outside the list: " + std::string(wxString(focus->GetClassInfo()->GetClassName()).utf8_str())
                     : "nothing";
    };
    // The focused widget marks itself: a ring of the focus colour on its left edge (the name
    // and a value field being typed in: their frame).
    const auto marked = [] {
        auto* widget = dynamic_cast<Widgets::CWidgetBase*>(wxWindow::FindFocus());
        if (!widget)
            return false;
        const Widgets::SWidgetColours& normal = widget->GetColourSets()[Widgets::kNormal];
        auto* segment = dynamic_cast<Widgets::CButtonSegment2*>(widget);
        const wxColour ring = dynamic_cast<Widgets::CTextCtrl*>(widget) ? normal.m_symbol
                              : segment && segment->IsTyping()
                                  ? Widgets::CWidgetBase::Legible(normal.m_symbol, normal.m_background, 4.5)
                                  : Widgets::CWidgetBase::Legible(normal.m_symbol, normal.m_background, 3.0);
        const wxBitmap& drawn = widget->PaintToCache();
        return VaskTest::ColourNear(VaskTest::PixelAt(drawn, 1, drawn.GetHeight() / 2), ring, 12);
    };
    ASSERT_NO_FATAL_FAILURE(ClickField(c.m_editName));
    for (size_t i = 1; i <= order.size(); ++i) {
        Press(WXK_TAB);
        const char* wanted = order[i % order.size()].first;
        EXPECT_EQ(wanted, focused()) << "Tab " << i;
        EXPECT_TRUE(marked()) << wanted;
        if (std::string(wanted) == "x-fade") {
            VaskTest::ParkPointer();
            VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_frame), "simple-tab-focus-x-fade");
        }
    }
    for (size_t i = 1; i <= order.size(); ++i) {
        Press(WXK_TAB, wxMOD_SHIFT);
        EXPECT_EQ(order[(order.size() - i) % order.size()].first, focused()) << "Shift+Tab " << i;
    }
    EXPECT_EQ(3, Project().GetZoneCount());
}

// A drag of the tune value, moves sent through the field's own mouse handler. Under load the
// toolkit hands the program several moves, even the release, before the queued change events
// of the first ones are handled: however the queue runs, the drag is one undo step that puts
// the value back.
TEST_F(ValueFieldKeys, TuneDragIsOneUndoStepHoweverTheQueueIsProcessed)
{
    const struct {
        const char* what;
        std::vector<int> queueAfter;  // the moves after which the queue is processed
    } cases[] = {
        {"one at a time", {1, 2, 3, 4}},
        {"two moves, then the queue", {2, 4}},
        {"three moves, then the queue", {3}},
        {"all moves and the release, then the queue", {}},
    };
    Project::CUndoManager* undo = Project::CUndoManager::Get();
    ASSERT_NE(nullptr, undo);
    const wxPoint at(30, 12);
    const int stepPixels = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const double before = Detune();
        const int stepsBefore = undo->GetUndoCount();
        VaskTest::SendMouse(Tune(), wxEVT_LEFT_DOWN, at);
        for (int move = 1; move <= 4; ++move) {
            VaskTest::SendMouse(Tune(), wxEVT_MOTION, at - wxPoint(0, stepPixels * move), true);
            if (std::find(c.queueAfter.begin(), c.queueAfter.end(), move) != c.queueAfter.end())
                wxTheApp->ProcessPendingEvents();
        }
        VaskTest::SendMouse(Tune(), wxEVT_LEFT_UP, at - wxPoint(0, stepPixels * 4));
        Settle();
        EXPECT_EQ(before + 4, Detune());
        EXPECT_EQ(stepsBefore + 1, undo->GetUndoCount()) << "one step for the whole drag";
        undo->Undo();
        Settle();
        EXPECT_EQ(before, Detune());
    }
}

// The controls Tab reaches answer the keys of their kind, as GTK's own do: Space (or Alt+Down)
// opens the category's list at the category shown, where Down and Return choose the next one;
// Space flips DYNAMICS; Space and Return press the help button. The focus and its ring stay on
// the control. A control focused by a click leaves Space to the page, which plays.
TEST_F(ValueFieldKeys, SpaceAndReturnReachTheControlTabFocused)
{
    const TabSimple::SPageControls& c = m_page->Controls();
    const auto category = [] {
        return std::pair{Project().GetInstrumentParamValue(Project::kInstCategoryCategory).AsInt(),
                         Project().GetInstrumentParamValue(Project::kInstCategorySubCategory).AsInt()};
    };
    const auto ringed = [] {
        auto* widget = dynamic_cast<Widgets::CWidgetBase*>(wxWindow::FindFocus());
        return widget && widget->HasKeyboardFocus();
    };
    ASSERT_NO_FATAL_FAILURE(ClickField(c.m_editName));
    Press(WXK_TAB);
    ASSERT_EQ(c.m_comboCategory, wxWindow::FindFocus());

    // The list runs its own loop: its keys are pressed from inside, once it shows.
    const int row = c.m_comboCategory->GetSelection();
    const auto before = category();
    bool shown = false;
    c.m_comboCategory->Bind(wxEVT_MENU_OPEN, [&shown, &c](wxMenuEvent& event) {
        event.Skip();
        shown = true;
        c.m_comboCategory->CallAfter([] {
            wxUIActionSimulator sim;
            sim.Char(WXK_DOWN);
            sim.Char(WXK_RETURN);
        });
    });
    Press(WXK_SPACE);
    ASSERT_TRUE(VaskTest::YieldUntil([&c, row] { return c.m_comboCategory->GetSelection() != row; }));
    Settle();
    EXPECT_TRUE(shown);
    EXPECT_EQ(row + 1, c.m_comboCategory->GetSelection()) << "Down went on from the category shown";
    EXPECT_NE(before, category()) << "the project took the next category";
    EXPECT_EQ(c.m_comboCategory, wxWindow::FindFocus());
    EXPECT_TRUE(ringed());

    Press(WXK_TAB);
    ASSERT_EQ(c.m_chkDynamics, wxWindow::FindFocus());
    const bool dynamics = c.m_chkDynamics->GetValue();
    Press(WXK_SPACE);
    EXPECT_NE(dynamics, c.m_chkDynamics->GetValue());
    EXPECT_EQ(!dynamics, Project().GetInstrumentParamValue(Project::kInstCategoryDynamicsEnable).AsInt() != 0);
    EXPECT_EQ(c.m_chkDynamics, wxWindow::FindFocus());

    // Back over the category, the name and the help menu's arrow to the help button.
    for (int press = 0; press < 4; ++press)
        Press(WXK_TAB, wxMOD_SHIFT);
    Widgets::CButtonBitmap* help = c.m_btnHelp->GetIcon();
    ASSERT_EQ(help, wxWindow::FindFocus());
    const bool tips = Kivo::GetGuiHost().GetToolTipEnable();
    Press(WXK_SPACE);
    EXPECT_NE(tips, Kivo::GetGuiHost().GetToolTipEnable()) << "Space presses the help button";
    EXPECT_EQ(help, wxWindow::FindFocus());
    Press(WXK_RETURN);
    EXPECT_EQ(tips, Kivo::GetGuiHost().GetToolTipEnable()) << "and so does Return";
    EXPECT_EQ(help, wxWindow::FindFocus());
    EXPECT_TRUE(ringed());
    VaskTest::ParkPointer();
    m_frame->Refresh();
    m_frame->Update();
    VaskTest::WriteScreenshot(VaskTest::RenderWindow(m_frame), "simple-keys-help-button");

    // A click on FADE IN flips it; Space then plays instead of flipping it back.
    const bool fade = c.m_btnFadeIn->GetValue();
    ASSERT_TRUE(VaskTest::SimulateClick(c.m_btnFadeIn));
    Settle();
    ASSERT_NE(fade, c.m_btnFadeIn->GetValue());
    ASSERT_FALSE(m_frame->GetView()->GetAudioHandler()->IsPlaying());
    Press(WXK_SPACE);
    EXPECT_NE(fade, c.m_btnFadeIn->GetValue());
    EXPECT_TRUE(m_frame->GetView()->GetAudioHandler()->IsPlaying());
}

}  // namespace
