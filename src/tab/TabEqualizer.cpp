/*
 * Ties the controls of one equaliser page to project parameters, in both directions. A static
 * table pairs a layout name with a kind and a parameter id; CreateControls looks the controls up
 * through it into two maps, and builds a struct of pointers for each band from them. A user's edit
 * goes from a control event through a bound lambda to an apply call or to TabLogic, while project
 * changes arrive through OnSync, which rewrites values and then decides what is enabled. Control
 * pointers may be null, so the helpers test them before use. CreateControls must keep its order:
 * lookup, bands, ranges, then event binding.
 */
#include "src/tab/TabEqualizer.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "audio/AStroke.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Zone.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/panel/strips/TopPanel.h"
#include "src/tab/PageControls.h"
#include "src/tab/Tabs.h"
#include "src/tab/logic/EqualizerEdits.h"
#include "widgets/ArrowSpinButton.h"
#include "widgets/Placeholder.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlEx.h"
#include "widgets/SpinCtrldB.h"
#include "widgets/SpinEvents.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTabEqualizer, Widgets::CPnlCustomBase);

namespace {

using namespace Project;

// Marks the unused parameter column of a binding. Each row fills exactly one of the two columns,
// and BindControls relies on that: when the zone column holds this value it takes the instrument
// column without a further test.
constexpr int32_t kNone = -1;

// The kind selects three things that must agree: the class name, the lookup type and the change
// event. A new kind needs a case in each of the three switches below, because their default treats
// it as kReal.
enum EKind { kCheck, kFreq, kGain, kReal };

// One bound control: its layout name, its kind and the zone or instrument parameter.
struct SBinding {
    // Used twice: to find the control in the layout, and to get the window id under which its
    // change events are bound.
    const char* name;
    EKind kind;
    int32_t zoneParam;
    int32_t instrumentParam;
};

// Every bound control of the page.
const SBinding kBindings[] = {
    {"ID_SPIN_STEREOIMAGE_LEFT", kReal, kZoneImagingL, kNone},
    {"ID_SPIN_STEREOIMAGE_RIGHT2LEFT", kReal, kZoneImagingR2L, kNone},
    {"ID_SPIN_STEREOIMAGE_LEFT2RIGHT", kReal, kZoneImagingL2R, kNone},
    {"ID_SPIN_STEREOIMAGE_RIGHT", kReal, kZoneImagingR, kNone},
    {"ID_CHECKBOX_STEREOIMAGE_ENABLE", kCheck, kZoneImagingEnable, kNone},
    {"ID_SPIN_ZONEEQ_LOWCUT_FREQ", kFreq, kZoneEqLowCutFreq, kNone},
    {"ID_CHECKBOX_ZONEEQ_LOWCUT_ENABLE", kCheck, kZoneEqLowCutEnable, kNone},
    {"ID_SPIN_ZONEEQ_BAND1_GAIN", kGain, kZoneEqMidGain0, kNone},
    {"ID_SPIN_ZONEEQ_BAND2_GAIN", kGain, kZoneEqMidGain1, kNone},
    {"ID_SPIN_ZONEEQ_BAND3_GAIN", kGain, kZoneEqMidGain2, kNone},
    {"ID_SPIN_ZONEEQ_BAND1_Q", kReal, kZoneEqMidQ0, kNone},
    {"ID_SPIN_ZONEEQ_BAND2_Q", kReal, kZoneEqMidQ1, kNone},
    {"ID_SPIN_ZONEEQ_BAND3_Q", kReal, kZoneEqMidQ2, kNone},
    {"ID_SPIN_ZONEEQ_BAND1_FREQ", kFreq, kZoneEqMidFreq0, kNone},
    {"ID_SPIN_ZONEEQ_BAND2_FREQ", kFreq, kZoneEqMidFreq1, kNone},
    {"ID_SPIN_ZONEEQ_BAND3_FREQ", kFreq, kZoneEqMidFreq2, kNone},
    {"ID_CHECKBOX_ZONEEQ_BAND1_ENABLE", kCheck, kZoneEqMidEnable0, kNone},
    {"ID_CHECKBOX_ZONEEQ_BAND2_ENABLE", kCheck, kZoneEqMidEnable1, kNone},
    {"ID_CHECKBOX_ZONEEQ_BAND3_ENABLE", kCheck, kZoneEqMidEnable2, kNone},
    {"ID_CHECKBOX_ZONEEQ_BAND1_VARGAIN_ENABLE", kCheck, kZoneEqMidVarGainEn0, kNone},
    {"ID_CHECKBOX_ZONEEQ_BAND2_VARGAIN_ENABLE", kCheck, kZoneEqMidVarGainEn1, kNone},
    {"ID_CHECKBOX_ZONEEQ_BAND3_VARGAIN_ENABLE", kCheck, kZoneEqMidVarGainEn2, kNone},
    {"ID_SPIN_ZONEEQ_HICUT_FREQ", kFreq, kZoneEqHiCutFreq, kNone},
    {"ID_CHECKBOX_ZONEEQ_HICUT_ENABLE", kCheck, kZoneEqHiCutEnable, kNone},
    {"ID_CHECKBOX_DOCEQ_LOWCUT_ENABLE", kCheck, kNone, kInstEqLowCutEnable},
    {"ID_SPIN_DOCEQ_LOWCUT_FREQ", kFreq, kNone, kInstEqLowCutFreq},
    {"ID_CHECKBOX_DOCEQ_BAND1_ENABLE", kCheck, kNone, kInstEqMidEnable0},
    {"ID_CHECKBOX_DOCEQ_BAND2_ENABLE", kCheck, kNone, kInstEqMidEnable1},
    {"ID_SPIN_DOCEQ_BAND1_GAIN", kGain, kNone, kInstEqMidGain0},
    {"ID_SPIN_DOCEQ_BAND2_GAIN", kGain, kNone, kInstEqMidGain1},
    {"ID_SPIN_DOCEQ_BAND1_FREQ", kFreq, kNone, kInstEqMidFreq0},
    {"ID_SPIN_DOCEQ_BAND2_FREQ", kFreq, kNone, kInstEqMidFreq1},
    {"ID_SPIN_DOCEQ_BAND1_Q", kReal, kNone, kInstEqMidQ0},
    {"ID_SPIN_DOCEQ_BAND2_Q", kReal, kNone, kInstEqMidQ1},
};

// The class named here must be the one FindBound uses as its template argument for the same kind,
// since FindControl receives both.
const char* ClassName(EKind kind)
{
    switch (kind) {
    case kCheck:
        return "wxCheckBox";
    case kFreq:
        return "CSpinCtrlFreq";
    case kGain:
        return "CSpinCtrldB";
    case kReal:
    default:
        return "CSpinCtrlDouble";
    }
}

// Every event returned here carries a wxCommandEvent, which lets BindControls attach handlers of a
// single signature whatever the kind.
const wxEventTypeTag<wxCommandEvent>& ChangeEvent(EKind kind)
{
    switch (kind) {
    case kCheck:
        return wxEVT_CHECKBOX;
    case kFreq:
        return Widgets::EVT_SPINCTRL_EX;
    case kGain:
        return Widgets::EVT_SPINCTRL_DB;
    case kReal:
    default:
        return Widgets::EVT_SPINCTRL_CHANGED;
    }
}

// The kind is known only at run time but FindControl needs its type at compile time, hence one
// call per case. The result is widened to wxWindow so that a single map can hold all kinds; the
// range setters cast it back.
wxWindow* FindBound(wxWindow* page, const SBinding& binding)
{
    const wxString name = binding.name;
    switch (binding.kind) {
    case kCheck:
        return Widgets::FindControl<wxCheckBox>(page, name, ClassName(binding.kind));
    case kFreq:
        return Widgets::FindControl<Widgets::CSpinCtrlFreq>(page, name, ClassName(binding.kind));
    case kGain:
        return Widgets::FindControl<Widgets::CSpinCtrldB>(page, name, ClassName(binding.kind));
    case kReal:
    default:
        return Widgets::FindControl<Widgets::CSpinCtrlDouble>(page, name, ClassName(binding.kind));
    }
}

// Bands count from 0 in the code and from 1 in the layout, so band 0 with
// "ID_BUTTON_APPLY_ZONE_BAND%d_ON_ALL" gives the name containing BAND1.
wxString BandName(const char* format, int band) { return wxString::Format(format, band + 1); }

// Accepting null here lets the update methods pass map entries and band members straight in, even
// for a control that was not found.
void EnableControl(wxWindow* control, bool enable)
{
    if (control)
        control->Enable(enable);
}

// Real spin controls refuse values outside their range, so a project value there leaves
// the control as it was; magnitudes below the step read as 0.
void SetRealRange(wxWindow* control, double low, double high, double step)
{
    // The cast gives null both for a null pointer and for a control of another class, so this one
    // test covers the two cases.
    if (auto* spin = dynamic_cast<Widgets::CSpinCtrlDouble*>(control)) {
        spin->m_min = low;
        spin->m_max = high;
        spin->SetStep(step);
    }
}

void SetFreqRange(wxWindow* control, double low, double high)
{
    if (auto* spin = dynamic_cast<Widgets::CSpinCtrlFreq*>(control)) {
        spin->SetLimits(low, high);
        // Setting the current value again after the limits makes it pass through the setter with
        // the new limits in force.
        spin->SetValue(spin->GetValue());
    }
}

void SetGainRange(wxWindow* control, double low, double high)
{
    if (auto* spin = dynamic_cast<Widgets::CSpinCtrldB*>(control)) {
        spin->SetLowerLimit(low);
        spin->SetUpperLimit(high);
    }
}

}  // namespace

