/*
 * Runs two wave pages, one for a sample's start and fade-in and one for its second start. On both,
 * Create builds and binds the controls and leaves them disabled until OnSync finds a focused
 * stroke with a rendering. User input goes through TabLogic into the project, and OnSync later
 * brings the new values back to the sliders, texts and graph. The first page moves the start by
 * relative steps, while the second mostly sets absolute frames in the rendering. Both depend on
 * the base class's OnSync running first and on GetStroke for the current rendering.
 */
#include "src/tab/TabStart.h"

#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "audio/AStroke.h"
#include "audio/LoopCycleHelper.h"
#include "audio/LoopSearch.h"
#include "audio/ProjectAudio.h"
#include "kivo/app/UserPrompt.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/panel/graph/GraphEvents.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/strips/TopPanel.h"
#include "src/tab/PageControls.h"
#include "src/tab/Tabs.h"
#include "src/tab/logic/PageEdits.h"
#include "src/tab/logic/StartPages.h"
#include "widgets/ArrowSpinButton.h"
#include "widgets/Placeholder.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTabStart, Widgets::CPnlCustomBase);
wxIMPLEMENT_DYNAMIC_CLASS(CTabStart2nd, Widgets::CPnlCustomBase);

namespace {

// Connects one handler to nine scroll event types of the named control. A single drag can send
// several of them, such as track, release and changed, so a handler must accept the same position
// more than once. The events bubble up from the control to the page, where the id selects them.
template <class Handler>
void BindScroll(wxWindow* page, const char* name, Handler handler)
{
    const int id = wxXmlResource::GetXRCID(name);
    for (const wxEventTypeTag<wxScrollEvent>* type :
         {&wxEVT_SCROLL_TOP, &wxEVT_SCROLL_BOTTOM, &wxEVT_SCROLL_LINEUP, &wxEVT_SCROLL_LINEDOWN, &wxEVT_SCROLL_PAGEUP,
          &wxEVT_SCROLL_PAGEDOWN, &wxEVT_SCROLL_THUMBTRACK, &wxEVT_SCROLL_THUMBRELEASE, &wxEVT_SCROLL_CHANGED})
        page->Bind(*type, handler, id);
}

void EnableIf(wxWindow* window, bool enable) { TabPage::EnableIfPresent(window, enable); }

// A start-page value stepped on every selected stroke, through the marker rules.
void StepStart(Project::CProject* project, int32_t param, int delta)
{
    TabLogic::StepSelectedStrokes(project, param, delta, Project::EStrokeSet::kWithRules);
}

// Gives null without a project or a valid focus, so callers need a single test before reading
// parameters.
Project::CStroke* FocusStroke(Project::CProject* project)
{
    return project && project->IsFocusValid() ? project->GetFocusStroke() : nullptr;
}

// Updates the text and the bar independently: a null text keeps the current one and a negative
// percent leaves the bar where it is. Does nothing when there is no progress object.
void SetProgress(const wxString* text, int percent)
{
    Progress::CProgress* progress = Progress::CProgress::Get();
    if (!progress)
        return;
    if (text)
        progress->SetText(*text);
    if (percent >= 0)
        progress->SetProgress(percent);
}

// Replaces the whole struct, so earlier settings are lost. The values are positional and depend on
// the field order of SRenderSettings. The two pages differ only in rateMode: 1 for the start page,
// 0 for the second start page.
void ApplyRenderOptions(NAudio::SRenderSettings& settings, int32_t rateMode)
{
    settings = NAudio::SRenderSettings{rateMode, 1, 0, 0, 1, 3, 0, 1, 1, 0};
}

void ZoomAt(CPnlWaveGraph* graph, const CGraphMouseEvent& event)
{
    if (!graph)
        return;
    if (event.GetAction() == 4)
        graph->View().ZoomInAt(1.1, event.GetFrame());
    else if (event.GetAction() == 5)
        graph->View().ZoomOutAt(1.1, event.GetFrame());
}

}  // namespace

// ---- Start page ----

CTabStart::CTabStart() : CWaveViewBase(kTabStart, "Sample Start", 1) {}

// CreateControls takes the parent window from m_layoutParent and not from an argument, so that
// field must be set before it runs. The controls start disabled because there is no sample to show
// until the first successful sync.
bool CTabStart::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    CWaveViewBase::Create(parent, id, pos, size, style);
    CreateControls();
    BindControls();
    EnableControls(false);
    return true;
}

