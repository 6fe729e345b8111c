// The loop page in the page harness: its render options and graph styles, the group
// enabling of the change handling (no focus, fade-out with a loop, the phase adjust of a
// short loop), the decay sliders' scale, the loop type and curve radio buttons on every
// selected stroke, "Apply Loop" with its report through the prompt seam, the trim view, and
// the page on placeholders when its layout is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "audio/AStroke.h"
#include "kivo/app/Services.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/panel/graph/core/Curve.h"
#include "src/tab/TabLoop.h"
#include "tests/src/tab/PageHarness.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/StrictPlaceholders.h"
#include "widgets/Placeholder.h"
#include "widgets/logic/Layouts.h"
#include "widgets/SpinCtrl.h"

namespace {

using namespace PageTest;
using namespace Project;

// Each test makes its own instance, so it starts with a new harness and page. The setters and
// Click change the project inside harness.Edit, while SyncAll hands the page a full notification
// directly. The expectations then read the page's controls and graphs, or the stroke's parameters
// through Proj().
struct SLoopPage {
    CPageHarness harness{"CTabLoop"};
    CTabLoop& Page() { return *dynamic_cast<CTabLoop*>(harness.Page()); }
    CProject& Proj() { return harness.Project(); }
    // A null control reads as not enabled, so callers need no null check of their own. wxWidgets
    // also reports a window as not enabled while one of its parents is disabled.
    bool Enabled(const char* name) { return Page().GetControl(name) && Page().GetControl(name)->IsEnabled(); }
    // The result of GetStroke is dereferenced, so id must name a stroke that exists in the
    // project.
    void SetStroke(int id, int param, const CParamValue& value)
    {
        harness.Edit([&] { Proj().SetStrokeParam(*Proj().GetStroke(id), param, value, EStrokeSet::kPlain); });
    }
    void SetInstrument(int param, double value)
    {
        harness.Edit([&] { Proj().SetInstrumentParamValue(param, CParamValue::Real(value)); });
    }
    // A notification at the level of everything, as after opening a project.
    void SyncAll()
    {
        CSyncInfo info(ESync::kAll);
        harness.OnSync(Proj(), info);
    }
    // Sends the radio button's event by hand instead of pressing the native button, so the page's
    // handler runs synchronously within the edit. The ASSERT returns from Click alone: after a
    // missing control the calling test carries on, with a failure recorded.
    void Click(const char* name)
    {
        wxWindow* w = Page().GetControl(name);
        ASSERT_NE(w, nullptr) << name;
        wxCommandEvent event(wxEVT_RADIOBUTTON, w->GetId());
        event.SetEventObject(w);
        harness.Edit([&] { w->GetEventHandler()->ProcessEvent(event); });
    }
};

TEST(LoopPage, RenderOptionsAndGraphStyles)
{
    SLoopPage p;
    NAudio::SRenderSettings settings;
    p.Page().GetStrokeRenderOptions(settings);
    // The ten values are given by position, so they depend on the order in which SRenderSettings
    // takes them.
    EXPECT_EQ(settings, (NAudio::SRenderSettings{0, 1, 0, 0, 1, 3, 0, 1, 1, 0}));

    // Packs the twelve switches into one vector, so a whole style is compared in one expectation.
    // The order here is the key to the true/false lists below; a switch added or moved here must
    // be added or moved there too.
    const auto flags = [](const GraphViewState& s) {
        return std::vector<bool>{s.allowBeforeStart, s.scrollBarEnabled,  s.allButtonEnabled, s.hoverLineEnabled,
                                 s.selectionEnabled, s.selectionMode,     s.xControlsEnabled, s.yControlsEnabled,
                                 s.zoomButtonsShown, s.timeLabelsVisible, s.amplitudeLabelsShown, s.welcomeEnabled};
    };
    GraphViewState upper, trim;
    p.Page().GetCurveStyle(upper, 0);
    p.Page().GetCurveStyle(trim, 1);
    // In the lambda's order, the upper graph has on: the scroll bar, the "all" button, the zoom
    // buttons, and the time and amplitude labels.
    EXPECT_EQ(flags(upper), (std::vector<bool>{false, true, true, false, false, false, false, false, true, true, true, false}));
    // The trim graph differs in four places: it allows a view before the start, and has no scroll
    // bar, "all" button or amplitude labels.
    EXPECT_EQ(flags(trim), (std::vector<bool>{true, false, false, false, false, false, false, false, true, true, false, false}));
    EXPECT_EQ(upper.zoomMode, 1);
    EXPECT_EQ(trim.zoomMode, 1);
    EXPECT_EQ(upper.yScaleMode, 1);
    EXPECT_EQ(trim.yScaleMode, 2);
    // An index that is neither graph, negative ones included, gets the upper graph's style. Index
    // 1 alone selects the trim style here.
    for (int index : {-1, 2, 7}) {
        GraphViewState other;
        p.Page().GetCurveStyle(other, index);
        EXPECT_EQ(flags(other), flags(upper)) << index;
        EXPECT_EQ(other.yScaleMode, upper.yScaleMode) << index;
    }
    // The factor between neighbouring decay slider positions. Its 49th power is about 700, so 49
    // steps span times in a ratio of 1 to 700.
    EXPECT_NEAR(p.Page().m_decayStep, 1.14304, 1e-5);
    EXPECT_EQ(p.Page().GetTitle(), "Sample Loop/Stop");
    EXPECT_EQ(p.Page().GetTabId(), 1);
}

TEST(LoopPage, WithoutFocusEverythingIsOff)
{
    SLoopPage p;
    // No stroke has been added, so the project has nothing to focus. The notification makes the
    // page set its controls for that state.
    p.SyncAll();
    for (const char* name : {"ID_RADIOBUTTON_LOOPTYPE_LONG", "ID_TEXT_STROKE_LOOP_START", "ID_TEXT_STROKE_LOOP_LENGTH",
                             "LOOP_ALG_MANUAL_wxRB", "LOOP_SHORT_RESET_wxButton", "ID_TEXTCTRL_STOP",
                             "ID_SLIDER_LOOPDCY_HI", "ID_CHECKBOX_LOOPDCY_ENABLE", "ID_BUTTON_APPLY_ALL"})
        EXPECT_FALSE(p.Enabled(name)) << name;
    // Without a stroke there is no key or pitch to name, so both labels fall back to "(n/a)" in
    // place of a frequency.
    EXPECT_EQ(p.Page().GetControl("LOOP_ALG_ROOT_KEY_wxRB")->GetLabel(), "Root Key (n/a)");
    EXPECT_EQ(p.Page().GetControl("LOOP_ALG_PITCH_ESTIMATE_wxRB")->GetLabel(), "Pitch Estimate (n/a)");
}

TEST(LoopPage, GroupsFollowTheFocusedStroke)
{
    SLoopPage p;
    // Key 69 is A4 in MIDI numbering, hence the 440 Hz in the label below. The first expectations
    // rely on the new stroke being looped already, as nothing here switches the loop on.
    const int id = p.harness.AddStroke("a4", 69);
    ASSERT_GE(id, 0);
    p.SetStroke(id, kStrokeFadeOutEnable, CParamValue::Flag(true));
    p.SyncAll();
    // Looped: the stop is off but the fade-out follows its own switch.
    EXPECT_FALSE(p.Enabled("ID_TEXTCTRL_STOP"));
    EXPECT_FALSE(p.Enabled("ID_SCROLLBAR_STOP"));
    EXPECT_TRUE(p.Enabled("ID_TEXTCTRL_STOP_FADEOUT"));
    EXPECT_TRUE(p.Enabled("ID_SCROLLBAR_STOP_FADEOUT"));
    EXPECT_TRUE(p.Enabled("ID_TEXT_STROKE_LOOP_LENGTH"));
    EXPECT_EQ(p.Page().GetControl("LOOP_ALG_ROOT_KEY_wxRB")->GetLabel(), "Root Key (440 Hz)");

    // A short loop: phase adjust only for "Manual".
    p.SetStroke(id, kStrokeShortLoopEnabled, CParamValue::Flag(true));
    struct SCase {
        int algorithm;
        bool phase;
    };
    // Value 0 is "Manual"; 2 and 1 are the two computed lengths, for which the phase adjust goes
    // off. The algorithm buttons stay enabled and the long loop's length field stays off in all
    // three cases.
    for (const SCase c : {SCase{0, true}, SCase{2, false}, SCase{1, false}}) {
        p.SetStroke(id, kStrokeShortLoopUsesPitch, CParamValue::Int(c.algorithm));
        EXPECT_EQ(p.Enabled("LOOP_SHORT_COARSE_wxSpinButton"), c.phase) << c.algorithm;
        EXPECT_EQ(p.Enabled("LOOP_SHORT_RESET_wxButton"), c.phase) << c.algorithm;
        EXPECT_TRUE(p.Enabled("LOOP_ALG_MANUAL_wxRB"));
        EXPECT_FALSE(p.Enabled("ID_TEXT_STROKE_LOOP_LENGTH"));
    }
    // 0.4 cycles of the root key.
    p.SetStroke(id, kStrokeShortLoopUsesPitch, CParamValue::Int(0));
    // The parameter counts frames at 44100 Hz: 0.4 * 44100 / 440 is about 40 frames. Less than one
    // root cycle shows as "< 1" instead of a number.
    p.SetStroke(id, kStrokeLoopLengthShort, CParamValue::Real(0.4 * 44100.0 / 440.0));
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(p.Page().GetControl("ID_TEXTCTRL_SHORTLOOP_CYCLES"))->GetValue(), "< 1");
}

