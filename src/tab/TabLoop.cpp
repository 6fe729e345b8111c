/*
 * Runs the page that shows and edits the loop, stop point and fade-out of the focused sample and
 * the loop decay of the instrument. Create loads the layout, stores the controls by name in
 * m_controls and then binds the handlers, which find their controls through that map. User input
 * goes out to TabLogic functions or to a CLoopStopEdits object built for one event. OnSync is the
 * way back: it enables the control groups, refills texts and sliders, and redraws the main graph
 * and, when shown, the trim graph. It reads the project's stored values together with the
 * rendering from GetStroke(), and either the focused sample or the rendering may be absent.
 */
#include "src/tab/TabLoop.h"

#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "audio/AStroke.h"
#include "audio/LoopCycleHelper.h"
#include "kivo/app/UserPrompt.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/core/Curve.h"
#include "src/panel/strips/TopPanel.h"
#include "src/tab/PageControls.h"
#include "src/tab/Tabs.h"
#include "src/tab/logic/LoopStopEdits.h"
#include "src/tab/logic/PageEdits.h"
#include "src/tab/logic/TimeText.h"
#include "tumo/PositionUnits.h"
#include "widgets/Placeholder.h"
#include "widgets/SpinCtrl.h"

// wx can create the page by its class name through this entry, so the class must keep a
// constructor that takes no arguments.
wxIMPLEMENT_DYNAMIC_CLASS(CTabLoop, Widgets::CPnlCustomBase);

namespace {

using namespace Project;

// Every control the page finds by layout name, with the class a placeholder takes.
const std::pair<const char*, const char*> kControls[] = {
    {"ID_RADIOBUTTON_LOOPTYPE_LONG", "wxRadioButton"},    {"ID_RADIOBUTTON_LOOPTYPE_SHORT", "wxRadioButton"},
    {"ID_RADIOBUTTON_LOOPTYPE_OFF", "wxRadioButton"},     {"ID_CHECKBOX_VIEW_TRIM", "wxCheckBox"},
    {"ID_TEXT_STROKE_LOOP_START", "wxTextCtrl"},          {"ID_TEXT_STROKE_LOOP_START_SAMPLES", "wxTextCtrl"},
    {"ID_STROKE_LOOP_START_SCROLL", "wxSlider"},          {"ID_SPINBUTTON_LOOP_START_TRANSPORT", "CArrowSpinButton"},
    {"ID_SPINBUTTON_LOOP_START", "CArrowSpinButton"},         {"ID_TEXT_STROKE_LOOP_LENGTH", "wxTextCtrl"},
    {"ID_TEXT_STROKE_LOOP_LENGTH_SAMPLES", "wxTextCtrl"}, {"ID_STROKE_LOOP_LENGTH_SCROLL", "wxSlider"},
    {"ID_SPINBUTTON_LOOP_LENGTH_TRANSPORT", "CArrowSpinButton"}, {"ID_TEXTCTRL_XFADE", "wxTextCtrl"},
    {"ID_SCROLLBAR_XFADE", "wxSlider"},                   {"ID_SPINBUTTON_LOOP_LONG_XFADE_TRANSPORT", "CArrowSpinButton"},
    {"ID_SPINBUTTON_LOOP_XFADE", "CArrowSpinButton"},         {"ID_SPINBUTTON_LOOP_LENGTH_TEN", "CArrowSpinButton"},
    {"ID_SPINBUTTON_LOOP_LENGTH_ONE", "CArrowSpinButton"},    {"ID_RADIOBUTTON_XFMODE_CURVE2", "wxRadioButton"},
    {"ID_RADIOBUTTON_XFMODE_CURVE1", "wxRadioButton"},    {"ID_RADIOBUTTON_XFMODE_LINEAR", "wxRadioButton"},
    {"LOOP_ALG_MANUAL_wxRB", "wxRadioButton"},            {"LOOP_ALG_ROOT_KEY_wxRB", "wxRadioButton"},
    {"LOOP_ALG_PITCH_ESTIMATE_wxRB", "wxRadioButton"},    {"ID_TEXTCTRL_SHORTLOOP_CYCLES", "wxTextCtrl"},
    {"ID_SPINBUTTON_SHORTLOOP_CYCLES", "CArrowSpinButton"},   {"ID_STATIC_SHORT_LENGTH_PERIOD", "wxStaticText"},
    {"LOOP_SHORT_COARSE_wxSpinButton", "CArrowSpinButton"},   {"LOOP_SHORT_FINE_wxSpinButton", "CArrowSpinButton"},
    {"LOOP_SHORT_RESET_wxButton", "wxButton"},            {"ID_STATIC_SHORT_LENGTH_CENT", "wxStaticText"},
    {"ID_RADIOBUTTON_SHORT_XFADE_25", "wxRadioButton"},   {"ID_RADIOBUTTON_SHORT_XFADE_10", "wxRadioButton"},
    {"ID_RADIOBUTTON_SHORT_XFADE_OFF", "wxRadioButton"},  {"ID_TEXTCTRL_SHORTLOOP_XFADE", "wxTextCtrl"},
    {"ID_SCROLLBAR_SHORTLOOP_XFADE", "wxScrollBar"},      {"ID_SPINBUTTON_SHORTLOOP_XFADE", "CArrowSpinButton"},
    {"ID_PANEL_SHORTLOOP_INFO", "wxPanel"},               {"ID_STATIC_SHORT_LENGTH_ABSOLUTE", "wxStaticText"},
    {"ID_STATIC_SHORT_LENGTH_VIRTUAL", "wxStaticText"},   {"ID_STATIC_SHORT_LENGTH_ADJUST", "wxStaticText"},
    {"ID_CHECKBOX_LOOPDCY_ENABLE", "wxCheckBox"},         {"ID_TEXTCTRL_LOOPDCY_HI", "wxTextCtrl"},
    {"ID_SLIDER_LOOPDCY_HI", "wxSlider"},                 {"ID_SPINBUTTON_LOOPDCY_HI", "CArrowSpinButton"},
    {"ID_TEXTCTRL_LOOPDCY_LO", "wxTextCtrl"},             {"ID_SLIDER_LOOPDCY_LO", "wxSlider"},
    {"ID_SPINBUTTON_LOOPDCY_LO", "CArrowSpinButton"},         {"ID_TEXTCTRL_STOP", "wxTextCtrl"},
    {"ID_SCROLLBAR_STOP", "wxSlider"},                    {"ID_SPINBUTTON_STOP_TRANSPORT", "CArrowSpinButton"},
    {"ID_CHECKBOX_FADE_OUT_ENABLE", "wxCheckBox"},        {"ID_TEXTCTRL_STOP_FADEOUT", "wxTextCtrl"},
    {"ID_SCROLLBAR_STOP_FADEOUT", "wxSlider"},            {"ID_SPINBUTTON_FADEOUT_TRANSPORT", "CArrowSpinButton"},
    {"ID_BUTTON_APPLY_ALL", "wxButton"},
};

// Kept apart from the Enable helpers because OnSync switches these three as one group in both of
// its branches. The array behind the list lives as long as this namespace-scope object; a list
// stored as a class member and filled in a constructor would be left pointing at a dead array.
const std::initializer_list<const char*> kLoopTypeRadios = {"ID_RADIOBUTTON_LOOPTYPE_LONG",
                                                            "ID_RADIOBUTTON_LOOPTYPE_SHORT", "ID_RADIOBUTTON_LOOPTYPE_OFF"};

// Takes seconds, so callers divide a frame count by the rate that count is measured in before they
// call it.
wxString Time(double seconds) { return wxString::FromUTF8(TabLogic::FormatTime(seconds)); }

// Switches unit at one second: 0.25 gives "250ms", while 1.0 already takes the other branch and
// gives "1.0s".
wxString DecayText(double seconds)
{
    return seconds < 1.0 ? wxString::Format("%.0fms", seconds * 1000.0) : wxString::Format("%.1fs", seconds);
}

// Adds a half and cuts, so for values from zero up a half rounds upward: 2.5 gives 3 and 2.4 gives
// 2. NaN and infinity give 0, because converting them to int is undefined.
int Nearest(double value) { return std::isfinite(value) ? int(value + 0.5) : 0; }

// A sync of all levels counts as a change of the parameter asked for, so a control guarded by this
// test is also refilled when the whole page is refreshed.
bool Changed(const CSyncInfo& info, int param) { return info.IsAllLevel() || info.IsStrokeChanged(param); }

// The number of steps between the slider's ends, taken from the layout instead of being fixed
// here. The 1000 stands in when the control is not a wxSlider, so the position can still be worked
// out; SetSlider then finds no slider and drops it.
int SliderSpan(wxWindow* window)
{
    auto* slider = dynamic_cast<wxSlider*>(window);
    return slider ? slider->GetMax() - slider->GetMin() : 1000;
}

}  // namespace

