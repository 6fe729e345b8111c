// The one-page editor in a frame of its own over a current project: what creation binds and
// hides, the enabling rule applied to the windows, the images by scale, the category list,
// the per-stroke edits, and the wave-view base's notifications and placeholders.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/xrc/xmlres.h>

#include "kivo/widget/ui/StaticText.h"
#include "project/ParamIds.h"
#include "project/Stroke.h"
#include "project/System.h"
#include "project/StrokeWarnings.h"
#include "project/EmbeddedPreset.h"
#include "project/SyncScope.h"
#include "project/EditModes.h"
#include "project/Project.h"
#include "project/Zone.h"
#include "src/panel/graph/AxisPanels.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "keyboard/KeyboardPanelBase.h"
#include "src/panel/strips/TopPanel.h"
#include "src/tab/SimpleCommands.h"
#include "src/tab/simple/RecordHandler.h"
#include "src/panel/logic/StripGeometry.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/src/tab/simple/TabSimpleProbe.h"
#include "src/tab/simple/logic/ChangeRules.h"
#include "src/tab/simple/logic/MarkerEdit.h"
#include "src/tab/simple/logic/Markers.h"
#include "src/tab/simple/logic/SizeClass.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/tab/logic/AppStateChanger.h"
#include "src/tab/logic/ImportRun.h"
#include "kivo/app/ui/DlgMsg.h"
#include "tests/support/TestSupport.h"
#include "tests/src/tab/PageFakes.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/FreshSlot.h"
#include "tests/support/FakePopupMenu.h"
#include "tests/support/ScriptedPrompt.h"
#include "audio/PitchCache.h"
#include "tests/support/StrictPlaceholders.h"
#include "widgets/BitmapButtons.h"
#include "widgets/Button.h"
#include "widgets/ButtonPanels.h"
#include "widgets/CheckBox.h"
#include "widgets/ImageResource.h"
#include "widgets/Combo.h"
#include "widgets/Slider.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/SpinEvents.h"
#include "widgets/TextCtrl.h"
#include "widgets/Theme.h"
#include "widgets/Toggles.h"

namespace {

// No system value or pitch estimate of one test reaches the next (this binary's pages share them).
[[maybe_unused]] const bool kFreshSystem = VaskTest::FreshSlotEachTest<Project::CSystem>();
// The constant's value is not used: its initializer runs the call before main, and that call is
// the whole point. The attribute keeps the unread variable from raising a warning.
[[maybe_unused]] const bool kFreshPitchCache = VaskTest::FreshSlotEachTest<NAudio::CPitchCache>();

using PageTest::CPageHarness;
using Widgets::CTheme;

// Each test gets its own harness with a new page, built in SetUp at scale 1.0. A test that needs
// another scale or a fresh project calls Make again, and any page reference taken before that call
// is then dead.
class SimplePage : public ::testing::Test {
protected:
    // The cast is unchecked and holds because Make hands the harness a CTabSimple. A test that
    // builds its harness with no page has to keep its own pointer and stay away from this method.
    CTabSimple& Page() { return *static_cast<CTabSimple*>(h->Page()); }
    // The scale goes to the harness at construction, so the page is created under it. After a
    // failed assertion in SetUp gtest skips the test body; in a later call from a body it ends
    // just this function.
    void Make(double scale = 1.0)
    {
        // The old harness goes first. The assignment below would otherwise build the second page
        // while the first is still alive, and the two would share the process-wide state for a
        // moment.
        h.reset();
        h = std::make_unique<CPageHarness>(new CTabSimple, scale);
        ASSERT_TRUE(h->Page());
    }
    void SetUp() override { Make(); }

    // The program's theme: the fonts the page sets come from it.
    Widgets::CTheme m_theme;
    // Declared after the theme on purpose: members are destroyed in reverse order, so the page
    // goes while the theme whose fonts and colours it uses still exists.
    std::unique_ptr<CPageHarness> h;
};

// Every control of the enabling rule's editing group, by what it is.
std::vector<std::pair<const char*, wxWindow*>> EditingGroup(CTabSimple& p)
{
    // The transfer, play and manager buttons and the name editor are left out because they follow
    // conditions of their own. The pointers are read at the time of the call, so the list must be
    // taken again after Make.
    return {{"fade-out spin", p.Controls().m_spinFadeOut},      {"detune spin", p.Controls().m_spinDetune},
            {"gain spin", p.Controls().m_spinGain},             {"fade-in", p.Controls().m_btnFadeIn},
            {"fade-out", p.Controls().m_btnFadeOut},            {"unpitched", p.Controls().m_btnUnpitched},
            {"category", p.Controls().m_comboCategory},         {"audio file", p.Controls().m_comboWavFile},
            {"show file", p.Controls().m_btnShowFile},          {"reanalyse", p.Controls().m_btnReanalyze},
            {"dynamics", p.Controls().m_chkDynamics},           {"loop", p.Controls().m_btnLoopEnable},
            {"x-fade segments", p.Controls().m_segLoopXFade},   {"snap", p.Controls().m_chkLoopQuantize},
            {"envelope", p.Controls().m_chkLoopOutline},        {"zoom all", p.Controls().m_btnZoomAll},
            {"zoom sample", p.Controls().m_btnZoomSample},      {"zoom start", p.Controls().m_btnZoomStart},
            {"zoom loop", p.Controls().m_btnZoomLoop},          {"select", p.Controls().m_btnZoneSelect},
            {"select all", p.Controls().m_btnZoneSelectAll},    {"remove", p.Controls().m_btnRemoveZone},
            {"phase -", p.Controls().m_btnLoopTuneMinus},       {"phase +", p.Controls().m_btnLoopTunePlus},
            {"transpose -", p.Controls().m_btnTransposeDec},    {"transpose +", p.Controls().m_btnTransposeInc},
            {"x-fade spin", p.Controls().m_spinLoopXFade},      {"root key spin", p.Controls().m_spinRootKey}};
}

// The spin controls and the segment buttons keep their panel enabled and switch their parts.
bool IsOn(wxWindow* control)
{
    // The middle part, which shows the value, answers for the whole spin. Asking the panel itself
    // would report it as enabled even when its parts are off.
    if (auto* spin = dynamic_cast<Widgets::CSpinCtrlCustom*>(control))
        return spin->GetMiddle()->IsEnabled();
    // The first segment stands for all three; a state in which the segments differ would not be
    // noticed here.
    if (auto* segments = dynamic_cast<Widgets::CButtonSegment3*>(control))
        return segments->GetSegment(0)->IsEnabled();
    // A toolbar button carries its state in its own active flag, so that is read in place of the
    // window's enabled state. Any control that matches none of the three casts falls through to
    // the plain window state.
    if (auto* tool = dynamic_cast<Widgets::CButtonToolbar*>(control))
        return tool->GetFlags().m_active;
    return control->IsEnabled();
}

// The captions that change colour with the editing group: theme colour 51 while editing is off and
// 52 while it is on. They are recoloured, not disabled, so the tests compare colours.
std::vector<Kivo::Widget::CStaticText*> Labels(CTabSimple& p)
{
    return {p.Controls().m_txtLoopAdjust, p.Controls().m_txtLoopXFade,  p.Controls().m_txtLevel,   p.Controls().m_txtTune,       p.Controls().m_txtFade,          p.Controls().m_txtFadeOut,
            p.Controls().m_txtUnpitched,  p.Controls().m_txtLoopEnable, p.Controls().m_txtRootKey, p.Controls().m_txtSelectZone, p.Controls().m_txtSelectZoneAll, p.Controls().m_txtRemoveZone};
}

// These four are also in the editing group, but they carry a value as well as an enabled state.
// Switching editing off clears that value, which is why they are listed apart.
std::vector<Widgets::CButtonToggle*> Toggles(CTabSimple& p)
{
    return {p.Controls().m_btnLoopEnable, p.Controls().m_btnUnpitched, p.Controls().m_btnFadeIn, p.Controls().m_btnFadeOut};
}

}  // namespace

// Looks at the page as creation and the frame's first layout leave it, with no stroke added and no
// instrument ready. It is the baseline from which the other tests depart.
TEST_F(SimplePage, CreationHidesTheLayoutsSpareControlsAndDisablesEditing)
{
    CTabSimple& p = Page();
    // The keyboard gets option 0 from the page (the keyboard's own default is 1).
    ASSERT_TRUE(p.Controls().m_topPanel && p.Controls().m_topPanel->GetKeyboard());
    EXPECT_FALSE(p.Controls().m_topPanel->GetKeyboard()->GetGeometry().GetStyleFlag());
    const std::pair<const char*, wxWindow*> hidden[] = {
        {"cancel", p.Controls().m_btnCancel},          {"keyboard play", p.Controls().m_btnKbdPlay},
        {"volume", p.Controls().m_sliderVolume},       {"x-fade segments", p.Controls().m_segLoopXFade},
        {"current file", p.GetCurrentFileText()}, {"folder", p.Controls().m_txtFolder},
        {"file", p.Controls().m_txtFile},              {"status ok", p.Controls().m_bmpStatusOk},
        {"status warn", p.Controls().m_bmpStatusWarn}, {"status changes", p.Controls().m_bmpStatusChanges},
        {"status info", p.Controls().m_bmpStatusInfo}, {"second graph", p.GetGraph2()},
        {"time axis", p.GetXAxisManager()}, {"amplitude axis", p.GetYAxisManager()},
    };
    // The null check is fatal because the next line dereferences the window. The name is printed,
    // since a bare pointer would not tell which row failed.
    for (const auto& [what, window] : hidden) {
        ASSERT_NE(window, nullptr) << what;
        EXPECT_FALSE(window->IsShown()) << what;
    }
    // The casts give the braced list one element type; with pointers to different classes the loop
    // could not deduce what it runs over.
    for (wxWindow* shown : {static_cast<wxWindow*>(p.GetGraph()), static_cast<wxWindow*>(p.Controls().m_bmpDummy),
                            static_cast<wxWindow*>(p.Controls().m_bmpNotConnected), static_cast<wxWindow*>(p.Controls().m_topPanel)})
        EXPECT_TRUE(shown->IsShown());

    // The name editor is the exception in this state: it takes input although the editing group,
    // play, manager and transfer are all off.
    EXPECT_FALSE(Probe(p).AreControlsEnabled());
    EXPECT_TRUE(p.Controls().m_editName->IsEnabled());
    EXPECT_FALSE(p.Controls().m_btnPlay->IsEnabled());
    EXPECT_FALSE(p.Controls().m_btnManage->IsEnabled());
    EXPECT_FALSE(p.Controls().m_btnTransfer->IsEnabled());
    for (const auto& [what, control] : EditingGroup(p)) {
        ASSERT_NE(control, nullptr) << what;
        EXPECT_FALSE(IsOn(control)) << what;
    }
    for (Kivo::Widget::CStaticText* label : Labels(p))
        EXPECT_EQ(label->GetForegroundColour(), CTheme::GetColour(51)) << label->GetLabel();

    // What binding set on the controls that stay.
    EXPECT_EQ(p.Controls().m_btnTransfer->GetLabel(), "SAVE");
    EXPECT_EQ(p.Controls().m_btnManage->GetLabel(), "MANAGER...");
    // The caption depends on the size class, and that depends on the width the frame got. The
    // expected text is therefore asked of the same rule instead of being written out.
    EXPECT_EQ(p.Controls().m_chkMonitor->GetLabel(), TabSimple::MonitorLabel(p.GetSizeClass()));
    EXPECT_TRUE(p.Controls().m_btnRecord->IsEnabled());
    EXPECT_EQ(p.Controls().m_btnZoomAll->GetLabel(), "AUDIO FILE");
    EXPECT_EQ(p.Controls().m_btnZoomLoop->GetLabel(), "LOOP");
    EXPECT_EQ(p.Controls().m_btnLoopTunePlus->GetSymbol(), 2);
    EXPECT_EQ(p.Controls().m_btnTransposeDec->GetSymbol(), 3);
    EXPECT_NE(p.GetGraphHandler(), nullptr);
    EXPECT_NE(Probe(p).GetRecordHandler(), nullptr);
    EXPECT_EQ(p.GetGraph()->GetGraphIndex(), 0);
    EXPECT_EQ(p.GetGraph2()->GetGraphIndex(), 1);
    // The frame's first layout sized the bound page: its width chose the class.
    EXPECT_EQ(p.GetSizeClass(), TabSimple::SizeClassForWidth(p.GetSize().x, 1.0));
    // The layout's own images resolve (their names hold blanks and "@").
    const std::pair<const char*, wxSize> images[] = {{"ID_BITMAP_LOGO_2X", wxSize(684, 64)},
                                                     {"ID_BITMAP_NEW_2X", wxSize(50, 50)},
                                                     {"ID_BITMAP_TOOL_HELP_ENABLE", wxSize(25, 25)}};
    for (const auto& [name, size] : images) {
        // The cast gives null both when no window has this id and when the window is not a static
        // bitmap, so the one assertion below covers both cases.
        auto* bitmap = dynamic_cast<wxStaticBitmap*>(p.FindWindow(wxXmlResource::GetXRCID(name)));
        ASSERT_NE(bitmap, nullptr) << name;
        EXPECT_EQ(bitmap->GetBitmap().GetSize(), size) << name;
    }
    // Creation hides this button, yet its image has to be loaded all the same.
    auto* kbdPlay = p.Controls().m_btnKbdPlay;
    EXPECT_TRUE(kbdPlay->GetBitmap().IsOk());
    // The harness made the page the active one: the hover poll runs.
    EXPECT_TRUE(Probe(p).GetHoverTimer()->IsRunning());
}

