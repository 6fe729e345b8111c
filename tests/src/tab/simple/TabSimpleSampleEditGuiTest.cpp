// The one-page editor's sample editing commands through its controls and menus: loop tuning,
// the loop copy to all strokes, the graph's selection and context menus with the split at the
// cursor, the sample list's clicks and menu commands, the zone select button and the reasons
// of the spin controls.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <wx/xrc/xmlres.h>

#include "audio/PitchCache.h"
#include "kivo/app/Services.h"
#include "project/EditModes.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/StrokeWarnings.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/panel/graph/core/PlotModel.h"
#include "src/tab/simple/GraphContextMenu.h"
#include "src/tab/simple/TabSimple.h"
#include "tests/src/tab/simple/TabSimpleProbe.h"
#include "src/tab/simple/logic/Markers.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/FakePopupMenu.h"
#include "tests/support/ScriptedPrompt.h"
#include "widgets/ButtonPanels.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/SpinEvents.h"
#include "widgets/Theme.h"
#include "widgets/Toggles.h"
#include "widgets/logic/ModifierKeys.h"

namespace {

using namespace Project;
using PageTest::CPageHarness;

class SimpleSampleEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = std::make_unique<CPageHarness>(new CTabSimple);
        ASSERT_TRUE(h->Page());
    }
    CTabSimple& Page() { return *static_cast<CTabSimple*>(h->Page()); }
    CProject& Proj() { return h->Project(); }
    double Num(int id, int32_t param) { return Proj().GetStroke(id)->GetNumber(param); }
    // Sets stroke parameters in one change and waits for its notification.
    void Set(int id, std::initializer_list<std::pair<int32_t, double>> values)
    {
        ASSERT_TRUE(h->Edit([&] {
            CSyncScope scope(Proj());
            for (const auto& [param, value] : values)
                Proj().SetStrokeParamValue(id, param, CParamValue(Proj().GetStroke(id)->GetDesc(param).GetType(), value));
        }));
    }
    bool ProcessMenu(int id)
    {
        return h->Edit([&] {
            wxCommandEvent event(wxEVT_MENU, id);
            event.SetEventObject(&Page());
            Page().GetEventHandler()->ProcessEvent(event);
        });
    }
    bool RendersFocus()
    {
        return VaskTest::YieldUntil([&] { return Page().GetStroke() != nullptr; });
    }

    Widgets::CTheme m_theme;
    std::unique_ptr<CPageHarness> h;
};

