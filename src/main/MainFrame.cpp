/*
 * Builds the main window and routes what reaches it: menu commands, keys, dropped files, the
 * protocol manager's notices and the window's close. The constructor makes the progress object,
 * controls, caches and command rows in an order its parts depend on; FinishStartup later adds the
 * protocol manager, which reports back to the frame. Many decisions are left to ShellLogic and the
 * close sequence, while the methods here gather their input and carry out the result. Commands,
 * keys and closing share m_generationRunning, m_recordingLock and m_view. A quit held back by a
 * running job is asked again from the idle handler.
 */
#include "src/main/MainFrame.h"

#include <exception>
#include <string>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/cursor.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/radiobut.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include "audio/StrokeCache.h"
#include "audio/ThumbFileCache.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/ManagerSetup.h"
#include "kivo/protocolmanager/library/LibraryManagerAdapter.h"
#include "kivo/soundlibrary/LibraryTypes.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "project/CurrentProject.h"
#include "project/ProjectManager.h"
#include "resources/Resources.h"
#include "src/framework/AppIdentity.h"
#include "src/framework/Limits.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/main/Accelerators.h"
#include "src/main/AboutDialog.h"
#include "src/main/App.h"
#include "src/main/RecentFiles.h"
#include "src/main/Services.h"
#include "src/main/settings/Settings.h"
#include "src/main/view/View.h"
#include "src/tab/SimpleCommands.h"
#include "widgets/Placeholder.h"
#include "widgets/SpinCtrlCustom.h"
#include "widgets/TextCtrl.h"

wxDEFINE_EVENT(EVT_MAINFRAME_SYNCHRONISED, wxCommandEvent);

namespace {

const char* const kQuitWaitingText = "Quitting when the running job has finished...";

// One dispatcher for the whole process, made on first use. The sound library is handed its
// address, so it has to outlive the frame; the destructor gives the library nullptr again.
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
        // A size that is missing here or does not decode below is left out, so the bundle can hold
        // fewer than five icons, or none.
        if (!resource)
            continue;
        // The stream reads the resource's bytes in place, without a copy; the image has decoded
        // them before the stream goes out of scope.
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

// The wxFrame base is default-constructed, so there is no native window until CreateControls has
// run. Steps that need the window or the view have to stay below that call.
CMainFrame::CMainFrame(wxWindow* parent)
{
    m_progress = Progress::CProgress::Create();
    // Published before the controls are made, so that code run while they are built can already
    // find the progress service.
    ProvideService<Kivo::IProgress>(m_progress);
    CreateLimits();
    // Only records the parent; CreateControls reads it back with GetParent when it makes the
    // native window.
    SetParent(parent);
    CreateControls();

    m_strokeCache = std::make_unique<NAudio::CStrokeCache>();
    // A budget of zero or less keeps the cache's own default. The shift turns megabytes into
    // bytes, 256 into 268435456, and the cast comes first because 2048 shifted by 20 no longer
    // fits a signed 32-bit int.
    if (CApp* app = CApp::Get(); app && app->GetSettings() && app->GetSettings()->GetStrokeCacheMB() > 0)
        m_strokeCache->SetMemoryBudget(uint64_t(app->GetSettings()->GetStrokeCacheMB()) << 20);
    ProvideService<NAudio::CStrokeCache>(m_strokeCache.get());
    m_thumbFileCache = std::make_unique<NAudio::CThumbFileCache>();
    ProvideService<NAudio::CThumbFileCache>(m_thumbFileCache.get());

    // Needs the view that CreateControls looked up, so it cannot be made earlier.
    m_projectManager = std::make_unique<Project::CProjectManager>(m_view);
    m_connected = false;
    {
        CApp* app = CApp::Get();
        CreateFileHistory(app ? app->GetSettings() : nullptr);
    }

    if (Kivo::SoundLibrary::CSoundLibrary* library = Kivo::SoundLibrary::CSoundLibrary::GetInstance())
        library->SetStatusBarDispatcher(&LibraryStatus());

    SetIcons(LoadAppIcons());
    ShellLogic::RegisterFrameCommands(m_commands, *this);
    if (m_view)
        m_view->RegisterCommands(m_commands);
    // The frame's and the view's rows must all be in m_commands by now: the accelerators here and
    // the bindings below are each made from the table once.
    SetupAccelerators();

    BindCommands();
}

// The order matters. The protocol manager goes first because it was given this frame and the
// progress object, then the project manager, which was given the view. The clipboard and the undo
// manager drop their pointer to this frame before the view is destroyed, and the caches go after
// the view.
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
        // The member is cleared before Destroy, so that a call back into the frame during the
        // view's teardown meets the null checks instead of a half-destroyed view.
        CView* view = m_view;
        m_view = nullptr;
        view->Destroy();
    }
    DeleteLimits();
    // Each cache is withdrawn as a service before it is freed; the other way round, a lookup in
    // between would return a dangling pointer.
    WithdrawService<NAudio::CStrokeCache>(m_strokeCache.get());
    m_strokeCache.reset();
    WithdrawService<NAudio::CThumbFileCache>(m_thumbFileCache.get());
    if (m_thumbFileCache)
        m_thumbFileCache->Clear();
    m_thumbFileCache.reset();
    // CreateControls detached the bar from the window, so wxWidgets no longer deletes it with the
    // frame. Deleting null is harmless when the layout had no bar.
    delete m_menuBar;
    m_menuBar = nullptr;
    m_childAccelerators.clear();
    m_pendingDropPath.clear();
    DestroyFileHistory();
    // The progress object lives on; its panel goes with this window.
    if (m_progress) {
        m_progress->SetPanel(nullptr);
        WithdrawService<Kivo::IProgress>(m_progress);
    }
    // Only the frame that the application still holds as its main one reports its end.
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
        // The items start greyed because no instrument is connected yet; UpdateManagerMenu sets
        // their state later on an attached bar.
        if (manager != wxNOT_FOUND) {
            for (wxMenuItem* item : m_menuBar->GetMenu(manager)->GetMenuItems())
                if (!item->IsSeparator())
                    item->Enable(false);
        }
        // The bar is detached but kept in m_menuBar. From here GetMenuBar returns null unless a
        // bar is attached again, and the menu helpers below then do nothing.
        SetMenuBar(nullptr);
    }
}

