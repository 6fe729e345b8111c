/*
 * Runs the page that edits an instrument's gain, detune, zone mapping, play mode, sound category
 * and name. Controls are looked up by resource name, then bound; edits go through TabLogic into
 * the current project, and OnSync copies project values back to the controls. Typed names stay in
 * m_names until a preview is built from them. FindControls must run before BindEvents and
 * SetupControls, since both use the pointers it fills. A control pointer may be null, so uses are
 * guarded.
 */
#include "src/tab/TabInstrument.h"

#include <cmath>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "codec/CodecVersionList.h"
#include "kivo/app/GuiHost.h"
#include "kivo/product/vocabulary/SoundCategories.h"
#include "kivo/widget/ui/StaticText.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/TextHelpers.h"
#include "src/framework/instrument/InstrumentTransfer.h"
#include "src/panel/strips/PnlMapView.h"
#include "src/panel/strips/PnlNoteAttrGraph.h"
#include "src/panel/strips/TopPanel.h"
#include "src/main/logic/CommandTable.h"
#include "src/tab/PageControls.h"
#include "src/tab/Tabs.h"
#include "src/tab/logic/InstrumentEdits.h"
#include "src/tab/logic/PageEdits.h"
#include "widgets/Placeholder.h"
#include "widgets/SpinCtrl.h"
#include "widgets/SpinCtrlNote.h"
#include "widgets/SpinCtrldB.h"
#include "widgets/SpinEvents.h"

// The run-time class information lets wxWidgets create the page by its class name, which is why
// the class needs a constructor without arguments.
wxIMPLEMENT_DYNAMIC_CLASS(CTabInstrument, Widgets::CPnlCustomBase);

namespace {

using namespace Project;

// The category whose sub-categories nobody has asked for yet.
constexpr int kNoCategory = 19;

double DbOf(double linear) { return 20.0 * std::log10(linear); }

wxColour ColourOf(const Kivo::Codec::SRgb& rgb) { return wxColour(rgb.r, rgb.g, rgb.b); }

// Puts one row of the name preview into its label, text and colour together. The explicit Refresh
// makes sure a change of colour alone is painted too.
void ShowRow(wxStaticText* text, const TabLogic::SNameRow& row)
{
    if (!text)
        return;
    text->SetLabel(row.text);
    text->SetForegroundColour(ColourOf(row.colour));
    text->Refresh();
}

}  // namespace

CTabInstrument::CTabInstrument() : CTabBase(kTabInstrument, "Instrument") {}

// Releases the codec version list that SampleFormat reads, so the list's lifetime ends with this
// page.
CTabInstrument::~CTabInstrument() { Codec::DestroyCodecVersionList(); }

// Only parent is used; id, position, size and style are ignored. The page is fitted to its sizer
// before SetupControls fills the lists and lays it out again.
bool CTabInstrument::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    CreateControls(parent);
    if (GetSizer())
        GetSizer()->Fit(this);
    SetupControls();
    // Set last: the name fields are already bound by now, and OnNameChanged drops events until
    // this is true, so text events raised while the page is being built don't count as edits.
    m_ready = true;
    return true;
}

void CTabInstrument::CreateControls(wxWindow* parent)
{
    // If the layout can't be loaded and no window exists yet, a bare panel is created, so that the
    // page still has a valid window for the steps below.
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_BASE_MAP_VIEW") && !GetHandle())
        wxPanel::Create(parent, wxID_ANY);
    FindControls();
    if (m_categoryPanel)
        m_categoryPanel->Hide();
    // The root key spinner and the name monitor button are hidden but still looked up; the root
    // key spinner also keeps its handler and is still updated on sync.
    HideSizerOf(m_rootKey);
    HideSizerOf(m_nameMonitor);
    BindEvents();
}

