#include "src/main/MainFrame.h"

#include <exception>
#include <string>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/cursor.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/xrc/xmlres.h>

#include "audio/StrokeCache.h"
#include "audio/ThumbFileCache.h"
#include "kivo/app/Services.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/ManagerSetup.h"
#include "kivo/protocolmanager/library/LibraryManagerAdapter.h"
#include "kivo/soundlibrary/LibraryTypes.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "project/ProjectManager.h"
#include "resources/Resources.h"
#include "src/framework/Limits.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/main/Accelerators.h"
#include "src/main/App.h"
#include "src/main/Services.h"
#include "src/main/settings/Settings.h"
#include "src/main/view/View.h"
#include "widgets/Placeholder.h"

wxDEFINE_EVENT(EVT_MAINFRAME_SYNCHRONISED, wxCommandEvent);

namespace {

Kivo::SoundLibrary::DummyStatusBarDispatcher& LibraryStatus()
{
    static Kivo::SoundLibrary::DummyStatusBarDispatcher dispatcher;
    return dispatcher;
}

}  // namespace

// The program's icon, in every size the resources hold.
static wxIconBundle LoadAppIcons()
{
    wxIconBundle icons;
    for (int size : {16, 32, 48, 64, 128}) {
        std::string name = "images/APPICON-";
        name += std::to_string(size);
        name += ".png";
        const Resources::SResource* resource = Resources::Find(name);
        if (!resource)
            continue;
        wxMemoryInputStream stream(resource->m_data, resource->m_size);
        wxImage image(stream, wxBITMAP_TYPE_PNG);
        if (!image.IsOk())
            continue;
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        icons.AddIcon(icon);
    }
    return icons;
}

CMainFrame::CMainFrame(wxWindow* parent)
{
    m_progress = Progress::CProgress::Create();
    ProvideService<Kivo::IProgress>(m_progress);
    CreateLimits();
    SetParent(parent);
    CreateControls();

    m_strokeCache = std::make_unique<NAudio::CStrokeCache>();
    ProvideService<NAudio::CStrokeCache>(m_strokeCache.get());
    m_thumbFileCache = std::make_unique<NAudio::CThumbFileCache>();
    ProvideService<NAudio::CThumbFileCache>(m_thumbFileCache.get());

    m_projectManager = std::make_unique<Project::CProjectManager>(m_view);
    m_connected = false;

    if (Kivo::SoundLibrary::CSoundLibrary* library = Kivo::SoundLibrary::CSoundLibrary::GetInstance())
        library->SetStatusBarDispatcher(&LibraryStatus());

    SetIcons(LoadAppIcons());
    SetupAccelerators();

    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
    Bind(wxEVT_MENU, &CMainFrame::OnExitCommand, this, wxXmlResource::GetXRCID("ID_MENUITEM_EXIT"));
}

CMainFrame::~CMainFrame()
{
    DeleteProtocolManager();
    m_projectManager.reset();
    if (Kivo::SoundLibrary::CSoundLibrary* library = Kivo::TService<Kivo::SoundLibrary::CSoundLibrary>::Get())
        library->SetStatusBarDispatcher(nullptr);
    if (Project::CZoneClipboard* clipboard = Project::CZoneClipboard::Get())
        clipboard->SetUI(nullptr);
    if (Project::CUndoManager* undo = Project::CUndoManager::Get())
        undo->SetUI(nullptr);
    if (m_view) {
        CView* view = m_view;
        m_view = nullptr;
        view->Destroy();
    }
    DeleteLimits();
    WithdrawService<NAudio::CStrokeCache>(m_strokeCache.get());
    m_strokeCache.reset();
    WithdrawService<NAudio::CThumbFileCache>(m_thumbFileCache.get());
    if (m_thumbFileCache)
        m_thumbFileCache->Clear();
    m_thumbFileCache.reset();
    delete m_menuBar;
    m_menuBar = nullptr;
    m_childAccelerators.clear();
    m_pendingDropPath.clear();
    // The progress object lives on; its panel goes with this window.
    if (m_progress) {
        m_progress->SetPanel(nullptr);
        WithdrawService<Kivo::IProgress>(m_progress);
    }
    if (CApp* app = CApp::Get(); app && app->GetMainFrame() == this)
        app->OnMainFrameDestroyed();
}

