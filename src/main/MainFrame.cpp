#include "src/main/MainFrame.h"

#include <exception>

#include <wx/config.h>
#include <wx/log.h>
#include <wx/statusbr.h>

#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/ManagerSetup.h"
#include "kivo/protocolmanager/Progress.h"
#include "kivo/protocolmanager/library/LibraryManagerAdapter.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "src/main/App.h"

wxDEFINE_EVENT(EVT_MAINFRAME_SYNCHRONISED, wxCommandEvent);

namespace {

constexpr int kStatusFields = 5;

// The progress object the protocol manager reports to: its texts go to the status line.
class CStatusProgress : public Kivo::ProtocolManager::IProgress {
public:
    explicit CStatusProgress(wxFrame& frame) : m_frame(frame) {}
    void SetStatusText(const wxString& text) override { m_frame.SetStatusText(text, 0); }
    void ShowError(const wxString& message, const wxString& caption) override
    {
        Kivo::GetUserPrompt().MessageBox(message, caption, wxOK | wxICON_ERROR);
    }
    void EnableCancel(bool) override {}
    void Reserved4(int32_t) override {}
    void OnTargetPartition(int32_t, int32_t) override {}
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord&) override { return false; }

private:
    wxFrame& m_frame;
};

}  // namespace

CMainFrame::CMainFrame() : wxFrame(nullptr, wxID_ANY, "Vask Sample Editor")
{
    CreateStatusBar(kStatusFields);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}

CMainFrame::~CMainFrame()
{
    DropManager();
    if (CApp::Get().GetMainFrame() == this)
        CApp::Get().OnMainFrameDestroyed();
}

void CMainFrame::FinishStartup()
{
    if (m_manager)
        return;
    m_progress = std::make_unique<CStatusProgress>(*this);
    wxString folder;
    if (wxConfigBase* config = wxConfigBase::Get(false))
        folder = config->Read("/Global/WorkingDir", wxString());
    try {
        m_manager = Kivo::ProtocolManager::CreateApplicationManager(this, m_progress.get(), folder);
        // The sound library reaches the instrument through the manager.
        Kivo::ProtocolManager::InstallLibraryManager(*m_manager);
    } catch (const std::exception& e) {
        m_manager.reset();
        wxLogError("The instrument connection could not be set up: %s", e.what());
    }
}

void CMainFrame::DropManager()
{
    if (m_manager) {
        // The library's worker may hold the manager's file cache: stop it before the manager goes.
        if (auto* library = Kivo::TService<Kivo::SoundLibrary::CSoundLibrary>::Get())
            library->StopWorker();
        Kivo::ProtocolManager::RemoveLibraryManager();
    }
    m_manager.reset();
    m_progress.reset();
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    CApp::Get().OnMainFrameClosing(*this);
    // The protocol manager goes with the window, before the services do.
    DropManager();
    event.Skip();  // the default handler destroys the frame
}

void CMainFrame::OnContentChanged() {}

void CMainFrame::OnSynchronised(int32_t result)
{
    wxString name;
    if (result == Kivo::ProtocolManager::kRunSucceeded) {
        if (const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct())
            name = product->GetName();
        SetStatusText(name, Kivo::ProtocolManager::kStatusConnection);
        // The synchronisation's own progress text is done with.
        SetStatusText(wxString(), 0);
    }
    wxCommandEvent event(EVT_MAINFRAME_SYNCHRONISED, GetId());
    event.SetEventObject(this);
    event.SetInt(result);
    event.SetString(name);
    ProcessWindowEvent(event);
}

void CMainFrame::OnDisconnected()
{
    SetStatusText(wxString(), Kivo::ProtocolManager::kStatusConnection);
}

void CMainFrame::OnProtocolsNotSupported(const wxString& text)
{
    SetStatusText(text, Kivo::ProtocolManager::kStatusLine);
}

void CMainFrame::OnIdle(int32_t) {}

void CMainFrame::OnBusy() {}

void CMainFrame::OnClosed() {}

void CMainFrame::OnStatusText(const wxString& text, int32_t field, int32_t)
{
    if (field >= 0 && field < kStatusFields)
        SetStatusText(text, field);
}

void CMainFrame::OnInstrumentEvent(const wxEvent&) {}

void CMainFrame::ShowError(const wxString& message, const wxString& caption)
{
    Kivo::GetUserPrompt().MessageBox(message, caption, wxOK | wxICON_ERROR);
}

void CMainFrame::OnPartitionCheck(int32_t, int32_t, const wxString&) {}
