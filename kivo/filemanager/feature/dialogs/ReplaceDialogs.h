#pragma once
// The dialogs of relink and substitute: CDlgDepSelect picks which dependency of a program
// to relink; CDlgReplace shows what a relink or substitute will do and lets the user pick
// the new sound, a local file (converted first when it needs it) or a file already on the
// instrument. Built in code; shown modally by the feature. GUI thread.

#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/util/DlgTranscodeBase.h"

namespace Kivo::FileManager::View {
class CFileListSimple;
}

namespace Kivo::FileManager::Feature {

class CDlgDepSelect : public wxDialog {
public:
    CDlgDepSelect(ICommandEx* command, const Kivo::Protocol::FileTransfer::SFileLocation& location);

    // The dependency index of the selected row; -1 when none.
    int GetSelection() const;
    wxString GetText() const { return m_text->GetLabel(); }
    View::CFileListSimple* GetList() const { return m_list; }

private:
    void Fill();
    void OnListSelection(wxListEvent& event);
    void OnClose(wxCloseEvent& event);

    ICommandEx* m_command;
    Kivo::Protocol::FileTransfer::SFileLocation m_location;
    wxStaticText* m_text = nullptr;
    View::CFileListSimple* m_list = nullptr;
    wxButton* m_ok = nullptr;
    wxButton* m_cancel = nullptr;
};

class CDlgReplace : public wxDialog, public Kivo::FileManager::Util::CDlgTranscodeBase {
public:
    enum EMode { kSubstitute = 0, kRelinkAll = 1, kRelinkDependency = 2 };
    enum EId { kIdCancel = 12322, kIdAction = 12323, kIdChooseText = 12324, kIdBrowse = 12326, kIdChoice = 12327 };

    // factory: the conversion jobs' maker (the transcoder when empty).
    CDlgReplace(ICommandEx* command, uint32_t partition, EMode mode, const wxString& sourceText,
                const wxString& noun, Kivo::FileManager::Util::TTranscodeJobFactory factory = {});

    void SetPartitions(const std::vector<uint32_t>& partitions);
    SReplaceResult GetResult() const { return m_result; }
    void UpdateState();

    wxString GetDescription() const { return m_description; }
    wxString GetFileText() const { return m_fileText ? m_fileText->GetLabel() : wxString(); }
    View::CFileListSimple* GetList() const { return m_list; }

    // CDlgTranscodeBase: a chosen file (exactly one) becomes the result.
    void ShowStatusText(const wxString& text) override;
    void EnableControls(bool enable) override;
    void OnFilesReady(CLocalFileCollection& files) override;

private:
    wxString ItemNoun(uint32_t partition) const;
    void SetLabelIfChanged(wxStaticText* control, const wxString& text);
    void OnAction(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnChoice(wxCommandEvent& event);
    void OnListChanged(wxListEvent& event);
    void OnListActivated(wxListEvent& event);
    void OnClose(wxCloseEvent& event);

    ICommandEx* m_command;
    EMode m_mode;
    uint32_t m_partition;
    uint32_t m_sourcePartition;
    wxString m_sourceText;
    wxString m_noun;
    std::vector<uint32_t> m_partitions;
    bool m_partitionsSet = false;
    SReplaceResult m_result;
    int m_textWidth = 500;
    wxString m_description;
    wxStaticText* m_descriptionText = nullptr;
    wxStaticText* m_chooseText = nullptr;
    wxStaticText* m_fileText = nullptr;
    View::CFileListSimple* m_list = nullptr;
    wxChoice* m_choice = nullptr;
    wxButton* m_browse = nullptr;
    wxButton* m_action = nullptr;
    wxButton* m_cancel = nullptr;
};

}  // namespace Kivo::FileManager::Feature
