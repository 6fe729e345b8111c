/*
 * Fills four combos from the caller's device lists and the settings, and turns the user's choices
 * back into a device selection. The constructor finds and styles the controls before InitValues
 * fills them. Each list item carries a client data object, and the handlers take the choice from
 * that object. Device choices collect in m_working, while m_initial stays as it was passed in and
 * serves to preselect entries whenever the lists are rebuilt.
 */
#include "src/panel/dialogs/PnlConfigDialog.h"

#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/audio/AudioBackend.h"
#include "kivo/widget/ui/StaticText.h"
#include "src/main/settings/Settings.h"
#include "src/panel/dialogs/DialogStyle.h"
#include "src/panel/logic/DeviceChoice.h"
#include "widgets/Button.h"
#include "widgets/CheckBox.h"
#include "widgets/Combo.h"
#include "widgets/Line.h"
#include "widgets/Placeholder.h"
#include "widgets/Theme.h"

namespace {

// Format items in list order: label and "OutputCodec" value.
struct SCodecItem {
    const char* m_label;
    int m_code;
};
// The position in the list is not the stored value: "VSMP 3" stands at position 1 but stores 0.
// That is why each item carries its code as client data.
constexpr SCodecItem kCodecs[] = {{"VSMP 4", 2}, {"VSMP 3", 0}, {"VSMP 2", 1}};

// Static texts: layout name and text colour; all take font 2 and background colour 4.
struct STextStyle {
    const char* m_name;
    int m_colour;
};
// StyleControls pairs this table with m_texts by index, so CreateControls has to fill m_texts in
// this order.
constexpr STextStyle kTexts[] = {
    {"ID_TEXT_LABEL_CONFIG_AUDIO", 52},        {"ID_TEXT_LABEL_CONFIG_AUDIO_API", 52},
    {"ID_TEXT_LABEL_CONFIG_OUTPUT_AUDIO", 52}, {"ID_TEXT_LABEL_CONFIG_INPUT_AUDIO", 52},
    {"ID_TEXT_LABEL_DEFAULT_FOLDER", 52},      {"ID_TEXT_LABEL_CONFIG_OUTPUT", 52},
};
constexpr const char* kLines[] = {"ID_LINE_CONFIG_AUDIO1", "ID_LINE_CONFIG_AUDIO2", "ID_LINE_DEFFOLDER1",
                                  "ID_LINE_DEFFOLDER2",    "ID_LINE_CONFIG_OUTPUT1", "ID_LINE_CONFIG_OUTPUT2"};

// The colour is read once for all dialogs of this class; a theme colour changed after that does
// not reach it.
const wxColour& BackgroundColour()
{
    // Taken from the theme on the first paint of any configuration dialog.
    static const wxColour colour = Widgets::CTheme::GetColour(4);
    return colour;
}

using DialogStyle::IsLive;
using DialogStyle::StyleText;

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CPnlConfigDialog, wxDialog)
    EVT_CHOICE(XRCID("ID_COMBOBOX_CONFIG_AUDIO_OUTPUT_DEVICE"), CPnlConfigDialog::OnOutputDevice)
    EVT_CHOICE(XRCID("ID_COMBOBOX_CONFIG_AUDIO_INPUT_DEVICE"), CPnlConfigDialog::OnInputDevice)
    EVT_CHOICE(XRCID("ID_COMBOBOX_CONFIG_CODEC"), CPnlConfigDialog::OnCodec)
    EVT_CHOICE(XRCID("ID_COMBOBOX_CONFIG_AUDIO_API"), CPnlConfigDialog::OnHostApi)
    EVT_BUTTON(XRCID("ID_BUTTON_DEFAULT_PATH"), CPnlConfigDialog::OnFolder)
    EVT_BUTTON(XRCID("ID_TOGGLEBUTTON_INPUT_MONO"), CPnlConfigDialog::OnMono)
    EVT_PAINT(CPnlConfigDialog::OnPaint)
    EVT_CHAR_HOOK(CPnlConfigDialog::OnCharHook)
wxEND_EVENT_TABLE()
// clang-format on