void CTabInstrument::FindControls()
{
    m_topPanel = Widgets::FindControl<CTopPanel>(this, "ID_MAP_TOPPANEL", "CTopPanel");
    m_fileText = Widgets::FindControl<Kivo::Widget::CStaticText>(this, "wxID_STATIC_CURRENT_FILE", "CStaticText");
    m_mapView = Widgets::FindControl<CPnlMapView>(this, "ID_PANEL_MAP_GRID", "CPnlMapView");
    m_resetGain = Widgets::FindControl<wxButton>(this, "ID_BUTTON_MAP_RESET_STROKE_GAIN", "wxButton");
    m_normalize = Widgets::FindControl<wxButton>(this, "ID_BUTTON_MAP_NORMALIZE_STROKE_GAIN", "wxButton");
    m_globalGain = Widgets::FindControl<Widgets::CSpinCtrldB>(this, "ID_SPINCTRL_GLOBAL_GAIN", "CSpinCtrldB");
    m_strokeGain = Widgets::FindControl<Widgets::CSpinCtrldB>(this, "ID_SPINCTRL_STROKE_GAIN", "CSpinCtrldB");
    m_noteGraph = Widgets::FindControl<CPnlNoteAttrGraph>(this, "ID_PANEL_NOTE_GAIN_ATTR_GRAPH", "CPnlNoteAttrGraph");
    m_resetKeyboardGain = Widgets::FindControl<wxButton>(this, "ID_BUTTON_RESET_MACRO_NOTE_GAIN", "wxButton");
    // Resource names count from 1 while the array counts from 0: m_keyGains[0] is ID_CSPINCTRLDB1.
    // OnDbChanged and OnSync use the same index as an offset into the instrument parameters, so
    // the order here must stay.
    for (size_t i = 0; i < m_keyGains.size(); ++i)
        m_keyGains[i] = Widgets::FindControl<Widgets::CSpinCtrldB>(
            this, wxString::Format("ID_CSPINCTRLDB%d", int(i) + 1), "CSpinCtrldB");
    m_resetDetune = Widgets::FindControl<wxButton>(this, "ID_BUTTON_MAP_RESET_STROKE_DETUNE", "wxButton");
    m_globalDetune = Widgets::FindControl<Widgets::CSpinCtrlCent>(this, "ID_SPINCTRLCENT_GLOBAL_DETUNE", "CSpinCtrlCent");
    m_strokeDetune = Widgets::FindControl<Widgets::CSpinCtrlCent>(this, "ID_SPINCTRLCENT_STROKE_DETUNE", "CSpinCtrlCent");
    m_transposeDown = Widgets::FindControl<wxButton>(this, "ID_BUTTON_TRANSPOSE_DOWN", "wxButton");
    m_transposeUp = Widgets::FindControl<wxButton>(this, "ID_BUTTON_TRANSPOSE_UP", "wxButton");
    m_interval = Widgets::FindControl<Widgets::CSpinCtrl>(this, "ID_SPINCTRL_ZONE_MAPPING_INTERVAL", "CSpinCtrl");
    m_map = Widgets::FindControl<wxButton>(this, "ID_BUTTON_ZONE_MAP", "wxButton");
    m_pitched = Widgets::FindControl<wxRadioButton>(this, "ID_RADIOBUTTON_ZONEMODE_PITCHED", "wxRadioButton");
    m_unpitched = Widgets::FindControl<wxRadioButton>(this, "ID_RADIOBUTTON_ZONEMODE_UNPITCHED", "wxRadioButton");
    m_categoryList = Widgets::FindControl<wxListBox>(this, "ID_LISTBOX_CATEGORY", "wxListBox");
    m_rootKey = Widgets::FindControl<Widgets::CSpinCtrlNote>(this, "ID_CSPINCTRLNOTE_BASE_NOTE", "CSpinCtrlNote");
    m_upperKey = Widgets::FindControl<Widgets::CSpinCtrlNote>(this, "ID_CSPINCTRLNOTE_NOTE_EXTEND", "CSpinCtrlNote");
    m_sampleEnabled = Widgets::FindControl<wxCheckBox>(this, "ID_CHECKBOX_FOCUSED_SAMPLE_ENABLE", "wxCheckBox");
    m_categoryPanel = Widgets::FindControl<wxPanel>(this, "ID_PANEL_CATEGORY_BOX", "wxPanel");
    m_categoryBox = Widgets::FindControl<wxComboBox>(this, "ID_COMBOBOX_CATEGORY", "wxComboBox");
    m_subCategoryBox = Widgets::FindControl<wxComboBox>(this, "ID_COMBOBOX_SUB_CATEGORY", "wxComboBox");
    m_lcdRow1 = Widgets::FindControl<wxStaticText>(this, "ID_TEXT_LCD_ROW1", "wxStaticText");
    m_lcdRow2 = Widgets::FindControl<wxStaticText>(this, "ID_TEXT_LCD_ROW2", "wxStaticText");
    m_oledRow = Widgets::FindControl<wxStaticText>(this, "ID_TEXT_OLED_ROW1", "wxStaticText");
    m_mainName = Widgets::FindControl<wxTextCtrl>(this, "ID_TEXTCTRL_VSMP_MAIN_NAME", "wxTextCtrl");
    m_subName = Widgets::FindControl<wxTextCtrl>(this, "ID_TEXTCTRL_VSMP_SUB_NAME", "wxTextCtrl");
    m_auxName = Widgets::FindControl<wxTextCtrl>(this, "ID_TEXTCTRL_VSMP_AUX_NAME", "wxTextCtrl");
    m_formatField = Widgets::FindControl<wxTextCtrl>(this, "ID_TEXTCTRL_VSMP_FORMAT", "wxTextCtrl");
    m_revision = Widgets::FindControl<Widgets::CSpinCtrl>(this, "ID_SPINCTRL_VSMP_REVISION", "CSpinCtrl");
    m_projectName = Widgets::FindControl<wxStaticText>(this, "ID_TEXT_PROJECT_NAME", "wxStaticText");
    m_rename = Widgets::FindControl<wxButton>(this, "ID_BUTTON_RENAME_PROJECT", "wxButton");
    m_nameMonitor = Widgets::FindControl<wxButton>(this, "ID_HIDDEN_BUTTON_NAME_MONITOR", "wxButton");
}

