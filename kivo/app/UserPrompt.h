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
    // Show the save panel ("Consolidate Project", "Create Project Folder").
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