void Press(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void SendSpinEvent(Widgets::CSpinCtrlCustom* spin, double value, int kind)
{
    Widgets::CSpinCtrlCustomEvent event(Widgets::EVT_SPINCTRL_CUSTOM, spin->GetId(), value, kind);
    event.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(event);
}

// A selection-element event of the graph as the plot sends it.
void SendSelection(CTabSimple& page, int phase, int32_t first, int32_t last)
{
    CGraphMarkerEvent event(0);
    event.m_elementType = 13;
    event.m_action = phase;
    event.m_range = {first, last};
    event.SetEventObject(page.GetGraph());
    page.GetGraph()->GetEventHandler()->ProcessEvent(event);
}

class CScriptedKeys : public Widgets::IKeyState {
public:
    CScriptedKeys() : m_guard(*this) {}
    bool IsAltDown() const override { return false; }
    bool IsControlDown() const override { return m_control; }
    bool IsShiftDown() const override { return m_shift; }
    bool m_control = false;
    bool m_shift = false;

private:
    Kivo::TScopedService<Widgets::IKeyState> m_guard;
};

double LoopLengthOf(const CStroke& stroke) { return TabSimple::SMarkers(stroke, 0, 0).GetLoopLength(); }

TEST_F(SimpleSampleEdit, LoopTuningStepsAHundredthOfThePitchPeriod)
{
    const struct {
        const char* what;
        double hz, amplitude;
        double step;  // frames per press at 44.1 kHz
    } cases[] = {
        {"a confident 100 Hz tone", 100.0, 12000.0, 4.41},
        // No confident estimate: the root key's frequency (key 60).
        {"silence", 100.0, 0.0, 44100.0 / (440.0 * std::pow(2.0, -9.0 / 12.0)) / 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.reset();
        SetUp();
        NAudio::ClearPitchCache();
        const int id = h->AddStroke(c.amplitude > 0 ? "tone" : "quiet", 60, c.hz, c.amplitude);
        ASSERT_GE(id, 0);
        ASSERT_TRUE(RendersFocus());
        const double before = LoopLengthOf(*Proj().GetStroke(id));
        ASSERT_TRUE(h->Edit([&] { Press(Page().Controls().m_btnLoopTunePlus); }));
        EXPECT_NEAR(LoopLengthOf(*Proj().GetStroke(id)) - before, c.step, 1e-3);
        ASSERT_TRUE(h->Edit([&] { Press(Page().Controls().m_btnLoopTuneMinus); }));
        ASSERT_TRUE(h->Edit([&] { Press(Page().Controls().m_btnLoopTuneMinus); }));
        EXPECT_NEAR(LoopLengthOf(*Proj().GetStroke(id)) - before, -c.step, 1e-3);
    }
    // Without a valid focus nothing changes.
    const int id = Proj().GetFocusStrokeId();
    const double before = LoopLengthOf(*Proj().GetStroke(id));
    ASSERT_TRUE(h->Edit([&] { Proj().ClearFocus(); }));
    Press(Page().Controls().m_btnLoopTunePlus);
    EXPECT_EQ(LoopLengthOf(*Proj().GetStroke(id)), before);
}

TEST_F(SimpleSampleEdit, LoopCopyReachesEveryOtherStrokeInOneChange)
{
    const int a = h->AddStroke("a", 60);
    const int b = h->AddStroke("b", 60, 330.0);  // after the focused one, in its zone
    const int c = h->AddStroke("c", 64, 220.0);
    ASSERT_GE(c, 0);
    ASSERT_EQ(Proj().GetStrokeZone(a), Proj().GetStrokeZone(b));
    Set(a, {{kStrokeStart, 0.0}, {kStrokeLoopStart, 2000.0}, {kStrokeLoopLengthLong, 1000.0}, {kStrokeStop, 3000.0},
            {kStrokeLoopEnabled, 1.0}, {kStrokeFadeOutEnable, 1.0}, {kStrokeLoopDecay, 1.5}});
    Set(b, {{kStrokeStart, 100.0}, {kStrokeFadeOutEnable, 0.0}, {kStrokeLoopEnabled, 0.0}});
    Set(c, {{kStrokeStart, 0.0}, {kStrokeFadeOutEnable, 0.0}, {kStrokeLoopEnabled, 0.0}});
    ASSERT_TRUE(h->Edit([&] { Proj().FocusStroke(a, false); }));
    const TabSimple::SMarkers source(*Proj().GetStroke(a), 0, 0);
    const double kPeriod = 44100.0 / 220.0;  // the longest of the three tones' periods

    // Handled by the page: the main frame's own command would send it back to the page.
    int reachedFrame = 0;
    const int copyId = wxXmlResource::GetXRCID(wxS("ID_MENUITEM_LOOP_COPY_ALL"));
    h->Frame()->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++reachedFrame; }, copyId);
    ASSERT_TRUE(ProcessMenu(copyId));
    EXPECT_EQ(reachedFrame, 0);

    for (int id : {b, c}) {
        const CStroke& s = *Proj().GetStroke(id);
        const TabSimple::SMarkers m(s, 0, 0);
        EXPECT_TRUE(m.IsLoopOn()) << id;
        // The editor places the loop on the stroke's own waveform: within a period of the copy.
        EXPECT_NEAR(m.GetLoopStart() - m.GetStart(), source.GetLoopStart() - source.GetStart(), kPeriod) << id;
        EXPECT_NEAR(m.GetLoopLength(), source.GetLoopLength(), kPeriod) << id;
        EXPECT_EQ(s.GetNumber(kStrokeFadeOutEnable), 1.0) << id;
        EXPECT_DOUBLE_EQ(s.GetNumber(kStrokeLoopDecay), 1.5) << id;
        EXPECT_EQ(s.GetNumber(kStrokeLoopDecayEnabled), 1.0) << id;
    }
    EXPECT_NEAR(TabSimple::SMarkers(*Proj().GetStroke(b), 0, 0).GetLoopStart(), 2100.0, kPeriod);
    // The focused stroke keeps its loop.
    EXPECT_EQ(TabSimple::SMarkers(*Proj().GetStroke(a), 0, 0).GetLoopStart(), source.GetLoopStart());
    EXPECT_EQ(Proj().GetInstrumentParam(kInstLoopDecayEnabled), 1.0);
}

