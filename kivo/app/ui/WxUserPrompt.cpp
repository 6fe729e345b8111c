/*
 * Turns plain request records into toolkit dialogs and their results back into plain answers, each
 * dialog parented to the top window at the moment of the call. The file and folder choosers run
 * through ShowModalFrozen and leave the caller's output untouched on cancel, while the two message
 * boxes run without the freeze. A modal hook registered for the object's whole life supplies the
 * number behind IsModalDialogOpen.
 */
#include "kivo/app/ui/WxUserPrompt.h"

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "kivo/app/DlgMsgStyle.h"
#include "kivo/app/ui/DlgMsg.h"
#include "kivo/app/ui/PnlSaveExtra.h"
#include "kivo/app/ui/ShowModalFrozen.h"

namespace Kivo {

// Request styles go to wxFileDialog unconverted, so these flags must equal the toolkit's own; a
// mismatch stops the build here.
static_assert(int(kFdOpen) == int(wxFD_OPEN) && int(kFdSave) == int(wxFD_SAVE) &&
              int(kFdOverwritePrompt) == int(wxFD_OVERWRITE_PROMPT) &&
              int(kFdFileMustExist) == int(wxFD_FILE_MUST_EXIST) && int(kFdMultiple) == int(wxFD_MULTIPLE));

namespace {

wxWindow* TopWindow()
{
    return wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
}

}  // namespace

// Counts the dialogs between the toolkit's modal enter and exit notices.
class CWxUserPrompt::CModalCount : public wxModalDialogHook {
public:
    CModalCount() { Register(); }
    ~CModalCount() override { Unregister(); }
    int m_open = 0;

protected:
    int Enter(wxDialog*) override
    {
        ++m_open;
        // wxID_NONE lets the dialog go ahead; another value would be taken as its result and the
        // dialog would not be shown.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        // A hook registered while a dialog is already open sees that dialog's exit without its
        // enter, so the count is kept from going below zero.
        if (m_open > 0)
            --m_open;
    }
};

CWxUserPrompt::CWxUserPrompt() : m_modal(std::make_unique<CModalCount>()) {}

// Defined here because the unique_ptr can delete CModalCount only where that class is complete.
CWxUserPrompt::~CWxUserPrompt() = default;

int CWxUserPrompt::MessageBox(const wxString& text, const wxString& title, long style)
{
    return wxMessageBox(text, title, style, TopWindow());
}

bool CWxUserPrompt::ChooseFile(const SFileRequest& request, SFileAnswer& answer)
{
    wxFileDialog dialog(TopWindow(), request.m_message, request.m_folder, request.m_file, request.m_wildcard,
                        request.m_style, wxDefaultPosition, wxDefaultSize, request.m_windowName);
    // GTK's chooser takes a fixed name of its own at creation.
    dialog.SetName(request.m_windowName);
    if (request.m_saveExtra) {
        dialog.SetExtraControlCreator(&CPnlSaveExtra::Create);
    }
    if (ShowModalFrozen(dialog) != wxID_OK) {
        return false;
    }
    wxArrayString paths;
    // The toolkit offers GetPaths for multiple selection only; a single path is put in the same
    // array so that the code below serves both cases.
    if (request.m_style & kFdMultiple) {
        dialog.GetPaths(paths);
    } else {
        paths.Add(dialog.GetPath());
    }
    answer.m_paths.assign(paths.begin(), paths.end());
    answer.m_path = answer.m_paths.empty() ? wxString() : answer.m_paths.front();
    // The panel's flag counts only after OK.
    answer.m_createProjectFolder = false;
    // Without the extra panel the cast gives null and the flag stays false.
    if (const auto* extra = dynamic_cast<const CPnlSaveExtra*>(dialog.GetExtraControl())) {
        answer.m_createProjectFolder = extra->GetCreateProjectFolder();
    }
    return true;
}

bool CWxUserPrompt::ChooseFolder(const SFolderRequest& request, wxString& folder)
{
    const long style = wxDD_DEFAULT_STYLE | (request.m_mustExist ? wxDD_DIR_MUST_EXIST : 0);
    wxDirDialog dialog(TopWindow(), request.m_message, request.m_folder, style, wxDefaultPosition, wxDefaultSize,
                       request.m_windowName);
    dialog.SetName(request.m_windowName);
    if (ShowModalFrozen(dialog) != wxID_OK) {
        return false;
    }
    folder = dialog.GetPath();
    return true;
}

int CWxUserPrompt::LabelledBox(const SLabelledBox& box)
{
    CDlgMsg dialog(TopWindow(), box.m_text, box.m_title, box.m_style);
    // The order must match the button indices of SetButtonLabel: 0 OK, 1 Yes, 2 No, 3 Cancel. An
    // empty label leaves the button's own text.
    const wxString* labels[kDlgMsgButtonCount] = {&box.m_okLabel, &box.m_yesLabel, &box.m_noLabel,
                                                  &box.m_cancelLabel};
    for (int i = 0; i < kDlgMsgButtonCount; ++i) {
        if (!labels[i]->empty())
            dialog.SetButtonLabel(i, *labels[i]);
    }
    // The dialog ends with wxID_ codes, but callers get the same flags as from wxMessageBox. A
    // result other than OK, Yes or No counts as Cancel.
    switch (dialog.ShowModal()) {
    case wxID_OK:
        return wxOK;
    case wxID_YES:
        return wxYES;
    case wxID_NO:
        return wxNO;
    default:
        return wxCANCEL;
    }
}

bool CWxUserPrompt::IsModalDialogOpen() const
{
    return m_modal->m_open > 0;
}

bool CWxUserPrompt::IsAppActive() const
{
    return wxTheApp != nullptr && wxTheApp->IsActive();
}

}  // namespace Kivo
