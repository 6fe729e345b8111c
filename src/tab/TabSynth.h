#pragma once
// The sound manager page (tab id 8, "Manager"): a toolbar (organise, upload, download,
// delete) over one partition panel per sample-library partition of the connected
// instrument. The view builds the panels when a connection is set up and forwards the
// connection notifications and the main frame's manager commands; every command works on
// the first panel and does nothing without one. The view never shows the page, but its
// panels still listen to the instrument and report through the progress object.
// The build during the connection only chooses the partitions and hands their layout to the
// file manager; the panel windows are made after the ready notification, or earlier when
// something asks for a panel. GUI thread only.

#include <vector>

#include "src/tab/TabBase.h"
#include "src/tab/logic/ManagerTools.h"

class wxButton;
class wxCommandEvent;
class wxToolBar;

namespace Kivo::FileManager::View {
class CPartitionCtrl;
}
namespace Kivo::ProtocolManager {
class CManager;
class IProgress;
}  // namespace Kivo::ProtocolManager

class CTabSynth : public CTabBase {
public:
    CTabSynth();

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    // Rebuilds the panels for the manager's connected instrument (their windows come later).
    void BuildPartitionPanels(Kivo::ProtocolManager::CManager* manager, Kivo::ProtocolManager::IProgress* progress);
    void DestroyPanels();
    // These two make the panel windows first when they are still due.
    Kivo::FileManager::View::CPartitionCtrl* GetFirstPanel();
    const std::vector<Kivo::FileManager::View::CPartitionCtrl*>& GetPanels();
    // The first panel only when its window exists; never makes one.
    Kivo::FileManager::View::CPartitionCtrl* FindFirstPanel() const;

    // Connection notifications: link busy, instrument ready (result unused), link gone.
    void OnInstrumentConnected();
    void OnInstrumentChanged(int32_t result);
    void OnInstrumentDisconnected();

    void SetInstrumentTools(bool on);
    void EnableSelectionTools(bool on);
    void UpdateSelectionTools();

    // The Manager menu's rows.
    void RegisterCommands(ShellLogic::CCommandTable& table) override;
    // The main frame's manager commands.
    void Organize(bool on);
    void Load(bool onArrowKeys);
    void Upload();
    void Download();
    void DeleteSelected();
    void Refresh();
    void CleanDeleted();
    void Format();
    void SelectAll();
    // The modes the panels take, as the last Organize and Load set them.
    bool IsOrganizeOn() const { return m_organizeOn; }
    bool IsLoadOn() const { return m_loadOn; }

    wxToolBar* GetToolBar() const { return m_toolBar; }
    wxButton* GetSpecialButton() const { return m_specialButton; }
    const TabLogic::CManagerTools& GetTools() const { return m_tools; }
    // True from a build until its panels listen and their listing is queued.
    bool IsFollowPending() const { return m_followPending; }

private:
    void CreateControls(wxWindow* parent);
    // Makes the windows of the panels the last build chose, once.
    void MakePanels();
    // The panels follow their partitions once the instrument is ready, as queued work after
    // the ready notification: the synchronisation never waits for their file lists.
    void FollowPartitions();
    // Hands the model's layout of the manager's partition i to the file manager.
    void PreparePartition(Kivo::ProtocolManager::CManager& manager, int32_t i);
    // A hidden panel of the manager's partition i, set up for this page, at the list's end.
    void AddPanel(Kivo::ProtocolManager::CManager& manager, int32_t i);
    // The first panel's selection state for the tool rules; nullopt without a panel.
    std::optional<bool> FirstSelection() const;
    void ApplyTools();

    void OnPartitionChanged(wxCommandEvent& event);
    void OnOrganizeTool(wxCommandEvent& event);
    void OnLoadTool(wxCommandEvent& event);
    void OnDeleteTool(wxCommandEvent& event);
    void OnUploadTool(wxCommandEvent& event);
    void OnDownloadTool(wxCommandEvent& event);

    wxToolBar* m_toolBar = nullptr;
    wxButton* m_specialButton = nullptr;
    std::vector<Kivo::FileManager::View::CPartitionCtrl*> m_panels;
    TabLogic::CManagerTools m_tools;
    Kivo::ProtocolManager::CManager* m_manager = nullptr;
    Kivo::ProtocolManager::IProgress* m_progress = nullptr;
    std::vector<int32_t> m_chosen;  // partitions whose panel windows are still due
    size_t m_shown = 0;             // the panel to show among them
    bool m_organizeOn = false;      // the modes the panels take when their windows are made
    bool m_loadOn = false;
    bool m_followPending = false;  // panels built, not yet listening to their partitions

    wxDECLARE_DYNAMIC_CLASS(CTabSynth);
    wxDECLARE_EVENT_TABLE();
};