// The length algorithms of a short loop on a 0.1 s A4 sine, the loop placed so that its fit
// fits or runs past the sample's end: a fit past the end reports it and keeps one root cycle;
// "Manual" never touches the length.
TEST(LoopPage, ShortLoopAlgorithmsAndTheCycleTimeMessage)
{
    // About 100.23 frames, one period of A4 at the 44100 Hz of the stroke parameters.
    const double rootCycle = 44100.0 / 440.0;
    struct SCase {
        const char* radio;
        double loopStart;
        bool message;
    };
    // The sample has 4410 frames. From 4350 just 60 remain, less than one cycle of 100.23, so
    // neither computed length can fit. From 1000 there are 3410 left, room for about 34 cycles.
    // "Manual" starts at 4300, close to the end as well, and still raises no message.
    for (const SCase c : {SCase{"LOOP_ALG_PITCH_ESTIMATE_wxRB", 4350.0, true},
                          SCase{"LOOP_ALG_ROOT_KEY_wxRB", 4350.0, true},
                          SCase{"LOOP_ALG_MANUAL_wxRB", 4300.0, false},
                          SCase{"LOOP_ALG_PITCH_ESTIMATE_wxRB", 1000.0, false},
                          SCase{"LOOP_ALG_ROOT_KEY_wxRB", 1000.0, false}}) {
        SCOPED_TRACE(std::string(c.radio) + " at " + std::to_string(c.loopStart));
        SLoopPage p;
        const int id = p.harness.AddStroke("a4", 69);
        ASSERT_GE(id, 0);
        p.SetStroke(id, kStrokeShortLoopEnabled, CParamValue::Flag(true));
        p.SetStroke(id, kStrokeLoopStart, CParamValue::Real(c.loopStart));
        // 11.3 cycles is deliberately no whole number, so a successful fit has to change the
        // length.
        p.SetStroke(id, kStrokeLoopLengthShort, CParamValue::Real(11.3 * rootCycle));
        // Another algorithm first, so that the click is a change.
        p.SetStroke(id, kStrokeShortLoopUsesPitch,
                    CParamValue::Int(std::string(c.radio) == "LOOP_ALG_MANUAL_wxRB" ? 2 : 0));
        p.SyncAll();
        // The case depends on the exact room behind the loop start, so setting the length must not
        // have moved it.
        ASSERT_EQ(p.Proj().GetStroke(id)->GetNumber(kStrokeLoopStart), c.loopStart);
        // Read back from the project, so the later comparisons hold whatever length was stored for
        // the 11.3 cycles.
        const double before = p.Proj().GetStroke(id)->GetNumber(kStrokeLoopLengthShort);
        // The prompt must be in place before the click, which can raise the message box. The guard
        // is declared after the prompt and so is destroyed first; the prompt outlives its
        // registration.
        VaskTest::CScriptedPrompt prompt;
        Kivo::TScopedService<Kivo::IUserPrompt> guard(prompt);
        p.Click(c.radio);
        EXPECT_EQ(p.Proj().GetStroke(id)->GetNumber(kStrokeLoopStart), c.loopStart);
        const double length = p.Proj().GetStroke(id)->GetNumber(kStrokeLoopLengthShort);
        // Both message cases start at 4350, so the length expected below is min(100.23, 4410 -
        // 4350), which is 60 frames and not a full cycle.
        if (c.message) {
            ASSERT_EQ(prompt.m_boxes.size(), 1u) << length;
            EXPECT_EQ(prompt.m_boxes[0].m_text, "Could not determine cycle time!\nReverted to nominal loop length...");
            EXPECT_EQ(prompt.m_boxes[0].m_title, "Message");
            // One root cycle, as far as the sample's end lets the loop reach.
            EXPECT_NEAR(length, std::min(rootCycle, 4410.0 - c.loopStart), 1e-6);
        } else {
            EXPECT_TRUE(prompt.m_boxes.empty());
            if (std::string(c.radio) == "LOOP_ALG_MANUAL_wxRB") {
                EXPECT_EQ(length, before);
            } else {
                // Whole cycles of the sine, found from the loop start.
                const double cycles = length / rootCycle;
                // The tolerance of 0.05 cycles is about 5 frames. The 11.3 cycles set before the
                // click would miss it by far, being 0.3 off a whole number.
                EXPECT_NEAR(cycles, std::round(cycles), 0.05) << length;
                EXPECT_NE(length, before);
            }
        }
    }
}