CTabEqualizer::CTabEqualizer() : CTabBase(kTabEqualizer, "Equalizer") {}

// The id, position, size and style arguments are ignored; the window comes from the layout or from
// the fallback in CreateControls, and the result is true in either case.
bool CTabEqualizer::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    CreateControls(parent);
    return true;
}

void CTabEqualizer::CreateControls(wxWindow* parent)
{
    // If the layout could not be loaded, a plain panel still gives the page a native window to
    // hold children. The handle test keeps it from being created a second time when one already
    // exists.
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_BASE_SAMPLIB_EQ_VIEW") && !GetHandle())
        wxPanel::Create(parent, wxID_ANY);
    m_topPanel = Widgets::FindControl<CTopPanel>(this, "ID_SAMPLIB_STYLE_TOPPANEL", "CTopPanel");
    for (const SBinding& binding : kBindings) {
        wxWindow* control = FindBound(this, binding);
        if (binding.zoneParam != kNone)
            m_zoneControls[binding.zoneParam] = control;
        if (binding.instrumentParam != kNone)
            m_instrumentControls[binding.instrumentParam] = control;
    }
    // The order must match the steps table in BindTimeSteps, because the index alone links a
    // button with its parameter and step size: index 2 is the coarse attack in both places.
    static const char* const kStepNames[4] = {
        "ID_SPINBUTTON_ZONEEQ_BAND%d_VARGAIN_ATTACK", "ID_SPINBUTTON_ZONEEQ_BAND%d_VARGAIN_DECAY",
        "ID_SPINBUTTON_ZONEEQ_BAND%d_VARGAIN_ATTACK_TRANSPORT", "ID_SPINBUTTON_ZONEEQ_BAND%d_VARGAIN_DECAY_TRANSPORT"};
    for (int band = 0; band < 3; ++band) {
        SBand& b = m_bands[size_t(band)];
        // The positions in this array carry the meaning: 0 gain, 1 frequency, 2 Q, 3 enable, 4
        // variable gain, 5 attack time, 6 decay time. BindTimeSteps and UpdateZoneEq index it the
        // same way.
        const std::array<int32_t, 7>& params = TabLogic::ZoneBandParams(band);
        // Indexing the map adds a null entry for an id it does not hold, so a parameter without a
        // control ends as a null band member.
        b.gain = m_zoneControls[params[0]];
        b.freq = m_zoneControls[params[1]];
        b.q = m_zoneControls[params[2]];
        b.enable = dynamic_cast<wxCheckBox*>(m_zoneControls[params[3]]);
        b.varGain = dynamic_cast<wxCheckBox*>(m_zoneControls[params[4]]);
        b.attack = Widgets::FindControl<wxTextCtrl>(this, BandName("ID_TEXTCTRL_ZONEEQ_BAND%d_VARGAIN_ATTACK", band),
                                                    "wxTextCtrl");
        b.decay = Widgets::FindControl<wxTextCtrl>(this, BandName("ID_TEXTCTRL_ZONEEQ_BAND%d_VARGAIN_DECAY", band),
                                                   "wxTextCtrl");
        for (size_t i = 0; i < b.steps.size(); ++i)
            b.steps[i] = Widgets::FindControl<Widgets::CArrowSpinButton>(this, BandName(kStepNames[i], band),
                                                                         "CArrowSpinButton");
        b.applyOnAll = Widgets::FindControl<wxButton>(this, BandName("ID_BUTTON_APPLY_ZONE_BAND%d_ON_ALL", band),
                                                      "wxButton");
    }
    m_strokeFreqText = Widgets::FindControl<wxStaticText>(this, "ID_STATIC_TEXT_STROKE_FREQ", "wxStaticText");
    // Ranges are set before the handlers are bound, so an event raised while setting them finds no
    // handler of this page and cannot write to a project.
    SetRanges();
    HidePanels();
    BindControls();
}