CTabLoop::CTabLoop() : CWaveViewBase(kTabLoop, "Sample Loop/Stop", 2) {}

// Can return null, so the handlers test it before they dereference it. The method shares its name
// with the namespace, yet Project::CProject still works inside members: the lookup of a name
// before :: ignores functions.
Project::CProject* CTabLoop::Project() const { return Context().CurrentProject(); }

// The order matters. CreateControls fills m_controls, and BindControls looks its controls up
// there, so binding first would find nothing and leave the page without handlers, with no error
// shown. The decay step is set before the method returns, because GetDecayPosition answers 0 for
// as long as the step is not above 1.
bool CTabLoop::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    CWaveViewBase::Create(parent, id, pos, size, style);
    CreateControls();
    if (m_variation) {
        // The spread that OnApplyAll hands on, in percent from 0 to 99. The starting value of 25
        // matches the fallback OnApplyAll uses when this control is absent.
        m_variation->m_min = 0;
        m_variation->m_max = 99;
        m_variation->SetUnit("%", false);
        m_variation->SetValue(25);
    }
    m_decayStep = TabLogic::LoopDecayStep();
    m_decayStepInv = 1.0 / m_decayStep;
    BindControls();
    return true;
}

void CTabLoop::CreateControls()
{
    // Without the document the page is a plain panel of placeholders.
    if (!Widgets::LoadLayoutRoot(this, m_layoutParent, wxS("ID_WAVEVIEW_LOOP")) && !GetHandle())
        wxPanel::Create(m_layoutParent, wxID_ANY);
    // Comes after the root is loaded or the plain panel is made, so there is a window for the size
    // and for the lookups below.
    SetMinSize(wxSize(400, 300));
    CWaveViewBase::CreateControls();
    m_topPanel = Widgets::FindControl<CTopPanel>(this, wxS("ID_LOOP_TOPPANEL"), wxS("CTopPanel"));
    m_variation = Widgets::FindControl<Widgets::CSpinCtrl>(this, wxS("ID_SPINCTRL_VAR_APPLY_ALL"), wxS("CSpinCtrl"));
    // The layout name is the key for every later GetControl call. A control that is used further
    // down but not listed in kControls comes back as null, and its handler or update is skipped
    // without a message.
    for (const auto& [name, cls] : kControls)
        m_controls[name] = Widgets::FindControl<wxWindow>(this, name, cls);
    // These are hidden but stay in the map, and UpdateShortLoopTexts goes on writing the period
    // and cent texts.
    for (const char* name : {"ID_PANEL_SHORTLOOP_INFO", "ID_STATIC_SHORT_LENGTH_PERIOD", "ID_STATIC_SHORT_LENGTH_CENT"})
        if (wxWindow* w = GetControl(name))
            w->Hide();
    Layout();
}

// Answers null for a name that is not in the map. Callers rely on that: they test the pointer or
// pass it through a dynamic_cast, which also gives null.
wxWindow* CTabLoop::GetControl(const std::string& layoutName) const
{
    const auto found = m_controls.find(layoutName);
    return found == m_controls.end() ? nullptr : found->second;
}

// The values are positional, so their order has to follow the members of SRenderSettings. A member
// added or moved there changes what the numbers here set.
void CTabLoop::GetStrokeRenderOptions(NAudio::SRenderSettings& settings)
{
    settings = {0, 1, 0, 0, 1, 3, 0, 1, 1, 0};
}

// Graph 1 is the trim view and any other index gets the style of the main graph. The twelve
// columns of the table are in the same order as the assignments below, so a new flag needs a
// column in both rows and a line in the same place. The trim row allows frames before the start,
// which the main row does not, and goes without scroll bar, All button and amplitude labels.
void CTabLoop::GetCurveStyle(GraphViewState& state, int graphIndex)
{
    const bool trim = graphIndex == 1;
    const bool flags[2][12] = {{false, true, true, false, false, false, false, false, true, true, true, false},
                               {true, false, false, false, false, false, false, false, true, true, false, false}};
    const bool* f = flags[trim ? 1 : 0];
    state.allowBeforeStart = f[0];
    state.scrollBarEnabled = f[1];
    state.allButtonEnabled = f[2];
    state.hoverLineEnabled = f[3];
    state.selectionEnabled = f[4];
    state.selectionMode = f[5];
    state.xControlsEnabled = f[6];
    state.yControlsEnabled = f[7];
    state.zoomButtonsShown = f[8];
    state.timeLabelsVisible = f[9];
    state.amplitudeLabelsShown = f[10];
    state.welcomeEnabled = f[11];
    state.zoomMode = 1;
    state.yScaleMode = trim ? 2 : 1;
    state.anchor = GraphViewAnchor{0, 0.0};
}

// Works on layout names so that a whole group can be switched in one call. Names that lead to no
// control are passed over.
void CTabLoop::Enable(std::initializer_list<const char*> names, bool enable)
{
    for (const char* name : names)
        TabPage::EnableIfPresent(GetControl(name), enable);
}

// Writes only when the text differs, which keeps the caret and selection of a field that already
// shows the right value during frequent syncs. ChangeValue is used instead of SetValue because it
// sends no text event, so a refresh is not taken for typing. Controls that are neither a text
// field nor a label are left alone.
void CTabLoop::SetText(const char* name, const wxString& text)
{
    wxWindow* control = GetControl(name);
    if (auto* t = dynamic_cast<wxTextCtrl*>(control)) {
        if (t->GetValue() != text)
            t->ChangeValue(text);
    } else if (auto* label = dynamic_cast<wxStaticText*>(control)) {
        if (label->GetLabel() != text)
            label->SetLabel(text);
    }
}