TEST_F(SimpleSampleEdit, SelectionDragShowsItsMenuOnlyWhenWide)
{
    CTabSimple& p = Page();
    const int id = h->AddStroke("a", 60);
    ASSERT_GE(id, 0);
    ASSERT_TRUE(RendersFocus());
    WidgetsTest::CFakePopupMenu menu;
    menu.m_answer = CTabSimple::kMenuZoomSelection;

    SendSelection(p, 0, 500, 900);
    EXPECT_EQ(Probe(p).GetGraphSelection(), (std::pair<int, int>{0, 0}));
    SendSelection(p, 1, 500, 900);
    EXPECT_EQ(Probe(p).GetGraphSelection(), (std::pair<int, int>{500, 900}));
    EXPECT_EQ(menu.m_shows, 0);
    // Zero width at the drop: no menu.
    SendSelection(p, 2, 700, 700);
    EXPECT_EQ(menu.m_shows, 0);
    EXPECT_EQ(Probe(p).GetGraphSelection(), (std::pair<int, int>{700, 700}));

    SendSelection(p, 2, 1000, 2000);
    ASSERT_EQ(menu.m_shows, 1);
    ASSERT_EQ(menu.m_entries.size(), 2u);
    EXPECT_EQ(menu.m_entries[0].m_id, CTabSimple::kMenuZoomSelection);
    EXPECT_EQ(menu.m_entries[0].m_text, "Zoom Selection");
    EXPECT_EQ(menu.m_entries[1].m_id, CTabSimple::kMenuImportSelection);
    EXPECT_EQ(menu.m_entries[1].m_text, "Import Selection");
    // "Zoom Selection" shows the selected range.
    const SGraphRange visible = p.GetGraph()->GetPlot()->GetVisibleRange();
    EXPECT_NEAR(visible.first, 1000, 2);
    EXPECT_NEAR(visible.last, 2000, 2);
}

TEST_F(SimpleSampleEdit, GraphContextMenuCommandsOnTheFocusedStroke)
{
    CTabSimple& p = Page();
    const int a = h->AddStroke("a", 60);
    ASSERT_GE(a, 0);
    ASSERT_TRUE(RendersFocus());
    Set(a, {{kStrokeStart, 0.0}, {kStrokeLoopEnabled, 0.0}, {kStrokeStop, 4000.0}});
    Plot::CPlotModel& held = p.GetGraph()->GetPlot()->Model();

    // The graph holds its hover line while the menu is open, and lets go when it closes
    // with or without a choice.
    struct CWatchingMenu : WidgetsTest::CFakePopupMenu {
        Plot::CPlotModel* model = nullptr;
        std::vector<bool> heldWhileShown;
        int DoShow(wxWindow& w, const std::vector<Widgets::SMenuEntry>& e, const wxPoint& pos) override
        {
            heldWhileShown.push_back(model->GetHoverLineHeld());
            return CFakePopupMenu::DoShow(w, e, pos);
        }
    } menu;
    menu.model = &held;
    menu.m_script = {Widgets::IPopupMenu::kNoChoice, TabSimple::kMenuMarkerStart};
    Probe(p).OnGraphContextMenu(1200.0);
    ASSERT_TRUE(h->Edit([&] { Probe(p).OnGraphContextMenu(300.0); }));
    EXPECT_EQ(menu.heldWhileShown, (std::vector<bool>{true, true}));
    EXPECT_FALSE(held.GetHoverLineHeld());
    EXPECT_EQ(Probe(p).GetMenuPosition(), 300.0);
    EXPECT_NEAR(Num(a, kStrokeStart), 300.0, 1.0);
    // Only enabled entries can be chosen: the menu was built for the position.
    ASSERT_NE(Widgets::FindMenuEntry(menu.m_entries, TabSimple::kMenuSplitSample), nullptr);

    const struct {
        int id;
        int32_t param;
        double position, expect;
    } markers[] = {
        {TabSimple::kMenuMarkerStop, kStrokeStop, 3500.0, 3500.0},
        {TabSimple::kMenuMarkerStart, kStrokeStart, 500.0, 500.0},
    };
    for (const auto& m : markers) {
        menu.m_script = {m.id};
        ASSERT_TRUE(h->Edit([&] { Probe(p).OnGraphContextMenu(m.position); }));
        EXPECT_NEAR(Num(a, m.param), m.expect, 1.0) << m.id;
    }
    // Vertical zoom entries reach the graph handler.
    menu.m_script = {TabSimple::kMenuVerticalX10};
    Probe(p).OnGraphContextMenu(1000.0);
    EXPECT_NE(p.GetGraphHandler()->GetVerticalFactor(), 1.0);
    menu.m_script = {TabSimple::kMenuVerticalAll};
    Probe(p).OnGraphContextMenu(1000.0);
    EXPECT_EQ(p.GetGraphHandler()->GetVerticalFactor(), 1.0);
    // "Remove Sample" removes the focused stroke.
    menu.m_script = {TabSimple::kMenuRemoveSample};
    ASSERT_TRUE(h->Edit([&] { Probe(p).OnGraphContextMenu(1000.0); }));
    EXPECT_EQ(Proj().GetStroke(a), nullptr);
}