void CTabStart::CreateControls()
{
    // Falls back to an empty panel when the layout does not load and no window exists yet; the
    // page then still has a window for the calls that follow.
    if (!Widgets::LoadLayoutRoot(this, m_layoutParent, wxS("ID_WAVEVIEW_START")) && !GetHandle())
        wxPanel::Create(m_layoutParent, wxID_ANY);
    SetMinSize(wxSize(400, 300));
    // Comes after the layout step, when the page has its window, and before the page looks up its
    // own controls.
    CWaveViewBase::CreateControls();
    m_topPanel = Widgets::FindControl<CTopPanel>(this, "ID_START_TOPPANEL", "CTopPanel");
    m_startText = Widgets::FindControl<wxTextCtrl>(this, "ID_TEXTCTRL_START", "wxTextCtrl");
    m_startSlider = Widgets::FindControl<wxSlider>(this, "ID_SCROLLBAR_START", "wxSlider");
    m_startSpin = Widgets::FindControl<Widgets::CArrowSpinButton>(this, "ID_SPINBUTTON_START_TRANSPORT",
                                                                        "CArrowSpinButton");
    m_fadeInText = Widgets::FindControl<wxTextCtrl>(this, "ID_TEXTCTRL_FADEIN", "wxTextCtrl");
    m_fadeInSlider = Widgets::FindControl<wxSlider>(this, "ID_SLIDER_FADEIN", "wxSlider");
    m_fadeInSpin = Widgets::FindControl<Widgets::CArrowSpinButton>(this, "ID_SPINBUTTON_FADEIN_TRANSPORT",
                                                                         "CArrowSpinButton");
    m_fadeInCheck = Widgets::FindControl<wxCheckBox>(this, "ID_CHECKBOX_FADEIN_ENABLE", "wxCheckBox");
    m_applyButton = Widgets::FindControl<wxButton>(this, "ID_BUTTON_APPLY_FADEIN_ON_ALL", "wxButton");
}

void CTabStart::BindControls()
{
    // Listens to graph 0 alone; OnGraphMouse repeats the id test for direct calls.
    Bind(EVT_GRAPH_MOUSE, &CTabStart::OnGraphMouse, this, 0);
    BindScroll(this, "ID_SCROLLBAR_START", [this](wxScrollEvent& event) { OnStartSlider(event); });
    // Spin steps in source frames on every selected stroke.
    const auto step = [this](const char* name, int32_t param, int delta) {
        // The handlers outlive this lambda, so they hold copies of the parameter and the step
        // size. Only the page pointer is shared, and the bindings belong to that same page.
        const int id = wxXmlResource::GetXRCID(name);
        const auto stepBy = [this, param](int by) { StepStart(Context().CurrentProject(), param, by); };
        Bind(wxEVT_SPIN_UP, [stepBy, delta](wxSpinEvent&) { stepBy(delta); }, id);
        Bind(wxEVT_SPIN_DOWN, [stepBy, delta](wxSpinEvent&) { stepBy(-delta); }, id);
    };
    // Up moves the start 500 frames later and down 500 earlier, about 11 ms at 44100 Hz. The
    // fade-in below uses a finer step of 100.
    step("ID_SPINBUTTON_START_TRANSPORT", Project::kStrokeStart, 500);
    BindScroll(this, "ID_SLIDER_FADEIN", [this](wxScrollEvent& event) { OnFadeInSlider(event); });
    step("ID_SPINBUTTON_FADEIN_TRANSPORT", Project::kStrokeFadeInLength, 100);
    // Writes just the flag to the selected strokes. Enabling or disabling the other fade-in
    // controls is left to OnSync, so they follow the project and not the click.
    Bind(
        wxEVT_CHECKBOX,
        [this](wxCommandEvent& event) {
            TabLogic::SetSelectedStrokes(Context().CurrentProject(), Project::kStrokeFadeInEnable,
                                         Project::CParamValue::Flag(event.IsChecked()), Project::EStrokeSet::kPlain);
        },
        wxXmlResource::GetXRCID("ID_CHECKBOX_FADEIN_ENABLE"));
    Bind(wxEVT_BUTTON, &CTabStart::OnApplyFadeInToAll, this, wxXmlResource::GetXRCID("ID_BUTTON_APPLY_FADEIN_ON_ALL"));
}