// EnableControls remembers its last flag and applies the editing group only when the flag changes.
// The test marks single controls by hand before a call, so that it can tell an applied group from
// a skipped one.
TEST_F(SimplePage, EnablingRuleOnTheWindows)
{
    CTabSimple& p = Page();
    // The same flag again touches only the name editor, play and manager.
    p.Controls().m_btnZoomAll->Enable(true);
    // The flag passed next is the one already in force. The hand-enabled zoom button therefore has
    // to stay on, while the manager button is still worked out anew and comes on because the
    // instrument is now ready.
    Probe(p).SetInstrumentReady(true);
    Probe(p).EnableControls(false);
    EXPECT_TRUE(p.Controls().m_btnZoomAll->IsEnabled()) << "the editing group was applied again";
    EXPECT_TRUE(p.Controls().m_btnManage->IsEnabled());
    // Takes the marker back, so that finding this button enabled later proves that the group was
    // really applied.
    p.Controls().m_btnZoomAll->Enable(false);

    // Enabling without a valid focus: all of the group but the transfer button.
    ASSERT_FALSE(h->Project().IsFocusValid());
    // All four are set on first: had they been off, the check that enabling leaves them alone
    // would also pass if enabling cleared them.
    for (Widgets::CButtonToggle* toggle : Toggles(p))
        toggle->SetValue(true);
    Probe(p).EnableControls(true);
    for (const auto& [what, control] : EditingGroup(p))
        EXPECT_TRUE(IsOn(control)) << what;
    // The transfer button needs a valid focus in addition to the flag, and the project has no
    // stroke yet. Play has no such condition and is on.
    EXPECT_FALSE(p.Controls().m_btnTransfer->IsEnabled());
    EXPECT_TRUE(p.Controls().m_btnPlay->IsEnabled());
    for (Kivo::Widget::CStaticText* label : Labels(p))
        EXPECT_EQ(label->GetForegroundColour(), CTheme::GetColour(52));
    for (Widgets::CButtonToggle* toggle : Toggles(p))
        EXPECT_TRUE(toggle->GetValue()) << "enabling leaves the toggles";

    // Disabling switches the four toggles off; enabling does not bring them back.
    Probe(p).EnableControls(false);
    for (Widgets::CButtonToggle* toggle : Toggles(p))
        EXPECT_FALSE(toggle->GetValue());
    // Adding a stroke also focuses it, which gives the project the valid focus that the transfer
    // button waits for.
    ASSERT_GE(h->AddStroke("a", 60), 0);
    ASSERT_TRUE(h->Project().IsFocusValid());
    // The change handling showed the new stroke's values: switch them off again.
    Probe(p).EnableControls(false);
    // The call before has set the flag to false, so this one counts as a change. Had the flag been
    // true already, the group would be skipped and the transfer button would not be looked at
    // again.
    Probe(p).EnableControls(true);
    EXPECT_TRUE(p.Controls().m_btnTransfer->IsEnabled()) << "a valid focus enables the transfer button";
    for (Widgets::CButtonToggle* toggle : Toggles(p))
        EXPECT_FALSE(toggle->GetValue());

    // The toolbar follows its own flag.
    Probe(p).EnableToolbar(false);
    for (wxWindow* tool : {static_cast<wxWindow*>(p.Controls().m_btnNew), static_cast<wxWindow*>(p.Controls().m_btnPaste),
                           static_cast<wxWindow*>(p.Controls().m_dropHelp)})
        EXPECT_FALSE(IsOn(tool));
    Probe(p).EnableToolbar(true);
    EXPECT_TRUE(IsOn(p.Controls().m_btnUndo));
}

TEST_F(SimplePage, SectionColoursCategoriesAndSpins)
{
    CTabSimple& p = Page();
    // Five section panels come first, then controls that sit on them. A control must have the same
    // ground as its section, or it would show as a box of another colour: the gain spin and the
    // transpose button both take 6 from the zone panel.
    const std::pair<wxWindow*, int> sections[] = {{p.Controls().m_pnlToolbar, 3}, {p.Controls().m_pnlInstr, 4}, {p.Controls().m_pnlGraph, 5},
                                                  {p.Controls().m_pnlZone, 6},    {p.Controls().m_pnlKbd, 7},   {p.Controls().m_btnNew, 3},
                                                  {p.Controls().m_editName, 4},   {p.Controls().m_btnPlay, 5},  {p.Controls().m_spinGain, 6},
                                                  {p.Controls().m_topPanel, 7},   {p.Controls().m_btnTransposeInc, 6}};
    for (const auto& [window, colour] : sections)
        EXPECT_EQ(window->GetBackgroundColour(), CTheme::GetColour(colour)) << window->GetName();
    // The two ends and one step beyond each. Sections 0 to 4 map to theme colours 3 to 7, the
    // section plus three, and a section outside that range gives colour 0.
    for (const auto& [section, colour] : std::vector<std::pair<int, int>>{{0, 3}, {4, 7}, {5, 0}, {-1, 0}})
        EXPECT_EQ(CTabSimpleProbe::SectionColour(section), colour) << section;

    // Without "Undefined", in case-sensitive order, each with its place in the list.
    const CCategoryList* categories = Probe(p).GetCategories();
    ASSERT_NE(categories, nullptr);
    const wxArrayString& shown = p.Controls().m_comboCategory->GetStrings();
    ASSERT_EQ(shown.size(), categories->m_entries.size());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.Index("Undefined"), wxNOT_FOUND);
    // wxString's compare is case-sensitive, so capitals sort before small letters: "User" comes
    // before "a".
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const wxString& a, const wxString& b) { return a.compare(b) < 0; }));
    // Fatal because the selection is used as an index next: wxNOT_FOUND is -1 and would turn into
    // a huge unsigned value.
    ASSERT_NE(p.Controls().m_comboCategory->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(shown[size_t(p.Controls().m_comboCategory->GetSelection())], "User");
    EXPECT_TRUE(categories->m_names.empty());

    wxArrayString names;
    for (const char* name : {"b", "Undefined", "B", "a", "User"})
        names.push_back(name);
    // The index is the place in the given order after "Undefined" is dropped, not the place in the
    // sorted list. Here b is 0, B is 1, a is 2 and User is 3; sorting then gives B, User, a, b
    // with the indices 1, 3, 2, 0.
    const CCategoryList list(names);
    std::vector<std::pair<wxString, int>> entries;
    for (const auto& entry : list.m_entries)
        entries.emplace_back(entry.name, entry.index);
    EXPECT_EQ(entries, (std::vector<std::pair<wxString, int>>{{"B", 1}, {"User", 3}, {"a", 2}, {"b", 0}}));

    // The limits each spin is bound with. Later tests lean on them: the root key stops at 108, so
    // a detected pitch above that cannot become a key.
    const struct {
        Widgets::CSpinCtrlCustom* spin;
        int unit;
        double min, max, step;
        bool reset;
    } spins[] = {
        {p.Controls().m_spinFadeOut, Widgets::CSpinCustomValue::kMilliseconds, 0, 40000, 5, true},
        {p.Controls().m_spinRootKey, Widgets::CSpinCustomValue::kNote, 17, 108, 1, false},
        {p.Controls().m_spinLoopXFade, Widgets::CSpinCustomValue::kPercent, 0, 100, 5, false},
        {p.Controls().m_spinDetune, Widgets::CSpinCustomValue::kCents, -50, 50, 1, true},
        {p.Controls().m_spinGain, Widgets::CSpinCustomValue::kDecibels, -9, 9, 0.5, true},
    };
    for (const auto& s : spins) {
        const Widgets::CSpinCustomValue& model = s.spin->GetModel();
        SCOPED_TRACE(s.spin->GetName());
        EXPECT_EQ(model.m_unitKind, s.unit);
        EXPECT_DOUBLE_EQ(model.m_min, s.min);
        EXPECT_DOUBLE_EQ(model.m_max, s.max);
        EXPECT_DOUBLE_EQ(model.m_step, s.step);
        EXPECT_EQ(model.m_resetAllowed, s.reset);
        EXPECT_EQ(model.m_markMode, 0);
    }
    // A spin without a value shows dashes instead of a number, so a selection with nothing to show
    // is not mistaken for 0 dB.
    p.Controls().m_spinGain->SetNoValue();
    EXPECT_EQ(p.Controls().m_spinGain->FormatValue(), "-----");

    // The root key's menu offers "Reanalyze"; "Clear Warning" waits for a warning.
    WidgetsTest::CFakePopupMenu menu;
    // With no stroke the enabling rule leaves this spin off, so it is switched on by hand before
    // the right-click. The fake menu already exists at this point and records what would have
    // popped up.
    p.Controls().m_spinRootKey->Enable(true);
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    // The click goes to the middle part, not to the spin's panel, because that is the window a
    // user would hit. The event names the same window as its source.
    right.SetEventObject(p.Controls().m_spinRootKey->GetMiddle());
    p.Controls().m_spinRootKey->GetMiddle()->GetEventHandler()->ProcessEvent(right);
    ASSERT_EQ(menu.m_shows, 1);
    std::vector<wxString> texts;
    for (const auto& entry : menu.m_entries)
        texts.push_back(entry.m_text);
    EXPECT_EQ(texts, std::vector<wxString>{"Reanalyze"});
}

