/*
 * Shows the embedded preset as radio groups plus a release scale, and writes the user's choices
 * back to the project. The tables of button names fix the meaning of each position, so
 * CreateControls, UpdateFromPreset and OnPresetControl must go through them in the same order.
 * OnSync carries preset values to the controls; the event handlers read the controls and hand the
 * result to TabLogic without updating the display themselves. The controls thus hold state between
 * syncs, even the hidden attack buttons, whose selection is read back with the rest.
 */
#include "src/tab/TabSampPreset.h"

#include <algorithm>

#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "project/EmbeddedPreset.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "src/panel/strips/TopPanel.h"
#include "src/tab/PageControls.h"
#include "src/tab/Tabs.h"
#include "src/tab/logic/StartPages.h"
#include "widgets/Placeholder.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTabSampPreset, Widgets::CPnlCustomBase);

namespace {

// Ties one preset parameter to its buttons. Reordering the names changes which value a button
// stands for: decay value 5 is the sixth name, ID_RADIOBUTTON_DCY_SUS.
struct SGroup {
    int32_t param;
    std::vector<const char*> names;  // list order: the position is the value
};

// Indexed by CTabSampPreset::EGroup.
const SGroup kGroups[] = {
    {Project::kPresetAtkVelocityAmount, {"ID_RADIOBUTTON_ATC_1MS", "ID_RADIOBUTTON_ATC_50MS", "ID_RADIOBUTTON_ATC_100MS"}},
    {Project::kPresetDecay,
     {"ID_RADIOBUTTON_DCY_1S", "ID_RADIOBUTTON_DCY_2S", "ID_RADIOBUTTON_DCY_5S", "ID_RADIOBUTTON_DCY_10S",
      "ID_RADIOBUTTON_DCY_15S", "ID_RADIOBUTTON_DCY_SUS", "ID_RADIOBUTTON_DCY_45S"}},
    {Project::kPresetVelAmpl,
     {"ID_RADIOBUTTON_AMP_OFF", "ID_RADIOBUTTON_AMP_9DB", "ID_RADIOBUTTON_AMP_18DB", "ID_RADIOBUTTON_AMP_36DB"}},
    {Project::kPresetFltSlope, {"ID_RADIO_FLT_LP12DB", "ID_RADIO_FLT_LP24DB"}},
    {Project::kPresetFltKBT, {"ID_RADIO_FLTKBT_OFF", "ID_RADIO_FLTKBT_33", "ID_RADIO_FLTKBT_66", "ID_RADIO_FLTKBT_100"}},
    {Project::kPresetVelTimbre,
     {"ID_RADIOBUTTON_FLTDYN_OFF", "ID_RADIOBUTTON_FLTDYN_1KHZ", "ID_RADIOBUTTON_FLTDYN_500HZ",
      "ID_RADIOBUTTON_FLTDYN_250HZ", "ID_RADIOBUTTON_FLTDYN_120HZ", "ID_RADIOBUTTON_FLTDYN_60HZ"}},
    {Project::kPresetPhaseVar, {"ID_RADIOBUTTON_PHASEVAR_OFF", "ID_RADIOBUTTON_PHASEVAR_LOW", "ID_RADIOBUTTON_PHASEVAR_HIGH"}},
    {Project::kPresetRndStart, {"ID_RB_START_USER", "ID_RB_START_BEGIN", "ID_RB_START_RND"}},
    {Project::kPresetVoiceMode, {"ID_RB_VM_POLY", "ID_RB_VM_LEGATO", "ID_RB_VM_MONO"}},
};

// In the order of the release scale's button values.
const char* const kReleaseNames[] = {
    "ID_RADIOBUTTON_REL_25MS", "ID_RADIOBUTTON_REL_50MS",  "ID_RADIOBUTTON_REL_100MS", "ID_RADIOBUTTON_REL_250MS",
    "ID_RADIOBUTTON_REL_500MS", "ID_RADIOBUTTON_REL_1S",   "ID_RADIOBUTTON_REL_2S",   "ID_RADIOBUTTON_REL_5S",
    "ID_RADIOBUTTON_REL_10S",  "ID_RADIOBUTTON_REL_15S",
};

// Turns a group back into its parameter value. A group with nothing selected, or an empty one,
// reads as 0, the same as its first button.
int FirstSelected(const std::vector<wxRadioButton*>& list)
{
    // A null entry is skipped but still counts as a position, so the buttons after it keep their
    // values.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->GetValue())
            return int(i);
    return 0;
}

// Clears the others first: clearing a button after setting its neighbour can leave the
// toolkit's group with none set.
void Select(const std::vector<wxRadioButton*>& list, int position)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && int(i) != position && list[i]->GetValue())
            list[i]->SetValue(false);
    // A position outside the list, such as the -1 of a release without a button, leaves the whole
    // group cleared. ShowRelease relies on this.
    if (position >= 0 && size_t(position) < list.size() && list[size_t(position)])
        list[size_t(position)]->SetValue(true);
}

}  // namespace

