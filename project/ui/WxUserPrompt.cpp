/*
 * Shows message boxes and file dialogs over the program's top window and blocks until the user
 * answers. A file request goes in as plain values, and the answer is filled only after the user
 * confirms.
 */
#include "project/ui/WxUserPrompt.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "project/ui/PnlSaveExtra.h"

namespace Project {

// Request styles reach wxFileDialog untranslated, so these flags must equal the toolkit's own.
static_assert(int(kFdOpen) == int(wxFD_OPEN) && int(kFdSave) == int(wxFD_SAVE) &&
              int(kFdOverwritePrompt) == int(wxFD_OVERWRITE_PROMPT) &&
              int(kFdFileMustExist) == int(wxFD_FILE_MUST_EXIST));

namespace {

wxWindow* TopWindow()
{
    return wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
}

}  // namespace

int CWxUserPrompt::MessageBox(const wxString& text, const wxString& title, long style)
{
    return wxMessageBox(text, title, style, TopWindow());
}

bool CWxUserPrompt::ChooseFile(const SFileRequest& request, SFileAnswer& answer)
{
    wxFileDialog dialog(TopWindow(), request.m_message, request.m_folder, request.m_file, request.m_wildcard,
                        request.m_style, wxDefaultPosition, wxDefaultSize, request.m_windowName);
    if (request.m_saveExtra) {
        dialog.SetExtraControlCreator(&CPnlSaveExtra::Create);
    }
    if (dialog.ShowModal() != wxID_OK) {
        // On cancel the caller's answer keeps its former contents.
        return false;
    }
    answer.m_path = dialog.GetPath();
    answer.m_createProjectFolder = false;
    // Without the extra panel the cast gives null and the folder flag stays false.
    if (const auto* extra = dynamic_cast<const CPnlSaveExtra*>(dialog.GetExtraControl())) {
        answer.m_createProjectFolder = extra->GetCreateProjectFolder();
    }
    return true;
}

}  // namespace Project
