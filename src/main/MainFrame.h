#pragma once
// The main window.

#include <memory>

#include <wx/event.h>
#include <wx/frame.h>

#include "kivo/protocolmanager/Callback.h"

namespace Kivo::ProtocolManager {
class CManager;
class IProgress;
}  // namespace Kivo::ProtocolManager

// Sent through the frame (and on to the application object) when a synchronisation with
// the instrument ends: the int is the run result, the string the connected model's name.
wxDECLARE_EVENT(EVT_MAINFRAME_SYNCHRONISED, wxCommandEvent);

class CMainFrame : public wxFrame, public Kivo::ProtocolManager::ICallback {
public:
    CMainFrame();
    ~CMainFrame() override;

    // The post-start step, once the event loop runs: the protocol manager with the frame
    // as its callback, the progress object and the working folder. A manager that cannot
    // be made leaves it null.
    void FinishStartup();
    // Null before the post-start step, after a failed one and once the frame closes.
    Kivo::ProtocolManager::CManager* GetProtocolManager() const { return m_manager.get(); }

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
    void OnClose(wxCloseEvent& event);
    void DropManager();

    std::unique_ptr<Kivo::ProtocolManager::IProgress> m_progress;
    std::unique_ptr<Kivo::ProtocolManager::CManager> m_manager;
};