// Hides everything in the sizer that holds the control, not just the control, so whatever shares
// the sizer disappears with it. Don't use it on a control whose sizer also holds items that must
// stay visible.
void CTabInstrument::HideSizerOf(wxWindow* control)
{
    // A placeholder stands in no sizer; it is hidden already.
    if (wxSizer* sizer = control ? control->GetContainingSizer() : nullptr)
        sizer->ShowItems(false);
    else if (control)
        control->Hide();
}

// Sets what the layout doesn't: labels, ranges, category lists and the keyboard links. It needs
// the pointers from FindControls and no project, so it can run before one is opened.
void CTabInstrument::SetupControls()
{
    // The labels follow the array index: m_keyGains[0] shows C1, m_keyGains[1] shows C2 and so on.
    for (size_t i = 0; i < m_keyGains.size(); ++i)
        if (m_keyGains[i])
            m_keyGains[i]->SetLabel(wxString::Format("C%d", int(i) + 1));
    if (m_globalGain)
        m_globalGain->SetLabel(wxString());
    // Limits the mapping interval to 0 to 48 and starts it at 1, the same value MapZones falls
    // back to when the control is absent.
    if (m_interval) {
        m_interval->m_min = 0;
        m_interval->m_max = 48;
        m_interval->SetUnit(wxS("semi"), true);
        m_interval->SetValue(1);
    }
    // One array fills both the list box and the combo box, so a row number means the same category
    // in either, and ChooseCategory can serve both.
    wxArrayString categories;
    CInstrumentTransfer::GetSoundCategoryNameList(categories);
    if (m_categoryList)
        m_categoryList->Set(categories);
    if (m_categoryBox)
        m_categoryBox->Set(categories);
    // Marks the sub-category box as not filled yet. UpdateCategoryControls fills it as soon as a
    // project reports a category other than this one.
    m_shownCategory = kNoCategory;
    // The note graph and the map view both work with the top panel's own keyboard; without a top
    // panel or its keyboard neither is connected.
    if (m_topPanel && m_topPanel->GetKeyboard()) {
        if (m_noteGraph)
            m_noteGraph->Init(0, m_topPanel->GetKeyboard());
        if (m_mapView)
            m_mapView->SetKeyboard(m_topPanel->GetKeyboard());
    }
    Layout();
}

