/*
 * Runs a dialog in which the user picks audio files or a folder, and keeps the resulting list of
 * paths. The constructor builds the controls first and then opens the file chooser itself. Both
 * browse handlers take the same path: they replace m_files, set m_folderMode, and then refresh the
 * result lines, the label and the OK button from that shared state. OK ends the modal run only
 * after each listed path has been checked on disk.
 */
#include "src/panel/dialogs/PnlSmartImport.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "import/AudioFile.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filesystem/FileCollection.h"
#include "kivo/widget/ui/StaticText.h"
#include "src/framework/TextHelpers.h"
#include "src/main/settings/Settings.h"
#include "src/panel/dialogs/DialogKeys.h"
#include "src/panel/dialogs/DialogStyle.h"
#include "widgets/Placeholder.h"
#include "widgets/Theme.h"

namespace {

// Names, texts and the counts in UpdateResults share one order and are matched by index, so a new
// line has to go into all three at the same place.
constexpr const char* kSmartResultNames[] = {"ID_STATIC_TEXT_SMART_FILES", "ID_STATIC_TEXT_SMART_STROKES",
                                             "ID_CSTATIC_TEXT_PE_FAIL", "ID_STATIC_TEXT_SMART_COL"};
constexpr const char* kSmartResultTexts[] = {"Files parsed: ", "Samples identified: ", "Pitch estimates failed: ",
                                             "Collisions detected: "};

// Theme colours 0 (ground) and 2 (section frames), taken at first use and kept.
const wxColour& SmartGround()
{
    static const wxColour colour = Widgets::CTheme::GetColour(0);
    return colour;
}
const wxColour& SmartFrame()
{
    static const wxColour colour = Widgets::CTheme::GetColour(2);
    return colour;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CPnlSmartImport, wxDialog)
    EVT_BUTTON(XRCID("ID_BUTTON_BROWSE_SMART_FILE"), CPnlSmartImport::OnBrowseFiles)
    EVT_BUTTON(XRCID("ID_BUTTON_BROWSE_SMART_FOLDER"), CPnlSmartImport::OnBrowseFolder)
    EVT_BUTTON(XRCID("wxID_OK_SMART_DLG"), CPnlSmartImport::OnOK)
    EVT_PAINT(CPnlSmartImport::OnPaint)
wxEND_EVENT_TABLE()
// clang-format on

CPnlSmartImport::CPnlSmartImport(wxWindow* parent, CSettings& settings) : m_settings(settings)
{
    CreateControls(parent);
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    // wxAutoBufferedPaintDC requires this style. It also stops wx from erasing the background, so
    // OnPaint has to cover the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The handler ignores its event, so an empty one will do. Cancelling this first chooser leaves
    // the list empty and OK disabled.
    wxCommandEvent none;
    OnBrowseFiles(none);
}

CPnlSmartImport::~CPnlSmartImport() = default;

void CPnlSmartImport::CreateControls(wxWindow* parent)
{
    // Without a layout and without a window handle a bare dialog is created, so that the calls
    // below still have a real window to work on.
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_PANEL_SMART_IMPORT") && !GetHandle())
        wxDialog::Create(parent, wxID_ANY, "Add Files", wxDefaultPosition, wxDefaultSize,
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    using Widgets::FindControl;
    m_sourceMarker = FindControl<wxStaticText>(this, "ID_DUMMY_SMART_SOURCE", "wxStaticText");
    m_resultMarker = FindControl<wxStaticText>(this, "ID_DUMMY_SMART_RESULT", "wxStaticText");
    m_sourceHeading = FindControl<Kivo::Widget::CStaticText>(this, "ID_STATIC_TEXT_SMART_SOURCE", "CStaticText");
    m_fileLabel = FindControl<Kivo::Widget::CStaticText>(this, "ID_STATIC_TEXT_SMART_FILENAME", "CStaticText");
    m_filesButton = FindControl<wxButton>(this, "ID_BUTTON_BROWSE_SMART_FILE", "wxButton");
    m_folderButton = FindControl<wxButton>(this, "ID_BUTTON_BROWSE_SMART_FOLDER", "wxButton");
    m_resultHeading = FindControl<Kivo::Widget::CStaticText>(this, "ID_STATIC_TEXT_SMART_RESULT", "CStaticText");
    // A result that is not live is stored as well. Skipping it would shift the later lines onto
    // the wrong text and count.
    for (const char* name : kSmartResultNames)
        m_results.push_back(FindControl<Kivo::Widget::CStaticText>(this, name, "CStaticText"));
    m_okButton = FindControl<wxButton>(this, "wxID_OK_SMART_DLG", "wxButton");
    // The pointer is not kept, since wxDialog itself handles a button with the id wxID_CANCEL.
    FindControl<wxButton>(this, "wxID_CANCEL", "wxButton");

    for (Kivo::Widget::CStaticText* heading : {m_sourceHeading, m_resultHeading}) {
        if (!DialogStyle::IsLive(heading))
            continue;
        heading->SetBold(true);
        heading->EnlargeFont(1);
        heading->SetForegroundColour(Widgets::CTheme::GetColour(46));
    }
    if (DialogStyle::IsLive(m_okButton))
        m_okButton->Disable();
    // The markers serve only to find the sizer around each section. OnPaint later draws a frame
    // around every sizer collected here.
    for (wxStaticText* marker : {m_sourceMarker, m_resultMarker}) {
        if (wxSizer* sizer = DialogStyle::IsLive(marker) ? marker->GetContainingSizer() : nullptr)
            m_sections.push_back(sizer);
    }
    UpdateFileLabel();
    UpdateControls();
    DialogKeys::ForwardKeysToView(this);
}

// Redraws the lines at once from m_files, so the list must be complete before kCounted is passed.
void CPnlSmartImport::SetResultState(int state)
{
    m_resultState = state;
    UpdateResults();
}

// The state decides what follows each caption: a dash for kNothing, no value for kChosen, the
// number for kCounted. Three chosen files thus give "Files parsed: 3".
void CPnlSmartImport::UpdateResults()
{
    const unsigned counts[] = {unsigned(m_files.size()), m_identified, m_pitchFailures, m_collisions};
    for (size_t i = 0; i < m_results.size(); ++i) {
        if (!DialogStyle::IsLive(m_results[i]))
            continue;
        wxString text = kSmartResultTexts[i];
        if (m_resultState == kNothing)
            text += "-";
        else if (m_resultState == kCounted)
            text += wxString::Format("%i", int(counts[i]));
        m_results[i]->SetLabel(text);
    }
}

// Folder mode is tested first because m_files is filled in that mode too, and its count would
// otherwise replace the folder's path.
void CPnlSmartImport::UpdateFileLabel()
{
    if (!DialogStyle::IsLive(m_fileLabel))
        return;
    if (m_folderMode)
        m_fileLabel->SetLabel(m_folder);
    else if (m_files.empty())
        m_fileLabel->SetLabel("Please browse for file(s)");
    else if (m_files.size() == 1)
        m_fileLabel->SetLabel(ShortenPath(m_files[0]));
    else
        m_fileLabel->SetLabel(wxString::Format("%i", int(m_files.size())) + " files selected");
}

void CPnlSmartImport::UpdateControls()
{
    UpdateFileLabel();
    // In folder mode the folder alone decides, whatever number of audio files was found in it.
    const bool chosen = m_folderMode ? !m_folder.empty() : !m_files.empty();
    if (DialogStyle::IsLive(m_okButton)) {
        m_okButton->Enable(chosen);
        if (chosen)
            m_okButton->SetDefault();
    }
    // The label's text may have changed length, so the sizers are run again.
    Layout();
}

void CPnlSmartImport::GetFiles(wxArrayString& files) const
{
    files = m_files;
}

// Cancelling returns before any member is touched, so an earlier choice survives. A successful
// choice leaves m_folder as it was, which is why m_folderMode has to be read along with it.
void CPnlSmartImport::OnBrowseFiles(wxCommandEvent&)
{
    Kivo::SFileRequest request;
    request.m_message = "Select Files to Import...";
    request.m_folder = m_settings.GetMediaFilesDir();
    request.m_wildcard = GetAudioFileWildcard();
    request.m_style = Kivo::kFdOpen | Kivo::kFdFileMustExist | Kivo::kFdMultiple;
    request.m_windowName = "filedlg";
    Kivo::SFileAnswer answer;
    if (!Kivo::GetUserPrompt().ChooseFile(request, answer))
        return;
    SetResultState(kChosen);
    m_files.Clear();
    for (const wxString& path : answer.m_paths)
        m_files.Add(path);
    m_folderMode = false;
    SetResultState(kCounted);
    UpdateControls();
}

void CPnlSmartImport::OnBrowseFolder(wxCommandEvent&)
{
    Kivo::SFolderRequest request;
    request.m_message = "Adding folder...";
    request.m_folder = m_settings.GetMediaFilesDir();
    request.m_windowName = "wxDirCtrl";
    wxString folder;
    if (!Kivo::GetUserPrompt().ChooseFolder(request, folder))
        return;
    // Takes the old numbers off the result lines before the folder is searched; kCounted puts the
    // new ones in afterwards.
    SetResultState(kChosen);
    m_folder = folder;
    m_files.Clear();
    Kivo::FileSystem::CFileCollection collection;
    collection.AddFolder(m_folder, 0);
    collection.GetFilesWithExtensions(GetSupportedAudioExtensions(), m_files);
    m_folderMode = true;
    SetResultState(kCounted);
    UpdateControls();
}

void CPnlSmartImport::OnOK(wxCommandEvent&)
{
    // A file may have been moved or deleted since it was chosen, so existence is tested at the
    // last moment. On failure the dialog stays open for another choice.
    for (const wxString& file : m_files) {
        if (!wxFileName::FileExists(file)) {
            // One vanished file empties the whole list.
            m_files.Clear();
            UpdateControls();
            return;
        }
    }
    EndModal(wxID_OK);
}

void CPnlSmartImport::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetPen(wxPen(SmartGround(), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(SmartGround(), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetPen(wxPen(SmartFrame(), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(SmartFrame(), wxBRUSHSTYLE_SOLID));
    for (const wxSizer* sizer : m_sections) {
        const wxPoint at = sizer->GetPosition();
        const wxSize extent = sizer->GetSize();
        // The frame lies 10 pixels outside the sizer on each side: a sizer at (20, 30) of 200 by
        // 50 gets a rectangle at (10, 20) of 220 by 70.
        dc.DrawRoundedRectangle(at.x - 10, at.y - 10, extent.x + 20, extent.y + 20, 5);
    }
}