TEST(LoopPage, DecaySlidersOnTheScale)
{
    SLoopPage p;
    ASSERT_GE(p.harness.AddStroke("a4", 69), 0);
    struct SCase {
        double seconds;
        int position;
    };
    // The positions fit a scale on which one step multiplies the time by m_decayStep, 1.14304.
    // With 40 s at 49, 20 s lies ln 2 / ln 1.14304 = 5.2 steps lower, at 43.8, and shows as 44. 1
    // s lies 27.6 steps lower, at 21.4, and shows as 22, so a fraction goes up to the next
    // position.
    for (const SCase c : {SCase{40.0, 49}, SCase{20.0, 44}, SCase{1.0, 22}}) {
        p.SetInstrument(kInstLoopDecayHi, c.seconds);
        EXPECT_EQ(dynamic_cast<wxSlider*>(p.Page().GetControl("ID_SLIDER_LOOPDCY_HI"))->GetValue(), c.position)
            << c.seconds;
    }
    // Enter in a decay text keeps the instrument's time and shows it again.
    p.SetInstrument(kInstLoopDecayHi, 2.0);
    auto* text = dynamic_cast<wxTextCtrl*>(p.Page().GetControl("ID_TEXTCTRL_LOOPDCY_HI"));
    // ChangeValue sends no text event, so the Enter event below is the first the page hears of the
    // typed "5s".
    text->ChangeValue("5s");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, text->GetId());
    enter.SetEventObject(text);
    text->GetEventHandler()->ProcessEvent(enter);
    EXPECT_DOUBLE_EQ(p.Proj().GetInstrumentParam(kInstLoopDecayHi), 2.0);
    EXPECT_EQ(text->GetValue(), "2.0s");
}