void CMainFrame::SetupAccelerators()
{
    const std::vector<wxAcceleratorEntry> frame = MainFrameKeys::FrameAccelerators(m_commands);
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(frame.size()), frame.data()));
    // Applied to the child windows with the editor keys, once: windows made later get
    // neither the table nor the key handlers.
    m_childAccelerators = MainFrameKeys::ChildAccelerators(m_commands);
    const wxAcceleratorTable child(static_cast<int>(m_childAccelerators.size()), m_childAccelerators.data());
    SetChildAccelerators(this, child);
}

// Walks the window tree depth first, starting with the frame itself. A text field is recorded for
// IsFocusFree and the walk stops there, so typing in it does not pass through the frame's key
// handlers. Other windows get the handlers, and the four button kinds also get the accelerator
// table.
void CMainFrame::SetChildAccelerators(wxWindow* window, const wxAcceleratorTable& table)
{
    if (!window)
        return;
    if (dynamic_cast<Widgets::CTextCtrl*>(window)) {
        m_textCtrls.push_back(window);
        return;
    }
    if (dynamic_cast<wxButton*>(window) || dynamic_cast<wxToggleButton*>(window) ||
        dynamic_cast<wxCheckBox*>(window) || dynamic_cast<wxRadioButton*>(window))
        window->SetAcceleratorTable(table);
    // Key events are not command events and do not travel up to the parent, so each window needs
    // its own binding to the frame's handlers.
    window->Bind(wxEVT_KEY_DOWN, &CMainFrame::OnKeyDown, this);
    window->Bind(wxEVT_KEY_UP, &CMainFrame::OnKeyUp, this);
    for (wxWindow* child : window->GetChildren())
        SetChildAccelerators(child, table);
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
        // Remove hands the menu back to the caller, who then has to delete it.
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
    // Runs after the advanced mode is set and before the protocol manager exists, so the view
    // cannot rely on a manager during its own start.
    m_view->FinishStartup();

    const CSettings* settings = app ? app->GetSettings() : nullptr;
    try {
        m_protocolManager = Kivo::ProtocolManager::CreateApplicationManager(
            this, m_progress, settings ? settings->GetWorkingDir() : wxString());
        // The sound library reaches the instrument through the manager.
        Kivo::ProtocolManager::InstallLibraryManager(*m_protocolManager);
    } catch (const std::exception& e) {
        // InstallLibraryManager can throw after the manager was made. The reset leaves null in
        // either case, and the program goes on without a link; CloseLink, AboutInput and
        // DeleteProtocolManager test for that.
        m_protocolManager.reset();
        wxLogDebug("The protocol manager could not be made: %s", e.what());
    }
    if (m_projectManager)
        m_projectManager->UpdateTitle();
    m_progress->SetText(wxString::Format("%s, at your service.", "Vask Sample Editor"));
    // A sound card that could not be opened is said here, once, instead of in a box.
    m_view->ReportAudioDevice();
}

