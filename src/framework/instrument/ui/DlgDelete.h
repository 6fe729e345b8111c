#pragma once
// The modal dialog in which the user picks samples on the instrument to delete: in the
// memory-full mode it says how much must be freed and enables Delete once the selection
// frees enough; in the browse mode it is a plain picker. It only collects the selection;
// the caller deletes. Built in code. GUI thread.

#include <memory>
#include <vector>

#include <wx/dialog.h>

#include "kivo/filemanager/Command.h"
#include "src/framework/instrument/DeleteDialogSeam.h"

class wxButton;
class wxStaticText;
namespace Kivo {
class ITimer;
}
namespace Kivo::FileManager::View {
class CFileListSimple;
}

class CDlgDelete : public wxDialog {
public:
    // The delay between the last selection change and the recomputation.
    static constexpr int kUpdateDelayMs = 100;

    CDlgDelete(Kivo::FileManager::ICommandEx* commands, int32_t partition, int32_t requiredBlocks, bool browse);
    ~CDlgDelete() override;

    // Appends the locations of the selected rows.
    void GetSelection(std::vector<Kivo::Protocol::FileTransfer::SFileLocation>& out) const;
    // Recomputes the texts and the Delete button.
    void Update() override;

    Kivo::FileManager::View::CFileListSimple* GetList() const { return m_list; }
    wxButton* GetDeleteButton() const { return m_delete; }
    wxStaticText* GetRequiredText() const { return m_required; }
    wxStaticText* GetSelectedText() const { return m_selected; }
    wxStaticText* GetMessageText() const { return m_message; }
    // How many times Update ran (tests of the delay).
    int GetUpdateCount() const { return m_updates; }

private:
    void CreateControls();
    void OnSelectionChanged(wxEvent& event);
    void OnClose(wxCloseEvent& event);

    Kivo::FileManager::ICommandEx* m_commands;
    int32_t m_partition;
    int32_t m_requiredBlocks;
    bool m_browse;
    wxStaticText* m_message = nullptr;
    wxStaticText* m_required = nullptr;
    wxStaticText* m_selected = nullptr;
    wxButton* m_delete = nullptr;
    wxButton* m_cancel = nullptr;
    Kivo::FileManager::View::CFileListSimple* m_list = nullptr;
    std::unique_ptr<Kivo::ITimer> m_timer;
    int m_updates = 0;
};

// Runs CDlgDelete modally; the program installs one.
class CDlgDeleteFactory : public IDeleteDialogFactory {
public:
    int ShowDeleteDialog(Kivo::FileManager::ICommandEx& commands, int32_t partition, int32_t requiredBlocks,
                         bool browse, Kivo::FileManager::TLocations& selection) override;
};