TEST(LoopPage, LoopTypeAndCurvesOnEverySelectedStroke)
{
    SLoopPage p;
    const int a = p.harness.AddStroke("a", 60);
    const int b = p.harness.AddStroke("b", 62);
    ASSERT_GE(b, 0);
    // Both strokes are selected once, and the radio clicks below must then write to both, not just
    // to the focused one.
    p.harness.Edit([&] { p.Proj().SetSelection(ESelection::kStrokes, {a, b}); });
    const auto num = [&](int id, int param) { return p.Proj().GetStroke(id)->GetNumber(param); };
    // Gives one stroke the short flag up front, so the test can tell that "off" leaves this flag
    // alone while "long" clears it.
    p.SetStroke(a, kStrokeShortLoopEnabled, CParamValue::Flag(true));

    p.Click("ID_RADIOBUTTON_LOOPTYPE_OFF");
    for (int id : {a, b})
        EXPECT_EQ(num(id, kStrokeLoopEnabled), 0.0);
    EXPECT_EQ(num(a, kStrokeShortLoopEnabled), 1.0);  // only the loop flag
    p.Click("ID_RADIOBUTTON_LOOPTYPE_LONG");
    for (int id : {a, b}) {
        EXPECT_EQ(num(id, kStrokeLoopEnabled), 1.0);
        EXPECT_EQ(num(id, kStrokeShortLoopEnabled), 0.0);
    }
    // Three clicks in a row, checked together afterwards: loop type, curve and short cross-fade
    // write different parameters, and a later click must not undo an earlier one.
    p.Click("ID_RADIOBUTTON_LOOPTYPE_SHORT");
    p.Click("ID_RADIOBUTTON_XFMODE_CURVE2");
    p.Click("ID_RADIOBUTTON_SHORT_XFADE_10");
    for (int id : {a, b}) {
        EXPECT_EQ(num(id, kStrokeShortLoopEnabled), 1.0);
        // The curve buttons write the cross-fade mode of the long loop, even though the short loop
        // has just been chosen.
        EXPECT_EQ(num(id, kStrokeLoopXFModeLong), 2.0);
        EXPECT_EQ(num(id, kStrokeLoopXFadeShort), 10.0);
    }
}

TEST(LoopPage, ApplyLoopReportsMovedNotes)
{
    SLoopPage p;
    // The target is added before the source because the stroke added last has the focus, and
    // "Apply Loop" copies from the focused stroke. Swapping the two lines would turn the copy
    // round.
    const int target = p.harness.AddStroke("target", 62);
    const int source = p.harness.AddStroke("source", 60);
    ASSERT_GE(target, 0);
    // Places the source's loop from 3500 to 4300, near the end of the sample, which leaves little
    // room for a copy that is varied.
    p.SetStroke(source, kStrokeLoopStart, CParamValue::Real(3500.0));
    p.SetStroke(source, kStrokeLoopLengthLong, CParamValue::Real(800.0));
    p.SyncAll();
    if (auto* spin = dynamic_cast<Widgets::CSpinCtrl*>(p.harness.Page()->FindWindow("ID_SPINCTRL_VAR_APPLY_ALL")))
        spin->SetValue(99);
    // A constant in place of random numbers makes the variation, and with it the reported notes,
    // the same on every run.
    p.Page().SetRandomSource([] { return 99u; });
    VaskTest::CScriptedPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> guard(prompt);
    // Taken just before the command, so that the difference below counts the notifications of the
    // apply alone.
    const int syncs = p.Page().GetSyncCount();
    p.harness.Edit([&] { p.Page().OnApplyAll(); });
    ASSERT_EQ(prompt.m_boxes.size(), 1u);
    EXPECT_EQ(prompt.m_boxes[0].m_title, "Message");
    // D4 is the target's key 62. The source, key 60, is not listed.
    EXPECT_EQ(prompt.m_boxes[0].m_text,
              "Could not apply settings for note(s):\n\nD4\n\nMoved loops (and altered lengths)...");
    // The whole apply reaches the page as one notification, not one per stroke or parameter.
    EXPECT_EQ(p.Page().GetSyncCount(), syncs + 1);
    EXPECT_EQ(p.Proj().GetStroke(target)->GetNumber(kStrokeLoopEnabled), 1.0);
}