void CMainFrame::DeleteProtocolManager()
{
    if (!m_protocolManager)
        return;
    // The library's worker may hold the manager's file cache: stop it before the manager goes.
    if (auto* library = Kivo::TService<Kivo::SoundLibrary::CSoundLibrary>::Get())
        library->StopWorker();
    // Undoes InstallLibraryManager while the manager it was given still exists.
    Kivo::ProtocolManager::RemoveLibraryManager();
    m_protocolManager.reset();
}

void CMainFrame::SetCursorIdle(bool idle)
{
    wxSetCursor(idle ? wxNullCursor : *wxHOURGLASS_CURSOR);
    // The key handlers pass this flag to the router, so it also takes part in deciding what a key
    // does while the hourglass shows.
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
    // Only the menu's own items are compared, not those of submenus. FindMenu ignores mnemonics
    // but GetItemLabel keeps them, so the undo item is found by its label with the ampersand, tab
    // and CTRL+Z, and not by the bare word Undo.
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
    // True means that the item was found, even when it is not checkable and stays as it was.
    // wxWidgets asserts when a plain item is checked, hence the test.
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

// Works on the items and not on the menu's title, so the menu can still be opened while its items
// are greyed.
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
    // Remove only detaches the item and hands it back, so it is deleted here.
    delete item->GetMenu()->Remove(item);
}

// Sets all items alike first and then refines some of them. Connected with an empty selection, for
// example, everything goes on and Sound Upload and Delete go off again. Without a connection, a
// view or a partition control the first, common state stands.
void CMainFrame::UpdateManagerMenu(bool connected)
{
    EnableMenu("Manager", connected);
    Kivo::FileManager::View::CPartitionCtrl* partition = connected && m_view ? m_view->GetPartitionCtrl() : nullptr;
    if (!partition)
        return;
    std::vector<Kivo::Protocol::FileTransfer::SFileLocation> selection;
    partition->GetSelection(selection);
    EnableMenuItem("Manager", "Sound Upload...", !selection.empty());
    EnableMenuItem("Manager", "Delete", !selection.empty());
    EnableMenuItem("Manager", "Clean Deleted Space", partition->HasDeletedSpace());
    CheckMenuItem("Manager", "Organize", partition->IsOrganizeMode());
}

// The frame passes itself as the ICloseProjectHost, so the close logic reaches the project manager
// and the view through the overrides below.
int CMainFrame::CloseProject(int mode, int commandId) { return ShellLogic::CloseProject(*this, mode, commandId); }

wxString CMainFrame::ProjectFileDir() const
{
    const CApp* app = CApp::Get();
    const CSettings* settings = app ? app->GetSettings() : nullptr;
    return settings ? settings->GetProjectFileDir() : wxString();
}

// OnCloseWindow and the idle handler use this same test, so a quit that had to wait is tried again
// only when both the generation and the progress object's yield scope have ended.
bool CMainFrame::IsProjectCommandRefused() const
{
    return m_generationRunning || (m_progress && m_progress->IsYieldScopeActive());
}