void CMainFrame::CreateControls()
{
    if (!Widgets::LoadLayoutRoot(this, GetParent(), "ID_FRAME")) {
        // The window still needs a native window for everything below.
        wxFrame::Create(GetParent(), wxID_ANY, "Vask Sample Editor");
    }
    m_view = Widgets::FindControl<CView>(this, "ID_VIEW_BASE", "CView");
    Progress::CProgress::AttachPanel(this);
    m_encodeButton = Widgets::FindControl<wxButton>(this, "ID_BUTTON_GLOBALPROGRESS_ENCODE", "wxButton");
    m_menuBar = GetMenuBar();
    if (m_menuBar) {
        const int manager = m_menuBar->FindMenu("Manager");
        if (manager != wxNOT_FOUND) {
            for (wxMenuItem* item : m_menuBar->GetMenu(manager)->GetMenuItems())
                if (!item->IsSeparator())
                    item->Enable(false);
        }
        SetMenuBar(nullptr);
    }
}

void CMainFrame::SetupAccelerators()
{
    const std::vector<wxAcceleratorEntry> frame = MainFrameKeys::FrameAccelerators();
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(frame.size()), frame.data()));
    // Applied to the child windows with the editor keys.
    m_childAccelerators = MainFrameKeys::ChildAccelerators();
}

void CMainFrame::FinishStartup()
{
    CApp* app = CApp::Get();
    if (app) {
        wxPoint pos;
        wxSize size;
        app->RestoreWindowGeometry(pos, size);
        Move(pos);
        SetSize(size);
    }
    RemoveMenuItem("Settings", "Advanced Mode");
    if (wxMenuBar* bar = GetMenuBar()) {
        const int manager = bar->FindMenu("Manager");
        if (manager != wxNOT_FOUND)
            delete bar->Remove(static_cast<size_t>(manager));
    }
    RemoveMenuItem("Settings", "Audio...");
    CheckMenuItem("Settings", "Advanced Mode", false);
    m_view->SetAdvancedMode(false);
    if (Project::CZoneClipboard* clipboard = Project::CZoneClipboard::Get())
        clipboard->SetUI(this);
    if (Project::CUndoManager* undo = Project::CUndoManager::Get())
        undo->SetUI(this);
    RemoveMenuItem("File", "DND OPEN");
    m_view->FinishStartup();

    const CSettings* settings = app ? app->GetSettings() : nullptr;
    try {
        m_protocolManager = Kivo::ProtocolManager::CreateApplicationManager(
            this, m_progress, settings ? settings->GetWorkingDir() : wxString());
        // The sound library reaches the instrument through the manager.
        Kivo::ProtocolManager::InstallLibraryManager(*m_protocolManager);
    } catch (const std::exception& e) {
        m_protocolManager.reset();
        wxLogDebug("The protocol manager could not be made: %s", e.what());
    }
    if (m_projectManager)
        m_projectManager->UpdateTitle();
    m_progress->SetText(wxString::Format("%s, at your service.", "Vask Sample Editor"));
}

void CMainFrame::DeleteProtocolManager()
{
    if (!m_protocolManager)
        return;
    // The library's worker may hold the manager's file cache: stop it before the manager goes.
    if (auto* library = Kivo::TService<Kivo::SoundLibrary::CSoundLibrary>::Get())
        library->StopWorker();
    Kivo::ProtocolManager::RemoveLibraryManager();
    m_protocolManager.reset();
}

void CMainFrame::SetCursorIdle(bool idle)
{
    wxSetCursor(idle ? wxNullCursor : *wxHOURGLASS_CURSOR);
    m_cursorIdle = idle;
    FocusCurrentTab();
}

void CMainFrame::FocusCurrentTab()
{
    if (m_view)
        m_view->FocusCurrentTab();
}

wxMenuItem* CMainFrame::FindMenuItem(const wxString& menu, const wxString& label) const
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return nullptr;
    const int index = bar->FindMenu(menu);
    if (index == wxNOT_FOUND)
        return nullptr;
    for (wxMenuItem* item : bar->GetMenu(static_cast<size_t>(index))->GetMenuItems())
        if (!item->IsSeparator() && item->GetItemLabel() == label)
            return item;
    return nullptr;
}

bool CMainFrame::CheckMenuItem(const wxString& menu, const wxString& label, bool check)
{
    wxMenuItem* item = FindMenuItem(menu, label);
    if (!item)
        return false;
    if (item->IsCheckable())
        item->Check(check);
    return true;
}

bool CMainFrame::EnableMenuItem(const wxString& menu, const wxString& label, bool enable)
{
    wxMenuItem* item = FindMenuItem(menu, label);
    if (!item)
        return false;
    item->Enable(enable);
    return true;
}

void CMainFrame::EnableMenu(const wxString& menu, bool enable)
{
    wxMenuBar* bar = GetMenuBar();
    const int index = bar ? bar->FindMenu(menu) : wxNOT_FOUND;
    if (index == wxNOT_FOUND)
        return;
    for (wxMenuItem* item : bar->GetMenu(static_cast<size_t>(index))->GetMenuItems())
        if (!item->IsSeparator())
            item->Enable(enable);
}