// Needs the maps filled by CreateControls. Entries that are null or of another class are passed
// over by the casts in the range helpers.
void CTabEqualizer::SetRanges()
{
    // The low cut range ends at 1000 and the high cut range starts at 2000, so the two cut
    // frequencies cannot cross while the controls keep to these limits.
    SetFreqRange(m_zoneControls[kZoneEqLowCutFreq], 20.0, 1000.0);
    SetFreqRange(m_instrumentControls[kInstEqLowCutFreq], 20.0, 1000.0);
    SetFreqRange(m_zoneControls[kZoneEqHiCutFreq], 2000.0, 20000.0);
    for (int32_t p : {kZoneEqMidFreq0, kZoneEqMidFreq1, kZoneEqMidFreq2})
        SetFreqRange(m_zoneControls[p], 25.0, 15000.0);
    for (int32_t p : {kInstEqMidFreq0, kInstEqMidFreq1})
        SetFreqRange(m_instrumentControls[p], 25.0, 15000.0);
    for (int32_t p : {kZoneEqMidGain0, kZoneEqMidGain1, kZoneEqMidGain2})
        SetGainRange(m_zoneControls[p], -24.0, 24.0);
    for (int32_t p : {kInstEqMidGain0, kInstEqMidGain1})
        SetGainRange(m_instrumentControls[p], -24.0, 24.0);
    // A step of 0.25 divides the span from 0.5 to 10 into 38 even steps, so stepping up from the
    // lower limit lands exactly on the upper one.
    for (int32_t p : {kZoneEqMidQ0, kZoneEqMidQ1, kZoneEqMidQ2})
        SetRealRange(m_zoneControls[p], 0.5, 10.0, 0.25);
    for (int32_t p : {kInstEqMidQ0, kInstEqMidQ1})
        SetRealRange(m_instrumentControls[p], 0.5, 10.0, 0.25);
    // The stereo controls: "x" after the value, the field fitted to the widest value.
    for (int32_t p : {kZoneImagingL, kZoneImagingR2L, kZoneImagingL2R, kZoneImagingR}) {
        // Twenty steps of 0.1 cover the range, with 1.0 in the middle.
        SetRealRange(m_zoneControls[p], 0.0, 2.0, 0.1);
        if (auto* spin = dynamic_cast<Widgets::CSpinCtrlDouble*>(m_zoneControls[p]))
            spin->SetUnit(wxS("x"), false);
    }
}