// The monitor box takes its first state from the host's record trigger during creation. That is
// why the page is created by hand here and not by the fixture.
TEST_F(SimplePage, MonitorFollowsTheRecordTrigger)
{
    for (int trig : {0, 1}) {
        h.reset();
        // No page is given, so the host can be set up before any page reads it. The fixture's
        // Page() must not be used with this harness.
        h = std::make_unique<CPageHarness>(nullptr);
        // Has to come before Create below: creation is where the trigger is read, and setting it
        // afterwards would leave the box as it was.
        h->Host().m_recordTrig = trig;
        // The frame passed to Create becomes the parent and destroys the page with itself, so the
        // test does not delete it.
        auto* page = new CTabSimple;
        page->Create(h->Frame(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
        EXPECT_EQ(page->Controls().m_chkMonitor->GetValue(), trig == 1) << trig;
    }
}

TEST_F(SimplePage, ImagesByScale)
{
    auto has = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        // Images are chosen while the page is created, so each scale needs a new page; changing
        // the host's scale on a living page would not show what creation loads.
        Make(scale);
        CTabSimple& p = Page();
        const std::vector<std::string>& loaded = p.GetLoadedImages();
        const bool hiRes = scale > 1.0;
        for (const char* name : {"PNG_BTN_NEW_OFF", "PNG_BTN_PASTE_ON", "PNG_ARROW_DOWN_ON", "PNG_BTN_SHOW_OFF",
                                 "PNG_STATUS_CAUTION_ON_SMALL", "PNG_VASK_LOGO", "PNG_STATUS_OK_ON",
                                 "PNG_STATUS_CHANGES", "PNG_STATUS_CAUTION_OFF", "PNG_BTN_CONNECTION_OFF"}) {
            // Exactly one of the two names may be loaded: the plain one at scale 1.0, the "_2X"
            // twin at 1.5. Checking both catches a page that loads the two together.
            const std::string twin = std::string(name) + "_2X";
            EXPECT_EQ(has(loaded, name), !hiRes) << name;
            EXPECT_EQ(has(loaded, twin), hiRes) << twin;
        }
        // The keyboard button is the exception among these images: it uses the plain name at both
        // scales.
        EXPECT_TRUE(has(loaded, "PNG_BTN_KEYBOARD_ON"));
        EXPECT_TRUE(has(loaded, "PNG_BTN_KEYBOARD_OFF"));
        EXPECT_FALSE(has(loaded, "PNG_BTN_KEYBOARD_ON_2X"));
        // Every image named is drawn and decodes.
        for (const std::string& name : loaded)
            EXPECT_TRUE(Widgets::LoadImageResource(name).IsOk()) << name;
        // The layout has no twin of the dummy status bitmap: it stays.
        EXPECT_EQ(p.Controls().m_bmpDummy->GetId(), wxXmlResource::GetXRCID("ID_BITMAP_DUMMY"));
        EXPECT_TRUE(p.Controls().m_bmpDummy->IsShown());
        // It only holds the place: not a pixel of it may cover the status row.
        const wxImage dummy = p.Controls().m_bmpDummy->GetBitmap().ConvertToImage();
        ASSERT_TRUE(dummy.IsOk());
        // Must be checked before the loop, which reads the alpha of each pixel. The loop then
        // counts the pixels that are not fully transparent, and the count has to be zero.
        ASSERT_TRUE(dummy.HasAlpha()) << "an image without alpha draws an opaque box";
        int covered = 0;
        for (int y = 0; y < dummy.GetHeight(); ++y)
            for (int x = 0; x < dummy.GetWidth(); ++x)
                covered += dummy.GetAlpha(x, y) != 0 ? 1 : 0;
        EXPECT_EQ(0, covered);
        // The strokes are there for the picture: without them the screenshot would show the empty,
        // disabled page.
        ASSERT_GE(h->AddStroke("low", 48, 262.0), 0);
        ASSERT_GE(h->AddStroke("high", 60, 392.0), 0);
        h->Frame()->SetSize(wxSize(1500, 950));
        h->Frame()->Layout();
        // Until the screen shows the toolbar's colour at the new right end.
        EXPECT_TRUE(VaskTest::YieldUntil([&] {
            // The repaint is requested on each round of the wait. A window system may paint late
            // or in parts, so one request followed by one look could catch the old picture.
            h->Frame()->Refresh();
            const wxBitmap shown = VaskTest::RenderWindow(h->Frame());
            return shown.GetWidth() >= 1400 &&
                   VaskTest::ColourNear(VaskTest::PixelAt(shown, 1400, 5), CTheme::GetColour(3), 8);
        }));
        h->Screenshot(hiRes ? "simple-page-1.5x" : "simple-page");
    }
}

// A lookup that finds nothing suitable still returns a real window of the class asked for, hidden
// and parented to the page. The page's code can then write to its controls without a null check.
TEST_F(SimplePage, MissingControlsGetHiddenPlaceholdersOfTheirClass)
{
    const VaskTest::CAllowPlaceholders quiet;
    CTabSimple& p = Page();
    // Counted before the lookups, so that the two placeholders show up as exactly two new
    // children. A lookup that returned an existing control would leave the count short.
    const size_t before = p.GetChildren().size();
    // The last argument is the section, which chooses the ground: section 3 gives theme colour 6.
    Kivo::Widget::CStaticText* text = Probe(p).FindStaticText("ID_NOT_IN_THE_LAYOUT", 3);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->IsShown());
    EXPECT_EQ(text->GetParent(), &p);
    EXPECT_EQ(text->GetBackgroundColour(), CTheme::GetColour(6));
    text->SetLabel("written");  // a native window: safe to write
    Widgets::CButtonZoom* zoom = Probe(p).FindZoomButton("ID_NO_ZOOM", "X", 3);
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(zoom->IsShown());
    EXPECT_EQ(zoom->GetMode(), 3);
    EXPECT_EQ(p.GetChildren().size(), before + 2);
    // A layout control of another class is passed over for a placeholder.
    Widgets::CButtonBitmap* wrong = Probe(p).FindBitmapButton("ID_SPIN_SAMPLE_GAIN", 3, "PNG_BTN_NEW_OFF", "PNG_BTN_NEW_ON");
    ASSERT_NE(wrong, nullptr);
    // The id belongs to the gain spin, which is no bitmap button. The lookup must neither return
    // it under a wrong type nor give up, so a new window comes back and the spin stays as it is.
    EXPECT_NE(static_cast<wxWindow*>(wrong), static_cast<wxWindow*>(p.Controls().m_spinGain));
    EXPECT_FALSE(wrong->IsShown());
}

TEST_F(SimplePage, SizeClassAndCurveStyleOfThePage)
{
    CTabSimple& p = Page();
    // Before a size class is chosen the control gets theme font 2, at the scaled size.
    h->Host().m_scale = 1.5;
    // Three sizes are given, one for each size class, and the result shows that the last one is
    // taken here. Its height is scaled and rounded like its width: 31 x 1.5 = 46.5 gives 47.
    Probe(p).ApplySizeClass(p.Controls().m_btnZoomAll, {wxSize(60, 20), wxSize(75, 25), wxSize(91, 31)}, 2, false);
    // Halves away from zero: 91 x 1.5 = 136.5 gives 137. Only the control's own sizer is laid
    // out again, so the height waits for the page's next layout.
    EXPECT_EQ(p.Controls().m_btnZoomAll->GetMinSize(), wxSize(137, 47));
    EXPECT_EQ(p.Controls().m_btnZoomAll->GetSize().x, 137);
    EXPECT_EQ(p.Controls().m_btnZoomAll->GetFont(), *CTheme::Get()->GetFont(2));
    h->Host().m_scale = 1.0;

    // The curve style is one record for both graphs.
    GraphViewState first;
    GraphViewState second;
    // A value the page does not hand out. If the call for graph 1 left the record alone, 99 would
    // remain and the comparison with the first record would fail.
    second.zoomMode = 99;
    Probe(p).GetCurveStyle(first, 0);
    Probe(p).GetCurveStyle(second, 1);
    EXPECT_EQ(first.zoomMode, 1);
    EXPECT_EQ(first.yScaleMode, 1);
    EXPECT_DOUBLE_EQ(first.anchor.fraction, 0.3);
    EXPECT_EQ(second.zoomMode, first.zoomMode);
    EXPECT_EQ(second.anchor, first.anchor);
    EXPECT_EQ(second.welcomeEnabled, first.welcomeEnabled);
    EXPECT_EQ(second.selectionMode, first.selectionMode);
}

// ---- The wave-view base -------------------------------------------------------------------

TEST_F(SimplePage, NotificationsKeepTheFileTextAndTheGraphInStep)
{
    CTabSimple& p = Page();
    Kivo::Widget::CStaticText* text = p.GetCurrentFileText();
    const int a = h->AddStroke("first", 60);
    ASSERT_GE(a, 0);
    EXPECT_TRUE(text->GetLabel().EndsWith("first.wav")) << text->GetLabel();
    EXPECT_NE(p.GetStroke(), nullptr);
    // A graph may have no scroll bar at all, and then there is nothing to check; the same holds
    // for the bar and the slider in the empty state below.
    EXPECT_TRUE(p.GetGraph()->GetScrollBar() == nullptr || p.GetGraph()->GetScrollBar()->IsShown());

    // No valid focus: the empty state.
    ASSERT_TRUE(h->Edit([&] { h->Project().ClearFocus(); }));
    ASSERT_FALSE(h->Project().IsFocusValid());
    EXPECT_EQ(text->GetLabel(), "No Audio File Opened");
    EXPECT_EQ(p.GetStroke(), nullptr);
    if (wxScrollBar* bar = p.GetGraph()->GetScrollBar()) {
        EXPECT_FALSE(bar->IsShown());
    }
    if (wxSlider* slider = p.GetGraph()->GetYSlider()) {
        EXPECT_FALSE(slider->IsShown());
    }

    // A valid focus again, told without naming the focused stroke: the text stays.
    Project::CSyncInfo info;
    // The list names the instrument and leaves the focus out, although the focus does change on
    // the next line. The page goes by the list, so it must leave the old text standing.
    info.Add(Project::CSyncItem::Instrument(0));
    h->Project().FocusStroke(a, true);
    p.OnSync(h->Project(), info);
    EXPECT_EQ(text->GetLabel(), "No Audio File Opened");
    // Adding the focus item to the same list is the one difference from the call before, so it
    // must be what brings the file's name back.
    info.Add(Project::CSyncItem::Focus(Project::kFocusStrokeID));
    p.OnSync(h->Project(), info);
    EXPECT_TRUE(text->GetLabel().EndsWith("first.wav")) << text->GetLabel();

    // The axis panels: 0 amplitude, 1 time, anything else nothing.
    p.ShowAxisManager(2, true);
    EXPECT_FALSE(p.GetXAxisManager()->IsShown());
    EXPECT_FALSE(p.GetYAxisManager()->IsShown());
    // The panels are switched one by one: showing the amplitude axis leaves the time axis hidden,
    // and showing the time axis afterwards does not depend on the first.
    p.ShowAxisManager(0, true);
    EXPECT_TRUE(p.GetYAxisManager()->IsShown());
    EXPECT_FALSE(p.GetXAxisManager()->IsShown());
    p.ShowAxisManager(1, true);
    EXPECT_TRUE(p.GetXAxisManager()->IsShown());

    // Closing drops the rendering.
    p.OnProjectClose(h->Project());
    EXPECT_EQ(p.GetStroke(), nullptr);
}

namespace {

// A wave page over a hand-made set of children, for the base's placeholders.
class CBarePage : public CWaveViewBase {
public:
    // Each bit of the mask stands for one child that the page creates: 1 and 2 for the graphs, 4
    // and 8 for the axis panels, 16 for the file text. 31 gives the full set.
    explicit CBarePage(unsigned present) : CWaveViewBase(1, "Bare", 1), m_present(present) {}
    // The order matters. The panel must exist before it can be a parent, the children must exist
    // before CreateControls looks for them, and whatever is not there by then gets a placeholder.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override
    {
        CWaveViewBase::Create(parent, id, pos, size, style);
        wxPanel::Create(parent, id);
        auto add = [&](unsigned bit, const char* name, const char* className) {
            if (!(m_present & bit))
                return;
            // The class is looked up by name at run time, as a layout loader would do it. An
            // unknown name gives null, both casts below then fail and no child is made.
            auto* window = dynamic_cast<wxWindow*>(wxCreateDynamicObject(className));
            // Two branches because the classes are created through different signatures: the
            // custom panels take position, size and style, the text takes its label.
            if (auto* panel = dynamic_cast<Widgets::CPnlCustomBase*>(window))
                panel->Create(this, wxXmlResource::GetXRCID(name), wxDefaultPosition, wxDefaultSize, 0);
            else if (auto* text = dynamic_cast<Kivo::Widget::CStaticText*>(window))
                text->Create(this, wxXmlResource::GetXRCID(name), "No file opened");
        };
        add(1, "ID_PANEL_WAVEGRAPH", "CPnlWaveGraph");
        add(2, "ID_PANEL_WAVEGRAPH2", "CPnlWaveGraph");
        add(4, "ID_PANEL_XAXISMANAGER", "CPnlGraphXAxisManager");
        add(8, "ID_PANEL_YAXISMANAGER", "CPnlGraphYAxisManager");
        add(16, "wxID_STATIC_CURRENT_FILE", "CStaticText");
        // Runs after the last child is added. Called earlier, it would replace children that are
        // about to appear.
        CreateControls();
        return true;
    }
    // Hands back a default record for both graphs, since the tests of this page look at its
    // children and not at the curve.
    void GetCurveStyle(GraphViewState& state, int) override { state = GraphViewState(); }

private:
    unsigned m_present;
};

}  // namespace

// Leaves out one child at a time, so that a failure points at a single placeholder, and then takes
// the page through a stroke, a lost focus, an open and a close to show that it still works.
TEST(WaveViewBase, EachMissingChildIsAHiddenPlaceholder)
{
    const Widgets::CTheme theme;
    const VaskTest::CAllowPlaceholders quiet;
    for (unsigned missing : {1u, 2u, 4u, 8u, 16u}) {
        SCOPED_TRACE(missing);
        // Clears one bit of the full set: with 4 missing, 31 & ~4 is 27, and the page has all its
        // children but the time axis.
        auto* page = new CBarePage(31u & ~missing);
        CPageHarness h(page);
        ASSERT_NE(page->GetGraph(), nullptr);
        ASSERT_NE(page->GetGraph2(), nullptr);
        ASSERT_NE(page->GetXAxisManager(), nullptr);
        ASSERT_NE(page->GetYAxisManager(), nullptr);
        ASSERT_NE(page->GetCurrentFileText(), nullptr);
        // Picks the window that had to be replaced in this round. The casts give all arms of the
        // conditional one type.
        const wxWindow* placeholder = missing == 1    ? static_cast<wxWindow*>(page->GetGraph())
                                      : missing == 2  ? static_cast<wxWindow*>(page->GetGraph2())
                                      : missing == 4  ? static_cast<wxWindow*>(page->GetXAxisManager())
                                      : missing == 8  ? static_cast<wxWindow*>(page->GetYAxisManager())
                                                      : static_cast<wxWindow*>(page->GetCurrentFileText());
        EXPECT_FALSE(placeholder->IsShown());
        // The page works on: a focus, its loss, a close.
        ASSERT_GE(h.AddStroke("s", 60), 0);
        // The lost focus writes the empty-state text even when the file text is itself the
        // placeholder, which is why a placeholder has to be a real window.
        ASSERT_TRUE(h.Edit([&] { h.Project().ClearFocus(); }));
        EXPECT_EQ(page->GetCurrentFileText()->GetLabel(), "No Audio File Opened");
        page->ShowAxisManager(0, true);
        page->ShowAxisManager(1, false);
        page->OnProjectOpen(h.Project());
        page->OnProjectClose(h.Project());
        EXPECT_EQ(page->GetStroke(), nullptr);
    }
}