void CMainFrame::RemoveMenuItem(const wxString& menu, const wxString& label)
{
    wxMenuItem* item = FindMenuItem(menu, label);
    if (!item)
        return;
    delete item->GetMenu()->Remove(item);
}

void CMainFrame::UpdateManagerMenu(bool connected)
{
    EnableMenu("Manager", connected);
    if (!connected || !m_view)
        return;
    // The partition list's selection, deleted space and organize mode come with the manager page.
    m_view->GetPartitionCtrl();
}

int CMainFrame::CloseProject(int, int)
{
    // Nothing can change or open a project in this build yet, so nothing can be lost.
    return 0;
}

void CMainFrame::OnUndoStateChanged()
{
    const Project::CUndoManager* undo = Project::CUndoManager::Get();
    EnableMenuItem("Edit", "&Undo\tCTRL+Z", undo && undo->CanUndo());
    EnableMenuItem("Edit", "&Redo\tCTRL+Y", undo && undo->CanRedo());
}

void CMainFrame::OnClipboardChanged()
{
    const Project::CZoneClipboard* clipboard = Project::CZoneClipboard::Get();
    EnableMenuItem("Edit", "&Paste Zone/Sample Properties\tCTRL+V", clipboard && clipboard->HasZone());
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event)
{
    if (m_close.OnClose(*this, event.CanVeto()) == CCloseSequence::kVetoed)
        event.Veto();
}

void CMainFrame::OnExitCommand(wxCommandEvent&)
{
    // The same handler as a window close, with a close event that can be refused.
    Close(false);
}

void CMainFrame::ShowStatus(const wxString& text)
{
    if (m_progress)
        m_progress->SetText(text);
}

int CMainFrame::CloseCurrentProject() { return CloseProject(0, wxXmlResource::GetXRCID("ID_CLOSE_PROJECT")); }

void CMainFrame::SaveGeometry()
{
    if (CApp* app = CApp::Get())
        app->SaveWindowGeometry(GetPosition(), GetSize(), IsMaximized());
}

int32_t CMainFrame::CloseLink() { return m_protocolManager ? m_protocolManager->CloseLink() : 0; }

void CMainFrame::DestroyFrame()
{
    if (!IsBeingDeleted())
        Destroy();
}

void CMainFrame::SetConnected(bool connected)
{
    m_connected = connected;
    if (m_view)
        m_view->RefreshConnection();
    UpdateManagerMenu(connected);
}

void CMainFrame::OnContentChanged()
{
    if (m_view)
        m_view->OnManagerCreated(m_protocolManager.get(), m_progress);
}

void CMainFrame::OnSynchronised(int32_t result)
{
    wxString name;
    if (const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct())
        name = product->GetName();
    if (result == Kivo::ProtocolManager::kRunSucceeded) {
        m_progress->SetText(wxString::Format("%s connected.", name));
        m_progress->SetProgress(100);
    }
    SetConnected(true);
    if (m_view)
        m_view->OnConnected(result);
    wxCommandEvent event(EVT_MAINFRAME_SYNCHRONISED, GetId());
    event.SetEventObject(this);
    event.SetInt(result);
    event.SetString(result == Kivo::ProtocolManager::kRunSucceeded ? name : wxString());
    ProcessWindowEvent(event);
}

void CMainFrame::OnDisconnected()
{
    m_progress->SetText("Disconnected.");
    if (m_view)
        m_view->OnDisconnected();
    SetConnected(false);
    // A farewell that can no longer finish ends here.
    m_close.OnDisconnected(*this);
}

void CMainFrame::OnProtocolsNotSupported(const wxString& text) { ShowError(text, "Protocol Not Supported"); }

void CMainFrame::OnIdle(int32_t result)
{
    if (m_view)
        m_view->OnOnline(result);
    SetConnected(true);
}

void CMainFrame::OnBusy()
{
    if (m_view)
        m_view->OnOffline();
    SetConnected(false);
}

void CMainFrame::OnClosed() { m_close.OnLinkClosed(*this); }

void CMainFrame::OnStatusText(const wxString& text, int32_t field, int32_t)
{
    if (field == Kivo::ProtocolManager::kStatusConnection)
        m_progress->SetConnectedText(text);
    else
        m_progress->SetText(text);
}

void CMainFrame::OnInstrumentEvent(const wxEvent& event)
{
    if (m_view)
        m_view->OnInstrumentEvent(event);
}

void CMainFrame::ShowError(const wxString& message, const wxString& caption) { m_progress->ShowError(message, caption); }

void CMainFrame::OnPartitionCheck(int32_t, int32_t, const wxString&) {}