TEST(LoopPage, TrimViewOfALongLoop)
{
    SLoopPage p;
    const int id = p.harness.AddStroke("a4", 69);
    ASSERT_GE(id, 0);
    // The trim view depends on a system parameter, not on the stroke. Tests that turn it on turn
    // it off again as their last step.
    p.harness.Edit([&] { p.Proj().SetSystemParam(kSystemLoopTrim, CParamValue::Flag(true)); });
    p.SyncAll();
    EXPECT_TRUE(p.Page().GetGraph2()->IsShown());
    // Three cycles of A4 at the playback rate.
    EXPECT_NEAR(p.Page().GetTrimWidth(), 3.0 * 35002.0 / 440.0, 1.0);
    const auto& r = p.Page().GetStroke();
    ASSERT_TRUE(r);
    // An anchor at fraction 0.5 sits in the middle of the view, so the roughly 239 frames of the
    // three cycles spread evenly to both sides of it.
    EXPECT_DOUBLE_EQ(p.Page().GetTrimAnchor().fraction, 0.5);
    p.harness.Screenshot("loop-page");
    p.harness.Edit([&] { p.Proj().SetSystemParam(kSystemLoopTrim, CParamValue::Flag(false)); });
}

TEST(LoopPage, GraphMouseActions)
{
    SLoopPage p;
    const int id = p.harness.AddStroke("a4", 69);
    ASSERT_GE(id, 0);
    const auto num = [&](int param) { return p.Proj().GetStroke(id)->GetNumber(param); };
    // For presses that are meant to change the project. Presses expected to do nothing call
    // OnGraphMouse directly instead.
    auto act = [&](int graph, int action, int32_t frame) {
        p.harness.Edit([&] { p.Page().OnGraphMouse(graph, action, frame); });
    };
    const double start = num(kStrokeLoopStart);
    const double length = num(kStrokeLoopLengthLong);
    // Mouse positions and this loop start count frames of the rendering at 35002 Hz, while stroke
    // parameters count frames at 44100 Hz. A graph frame is therefore multiplied by 44100 / 35002,
    // about 1.26, before it is compared with a parameter.
    const int32_t loopFrame = p.Page().GetStroke()->GetLoopStart();
    struct SCase {
        const char* what;
        // Graph 0 is the upper and 1 the lower one. Action 0 is a right press, 2 a left press and
        // 3 a release.
        int graph, action;
        int32_t frame;
    };
    // Nothing changes: a right press before the loop start, and anything on the lower graph.
    for (const SCase c : {SCase{"right before the loop", 0, 0, loopFrame - 10}, SCase{"lower graph left", 1, 2, 100},
                          SCase{"lower graph right", 1, 0, loopFrame + 100}, SCase{"release", 0, 3, 100}}) {
        p.Page().OnGraphMouse(c.graph, c.action, c.frame);
        // Runs whatever the press may have queued, so a change made late would still be seen by
        // the checks below.
        wxTheApp->ProcessPendingEvents();
        EXPECT_DOUBLE_EQ(num(kStrokeLoopStart), start) << c.what;
        EXPECT_DOUBLE_EQ(num(kStrokeLoopLengthLong), length) << c.what;
    }
    // A right press after the loop start ends the loop there (500 frames of the rendering).
    act(0, 0, loopFrame + 500);
    // 500 rendering frames are about 630 frames of the parameter; one frame of tolerance covers
    // rounding.
    EXPECT_NEAR(num(kStrokeLoopLengthLong), 500.0 * 44100.0 / 35002.0, 1.0);
    // A short loop keeps its length on a right press.
    p.SetStroke(id, kStrokeShortLoopEnabled, CParamValue::Flag(true));
    const double shortLength = num(kStrokeLoopLengthShort);
    p.Page().OnGraphMouse(0, 0, loopFrame + 900);
    wxTheApp->ProcessPendingEvents();
    EXPECT_DOUBLE_EQ(num(kStrokeLoopLengthShort), shortLength);
    // Unlooped: a left press moves the stop.
    p.SetStroke(id, kStrokeLoopEnabled, CParamValue::Flag(false));
    // The loop has to be off by now: with a loop on, a left press on the upper graph moves the
    // loop start instead of the stop.
    const double stop = num(kStrokeStop);
    act(0, 2, 1000);
    // First makes sure the press moved the stop at all, then that it landed on frame 1000 of the
    // rendering, about 1260 in the parameter's frames.
    EXPECT_NE(num(kStrokeStop), stop);
    EXPECT_NEAR(num(kStrokeStop), 1000.0 * 44100.0 / 35002.0, 2.0);
}

