#pragma once
// Message boxes and file choosers of the toolkit, parented to the application's top window.

#include "project/ManagerServices.h"

namespace Project {

class CWxUserPrompt : public IUserPrompt {
public:
    int MessageBox(const wxString& text, const wxString& title, long style) override;
    bool ChooseFile(const SFileRequest& request, SFileAnswer& answer) override;
};

}  // namespace Project
