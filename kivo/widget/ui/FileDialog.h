#pragma once
// The program's file chooser: the toolkit's file dialog built from one file type; in save
// mode the answered path always ends in one of the type's extensions. GUI thread.
#include <wx/filedlg.h>

#include "kivo/widget/FileType.h"

namespace Kivo::Widget {

class CFileDialog : public wxFileDialog {
public:
    CFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultDir, const wxString& defaultFile,
                const SFileType& type, long style = wxFD_DEFAULT_STYLE, const wxPoint& pos = wxDefaultPosition);

    int ShowModal() override;
    // Mode 1 holds back the application's pending events while the dialog is open (they
    // are handled after it closes, also when it is left by an exception); mode 0 is plain.
    int ShowModal(int mode);
    wxString GetPath() const override;
    const SFileType& GetType() const { return m_type; }

private:
    SFileType m_type;
    bool m_saveMode;
};

}  // namespace Kivo::Widget