void CTabStart::GetStrokeRenderOptions(NAudio::SRenderSettings& settings) { ApplyRenderOptions(settings, 1); }

// Overwrites the whole view state, so the anchor has to be set after the assignment. The fraction
// of 0.3 leaves room before frame 0, where this page draws the start. The graph index is not used.
void CTabStart::GetCurveStyle(GraphViewState& state, int)
{
    state = GraphViewState{true, false, false, true, false, false, false, false, true, true, true, false, 10, 1, {}};
    state.anchor.frame = 0;
    state.anchor.fraction = 0.3;
}

// The casts give the list a single element type. The apply button is left out and stays usable
// without a sample; its handler checks for a project itself.
void CTabStart::EnableControls(bool enable)
{
    for (wxWindow* control : {static_cast<wxWindow*>(m_startText), static_cast<wxWindow*>(m_startSlider),
                              static_cast<wxWindow*>(m_startSpin), static_cast<wxWindow*>(m_fadeInText),
                              static_cast<wxWindow*>(m_fadeInSlider), static_cast<wxWindow*>(m_fadeInSpin),
                              static_cast<wxWindow*>(m_fadeInCheck)})
        EnableIf(control, enable);
}

// Converts one second of frames at the rendering's sample rate into the unit in which fade lengths
// are stored. At 44100 Hz it converts 44100 frames. Gives 0.0 without a rendering, so
// OnFadeInSlider tests for one first.
double CTabStart::OneSecond() const
{
    const std::shared_ptr<NAudio::CAStroke>& stroke = GetStroke();
    if (!stroke)
        return 0.0;
    return stroke->FramesToLength(int32_t(stroke->GetSampleRate()));
}

// For action 2 the frame is used as a distance, not as a target: the start is drawn at frame 0, so
// an event at frame 300 moves the start by +300 and one at -300 moves it back by as much. Other
// actions go to the zoom.
void CTabStart::OnGraphMouse(CGraphMouseEvent& event)
{
    if (event.GetId() != 0)
        return;
    if (event.GetAction() == 2)
        StepStart(Context().CurrentProject(), Project::kStrokeStart, event.GetFrame());
    else
        ZoomAt(m_graph, event);
}

// Turns the slider position into a shift relative to the focused stroke's start, using its begin
// and end as the range. Passing a shift lets the selected strokes move by the same amount instead
// of all landing on one position.
void CTabStart::OnStartSlider(wxScrollEvent& event)
{
    const Project::CStroke* stroke = FocusStroke(Context().CurrentProject());
    if (!stroke || !m_startSlider)
        return;
    const auto delta = TabLogic::StartSliderDelta(
        event.GetPosition(), m_startSlider->GetMin(), m_startSlider->GetMax(),
        stroke->GetParam(Project::kStrokeBegin).GetNumber(), stroke->GetParam(Project::kStrokeEnd).GetNumber(),
        stroke->GetParam(Project::kStrokeStart).GetNumber());
    // An empty result means there is nothing to move, so the project is left untouched.
    if (delta)
        StepStart(Context().CurrentProject(), Project::kStrokeStart, *delta);
}

// Unlike the start slider, this writes one absolute length to the selected strokes, and without
// the marker rules. OneSecond supplies the scale, which is why a rendering is required.
void CTabStart::OnFadeInSlider(wxScrollEvent& event)
{
    if (!m_fadeInSlider || !GetStroke())
        return;
    const double length = TabLogic::FadeInSliderLength(event.GetPosition(), m_fadeInSlider->GetMin(),
                                                       m_fadeInSlider->GetMax(), OneSecond());
    TabLogic::SetSelectedStrokes(Context().CurrentProject(), Project::kStrokeFadeInLength,
                                 Project::CParamValue::Real(length), Project::EStrokeSet::kPlain);
}