// -1 stands for no waiting close, also when there is no view to keep the id; OnCloseWindow
// compares against it.
int CMainFrame::GetPendingClose() const { return m_view ? m_view->GetPendingClose() : -1; }

void CMainFrame::SetPendingClose(int commandId)
{
    if (m_view)
        m_view->SetPendingClose(commandId);
}

// Without a project manager there is nothing to replace, and 0, the success code, lets the close
// go on.
int CMainFrame::NewProject(int mode) { return m_projectManager ? m_projectManager->NewProject(mode) : 0; }

int CMainFrame::SaveIfChanged()
{
    return m_projectManager ? m_projectManager->SaveIfChanged(ProjectFileDir()) : Project::CProjectManager::kNothingSaved;
}

// A missing view counts as advanced mode, which makes TransferAfterSave leave out the automatic
// transfer.
bool CMainFrame::IsAdvancedMode() const { return !m_view || m_view->IsAdvancedMode(); }

void CMainFrame::NameInstrumentAfterFile()
{
    if (!m_projectManager)
        return;
    // The directory and the extension are dropped: a project saved as /sounds/Strings.vsmpproj
    // names the instrument Strings.
    const wxString name = wxFileName(m_projectManager->GetProjectName()).GetName();
    if (Project::CProject* project = Project::GetCurrentProject())
        project->SetInstrumentParamValue(0, Project::CParamValue::Text(name));
}

bool CMainFrame::TransferInstrument(bool transfer) { return m_view && m_view->TransferInstrument(transfer); }

void CMainFrame::ResumeDeferredWindowClose()
{
    // Close(false) sends a new close event that may be vetoed, so the retry passes through all the
    // checks of OnCloseWindow again.
    if (m_close.TakeCloseDeferred())
        Close(false);
}

void CMainFrame::BeginOpen()
{
    m_progress->SetText("Opening project...");
    m_progress->SetProgress(0);
}

void CMainFrame::ReportOpenResult(int code)
{
    // Only a successful open enters the recent list, under the name the project manager now holds
    // and not the path that was asked for.
    if (code == 0 && m_projectManager) {
        if (CRecentFiles* recent = GetRecentFiles())
            recent->AddFile(m_projectManager->GetProjectName());
    }
    m_progress->SetText(ShellLogic::OpenResultText(code));
    m_progress->SetProgress(100);
}

bool CMainFrame::OpenProjectFile(const wxString& path)
{
    BeginOpen();
    const int result = m_projectManager ? m_projectManager->OpenProject(path) : Project::CProjectManager::kFailed;
    ReportOpenResult(result);
    return result == 0;
}

// A sample file is not opened itself: a project that matches it is looked for and offered to the
// user. Any other file is taken as a project. The result is false when nothing was found, the user
// declined, or the close or the open did not succeed.
bool CMainFrame::OpenDroppedFile(const wxString& path)
{
    // Repaints what is due at once, before a prompt or the load holds up the event loop.
    Update();
    wxString open = path;
    if (ShellLogic::IsSampleFileExtension(wxFileName(path).GetExt())) {
        wxArrayString filters;
        Project::CProjectManager::AddOpenFilters(filters);
        // The fixed extensions stand in when AddOpenFilters supplies fewer than two.
        const wxString first = filters.size() > 0 ? filters[0] : wxString("vsmpproj");
        const wxString second = filters.size() > 1 ? filters[1] : wxString("vriproj");
        const auto candidate = ShellLogic::FindMatchingProject(
            path, first, second, [](const wxString& p) { return wxFileName::FileExists(p); });
        Kivo::IUserPrompt& prompt = Kivo::GetUserPrompt();
        if (!candidate) {
            prompt.MessageBox(ShellLogic::CannotOpenSampleText(first, second), "Cannot Open File", wxOK);
            return false;
        }
        if (prompt.MessageBox(ShellLogic::MatchingProjectQuestion(*candidate), "Open Matching Project File",
                              wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION) != wxYES)
            return false;
        open = *candidate;
    }
    // The current project is closed only after the questions above, so answering No leaves it open
    // and untouched.
    const int closed = CloseProject(0, wxXmlResource::GetXRCID("ID_MENUITEM_DND_OPEN"));
    if (closed != 0) {
        // Only a deferred close keeps the path, for the command whose id was just passed. It is
        // the resolved project and not the dropped sample, so the question need not be asked
        // twice.
        if (closed == ShellLogic::CloseCode::kDeferred)
            m_pendingDropPath = open;
        return false;
    }
    m_pendingDropPath.clear();
    return OpenProjectFile(open);
}