// Hiding affects only what is seen. The controls stay in the maps, keep their bindings and are
// still updated at each sync, so showing a panel again needs no extra set-up.
void CTabEqualizer::HidePanels()
{
    for (const char* name : {"ID_PANEL_STROKE_FREQ", "ID_PANEL_STEREO_IMAGING", "ID_PANEL_EQ_BAND1_TIME",
                             "ID_PANEL_EQ_BAND2_TIME", "ID_PANEL_EQ_BAND3_TIME"}) {
        if (wxWindow* panel = Widgets::FindControl<wxPanel>(this, name, "wxPanel"))
            panel->Hide();
    }
    // Sizers leave out hidden windows, but the space is given to the others only when the layout
    // is computed again.
    Layout();
}

// The handlers are bound on the page and filtered by id, which works because command events travel
// from a child window up to its parents. A control that was not found therefore needs no test
// here; its handler simply never runs.
void CTabEqualizer::BindControls()
{
    for (const SBinding& binding : kBindings) {
        const int id = wxXmlResource::GetXRCID(binding.name);
        if (binding.zoneParam != kNone) {
            const int32_t param = binding.zoneParam;
            // The parameter is copied into the lambda since the loop variable is gone when the
            // event arrives. The project is fetched at event time, because the current one may
            // have changed; without one the edit is dropped.
            Bind(ChangeEvent(binding.kind), [this, param](wxCommandEvent&) {
                if (Project::CProject* project = Context().CurrentProject())
                    ApplyZoneParamControl(param, *project);
            }, id);
        } else {
            const int32_t param = binding.instrumentParam;
            Bind(ChangeEvent(binding.kind), [this, param](wxCommandEvent&) {
                if (Project::CProject* project = Context().CurrentProject())
                    ApplyInstrumentParamControl(param, *project);
            }, id);
        }
    }
    for (int band = 0; band < 3; ++band) {
        BindTimeSteps(band);
        // This binding is made on the button itself, so unlike the table-driven ones above it
        // needs the null test.
        if (m_bands[size_t(band)].applyOnAll)
            m_bands[size_t(band)].applyOnAll->Bind(wxEVT_BUTTON, &CTabEqualizer::OnApplyBandOnAll, this);
    }
}