// Runs in three stages: check that there is something to show, refresh the controls whose values
// changed, then rebuild the graph. A sync at the all level refreshes everything.
void CTabStart::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    CWaveViewBase::OnSync(project, info);
    if (m_topPanel)
        m_topPanel->OnSync(project, info);
    const Project::CStroke* stroke = project.IsFocusValid() ? project.GetFocusStroke() : nullptr;
    const std::shared_ptr<NAudio::CAStroke>& rendered = GetStroke();
    // A stroke can be focused before its rendering exists, so both are tested. Without either, the
    // page is disabled and the graph emptied so that no old sample stays visible.
    if (!stroke || !rendered) {
        EnableControls(false);
        if (m_graph)
            m_graph->ClearStroke();
        return;
    }
    // Must come before the refresh blocks, since they skip text fields that are disabled, as they
    // are after Create.
    EnableControls(true);
    const bool all = info.IsAllLevel();
    const double rate = rendered->GetSampleRate();
    // Setting a wxSlider from code sends no scroll event, so the refresh does not return through
    // OnStartSlider as a new edit.
    if ((all || info.IsStrokeChanged(Project::kStrokeStart)) && m_startSlider && m_startText &&
        m_startText->IsEnabled()) {
        const double begin = stroke->GetParam(Project::kStrokeBegin).GetNumber();
        const double start = stroke->GetParam(Project::kStrokeStart).GetNumber();
        m_startSlider->SetValue(TabLogic::StartSliderPosition(m_startSlider->GetMin(), m_startSlider->GetMax(), begin,
                                                              stroke->GetParam(Project::kStrokeEnd).GetNumber(), start));
        // The start is shown relative to the stroke's begin, in seconds. With begin 1000, start
        // 23050 and a rate of 44100 the result is 22050 / 44100 = 0.5. A rate of zero shows 0.0
        // instead of dividing.
        m_startText->ChangeValue(FormatTime(rate > 0.0 ? (start - begin) / rate : 0.0));
    }
    const double fadeLength = stroke->GetParam(Project::kStrokeFadeInLength).GetNumber();
    if ((all || info.IsStrokeChanged(Project::kStrokeFadeInLength)) && m_fadeInSlider && m_fadeInText &&
        m_fadeInText->IsEnabled()) {
        m_fadeInSlider->SetValue(TabLogic::FadeInSliderPosition(m_fadeInSlider->GetMin(), m_fadeInSlider->GetMax(),
                                                                fadeLength, OneSecond()));
        // The stored length is converted back to frames before dividing by the rate: 4410 frames
        // at 44100 Hz are shown as 0.1 seconds.
        m_fadeInText->ChangeValue(FormatTime(rate > 0.0 ? rendered->LengthToFrames(fadeLength) / rate : 0.0));
    }
    // Has to follow EnableControls(true), which would otherwise switch the text, slider and spin
    // button back on. The checkbox itself stays enabled so that the fade-in can be turned on
    // again.
    if (all || info.IsStrokeChanged(Project::kStrokeFadeInEnable)) {
        const bool on = stroke->GetParam(Project::kStrokeFadeInEnable).AsBool();
        if (m_fadeInCheck)
            m_fadeInCheck->SetValue(on);
        EnableIf(m_fadeInText, on);
        EnableIf(m_fadeInSlider, on);
        EnableIf(m_fadeInSpin, on);
    }
    if (!m_graph)
        return;
    // The graph changes are grouped between BeginUpdate and EndUpdate. Do not return early between
    // them, or the update is left open.
    m_graph->BeginUpdate();
    m_graph->ClearCurves();
    // The rendering on this page is counted from the start, so the start tab stays at 0 and the
    // waveform moves instead.
    m_graph->SetStartTab(0);
    if (stroke->GetParam(Project::kStrokeLoopEnabled).AsBool()) {
        NAudio::LoopCycleHelper helper(project, rendered);
        m_graph->SetLoopMarkers(helper.m_loopStart, helper.m_loopLengthLong, helper.m_loopXFadeLong);
    }
    // Built outside the loop test because the stop marker is needed whether or not the stroke
    // loops; the helper above ends with its block.
    NAudio::LoopCycleHelper frames(project, rendered);
    m_graph->SetPositionMarker(frames.m_stop);
    m_graph->SetStroke(rendered);
    m_graph->EndUpdate();
}