namespace {

// The sizes of the five spin controls (their min sizes: the harness's frame is narrower than
// the widths the tests ask for, so its layout may squeeze them).
std::vector<wxSize> SpinSizes(CTabSimple& p)
{
    // Callers compare the result with five equal sizes, so the order of the spins carries no
    // meaning.
    std::vector<wxSize> sizes;
    for (wxWindow* spin : {static_cast<wxWindow*>(p.Controls().m_spinFadeOut), static_cast<wxWindow*>(p.Controls().m_spinGain),
                           static_cast<wxWindow*>(p.Controls().m_spinDetune), static_cast<wxWindow*>(p.Controls().m_spinLoopXFade),
                           static_cast<wxWindow*>(p.Controls().m_spinRootKey)})
        sizes.push_back(spin->GetMinSize());
    return sizes;
}

}  // namespace

// The class follows from the width: at scale 1.0 class 1 starts at 1250 and class 2 at 1350. The
// apply counter tells whether sizes were set again, which the sizes themselves cannot show when
// they stay equal.
TEST_F(SimplePage, SizeClassesApplyOnlyOnAClassChange)
{
    CTabSimple& p = Page();
    p.UpdateSizeClass(1300);
    ASSERT_EQ(p.GetSizeClass(), 1);
    EXPECT_EQ(SpinSizes(p), std::vector<wxSize>(5, wxSize(105, 27)));
    EXPECT_FALSE(p.Controls().m_logo->IsShown());
    EXPECT_EQ(p.Controls().m_chkMonitor->GetLabel(), "THRESHOLD");

    // Within one class nothing is resized.
    const int resized = p.GetSizeApplyCount();
    p.UpdateSizeClass(1320);
    // 1349 is the last width of class 1, so both calls stay inside the class and the counter must
    // not move.
    p.UpdateSizeClass(1349);
    EXPECT_EQ(p.GetSizeApplyCount(), resized);

    p.UpdateSizeClass(1400);
    EXPECT_EQ(p.GetSizeClass(), 2);
    // One class change sets the sizes of more than forty controls. The bound is kept loose so that
    // a few controls more or less do not break the test.
    EXPECT_GT(p.GetSizeApplyCount(), resized + 40);
    EXPECT_EQ(SpinSizes(p), std::vector<wxSize>(5, wxSize(125, 27)));
    EXPECT_TRUE(p.Controls().m_logo->IsShown());
    EXPECT_EQ(p.Controls().m_comboWavFile->GetMinSize(), wxSize(290, 27));
    EXPECT_EQ(p.Controls().m_txtFile->GetFont(), *CTheme::Get()->GetFont(3));

    p.UpdateSizeClass(1200);
    EXPECT_EQ(p.GetSizeClass(), 0);
    EXPECT_EQ(SpinSizes(p), std::vector<wxSize>(5, wxSize(81, 23)));
    EXPECT_FALSE(p.Controls().m_logo->IsShown());
    EXPECT_EQ(p.Controls().m_chkMonitor->GetLabel(), "THRESH");
    EXPECT_EQ(p.Controls().m_btnZoomAll->GetFont(), *CTheme::Get()->GetFont(0));
    EXPECT_EQ(p.Controls().m_txtFile->GetFont(), *CTheme::Get()->GetFont(2));
    EXPECT_EQ(p.Controls().m_editName->GetFont(), *CTheme::Get()->GetFont(2));
    // A kept height stays the control's own; at the smallest size the instrument size keeps
    // its "Size" prefix, as at the larger ones.
    Kivo::Widget::CStaticText* size = p.Controls().m_txtInstrSize;
    // The label must hold a long text without cutting it. The sample is 88 MB and 800 KB, and its
    // width is measured in the label's own current font, so the check follows the class.
    EXPECT_GE(size->GetMinSize().x, size->GetTextExtent(FormatSize(88u * 1024 * 1024 + 800 * 1024)).x);
    EXPECT_GT(size->GetSize().y, 0);
}

TEST_F(SimplePage, LabelsGrowWithTheirFontOnAClassChange)
{
    // The section labels take their size from their text: after the font grows with the
    // class each one is at least as large as its longest line in the new font.
    CTabSimple& p = Page();
    const std::vector<Kivo::Widget::CStaticText*> labels = {
        p.Controls().m_txtInstrCategory, p.Controls().m_txtDynamics, p.Controls().m_txtInstrName, p.Controls().m_txtRemoveZone};
    // The classes run 0, 2, 1, 0: one jump up, then two steps down. A label that kept the minimum
    // size of a smaller font would fail on the jump.
    for (int width : {1200, 1400, 1300, 1200}) {
        p.UpdateSizeClass(width);
        for (Kivo::Widget::CStaticText* label : labels) {
            ASSERT_NE(label, nullptr);
            int longest = 0;
            int lines = 0;
            // A label can hold several lines, and its width is that of the longest one. The null
            // escape character turns off wxSplit's escaping, so a backslash in a label stays text.
            for (const wxString& line : wxSplit(label->GetLabelText(), '\n', '\0')) {
                longest = std::max(longest, label->GetTextExtent(line).x);
                ++lines;
            }
            const wxSize min = label->GetEffectiveMinSize();  // what the sizers give it
            EXPECT_GE(min.x, longest) << width << " " << label->GetLabelText();
            EXPECT_GE(min.y, lines * label->GetTextExtent(wxS("X")).y) << width << " " << label->GetLabelText();
        }
    }
}

TEST_F(SimplePage, SizeClassThresholdsAndSizesFollowTheScale)
{
    Make(2.0);
    CTabSimple& p = Page();
    // The thresholds grow with the scale: at 2.0 they lie at 2500 and 2700, so 2499 is still class
    // 0.
    p.UpdateSizeClass(2499);
    EXPECT_EQ(p.GetSizeClass(), 0);
    p.UpdateSizeClass(2700);
    ASSERT_EQ(p.GetSizeClass(), 2);
    // The class 2 sizes times two: 290 x 27 becomes 580 x 54, and the spin's 125 x 27 becomes 250
    // x 54.
    EXPECT_EQ(p.Controls().m_comboWavFile->GetMinSize(), wxSize(580, 54));
    EXPECT_EQ(p.Controls().m_spinGain->GetMinSize(), wxSize(250, 54));

    // Destroys the page that p refers to, so the rest of the test works with a new reference.
    Make(1.5);
    CTabSimple& q = Page();
    // Both sides of each threshold at scale 1.5: 1250 x 1.5 = 1875 and 1350 x 1.5 = 2025. The
    // threshold itself already belongs to the larger class.
    const std::pair<int, int> widths[] = {{1874, 0}, {1875, 1}, {2024, 1}, {2025, 2}};
    for (const auto& [width, sizeClass] : widths) {
        q.UpdateSizeClass(width);
        EXPECT_EQ(q.GetSizeClass(), sizeClass) << width;
    }
}

// A size can arrive before the controls are bound. The page must then neither touch them nor
// remember a class; a remembered class would make the first real size look like no change, and the
// controls would keep their layout sizes.
TEST(SimplePageSizes, ASizeBeforeBindingLeavesNoClass)
{
    auto* page = new CTabSimple;
    page->UpdateSizeClass(1400);
    EXPECT_EQ(page->GetSizeClass(), CTabSimple::kSizeClassNone);
    EXPECT_EQ(page->GetSizeApplyCount(), 0);
    // The page was never given a parent, so nobody else destroys it.
    delete page;
}

TEST_F(SimplePage, ResizingTheWindowSwitchesClassesOnScreen)
{
    CTabSimple& p = Page();
    ASSERT_GE(h->AddStroke("low", 48, 262.0), 0);
    const std::pair<int, const char*> widths[] = {{1200, "simple-page-class0"}, {1300, "simple-page-class1"},
                                                  {1400, "simple-page-class2"}};
    for (const auto& [width, shot] : widths) {
        // The client size is set, not the outer one, so the page that fills it gets exactly this
        // width whatever the frame's borders take.
        h->Frame()->SetClientSize(wxSize(width, 950));
        const int expected = TabSimple::SizeClassForWidth(width, 1.0);
        // The new size arrives through the event loop. Waiting for the class and the width
        // together keeps the test from going on with the class of the round before.
        ASSERT_TRUE(VaskTest::YieldUntil([&] { return p.GetSizeClass() == expected && p.GetSize().x == width; }))
            << width;
        EXPECT_EQ(p.Controls().m_logo->IsShown(), expected == 2);
        h->Frame()->Layout();
        // Until the screen shows the toolbar's colour at the new right end.
        EXPECT_TRUE(VaskTest::YieldUntil([&] {
            h->Frame()->Refresh();
            const wxBitmap shown = VaskTest::RenderWindow(h->Frame());
            return shown.GetWidth() >= width &&
                   VaskTest::ColourNear(VaskTest::PixelAt(shown, width - 3, 3), CTheme::GetColour(3), 8);
        }));
        h->Screenshot(shot);
    }
}

TEST_F(SimplePage, StatusLineRepaintsOnlyForANewRecordUnlessForced)
{
    CTabSimple& p = Page();
    Probe(p).SetInstrumentReady(false);
    // Forced, so that the current record has been shown before the counter is read. The next call
    // then meets a record that is already on screen.
    Probe(p).UpdateStatus(true);
    const int shown = Probe(p).GetStatusUpdateCount();
    Probe(p).UpdateStatus(false);
    EXPECT_EQ(Probe(p).GetStatusUpdateCount(), shown);
    Probe(p).UpdateStatus(true);
    EXPECT_EQ(Probe(p).GetStatusUpdateCount(), shown + 1);
    EXPECT_EQ(p.Controls().m_txtAvailableSpace->GetLabel(), "Free n/a");
    EXPECT_EQ(p.Controls().m_txtConnected->GetLabel(), "No Vask Connected");
    EXPECT_EQ(p.Controls().m_txtStatus->GetLabel(), Probe(p).GetAppStateChanger()->GetStatus().m_text);
    EXPECT_TRUE(p.Controls().m_bmpNotConnected->IsShown());
    EXPECT_FALSE(p.Controls().m_bmpConnected->IsShown());
    // The record is new: only the placeholder of the four status icons shows.
    EXPECT_TRUE(p.Controls().m_bmpDummy->IsShown());
    EXPECT_FALSE(p.Controls().m_bmpStatusOk->IsShown());
    EXPECT_FALSE(p.Controls().m_bmpStatusWarn->IsShown());
}

namespace {

std::vector<wxString> RootKeyMenu(CTabSimple& p)
{
    // Has to exist before the click, because it stands in for the popup while the event is
    // handled. If no menu opens, it has no entries and the result is empty.
    WidgetsTest::CFakePopupMenu menu;
    wxMouseEvent right(wxEVT_RIGHT_DOWN);
    right.SetEventObject(p.Controls().m_spinRootKey->GetMiddle());
    p.Controls().m_spinRootKey->GetMiddle()->GetEventHandler()->ProcessEvent(right);
    std::vector<wxString> texts;
    for (const auto& entry : menu.m_entries)
        texts.push_back(entry.m_text);
    return texts;
}

}  // namespace