TEST_F(SimpleSampleEdit, SplitWritesTheCutBeforeAskingForTheImport)
{
    CTabSimple& p = Page();
    const int a = h->AddStroke("a", 60);
    ASSERT_GE(a, 0);
    ASSERT_TRUE(RendersFocus());
    Set(a, {{kStrokeStart, 0.0}, {kStrokeLoopEnabled, 0.0}, {kStrokeStop, 4000.0}});
    struct SSeen {
        double stop;
        std::pair<int, int> selection;
    };
    std::vector<SSeen> imports;
    h->Frame()->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { imports.push_back({Num(a, kStrokeStop), Probe(p).GetGraphSelection()}); },
        wxXmlResource::GetXRCID(wxS("ID_MENUITEM_IMPORT_SELECTION")));
    WidgetsTest::CFakePopupMenu menu;
    menu.m_answer = TabSimple::kMenuSplitSample;
    // At or after the stop: nothing.
    for (double at : {4000.0, 4200.0}) {
        Probe(p).OnGraphContextMenu(at);
        EXPECT_TRUE(imports.empty()) << at;
        EXPECT_EQ(Num(a, kStrokeStop), 4000.0) << at;
    }
    ASSERT_TRUE(h->Edit([&] { Probe(p).OnGraphContextMenu(1500.4); }));
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_NEAR(imports[0].stop, 1500.4, 1.0);
    EXPECT_EQ(imports[0].selection, (std::pair<int, int>{1501, 4000}));
    // The page answers the main frame's question for the range.
    int start = 0, end = 0;
    p.GetSelectionRange(start, end);
    EXPECT_EQ(start, 1501);
    EXPECT_EQ(end, 4000);
}