void CMainFrame::OnRecentFile(int id)
{
    // The close comes before the list is read, because it may ask, refuse or be deferred; any code
    // but 0 ends the command.
    if (m_recordingLock || CloseProject(0, id) != 0)
        return;
    CRecentFiles* recent = GetRecentFiles();
    if (!recent || id < recent->GetBaseId())
        return;
    // With a base id of 5051, the command 5053 gives index 2. An index past the end of the list is
    // ignored.
    const size_t index = static_cast<size_t>(id - recent->GetBaseId());
    if (index >= recent->GetCount())
        return;
    // Kept as a separate string, since the list can change during the open and the path is needed
    // again afterwards.
    const wxString path = recent->GetFile(index);
    BeginOpen();
    const int result = m_projectManager ? m_projectManager->OpenProject(path) : Project::CProjectManager::kFailed;
    ReportOpenResult(result);
    // These three codes take the entry off the list; any other failure leaves it there for another
    // try.
    if (result == 1 || result == 3 || result == 4) {
        // Found by path: the failed open may have moved entries.
        for (size_t i = 0; i < recent->GetCount(); ++i) {
            if (recent->GetFile(i) == path) {
                recent->RemoveFile(i);
                break;
            }
        }
    }
}

// Runs the save between two progress steps. The transfer comes last, so the save's result has been
// shown before the transfer starts and may write a text of its own.
void CMainFrame::RunSaveSequence(const wxString& text, int startProgress, const std::function<int()>& save)
{
    m_progress->SetText(text);
    m_progress->SetProgress(startProgress);
    const int result = save();
    m_progress->SetProgress(100);
    m_progress->SetText(ShellLogic::SaveResultText(result));
    TransferAfterSave(result);
}

void CMainFrame::TransferAfterSave(int result)
{
    if (IsAdvancedMode() || result != 0)
        return;
    // The name has to be set first, so that the transfer works on the renamed instrument.
    NameInstrumentAfterFile();
    TransferInstrument(false);
}

ShellLogic::SAboutInput CMainFrame::AboutInput() const
{
    const Kivo::CAppIdentity& identity = GetAppIdentity();
    ShellLogic::SAboutInput input;
    input.m_appName = identity.GetAppName();
    input.m_version = static_cast<int>(identity.GetVersion());
    input.m_build = identity.GetBuild();
    input.m_tag = identity.GetTagNumber();
    // The date on which this source file was compiled; a build that recompiles only other files
    // does not change it.
    input.m_buildDate = __DATE__;
    // The product texts are filled in only when there is a manager. Each file type adds one entry,
    // even an empty one, so positions match those of AboutFileTypes.
    if (m_protocolManager) {
        std::vector<wxString> lists;
        for (const wxString& type : ShellLogic::AboutFileTypes()) {
            wxString text;
            m_protocolManager->GetSupportedProductsText(text, 0, {}, type);
            lists.push_back(text);
        }
        input.m_products = lists;
    }
    return input;
}

wxString CMainFrame::MakeAboutText() const { return ShellLogic::MakeAboutText(AboutInput()); }

ShellLogic::SAboutTable CMainFrame::MakeAboutTable() const { return ShellLogic::MakeAboutTable(AboutInput()); }