// Two strokes differ in some values and agree in others, and one of them has the focus. The page
// has to show a mixed state, a shared value or the focused stroke's value, depending on the
// control.
TEST_F(SimplePage, ChangeHandlingShowsTheSelectionsValues)
{
    using namespace Project;
    CTabSimple& p = Page();
    Probe(p).SetInstrumentReady(true);
    const int a = h->AddStroke("a", 60);
    const int b = h->AddStroke("b", 62);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    CProject& project = h->Project();
    CStroke* sa = project.GetStroke(a);
    CStroke* sb = project.GetStroke(b);
    ASSERT_TRUE(h->Edit([&] {
        CSyncScope scope(project);
        // One stroke loops and the other does not, which makes the loop toggle mixed once both are
        // selected.
        project.SetStrokeParamValue(*sa, kStrokeLoopEnabled, CParamValue::Flag(true));
        project.SetStrokeParamValue(*sb, kStrokeLoopEnabled, CParamValue::Flag(false));
        for (CStroke* s : {sa, sb}) {
            project.SetStrokeParamValue(*s, kStrokeFadeOutEnable, CParamValue::Flag(true));
            // 4410 frames at 44.1 kHz are 100 ms, the value expected on the fade-out spin below.
            // Both strokes get it, so there is a shared length to show.
            project.SetStrokeParamValue(*s, kStrokeFadeOutLength, CParamValue::Real(4410.0));
        }
        // Gain is stored as a linear factor and shown in decibels: 0.5 is about -6.02 dB and 1.0
        // is 0 dB. The spin can thus tell which of the two strokes it shows.
        project.SetStrokeParamValue(*sa, kStrokeGain, CParamValue::Real(0.5));
        project.SetStrokeParamValue(*sb, kStrokeGain, CParamValue::Real(1.0));
        project.FocusStroke(a, true);
        project.SetSelection(ESelection::kStrokes, {a, b});
    }));
    // One looping of two: mixed loop, loop controls and tune buttons off.
    EXPECT_TRUE(p.Controls().m_btnLoopEnable->IsMixed());
    // With a mixed loop there is no single loop to zoom to, fade or tune, so these controls go off
    // although one of the strokes does loop.
    EXPECT_FALSE(p.Controls().m_btnZoomLoop->IsEnabled());
    EXPECT_FALSE(IsOn(p.Controls().m_spinLoopXFade));
    EXPECT_FALSE(p.Controls().m_btnLoopTunePlus->IsEnabled());
    EXPECT_EQ(p.Controls().m_txtLoopAdjust->GetForegroundColour(), CTheme::GetColour(51));
    // Fade-out on for both: the toggle shows it but is off, the spin shows the shared length.
    EXPECT_TRUE(p.Controls().m_btnFadeOut->GetValue());
    EXPECT_FALSE(p.Controls().m_btnFadeOut->IsEnabled());
    EXPECT_FALSE(IsOn(p.Controls().m_spinFadeOut));
    EXPECT_FALSE(p.Controls().m_spinFadeOut->IsNoValue());
    EXPECT_NEAR(p.Controls().m_spinFadeOut->GetValue(), 100.0, 1.0);
    // The focused stroke's gain, whatever the other holds.
    EXPECT_NEAR(p.Controls().m_spinGain->GetValue(), -6.0, 0.1);
    // Connected and never saved under a name of the user's.
    EXPECT_EQ(p.Controls().m_btnTransfer->GetLabel(), "GENERATE & TRANSFER TO VASK");
    // The file's folder and name.
    EXPECT_EQ(p.Controls().m_txtFile->GetLabel(), "a.wav");
    EXPECT_TRUE(p.Controls().m_txtFolder->GetLabel().EndsWith("/"));
}

TEST_F(SimplePage, AWarningOnTheFocusedStrokeOffersReanalysisAndClearing)
{
    using namespace Project;
    CTabSimple& p = Page();
    // The warnings live in one process-wide object that the test creates before its strokes and
    // destroys at its end, so that no warning reaches a later test.
    CStrokeWarnings::Create();
    const int a = h->AddStroke("a", 60);
    ASSERT_GE(a, 0);
    CProject& project = h->Project();
    p.Controls().m_spinRootKey->Enable(true);
    EXPECT_FALSE(p.Controls().m_btnReanalyze->IsShown());
    ASSERT_TRUE(h->Edit([&] {
        CSyncScope scope(project);
        // Setting this parameter is what raises the warning; the button and the extra menu entry
        // follow from the change.
        project.SetStrokeParamValue(a, kStrokeStrokeWarnInfo, CParamValue::Int(1));
    }));
    EXPECT_TRUE(p.Controls().m_btnReanalyze->IsShown());
    // Switched on before each right-click, so that the menu does not depend on what the change
    // handling last did to the spin.
    p.Controls().m_spinRootKey->Enable(true);
    EXPECT_EQ(RootKeyMenu(p), (std::vector<wxString>{"Reanalyze", "Clear Warning"}));
    ASSERT_TRUE(h->Edit([&] { CStrokeWarnings::Get()->ClearStroke(a); }));
    EXPECT_FALSE(p.Controls().m_btnReanalyze->IsShown());
    p.Controls().m_spinRootKey->Enable(true);
    EXPECT_EQ(RootKeyMenu(p), std::vector<wxString>{"Reanalyze"});
    CStrokeWarnings::Destroy();
}

TEST_F(SimplePage, ApplicationStatesReachTheStatusLine)
{
    CTabSimple& p = Page();
    ASSERT_GE(h->AddStroke("a", 60), 0);
    const std::pair<int, bool> states[] = {{kGenerating, false}, {kGenerateComplete, true}};
    for (const auto& [state, done] : states) {
        CEventAppState event(state, wxS("state text"));
        // The event is sent to the page itself, and the state changer turns it into the status
        // record. The label is compared with that record and not with the text given here, since
        // the changer may word it differently.
        event.SetPercent(-1);
        p.GetEventHandler()->ProcessEvent(event);
        const Status::SAppStatus& status = Probe(p).GetAppStateChanger()->GetStatus();
        EXPECT_EQ(p.Controls().m_txtStatus->GetLabel(), status.m_text) << state;
        EXPECT_FALSE(status.m_text.empty()) << state;
        // The OK icon marks a finished job: off while generating, on once the generation is
        // complete.
        EXPECT_EQ(p.Controls().m_bmpStatusOk->IsShown(), done) << state;
    }
}

TEST_F(SimplePage, SampleMenuAndActivationOnTheFocusedZone)
{
    using namespace Project;
    CTabSimple& p = Page();
    const int a = h->AddStroke("a", 60);
    // The same key as the first stroke, so both land in one zone and become its two samples. The
    // other frequency gives it a sound of its own.
    const int b = h->AddStroke("b", 60, 330.0);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    CProject& project = h->Project();
    ASSERT_EQ(project.GetFocusZone()->GetStrokeCount(), 2);
    TabSimple::CPageEdits edits;
    // Settles which sample is active. The rest of the test needs exactly one active sample to
    // start from.
    ASSERT_TRUE(h->Edit([&] { edits.ActivateSample(a); }));
    // The page addresses samples by their place in the zone, and that need not be the order of
    // adding. The ids are therefore read back by place; -1 marks an empty place and fails the
    // assertions below.
    const int32_t first = edits.StrokeIdAt(0).value_or(-1);
    const int32_t second = edits.StrokeIdAt(1).value_or(-1);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // Looks the stroke up on each call, so the answer is the state at that moment and not at the
    // time the test began.
    auto on = [&](int32_t id) { return project.GetStroke(id)->GetParam(kStrokeIsEnabled).GetNumber() != 0.0; };
    auto zoneOn = [&] { return project.GetFocusZone()->GetParam(kZoneIsEnabled).GetNumber() != 0.0; };

    std::vector<int> chosen;
    // A handler bound later is tried first, and this one does not skip the event. The page's own
    // handler therefore does not remove the sample, and both rounds find two samples.
    p.Bind(wxEVT_MENU, [&](wxCommandEvent& event) { chosen.push_back(event.GetId()); });
    const struct {
        int index;
        bool activateEnabled;
    } menus[] = {{0, !on(first)}, {1, !on(second)}};
    for (const auto& m : menus) {
        WidgetsTest::CFakePopupMenu menu;
        menu.m_answer = CTabSimple::kMenuRemoveSample;
        p.ShowSampleMenu(m.index);
        ASSERT_EQ(menu.m_entries.size(), 2u);
        EXPECT_EQ(menu.m_entries[0].m_text, "Activate Sample");
        // Activating is offered for the sample that is not active; for the active one the entry is
        // there but greyed out.
        EXPECT_EQ(menu.m_entries[0].m_enabled, m.activateEnabled) << m.index;
        EXPECT_EQ(menu.m_entries[1].m_text, "Remove Sample");
        // Opening the menu also moves the focus to its sample, so a command chosen from it acts on
        // the sample that was clicked.
        EXPECT_EQ(project.GetFocusStrokeId(), m.index == 0 ? first : second);
    }
    EXPECT_EQ(chosen, (std::vector<int>{CTabSimple::kMenuRemoveSample, CTabSimple::kMenuRemoveSample}));
    {
        // With both strokes selected the command covers the selection, and the entry's text says
        // so.
        project.SetSelection(ESelection::kStrokes, {first, second});
        WidgetsTest::CFakePopupMenu menu;
        p.ShowSampleMenu(0);
        ASSERT_EQ(menu.m_entries.size(), 2u);
        EXPECT_EQ(menu.m_entries[1].m_text, "Remove Selected Sample");
    }

    // A click on the active sample of an enabled zone mutes the zone; another sample activates it.
    const int32_t active = on(first) ? first : second;
    // Which place is active was settled by the edit above, so both ids are worked out from the
    // flags and not assumed.
    const int32_t other = active == first ? second : first;
    ASSERT_TRUE(zoneOn());
    ASSERT_TRUE(h->Edit([&] { p.FocusSampleAt(active == first ? 0 : 1, false); }));
    // The click changes the zone's flag and leaves the sample's own flag on, so the zone remembers
    // which sample to play when it is enabled again.
    EXPECT_FALSE(zoneOn());
    EXPECT_TRUE(on(active));
    EXPECT_FALSE(on(other));
    ASSERT_TRUE(h->Edit([&] { p.FocusSampleAt(other == first ? 0 : 1, false); }));
    // Choosing the other sample does three things: it enables the muted zone, activates that
    // sample and deactivates the former one, so one sample is active at a time.
    EXPECT_TRUE(zoneOn());
    EXPECT_TRUE(on(other));
    EXPECT_FALSE(on(active));
    EXPECT_EQ(project.GetFocusStrokeId(), other);
}

TEST_F(SimplePage, RootKeyReanalysisReportsAndMovesByTheEstimate)
{
    using namespace Project;
    // The second case is the telling one: 4978 Hz is D#8, key 111, above the limit of 108. The box
    // still names the note, but the stroke stays at key 60.
    const struct {
        const char* what;
        double hz, amplitude;
        int key;
        const char* title;  // the file's name too
        const char* text;
    } cases[] = {
        {"a confident A4", 440.0, 12000.0, 69, "Reanalyze Root Key", "Sample Root Key detected: A4"},
        {"a confident D#8, above the key range", 4978.0, 12000.0, 60, "Reanalyze Root Key",
         "Sample Root Key detected: D#8"},
        {"silence", 440.0, 0.0, 60, "Reanalyze Root Key Failed",
         "Unable to detected Root Key. Please adjust Sample range and try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh page and project for each case, so that the key found at the end comes from this
        // case's stroke.
        Make();
        CTabSimple& p = Page();
        VaskTest::CScopedPrompt prompt;
        // Estimates are kept by stroke id: the last case's stroke had this one's.
        NAudio::ClearPitchCache();
        // The silent case uses another file name, so it does not share the tone's audio file.
        const int id = h->AddStroke(c.amplitude > 0 ? "tone" : "quiet", 60, c.hz, c.amplitude);
        ASSERT_GE(id, 0);
        h->Project().SetSelection(ESelection::kStrokes, {id});
        // The page gets its rendering of the stroke later, through the event loop, and the
        // reanalysis is started once it is there.
        ASSERT_TRUE(VaskTest::YieldUntil([&] { return p.GetStroke() != nullptr; }));
        Probe(p).ReanalyzeRootKey();
        // Fatal, since the next lines read the first box. It also makes sure that a case reports
        // once and not with both texts.
        ASSERT_EQ(prompt.m_prompt.m_boxes.size(), 1u);
        EXPECT_EQ(prompt.m_prompt.m_boxes[0].m_title, c.title);
        EXPECT_EQ(prompt.m_prompt.m_boxes[0].m_text, c.text);
        EXPECT_EQ(int(h->Project().GetFocusZone()->GetParam(kZoneRootKey).GetNumber()), c.key);
    }
}

// The same through files made by sox and the real pitch estimate: a clean sine is detected and
// moves the stroke, noise is not.
TEST_F(SimplePage, RootKeyReanalysisOfSoxMadeSoundsUsesThePitchEstimate)
{
    using namespace Project;
    if (!VaskTest::HaveSox())
        GTEST_SKIP() << "sox is not installed";
    // Half a second at 44.1 kHz. The count goes both to sox as the length and to the stroke, so
    // the two agree.
    constexpr int kFrames = 22050;
    // The start keys differ from the expected ones in the two sine cases, so the stroke has to
    // move: up from 60 to 69, and down from 64 to 60. The noise must leave its key alone.
    const struct {
        const char* what;
        const char* synth;  // sox's generator and its level
        int startKey, key;
        const char* title;
        const char* text;
    } cases[] = {
        {"a confident A4", "sine 440 vol 0.5", 60, 69, "Reanalyze Root Key", "Sample Root Key detected: A4"},
        {"a confident C4 moving down", "sine 261.63 vol 0.5", 64, 60, "Reanalyze Root Key",
         "Sample Root Key detected: C4"},
        {"white noise", "whitenoise vol 0.5", 60, 60, "Reanalyze Root Key Failed",
         "Unable to detected Root Key. Please adjust Sample range and try again."},
    };
    VaskTest::CScratchDir dir;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        CTabSimple& p = Page();
        VaskTest::CScopedPrompt prompt;
        NAudio::ClearPitchCache();
        // A number of its own for each file, so no case reads the sound of an earlier one.
        const auto wav = dir / ("sox" + std::to_string(n++) + ".wav");
        // -R: the same noise on every run.
        ASSERT_TRUE(VaskTest::RunSox("-R -q -n -r 44100 -b 16 -c 1 \"" + wav.string() + "\" synth " +
                                     std::to_string(kFrames) + "s " + c.synth));
        const int id = h->AddFileStroke(wav, c.startKey, kFrames);
        ASSERT_GE(id, 0);
        h->Project().SetSelection(ESelection::kStrokes, {id});
        ASSERT_TRUE(VaskTest::YieldUntil([&] { return p.GetStroke() != nullptr; }));
        Probe(p).ReanalyzeRootKey();
        ASSERT_EQ(prompt.m_prompt.m_boxes.size(), 1u);
        EXPECT_EQ(prompt.m_prompt.m_boxes[0].m_title, c.title);
        EXPECT_EQ(prompt.m_prompt.m_boxes[0].m_text, c.text);
        EXPECT_EQ(int(h->Project().GetFocusZone()->GetParam(kZoneRootKey).GetNumber()), c.key);
    }
}