// As a user would: a left press on the upper graph moves the loop start, "Apply Loop"
// copies it to the other samples and the moved notes come through the prompt seam.
TEST(LoopPage, ClickThenApplyLoop)
{
    SLoopPage p;
    // Added first, so that the stroke after it takes the focus and becomes the source of the copy.
    const int other = p.harness.AddStroke("other", 64);
    const int focused = p.harness.AddStroke("focused", 60);
    ASSERT_GE(other, 0);
    p.SyncAll();
    // Goes through the graph's event handler instead of calling OnGraphMouse, so the binding
    // between graph and page is tested too.
    CGraphMouseEvent press(0);
    press.m_action = 2;
    press.m_frame = 3000;
    press.SetEventObject(p.Page().GetGraph());
    p.harness.Edit([&] { p.Page().GetGraph()->GetEventHandler()->ProcessEvent(press); });
    const double start = p.Proj().GetStroke(focused)->GetNumber(kStrokeLoopStart);
    // Frame 3000 of the rendering is about frame 3780 of the parameter.
    EXPECT_NEAR(start, 3000.0 * 44100.0 / 35002.0, 2.0);

    VaskTest::CScriptedPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> guard(prompt);
    p.Page().SetRandomSource([] { return 50u; });
    wxWindow* apply = p.Page().GetControl("ID_BUTTON_APPLY_ALL");
    ASSERT_NE(apply, nullptr);
    // The event is sent by hand below and would reach the handler of a disabled button too, so the
    // enabled state is checked on its own, as a user could not click otherwise.
    ASSERT_TRUE(apply->IsEnabled());
    wxCommandEvent click(wxEVT_BUTTON, apply->GetId());
    click.SetEventObject(apply);
    p.harness.Edit([&] { apply->GetEventHandler()->ProcessEvent(click); });
    const CStroke& copy = *p.Proj().GetStroke(other);
    const CStroke& source = *p.Proj().GetStroke(focused);
    EXPECT_EQ(copy.GetNumber(kStrokeLoopEnabled), 1.0);
    // The same loop fits the same length of sample: nothing moved, no box.
    EXPECT_NEAR(copy.GetNumber(kStrokeLoopStart), source.GetNumber(kStrokeLoopStart), 2.0);
    EXPECT_NEAR(copy.GetNumber(kStrokeLoopLengthLong), source.GetNumber(kStrokeLoopLengthLong), 2.0);
    EXPECT_TRUE(prompt.m_boxes.empty());
    p.harness.Screenshot("loop-page-applied");
}

TEST(LoopPage, TrimViewOfAShortLoop)
{
    SLoopPage p;
    const int id = p.harness.AddStroke("a4", 69);
    ASSERT_GE(id, 0);
    p.SetStroke(id, kStrokeShortLoopEnabled, CParamValue::Flag(true));
    p.SetStroke(id, kStrokeLoopXFadeShort, CParamValue::Int(25));
    p.harness.Edit([&] { p.Proj().SetSystemParam(kSystemLoopTrim, CParamValue::Flag(true)); });
    p.SyncAll();
    const auto& r = p.Page().GetStroke();
    ASSERT_TRUE(r);
    // Loop start, loop length and cross-fade, all in frames of the rendering, the unit of the trim
    // view.
    const int32_t s = r->GetLoopStart(), l = r->GetLoopLength(), x = r->GetLoopXFadeFrames();
    // With a length and cross-fade of zero the expected width would be zero as well, and the
    // comparison would prove nothing.
    ASSERT_GT(l, 0);
    // Centred half a cross-fade before the loop's middle, one and a half loops wide.
    EXPECT_NEAR(p.Page().GetTrimWidth(), 1.5 * (l + x), 1.0);
    // The expression equals s + (l - x) / 2. With l = 800 and x = 200 the anchor is s + 300, 100
    // frames before the loop's middle at s + 400, and the view is 1500 frames wide.
    EXPECT_NEAR(p.Page().GetTrimAnchor().frame, s + l - (l + x) / 2, 1.0);
    p.harness.Edit([&] { p.Proj().SetSystemParam(kSystemLoopTrim, CParamValue::Flag(false)); });
}