void CMainFrame::OnMenuOpen(wxMenuEvent& event)
{
    event.Skip();
    wxMenu* menu = event.GetMenu();
    if (!menu)
        return;
    // The menu may carry its own title or be known only by its label in the bar, so both are
    // tried. GetMenuLabelText drops the mnemonic, which lets &File match as File.
    bool isFile = menu->GetTitle() == "File";
    if (!isFile) {
        if (wxMenuBar* bar = GetMenuBar()) {
            for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                if (bar->GetMenu(i) == menu)
                    isFile = bar->GetMenuLabelText(i) == "File";
        }
    }
    if (!isFile)
        return;
    const int id = wxXmlResource::GetXRCID("ID_MENUITEM_CONSOLIDATE_PROJECT");
    if (wxMenuItem* item = menu->FindItem(id)) {
        // Worked out each time the menu opens, so saving or consolidating does not have to update
        // the item. It needs a file name chosen by the user and a project that is not yet
        // consolidated.
        item->Enable(m_projectManager && m_projectManager->HasUserFileName() &&
                     !m_projectManager->IsConsolidated());
    }
}

// Looks at the focused window and not at an event's target. With no focus at all the result rests
// on the spin control test alone. A text field made after SetupAccelerators is not in m_textCtrls
// and is not recognised by the list search.
bool CMainFrame::IsFocusFree() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    return std::find(m_textCtrls.begin(), m_textCtrls.end(), focus) == m_textCtrls.end() &&
           !Widgets::CSpinCtrlCustom::IsTypingIn(focus);
}

// Carries out what a ShellLogic router decided. The event is null when the route comes from
// OnArrowCommand, which then skips its own command event.
void CMainFrame::RunKeyRoute(const ShellLogic::SKeyRoute& route, wxKeyEvent* event)
{
    using ShellLogic::EKeyAction;
    // Reported ahead of the action, so the view knows the present modifiers when the action runs.
    if (route.m_reportModifiers && m_view && event)
        m_view->ModifierKeysChanged(event->ShiftDown(), event->ControlDown(), event->AltDown());
    if (m_view) {
        switch (route.m_action) {
        case EKeyAction::kNone:
            break;
        case EKeyAction::kEscape:
            m_view->Escape();
            break;
        case EKeyAction::kPlayToggle:
            m_view->PlayToggle();
            break;
        case EKeyAction::kRemove:
            m_view->RemoveSample();
            break;
        case EKeyAction::kCopyZone:
            m_view->CopyZone();
            break;
        case EKeyAction::kPasteZone:
            m_view->PasteZone();
            break;
        case EKeyAction::kFocusLeft:
            m_view->FocusLeft(route.m_focusCtrl, route.m_focusShift);
            break;
        case EKeyAction::kFocusUp:
            m_view->FocusUp(route.m_focusCtrl, route.m_focusShift);
            break;
        case EKeyAction::kFocusRight:
            m_view->FocusRight(route.m_focusCtrl, route.m_focusShift);
            break;
        case EKeyAction::kFocusDown:
            m_view->FocusDown(route.m_focusCtrl, route.m_focusShift);
            break;
        }
    }
    // Done after the action, so the editor page ends up with the focus whatever the action did to
    // it.
    if (route.m_refocus)
        FocusCurrentTab();
    if (event && route.m_skip)
        event->Skip();
}

// Gathers the state the decision depends on, so the router needs no access to windows. The focus
// and the event's target are judged separately, because they need not be the same window.
void CMainFrame::OnKeyDown(wxKeyEvent& event)
{
    ShellLogic::SKeyState key;
    key.m_code = event.GetKeyCode();
    key.m_ctrl = event.ControlDown();
    key.m_shift = event.ShiftDown();
    key.m_alt = event.AltDown();
    key.m_cursorIdle = m_cursorIdle;
    key.m_generating = m_generationRunning;
    key.m_recordingLock = m_recordingLock;
    key.m_hasView = m_view != nullptr;
    key.m_focusFree = IsFocusFree();
    key.m_targetIsTextCtrl = dynamic_cast<Widgets::CTextCtrl*>(event.GetEventObject()) != nullptr ||
                             Widgets::CSpinCtrlCustom::IsTypingIn(event.GetEventObject());
    // The callback leaves it to the router whether and when the editor page is offered the key.
    // Only a result of 1 counts as true; without a view it is false.
    const auto route = ShellLogic::RouteKeyDown(key, [&] { return m_view && m_view->OnEditorKey(key.m_code, true) == 1; });
    RunKeyRoute(route, &event);
}