CTabSampPreset::CTabSampPreset() : CTabBase(kTabSampPreset, "Samp Preset") {}

// Command events from the child controls bubble up to the page, so the handlers are bound here and
// not on the buttons. The id, position, size and style arguments are ignored.
bool CTabSampPreset::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    CreateControls(parent);
    // A release button matches before the page's general radio entry.
    Bind(wxEVT_RADIOBUTTON, &CTabSampPreset::OnRadio, this);
    // Bound without an id: a checkbox or slider event from any child makes OnPresetControl write
    // all the choices again.
    Bind(wxEVT_CHECKBOX, &CTabSampPreset::OnPresetControl, this);
    Bind(wxEVT_SLIDER, &CTabSampPreset::OnPresetControl, this);
    // The spin handlers are limited to this id, so another spin button on the page would not move
    // the release.
    const int spin = wxXmlResource::GetXRCID("ID_SB_REL");
    Bind(wxEVT_SPIN_UP, [this](wxSpinEvent&) { StepRelease(1); }, spin);
    Bind(wxEVT_SPIN_DOWN, [this](wxSpinEvent&) { StepRelease(-1); }, spin);
    return true;
}

void CTabSampPreset::CreateControls(wxWindow* parent)
{
    // Without a layout, a plain panel is created so that the lookups below have a window to
    // search. The handle test avoids creating the window twice.
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_BASE_SAMPLIB_STYLE_VIEW") && !GetHandle())
        wxPanel::Create(parent, wxID_ANY);
    m_topPanel = Widgets::FindControl<CTopPanel>(this, "ID_SAMPLIB_STYLE_TOPPANEL", "CTopPanel");
    // Lookup results are stored unchecked, because dropping a null one would shift the later
    // buttons to wrong values.
    for (size_t g = 0; g < kGroupCount; ++g)
        for (const char* name : kGroups[g].names)
            m_groups[g].push_back(Widgets::FindControl<wxRadioButton>(this, name, "wxRadioButton"));
    for (const char* name : kReleaseNames)
        m_release.push_back(Widgets::FindControl<wxRadioButton>(this, name, "wxRadioButton"));
    // Selected when no release button stands for the value: a radio group cannot be empty.
    m_releaseNone = Widgets::FindControl<wxRadioButton>(this, "ID_RADIOBUTTON_REL_NONE", "wxRadioButton");
    // Hidden from the user, yet still able to hold the group's selection.
    if (m_releaseNone)
        m_releaseNone->Hide();
    m_releaseText = Widgets::FindControl<wxTextCtrl>(this, "ID_TEXT_REL", "wxTextCtrl");
    m_releaseSpin = Widgets::FindControl<wxSpinButton>(this, "ID_SB_REL", "wxSpinButton");
    // The attack buttons are hidden but stay in use: UpdateFromPreset selects one and
    // OnPresetControl reads it back, which carries attack values 0 to 2 through an edit of another
    // group.
    for (wxRadioButton* button : m_groups[kAttack])
        if (button)
            button->Hide();
    // Must follow the hiding, so that the sizers give the freed space to the visible controls.
    Layout();
}