// Ties a button to a command that takes no arguments. A missing button is skipped, so callers
// needn't test. The handler holds this, and the button is a child of the page.
void CTabInstrument::BindButton(wxWindow* button, void (CTabInstrument::*command)())
{
    if (button)
        button->Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { (this->*command)(); });
}

void CTabInstrument::BindEvents()
{
    // Bound on the page instead of on each spinner: the events travel up from the children, and
    // OnDbChanged tells the spinners apart by the event's object.
    Bind(Widgets::EVT_SPINCTRL_DB, &CTabInstrument::OnDbChanged, this);
    if (m_transposeUp)
        m_transposeUp->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Transpose(1); });
    if (m_transposeDown)
        m_transposeDown->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Transpose(-1); });
    // One handler for the spinners that share this event. The revision is tested before the
    // project because a name can be edited with no project open, while the detune values need one.
    // The null tests keep an event without an object from matching an absent control. Events from
    // other controls fall through with no effect.
    Bind(Widgets::EVT_SPINCTRL_CHANGED, [this](wxCommandEvent& event) {
        Project::CProject* project = Context().CurrentProject();
        if (event.GetEventObject() == m_revision) {
            OnRevisionChanged(event);
        } else if (!project) {
            return;
        } else if (m_globalDetune && event.GetEventObject() == m_globalDetune) {
            TabLogic::SetInstrumentValue(project, kInstDetune, CParamValue::Int(m_globalDetune->GetValue()));
        } else if (m_strokeDetune && event.GetEventObject() == m_strokeDetune) {
            TabLogic::SetSelectedStrokes(project, kStrokeDetune, CParamValue::Int(m_strokeDetune->GetValue()),
                                         EStrokeSet::kPlain);
        }
    });
    if (m_rootKey)
        m_rootKey->Bind(Widgets::EVT_SPINCTRL_NOTE, &CTabInstrument::OnRootKeyChanged, this);
    if (m_upperKey)
        m_upperKey->Bind(Widgets::EVT_SPINCTRL_NOTE, &CTabInstrument::OnTopNoteChanged, this);
    if (m_sampleEnabled)
        m_sampleEnabled->Bind(wxEVT_CHECKBOX, &CTabInstrument::OnSampleEnabled, this);
    BindButton(m_resetDetune, &CTabInstrument::ResetStrokeDetune);
    BindButton(m_resetKeyboardGain, &CTabInstrument::ResetKeyboardGain);
    BindButton(m_normalize, &CTabInstrument::NormalizeStrokeGain);
    BindButton(m_resetGain, &CTabInstrument::ResetStrokeGain);
    BindButton(m_map, &CTabInstrument::MapZones);
    if (m_pitched)
        m_pitched->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetPlayMode(0); });
    if (m_unpitched)
        m_unpitched->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetPlayMode(1); });
    if (m_categoryBox)
        m_categoryBox->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) { ChooseCategory(event.GetSelection()); });
    if (m_categoryList)
        m_categoryList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) { ChooseCategory(event.GetSelection()); });
    // The three typed name fields share one handler. The format field is left out because its text
    // comes from UpdateFormat, not from typing.
    for (wxTextCtrl* field : {m_mainName, m_subName, m_auxName})
        if (field)
            field->Bind(wxEVT_TEXT, &CTabInstrument::OnNameChanged, this);
}

// The format comes from the default entry of the codec version list, not from the project, so it
// is the same whichever project is open.
int CTabInstrument::SampleFormat() const
{
    const Codec::CodecVersionList& list = Codec::GetCodecVersionList();
    return Codec::GetCodecVersion(list, Codec::kDefaultCodecVersionIndex).format;
}

// ---- Commands ----