// Copies the fade-in to all samples, not just the selected ones. The completion message and the
// full bar appear only when CopyFadeInToAll reports success.
void CTabStart::OnApplyFadeInToAll(wxCommandEvent&)
{
    const wxString applying = wxS("Applying Fade In to all samples...");
    SetProgress(&applying, 0);
    Project::CProject* project = Context().CurrentProject();
    if (!project || !TabLogic::CopyFadeInToAll(*project))
        return;
    const wxString done = wxS("Apply all completed.");
    SetProgress(nullptr, 100);
    SetProgress(&done, -1);
}

// ---- Second start page ----

CTabStart2nd::CTabStart2nd() : CWaveViewBase(kTabStart2nd, "Sample Second Start", 1) {}

// Follows the same order as the first page: base, controls, bindings, then disabled until a sync
// finds a sample.
bool CTabStart2nd::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    CWaveViewBase::Create(parent, id, pos, size, style);
    CreateControls();
    BindControls();
    EnableControls(false);
    return true;
}

void CTabStart2nd::CreateControls()
{
    // Uses its own layout but the same fallback as the start page: an empty panel if nothing was
    // created.
    if (!Widgets::LoadLayoutRoot(this, m_layoutParent, wxS("ID_WAVEVIEW_START_SKIP_ATTACK")) && !GetHandle())
        wxPanel::Create(m_layoutParent, wxID_ANY);
    SetMinSize(wxSize(400, 300));
    CWaveViewBase::CreateControls();
    m_topPanel = Widgets::FindControl<CTopPanel>(this, "ID_SKIPATTACK_TOPPANEL", "CTopPanel");
    m_text = Widgets::FindControl<wxTextCtrl>(this, "ID_TEXTCTRL_START_SECONDARY", "wxTextCtrl");
    m_slider = Widgets::FindControl<wxSlider>(this, "ID_SCROLLBAR_START_SECONDARY", "wxSlider");
    m_spin = Widgets::FindControl<Widgets::CArrowSpinButton>(this, "ID_SPINBUTTON_SKIPATTACK_TRANSPORT",
                                                                   "CArrowSpinButton");
    m_applyButton = Widgets::FindControl<wxButton>(this, "ID_BUTTON_APPLY_ALL_START_SECONDARY", "wxButton");
    m_at25 = Widgets::FindControl<wxButton>(this, "ID_BUTTON_START2ND_AT_25", "wxButton");
    m_at50 = Widgets::FindControl<wxButton>(this, "ID_BUTTON_START2ND_AT_50", "wxButton");
    m_atLoop = Widgets::FindControl<wxButton>(this, "ID_BUTTON_START2ND_AT_LOOP", "wxButton");
    m_allAtLoop = Widgets::FindControl<wxButton>(this, "ID_BUTTON_START2ND_AT_LOOP_ALL", "wxButton");
    m_quickSet = Widgets::FindControl<wxPanel>(this, "ID_PANEL_QUICK_SET", "wxPanel");
    // The hidden controls are still looked up and bound, so making them visible again needs no
    // other change here.
    if (m_quickSet)
        m_quickSet->Hide();
    if (m_allAtLoop)
        m_allAtLoop->Hide();
    // Lets the sizers close the gaps left by the controls just hidden.
    Layout();
}

void CTabStart2nd::BindControls()
{
    Bind(EVT_GRAPH_MOUSE, &CTabStart2nd::OnGraphMouse, this, 0);
    BindScroll(this, "ID_SCROLLBAR_START_SECONDARY", [this](wxScrollEvent& event) { OnSecondStartSlider(event); });
    Bind(wxEVT_BUTTON, &CTabStart2nd::OnApplySecondStartToAll, this,
         wxXmlResource::GetXRCID("ID_BUTTON_APPLY_ALL_START_SECONDARY"));
    const int spin = wxXmlResource::GetXRCID("ID_SPINBUTTON_SKIPATTACK_TRANSPORT");
    // A click moves the second start by 1000 frames, twice the step used for the start on the
    // other page.
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { MoveSecondStart(1000); }, spin);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { MoveSecondStart(-1000); }, spin);
    // The three buttons place the second start at a share of the loop start. The loop button uses
    // 0.95 and not 1.0, which puts it a little ahead of the loop.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetSecondStartAtFraction(0.25); },
         wxXmlResource::GetXRCID("ID_BUTTON_START2ND_AT_25"));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetSecondStartAtFraction(0.5); },
         wxXmlResource::GetXRCID("ID_BUTTON_START2ND_AT_50"));
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SetSecondStartAtFraction(0.95); },
         wxXmlResource::GetXRCID("ID_BUTTON_START2ND_AT_LOOP"));
    Bind(wxEVT_BUTTON, &CTabStart2nd::OnAllAtLoop, this, wxXmlResource::GetXRCID("ID_BUTTON_START2ND_AT_LOOP_ALL"));
}