// Compares pointers. The null test matters because m_release may hold null entries, which a null
// event source would otherwise match. The hidden no-match button is not in the list and counts as
// an ordinary control.
bool CTabSampPreset::IsReleaseButton(const wxObject* object) const
{
    return object && std::find(m_release.begin(), m_release.end(), object) != m_release.end();
}

// Release buttons take their own path since their position is not the stored value, as it is for
// the other groups.
void CTabSampPreset::OnRadio(wxCommandEvent& event)
{
    if (IsReleaseButton(event.GetEventObject()))
        OnReleasePreset(event);
    else
        OnPresetControl(event);
}

void CTabSampPreset::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    CTabBase::OnSync(project, info);
    if (m_topPanel)
        m_topPanel->OnSync(project, info);
    UpdateFromPreset(project.GetPreset());
}

// The page keeps its rendering over a close.
void CTabSampPreset::OnProjectOpen(Project::CProject&) {}

void CTabSampPreset::OnProjectClose(Project::CProject&) {}

// Setting a radio button from code sends no event in wxWidgets, so this refresh does not come back
// through OnRadio as an edit.
void CTabSampPreset::UpdateFromPreset(const Project::CEmbeddedPreset& preset)
{
    Select(m_groups[kAttack], preset.GetParam(Project::kPresetAtkVelocityAmount).AsInt());
    Select(m_groups[kDecay], preset.GetParam(Project::kPresetDecay).AsInt());
    ShowRelease(preset.GetParam(Project::kPresetRelease).AsInt());
    for (size_t g = kAmpDyn; g < kGroupCount; ++g)
        Select(m_groups[g], preset.GetParam(kGroups[g].param).AsInt());
}

// Shows one value in three places: the matching button if there is one, the text, and the spin
// button, which keeps the exact number.
void CTabSampPreset::ShowRelease(int value)
{
    const int index = TabLogic::ReleaseButtonIndex(value);
    Select(m_release, index);
    if (m_releaseNone && index < 0)
        m_releaseNone->SetValue(true);
    // ChangeValue, unlike SetValue, sends no text event.
    if (m_releaseText)
        m_releaseText->ChangeValue(wxString::Format("%s", TabLogic::ReleaseText(value)));
    if (m_releaseSpin)
        m_releaseSpin->SetValue(value);
}

// Passes on the state of all ten release buttons, in the order of kReleaseNames, and lets TabLogic
// turn them into a value.
void CTabSampPreset::OnReleasePreset(wxCommandEvent&)
{
    Project::CProject* project = Context().CurrentProject();
    if (!project)
        return;
    // Starts all false, so a missing button counts as not selected. The size must keep up with
    // kReleaseNames, as further buttons would be ignored.
    std::array<bool, 10> set{};
    for (size_t i = 0; i < m_release.size() && i < set.size(); ++i)
        set[i] = m_release[i] && m_release[i]->GetValue();
    TabLogic::SetPresetRelease(*project, TabLogic::ReleaseFromButtons(set));
}

void CTabSampPreset::StepRelease(int delta)
{
    Project::CProject* project = Context().CurrentProject();
    if (!project)
        return;
    TabLogic::StepPresetRelease(*project, delta);
}

// Writes all the groups and not just the one that changed; the event does not matter. This is
// sound only while the controls mirror the preset, which OnSync sees to.
void CTabSampPreset::OnPresetControl(wxCommandEvent&)
{
    Project::CProject* project = Context().CurrentProject();
    if (!project)
        return;
    // Attack, decay and release are passed separately below, so this list holds the seven groups
    // from kAmpDyn to kVoiceMode.
    std::vector<std::pair<int32_t, int>> others;
    for (size_t g = kAmpDyn; g < kGroupCount; ++g)
        others.emplace_back(kGroups[g].param, FirstSelected(m_groups[g]));
    // The release comes from the spin button because the ten buttons cannot express the values
    // between them. Without a spin button no release is passed.
    TabLogic::SetPresetChoices(*project, FirstSelected(m_groups[kAttack]), FirstSelected(m_groups[kDecay]),
                               m_releaseSpin ? std::optional<int>(m_releaseSpin->GetValue()) : std::nullopt, others);
}