// The second layers: over the upper graph the sample past its stop (loop off) or the
// cross-faded loop (long loop), none for a short loop; in the trim view the loop's other
// end shifted by a loop length (forward for a short loop, back for a long one).
TEST(LoopPage, SecondLayersOfBothGraphs)
{
    struct SCase {
        const char* name;
        bool loop;
        bool shortLoop;
    };
    for (const SCase c : {SCase{"no loop", false, false}, SCase{"long loop", true, false},
                          SCase{"short loop", true, true}}) {
        SCOPED_TRACE(c.name);
        SLoopPage p;
        const int id = p.harness.AddStroke("a4", 69);
        ASSERT_GE(id, 0);
        // Both flags are written in each case, so the cases do not depend on the loop state a new
        // stroke starts with.
        p.SetStroke(id, kStrokeLoopEnabled, CParamValue::Flag(c.loop));
        p.SetStroke(id, kStrokeShortLoopEnabled, CParamValue::Flag(c.shortLoop));
        p.SetStroke(id, kStrokeLoopXFadeShort, CParamValue::Int(25));
        p.harness.Edit([&] { p.Proj().SetSystemParam(kSystemLoopTrim, CParamValue::Flag(true)); });
        p.SyncAll();
        const auto& r = p.Page().GetStroke();
        ASSERT_TRUE(r);

        const auto& upper = p.Page().GetGraph()->GetPlot()->Model().GetCurves();
        // The page's main curve is marked as the sample; the first curve without that mark is the
        // second layer, and end() means there is none.
        const auto layer = std::find_if(upper.begin(), upper.end(), [](const auto& l) { return !l.sample; });
        if (c.shortLoop) {
            EXPECT_EQ(layer, upper.end()) << "a short loop has no second layer";
        } else {
            ASSERT_NE(layer, upper.end());
            const GraphCurveSpec& spec = layer->curve->GetSpec();
            EXPECT_EQ((std::vector<int>{spec.m_layer, spec.m_colourIndex, spec.m_secondColourIndex, spec.m_mode}),
                      (std::vector<int>{2, 3, 3, 1}));
            EXPECT_EQ(spec.m_offset, 0);
            auto* data = dynamic_cast<NAudio::CAStroke*>(layer->data.get());
            ASSERT_TRUE(data);
            // The layer must be rendered like the page's own stroke except for one field: noLoop
            // is 0 for the long loop, so the loop is rendered in, and noFadeOut is 1 when the loop
            // is off.
            NAudio::SRenderSettings expected = r->GetRenderSettings();
            (c.loop ? expected.noLoop : expected.noFadeOut) = c.loop ? 0 : 1;
            EXPECT_EQ(data->GetRenderSettings(), expected);
            EXPECT_NE(data, r.get()) << "a copy, never the page's own rendering";
        }

        const auto& trim = p.Page().GetGraph2()->GetPlot()->Model().GetCurves();
        const auto trimLayer = std::find_if(trim.begin(), trim.end(), [](const auto& l) { return !l.sample; });
        if (!c.loop) {
            EXPECT_EQ(trimLayer, trim.end());
        } else {
            ASSERT_NE(trimLayer, trim.end());
            const GraphCurveSpec& spec = trimLayer->curve->GetSpec();
            EXPECT_EQ((std::vector<int>{spec.m_layer, spec.m_colourIndex, spec.m_secondColourIndex, spec.m_mode}),
                      (std::vector<int>{0, 4, 4, 0}));
            auto* data = dynamic_cast<NAudio::CAStroke*>(trimLayer->data.get());
            ASSERT_TRUE(data);
            EXPECT_EQ(data->GetRenderSettings().crossFadeMode, 1);
            // This layer is rendered with noLoop set; the other end of the loop comes into view
            // through the curve's offset alone.
            EXPECT_EQ(data->GetRenderSettings().noLoop, 1);
            // The offset is taken from the layer's own rendering, in its frames: plus one loop
            // length for a short loop, minus one for a long loop.
            EXPECT_EQ(spec.m_offset, c.shortLoop ? data->GetLoopLength() : -data->GetLoopLength());
            // Plus and minus zero are equal, so with an empty loop the check above would pass
            // whatever the direction.
            EXPECT_NE(spec.m_offset, 0);
        }
        // The long loop is the one case with a second layer in both graphs: without a loop the
        // trim graph has none, and with a short loop the upper graph has none.
        if (c.loop && !c.shortLoop)
            p.harness.Screenshot("loop-page-layers",
                                 {p.Page().GetGraph()->GetPlot(), p.Page().GetGraph2()->GetPlot()});
        p.harness.Edit([&] { p.Proj().SetSystemParam(kSystemLoopTrim, CParamValue::Flag(false)); });
    }
}