// Gives the four arrow buttons of a band their parameter and step size. Up adds the step and down
// adds its negative, so the down arrow of the fine decay button calls StepZoneTime with
// -kFineTimeStep and the decay id.
void CTabEqualizer::BindTimeSteps(int band)
{
    const std::array<int32_t, 7>& params = TabLogic::ZoneBandParams(band);
    const int32_t attack = params[5];
    const int32_t decay = params[6];
    // Fine attack, fine decay, coarse attack, coarse decay.
    const std::pair<int32_t, double> steps[4] = {{attack, TabLogic::kFineTimeStep},
                                                 {decay, TabLogic::kFineTimeStep},
                                                 {attack, TabLogic::kCoarseTimeStep},
                                                 {decay, TabLogic::kCoarseTimeStep}};
    for (size_t i = 0; i < 4; ++i) {
        wxWindow* button = m_bands[size_t(band)].steps[i];
        if (!button)
            continue;
        const auto [param, delta] = steps[i];
        button->Bind(wxEVT_SPIN_UP, [this, param, delta](wxSpinEvent&) { StepZoneTime(delta, param); });
        button->Bind(wxEVT_SPIN_DOWN, [this, param, delta](wxSpinEvent&) { StepZoneTime(-delta, param); });
    }
}

// Uses find instead of indexing so that asking about an unknown parameter does not grow the map.
// Null means either that the parameter has no zone control here or that the control was not found.
wxWindow* CTabEqualizer::GetZoneParamControl(int32_t param)
{
    const auto found = m_zoneControls.find(param);
    return found == m_zoneControls.end() ? nullptr : found->second;
}

wxWindow* CTabEqualizer::GetInstrumentParamControl(int32_t param)
{
    const auto found = m_instrumentControls.find(param);
    return found == m_instrumentControls.end() ? nullptr : found->second;
}