// Setting a wxSlider from code sends no slider event, so a refresh from the project does not come
// back as an edit. Only wxSlider is handled; the short loop's cross-fade bar is a wxScrollBar and
// is set directly in UpdateLoopControls.
void CTabLoop::SetSlider(const char* name, int value)
{
    if (auto* s = dynamic_cast<wxSlider*>(GetControl(name)))
        s->SetValue(value);
}

void CTabLoop::EnableLoopStartControls(bool enable)
{
    Enable({"ID_STROKE_LOOP_START_SCROLL", "ID_SPINBUTTON_LOOP_START", "ID_TEXT_STROKE_LOOP_START_SAMPLES",
            "ID_TEXT_STROKE_LOOP_START", "ID_SPINBUTTON_LOOP_START_TRANSPORT"},
           enable);
}

void CTabLoop::EnableLongLoopControls(bool enable)
{
    Enable({"ID_TEXTCTRL_XFADE", "ID_SCROLLBAR_XFADE", "ID_SPINBUTTON_LOOP_XFADE", "ID_SPINBUTTON_LOOP_LENGTH_ONE",
            "ID_SPINBUTTON_LOOP_LENGTH_TEN", "ID_TEXT_STROKE_LOOP_LENGTH", "ID_STROKE_LOOP_LENGTH_SCROLL",
            "ID_TEXT_STROKE_LOOP_LENGTH_SAMPLES", "ID_RADIOBUTTON_XFMODE_CURVE2", "ID_RADIOBUTTON_XFMODE_CURVE1",
            "ID_RADIOBUTTON_XFMODE_LINEAR", "ID_SPINBUTTON_LOOP_LONG_XFADE_TRANSPORT",
            "ID_SPINBUTTON_LOOP_LENGTH_TRANSPORT"},
           enable);
}

// Besides switching the group it puts "(n/a)" on the two pitch choices when there is no project or
// no valid focus. UpdatePitchLabels puts the frequencies back once a sample is focused and
// rendered.
void CTabLoop::EnableShortLoopControls(bool enable)
{
    Enable({"ID_TEXTCTRL_SHORTLOOP_XFADE", "ID_SCROLLBAR_SHORTLOOP_XFADE", "ID_SPINBUTTON_SHORTLOOP_XFADE",
            "ID_TEXTCTRL_SHORTLOOP_CYCLES", "ID_SPINBUTTON_SHORTLOOP_CYCLES", "ID_RADIOBUTTON_SHORT_XFADE_25",
            "ID_RADIOBUTTON_SHORT_XFADE_10", "ID_RADIOBUTTON_SHORT_XFADE_OFF", "LOOP_ALG_MANUAL_wxRB",
            "LOOP_ALG_ROOT_KEY_wxRB", "LOOP_ALG_PITCH_ESTIMATE_wxRB"},
           enable);
    Project::CProject* project = Project();
    if (!project || !project->IsFocusValid()) {
        if (wxWindow* w = GetControl("LOOP_ALG_ROOT_KEY_wxRB"))
            w->SetLabel("Root Key (n/a)");
        if (wxWindow* w = GetControl("LOOP_ALG_PITCH_ESTIMATE_wxRB"))
            w->SetLabel("Pitch Estimate (n/a)");
    }
}

// Separate from the other short-loop controls because it has a narrower condition: OnSync enables
// it only while the manual length choice is active.
void CTabLoop::EnableShortLoopPhaseControls(bool enable)
{
    Enable({"LOOP_SHORT_COARSE_wxSpinButton", "LOOP_SHORT_FINE_wxSpinButton", "LOOP_SHORT_RESET_wxButton"}, enable);
}

void CTabLoop::EnableStopControls(bool enable)
{
    Enable({"ID_TEXTCTRL_STOP_FADEOUT", "ID_SCROLLBAR_STOP_FADEOUT", "ID_TEXTCTRL_STOP", "ID_SCROLLBAR_STOP",
            "ID_SPINBUTTON_STOP_TRANSPORT", "ID_SPINBUTTON_FADEOUT_TRANSPORT"},
           enable);
}

void CTabLoop::EnableDecayControls(bool enable)
{
    Enable({"ID_SLIDER_LOOPDCY_HI", "ID_SLIDER_LOOPDCY_LO", "ID_TEXTCTRL_LOOPDCY_HI", "ID_TEXTCTRL_LOOPDCY_LO",
            "ID_SPINBUTTON_LOOPDCY_HI", "ID_SPINBUTTON_LOOPDCY_LO"},
           enable);
}

// The slider is logarithmic: position n stands for the minimum time multiplied n times by the
// step, so the position is log(seconds / minimum) / log(step). A time between two positions takes
// the lower one, and the clamp holds times beyond either end at that end. The test is written as
// !(seconds > 0.0) so that NaN also gives 0, and a step of 1 or less is refused since its
// logarithm cannot serve as a divisor.
int CTabLoop::GetDecayPosition(double seconds) const
{
    if (!(seconds > 0.0) || !std::isfinite(seconds) || !(m_decayStep > 1.0))
        return 0;
    return std::clamp(int(std::log(seconds / m_decayMin) / std::log(m_decayStep)), 0, TabLogic::kLoopDecayPositions);
}

