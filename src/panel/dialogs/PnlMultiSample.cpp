/*
 * Collects what a manual import needs: one or more audio files, a start key, a threshold and an
 * interval. The members hold the state and the controls only show it: the handlers for files,
 * interval, start key and threshold change members and then call UpdateControls, which writes the
 * values back to the controls. Choosing a single file also analyses it, and a detected result
 * replaces the start key and the interval. OK ends the dialog only if the chosen files still
 * exist, and GetFiles then hands out the list.
 */
#include "src/panel/dialogs/PnlMultiSample.h"

#include <memory>

#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "import/AudioFile.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/widget/ui/StaticText.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "src/framework/Limits.h"
#include "src/framework/TextHelpers.h"
#include "src/main/settings/Settings.h"
#include "src/panel/dialogs/DialogKeys.h"
#include "src/panel/dialogs/DialogStyle.h"
#include "src/panel/logic/ImportKeys.h"
#include "widgets/Button.h"
#include "widgets/Combo.h"
#include "widgets/Line.h"
#include "widgets/Placeholder.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/SpinEvents.h"
#include "widgets/Theme.h"
#include "widgets/logic/SpinCustomValue.h"

namespace {

constexpr const char* kMultiNoFiles = "Please browse for file(s)";
// The file name label has to stay last: CreateControls takes the last text found as m_fileLabel.
constexpr const char* kMultiTexts[] = {"ID_TEXT_LABEL_IMPORT_INPUT", "ID_TEXT_LABEL_IMPORT_SETTINGS",
                                  "ID_TEXT_IMPORT_THRESHOLD",   "ID_TEXT_IMPORT_START_KEY",
                                  "ID_TEXT_IMPORT_INTERVAL",    "wxID_STATIC_MULTI_FILENAME"};
constexpr const char* kMultiLines[] = {"ID_LINE_IMPORT_INPUT1", "ID_LINE_IMPORT_INPUT2", "ID_LINE_IMPORT_SETTINGS1",
                                  "ID_LINE_IMPORT_SETTINGS2"};

const wxColour& MultiBackground()
{
    // Taken from the theme on the first paint and kept.
    static const wxColour colour = Widgets::CTheme::GetColour(4);
    return colour;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CPnlMultiSample, wxDialog)
    EVT_BUTTON(XRCID("ID_CBUTTON_MULTI_FILES"), CPnlMultiSample::OnFiles)
    EVT_BUTTON(XRCID("wxID_OK_MULTI_DLG"), CPnlMultiSample::OnOK)
    EVT_CHOICE(XRCID("ID_COMBO_INTERVAL"), CPnlMultiSample::OnInterval)
    EVT_CHAR_HOOK(CPnlMultiSample::OnCharHook)
    EVT_PAINT(CPnlMultiSample::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

CPnlMultiSample::CPnlMultiSample(wxWindow* parent, CSettings& settings) : m_settings(settings)
{
    CreateControls(parent);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    // Leaves the background to OnPaint, whose buffered paint context expects this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CPnlMultiSample::~CPnlMultiSample() = default;

void CPnlMultiSample::CreateControls(wxWindow* parent)
{
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_PANEL_MULTI_SAMPLE") && !GetHandle())
        wxDialog::Create(parent, wxID_ANY, "Manual Import", wxDefaultPosition, wxDefaultSize,
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    using Widgets::FindControl;
    for (const char* name : kMultiTexts)
        m_texts.push_back(FindControl<Kivo::Widget::CStaticText>(this, name, "CStaticText"));
    m_fileLabel = m_texts.back();
    for (const char* name : kMultiLines)
        m_lines.push_back(FindControl<Widgets::CLine>(this, name, "CLine"));
    m_filesButton = FindControl<Widgets::CButton>(this, "ID_CBUTTON_MULTI_FILES", "CButton");
    m_thresholdSpin = FindControl<Widgets::CSpinCtrlCustom>(this, "ID_SPIN_MULTI_THRESHOLD", "CSpinCtrlCustom");
    m_startSpin = FindControl<Widgets::CSpinCtrlCustom>(this, "ID_SPIN_MULTI_NOTESTART", "CSpinCtrlCustom");
    m_intervalCombo = FindControl<Widgets::CCombo>(this, "ID_COMBO_INTERVAL", "CCombo");
    m_okButton = FindControl<Widgets::CButton>(this, "wxID_OK_MULTI_DLG", "CButton");
    m_cancelButton = FindControl<Widgets::CButton>(this, "wxID_CANCEL", "CButton");
    // The spin controls report their changes by their own ids.
    m_startSpin->Bind(Widgets::EVT_SPINCTRL_CUSTOM, &CPnlMultiSample::OnStartKey, this);
    m_thresholdSpin->Bind(Widgets::EVT_SPINCTRL_CUSTOM, &CPnlMultiSample::OnThreshold, this);

    for (Kivo::Widget::CStaticText* text : m_texts)
        DialogStyle::StyleText(text, 53);
    const wxColour& controls = Widgets::CTheme::GetColour(6);
    for (Widgets::CLine* line : m_lines)
        line->SetBackgroundColour(controls);
    // The element type is spelled out because the controls are of different classes, from which no
    // common pointer type would be deduced.
    for (wxWindow* control : std::initializer_list<wxWindow*>{m_filesButton, m_thresholdSpin, m_startSpin,
                                                              m_intervalCombo, m_okButton, m_cancelButton})
        control->SetBackgroundColour(controls);
    if (DialogStyle::IsLive(m_fileLabel))
        m_fileLabel->SetLabel(kMultiNoFiles);
    m_filesButton->SetLabel("Files...");
    m_okButton->SetLabel("OK");
    m_cancelButton->SetLabel("Cancel");
    m_startSpin->SetValue(m_startKey);

    m_intervalCombo->Clear();
    // Entries are added in position order, so that CodeOfPosition and PositionOfCode can translate
    // between the list and the stored code.
    for (int i = 0; i < ImportKeys::kIntervalEntries; ++i)
        m_intervalCombo->Append(ImportKeys::EntryText(i));
    m_intervalCombo->SetSelection(0);

    m_startSpin->Enable(true);
    m_thresholdSpin->Enable(true);
    m_intervalCombo->Enable(true);
    m_okButton->Enable(false);
    // Sets the spin ranges and replaces the provisional values above; with no file chosen yet, OK
    // stays disabled.
    UpdateControls();
    // Comes last, because it binds only the children that exist at this moment.
    DialogKeys::ForwardKeysToView(this);
}

void CPnlMultiSample::UpdateControls()
{
    UpdateFileLabel();
    // The limits are read on each call, so a key range that changed in the meantime is picked up
    // at the next update.
    const CLimits& limits = CLimits::GetOrDefault();
    m_startSpin->Setup(Widgets::CSpinCustomValue::kNote, limits.GetLowKey(), limits.GetHighKey(), 1.0, false, 0);
    m_startSpin->SetValue(m_startKey);
    m_thresholdSpin->Setup(Widgets::CSpinCustomValue::kDecibels, -80, 0, 1.0, false, 0);
    m_thresholdSpin->SetValue(m_threshold);
    // A code without an entry (24, a falling step) selects none.
    const int position = ImportKeys::PositionOfCode(m_interval);
    // m_interval keeps a code that has no entry; only the list shows no selection.
    m_intervalCombo->SetSelection(position >= 0 && position < ImportKeys::kIntervalEntries ? position : -1);
    // This is what keeps an empty file list from being confirmed, as OnOK does not test for one.
    m_okButton->Enable(!m_files.empty());
    Layout();
}

void CPnlMultiSample::UpdateFileLabel()
{
    if (!DialogStyle::IsLive(m_fileLabel))
        return;
    if (m_files.empty()) {
        m_fileLabel->SetLabel(kMultiNoFiles);
    } else if (m_files.size() == 1) {
        const wxString shortened = ShortenPath(m_files[0]);
        // Measured with the dialog's font; a text wider than the label gives the bare name.
        const bool fits = m_fileLabel->GetSize().x >= GetTextExtent(shortened).x;
        // The bare name keeps its extension and drops the folder: "/a/b/kick.wav" becomes
        // "kick.wav". Its own width is not measured again.
        m_fileLabel->SetLabel(fits ? shortened : wxFileName(m_files[0]).GetFullName());
    } else {
        // Three files give "3 files selected"; their names are not shown.
        m_fileLabel->SetLabel(wxString::Format("%i", int(m_files.size())) + " files selected");
    }
}

void CPnlMultiSample::AnalyseSingleFile(const wxString& path)
{
    Project::CProject* project = Project::GetCurrentProject();
    // Without an open project the analysis runs against an empty one; it changes neither.
    std::unique_ptr<Project::CProject> scratch;
    if (!project) {
        // The scratch project is owned by this function and lasts until it returns, so the pointer
        // stays valid for the analysis.
        scratch = std::make_unique<Project::CProject>();
        project = scratch.get();
    }
    const ImportKeys::SSingleFile analysis = ImportKeys::AnalyseSingleFile(path, *project);
    // The multi-sample flag is taken over in either case, the interval and start key only when
    // something was detected. A file without a result so leaves the values the user has set.
    m_multiSample = analysis.m_multiSample;
    if (analysis.m_detected) {
        m_interval = analysis.m_interval;
        m_startKey = analysis.m_start;
    }
}

void CPnlMultiSample::GetFiles(wxArrayString& files) const
{
    // Whatever the caller's array held before is dropped, so it ends up with exactly the chosen
    // files in their order.
    files.Clear();
    for (const wxString& file : m_files)
        files.Add(file);
}

void CPnlMultiSample::OnFiles(wxCommandEvent&)
{
    Kivo::SFileRequest request;
    request.m_message = "Select Files to Import...";
    request.m_folder = m_settings.GetMediaFilesDir();
    request.m_wildcard = GetAudioFileWildcard();
    request.m_style = Kivo::kFdOpen | Kivo::kFdFileMustExist | Kivo::kFdMultiple;
    request.m_windowName = "filedlg";
    Kivo::SFileAnswer answer;
    // A cancelled prompt keeps the former files, the flag and the remembered folder.
    if (!Kivo::GetUserPrompt().ChooseFile(request, answer))
        return;
    // The busy cursor lasts until the handler returns and so covers the analysis of the file.
    wxBusyCursor hourglass;
    // A new choice replaces the former files; it does not add to them.
    m_files.Clear();
    for (const wxString& path : answer.m_paths)
        m_files.Add(path);
    // Only a single file is analysed. With several, the flag from an earlier single file has to be
    // cleared, while the start key and interval stay as they are.
    if (m_files.size() == 1)
        AnalyseSingleFile(m_files[0]);
    else
        m_multiSample = false;
    // The first file's folder becomes the start folder of the next prompt. The volume is kept with
    // it: "C:\Sounds\kick.wav" stores "C:\Sounds".
    if (!m_files.empty())
        m_settings.SetMediaFilesDir(wxFileName(m_files[0]).GetPath(wxPATH_GET_VOLUME));
    UpdateControls();
}

void CPnlMultiSample::OnOK(wxCommandEvent&)
{
    for (const wxString& file : m_files) {
        // A file may have been moved or deleted since it was chosen. One missing file is enough to
        // keep the dialog open, and the list itself is not changed.
        if (!wxFileName::FileExists(file)) {
            UpdateControls();
            return;
        }
    }
    // The button has an id of its own instead of wxID_OK, so the dialog's standard handling does
    // not end the modal run and this call has to.
    EndModal(wxID_OK);
}

void CPnlMultiSample::OnInterval(wxCommandEvent& event)
{
    // The event gives the position in the list, but the member holds the code; UpdateControls
    // turns it back into a position.
    m_interval = ImportKeys::CodeOfPosition(event.GetInt());
    UpdateControls();
}

void CPnlMultiSample::OnStartKey(Widgets::CSpinCtrlCustomEvent& event)
{
    // A control without a value gives the default start key instead of the event's number, and
    // UpdateControls then writes that default into the control.
    m_startKey = m_startSpin->IsNoValue() ? kDefaultStartKey : int(event.m_value);
    UpdateControls();
}

void CPnlMultiSample::OnThreshold(Widgets::CSpinCtrlCustomEvent& event)
{
    // Handled like the start key: no value means the default threshold.
    m_threshold = m_thresholdSpin->IsNoValue() ? kDefaultThreshold : int(event.m_value);
    UpdateControls();
}

void CPnlMultiSample::OnCharHook(wxKeyEvent& event)
{
    // The owner-drawn Cancel is no toolkit button the dialog's own Escape handling finds.
    if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE) {
        // Takes the path of a real Cancel click, so the standard handling of wxID_CANCEL closes
        // the dialog.
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        cancel.SetEventObject(this);
        ProcessWindowEvent(cancel);
        return;
    }
    event.Skip();
}

void CPnlMultiSample::OnPaint(wxPaintEvent&) { DialogStyle::PaintBackground(this, MultiBackground()); }