CPnlConfigDialog::CPnlConfigDialog(wxWindow* parent, const std::vector<SHostApi>& hostApis,
                                   const std::vector<SDeviceInfo>& devices, const SDeviceInfo& current,
                                   CSettings& settings)
    : m_initial(current), m_devices(devices), m_hostApis(DeviceChoice::ShownHostApis(hostApis)), m_settings(settings)
{
    // The working selection starts with no device at all until the values are set.
    m_working.Reset();
    CreateControls(parent);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    InitValues();
    // The toolkit must not erase the background itself: OnPaint covers the client area through an
    // auto-buffered paint context, which expects this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CPnlConfigDialog::~CPnlConfigDialog() = default;

void CPnlConfigDialog::CreateControls(wxWindow* parent)
{
    // A plain dialog is created only when the layout fails and leaves no native window; a window
    // that already exists must not be created a second time.
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_PANEL_CONFIGURATION_DIALOG") && !GetHandle())
        wxDialog::Create(parent, wxID_ANY, "Configuration", wxDefaultPosition, wxDefaultSize,
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    using Widgets::FindControl;
    m_outputCombo = FindControl<Widgets::CCombo>(this, "ID_COMBOBOX_CONFIG_AUDIO_OUTPUT_DEVICE", "CCombo");
    m_inputCombo = FindControl<Widgets::CCombo>(this, "ID_COMBOBOX_CONFIG_AUDIO_INPUT_DEVICE", "CCombo");
    m_apiCombo = FindControl<Widgets::CCombo>(this, "ID_COMBOBOX_CONFIG_AUDIO_API", "CCombo");
    m_codecCombo = FindControl<Widgets::CCombo>(this, "ID_COMBOBOX_CONFIG_CODEC", "CCombo");
    for (const char* name : kLines)
        m_lines.push_back(FindControl<Widgets::CLine>(this, name, "CLine"));
    for (const STextStyle& style : kTexts)
        m_texts.push_back(FindControl<Kivo::Widget::CStaticText>(this, style.m_name, "CStaticText"));
    m_pathText = FindControl<Kivo::Widget::CStaticText>(this, "ID_TEXT_DEFAULT_PATH", "CStaticText");
    m_folderButton = FindControl<Widgets::CButton>(this, "ID_BUTTON_DEFAULT_PATH", "CButton");
    m_okButton = FindControl<Widgets::CButton>(this, "wxID_OK", "CButton");
    m_cancelButton = FindControl<Widgets::CButton>(this, "wxID_CANCEL", "CButton");
    m_monoBox = FindControl<Widgets::CCheckBox>(this, "ID_TOGGLEBUTTON_INPUT_MONO", "CCheckBox");
    // StyleControls calls the controls without null tests, so it runs after the last lookup.
    StyleControls();
}

void CPnlConfigDialog::ShowDeviceNote(const wxString& note)
{
    // The first note stays: a later call with another text changes nothing.
    if (note.empty() || m_deviceNote)
        return;
    m_deviceNote = new Kivo::Widget::CStaticText(this, wxID_ANY, note);
    StyleText(m_deviceNote, 53);
    // Wrapped before the sizer measures it, so that a long note adds height to the dialog and not
    // width.
    m_deviceNote->Wrap(FromDIP(360));
    if (wxSizer* sizer = GetSizer()) {
        sizer->Add(m_deviceNote, 0, wxEXPAND | wxALL, FromDIP(10));
        // The size hints are worked out again so that the dialog makes room for the added line.
        sizer->SetSizeHints(this);
    }
}

void CPnlConfigDialog::StyleControls()
{
    const wxColour& controls = Widgets::CTheme::GetColour(6);
    for (Widgets::CCombo* combo : {m_outputCombo, m_inputCombo, m_apiCombo, m_codecCombo})
        combo->SetBackgroundColour(controls);
    for (Widgets::CLine* line : m_lines)
        line->SetBackgroundColour(controls);
    for (size_t i = 0; i < m_texts.size(); ++i)
        StyleText(m_texts[i], kTexts[i].m_colour);
    StyleText(m_pathText, 53);
    SetPathText(m_settings.GetDefaultProjectDir());
    m_folderButton->SetBackgroundColour(controls);
    m_folderButton->SetLabel("FOLDER...");
    m_monoBox->SetBackgroundColour(controls);
    m_monoBox->SetLabel("MONO (LEFT)");
    m_okButton->SetBackgroundColour(controls);
    m_okButton->SetLabel("OK");
    m_cancelButton->SetBackgroundColour(controls);
    m_cancelButton->SetLabel("Cancel");
}

void CPnlConfigDialog::InitValues()
{
    // The selection starts from the devices passed in, so GetSelectedDevices has them to work with
    // even when the user touches no list. The preselected entries below are not read back into
    // m_working here.
    m_working.m_input = m_initial.m_input;
    m_working.m_output = m_initial.m_output;
    m_apiCombo->Clear();
    for (const SHostApi& api : m_hostApis)
        m_apiCombo->Append(api.m_name, new CClientAudioAPI(api.m_index));
    // The combo and m_hostApis hold the same entries in the same order, so one position serves
    // both.
    const int position = DeviceChoice::InitialHostApiPosition(m_hostApis, m_initial);
    m_apiCombo->SetSelection(position);
    FillDeviceLists(m_hostApis[size_t(position)].m_index);

    m_codecCombo->Clear();
    for (const SCodecItem& codec : kCodecs)
        m_codecCombo->Append(codec.m_label, new CClientOutputCodec(codec.m_code));
    // A stored code of 1 matches the third entry and selects position 2. A code that is not in the
    // table selects nothing here.
    for (size_t i = 0; i < std::size(kCodecs); ++i) {
        if (kCodecs[i].m_code == m_settings.GetOutputCodec()) {
            m_codecCombo->SetSelection(int(i));
            break;
        }
    }
    // Needs the input's channel maximum, which was copied into m_working at the top.
    UpdateMonoBox();
}

// Rebuilds both device lists for one host API. The preselection is worked out against m_initial,
// so a device picked earlier in this dialog does not carry over a change of host API. m_working is
// left alone: a caller that wants the new selections has to call ReadDevice afterwards.
void CPnlConfigDialog::FillDeviceLists(int hostApi)
{
    const std::pair<Widgets::CCombo*, int> lists[] = {{m_outputCombo, DeviceChoice::kOutput},
                                                      {m_inputCombo, DeviceChoice::kInput}};
    for (const auto& [combo, direction] : lists) {
        const DeviceChoice::SList list = DeviceChoice::FillDevices(m_devices, hostApi, direction, m_initial);
        combo->Clear();
        for (const DeviceChoice::SItem& item : list.m_items)
            combo->Append(item.m_name, new CClientAudioDevice(item.m_device, item.m_maxChannels, item.m_hostApi));
        combo->SetSelection(list.m_selection);
    }
}

// Takes the selected item of one list into the matching half of m_working. The other half is not
// touched, so output and input can be chosen in either order.
void CPnlConfigDialog::ReadDevice(int direction)
{
    Widgets::CCombo* combo = direction == DeviceChoice::kOutput ? m_outputCombo : m_inputCombo;
    const auto* data = dynamic_cast<const CClientAudioDevice*>(combo->GetClientData(combo->GetSelection()));
    // The cast gives null when the selection has no device data; that half of m_working then keeps
    // its former value.
    if (data) {
        const DeviceChoice::SItem item{combo->GetSelectedText(), data->m_device, data->m_maxChannels, data->m_hostApi};
        m_working.Half(direction) = DeviceChoice::ReadItem(item, direction, m_settings.GetInputMono());
    }
    // The mono box depends on the input's channel maximum, so an output change needs no refresh.
    if (direction == DeviceChoice::kInput)
        UpdateMonoBox();
}

// Derives the state of the box from the working input and the stored switch. It writes nothing to
// the settings itself, so the user's mono choice outlasts a device for which the box is disabled.
void CPnlConfigDialog::UpdateMonoBox()
{
    const DeviceChoice::SMonoBox box = DeviceChoice::MonoBox(m_working.m_input.m_maxChannels, m_settings.GetInputMono());
    m_monoBox->Enable(box.m_enabled);
    m_monoBox->SetValue(box.m_value);
}

void CPnlConfigDialog::SetPathText(const wxString& path)
{
    if (IsLive(m_pathText))
        m_pathText->SetLabel(path);
}

// The mono switch is read again here because OnMono changes only the setting and not m_working: a
// switch made after the input device was chosen still counts.
CPnlConfigDialog::SDeviceInfo CPnlConfigDialog::GetSelectedDevices() const
{
    return DeviceChoice::SelectedDevices(m_working, m_settings.GetInputMono());
}

void CPnlConfigDialog::OnOutputDevice(wxCommandEvent&) { ReadDevice(DeviceChoice::kOutput); }

void CPnlConfigDialog::OnInputDevice(wxCommandEvent&) { ReadDevice(DeviceChoice::kInput); }

void CPnlConfigDialog::OnCodec(wxCommandEvent& event)
{
    // The event carries the position in the list, and the item there gives the code: picking
    // position 0 stores 2.
    if (const auto* data = dynamic_cast<const CClientOutputCodec*>(m_codecCombo->GetClientData(event.GetInt())))
        m_settings.SetOutputCodec(data->m_codec);
}

void CPnlConfigDialog::OnHostApi(wxCommandEvent&)
{
    const auto* data = dynamic_cast<const CClientAudioAPI*>(m_apiCombo->GetClientData(m_apiCombo->GetSelection()));
    // The lists are refilled first and read afterwards. Without the two reads m_working would
    // still hold devices of the former host API, although the combos already show others.
    FillDeviceLists(data ? data->m_hostApi : Kivo::Audio::kHostApiNotFound);
    ReadDevice(DeviceChoice::kOutput);
    ReadDevice(DeviceChoice::kInput);
}

void CPnlConfigDialog::OnFolder(wxCommandEvent&)
{
    Kivo::SFolderRequest request;
    request.m_message = "Set Working Dir...";
    request.m_folder = m_settings.GetDefaultProjectDir();
    wxString folder;
    // A cancelled prompt leaves both the shown path and the setting as they were.
    if (!Kivo::GetUserPrompt().ChooseFolder(request, folder))
        return;
    SetPathText(folder);
    m_settings.SetDefaultProjectDir(folder);
}

void CPnlConfigDialog::OnMono(wxCommandEvent&) { m_settings.SetInputMono(m_monoBox->GetValue()); }

void CPnlConfigDialog::OnCharHook(wxKeyEvent& event)
{
    // The toolkit's Escape handling looks for a native Cancel button, and the owner-drawn
    // one is none: Escape cancels here.
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        // Sends the command that a click on a native Cancel button would send, so the dialog's
        // standard handling of wxID_CANCEL ends the modal run. Escape with a modifier key is
        // passed on instead.
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        cancel.SetEventObject(this);
        ProcessWindowEvent(cancel);
        return;
    }
    event.Skip();
}

void CPnlConfigDialog::OnPaint(wxPaintEvent&)
{
    DialogStyle::PaintBackground(this, BackgroundColour());
}