void CTabInstrument::NormalizeStrokeGain()
{
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::NormalizeStrokeGains(*project, TabLogic::CachedStrokePeaks(*project));
}

void CTabInstrument::ResetStrokeGain()
{
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::ResetStrokeGains(*project);
}

// Positive moves up and negative down. The page's buttons pass 1 and -1; the octave menu commands
// pass 12 and -12.
void CTabInstrument::Transpose(int semitones)
{
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::TransposeInstrument(*project, semitones);
}

void CTabInstrument::StepFocusNote(int step)
{
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::StepFocusNoteDetune(*project, step);
}

void CTabInstrument::OnConnectionRefresh(bool) {}

void CTabInstrument::ResetStrokeDetune()
{
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::ResetStrokeDetunes(*project);
}

void CTabInstrument::ResetKeyboardGain()
{
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::ResetKeyboardGain(*project);
}

void CTabInstrument::MapZones()
{
    // The interval is read only when the command runs; changing the spinner by itself edits
    // nothing in the project.
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::MapZonesByInterval(*project, m_interval ? m_interval->GetValue() : 1);
}

// Mode 0 is pitched and 1 unpitched, matching the zone mode that UpdatePlayMode reads back.
// Setting the radio button from code raises no radio event, so this doesn't call itself again. The
// button changes even with no project open.
void CTabInstrument::SetPlayMode(int mode)
{
    // The two buttons are one group: setting one clears the other.
    if (wxRadioButton* chosen = mode == 0 ? m_pitched : m_unpitched)
        chosen->SetValue(true);
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::SetZonesPlayMode(*project, mode, SampleFormat());
}

// Handles a pick from either the list box or the combo box, with index as the row in the shared
// category list.
void CTabInstrument::ChooseCategory(int index)
{
    Project::CProject* project = Context().CurrentProject();
    const Kivo::Product::SoundCategoryIndex row(static_cast<uint32_t>(index));
    // With no selection wxWidgets reports -1, which the cast above turns into 4294967295; the test
    // on the signed index rejects it before the row is used.
    if (project && index >= 0 && row.IsValid()) {
        const Kivo::Product::SCategoryPair pair = row.GetCategory();
        TabLogic::SetSoundCategory(*project, pair.m_category, pair.m_subCategory);
    }
    // Runs for a rejected pick too, so that both lists return to the project's category when it
    // has a row. The names follow because their preview depends on the category.
    UpdateCategoryControls();
    UpdateNames();
}

// ---- Control events ----

void CTabInstrument::OnDbChanged(wxCommandEvent& event)
{
    Project::CProject* project = Context().CurrentProject();
    // The cast gives null for an event from another kind of control. Past this test control is
    // never null, so it can't match an absent member in the comparisons below.
    auto* control = dynamic_cast<Widgets::CSpinCtrldB*>(event.GetEventObject());
    if (!project || !control)
        return;
    const CParamValue linear = CParamValue::Real(control->GetLinear());
    if (control == m_strokeGain) {
        TabLogic::SetSelectedStrokes(project, kStrokeGain, linear, EStrokeSet::kPlain);
    } else if (control == m_globalGain) {
        TabLogic::SetInstrumentValue(project, kInstGain, linear);
    } else {
        // The key gains occupy consecutive parameter ids: a change of m_keyGains[2] is written to
        // kInstMacroSpinCtrlVal0 + 2.
        for (size_t i = 0; i < m_keyGains.size(); ++i)
            if (control == m_keyGains[i])
                TabLogic::SetInstrumentValue(project, kInstMacroSpinCtrlVal0 + int32_t(i), linear);
    }
}

// The key is read from the control; the event's integer only gives the search direction, 0 for up
// and any other value for down.
void CTabInstrument::OnRootKeyChanged(wxCommandEvent& event)
{
    Project::CProject* project = Context().CurrentProject();
    if (project && m_rootKey)
        TabLogic::MoveFocusStrokeToKey(*project, m_rootKey->GetValue(),
                                       event.GetInt() == 0 ? ESearch::kUp : ESearch::kDown);
}

