#pragma once
// Message boxes, file choosers and the folder chooser, as the libraries ask for them. The
// program installs the toolkit's implementation (CWxUserPrompt, kivo/app/ui); tests script
// a fake; CNullUserPrompt declines everything. GUI thread only.

#include <vector>

#include <wx/string.h>

namespace Kivo {

// File chooser styles; the values are the toolkit's wxFD_* values.
enum : long {
    kFdOpen = 0x0001,
    kFdSave = 0x0002,
    kFdOverwritePrompt = 0x0004,
    kFdFileMustExist = 0x0010,
    kFdMultiple = 0x0200,  // open: the user may choose several files
};

struct SFileRequest {
    wxString m_message;
    wxString m_folder;
    wxString m_file;
    wxString m_wildcard;
    long m_style = kFdOpen;
    wxString m_windowName = "filedlg";
    // Show the save panel ("Create Project Folder"); its flag is read after OK only.
    bool m_saveExtra = false;
};

struct SFileAnswer {
    // The chosen file; with kFdMultiple the first of m_paths.
    wxString m_path;
    // Every chosen file in the chooser's order (one entry without kFdMultiple).
    std::vector<wxString> m_paths;
    bool m_createProjectFolder = false;
};

struct SFolderRequest {
    wxString m_message;
    wxString m_folder;  // shown first
    bool m_mustExist = false;
    wxString m_windowName = "wxDirCtrl";
};

// A message box whose buttons carry the caller's labels (say Yes as "Substitute" and No
// as "Just Download"). m_style chooses buttons and icon as MessageBox's style does; an
// empty label keeps the button's standard one.
struct SLabelledBox {
    wxString m_text;
    wxString m_title;
    long m_style = 0;
    wxString m_okLabel;
    wxString m_yesLabel;
    wxString m_noLabel;
    wxString m_cancelLabel;

    // The label the user saw on the button that gave answer (wxOK, wxYES, wxNO or
    // wxCANCEL); the standard label where none was given, empty for another answer.
    wxString LabelOf(int answer) const;
};

class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;
    // A modal message box with the toolkit's wxOK / wxYES_NO / wxCANCEL / wxICON_* style;
    // answers wxOK, wxYES, wxNO or wxCANCEL (closing the box counts as wxCANCEL, or wxNO
    // when there is no Cancel button).
    virtual int MessageBox(const wxString& text, const wxString& title, long style) = 0;
    // A modal file chooser; true with the answer filled when the user chose OK.
    virtual bool ChooseFile(const SFileRequest& request, SFileAnswer& answer) = 0;
    // A modal folder chooser; true with folder set when the user chose OK.
    virtual bool ChooseFolder(const SFolderRequest& request, wxString& folder) = 0;
    // A modal message box with the box's own labels; answers as MessageBox does. Without
    // labels of its own a prompt shows the plain message box (same buttons, same answers).
    virtual int LabelledBox(const SLabelledBox& box) { return MessageBox(box.m_text, box.m_title, box.m_style); }
    // Whether a modal dialog or message box of the program is open now.
    virtual bool IsModalDialogOpen() const { return false; }
    // Whether one of the program's windows has the desktop's focus.
    virtual bool IsAppActive() const { return true; }
};

// Answers every box as if it were closed and cancels every chooser.
class CNullUserPrompt : public IUserPrompt {
public:
    int MessageBox(const wxString&, const wxString&, long style) override;
    bool ChooseFile(const SFileRequest&, SFileAnswer&) override { return false; }
    bool ChooseFolder(const SFolderRequest&, wxString&) override { return false; }
};

// The installed prompt, or a shared CNullUserPrompt.
IUserPrompt& GetUserPrompt();

}  // namespace Kivo