TEST_F(SimplePage, NameWarningShowsOnlyForANameThatDoesNotFit)
{
    CTabSimple& p = Page();
    Kivo::Widget::CStaticText* info = p.Controls().m_txtInstrInfo;
    EXPECT_FALSE(info->IsShown()) << "a new page warns about no name";
    // The order alternates between shown and hidden, so each row has to change the state the row
    // before left. Statuses 0 and 1 also clear the text, which keeps an old warning from coming
    // back.
    const std::pair<int, const char*> cases[] = {
        {2, "Name is too long for Vask display"}, {0, ""}, {3, "NameMonitor error"}, {1, ""}};
    for (const auto& [status, text] : cases) {
        Probe(p).ShowNameStatus(status, info);
        EXPECT_EQ(info->IsShown(), status > 1) << status;
        EXPECT_EQ(info->GetLabel(), text) << status;
    }
}

// Every text of the page reads at 4.5:1 or better on the section it sits on: the labels with
// the editing controls enabled, the name warning, and the value fields enabled and disabled
// (a disabled value is dimmed, not brighter). Printed as a table.
TEST_F(SimplePage, EveryTextOfThePageReadsOnItsGround)
{
    CTabSimple& p = Page();
    // Brings up the warning, which is hidden otherwise; the walk below passes over hidden labels.
    Probe(p).ShowNameStatus(2, p.Controls().m_txtInstrInfo);
    Probe(p).EnableControls(true);
    struct SPair {
        std::string text;
        wxColour colour;
        wxColour ground;
    };
    std::vector<SPair> pairs;
    std::vector<wxWindow*> windows{&p};
    // The vector grows while it is walked, which visits the whole window tree level by level. An
    // index is used because adding elements can move them and would invalidate an iterator.
    for (size_t i = 0; i < windows.size(); ++i) {
        for (wxWindow* child : windows[i]->GetChildren())
            windows.push_back(child);
        auto* label = dynamic_cast<Kivo::Widget::CStaticText*>(windows[i]);
        if (label && label->IsShown() && !label->GetLabel().empty())
            pairs.push_back({label->GetLabel().utf8_string(), label->GetForegroundColour(), label->GetBackgroundColour()});
    }
    const std::pair<const char*, Widgets::CSpinCtrlCustom*> spins[] = {
        {"FADE OUT", p.Controls().m_spinFadeOut}, {"ROOT KEY", p.Controls().m_spinRootKey},
        {"X-FADE", p.Controls().m_spinLoopXFade}, {"TUNE", p.Controls().m_spinDetune}, {"LEVEL", p.Controls().m_spinGain}};
    for (const auto& [name, spin] : spins) {
        for (bool on : {true, false}) {
            // Both states are taken from the same spin one after the other, and the spins end up
            // disabled. The labels have been collected by then, so this does not affect them.
            spin->Enable(on);
            Widgets::CButtonSegment2* value = spin->GetMiddle();
            // The ground is taken from the normal colour set in both states: the disabled value is
            // judged against the same ground as the enabled one.
            pairs.push_back({std::string(name) + (on ? " value" : " value, disabled"), value->ValueColour(),
                             value->GetColourSets()[Widgets::kNormal].m_background});
        }
    }
    const auto ratio = [](const wxColour& a, const wxColour& b) {
        return Widgets::CThemeColours::Contrast(Widgets::ToRgba(a), Widgets::ToRgba(b));
    };
    // Guards the loop below, which would pass without checking anything if the walk found no
    // labels.
    ASSERT_GT(pairs.size(), 20u);
    bool warned = false;
    for (const SPair& pair : pairs) {
        const double contrast = ratio(pair.colour, pair.ground);
        std::printf("%-40s %s on %s %5.2f:1\n", pair.text.c_str(), pair.colour.GetAsString(wxC2S_HTML_SYNTAX).utf8_str().data(),
                    pair.ground.GetAsString(wxC2S_HTML_SYNTAX).utf8_str().data(), contrast);
        EXPECT_GE(contrast, CTheme::kLegibleContrast) << pair.text;
        if (pair.text == "Name is too long for Vask display") {
            warned = true;
            EXPECT_GT(pair.colour.Red(), pair.colour.Green() + 100) << "the warning stays red";
        }
    }
    // The check for red runs only if the warning is among the pairs. Without this line a missing
    // warning would go unnoticed.
    EXPECT_TRUE(warned);
}

TEST_F(SimplePage, SystemValuesAndDynamicsFollowTheirChanges)
{
    using namespace Project;
    CTabSimple& p = Page();
    CProject& project = h->Project();
    // The slider shows the volume in percent, rounded to the nearest: 0.254 gives 25, and 0.995
    // gives 99.5, so 100. The flags change from row to row, so a box that ignored its change would
    // fail.
    const struct {
        double volume;
        bool quantize, outline, dynamics;
        int slider;
    } cases[] = {{0.5, true, false, true, 50}, {0.254, false, true, false, 25}, {0.995, true, true, true, 100}};
    for (const auto& c : cases) {
        ASSERT_TRUE(h->Edit([&] {
            CSyncScope scope(project);
            project.SetSystemParam(kSystemVolume, CParamValue(EParamType::kFloat, c.volume));
            project.SetSystemParam(kSystemLoopQuant, CParamValue::Flag(c.quantize));
            project.SetSystemParam(kSystemLoopOut, CParamValue::Flag(c.outline));
            project.SetInstrumentParamValue(kInstCategoryDynamicsEnable, CParamValue::Flag(c.dynamics));
        }));
        EXPECT_EQ(p.Controls().m_sliderVolume->GetValue(), c.slider) << c.volume;
        EXPECT_EQ(p.Controls().m_chkLoopQuantize->GetValue(), c.quantize);
        EXPECT_EQ(p.Controls().m_chkLoopOutline->GetValue(), c.outline);
        EXPECT_EQ(p.Controls().m_chkDynamics->GetValue(), c.dynamics);
    }
}

TEST_F(SimplePage, SizeTextAndNameFollowTheProject)
{
    using namespace Project;
    CTabSimple& p = Page();
    CProject& project = h->Project();
    // The widest class, which gives the size label the most room for its long form.
    p.UpdateSizeClass(1400);
    const std::wstring longName(40, L'W');
    // The unit changes at 1000 KB: 1022976 is 999 x 1024 and shows as 999 KB, while 1024000 is
    // 1000 x 1024, about 0.98 MB, and shows as 1.0 MB. A size of zero counts as unknown.
    const struct {
        double size;
        std::wstring name;
        const char* longSize;
        const char* shortSize;
        bool warned;
    } cases[] = {
        {1024000, L"Piano", "Size 1.0 MB", "1.0 MB", false},
        {0, L"", "Size n/a", "n/a", false},
        {1022976, longName, "Size 999 KB", "999 KB", true},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(h->Edit([&] {
            CSyncScope scope(project);
            project.SetSystemParam(kSystemVsmpSize, CParamValue::UInt(c.size));
            project.SetInstrumentParamValue(kInstName, CParamValue::Text(wxString(c.name)));
        }));
        const wxString size = p.Controls().m_txtInstrSize->GetLabel();
        EXPECT_TRUE(size == c.longSize || size == c.shortSize) << size.ToStdString();
        // Which form appears depends on the label's width and the font, so both are accepted
        // above. When the long form fits, though, it must be the one shown.
        if (p.Controls().m_txtInstrSize->GetTextExtent(c.longSize).x <= p.Controls().m_txtInstrSize->GetSize().x) {
            EXPECT_EQ(size, c.longSize);
        }
        EXPECT_EQ(p.Controls().m_txtInstrInfo->IsShown(), c.warned) << c.size;
        if (!c.warned) {
            EXPECT_EQ(p.Controls().m_editName->GetValue(), wxString(c.name));
        } else {
            // A name too wide for the display is shown cut, so the editor holds fewer than the 40
            // characters of the project's name.
            EXPECT_LT(p.Controls().m_editName->GetValue().length(), c.name.length());
        }
    }
    // Typing is not disturbed by its own echo: an equal name leaves the caret where it is.
    p.Controls().m_editName->SetValue(wxS("Piano"));
    // A caret in the middle of the text is what a careless rewrite would lose, since setting the
    // text anew can move it to an end.
    p.Controls().m_editName->SetCaret(2);
    ASSERT_TRUE(h->Edit([&] {
        CSyncScope scope(project);
        project.SetInstrumentParamValue(kInstName, CParamValue::Text(wxS("Piano")));
    }));
    EXPECT_EQ(p.Controls().m_editName->GetValue(), "Piano");
    EXPECT_EQ(p.Controls().m_editName->GetModel().GetCaret(), 2);
}

TEST_F(SimplePage, OpeningShowsTheProjectsName)
{
    using namespace Project;
    CTabSimple& p = Page();
    CProject& project = h->Project();
    ASSERT_TRUE(h->Edit([&] {
        CSyncScope scope(project);
        project.SetInstrumentParamValue(kInstName, CParamValue::Text(wxS("Strings")));
    }));
    // Makes the editor differ from the project, so that opening has something to put right. The
    // project still holds "Strings".
    p.Controls().m_editName->SetValue(wxS("typed"));
    p.OnProjectOpen(project);
    EXPECT_EQ(p.Controls().m_editName->GetValue(), "Strings");
    EXPECT_FALSE(p.Controls().m_txtInstrInfo->IsShown());
}

namespace {

// A spin event as the control sends it, through the page's bindings.
void SendSpin(Widgets::CSpinCtrlCustom* spin, double value, int kind)
{
    // The value travels in the event and is not set on the control first. The tests can thus send
    // any value and any kind, and the page has to work from what the event carries.
    Widgets::CSpinCtrlCustomEvent event(Widgets::EVT_SPINCTRL_CUSTOM, spin->GetId(), value, kind);
    event.SetEventObject(spin);
    // Handled before the call returns, so callers can check the project straight away.
    spin->GetEventHandler()->ProcessEvent(event);
}

// Sends the button's event without a mouse. Whether the button is enabled or shown is not asked,
// so tests can press hidden buttons too.
void Click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

}  // namespace

// The steps over several strokes are the engine's (PageEdits.GainSteps...): here the spin's
// value and its reset reach the selected strokes.
TEST_F(SimplePage, GainSpinWritesTheSelectedStrokes)
{
    using namespace Project;
    CTabSimple& p = Page();
    const int a = h->AddStroke("a", 60);
    const int b = h->AddStroke("b", 62);
    ASSERT_GE(b, 0);
    CProject& project = h->Project();
    // One stroke: the value itself.
    ASSERT_TRUE(h->Edit([&] {
        // Focus and selection both name the first stroke, so the spin's value is written as it is
        // and no step over several strokes comes in.
        project.FocusStroke(a, true);
        project.SetSelection(ESelection::kStrokes, {a});
    }));
    ASSERT_TRUE(h->Edit([&] { SendSpin(p.Controls().m_spinGain, -6.0, Widgets::CSpinCtrlCustomEvent::kChanged); }));
    // Decibels become a linear factor, 10 to the power of dB / 20: -6 / 20 is -0.3, which gives
    // about 0.501.
    EXPECT_DOUBLE_EQ(project.GetStroke(a)->GetParam(kStrokeGain).GetNumber(), std::pow(10.0, -0.3));
    // "Reset": the default gain on every selected stroke.
    ASSERT_TRUE(h->Edit([&] { project.SetSelection(ESelection::kStrokes, {a, b}); }));
    // The 3.0 in the event must be ignored: a reset writes each stroke's default gain.
    ASSERT_TRUE(h->Edit([&] { SendSpin(p.Controls().m_spinGain, 3.0, Widgets::CSpinCtrlCustomEvent::kReset); }));
    for (int id : {a, b})
        EXPECT_EQ(project.GetStroke(id)->GetParam(kStrokeGain).GetNumber(),
                  project.GetStroke(id)->GetDesc(kStrokeGain).m_default.GetNumber())
            << id;
}