// Fills in just the code, the cursor state and the view flag. The other fields keep the defaults
// of SKeyState, so a key-up rule that depends on one of them needs it set here first.
void CMainFrame::OnKeyUp(wxKeyEvent& event)
{
    ShellLogic::SKeyState key;
    key.m_code = event.GetKeyCode();
    key.m_cursorIdle = m_cursorIdle;
    key.m_hasView = m_view != nullptr;
    const auto route = ShellLogic::RouteKeyUp(key, [&] {
        if (m_view)
            m_view->OnEditorKey(key.m_code, false);
    });
    RunKeyRoute(route, &event);
}

void CMainFrame::OnArrowCommand(wxCommandEvent& event)
{
    const auto route = ShellLogic::RouteArrowCommand(event.GetId(), m_cursorIdle, IsFocusFree(), m_generationRunning);
    RunKeyRoute(route, nullptr);
    // A command event that is not skipped ends here and reaches no further handler.
    if (route.m_skip)
        event.Skip();
}

void CMainFrame::BindCommand(const ShellLogic::SCommandRow& row)
{
    const bool locked = row.m_locked;
    const bool focus = row.m_focus;
    // The lambda holds copies of the row's flags and handler, so it does not depend on the row.
    // The recording lock, in contrast, is read at each call.
    Bind(
        row.m_event == ShellLogic::ECommandEvent::kButton ? wxEVT_BUTTON : wxEVT_MENU,
        [this, locked, focus, handler = row.m_handler](wxCommandEvent& event) {
            // The event is not skipped, so a locked command is swallowed while the recording lock
            // is set.
            if (locked && m_recordingLock)
                return;
            handler({event.GetId(), event.IsChecked()});
            if (focus)
                FocusCurrentTab();
        },
        MainFrameKeys::CommandId(row.m_name));
}

void CMainFrame::BindCommands()
{
    for (const ShellLogic::SCommandRow& row : m_commands.Rows())
        BindCommand(row);
    Bind(Kivo::FileManager::View::EVT_PARTITION_CHANGED, [this](wxCommandEvent&) { UpdateManagerMenu(true); });
    Bind(wxEVT_MENU, &CMainFrame::OnArrowCommand, this, ShellLogic::kArrowCommandFirst,
         ShellLogic::kArrowCommandLast);
    // The last id of the range is inclusive, hence the minus one: a list of four would use 5051 to
    // 5054.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { OnRecentFile(event.GetId()); }, wxID_FILE1,
        wxID_FILE1 + CRecentFiles::kMaxFiles - 1);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if (m_quitWaiting && !IsProjectCommandRefused()) {
            // Cleared before Close, which leads back into OnCloseWindow. That sets the flag again
            // if another job has started meanwhile; otherwise the quit is asked just once.
            m_quitWaiting = false;
            Close(false);
        }
    });
    Bind(wxEVT_SIZE, [](wxSizeEvent& event) { event.Skip(); });
    Bind(wxEVT_MENU_OPEN, &CMainFrame::OnMenuOpen, this);
    // In this event and the next one the id carries the operation and is not a control's id;
    // unknown values are ignored.
    Bind(wxEVT_MONITOR_COMMAND, [this](wxCommandEvent& event) {
        if (!m_view)
            return;
        switch (event.GetId()) {
        case 0:
            m_view->SetMonitoring(true);
            break;
        case 1:
            m_view->SetMonitoring(false);
            break;
        case 2:
            m_view->UpdateRecordThreshold();
            break;
        default:
            break;
        }
    });
    Bind(wxEVT_RECORD_COMMAND, [this](wxCommandEvent& event) {
        if (!m_view)
            return;
        switch (event.GetId()) {
        case 0:
            m_view->StartRecording(-1);
            break;
        case 1:
            m_view->RecordNow();
            break;
        case 2:
            // The user's stop keeps a running recording; an armed one is dropped.
            m_view->StopRecording(true);
            break;
        default:
            break;
        }
    });
}