// The short loop's diagnostic texts: 10.5 root cycles of A4 at 44100 Hz.
TEST(LoopPage, ShortLoopTexts)
{
    SLoopPage p;
    const int id = p.harness.AddStroke("a4", 69);
    ASSERT_GE(id, 0);
    const double length = 10.5 * 44100.0 / 440.0;  // 1052.386... frames
    p.SetStroke(id, kStrokeShortLoopEnabled, CParamValue::Flag(true));
    p.SetStroke(id, kStrokeShortLoopUsesPitch, CParamValue::Int(0));
    p.SetStroke(id, kStrokeLoopLengthShort, CParamValue::Real(length));
    p.SyncAll();
    const auto& r = p.Page().GetStroke();
    ASSERT_TRUE(r);
    // A control that is not found yields "(none)", so the comparison fails with a readable text
    // instead of dereferencing null.
    const auto label = [&p](const char* name) {
        wxWindow* w = p.Page().GetControl(name);
        return w ? w->GetLabel().utf8_string() : std::string("(none)");
    };
    // At 35002 Hz the loop is 835.27... frames: 835, 0.570 cent short of the exact length.
    const double exact = length * 35002.0 / 44100.0;
    // The absolute length is the stored parameter at 44100 Hz, fraction included, not the whole
    // number of frames that is played.
    EXPECT_EQ(label("ID_STATIC_SHORT_LENGTH_ABSOLUTE"), "Abs:1052.3864 frames");
    EXPECT_EQ(label("ID_STATIC_SHORT_LENGTH_VIRTUAL"),
              wxString::Format("VLen:835 (adj:%f cent)", 1200.0 * std::log2(exact / 835.0)).utf8_string());
    // Pins the formula that built the expected text to a plain number: 835.275 against 835 frames
    // is 0.570 cent.
    EXPECT_NEAR(1200.0 * std::log2(exact / 835.0), 0.570, 0.001);
    // Compared with the rendering's own loop length, so the text must follow what was rendered and
    // not the calculation above.
    EXPECT_EQ(label("ID_STATIC_SHORT_LENGTH_ADJUST"), "SYSTEM VL:" + std::to_string(r->GetLoopLength()));
    // 10.5 cycles round to 11 (half up): 10.5 / 11 is 80.5 cent flat.
    EXPECT_EQ(label("ID_STATIC_SHORT_LENGTH_PERIOD"), "P:10.50");
    // 1200 * log2(10.5 / 11) is -80.537. Rounding down to 10 cycles would give about +84.5 cent,
    // so the sign also shows which way the half was rounded.
    EXPECT_EQ(label("ID_STATIC_SHORT_LENGTH_CENT"), "-80.537 cent");
}

// A log target that keeps the messages.
class CLogRecorder : public wxLog {
public:
    std::vector<wxString> m_messages;

protected:
    // wxLog passes the text here after formatting, possibly with a time or level in front, so a
    // message is best looked up by a part of it.
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { m_messages.push_back(msg); }
};

TEST(LoopPage, WorksOnPlaceholdersWithoutItsLayout)
{
    VaskTest::CAllowPlaceholders allow;
    // Unload and Load find the document by its name, so this must be put together exactly as the
    // layouts were registered: prefix, folder, stored document name.
    const wxString document = wxString::FromUTF8(std::string(Widgets::CLayoutNames::kMemoryPrefix) +
                                                 Widgets::CLayoutNames::kFolder +
                                                 Widgets::CLayoutNames::StoredDocument("resVRWaveViewLoop"));
    // The layouts must be registered before the unload; otherwise there would be nothing to
    // unload, and a later registration could bring the document back.
    WidgetsTest::RegisterLayoutsOnce();
    ASSERT_TRUE(wxXmlResource::Get()->Unload(document));
    auto* recorder = new CLogRecorder;
    // SetActiveTarget hands back the old target without deleting it. This test keeps both
    // pointers, restores the old target and deletes the recorder itself.
    wxLog* previous = wxLog::SetActiveTarget(recorder);
    {
        // The page lives in an inner scope, so it is gone before the log target is restored and
        // the layout is loaded again.
        SLoopPage p;
        const int id = p.harness.AddStroke("a4", 69);
        ASSERT_GE(id, 0);
        p.SyncAll();
        // A missing control is a hidden placeholder of its class, as on every page.
        wxWindow* missing = p.Page().GetControl("ID_TEXT_STROKE_LOOP_START");
        EXPECT_TRUE(missing && !missing->IsShown() && missing->GetHandle());
        // Type 0 is "off". The command must reach the project although the page's controls are
        // placeholders.
        p.harness.Edit([&] { p.Page().OnLoopType(0); });
        EXPECT_EQ(p.Proj().GetStroke(id)->GetNumber(kStrokeLoopEnabled), 0.0);
    }
    // Flushes while the recorder is still the active target, so that pending messages go to it and
    // not to the restored one.
    wxLog::FlushActive();
    wxLog::SetActiveTarget(previous);
    // Puts the document back, since the resource object is shared by the whole process and later
    // tests need the real layout.
    wxXmlResource::Get()->Load(document);
    bool found = false;
    for (const wxString& m : recorder->m_messages)
        found = found || m.Contains(Widgets::kMissingLayoutMessage);
    EXPECT_TRUE(found);
    // Deleted last: by now it is no longer the active target and its messages have been read.
    delete recorder;
}

}  // namespace