// Valid bands are 0 to 2; other values give null. A valid band can give null as well, when its
// text field was not found.
wxTextCtrl* CTabEqualizer::GetTimeText(int band, bool decay) const
{
    if (band < 0 || band > 2)
        return nullptr;
    return decay ? m_bands[size_t(band)].decay : m_bands[size_t(band)].attack;
}

// The text fields are not touched here. They show the new time when the next sync reaches
// UpdateZoneEq.
void CTabEqualizer::StepZoneTime(double delta, int32_t param)
{
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::StepZoneTime(*project, delta, param);
}

// The three buttons share this handler, which tells them apart by comparing the event's source
// with the stored pointers. If none matches, band stays -1 and nothing is applied.
void CTabEqualizer::OnApplyBandOnAll(wxCommandEvent& event)
{
    int band = -1;
    for (int i = 0; i < 3; ++i)
        if (event.GetEventObject() == m_bands[size_t(i)].applyOnAll)
            band = i;
    Project::CProject* project = Context().CurrentProject();
    if (band < 0 || !project)
        return;
    TabLogic::ApplyZoneBandOnAll(*project, band, Progress::CProgress::Get());
}

void CTabEqualizer::OnProjectOpen(Project::CProject& project) { CTabBase::OnProjectOpen(project); }

void CTabEqualizer::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    // The base class and the top panel handle the sync before this page's own sections do.
    CTabBase::OnSync(project, info);
    if (m_topPanel)
        m_topPanel->OnSync(project, info);
    UpdateStereo(project, info);
    UpdateGlobalEq(project, info);
    UpdateZoneEq(project, info);
    UpdateFrequencyText(project);
}

// Values are rewritten only for changed parameters, but the enabled state is worked out at each
// sync. Without a focused zone, on stays false and the four value controls are disabled.
void CTabEqualizer::UpdateStereo(Project::CProject& project, const Project::CSyncInfo& info)
{
    const Project::CZone* zone = project.IsFocusValid() ? project.GetFocusZone() : nullptr;
    bool on = false;
    if (zone) {
        on = zone->GetParam(kZoneImagingEnable).AsBool();
        // Walks the stereo ids as one unbroken run, so kZoneImagingEnable must stay the lowest and
        // kZoneImagingR the highest of them.
        for (int32_t p = kZoneImagingEnable; p <= kZoneImagingR; ++p)
            if (info.IsZoneChanged(p))
                UpdateZoneParamControl(project, p);
    }
    for (int32_t p : {kZoneImagingL, kZoneImagingR2L, kZoneImagingL2R, kZoneImagingR})
        EnableControl(m_zoneControls[p], on);
}

void CTabEqualizer::UpdateGlobalEq(Project::CProject& project, const Project::CSyncInfo& info)
{
    const bool focus = project.IsFocusValid();
    // Instrument parameters are editable only while the project has a valid focus. Without one the
    // values are left as they were and every mapped control is disabled.
    if (!focus) {
        for (auto& [param, control] : m_instrumentControls)
            EnableControl(control, false);
        return;
    }
    for (int32_t p = kInstEqLowCutFreq; p <= kInstEqMidEnable1; ++p)
        if (info.IsInstrumentChanged(p))
            UpdateInstrumentParamControl(project, p);
    // The checkboxes are enabled again explicitly, since the branch without focus disables them
    // too. They do not depend on their own value, or a band that was switched off could not be
    // switched on again.
    for (int32_t p : {kInstEqLowCutEnable, kInstEqMidEnable0, kInstEqMidEnable1})
        EnableControl(m_instrumentControls[p], true);
    // Switches are read as numbers here, with any value other than zero meaning on.
    EnableControl(m_instrumentControls[kInstEqLowCutFreq], project.GetInstrumentParam(kInstEqLowCutEnable) != 0.0);
    const bool band1 = project.GetInstrumentParam(kInstEqMidEnable0) != 0.0;
    const bool band2 = project.GetInstrumentParam(kInstEqMidEnable1) != 0.0;
    for (int32_t p : {kInstEqMidFreq0, kInstEqMidGain0, kInstEqMidQ0})
        EnableControl(m_instrumentControls[p], band1);
    for (int32_t p : {kInstEqMidFreq1, kInstEqMidGain1, kInstEqMidQ1})
        EnableControl(m_instrumentControls[p], band2);
}