void CMainFrame::OnUndoStateChanged()
{
    const Project::CUndoManager* undo = Project::CUndoManager::Get();
    // The label has to equal the layout's text to the letter. An item with another label is not
    // found, and the false result is not looked at here.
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
    // The running job refuses the project's close; the quit waits for its end instead of
    // being dropped (the idle handler asks again). A close already waiting for the job (New,
    // Open) keeps its turn: the quit is refused with the close sequence's own message.
    if (event.CanVeto() && IsProjectCommandRefused() && GetPendingClose() == -1) {
        m_quitWaiting = true;
        ShowStatus(kQuitWaitingText);
        event.Veto();
        return;
    }
    // Also reached by a close that cannot be vetoed and by one that finds another close pending.
    // Dropping the flag keeps the idle handler from asking for the quit once more.
    m_quitWaiting = false;
    const CCloseSequence::EOutcome outcome = m_close.OnClose(*this, event.CanVeto());
    if (outcome == CCloseSequence::kVetoed) {
        // When waiting, the event is neither vetoed nor skipped, so the frame stays until the link
        // closes, the connection drops or the timer fires. The default handler does not run, and
        // DestroyFrame has to remove the window.
        event.Veto();
    } else if (outcome == CCloseSequence::kWaiting) {
        // The timer is made once and started afresh by a later close that has to wait.
        if (!m_farewellTimer)
            m_farewellTimer = Kivo::GetClock().CreateTimer([this] { m_close.OnFarewellTimeout(*this); });
        m_farewellTimer->StartOnce(CCloseSequence::kFarewellLimitMs);
    }
}

void CMainFrame::SaveRecentList()
{
    CApp* app = CApp::Get();
    CRecentFiles* recent = GetRecentFiles();
    if (app && app->GetSettings() && recent)
        recent->Save(*app->GetSettings());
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

// 0 is also the answer when there is no manager and so no link to close.
int32_t CMainFrame::CloseLink(bool canVeto)
{
    return m_protocolManager ? m_protocolManager->CloseLink(canVeto) : 0;
}

void CMainFrame::DestroyFrame()
{
    // The link's end, a disconnect and the timeout can each finish the close sequence, so a second
    // call must do nothing. Destroy only queues a top-level window for deletion, and the frame
    // stays valid while the present handler returns.
    if (!IsBeingDeleted())
        Destroy();
}

void CMainFrame::SetConnected(bool connected)
{
    // Set before the view refreshes, so that a view asking IsConnected gets the new state.
    m_connected = connected;
    if (m_view)
        m_view->RefreshConnection();
    UpdateManagerMenu(connected);
}

void CMainFrame::OnContentChanged()
{
    // A notice sent while CreateApplicationManager is still running passes null, because
    // m_protocolManager is assigned only when that call returns.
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
    // Not tied to the result: a synchronisation that failed still counts as connected, but only a
    // success writes the text and the 100 percent above.
    SetConnected(true);
    if (m_view)
        m_view->OnConnected(result);
    // Sent last, when the flag, the menu and the view are up to date. The handlers have run by the
    // time ProcessWindowEvent returns. After a failure the string is empty and the int tells why.
    wxCommandEvent event(EVT_MAINFRAME_SYNCHRONISED, GetId());
    event.SetEventObject(this);
    event.SetInt(result);
    event.SetString(result == Kivo::ProtocolManager::kRunSucceeded ? name : wxString());
    ProcessWindowEvent(event);
}

void CMainFrame::OnDisconnected()
{
    m_progress->SetText("Disconnected.");
    // The view hears of this while m_connected still has its old value; SetConnected then clears
    // it and refreshes the view.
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

// A busy link counts as not connected, so the Manager items go off until OnIdle or OnSynchronised
// sets the state again.
void CMainFrame::OnBusy()
{
    if (m_view)
        m_view->OnOffline();
    SetConnected(false);
}

// Lets a close that was waiting for the link go on; the farewell timer covers the case where this
// notice does not come.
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

// The frame takes no action on this notice.
void CMainFrame::OnPartitionCheck(int32_t, int32_t, const wxString&) {}
