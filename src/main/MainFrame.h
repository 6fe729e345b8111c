#pragma once
// The program's only top-level window: the main view above the global progress panel, the
// process-wide objects of the shell, the accelerators, the protocol manager's notices and
// the close and shutdown sequence. GUI thread only.

#include <functional>
#include <memory>
#include <vector>

#include <wx/accel.h>
#include <wx/event.h>
#include <wx/frame.h>

#include "kivo/app/Clock.h"
#include "kivo/protocolmanager/Callback.h"
#include "project/Project.h"  // the undo stack holds projects
#include "project/UndoManager.h"
#include "project/ZoneClipboard.h"
#include "src/main/logic/CloseSequence.h"
#include "src/main/logic/CommandTable.h"
#include "src/main/logic/FrameCommands.h"
#include "src/main/logic/ProjectCommands.h"

class CView;
class wxButton;
class wxKeyEvent;
class wxMenuEvent;
class wxMenuBar;

namespace Kivo::ProtocolManager {
class CManager;
}
namespace NAudio {
class CStrokeCache;
class CThumbFileCache;
}  // namespace NAudio
namespace Progress {
class CProgress;
}
namespace Project {
class CProjectManager;
}

// Sent through the frame (and on to the application object) when a synchronisation with
// the instrument ends: the int is the run result, the string the connected model's name.
wxDECLARE_EVENT(EVT_MAINFRAME_SYNCHRONISED, wxCommandEvent);