TEST_F(SimpleSampleEdit, SampleListClicksByModifierKeys)
{
    CTabSimple& p = Page();
    const int a = h->AddStroke("a", 60);
    const int b = h->AddStroke("b", 60, 330.0);
    const int c = h->AddStroke("c", 60, 220.0);
    ASSERT_GE(c, 0);
    ASSERT_EQ(Proj().GetFocusZone()->GetStrokeCount(), 3);
    std::vector<int32_t> rows(3);
    const TabSimple::CPageEdits edits;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(edits.StrokeIdAt(i));
        rows[size_t(i)] = *edits.StrokeIdAt(i);
    }
    auto selected = [&] { return Proj().GetSelection(ESelection::kStrokes); };
    CScriptedKeys keys;
    ASSERT_TRUE(h->Edit([&] {
        Proj().FocusStroke(rows[0], false);
        Proj().SetSelection(ESelection::kStrokes, {rows[0]});
    }));

    // Ctrl: toggled into the selection and focused, then out again with the focus moving back.
    keys.m_control = true;
    ASSERT_TRUE(h->Edit([&] { p.OnSampleClicked(2); }));
    EXPECT_TRUE(Proj().IsSelected(ESelection::kStrokes, rows[2]));
    EXPECT_EQ(Proj().GetFocusStrokeId(), rows[2]);
    ASSERT_TRUE(h->Edit([&] { p.OnSampleClicked(2); }));
    EXPECT_FALSE(Proj().IsSelected(ESelection::kStrokes, rows[2]));
    EXPECT_EQ(Proj().GetFocusStrokeId(), rows[0]);
    // The sole selected stroke stays.
    p.OnSampleClicked(0);
    EXPECT_EQ(selected(), (std::vector<int32_t>{rows[0]}));
    // Shift: the range from the focused stroke.
    keys.m_control = false;
    keys.m_shift = true;
    ASSERT_TRUE(h->Edit([&] { p.OnSampleClicked(2); }));
    EXPECT_EQ(selected().size(), 3u);
    // Nothing held: focus only, keeping a selection that holds the stroke.
    keys.m_shift = false;
    ASSERT_TRUE(h->Edit([&] { p.OnSampleClicked(1); }));
    EXPECT_EQ(Proj().GetFocusStrokeId(), rows[1]);
    EXPECT_EQ(selected().size(), 3u);
    // A row past the zone's strokes changes nothing.
    p.OnSampleClicked(7);
    EXPECT_EQ(Proj().GetFocusStrokeId(), rows[1]);
    (void)a;
    (void)b;
}

TEST_F(SimpleSampleEdit, SampleMenuCommandsAndZoneTools)
{
    CTabSimple& p = Page();
    CStrokeWarnings::Create();
    const int a = h->AddStroke("a", 60);
    const int b = h->AddStroke("b", 60, 330.0);
    const int c = h->AddStroke("c", 64);
    ASSERT_GE(c, 0);
    ASSERT_TRUE(h->Edit([&] { Proj().FocusStroke(a, false); }));
    const TabSimple::CPageEdits edits;
    const int32_t first = edits.StrokeIdAt(0).value_or(-1);
    const int32_t second = edits.StrokeIdAt(1).value_or(-1);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    // The zone select button selects the focused zone's strokes; again it goes back to the focus.
    ASSERT_TRUE(h->Edit([&] { Press(p.Controls().m_btnZoneSelect); }));
    EXPECT_EQ(Proj().GetSelection(ESelection::kStrokes).size(), 2u);
    ASSERT_TRUE(h->Edit([&] { Press(p.Controls().m_btnZoneSelect); }));
    EXPECT_EQ(Proj().GetSelection(ESelection::kStrokes).size(), 1u);
    // A click on the zone section's free area clears the selection.
    ASSERT_TRUE(h->Edit([&] { Press(p.Controls().m_btnZoneSelect); }));
    ASSERT_TRUE(h->Edit([&] {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(p.Controls().m_pnlZone);
        p.Controls().m_pnlZone->GetEventHandler()->ProcessEvent(down);
    }));
    EXPECT_EQ(Proj().GetSelection(ESelection::kStrokes).size(), 1u);

    // Menu commands act only when the menu's row names a stroke.
    Set(first, {{kStrokeStrokeWarnInfo, 1.0}});
    ASSERT_TRUE(CStrokeWarnings::Get()->ZoneHasWarning(60));
    WidgetsTest::CFakePopupMenu menu;
    menu.m_answer = Widgets::IPopupMenu::kNoChoice;
    p.ShowSampleMenu(0);
    ASSERT_EQ(Probe(p).GetMenuStrokeIndex(), 0);
    ProcessMenu(CTabSimple::kMenuClearWarnings);
    EXPECT_FALSE(CStrokeWarnings::Get()->ZoneHasWarning(60));
    Set(first, {{kStrokeIsEnabled, 0.0}});
    Set(second, {{kStrokeIsEnabled, 1.0}});
    ASSERT_TRUE(ProcessMenu(CTabSimple::kMenuActivateSample));
    EXPECT_EQ(Num(first, kStrokeIsEnabled), 1.0);
    EXPECT_EQ(Num(second, kStrokeIsEnabled), 0.0);
    ASSERT_TRUE(h->Edit([&] { Proj().SetSelection(ESelection::kStrokes, {first, second}); }));
    ASSERT_TRUE(ProcessMenu(CTabSimple::kMenuRemoveSample));
    EXPECT_EQ(Proj().GetStroke(first), nullptr);
    EXPECT_EQ(Proj().GetStroke(second), nullptr);
    EXPECT_NE(Proj().GetStroke(c), nullptr);
    CStrokeWarnings::Destroy();
    (void)b;
}

