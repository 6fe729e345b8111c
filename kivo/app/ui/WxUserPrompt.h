#pragma once
// Message boxes, file choosers and the folder chooser of the toolkit, parented to the
// application's top window. While it exists it counts the program's open modal dialogs
// (every dialog the toolkit shows modally, whoever shows it). GUI thread only.

#include <memory>

#include "kivo/app/UserPrompt.h"

namespace Kivo {

class CWxUserPrompt : public IUserPrompt {
public:
    CWxUserPrompt();
    ~CWxUserPrompt() override;
    CWxUserPrompt(const CWxUserPrompt&) = delete;
    CWxUserPrompt& operator=(const CWxUserPrompt&) = delete;

    int MessageBox(const wxString& text, const wxString& title, long style) override;
    bool ChooseFile(const SFileRequest& request, SFileAnswer& answer) override;
    bool ChooseFolder(const SFolderRequest& request, wxString& folder) override;
    // Shown in the framework's own message dialog, whose buttons take the labels.
    int LabelledBox(const SLabelledBox& box) override;
    bool IsModalDialogOpen() const override;
    bool IsAppActive() const override;

private:
    class CModalCount;
    std::unique_ptr<CModalCount> m_modal;
};

}  // namespace Kivo