void CTabLoop::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    // The base class syncs first, and GetStroke() is read only after that.
    CWaveViewBase::OnSync(project, info);
    if (m_topPanel)
        m_topPanel->OnSync(project, info);
    // Read on every sync and not just when it changed, because the last step of this method needs
    // it to decide whether the trim graph is redrawn.
    const bool trim = project.GetSystemParam(kSystemLoopTrim).GetNumber() != 0.0;
    if (info.IsAllLevel() || info.IsSystemChanged(kSystemLoopTrim)) {
        if (auto* box = dynamic_cast<wxCheckBox*>(GetControl("ID_CHECKBOX_VIEW_TRIM")))
            box->SetValue(trim);
        // The comparison keeps the page from being laid out again on every full sync; Layout is
        // needed only when the second graph appears or goes away.
        if (m_graph2 && m_graph2->IsShown() != trim) {
            m_graph2->Show(trim);
            Layout();
        }
    }
    const std::shared_ptr<NAudio::CAStroke>& rendering = GetStroke();
    Project::CStroke* stroke = project.IsFocusValid() ? project.GetFocusStroke() : nullptr;
    // Both are needed: the stroke holds the stored settings and the rendering holds the frames and
    // rates they are shown in. If either is missing, the editing groups are disabled, the graphs
    // are emptied and the update methods below are not reached.
    if (!stroke || !rendering) {
        Enable(kLoopTypeRadios, false);
        EnableLoopStartControls(false);
        EnableLongLoopControls(false);
        EnableShortLoopControls(false);
        EnableStopControls(false);
        EnableShortLoopControls(false);
        EnableShortLoopPhaseControls(false);
        Enable({"ID_CHECKBOX_LOOPDCY_ENABLE", "ID_BUTTON_APPLY_ALL"}, false);
        EnableDecayControls(false);
        for (CPnlWaveGraph* graph : {m_graph, m_graph2})
            if (graph)
                graph->ClearCurves();
        return;
    }
    Enable(kLoopTypeRadios, true);
    Enable({"ID_BUTTON_APPLY_ALL"}, true);
    const bool loopOn = stroke->GetNumber(kStrokeLoopEnabled) != 0.0;
    const bool shortLoop = stroke->GetNumber(kStrokeShortLoopEnabled) != 0.0;
    const int algorithm = int(stroke->GetNumber(kStrokeShortLoopUsesPitch));
    // A stored short length of 0 is taken as not yet fitted. The fit runs without a message
    // because a sync, not the user, asks for it, and it runs whatever the loop type is. It comes
    // before UpdateLoopControls, which reads the same parameter for the cycle and length texts.
    if (stroke->GetNumber(kStrokeLoopLengthShort) == 0.0)
        FitShortLoop(false);
    const bool decayOn = project.GetInstrumentParam(kInstLoopDecayEnabled) != 0.0;
    // The groups exclude each other. With the loop off only the stop group is on; with it on, loop
    // start is joined by either the short or the long group. For a short loop with algorithm 2 the
    // cycle controls are enabled but the coarse, fine and reset buttons are not, as those ask for
    // algorithm 0. The decay controls need both the loop and the instrument's own decay switch.
    EnableLoopStartControls(loopOn);
    EnableStopControls(!loopOn);
    EnableShortLoopControls(loopOn && shortLoop);
    EnableShortLoopPhaseControls(loopOn && shortLoop && algorithm == 0);
    EnableLongLoopControls(loopOn && !shortLoop);
    EnableDecayControls(loopOn && decayOn);
    Enable({"ID_CHECKBOX_LOOPDCY_ENABLE"}, loopOn);
    if (auto* r = dynamic_cast<wxRadioButton*>(GetControl("ID_RADIOBUTTON_LOOPTYPE_OFF")))
        r->SetValue(!loopOn);
    if (auto* r = dynamic_cast<wxRadioButton*>(GetControl("ID_RADIOBUTTON_LOOPTYPE_SHORT")))
        r->SetValue(loopOn && shortLoop);
    if (auto* r = dynamic_cast<wxRadioButton*>(GetControl("ID_RADIOBUTTON_LOOPTYPE_LONG")))
        r->SetValue(loopOn && !shortLoop);

    // The stop group: the fade-out controls follow their own switch, even with the loop on.
    if (Changed(info, kStrokeFadeOutEnable)) {
        const bool fadeOut = stroke->GetNumber(kStrokeFadeOutEnable) != 0.0;
        if (auto* box = dynamic_cast<wxCheckBox*>(GetControl("ID_CHECKBOX_FADE_OUT_ENABLE")))
            box->SetValue(fadeOut);
        Enable({"ID_SCROLLBAR_STOP_FADEOUT", "ID_TEXTCTRL_STOP_FADEOUT"}, fadeOut);
    }
    UpdateStopControls(project);
    UpdateLoopControls(project);
    UpdateDecayControls(project);
    UpdatePitchLabels(project);

    if (m_graph) {
        // Everything up to EndUpdate is one change of the graph: the old curves go first, then the
        // markers and the new curves are set. The markers show the loop when it is on and the stop
        // frame when it is off.
        m_graph->BeginUpdate();
        m_graph->ClearCurves();
        if (loopOn)
            m_graph->SetLoopMarkers(rendering->GetLoopStart(), rendering->GetLoopLength(), rendering->GetLoopXFadeFrames());
        else
            m_graph->SetPositionMarker(rendering->GetStopFrame());
        m_graph->SetStroke(rendering);
        // The second layer: the sample going on past its stop (loop off), or the cross-faded
        // loop over the raw one (long loop); a short loop has none.
        if (!loopOn || !shortLoop) {
            // The layer needs other render settings than the curve already given to the graph, so
            // they are changed on a clone and the page's shared rendering keeps its own.
            std::shared_ptr<NAudio::CAStroke> layer = rendering->Clone();
            NAudio::SRenderSettings settings = layer->GetRenderSettings();
            if (loopOn)
                settings.noLoop = 0;
            else
                settings.noFadeOut = 1;
            layer->SetRenderSettings(settings);
            m_graph->AddCurve(layer, GraphCurveSpec(3, 3, 2, 1));
        }
        m_graph->EndUpdate();
    }
    // The trim graph costs two more clones and is skipped while it is hidden. Turning the trim
    // view on brings a sync with the flag set, and that sync fills it.
    if (trim)
        UpdateTrimView(project);
}

// Draws the place where the loop joins itself: one clone as the main curve and a second one
// shifted by a loop length on top. With the loop off there is no splice to show, so the stroke is
// cleared. The frame positions come from the clone, which has the settings it is drawn with.
void CTabLoop::UpdateTrimView(Project::CProject& project)
{
    const std::shared_ptr<NAudio::CAStroke>& rendering = GetStroke();
    Project::CStroke* stroke = project.GetFocusStroke();
    if (!m_graph2 || !rendering || !stroke)
        return;
    const bool loopOn = stroke->GetNumber(kStrokeLoopEnabled) != 0.0;
    const bool shortLoop = stroke->GetNumber(kStrokeShortLoopEnabled) != 0.0;
    m_graph2->BeginUpdate();
    m_graph2->ClearCurves();
    std::shared_ptr<NAudio::CAStroke> clone = rendering->Clone();
    if (loopOn) {
        NAudio::SRenderSettings settings = clone->GetRenderSettings();
        settings.noLoop = 1;
        settings.crossFadeMode = shortLoop ? 3 : 2;
        clone->SetRenderSettings(settings);
        m_graph2->SetLoopMarkers(clone->GetLoopStart(), clone->GetLoopLength(), clone->GetLoopXFadeFrames());
        m_graph2->SetStroke(clone);
        // The next (short) or the previous (long) cycle drawn over the loop's end, so the
        // splice shows in one place.
        std::shared_ptr<NAudio::CAStroke> second = clone->Clone();
        NAudio::SRenderSettings secondSettings = second->GetRenderSettings();
        secondSettings.crossFadeMode = 1;
        second->SetRenderSettings(secondSettings);
        GraphCurveSpec spec(4, 4, 0, 0);
        // The shift is one whole loop, and its sign depends on the type: a length of 400 frames
        // gives 400 for a short loop and -400 for a long one.
        spec.m_offset = shortLoop ? clone->GetLoopLength() : -clone->GetLoopLength();
        m_graph2->AddCurve(second, spec);
    } else {
        m_graph2->ClearStroke();
    }
    const int32_t s = clone->GetLoopStart();
    const int32_t l = clone->GetLoopLength();
    const int32_t x = clone->GetLoopXFadeFrames();
    int32_t centre = 0;
    int32_t width = 0;
    // A short loop is shown whole, from one cross-fade before its start to its end. With start
    // 1000, length 400 and fade 100 that is frame 900 to 1400: the centre is 1400 - 250 = 1150,
    // and the width of 1.5 * 500 = 750 leaves a margin of 125 frames on both sides.
    if (shortLoop) {
        centre = s + l - (l + x) / 2;
        width = int32_t(1.5 * double(l + x));
    } else {
        // A long loop is too wide to show the splice, so the view centres on the cross-fade that
        // runs up to the loop's end: with end 1400 and fade 100 the centre is 1350. The width is
        // three periods of the root pitch, for example 300 frames for 441 Hz at 44100 Hz. An
        // unknown root frequency gives 0 instead of a division by zero.
        centre = s + l - x / 2;
        const double root = clone->GetRootFrequency();
        width = root > 0.0 ? int32_t(3.0 * clone->GetSampleRate() / root) : 0;
    }
    m_graph2->View().SetPendingAnchor(GraphViewAnchor{centre, 0.5}, width);
    m_trimAnchor = GraphViewAnchor{centre, 0.5};
    m_trimWidth = width;
    m_graph2->EndUpdate();
}