// Without a focused zone it disables the whole zone section and leaves the shown values alone.
// Otherwise it writes changed values first, then the times, then the enabled states.
void CTabEqualizer::UpdateZoneEq(Project::CProject& project, const Project::CSyncInfo& info)
{
    const Project::CZone* zone = project.IsFocusValid() ? project.GetFocusZone() : nullptr;
    if (!zone) {
        for (int32_t p : {kZoneEqLowCutFreq, kZoneEqLowCutEnable, kZoneEqHiCutFreq, kZoneEqHiCutEnable})
            EnableControl(m_zoneControls[p], false);
        for (int band = 0; band < 3; ++band) {
            EnableControl(m_bands[size_t(band)].enable, false);
            EnableBand(band, false);
        }
        return;
    }
    for (int32_t p = kZoneEqLowCutFreq; p <= kZoneEqMidEnable2; ++p)
        if (info.IsZoneChanged(p))
            UpdateZoneParamControl(project, p);
    for (int32_t p = kZoneEqMidVarGainEn0; p <= kZoneEqMidVarGainEn2; ++p)
        if (info.IsZoneChanged(p))
            UpdateZoneParamControl(project, p);
    for (int band = 0; band < 3; ++band) {
        const std::array<int32_t, 7>& params = TabLogic::ZoneBandParams(band);
        const SBand& b = m_bands[size_t(band)];
        // The times are rewritten at each sync, without asking whether they changed. Seconds
        // become whole milliseconds, so 0.015 reads "15ms", and ChangeValue sends no text event,
        // unlike SetValue.
        if (b.attack)
            b.attack->ChangeValue(wxString::Format("%.0fms", zone->GetParam(params[5]).GetNumber() * 1000.0));
        if (b.decay)
            b.decay->ChangeValue(wxString::Format("%.0fms", zone->GetParam(params[6]).GetNumber() * 1000.0));
        EnableControl(b.enable, true);
        EnableBand(band, zone->GetParam(params[3]).AsBool());
    }
    EnableControl(m_zoneControls[kZoneEqLowCutEnable], true);
    EnableControl(m_zoneControls[kZoneEqHiCutEnable], true);
    EnableControl(m_zoneControls[kZoneEqLowCutFreq], zone->GetParam(kZoneEqLowCutEnable).AsBool());
    EnableControl(m_zoneControls[kZoneEqHiCutFreq], zone->GetParam(kZoneEqHiCutEnable).AsBool());
}

// Covers what depends on a band's switch. The switch itself and the button that applies the band
// to all are left out on purpose of this list, so callers must set the switch separately.
void CTabEqualizer::EnableBand(int band, bool enable)
{
    if (band < 0 || band > 2)
        return;
    const SBand& b = m_bands[size_t(band)];
    // The casts give all elements the same type, which the compiler needs to deduce the type of
    // the braced list.
    for (wxWindow* control : {b.gain, b.q, b.freq, static_cast<wxWindow*>(b.varGain),
                              static_cast<wxWindow*>(b.attack), static_cast<wxWindow*>(b.decay)})
        EnableControl(control, enable);
    for (wxWindow* step : b.steps)
        EnableControl(step, enable);
}

// Runs at each sync, whatever changed. A pitch of 440 reads "Frequency: 440.0 Hz"; a dash replaces
// the number when there is no valid focus or no loaded stroke.
void CTabEqualizer::UpdateFrequencyText(Project::CProject& project)
{
    if (!m_strokeFreqText)
        return;
    const std::shared_ptr<NAudio::CAStroke>& stroke = GetStroke();
    if (project.IsFocusValid() && stroke)
        m_strokeFreqText->SetLabel(wxString::Format("Frequency: %.1f Hz", stroke->GetEstimatedPitch()));
    else
        m_strokeFreqText->SetLabel(wxS("Frequency: - Hz"));
}