TEST_F(SimplePage, FadeTogglesAndFadeOutSpinWriteTheSelectedStrokes)
{
    using namespace Project;
    CTabSimple& p = Page();
    const int a = h->AddStroke("a", 60);
    ASSERT_GE(a, 0);
    CProject& project = h->Project();
    CStroke* s = project.GetStroke(a);
    auto param = [&](int32_t id) { return project.GetStroke(a)->GetParam(id).GetNumber(); };
    ASSERT_TRUE(h->Edit([&] {
        CSyncScope scope(project);
        // A length other than the expected 441 frames, so that switching the fade on must be seen
        // to write it. The loop is on for the fade-out part further down.
        project.SetStrokeParamValue(*s, kStrokeFadeInLength, CParamValue::Real(100.0));
        project.SetStrokeParamValue(*s, kStrokeFadeInEnable, CParamValue::Flag(false));
        project.SetStrokeParamValue(*s, kStrokeLoopEnabled, CParamValue::Flag(true));
    }));
    // Fade-in on: 10 ms of the 44.1 kHz file; off keeps the length.
    ASSERT_FALSE(p.Controls().m_btnFadeIn->GetValue());
    ASSERT_TRUE(h->Edit([&] { Click(p.Controls().m_btnFadeIn); }));
    EXPECT_EQ(param(kStrokeFadeInEnable), 1.0);
    // 0.010 s x 44100 frames per second = 441 frames.
    EXPECT_DOUBLE_EQ(param(kStrokeFadeInLength), 441.0);
    ASSERT_TRUE(h->Edit([&] { Click(p.Controls().m_btnFadeIn); }));
    EXPECT_EQ(param(kStrokeFadeInEnable), 0.0);
    EXPECT_DOUBLE_EQ(param(kStrokeFadeInLength), 441.0);
    // Fade-out on a looping stroke turns its loop decay on, and the instrument's.
    const bool fadeOutWas = p.Controls().m_btnFadeOut->GetValue();
    ASSERT_TRUE(h->Edit([&] { Click(p.Controls().m_btnFadeOut); }));
    // The toggle's first state depends on what the new stroke came with, so the expected value is
    // the opposite of what was shown and not a fixed one.
    EXPECT_EQ(param(kStrokeFadeOutEnable), fadeOutWas ? 0.0 : 1.0);
    EXPECT_EQ(param(kStrokeLoopDecayEnabled), fadeOutWas ? 0.0 : 1.0);
    // The fade-out spin: the loop decay in seconds while looping, else frames of the file.
    ASSERT_TRUE(h->Edit([&] { SendSpin(p.Controls().m_spinFadeOut, 250.0, Widgets::CSpinCtrlCustomEvent::kChanged); }));
    // The spin counts in milliseconds and the loop decay is stored in seconds: 250 becomes 0.25.
    EXPECT_DOUBLE_EQ(param(kStrokeLoopDecay), 0.25);
    ASSERT_TRUE(h->Edit([&] { project.SetStrokeParamValue(*s, kStrokeLoopEnabled, CParamValue::Flag(false)); }));
    ASSERT_TRUE(h->Edit([&] { SendSpin(p.Controls().m_spinFadeOut, 250.0, Widgets::CSpinCtrlCustomEvent::kChanged); }));
    // With the loop off the same 250 ms becomes a length in frames: 44100 x 0.25 = 11025. The loop
    // decay keeps its earlier value, which shows that just one of the two is written.
    EXPECT_DOUBLE_EQ(param(kStrokeFadeOutLength), 44100.0 * 0.25);
    EXPECT_DOUBLE_EQ(param(kStrokeLoopDecay), 0.25);
}

TEST_F(SimplePage, RecordButtonStepsThroughArmRecordAndStop)
{
    CTabSimple& p = Page();
    std::vector<int> sent;
    // The frame collects the requests as they come up from the page, in order. Nothing records
    // here, so the test itself reports each new status to the handler.
    h->Frame()->Bind(wxEVT_RECORD_COMMAND, [&](wxCommandEvent& event) { sent.push_back(event.GetId()); });
    TabSimple::CRecordHandler* handler = Probe(p).GetRecordHandler();
    ASSERT_NE(handler, nullptr);
    // Request ids: 0 arm, 1 record now, 2 stop.
    h->Host().m_recordTrig = 1;
    Click(p.Controls().m_btnRecord);
    EXPECT_EQ(sent, (std::vector<int>{0}));
    // The next click depends on the reported status and not on the last request: the same button
    // that armed now starts the recording.
    handler->OnRecordStatus(TabSimple::CRecordHandler::kArmed, 0);
    sent.clear();
    Click(p.Controls().m_btnRecord);
    EXPECT_EQ(sent, (std::vector<int>{1}));
    handler->OnRecordStatus(TabSimple::CRecordHandler::kRecording, -1);
    sent.clear();
    Click(p.Controls().m_btnRecord);
    EXPECT_EQ(sent, (std::vector<int>{2}));
    handler->OnRecordStatus(TabSimple::CRecordHandler::kIdle, 0);
    // Without the level trigger an idle click arms and records at once.
    h->Host().m_recordTrig = 0;
    sent.clear();
    Click(p.Controls().m_btnRecord);
    // Both requests come from a single click, and arming has to come first.
    EXPECT_EQ(sent, (std::vector<int>{0, 1}));
}

TEST_F(SimplePage, LoopToggleAndCrossFadeSpinGoThroughTheMarkerEditor)
{
    using namespace Project;
    CTabSimple& p = Page();
    const int a = h->AddStroke("a", 60);
    const int b = h->AddStroke("b", 62);
    ASSERT_GE(b, 0);
    CProject& project = h->Project();
    auto num = [&](int id, int32_t param) { return project.GetStroke(id)->GetParam(param).GetNumber(); };
    ASSERT_TRUE(h->Edit([&] {
        CSyncScope scope(project);
        for (int id : {a, b}) {
            // Loop off and fade-out on for both strokes, so that switching the loop on has a
            // fade-out to turn into a loop decay.
            project.SetStrokeParamValue(*project.GetStroke(id), kStrokeLoopEnabled, CParamValue::Flag(false));
            project.SetStrokeParamValue(*project.GetStroke(id), kStrokeFadeOutEnable, CParamValue::Flag(true));
        }
        project.FocusStroke(a, true);
        project.SetSelection(ESelection::kStrokes, {a, b});
    }));
    ASSERT_FALSE(p.Controls().m_btnLoopEnable->GetValue());
    ASSERT_TRUE(h->Edit([&] { Click(p.Controls().m_btnLoopEnable); }));
    for (int id : {a, b}) {
        EXPECT_EQ(num(id, kStrokeLoopEnabled), 1.0) << id;
        // Fade-out and loop both on: the loop decays.
        EXPECT_EQ(num(id, kStrokeLoopDecayEnabled), 1.0) << id;
    }
    // "Reset" gives 15 percent on every selected stroke.
    ASSERT_TRUE(h->Edit([&] { SendSpin(p.Controls().m_spinLoopXFade, 60.0, Widgets::CSpinCtrlCustomEvent::kReset); }));
    for (int id : {a, b}) {
        // The percentage is not stored as such. It is worked out from the short-loop flag and the
        // short and long lengths, so the test collects these and uses the page's own rule to read
        // them.
        TabSimple::SStrokeValues v;
        v.shortLoopEnabled = num(id, kStrokeShortLoopEnabled);
        v.loopXFadeShort = num(id, kStrokeLoopXFadeShort);
        v.loopXFadeLengthLong = num(id, kStrokeLoopXFadeLengthLong);
        v.loopLengthLong = num(id, kStrokeLoopLengthLong);
        EXPECT_EQ(TabSimple::LoopXFadePercentOf(v), 15) << id;
    }
    // The page's current cross-fade, which its marker drags write, is the new one.
    EXPECT_EQ(static_cast<TabSimple::IGraphHandler&>(p).GraphHandler_GetLoopXFadePercent(), 15);
}

TEST_F(SimplePage, DetuneAndUnpitchedActWithoutAValidFocus)
{
    using namespace Project;
    CTabSimple& p = Page();
    const int a = h->AddStroke("a", 60);
    const int b = h->AddStroke("b", 62);
    ASSERT_GE(b, 0);
    CProject& project = h->Project();
    ASSERT_TRUE(h->Edit([&] {
        CSyncScope scope(project);
        // Clearing the focus comes before the selections are set, so the strokes and zones stay
        // selected while no stroke has the focus.
        project.ClearFocus();
        project.SetSelection(ESelection::kStrokes, {a, b});
        project.SetSelection(ESelection::kZones,
                             {project.GetStrokeZone(a)->GetId(), project.GetStrokeZone(b)->GetId()});
    }));
    ASSERT_FALSE(project.IsFocusValid());
    ASSERT_EQ(project.GetSelection(ESelection::kStrokes).size(), 2u);
    // Detune is kept in whole cents: the fraction is dropped and 12.7 is stored as 12, not rounded
    // to 13.
    ASSERT_TRUE(h->Edit([&] { SendSpin(p.Controls().m_spinDetune, 12.7, Widgets::CSpinCtrlCustomEvent::kChanged); }));
    for (int id : {a, b})
        EXPECT_EQ(project.GetStroke(id)->GetParam(kStrokeDetune).GetNumber(), 12.0) << id;
    // The reset ignores the 30 in the event and writes 0 to both strokes.
    ASSERT_TRUE(h->Edit([&] { SendSpin(p.Controls().m_spinDetune, 30.0, Widgets::CSpinCtrlCustomEvent::kReset); }));
    for (int id : {a, b})
        EXPECT_EQ(project.GetStroke(id)->GetParam(kStrokeDetune).GetNumber(), 0.0) << id;
    // The toggle writes the opposite of what it shows to every selected zone and follows the change.
    const bool was = p.Controls().m_btnUnpitched->GetValue();
    ASSERT_TRUE(h->Edit([&] { Click(p.Controls().m_btnUnpitched); }));
    for (int zone : project.GetSelection(ESelection::kZones))
        EXPECT_EQ(project.GetZone(zone)->GetParam(kZoneZoneMode).GetNumber(), was ? 0.0 : 1.0) << zone;
}

TEST_F(SimplePage, TypedNameIsStoredOnlyWhenItFitsTheDisplay)
{
    using namespace Project;
    CTabSimple& p = Page();
    CProject& project = h->Project();
    auto stored = [&] { return project.GetInstrumentParamValue(kInstName).GetText(); };
    // Sends the text event with the string in it, as typing would, without changing the editor's
    // own content. The page must take the name from the event.
    auto type = [&](const wxString& text) {
        wxCommandEvent event(wxEVT_TEXT, p.Controls().m_editName->GetId());
        event.SetEventObject(p.Controls().m_editName);
        event.SetString(text);
        p.Controls().m_editName->GetEventHandler()->ProcessEvent(event);
    };
    ASSERT_TRUE(h->Edit([&] { type(wxS("Piano")); }));
    EXPECT_EQ(stored(), "Piano");
    EXPECT_FALSE(p.Controls().m_txtInstrInfo->IsShown());
    // Far wider than the display's line: shown with the warning, not stored.
    const wxString tooLong(wxS('W'), 40);
    // Sent outside an edit, because a name that does not fit must leave the project unchanged.
    type(tooLong);
    EXPECT_EQ(stored(), "Piano");
    EXPECT_TRUE(p.Controls().m_txtInstrInfo->IsShown());
    EXPECT_EQ(p.Controls().m_txtInstrInfo->GetLabel(), "Name is too long for Vask display");
    // A fitting name after the refused one has to be stored and must also take the warning away.
    ASSERT_TRUE(h->Edit([&] { type(wxS("Organ")); }));
    EXPECT_EQ(stored(), "Organ");
    EXPECT_FALSE(p.Controls().m_txtInstrInfo->IsShown());
}

TEST_F(SimplePage, VolumeSliderAndKeyboardPlayWriteTheSystemValues)
{
    using namespace Project;
    CTabSimple& p = Page();
    CProject& project = h->Project();
    wxCommandEvent slider(wxEVT_SLIDER, p.Controls().m_sliderVolume->GetId());
    // The slider counts in percent and the system value runs in fractions: 25 is stored as 0.25.
    slider.SetInt(25);
    p.Controls().m_sliderVolume->GetEventHandler()->ProcessEvent(slider);
    EXPECT_FLOAT_EQ(float(project.GetSystemParam(kSystemVolume).GetNumber()), 0.25f);
    // The first state is read and not assumed. Two clicks then have to flip it and bring it back.
    const double before = project.GetSystemParam(kSystemPlayKbd).GetNumber();
    Click(p.Controls().m_btnKbdPlay);
    EXPECT_EQ(project.GetSystemParam(kSystemPlayKbd).GetNumber(), before == 0.0 ? 1.0 : 0.0);
    Click(p.Controls().m_btnKbdPlay);
    EXPECT_EQ(project.GetSystemParam(kSystemPlayKbd).GetNumber(), before == 0.0 ? 0.0 : 1.0);
}