void CTabStart2nd::GetStrokeRenderOptions(NAudio::SRenderSettings& settings) { ApplyRenderOptions(settings, 0); }

// As on the first page, the assignment replaces the state and the anchor follows it. Here the
// fraction is 0.0, which leaves no space before frame 0.
void CTabStart2nd::GetCurveStyle(GraphViewState& state, int)
{
    state = GraphViewState{false, true, true, true, false, false, false, false, true, true, true, false, 8, 1, {}};
    state.anchor.frame = 0;
    state.anchor.fraction = 0.0;
}

// The apply button is disabled whatever the argument is, so enabling the page does not bring it
// back.
void CTabStart2nd::EnableControls(bool enable)
{
    for (wxWindow* control : {static_cast<wxWindow*>(m_text), static_cast<wxWindow*>(m_slider),
                              static_cast<wxWindow*>(m_spin), static_cast<wxWindow*>(m_at25),
                              static_cast<wxWindow*>(m_at50), static_cast<wxWindow*>(m_atLoop),
                              static_cast<wxWindow*>(m_allAtLoop)})
        EnableIf(control, enable);
    EnableIf(m_applyButton, false);
}

// Builds a new helper on each call, so the result follows the current project values and not those
// of the last sync.
int32_t CTabStart2nd::GetPlayStartFrame() const
{
    Project::CProject* project = Context().CurrentProject();
    if (!project || !project->IsFocusValid() || !GetStroke())
        return 0;
    NAudio::LoopCycleHelper helper(*project, GetStroke());
    return helper.m_start2;
}

// The common path for the graph, the slider and the fraction buttons. The frame counts within the
// rendering, which is passed along for that reason. Without a project nothing happens.
void CTabStart2nd::SetSecondStartFrame(int32_t frame)
{
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::SetSecondStartFrame(*project, GetStroke(), frame);
}

// The relative counterpart of SetSecondStartFrame, used by the spin button; a negative delta moves
// the second start earlier.
void CTabStart2nd::MoveSecondStart(int delta)
{
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::StepSecondStart(*project, GetStroke(), delta);
}

// Takes the fraction of the focused stroke's loop start and converts it to a frame of the
// rendering. For a loop start of 40000, the fractions 0.25, 0.5 and 0.95 give 10000, 20000 and
// 38000 before the conversion.
void CTabStart2nd::SetSecondStartAtFraction(double fraction)
{
    const Project::CStroke* stroke = FocusStroke(Context().CurrentProject());
    if (!stroke || !GetStroke())
        return;
    SetSecondStartFrame(GetStroke()->ToFrame(fraction * stroke->GetParam(Project::kStrokeLoopStart).GetNumber()));
}

void CTabStart2nd::OnGraphMouse(CGraphMouseEvent& event)
{
    if (event.GetId() != 0)
        return;
    // Here the frame is the new position itself, while the start page treats it as a distance to
    // move.
    if (event.GetAction() == 2)
        SetSecondStartFrame(event.GetFrame());
    else
        ZoomAt(m_graph, event);
}

// Maps the slider position to a frame below a limit that depends on the loop state, the loop start
// and the stop. OnSync must use the same limit in the other direction, or the slider would jump
// after an edit.
void CTabStart2nd::OnSecondStartSlider(wxScrollEvent& event)
{
    Project::CProject* project = Context().CurrentProject();
    if (!project || !project->IsFocusValid() || !GetStroke() || !m_slider)
        return;
    NAudio::LoopCycleHelper helper(*project, GetStroke());
    const auto frame = TabLogic::SecondStartSliderFrame(
        event.GetPosition(), m_slider->GetMax(),
        TabLogic::SecondStartLimit(helper.IsLoopEnabled(), helper.m_loopStart, helper.m_stop));
    // The result is optional; when it is empty the second start keeps its place.
    if (frame)
        SetSecondStartFrame(int32_t(*frame));
}