void CTabInstrument::OnTopNoteChanged(wxCommandEvent&)
{
    Project::CProject* project = Context().CurrentProject();
    if (project && m_upperKey)
        TabLogic::SetFocusZoneTopNote(*project, m_upperKey->GetValue());
}

void CTabInstrument::OnSampleEnabled(wxCommandEvent& event)
{
    if (Project::CProject* project = Context().CurrentProject())
        TabLogic::SetFocusStrokeEnabled(*project, event.IsChecked());
}

// Copies just the field that changed into m_names, then rebuilds the preview. Nothing is written
// to the project here.
void CTabInstrument::OnNameChanged(wxCommandEvent& event)
{
    if (!m_ready)
        return;
    m_namesEdited = true;
    if (event.GetEventObject() == m_mainName)
        m_names.main = m_mainName->GetValue();
    else if (event.GetEventObject() == m_subName)
        m_names.sub = m_subName->GetValue();
    else if (event.GetEventObject() == m_auxName)
        m_names.aux = m_auxName->GetValue();
    UpdateNames();
}

// Does for the revision what OnNameChanged does for the text fields. It works without a project,
// as UpdateNames then uses category 0.
void CTabInstrument::OnRevisionChanged(wxCommandEvent&)
{
    m_namesEdited = true;
    if (m_revision)
        m_names.revision = m_revision->GetValue();
    UpdateNames();
}

// ---- Notifications ----

void CTabInstrument::OnProjectOpen(Project::CProject& project)
{
    CTabBase::OnProjectOpen(project);
    m_names = TabLogic::NamesFromProjectName(project.GetName());
    // ChangeValue, unlike SetValue, sends no text event, so filling the fields doesn't run
    // OnNameChanged and rebuild the preview for each one.
    if (m_mainName)
        m_mainName->ChangeValue(m_names.main);
    if (m_subName)
        m_subName->ChangeValue(m_names.sub);
    if (m_auxName)
        m_auxName->ChangeValue(m_names.aux);
    // The format suffix isn't part of m_names; it is the text UpdateFormat last stored.
    if (m_formatField)
        m_formatField->ChangeValue(m_formatText);
    if (m_revision)
        m_revision->SetValue(m_names.revision);
    // Must come before UpdateNames, which enables the rename button only when this flag is set.
    m_namesEdited = true;
    UpdateNames();
}

void CTabInstrument::OnProjectClose(Project::CProject& project)
{
    CTabBase::OnProjectClose(project);
    if (m_mapView)
        m_mapView->Refresh();
}

// Brings the whole page in line with the project. The sync info is only passed on to the base
// class and the top panel; the page's own controls are refreshed whatever changed.
void CTabInstrument::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    CTabBase::OnSync(project, info);
    if (m_topPanel)
        m_topPanel->OnSync(project, info);
    const bool hasZones = project.GetZoneCount() > 0;
    for (wxWindow* button : {m_transposeDown, m_transposeUp, m_map})
        TabPage::EnableIfPresent(button, hasZones);
    if (m_globalGain)
        m_globalGain->SetValue(DbOf(project.GetInstrumentParam(kInstGain)));
    if (m_globalDetune)
        m_globalDetune->SetValue(project.GetInstrumentParamValue(kInstDetune).AsInt());
    UpdateFocusControls(project);
    // Has to run before UpdateNames below: a changed suffix sets m_namesEdited, and UpdateNames
    // then enables the rename button in the same sync.
    UpdateFormat();
    UpdatePlayMode(project);
    // Normalizing and resetting gains are offered only while at least one stroke is enabled.
    const bool playable = project.GetEnabledStrokeCount() != 0;
    TabPage::EnableIfPresent(m_normalize, playable);
    TabPage::EnableIfPresent(m_resetGain, playable);
    for (size_t i = 0; i < m_keyGains.size(); ++i)
        if (m_keyGains[i])
            m_keyGains[i]->SetValue(DbOf(project.GetInstrumentParam(kInstMacroSpinCtrlVal0 + int32_t(i))));
    // Switched off first and then left to UpdateNames, which switches it on again if the names
    // count as edited. Reversing the two would leave the button off after each sync.
    TabPage::EnableIfPresent(m_rename, false);
    UpdateNames();
    UpdateCategoryControls();
    if (m_noteGraph)
        m_noteGraph->Refresh();
    if (m_mapView)
        m_mapView->RefreshLevels();
}