TEST_F(SimplePage, ChoosingAnAudioFileFocusesItsEarliestStrokeOfAnEnabledZone)
{
    using namespace Project;
    CTabSimple& p = Page();
    const int a = h->AddStroke("a", 60);
    const int b = h->AddStroke("b", 64);
    ASSERT_GE(b, 0);
    CProject& project = h->Project();
    ASSERT_TRUE(h->Edit([&] { project.FocusStroke(a, true); }));
    // Every file listed in project order, the focused one chosen.
    ASSERT_EQ(p.Controls().m_comboWavFile->GetStrings().size(), 2u);
    EXPECT_EQ(p.Controls().m_comboWavFile->GetStrings()[0], "a.wav");
    EXPECT_EQ(p.Controls().m_comboWavFile->GetStrings()[1], "b.wav");
    auto choose = [&](int row) {
        wxCommandEvent event(wxEVT_CHOICE, p.Controls().m_comboWavFile->GetId());
        event.SetInt(row);
        p.Controls().m_comboWavFile->GetEventHandler()->ProcessEvent(event);
        // Lets work that the page has put off run before the caller looks at the focus.
        wxTheApp->ProcessPendingEvents();
    };
    // Holds the id of the focused stroke, to show that choosing its own file leaves the focus
    // where it is.
    const int syncs = project.GetFocusStrokeId();
    choose(0);  // the focused file: nothing
    EXPECT_EQ(project.GetFocusStrokeId(), syncs);
    // b's file also in a disabled zone starting earlier: the enabled zone's stroke wins.
    const int32_t bMedia = int32_t(project.GetStroke(b)->GetParam(kStrokeFileID).GetNumber());
    int early = -1;
    ASSERT_TRUE(h->Edit([&] {
        CSyncScope scope(project);
        // The stroke goes to key 70, away from b's key 64, so it gets a zone that can be disabled
        // without touching b's.
        early = project.CreateStroke(bMedia, 0.5, 70, 0, 0.0, 4410.0, 0.0, 4410.0, true, 2205.0, 1102.0, true,
                                     ESearch::kUp, true);
        project.SetZoneParam(*project.GetStrokeZone(early), kZoneIsEnabled, CParamValue::Flag(false));
        project.SetStrokeParamValue(*project.GetStroke(early), kStrokeStart, CParamValue::Real(0.0));
        project.FocusStroke(a, true);
    }));
    ASSERT_GE(early, 0);
    ASSERT_TRUE(h->Edit([&] { choose(1); }));
    EXPECT_EQ(project.GetFocusStrokeId(), b);
    // With b's zone disabled too, the earliest of the disabled zones.
    ASSERT_TRUE(h->Edit([&] {
        // The focus also goes back to the first stroke, because choosing the file that already has
        // the focus does nothing.
        project.SetZoneParam(*project.GetStrokeZone(b), kZoneIsEnabled, CParamValue::Flag(false));
        project.FocusStroke(a, true);
    }));
    ASSERT_TRUE(h->Edit([&] { choose(1); }));
    EXPECT_EQ(project.GetFocusStrokeId(), early);
}

namespace {

// Counts cancel requests and whether the page's cancel button was already disabled then.
class CCancelPanel : public PageTest::CProgressRecorder {
public:
    explicit CCancelPanel(wxWindow* button) : m_button(button) {}
    // Looks at the button at the moment of the request. After the click it would be too late to
    // tell whether the button was disabled before or after asking.
    void RequestCancel() override
    {
        ++m_requests;
        m_disabledFirst = !m_button->IsEnabled();
    }
    // Not owned: the button belongs to the page, which must outlive this object.
    wxWindow* m_button;
    int m_requests = 0;
    bool m_disabledFirst = false;
};

}  // namespace

TEST_F(SimplePage, CancelDisablesItselfBeforeAskingToCancel)
{
    CTabSimple& p = Page();
    // Nothing hands the panel to the page: being alive is enough for it to receive the request.
    CCancelPanel panel(p.Controls().m_btnCancel);
    // Enabled first, or the final check for a disabled button would pass without the click having
    // done anything.
    p.Controls().m_btnCancel->Enable(true);
    Click(p.Controls().m_btnCancel);
    EXPECT_EQ(panel.m_requests, 1);
    EXPECT_TRUE(panel.m_disabledFirst);
    EXPECT_FALSE(p.Controls().m_btnCancel->IsEnabled());
}

// From the start of a generation or transfer to its end the cancel button stands in for the
// transfer button, and Escape presses it.
TEST_F(SimplePage, RunningJobShowsItsCancelAndEscapePressesIt)
{
    CTabSimple& p = Page();
    CCancelPanel panel(p.Controls().m_btnCancel);
    ASSERT_FALSE(p.Controls().m_btnCancel->IsShown());
    EXPECT_EQ(0, p.OnKey(WXK_ESCAPE, true)) << "nothing runs: Escape is not taken";
    EXPECT_EQ(0, panel.m_requests);
    // A completed generation still counts as running, as a transfer can follow it. Completion of
    // the transfer, a cancel, an error and a closed project each end the job, and each is tried
    // from a running state.
    const std::pair<int, bool> states[] = {
        {kGenerating, true},  {kGenerateComplete, true}, {kDownloading, true}, {kDownloadComplete, false},
        {kGenerating, true},  {kCancel, false},          {kGenerating, true},  {kError, false},
        {kDownloading, true}, {kProjectClosed, false},
    };
    for (const auto& [state, running] : states) {
        CEventAppState event(state, wxS("state text"));
        event.SetPercent(-1);
        p.GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(running, p.Controls().m_btnCancel->IsShown()) << state;
        EXPECT_EQ(!running, p.Controls().m_btnTransfer->IsShown()) << state;
        if (running) {
            // Each new job must find the button enabled again, since pressing it in an earlier job
            // would have left it disabled.
            EXPECT_TRUE(p.Controls().m_btnCancel->IsEnabled()) << state;
        }
    }
    CEventAppState generating(kGenerating, wxS("Generating..."));
    generating.SetPercent(10);
    p.GetEventHandler()->ProcessEvent(generating);
    // OnKey returns 1 when the page takes the key and 0 when it leaves it to others. After the
    // press the button is disabled, and that is why a second Escape is not taken.
    EXPECT_EQ(1, p.OnKey(WXK_ESCAPE, true));
    EXPECT_EQ(1, panel.m_requests) << "Escape pressed the cancel button";
    EXPECT_FALSE(p.Controls().m_btnCancel->IsEnabled());
    EXPECT_EQ(0, p.OnKey(WXK_ESCAPE, true)) << "pressed once";
    EXPECT_EQ(1, panel.m_requests);
}

// The one box at the end of an import that refused files, as the user sees it: written by sox
// (a 24-bit file sox stores as WAVE_FORMAT_EXTENSIBLE, a good file cut short) and by hand.
TEST_F(SimplePage, ImportSummaryScreenshot)
{
    VaskTest::CScratchDir dir;
    const std::filesystem::path folder = dir / "Grand";
    std::filesystem::create_directories(folder);
    // Runs sox through the shell, with the path quoted because the file names hold blanks. An exit
    // status of zero means that the file was written.
    auto sox = [&](const std::string& name, const std::string& format) {
        const std::string command = "sox -q -n " + format + " \"" + (folder / name).string() + "\" synth 0.3 sine 262";
        return std::system(command.c_str()) == 0;
    };
    ASSERT_TRUE(sox("Grand C4.wav", "-r 44100 -b 16 -c 1"));
    ASSERT_TRUE(sox("Ext F4.wav", "-r 44100 -b 24 -c 2"));
    ASSERT_TRUE(sox("Cut G4.wav", "-r 44100 -b 16 -c 1"));
    // The whole file holds 0.3 s x 44100 x 2 = 26460 bytes of sound after its header. At 2000
    // bytes the header stays intact and promises far more than is there.
    std::filesystem::resize_file(folder / "Cut G4.wav", 2000);
    VaskTest::WriteText(folder / "Empty A4.wav", "");
    VaskTest::WriteText(folder / "Notes B4.wav", "these are notes, not audio");
    ASSERT_TRUE(sox("Low C5.wav", "-r 22050 -b 16 -c 1"));

    VaskTest::CScopedPrompt prompt;
    // The answer has to be queued before the import runs, because the import asks for its folder
    // through this prompt.
    prompt.m_prompt.m_folders.push_back(wxString::FromUTF8(folder.string()));
    ImportRun::CImportRun run;
    run.ImportFolder(true);
    // Five files are refused, yet the user gets one box that lists them all.
    ASSERT_EQ(1u, prompt.m_prompt.m_boxes.size());
    const auto& box = prompt.m_prompt.m_boxes[0];
    EXPECT_EQ("Files Not Imported", box.m_title);
    for (const char* reason : {"Ext F4.wav: 24-bit WAVE_FORMAT_EXTENSIBLE is not supported: save it as plain PCM WAV",
                               "Cut G4.wav: its header claims", "Empty A4.wav: the file is empty (0 bytes)",
                               "Notes B4.wav: it is not a WAV file", "Low C5.wav: a sample rate of 22050 Hz"})
        EXPECT_NE(wxNOT_FOUND, box.m_text.Find(wxString::FromUTF8(reason))) << reason << " in\n" << box.m_text;
    // The one good file must not be named among the refused.
    EXPECT_EQ(wxNOT_FOUND, box.m_text.Find("Grand C4"));

    // The import was answered by the scripted prompt, so no real box was ever shown. This one is
    // built from the recorded text, title and style to take its picture.
    Kivo::CDlgMsg dialog(nullptr, box.m_text, box.m_title, box.m_style);
    // Queued before ShowModal, which does not return until the box is closed. The call runs inside
    // the box's own event loop, takes the picture and ends it; queued afterwards, it would never
    // be reached.
    wxTheApp->CallAfter([&dialog] {
        VaskTest::YieldUntil([&dialog] { return dialog.IsShown(); }, 100);
        VaskTest::YieldUntil([] { return false; }, 50);  // until the box has painted
        VaskTest::WriteScreenshot(VaskTest::RenderWindow(&dialog), "import-summary");
        dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();
}

TEST_F(SimplePage, RootKeySpinClearsWarningsOrMovesTheFocusedStroke)
{
    using namespace Project;
    CTabSimple& p = Page();
    CStrokeWarnings::Create();
    const int a = h->AddStroke("a", 60);
    const int b = h->AddStroke("b", 64);
    ASSERT_GE(b, 0);
    CProject& project = h->Project();
    ASSERT_TRUE(h->Edit([&] {
        CSyncScope scope(project);
        // Both strokes get a warning, so that clearing one can be told from clearing all. The
        // warnings are looked up by key, 60 and 64.
        project.SetStrokeParamValue(a, kStrokeStrokeWarnInfo, CParamValue::Int(1));
        project.SetStrokeParamValue(b, kStrokeStrokeWarnInfo, CParamValue::Int(1));
        project.FocusStroke(a, true);
    }));
    ASSERT_TRUE(CStrokeWarnings::Get()->ZoneHasWarning(60));
    ASSERT_TRUE(CStrokeWarnings::Get()->ZoneHasWarning(64));
    // One zone selected: the zone at the shown key only.
    ASSERT_TRUE(h->Edit([&] { SendSpin(p.Controls().m_spinRootKey, 60.0, Widgets::CSpinCtrlCustomEvent::kSecondCommand); }));
    EXPECT_FALSE(CStrokeWarnings::Get()->ZoneHasWarning(60));
    EXPECT_TRUE(CStrokeWarnings::Get()->ZoneHasWarning(64));
    // A plain change moves the focused stroke to the key.
    ASSERT_TRUE(h->Edit([&] { SendSpin(p.Controls().m_spinRootKey, 67.0, Widgets::CSpinCtrlCustomEvent::kChanged); }));
    const CZone* zone = project.GetStrokeZone(a);
    ASSERT_NE(zone, nullptr);
    // The focused stroke's zone now has the new key, while the other stroke, which is not focused,
    // keeps 64.
    EXPECT_EQ(zone->GetParam(kZoneRootKey).GetNumber(), 67.0);
    EXPECT_EQ(project.GetStrokeZone(b)->GetParam(kZoneRootKey).GetNumber(), 64.0);
    CStrokeWarnings::Destroy();
}