// Fills the stop and fade-out fields. The helper's frame counts are divided by the rendering's
// sample rate to get the times shown.
void CTabLoop::UpdateStopControls(Project::CProject& project)
{
    Project::CStroke* stroke = project.GetFocusStroke();
    const std::shared_ptr<NAudio::CAStroke>& rendering = GetStroke();
    if (!stroke || !rendering)
        return;
    const NAudio::LoopCycleHelper helper(project, rendering);
    const double rate = rendering->GetSampleRate();
    // The slider in source frames both ways: at any source rate it stays where it was put.
    SetSlider("ID_SCROLLBAR_STOP_FADEOUT",
              TabLogic::FadeOutSliderPosition(project, *stroke, SliderSpan(GetControl("ID_SCROLLBAR_STOP_FADEOUT"))));
    SetText("ID_TEXTCTRL_STOP_FADEOUT", Time(helper.m_fadeOutLength / rate));
    // The position is the stop's share of the whole: stop 11025 of 44100 with a span of 1000 gives
    // 250. Without a positive end there is nothing to divide by, and the slider stays where it is.
    if (helper.m_end > 0)
        SetSlider("ID_SCROLLBAR_STOP",
                  Nearest(double(helper.m_stop) / helper.m_end * SliderSpan(GetControl("ID_SCROLLBAR_STOP"))));
    SetText("ID_TEXTCTRL_STOP", Time(helper.m_stop / rate));
}

// Refills the loop fields from the stored parameters, the cycle helper and the rendering. The
// long-loop fields are filled first and the short-loop fields after them, whichever type is
// active, so the disabled group shows values too.
void CTabLoop::UpdateLoopControls(Project::CProject& project)
{
    Project::CStroke* stroke = project.GetFocusStroke();
    const std::shared_ptr<NAudio::CAStroke>& rendering = GetStroke();
    if (!stroke || !rendering)
        return;
    const NAudio::LoopCycleHelper helper(project, rendering);
    const double rate = double(int64_t(rendering->GetSampleRate()));
    const double end = rendering->GetEndFrame();
    SetText("ID_TEXT_STROKE_LOOP_LENGTH", Time(helper.m_loopLengthLong / rate));
    SetText("ID_TEXT_STROKE_LOOP_LENGTH_SAMPLES", wxString::Format("%d", rendering->GetLoopLength()));
    SetText("ID_TEXT_STROKE_LOOP_START", Time(helper.m_loopStart / rate));
    SetText("ID_TEXT_STROKE_LOOP_START_SAMPLES", wxString::Format("%d", helper.m_loopStart));
    SetText("ID_TEXTCTRL_XFADE", Time(helper.m_loopXFadeLong / rate));
    // An end of 0 would be a divisor of zero here, so for an empty rendering both sliders keep
    // their last position.
    if (end > 0) {
        SetSlider("ID_STROKE_LOOP_LENGTH_SCROLL",
                  Nearest(rendering->GetLoopLength() / end * SliderSpan(GetControl("ID_STROKE_LOOP_LENGTH_SCROLL"))));
        SetSlider("ID_STROKE_LOOP_START_SCROLL",
                  Nearest(helper.m_loopStart * SliderSpan(GetControl("ID_STROKE_LOOP_START_SCROLL")) / end));
    }
    // The fade slider is relative to the loop's length and not to the sample: a fade of 100 in a
    // loop of 400 frames with a span of 1000 stands at 250. The same fade therefore moves on the
    // slider when the length changes.
    if (helper.m_loopLengthLong > 0)
        SetSlider("ID_SCROLLBAR_XFADE", Nearest(double(helper.m_loopXFadeLong) *
                                                SliderSpan(GetControl("ID_SCROLLBAR_XFADE")) / helper.m_loopLengthLong));
    const int mode = int(stroke->GetNumber(kStrokeLoopXFModeLong));
    const std::pair<const char*, int> curves[] = {
        {"ID_RADIOBUTTON_XFMODE_LINEAR", 0}, {"ID_RADIOBUTTON_XFMODE_CURVE1", 1}, {"ID_RADIOBUTTON_XFMODE_CURVE2", 2}};
    // Only the matching button is set, and wx clears the others of its radio group. A stored value
    // that matches no row leaves the buttons as they were.
    for (const auto& [name, value] : curves)
        if (auto* r = dynamic_cast<wxRadioButton*>(GetControl(name)); r && mode == value)
            r->SetValue(true);

    // The short loop.
    const int algorithm = int(stroke->GetNumber(kStrokeShortLoopUsesPitch));
    const std::pair<const char*, int> algorithms[] = {
        {"LOOP_ALG_MANUAL_wxRB", 0}, {"LOOP_ALG_PITCH_ESTIMATE_wxRB", 1}, {"LOOP_ALG_ROOT_KEY_wxRB", 2}};
    for (const auto& [name, value] : algorithms)
        if (auto* r = dynamic_cast<wxRadioButton*>(GetControl(name)); r && algorithm == value)
            r->SetValue(true);
    // The stored short length is in source frames, so it is measured against the source rate and
    // not the rendering's rate. At 44100 Hz and a pitch of 440 Hz, 401 frames are 401 * 440 /
    // 44100, about 4.0009 cycles, shown as 4. The text "< 1" appears only under half a cycle, as
    // 0.6 already rounds to 1.
    const double source = rendering->GetSourceSampleRate();
    const double cycles = source > 0.0 ? stroke->GetNumber(kStrokeLoopLengthShort) * GetShortLoopPitch() / source : 0.0;
    const int whole = Nearest(cycles);
    SetText("ID_TEXTCTRL_SHORTLOOP_CYCLES", whole != 0 ? wxString::Format("%d", whole) : wxString("< 1"));
    UpdateShortLoopTexts(*stroke, cycles, whole);
    const int percent = int(stroke->GetNumber(kStrokeLoopXFadeShort));
    SetText("ID_TEXTCTRL_SHORTLOOP_XFADE", wxString::Format("%d%%", percent));
    // The bar runs the opposite way to the percentage: with a range of 101, a fade of 0 puts the
    // thumb at 100 and a fade of 25 puts it at 75. The lower bound keeps a range that is too small
    // from giving a negative position.
    if (auto* bar = dynamic_cast<wxScrollBar*>(GetControl("ID_SCROLLBAR_SHORTLOOP_XFADE")))
        bar->SetThumbPosition(std::max(0, bar->GetRange() - percent - 1));
    const std::pair<const char*, int> fades[] = {
        {"ID_RADIOBUTTON_SHORT_XFADE_25", 25}, {"ID_RADIOBUTTON_SHORT_XFADE_10", 10}, {"ID_RADIOBUTTON_SHORT_XFADE_OFF", 0}};
    // A percentage other than 25, 10 or 0 selects none of the three buttons; the text and the bar
    // still show it.
    for (const auto& [name, value] : fades)
        if (auto* r = dynamic_cast<wxRadioButton*>(GetControl(name)); r && percent == value)
            r->SetValue(true);
}