void CTabStart2nd::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    CWaveViewBase::OnSync(project, info);
    if (m_topPanel)
        m_topPanel->OnSync(project, info);
    const Project::CStroke* stroke = project.IsFocusValid() ? project.GetFocusStroke() : nullptr;
    const std::shared_ptr<NAudio::CAStroke>& rendered = GetStroke();
    if (!stroke || !rendered) {
        EnableControls(false);
        if (m_graph)
            m_graph->ClearStroke();
        return;
    }
    EnableControls(true);
    // One helper serves the slider, the text and the markers, so they all show the same second
    // start.
    NAudio::LoopCycleHelper helper(project, rendered);
    const double rate = rendered->GetSampleRate();
    // Refreshed on every sync that gets this far, without testing which parameter changed, since
    // the position also depends on the loop and the stop.
    if (m_text && m_text->IsEnabled() && m_slider) {
        const int64_t limit = TabLogic::SecondStartLimit(helper.IsLoopEnabled(), helper.m_loopStart, helper.m_stop);
        m_slider->SetValue(TabLogic::SecondStartSliderPosition(m_slider->GetMax(), helper.m_start2, limit));
        // The second start counts from the beginning of the rendering, so no begin is subtracted:
        // frame 22050 at 44100 Hz is shown as 0.5 seconds.
        m_text->ChangeValue(FormatTime(rate > 0.0 ? helper.m_start2 / rate : 0.0));
    }
    if (!m_graph)
        return;
    m_graph->BeginUpdate();
    m_graph->ClearCurves();
    // The tab moves over a fixed waveform here, whereas the start page keeps it at 0.
    m_graph->SetStartTab(helper.m_start2);
    m_graph->SetPositionMarker(helper.m_stop);
    if (stroke->GetParam(Project::kStrokeLoopEnabled).AsBool())
        m_graph->SetLoopMarkers(helper.m_loopStart, helper.m_loopLengthLong, helper.m_loopXFadeLong);
    m_graph->SetStroke(rendered);
    // Scrolls only when another stroke gets the focus; doing so on each sync would disturb the
    // view the user has chosen. The margin is 0.3 seconds to either side: at 44100 Hz it is 13230
    // frames, so a second start at 20000 asks for 6770 to 33230.
    if (info.IsFocusChanged(Project::kFocusStrokeID)) {
        const int32_t margin = int32_t(std::trunc(0.3 * rate));
        m_graph->View().EnsureVisible(SGraphRange{helper.m_start2 - margin, helper.m_start2 + margin});
    }
    m_graph->EndUpdate();
}

// Takes the value from the stroke that the rendering belongs to and falls back to the focused
// stroke if that id is no longer found.
void CTabStart2nd::OnApplySecondStartToAll(wxCommandEvent&)
{
    Project::CProject* project = Context().CurrentProject();
    if (!project || !project->IsFocusValid() || !GetStroke())
        return;
    const Project::CStroke* focused = project->GetStroke(int32_t(GetStroke()->GetStrokeId()));
    if (!focused)
        focused = project->GetFocusStroke();
    if (!focused)
        return;
    // Copied before the strokes are changed, so they all receive the same value even after the
    // source stroke itself has been written.
    const double b = focused->GetParam(Project::kStrokeStartSecondary).GetNumber();
    TabLogic::SetSecondStartsSnapped(*project, [b](const Project::CStroke&) { return b; }, Progress::CProgress::Get());
}

// Asks before touching the project, and any answer other than yes cancels.
void CTabStart2nd::OnAllAtLoop(wxCommandEvent&)
{
    if (Kivo::GetUserPrompt().MessageBox(wxS("Are You Sure?"), wxS("Set Second Start At Loop"), wxYES_NO) != wxYES)
        return;
    Project::CProject* project = Context().CurrentProject();
    if (!project || !project->IsFocusValid() || !GetStroke())
        return;
    // Unlike the apply handler, this works out a value per stroke from its own loop start: 40000
    // becomes 38000. Strokes with different loops therefore get different second starts.
    TabLogic::SetSecondStartsSnapped(
        *project,
        [](const Project::CStroke& stroke) { return stroke.GetParam(Project::kStrokeLoopStart).GetNumber() * 95.0 / 100.0; },
        Progress::CProgress::Get());
}