TEST_F(SimpleSampleEdit, SpinReasonsReachTheirActions)
{
    CTabSimple& p = Page();
    CStrokeWarnings::Create();
    VaskTest::CScopedPrompt prompt;
    const int a = h->AddStroke("a", 60);
    const int b = h->AddStroke("b", 64);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(RendersFocus());
    // "Reanalyze" (the spin's second item) runs the reanalysis, which reports.
    SendSpinEvent(p.Controls().m_spinRootKey, 60.0, Widgets::CSpinCtrlCustomEvent::kFirstCommand);
    ASSERT_EQ(prompt.m_prompt.m_boxes.size(), 1u);
    EXPECT_EQ(prompt.m_prompt.m_boxes[0].m_title, "Reanalyze Root Key");
    // "Clear Warning" with two zones selected clears both.
    Set(a, {{kStrokeStrokeWarnInfo, 1.0}});
    Set(b, {{kStrokeStrokeWarnInfo, 1.0}});
    const int zoneA = Proj().GetStrokeZone(a)->GetId();
    const int zoneB = Proj().GetStrokeZone(b)->GetId();
    ASSERT_TRUE(h->Edit([&] {
        Proj().FocusStroke(a, false);
        Proj().SetSelection(ESelection::kZones, {zoneA, zoneB});
    }));
    // The reanalysis may have moved the focused stroke to its detected key: read both keys.
    const int keyA = int(Proj().GetZone(zoneA)->GetParam(kZoneRootKey).GetNumber());
    const int keyB = int(Proj().GetZone(zoneB)->GetParam(kZoneRootKey).GetNumber());
    ASSERT_TRUE(CStrokeWarnings::Get()->ZoneHasWarning(keyA));
    ASSERT_TRUE(CStrokeWarnings::Get()->ZoneHasWarning(keyB));
    SendSpinEvent(p.Controls().m_spinRootKey, 50.0, Widgets::CSpinCtrlCustomEvent::kSecondCommand);
    EXPECT_FALSE(CStrokeWarnings::Get()->ZoneHasWarning(keyA));
    EXPECT_FALSE(CStrokeWarnings::Get()->ZoneHasWarning(keyB));
    CStrokeWarnings::Destroy();

    // "Reset" of the fade-out spin: the loop decay while looping, else the fade-out length.
    ASSERT_TRUE(h->Edit([&] { Proj().SetSelection(ESelection::kStrokes, {a}); }));
    const double decayDefault = Proj().GetStroke(a)->GetDesc(kStrokeLoopDecay).m_default.GetNumber();
    const double lengthDefault = Proj().GetStroke(a)->GetDesc(kStrokeFadeOutLength).m_default.GetNumber();
    const struct {
        bool looping;
        int32_t param;
        double reset;
    } resets[] = {{true, kStrokeLoopDecay, decayDefault}, {false, kStrokeFadeOutLength, lengthDefault}};
    for (const auto& r : resets) {
        Set(a, {{kStrokeLoopEnabled, r.looping ? 1.0 : 0.0}, {kStrokeLoopDecay, 2.0}, {kStrokeFadeOutLength, 3000.0}});
        ASSERT_TRUE(h->Edit([&] { SendSpinEvent(p.Controls().m_spinFadeOut, 100.0, Widgets::CSpinCtrlCustomEvent::kReset); }));
        EXPECT_EQ(Num(a, r.param), r.reset) << r.looping;
    }
}

}  // namespace