// Shows the focused zone and stroke. The focus must be valid before either is fetched, and both
// must exist; otherwise the gain and detune are shown as 0, the editing controls are disabled and
// the method ends early.
void CTabInstrument::UpdateFocusControls(Project::CProject& project)
{
    const CZone* zone = project.IsFocusValid() ? project.GetFocusZone() : nullptr;
    const CStroke* stroke = zone ? project.GetFocusStroke() : nullptr;
    if (!zone || !stroke) {
        TabPage::EnableIfPresent(m_rootKey, false);
        TabPage::EnableIfPresent(m_upperKey, false);
        if (m_strokeGain) {
            m_strokeGain->SetValue(0.0);
            m_strokeGain->Enable(false);
        }
        if (m_strokeDetune) {
            m_strokeDetune->SetValue(0);
            m_strokeDetune->Enable(false);
        }
        if (m_fileText)
            m_fileText->SetLabel(wxS("No Audio File Opened"));
        return;
    }
    const bool enabled = stroke->GetParam(kStrokeIsEnabled).AsBool();
    if (m_upperKey)
        m_upperKey->SetValue(zone->GetParam(kZoneTopNote).AsInt());
    if (m_rootKey)
        m_rootKey->SetValue(zone->GetParam(kZoneRootKey).AsInt());
    if (m_strokeGain)
        m_strokeGain->SetValue(DbOf(stroke->GetParam(kStrokeGain).GetNumber()));
    if (m_strokeDetune)
        m_strokeDetune->SetValue(stroke->GetParam(kStrokeDetune).AsInt());
    // A disabled sample still shows its values but they can't be edited. The sample checkbox is
    // deliberately absent from this list: it must stay usable to enable the sample again. The
    // casts give the list one common element type.
    for (wxWindow* control : {static_cast<wxWindow*>(m_upperKey), static_cast<wxWindow*>(m_rootKey),
                              static_cast<wxWindow*>(m_strokeGain), static_cast<wxWindow*>(m_strokeDetune)})
        TabPage::EnableIfPresent(control, enabled);
    if (m_sampleEnabled)
        m_sampleEnabled->SetValue(enabled);
    if (m_fileText) {
        // A stroke may have no media file; the label then shows the same text as when nothing is
        // focused.
        const CMediaFile* media = project.GetStrokeMediaFile(project.GetFocusStrokeId());
        m_fileText->SetLabel(media ? ShortenPath(media->GetFullName()) : wxString(wxS("No Audio File Opened")));
    }
}

void CTabInstrument::UpdateFormat()
{
    const wxString text = TabLogic::FormatSuffix(SampleFormat());
    if (m_formatField)
        m_formatField->ChangeValue(text);
    // The field is rewritten on each sync, but only a suffix that differs from the last one counts
    // as a name edit.
    if (text != m_formatText) {
        m_formatText = text;
        m_namesEdited = true;
    }
}

// Shows unpitched only when the format isn't 1 and the focused zone's mode is 1. With format 1, or
// with no focused zone, pitched is shown whatever the zone holds.
void CTabInstrument::UpdatePlayMode(Project::CProject& project)
{
    const CZone* zone = project.IsFocusValid() ? project.GetFocusZone() : nullptr;
    bool unpitched = false;
    if (SampleFormat() != 1 && zone)
        unpitched = zone->GetParam(kZoneZoneMode).AsInt() == 1;
    if (wxRadioButton* chosen = unpitched ? m_unpitched : m_pitched)
        chosen->SetValue(true);
}