class CMainFrame : public wxFrame,
                   public Kivo::ProtocolManager::ICallback,
                   public Project::IUndoUI,
                   public Project::IClipboardHandlerUI,
                   private ICloseHost,
                   private ShellLogic::ICloseProjectHost,
                   private ShellLogic::IFrameCommands {
public:
    explicit CMainFrame(wxWindow* parent = nullptr);
    ~CMainFrame() override;

    // The post-start step, called once by the application: geometry, the view's start,
    // the protocol manager (null when it cannot be made) and the greeting.
    void FinishStartup();

    CView* GetView() const { return m_view; }
    Progress::CProgress* GetProgress() const { return m_progress; }
    Kivo::ProtocolManager::CManager* GetProtocolManager() const { return m_protocolManager.get(); }
    Project::CProjectManager* GetProjectManager() const { return m_projectManager.get(); }
    // The layout's menu bar, detached from the window: the catalogue of command ids.
    wxMenuBar* GetMenuCatalogue() const { return m_menuBar; }
    bool IsConnected() const { return m_connected; }
    bool IsShutdownRequested() const { return m_close.IsShutdownRequested(); }
    bool IsCloseDeferred() const { return m_close.IsCloseDeferred(); }
    // The frame's commands: its bindings, accelerators and menus come from these rows.
    const ShellLogic::CCommandTable& GetCommandTable() const { return m_commands; }
    // The child controls' table, built by SetupAccelerators.
    const std::vector<wxAcceleratorEntry>& GetChildAccelerators() const { return m_childAccelerators; }

    // false shows the hourglass as the global cursor, true the standard one; then the
    // current editor page takes the focus.
    void SetCursorIdle(bool idle);
    bool IsCursorIdle() const { return m_cursorIdle; }
    void SetRecordingLock(bool lock) { m_recordingLock = lock; }
    bool IsRecordingLocked() const { return m_recordingLock; }
    void FocusCurrentTab();

    // On the menu bar attached to the frame: the first item of the menu whose full label
    // (mnemonic and accelerator text included) equals label. False when none was found.
    bool CheckMenuItem(const wxString& menu, const wxString& label, bool check);
    bool EnableMenuItem(const wxString& menu, const wxString& label, bool enable);
    void EnableMenu(const wxString& menu, bool enable);
    void RemoveMenuItem(const wxString& menu, const wxString& label);
    void UpdateManagerMenu(bool connected);

    // Closes the current project before New, Open, a recent item, a drop, Close and Exit:
    // 0 closed and a new project exists, 2 cancelled or refused, 3 failed, 5 deferred behind
    // a generation; other codes of the project manager's NewProject pass through.
    int CloseProject(int mode, int commandId);
    // A dropped or command-line file; true when a project was opened.
    bool OpenDroppedFile(const wxString& path);
    void BeginOpen();
    void ReportOpenResult(int code);
    bool OpenProjectFile(const wxString& path);
    // The recent-list command with that id (5051 onwards).
    void OnRecentFile(int id);
    // The About box's text.
    wxString MakeAboutText() const;
    // What the About box shows: the same texts as a table.
    ShellLogic::SAboutTable MakeAboutTable() const;
    // A generation runs from its start until its checksum is recorded: the project
    // commands are refused meanwhile.
    void SetGenerationRunning(bool running) { m_generationRunning = running; }
    bool IsGenerationRunning() const { return m_generationRunning; }
    // A quit asked while a generation or a save ran, done once the job has ended.
    bool IsQuitWaiting() const { return m_quitWaiting; }
    const wxString& GetPendingDropPath() const { return m_pendingDropPath; }
    // The text fields found by the key walk.
    const std::vector<wxWindow*>& GetTextCtrls() const { return m_textCtrls; }

    // Project::IUndoUI, Project::IClipboardHandlerUI
    void OnUndoStateChanged() override;
    void OnClipboardChanged() override;

    // Kivo::ProtocolManager::ICallback
    void OnContentChanged() override;
    void OnSynchronised(int32_t result) override;
    void OnDisconnected() override;
    void OnProtocolsNotSupported(const wxString& text) override;
    void OnIdle(int32_t result) override;
    void OnBusy() override;
    void OnClosed() override;
    void OnStatusText(const wxString& text, int32_t field, int32_t spare) override;
    void OnInstrumentEvent(const wxEvent& event) override;
    void ShowError(const wxString& message, const wxString& caption) override;
    void OnPartitionCheck(int32_t partition, int32_t verdict, const wxString& text) override;

private:
    ShellLogic::SAboutInput AboutInput() const;
    void CreateControls();
    void SetupAccelerators();
    void OnCloseWindow(wxCloseEvent& event);
    void BindCommands();
    void BindCommand(const ShellLogic::SCommandRow& row);
    // Calls the view's method when there is a view.
    void ToView(void (CView::*method)());
    void RunSaveSequence(const wxString& text, int startProgress, const std::function<int()>& save);
    void TransferAfterSave(int result);
    void OnMenuOpen(wxMenuEvent& event);
    void SetChildAccelerators(wxWindow* window, const wxAcceleratorTable& table);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnArrowCommand(wxCommandEvent& event);
    bool IsFocusFree() const;
    void RunKeyRoute(const ShellLogic::SKeyRoute& route, wxKeyEvent* event);
    wxString ProjectFileDir() const;
    void SetConnected(bool connected);
    wxMenuItem* FindMenuItem(const wxString& menu, const wxString& label) const;
    void DeleteProtocolManager();

    // ShellLogic::IFrameCommands (MainFrameCommands.cpp)
    void OnNewProject(int id) override;
    void OnOpenProject(int id) override;
    void OnOpenDropped(int id) override;
    void OnSaveProject() override;
    void OnSaveProjectAs() override;
    void OnCloseProject(int id) override;
    void OnConsolidate() override;
    void OnExit() override;
    void OnAbout() override;
    void OnUndo() override;
    void OnRedo() override;
    void OnImportAuto() override;
    void OnImportManual() override;
    void OnImportSingle() override;
    void OnImportFolder() override;
    void OnImportSelection() override;
    void OnEncodeAndTransfer() override;
    void OnEncodeOnly() override;
    void OnShowSettings() override;
    void OnSelectAll() override;
    void OnRemoveSample() override;
    void OnCopyZone() override;
    void OnPasteZone() override;
    void OnAdvancedMode(bool on) override;
    void OnToggleRecord() override;
    void OnPlay(bool noLoop) override;
    void OnStopPlay() override;
    void OnTransferInstrument() override;

    // ICloseHost
    void ShowStatus(const wxString& text) override;
    int CloseCurrentProject() override;
    void SaveGeometry() override;
    bool HasProtocolManager() const override { return m_protocolManager != nullptr; }
    int32_t CloseLink(bool canVeto) override;
    void DestroyFrame() override;
    void SaveRecentList() override;

    // ShellLogic::ICloseProjectHost
    bool IsProjectCommandRefused() const override;
    int GetPendingClose() const override;
    void SetPendingClose(int commandId) override;
    int NewProject(int mode) override;
    int SaveIfChanged() override;
    bool IsAdvancedMode() const override;
    void NameInstrumentAfterFile() override;
    bool TransferInstrument(bool transfer) override;
    void ResumeDeferredWindowClose() override;

    CView* m_view = nullptr;
    bool m_cursorIdle = true;
    bool m_recordingLock = false;
    bool m_connected = false;
    wxString m_pendingDropPath;
    Progress::CProgress* m_progress = nullptr;
    std::unique_ptr<NAudio::CStrokeCache> m_strokeCache;
    std::unique_ptr<NAudio::CThumbFileCache> m_thumbFileCache;
    std::unique_ptr<Project::CProjectManager> m_projectManager;
    std::unique_ptr<Kivo::ProtocolManager::CManager> m_protocolManager;
    wxButton* m_encodeButton = nullptr;
    wxMenuBar* m_menuBar = nullptr;
    ShellLogic::CCommandTable m_commands;
    std::vector<wxAcceleratorEntry> m_childAccelerators;
    CCloseSequence m_close;
    // Ends a shutdown whose farewell the instrument never answers.
    std::unique_ptr<Kivo::ITimer> m_farewellTimer;
    std::vector<wxWindow*> m_textCtrls;
    bool m_generationRunning = false;
    bool m_quitWaiting = false;
};