// Takes the cycles as worked out and as rounded from UpdateLoopControls, so the texts here agree
// with the cycle field.
void CTabLoop::UpdateShortLoopTexts(const Project::CStroke& stroke, double cycles, int whole)
{
    const std::shared_ptr<NAudio::CAStroke>& rendering = GetStroke();
    const double length = stroke.GetNumber(kStrokeLoopLengthShort);  // source frames
    SetText("ID_STATIC_SHORT_LENGTH_ABSOLUTE", wxString::Format("Abs:%.4f frames", length));
    // How far the length is from a whole number of cycles, turned into cents at 1200 per octave.
    // For 4.0009 cycles against 4 that is about 0.39 cent. When the count rounds to 0 there is no
    // whole cycle to divide by, so the ratio falls back to the cycles themselves, and a ratio of 0
    // shows 0 cent instead of taking its logarithm.
    const double ratio = whole != 0 ? cycles / whole : cycles;
    SetText("ID_STATIC_SHORT_LENGTH_PERIOD", wxString::Format("P:%.2f", cycles));
    SetText("ID_STATIC_SHORT_LENGTH_CENT", wxString::Format("%.3f cent", ratio > 0.0 ? 1200.0 * std::log2(ratio) : 0.0));
    // The length the instrument plays: at the output rate, whole frames.
    const double source = rendering ? rendering->GetSourceSampleRate() : 0.0;
    // Rounding to whole frames detunes the loop, and the adjustment tells by how much. If the
    // length comes to 100.4 frames at the output rate, 100 are played and the text gives 1200 *
    // log2(100.4 / 100), about 6.9 cent. Without a source rate both values are 0.
    const double exact = source > 0.0 ? length * Tumo::kOutputRate / source : 0.0;
    const int virtualLength = Nearest(exact);
    const double adjust = virtualLength > 0 ? 1200.0 * std::log2(exact / virtualLength) : 0.0;
    SetText("ID_STATIC_SHORT_LENGTH_VIRTUAL", wxString::Format("VLen:%d (adj:%f cent)", virtualLength, adjust));
    SetText("ID_STATIC_SHORT_LENGTH_ADJUST",
            wxString::Format("SYSTEM VL:%d", rendering ? int(rendering->GetLoopLength()) : 0));
}

// Reads instrument parameters only and needs neither a focus nor a rendering, so the Enter handler
// of the decay fields can call it directly.
void CTabLoop::UpdateDecayControls(Project::CProject& project)
{
    const double hi = project.GetInstrumentParam(kInstLoopDecayHi);
    const double lo = project.GetInstrumentParam(kInstLoopDecayLo);
    SetSlider("ID_SLIDER_LOOPDCY_HI", GetDecayPosition(hi));
    SetSlider("ID_SLIDER_LOOPDCY_LO", GetDecayPosition(lo));
    if (auto* box = dynamic_cast<wxCheckBox*>(GetControl("ID_CHECKBOX_LOOPDCY_ENABLE")))
        box->SetValue(project.GetInstrumentParam(kInstLoopDecayEnabled) != 0.0);
    SetText("ID_TEXTCTRL_LOOPDCY_HI", DecayText(hi));
    SetText("ID_TEXTCTRL_LOOPDCY_LO", DecayText(lo));
}

void CTabLoop::UpdatePitchLabels(Project::CProject& project)
{
    const std::shared_ptr<NAudio::CAStroke>& rendering = GetStroke();
    if (!rendering || !project.IsFocusValid())
        return;
    if (wxWindow* w = GetControl("LOOP_ALG_ROOT_KEY_wxRB"))
        w->SetLabel(wxString::Format("Root Key (%d Hz)", Nearest(rendering->GetRootFrequency())));
    if (wxWindow* w = GetControl("LOOP_ALG_PITCH_ESTIMATE_wxRB"))
        w->SetLabel(wxString::Format("Pitch Estimate (%d Hz)", Nearest(rendering->GetEstimatedPitch())));
}

// The pitch that turns the short loop's frames into cycles and back. With no project, focus or
// rendering it answers 440, so callers always have a number to work with.
double CTabLoop::GetShortLoopPitch() const
{
    Project::CProject* project = Project();
    if (!project || !project->IsFocusValid() || !GetStroke())
        return 440.0;
    return NAudio::LoopCycleHelper(*project, GetStroke()).GetLoopPitch();
}

// Forwards to an edit object made for this one call. The flag says whether a message may be shown;
// OnSync passes false.
void CTabLoop::FitShortLoop(bool showMessage)
{
    if (Project::CProject* project = Project(); project && GetStroke())
        TabLogic::CLoopStopEdits(*project, GetStroke()).FitShortLoop(showMessage);
}

// The modes are the values stored in kStrokeShortLoopUsesPitch: 0 manual, 1 pitch estimate, 2 root
// key. UpdateLoopControls uses the same numbers to select the button again.
void CTabLoop::OnLoopAlgorithm(int mode)
{
    if (Project::CProject* project = Project())
        TabLogic::SetLoopAlgorithm(*project, mode, GetStroke());
}

// The types are 0 off, 1 long and 2 short. In the project they appear as two separate flags, loop
// enabled and short loop enabled, which OnSync reads to set the three buttons.
void CTabLoop::OnLoopType(int type)
{
    if (Project::CProject* project = Project())
        TabLogic::SetLoopType(*project, type);
}

// Passes the focused sample's rendering, the variation and a random source to ApplyLoopToAll, and
// shows the text that comes back unless it is empty.
void CTabLoop::OnApplyAll()
{
    Project::CProject* project = Project();
    if (!project || !project->IsFocusValid() || !GetStroke())
        return;
    // There may be no progress object; the two callbacks then stay empty. The lambdas copy the
    // pointer and are used only during the call below, which ends before this method does.
    Progress::CProgress* progress = Progress::CProgress::Get();
    TabLogic::SApplyLoopProgress report;
    if (progress) {
        report.text = [progress](const wxString& text) { progress->SetText(text); };
        report.percent = [progress](int32_t percent) { progress->SetProgress(percent); };
    }
    // A source set in m_random takes precedence, which makes the variation repeatable; otherwise
    // one seeded by the time is used.
    const TabLogic::RandomSource random = m_random ? m_random : TabLogic::TimeSeededRandom();
    const int32_t variation = m_variation ? int32_t(m_variation->GetValue()) : 25;
    const wxString text = TabLogic::ApplyLoopToAll(*project, GetStroke(), variation, random, report);
    if (!text.empty())
        Kivo::GetUserPrompt().MessageBox(text, "Message", wxOK | wxCENTRE);
}

// Only the main graph, id 0, edits anything; clicks in the trim graph are ignored. Action 2 is a
// click at a frame, 0 drags the loop end, and 4 and 5 zoom in and out by 1.1 around the frame
// under the mouse. Other actions do nothing.
void CTabLoop::OnGraphMouse(int graphId, int action, int32_t frame)
{
    Project::CProject* project = Project();
    if (graphId != 0 || !project || !project->IsFocusValid() || !project->GetFocusStroke() || !GetStroke())
        return;
    switch (action) {
    case 2:
        TabLogic::CLoopStopEdits(*project, GetStroke()).ClickAt(frame);
        break;
    case 0:
        TabLogic::CLoopStopEdits(*project, GetStroke()).DragLoopEnd(frame);
        break;
    case 4:
        if (m_graph)
            m_graph->View().ZoomInAt(1.1, frame);
        break;
    case 5:
        if (m_graph)
            m_graph->View().ZoomOutAt(1.1, frame);
        break;
    default: break;
    }
}