// Rebuilds the preview from m_names, the category and the sample format. With no project open both
// category numbers are 0, so names can still be previewed.
void CTabInstrument::UpdateNames()
{
    Project::CProject* project = Context().CurrentProject();
    const int32_t category = project ? project->GetCategory() : 0;
    const int32_t subCategory = project ? project->GetSubCategory() : 0;
    const TabLogic::SNamePreview preview = TabLogic::PreviewNames(m_names, category, subCategory, SampleFormat());
    ShowRow(m_lcdRow1, preview.row1);
    ShowRow(m_lcdRow2, preview.row2);
    ShowRow(m_oledRow, preview.oled);
    if (m_projectName)
        m_projectName->SetLabel(preview.fullName);
    // This only ever enables the button; switching it off is left to OnSync.
    if (m_namesEdited)
        TabPage::EnableIfPresent(m_rename, true);
}

void CTabInstrument::UpdateCategoryControls()
{
    Project::CProject* project = Context().CurrentProject();
    if (!project)
        return;
    const int32_t category = project->GetCategory();
    const int32_t subCategory = project->GetSubCategory();
    const int row = CInstrumentTransfer::GetSoundCategoryListIndex(category, subCategory);
    // A category pair without a row in the list gives a negative index; the previous selection
    // then stays as it was.
    if (row >= 0) {
        if (m_categoryList)
            m_categoryList->SetSelection(row);
        if (m_categoryBox)
            m_categoryBox->SetSelection(row);
    }
    // The sub-category names are rebuilt only when the category differs from the one last shown,
    // so an ordinary sync doesn't clear and refill the box.
    if (category != m_shownCategory) {
        m_shownCategory = category;
        if (m_subCategoryBox) {
            m_subCategoryBox->Clear();
            const uint32_t count = Kivo::Product::GetSubCategoryCount(category);
            for (uint32_t i = 0; i < count; ++i)
                m_subCategoryBox->Append(
                    wxString::FromUTF8(Kivo::Product::GetSubCategoryName(category, uint8_t(i), false)));
        }
    }
    // The index is checked against the box as it is now filled: with 4 entries, 0 to 3 are
    // accepted. Outside that range the selection is left alone, since wxWidgets requires a valid
    // index.
    if (m_subCategoryBox && subCategory >= 0 && subCategory < int32_t(m_subCategoryBox->GetCount()))
        m_subCategoryBox->SetSelection(subCategory);
}

// Adds the page's menu commands to the shell's table. The stored handlers keep a pointer to this
// page, so they must not be called after it is destroyed.
void CTabInstrument::RegisterCommands(ShellLogic::CCommandTable& table)
{
    using ShellLogic::MakeRow;
    const int locked = ShellLogic::RowFlag::kLocked;
    // Each gives the current page the focus back.
    auto then = [this](void (*action)(CTabInstrument&)) {
        // Copies the page pointer and the action into the handler, because both the wrapper and
        // its argument are gone by the time a command runs. The actions capture nothing, which
        // lets them convert to plain function pointers.
        return [this, action](const ShellLogic::SCommandCall&) {
            action(*this);
            Context().Host().FocusCurrentTab();
        };
    };
    table.Register({
        MakeRow("ID_MENUITEM_TRANS_SEM_UP", nullptr, locked, {}, then([](CTabInstrument& p) { p.Transpose(1); })),
        MakeRow("ID_MENUITEM_TRANS_SEM_DOWN", nullptr, locked, {}, then([](CTabInstrument& p) { p.Transpose(-1); })),
        MakeRow("ID_MENUITEM_TRANS_OCT_UP", nullptr, locked, {}, then([](CTabInstrument& p) { p.Transpose(12); })),
        MakeRow("ID_MENUITEM_TRANS_OCT_DOWN", nullptr, locked, {}, then([](CTabInstrument& p) { p.Transpose(-12); })),
        MakeRow("ID_MENUITEM_STROKE_GAIN_NORMALIZE", "Tools", locked, {},
                then([](CTabInstrument& p) { p.NormalizeStrokeGain(); })),
        MakeRow("ID_MENUITEM_STROKE_GAIN_RESET", "Tools", locked, {}, then([](CTabInstrument& p) { p.ResetStrokeGain(); })),
    });
}
