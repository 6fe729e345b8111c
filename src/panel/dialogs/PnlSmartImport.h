#pragma once
// The "Add Files" dialog: audio files or a whole folder for an automatic import, with a
// summary of what was chosen. The file chooser runs once from the constructor, before the
// caller shows the dialog. No command of the program opens it. GUI thread only.

#include <vector>

#include <wx/arrstr.h>
#include <wx/dialog.h>

class CSettings;
class wxButton;
class wxPaintEvent;
class wxSizer;
class wxStaticText;

namespace Kivo::Widget {
class CStaticText;
}

class CPnlSmartImport : public wxDialog {
public:
    // Result states: nothing chosen, chosen and not yet counted, counted.
    enum EResultState { kNothing = 0, kChosen = 1, kCounted = 2 };

    CPnlSmartImport(wxWindow* parent, CSettings& settings);
    ~CPnlSmartImport() override;

    bool IsFolderMode() const { return m_folderMode; }
    const wxString& GetFolder() const { return m_folder; }
    // Clears files and copies the chosen paths into it.
    void GetFiles(wxArrayString& files) const;
    // The first path, or an empty string.
    wxString GetFirstFile() const { return m_files.empty() ? wxString() : m_files[0]; }

    Kivo::Widget::CStaticText* GetFileLabel() const { return m_fileLabel; }
    // The four result lines in order: files, samples, pitch failures, collisions.
    const std::vector<Kivo::Widget::CStaticText*>& GetResultLines() const { return m_results; }
    wxButton* GetFilesButton() const { return m_filesButton; }
    wxButton* GetFolderButton() const { return m_folderButton; }
    wxButton* GetOkButton() const { return m_okButton; }
    const std::vector<wxSizer*>& GetSectionSizers() const { return m_sections; }

private:
    void CreateControls(wxWindow* parent);
    void SetResultState(int state);
    void UpdateResults();
    void UpdateFileLabel();
    void UpdateControls();

    void OnBrowseFiles(wxCommandEvent& event);
    void OnBrowseFolder(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    CSettings& m_settings;
    std::vector<wxSizer*> m_sections;
    int m_resultState = kNothing;
    wxStaticText* m_sourceMarker = nullptr;
    wxStaticText* m_resultMarker = nullptr;
    Kivo::Widget::CStaticText* m_sourceHeading = nullptr;
    Kivo::Widget::CStaticText* m_resultHeading = nullptr;
    Kivo::Widget::CStaticText* m_fileLabel = nullptr;
    std::vector<Kivo::Widget::CStaticText*> m_results;
    wxButton* m_filesButton = nullptr;
    wxButton* m_folderButton = nullptr;
    wxButton* m_okButton = nullptr;
    bool m_folderMode = false;
    wxArrayString m_files;
    wxString m_folder;
    unsigned m_collisions = 0;
    unsigned m_identified = 0;
    unsigned m_pitchFailures = 0;

    wxDECLARE_EVENT_TABLE();
};