void CTabLoop::BindControls()
{
    Bind(EVT_GRAPH_MOUSE, [this](CGraphMouseEvent& event) {
        OnGraphMouse(event.GetId(), event.GetAction(), event.GetFrame());
        // Lets the event travel on, so handlers further up still receive it.
        event.Skip();
    });
    // A control that is missing from the layout is simply not bound. The action is copied into the
    // handler, since this helper and its arguments are gone when the event arrives.
    const auto bindRadio = [this](const char* name, std::function<void()> action) {
        if (wxWindow* w = GetControl(name))
            w->Bind(wxEVT_RADIOBUTTON, [action](wxCommandEvent&) { action(); });
    };
    bindRadio("ID_RADIOBUTTON_LOOPTYPE_OFF", [this] { OnLoopType(0); });
    bindRadio("ID_RADIOBUTTON_LOOPTYPE_LONG", [this] { OnLoopType(1); });
    bindRadio("ID_RADIOBUTTON_LOOPTYPE_SHORT", [this] { OnLoopType(2); });
    const std::pair<const char*, int> curves[] = {
        {"ID_RADIOBUTTON_XFMODE_LINEAR", 0}, {"ID_RADIOBUTTON_XFMODE_CURVE1", 1}, {"ID_RADIOBUTTON_XFMODE_CURVE2", 2}};
    for (const auto& [name, value] : curves) {
        // A plain copy of the value, because C++17 does not let a lambda capture a structured
        // binding. The same is done for the fades below.
        const int v = value;
        bindRadio(name, [this, v] {
            TabLogic::SetSelectedStrokes(Project(), kStrokeLoopXFModeLong, CParamValue::Int(v), EStrokeSet::kPlain);
        });
    }
    const std::pair<const char*, int> fades[] = {
        {"ID_RADIOBUTTON_SHORT_XFADE_25", 25}, {"ID_RADIOBUTTON_SHORT_XFADE_10", 10}, {"ID_RADIOBUTTON_SHORT_XFADE_OFF", 0}};
    for (const auto& [name, value] : fades) {
        const int v = value;
        bindRadio(name, [this, v] {
            TabLogic::SetSelectedStrokes(Project(), kStrokeLoopXFadeShort, CParamValue::Int(v), EStrokeSet::kPlain);
        });
    }
    bindRadio("LOOP_ALG_MANUAL_wxRB", [this] { OnLoopAlgorithm(0); });
    bindRadio("LOOP_ALG_ROOT_KEY_wxRB", [this] { OnLoopAlgorithm(2); });
    bindRadio("LOOP_ALG_PITCH_ESTIMATE_wxRB", [this] { OnLoopAlgorithm(1); });

    // The edits on the page's rendering, with a valid focus.
    const auto edit = [this](std::function<void(TabLogic::CLoopStopEdits&)> action) {
        // Wraps an edit in the checks it needs and fits spin, text, slider and button events alike
        // through its auto& parameter. The project and rendering are fetched when the event fires
        // and not when it is bound, so the edit works on the sample focused at that moment.
        // Without a focus or a rendering the event is dropped.
        return [this, action](auto&) {
            Project::CProject* project = Project();
            if (!project || !project->IsFocusValid() || !GetStroke())
                return;
            TabLogic::CLoopStopEdits edits(*project, GetStroke());
            action(edits);
        };
    };
    // Capturing edit by reference is sound because the helper runs only inside this method. What
    // reaches Bind is the closure edit returns, which holds its own copies of this and the action.
    // The helpers for text fields and sliders below depend on the same thing.
    const auto spin = [this, &edit](const char* name, std::function<void(TabLogic::CLoopStopEdits&)> up,
                                    std::function<void(TabLogic::CLoopStopEdits&)> down) {
        if (wxWindow* w = GetControl(name)) {
            w->Bind(wxEVT_SPIN_UP, edit(up));
            w->Bind(wxEVT_SPIN_DOWN, edit(down));
        }
    };
    using EStep = TabLogic::CLoopStopEdits::ELengthStep;
    spin("ID_SPINBUTTON_LOOP_START", [](auto& e) { e.StepLoopStart(true, false); },
         [](auto& e) { e.StepLoopStart(false, false); });
    spin("ID_SPINBUTTON_LOOP_START_TRANSPORT", [](auto& e) { e.StepLoopStart(true, true); },
         [](auto& e) { e.StepLoopStart(false, true); });
    spin("ID_SPINBUTTON_LOOP_LENGTH_TRANSPORT", [](auto& e) { e.StepLongLength(EStep::kCoarseUp); },
         [](auto& e) { e.StepLongLength(EStep::kCoarseDown); });
    spin("ID_SPINBUTTON_LOOP_LENGTH_TEN", [](auto& e) { e.StepLongLength(EStep::kTenUp); },
         [](auto& e) { e.StepLongLength(EStep::kTenDown); });
    spin("ID_SPINBUTTON_LOOP_LENGTH_ONE", [](auto& e) { e.StepLongLength(EStep::kOneUp); },
         [](auto& e) { e.StepLongLength(EStep::kOneDown); });

    const auto text = [this, &edit](const char* name, std::function<bool(TabLogic::CLoopStopEdits&, const std::string&)> set) {
        // wx sends wxEVT_TEXT_ENTER only to fields created with wxTE_PROCESS_ENTER, so fields
        // without that style are left out. The text is read when Enter is pressed, and leaving the
        // field without Enter changes nothing.
        if (auto* t = dynamic_cast<wxTextCtrl*>(GetControl(name)); t && t->HasFlag(wxTE_PROCESS_ENTER))
            t->Bind(wxEVT_TEXT_ENTER, edit([t, set](TabLogic::CLoopStopEdits& e) {
                        set(e, t->GetValue().ToStdString());
                    }));
    };
    text("ID_TEXT_STROKE_LOOP_START", [](auto& e, const std::string& s) { return e.SetLoopStartText(s); });
    text("ID_TEXT_STROKE_LOOP_START_SAMPLES", [](auto& e, const std::string& s) { return e.SetLoopStartFramesText(s); });
    text("ID_TEXT_STROKE_LOOP_LENGTH", [](auto& e, const std::string& s) { return e.SetLongLengthText(s); });
    text("ID_TEXT_STROKE_LOOP_LENGTH_SAMPLES", [](auto& e, const std::string& s) { return e.SetLongLengthFramesText(s); });
    text("ID_TEXTCTRL_XFADE", [](auto& e, const std::string& s) { return e.SetLoopXFadeText(s); });
    text("ID_TEXTCTRL_STOP", [](auto& e, const std::string& s) { return e.SetStopText(s); });
    text("ID_TEXTCTRL_STOP_FADEOUT", [](auto& e, const std::string& s) { return e.SetFadeOutText(s); });

    const auto slider = [this, &edit](const char* name, std::function<void(TabLogic::CLoopStopEdits&, int, int)> set) {
        // Hands on the position counted from the slider's minimum together with its span, so the
        // edits do not depend on the range chosen in the layout.
        if (auto* s = dynamic_cast<wxSlider*>(GetControl(name)))
            s->Bind(wxEVT_SLIDER, edit([s, set](TabLogic::CLoopStopEdits& e) {
                        set(e, s->GetValue() - s->GetMin(), s->GetMax() - s->GetMin());
                    }));
    };
    slider("ID_STROKE_LOOP_START_SCROLL", [this](auto& e, int p, int span) {
        // Turns the position into a frame: with an end at 44100, a span of 1000 and position 250
        // that is 11025. A span of 0 would divide by zero and is skipped.
        if (span > 0 && GetStroke())
            e.SetLoopStart(int64_t(double(GetStroke()->GetEndFrame()) / span * p));
    });
    slider("ID_STROKE_LOOP_LENGTH_SCROLL", [](auto& e, int p, int span) { e.SetLongLengthPosition(p, span); });
    slider("ID_SCROLLBAR_XFADE", [](auto& e, int p, int span) { e.SetLoopXFadePosition(p, span); });
    slider("ID_SCROLLBAR_STOP", [](auto& e, int p, int span) { e.SetStopPosition(p, span); });
    // Bound without the edit wrapper because it needs no rendering: it works on the focused stroke
    // alone, as the counterpart of the FadeOutSliderPosition call in UpdateStopControls.
    if (auto* s = dynamic_cast<wxSlider*>(GetControl("ID_SCROLLBAR_STOP_FADEOUT")))
        s->Bind(wxEVT_SLIDER, [this, s](wxCommandEvent&) {
            Project::CProject* project = Project();
            if (project && project->IsFocusValid())
                TabLogic::SetFadeOutFromSlider(*project, *project->GetFocusStroke(), s->GetValue() - s->GetMin(),
                                               s->GetMax() - s->GetMin());
        });

    // Steps in source frames on every selected stroke.
    const auto step = [this](const char* name, int32_t param, int delta, EStrokeSet mode) {
        // Up adds the delta and down adds its negative, so each button has one step size in both
        // directions. The step sizes are 400 for the cross-fade, 1000 for the stop and 100 for the
        // fade-out.
        if (wxWindow* w = GetControl(name)) {
            w->Bind(wxEVT_SPIN_UP, [this, param, delta, mode](wxSpinEvent&) {
                TabLogic::StepSelectedStrokes(Project(), param, delta, mode);
            });
            w->Bind(wxEVT_SPIN_DOWN, [this, param, delta, mode](wxSpinEvent&) {
                TabLogic::StepSelectedStrokes(Project(), param, -delta, mode);
            });
        }
    };
    step("ID_SPINBUTTON_LOOP_LONG_XFADE_TRANSPORT", kStrokeLoopXFadeLengthLong, 400, EStrokeSet::kPlain);
    step("ID_SPINBUTTON_LOOP_XFADE", kStrokeLoopXFadeLengthLong, 400, EStrokeSet::kPlain);
    // The stop is the one parameter stepped with EStrokeSet::kWithRules; the other three use
    // kPlain.
    step("ID_SPINBUTTON_STOP_TRANSPORT", kStrokeStop, 1000, EStrokeSet::kWithRules);
    step("ID_SPINBUTTON_FADEOUT_TRANSPORT", kStrokeFadeOutLength, 100, EStrokeSet::kPlain);

    // The short loop's length.
    spin("LOOP_SHORT_COARSE_wxSpinButton", [](auto& e) { e.TuneShortLoop(2.0); },
         [](auto& e) { e.TuneShortLoop(-2.0); });
    // The fine step is a twentieth of the coarse one, 0.1 against 2.0.
    spin("LOOP_SHORT_FINE_wxSpinButton", [](auto& e) { e.TuneShortLoop(0.1); },
         [](auto& e) { e.TuneShortLoop(-0.1); });
    // The pitch is asked for at each click, so the step follows the current choice of algorithm
    // and the focused sample.
    spin("ID_SPINBUTTON_SHORTLOOP_CYCLES", [this](auto& e) { e.StepShortLoopCycles(GetShortLoopPitch(), 1); },
         [this](auto& e) { e.StepShortLoopCycles(GetShortLoopPitch(), -1); });
    if (wxWindow* w = GetControl("LOOP_SHORT_RESET_wxButton"))
        w->Bind(wxEVT_BUTTON, edit([](TabLogic::CLoopStopEdits& e) { e.ResetShortLoop(); }));

    // Check boxes.
    if (auto* box = dynamic_cast<wxCheckBox*>(GetControl("ID_CHECKBOX_FADE_OUT_ENABLE")))
        box->Bind(wxEVT_CHECKBOX, [this, box](wxCommandEvent&) {
            TabLogic::SetSelectedStrokes(Project(), kStrokeFadeOutEnable, CParamValue::Flag(box->GetValue()),
                                         EStrokeSet::kPlain);
        });
    if (auto* box = dynamic_cast<wxCheckBox*>(GetControl("ID_CHECKBOX_VIEW_TRIM")))
        box->Bind(wxEVT_CHECKBOX, [this, box](wxCommandEvent&) {
            if (Project::CProject* project = Project())
                TabLogic::SetLoopTrimView(*project, box->GetValue());
        });
    if (auto* box = dynamic_cast<wxCheckBox*>(GetControl("ID_CHECKBOX_LOOPDCY_ENABLE")))
        box->Bind(wxEVT_CHECKBOX, [this, box](wxCommandEvent&) {
            if (Project::CProject* project = Project())
                TabLogic::SetLoopDecayEnabled(*project, box->GetValue());
        });

    // The loop decay.
    for (const bool hi : {true, false}) {
        // Binds the high and the low side with the same code. The flag is captured by value, so
        // both sets of handlers keep their own side after the loop has moved on.
        if (auto* s = dynamic_cast<wxSlider*>(GetControl(hi ? "ID_SLIDER_LOOPDCY_HI" : "ID_SLIDER_LOOPDCY_LO")))
            s->Bind(wxEVT_SLIDER, [this, s, hi](wxCommandEvent&) {
                // The slider's raw value is the position, on the same scale from 0 to
                // kLoopDecayPositions that GetDecayPosition answers for the way back, so no
                // minimum is subtracted here.
                if (Project::CProject* project = Project())
                    TabLogic::SetLoopDecayPosition(*project, hi, s->GetValue());
            });
        if (wxWindow* w = GetControl(hi ? "ID_SPINBUTTON_LOOPDCY_HI" : "ID_SPINBUTTON_LOOPDCY_LO")) {
            w->Bind(wxEVT_SPIN_UP, [this, hi](wxSpinEvent&) {
                if (Project::CProject* project = Project())
                    TabLogic::StepLoopDecay(*project, hi, true);
            });
            w->Bind(wxEVT_SPIN_DOWN, [this, hi](wxSpinEvent&) {
                if (Project::CProject* project = Project())
                    TabLogic::StepLoopDecay(*project, hi, false);
            });
        }
        // Enter keeps the instrument's time: redistribute it and show it again.
        if (wxWindow* w = GetControl(hi ? "ID_TEXTCTRL_LOOPDCY_HI" : "ID_TEXTCTRL_LOOPDCY_LO");
            w && w->HasFlag(wxTE_PROCESS_ENTER))
            w->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
                if (Project::CProject* project = Project()) {
                    TabLogic::DistributeLoopDecay(*project);
                    UpdateDecayControls(*project);
                }
            });
    }
    if (wxWindow* w = GetControl("ID_BUTTON_APPLY_ALL"))
        w->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnApplyAll(); });
}
