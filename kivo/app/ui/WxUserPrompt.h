#pragma once
// Message boxes, file choosers and the folder chooser of the toolkit, parented to the
// application's top window.

#include "kivo/app/UserPrompt.h"

namespace Kivo {

class CWxUserPrompt : public IUserPrompt {
public:
    int MessageBox(const wxString& text, const wxString& title, long style) override;
    bool ChooseFile(const SFileRequest& request, SFileAnswer& answer) override;
    bool ChooseFolder(const SFolderRequest& request, wxString& folder) override;
};

}  // namespace Kivo
