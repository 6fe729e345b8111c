/*
 * Connects the editor pages, the audio handler and the keyboard engine to the current project.
 * Project changes come in through OnSync, which serves undo, the stroke cache, the keyboard engine
 * and the player before it reaches the active pages. Commands and instrument connection callbacks
 * are mostly forwarded to one page looked up through the notebook, and are dropped when that page
 * is absent. Create has to build the notebook before any of this reaches a page, and FinishStartup
 * later moves the one-page editor out of the notebook into the view itself. From then on
 * m_advanced, not the notebook's current page, tells OnSync which page feeds the player.
 */
#include "src/main/view/View.h"
#include "src/main/view/FileDropTarget.h"

#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "audio/AudioHandler.h"
#include "audio/MonitorEvents.h"
#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "keyboard/Engine.h"
#include "kivo/product/ProductBase.h"
#include "kivo/protocol/midix/MIDIX.h"
#include "kivo/product/ProductFactory.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/StrokeWarnings.h"
#include "project/SyncScope.h"
#include "project/UndoManager.h"
#include "project/ZoneClipboard.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/main/App.h"
#include "src/main/logic/PageSync.h"
#include "src/main/logic/PlayChoice.h"
#include "src/main/logic/ProjectCommands.h"
#include "src/main/settings/Settings.h"
#include "src/main/view/NoteBook.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/app/ui/ShowModalFrozen.h"
#include "src/panel/dialogs/PnlConfigDialog.h"
#include "src/panel/dialogs/PnlMultiSample.h"
#include "src/tab/Tabs.h"
#include "src/tab/simple/TabSimple.h"
#include "widgets/Placeholder.h"

wxIMPLEMENT_DYNAMIC_CLASS(CView, Widgets::CPnlCustomBase);

namespace {

// The text that carries no message with an application state.
const char* const kNoMessage = "__no_msg__";
// What Play says when no sound card (or other audio device) is open.
const char* const kNoAudioDevice = "No audio device is open. Choose one in the settings (Ctrl+,).";

// Null when there is no CApp; the constructor then supplies a config of its own.
wxConfigBase* ProgramConfig()
{
    CApp* app = CApp::Get();
    return app ? app->GetConfig() : nullptr;
}

void FocusCurrentTabOfApp()
{
    if (CApp* app = CApp::Get())
        app->FocusCurrentTab();
}

// "MediaFilesDir" of the application's settings, for the import page's choosers.
class CAppMediaFolder : public ImportRun::IMediaFolder {
public:
    // Gives an empty string when the application or its settings are absent, so the import page
    // needs no check of its own.
    wxString GetMediaFilesDir() const override
    {
        const CApp* app = CApp::Get();
        const CSettings* settings = app ? app->GetSettings() : nullptr;
        return settings ? settings->GetMediaFilesDir() : wxString();
    }
    // Without settings the folder is simply not stored.
    void SetMediaFilesDir(const wxString& folder) override
    {
        const CApp* app = CApp::Get();
        if (CSettings* settings = app ? app->GetSettings() : nullptr)
            settings->SetMediaFilesDir(folder);
    }
};

// The "Manual Import" dialog over the application's top window.
bool RunManualImportDialog(ImportRun::SManualChoice& choice)
{
    // The choice is written only after the dialog returned wxID_OK; a cancelled dialog or absent
    // settings return false and leave it as it was.
    CApp* app = CApp::Get();
    CSettings* settings = app ? app->GetSettings() : nullptr;
    if (!settings)
        return false;
    CPnlMultiSample dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, *settings);
    if (Kivo::ShowModalFrozen(dialog) != wxID_OK)
        return false;
    dialog.GetFiles(choice.m_files);
    choice.m_startKey = dialog.GetStartKey();
    choice.m_interval = dialog.GetInterval();
    choice.m_singleFileAnalysis = dialog.IsMultiSampleFile();
    return true;
}

}  // namespace

// The progress object is fetched once here and may be null, so each use of m_progress tests it
// first.
CView::CView() : m_progress(Progress::CProgress::Get())
{
    wxConfigBase* config = ProgramConfig();
    if (!config) {
        // A view outside the program (tests, tools) keeps its stream spec in memory.
        m_ownConfig = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString(), wxString(),
                                                     wxCONFIG_USE_RELATIVE_PATH);
        config = m_ownConfig.get();
    }
    // Created here and released only in the destructor, which is why the methods use m_audio
    // without a null check, unlike m_notebook.
    m_audio = std::make_unique<NAudio::CAudioHandler>(this, this, *config);
    Kbd::CEngine::Create(this);
}

CView::~CView()
{
    // The handler was given pointers to this view, so it goes first, while the view's other
    // members still exist.
    m_audio.reset();
    // Only an engine that belongs to this view is destroyed; one created for another view stays
    // alive.
    if (Kbd::CEngine* engine = Kbd::CEngine::Get(); engine && engine->GetView() == this)
        Kbd::CEngine::Destroy();
    m_recordTimer.reset();
}

bool CView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // If the layout cannot be loaded, a plain panel takes its place, so the controls and commands
    // below are set up on a real window either way.
    if (!Widgets::LoadLayoutRoot(this, parent, "ID_VIEW"))
        wxPanel::Create(parent, id, pos, size, style, wxS("panel"));
    CreateControls();
    BindViewCommands();
    return true;
}

void CView::CreateControls()
{
    m_notebook = Widgets::FindControl<CNoteBook>(this, "ID_NOTEBOOK", "CNoteBook");
    if (!m_notebook)
        return;
    if (!m_notebook->GetHandle()) {
        // A placeholder notebook gets a hidden native window, so that every call on it is safe.
        RemoveChild(m_notebook);
        // Create enters the window in its parent's child list itself, so the old entry had to be
        // removed first or the notebook would be listed twice.
        m_notebook->Create(this, wxID_ANY);
        m_notebook->Hide();
    }
    m_notebook->Init(this, m_pageContext);
    // The function asks the settings at each call, so a media folder changed later is picked up
    // without setting the source again.
    if (CTabEncode* encode = m_notebook->GetEncodeTab())
        encode->SetMediaFolderSource([] {
            const CApp* app = CApp::Get();
            const CSettings* settings = app ? app->GetSettings() : nullptr;
            return settings ? settings->GetMediaFilesDir() : wxString();
        });
    if (CTabImport* import = m_notebook->GetImportTab()) {
        // Static because the page receives only its address: the object has to outlive every page.
        // It holds no state, so one instance can serve them all.
        static CAppMediaFolder mediaFolder;
        import->SetMediaFolder(&mediaFolder);
        import->SetManualDialog(RunManualImportDialog);
    }
}

const std::vector<CTabBase*>& CView::GetTabs() const
{
    // The method returns a reference, so the case without a notebook needs an empty list that
    // outlives the call.
    static const std::vector<CTabBase*> none;
    return m_notebook ? m_notebook->GetTabs() : none;
}

CTabBase* CView::GetTab(int tabId) const { return m_notebook ? m_notebook->GetTab(tabId) : nullptr; }

// Without a notebook the result is -1, the same value CNoteBook starts with, so callers need only
// one "no page" case.
int CView::GetCurrentTabId() const { return m_notebook ? m_notebook->GetCurrentTabId() : -1; }

// ---- Change notification ----

void CView::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    if (Project::CUndoManager* undo = Project::CUndoManager::Get())
        undo->OnProjectSync(project, info);
    if (NAudio::CStrokeCache* cache = NAudio::GetStrokeCache())
        NAudio::OnProjectChange(*cache, project, info);
    NAudio::OnThumbFileChange(info);
    if (Kbd::CEngine* engine = Kbd::CEngine::Get())
        engine->OnProjectChanged(project, info);

    NAudio::IRealTimeNotify* notify = nullptr;
    // Outside the advanced mode the one-page editor is the page shown, whichever page the
    // hidden notebook has current.
    const int current = m_advanced ? GetCurrentTabId() : kTabSimple;
    // Only these five pages can supply a notifier; for others it stays null. With m_advanced false
    // the id is kTabSimple even if the notebook is on kTabSynth, so the one-page editor is asked;
    // with m_advanced true and kTabSynth current, the player gets null.
    if (current == kTabImport || current == kTabLoop || current == kTabStart || current == kTabStart2nd ||
        current == kTabSimple) {
        if (CTabBase* page = GetTab(current))
            notify = page->GetRealTimeNotify();
    }
    // Runs for every sync, also without a notifier, since the player has to follow project changes
    // whichever page is shown.
    m_audio->UpdatePlayer(project, info, notify);
    if (Project::CStrokeWarnings* warnings = Project::CStrokeWarnings::Get())
        warnings->OnProjectSync(project, info);

    // The menu item is touched only when the sync carries a tab change, and the tab is read from
    // the project rather than from the notebook.
    if (info.IsSystemChanged(Project::kSystemTabFocus)) {
        const int tab = project.GetSystemParam(Project::kSystemTabFocus).AsInt();
        if (CApp* app = CApp::Get())
            app->EnableMenuItem("Edit", "&Select All\tCTRL+A", tab == kTabImport || tab == kTabSynth);
    }

    // The pages get the sync info prepared by MakePageSync, while the undo manager, the cache and
    // the player above work from the original one.
    const Project::CSyncInfo pages = ViewLogic::MakePageSync(project, info);
    for (CTabBase* page : GetTabs()) {
        // An inactive page is skipped and gets no later repeat from here, so a page must not rely
        // on having seen every change.
        if (page->IsActive())
            page->OnSync(project, pages);
    }
}

void CView::OnProjectOpen(Project::CProject& project)
{
    for (CTabBase* page : GetTabs())
        page->OnProjectOpen(project);
    m_audio->OnProjectOpen();
    if (m_progress)
        m_progress->SetAppState(1, kNoMessage, -1);
    if (Project::CUndoManager* undo = Project::CUndoManager::Get()) {
        undo->Clear();
        // The history is cleared for every project opened; Reset follows only when the project has
        // no valid focus.
        if (!project.IsFocusValid())
            undo->Reset();
    }
    FocusCurrentTabOfApp();
}

void CView::OnProjectClose(Project::CProject& project)
{
    ShellLogic::ForgetEncodedSize(project);
    for (CTabBase* page : GetTabs())
        page->OnProjectClose(project);
    m_audio->OnProjectClose();
    if (m_progress)
        m_progress->SetAppState(6, kNoMessage, -1);
}

// ---- Playback ----

ViewLogic::SPlayRequest CView::GetPlayRequest(bool noLoop, int transpose) const
{
    // The page and player state is gathered into a plain struct and the decision is left to
    // MakePlayRequest. Fields of a page that is absent keep the defaults of SPlaySource.
    ViewLogic::SPlaySource source;
    source.m_tabId = GetCurrentTabId();
    source.m_playerMode = m_audio->GetPlayerMode();
    if (const CTabImport* import = m_notebook ? m_notebook->GetImportTab() : nullptr) {
        source.m_hasPlayableSelection = import->HasPlayableSelection();
        source.m_hasAudio = import->HasAudio();
        source.m_selectionStart = import->GetSelectionStart();
        source.m_selectionEnd = import->GetSelectionEnd();
    }
    if (const CTabStart2nd* start2nd = m_notebook ? m_notebook->GetStart2ndTab() : nullptr)
        source.m_secondStart = start2nd->GetPlayStartFrame();
    return ViewLogic::MakePlayRequest(source, noLoop, transpose);
}

void CView::Play(bool noLoop, int transpose)
{
    if (!m_audio->HasStream()) {
        // Without a device nothing would sound: the status line says why, once per request.
        if (m_progress)
            m_progress->SetText(kNoAudioDevice);
        return;
    }
    const ViewLogic::SPlayRequest request = GetPlayRequest(noLoop, transpose);
    // The values come from the request and not from the arguments, so what MakePlayRequest decided
    // about looping and transposition is what gets played.
    m_audio->Play(request.m_noLoop ? 1 : 0, request.m_start, request.m_length, request.m_transpose);
}

void CView::StopPlay()
{
    m_audio->Stop();
    // An empty text clears the status line, including a message left by an earlier Play.
    if (m_progress)
        m_progress->SetText(wxString());
    // Repaints the invalidated areas at once instead of waiting for the next paint event.
    Update();
}

void CView::PlayToggle()
{
    // The focus goes back to the current page before the choice is made, so this happens even if
    // the chosen branch then does nothing.
    FocusCurrentTabOfApp();
    CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr;
    // Three flags of the audio handler decide the action. The two recording cases need the
    // one-page editor and do nothing without it, while playing and stopping work without any page.
    switch (ViewLogic::ChoosePlayToggle(m_audio->IsRecordArmed(), m_audio->IsRecordRunning(), m_audio->IsPlaying())) {
    case ViewLogic::EPlayToggle::kStartRecording:
        if (simple)
            simple->StartRecording();
        break;
    case ViewLogic::EPlayToggle::kStopRecording:
        if (simple)
            simple->StopRecording();
        break;
    case ViewLogic::EPlayToggle::kStopPlay:
        StopPlay();
        break;
    case ViewLogic::EPlayToggle::kPlay:
        Play(false, 0);
        break;
    }
}

// Background rendering is switched off for the time of playback. OnPlayStopped switches it on
// again, so a start that is never followed by a stop would leave the cache without it.
void CView::OnPlayStarting()
{
    if (NAudio::CStrokeCache* cache = NAudio::GetStrokeCache())
        cache->SetBackgroundRendering(false);
}

void CView::OnPlayStarted()
{
    if (CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr)
        simple->SetPlayState(1);
}

void CView::OnPlayStopped()
{
    if (CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr)
        simple->SetPlayState(0);
    if (NAudio::CStrokeCache* cache = NAudio::GetStrokeCache())
        cache->SetBackgroundRendering(true);
}

// The output levels go to the one-page editor's meter.
void CView::OnPlayLevels(const float* levels)
{
    CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr;
    if (!simple || !levels)
        return;
    NAudio::CPlayerMonitorDataEvent event(NAudio::EVT_PLAYER_MONITOR_DATA, 0);
    event.SetLevels(levels);
    // ProcessEvent runs the handlers before it returns, so the event can live on the stack.
    simple->GetEventHandler()->ProcessEvent(event);
}

// ---- Recording (starting, the ticks and stopping are in ViewRecording.cpp) ----


void CView::ToggleRecord()
{
    if (CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr)
        simple->ToggleRecord();
}

void CView::SetMonitoring(bool on) { m_audio->SetMonitoring(on); }

void CView::UpdateRecordThreshold() { m_audio->UpdateRecordThreshold(); }


// ---- Modes and start-up ----

void CView::SetAdvancedMode(bool advanced)
{
    // Set before the tabs change, because OnSync reads it to pick the page that feeds the player.
    m_advanced = advanced;
    Freeze();
    // Held by pointer because there may be no current project. It is released at the end of the
    // method, so after Thaw.
    std::unique_ptr<Project::CSyncScope> scope;
    if (Project::CProject* project = m_pageContext.CurrentProject())
        scope = std::make_unique<Project::CSyncScope>(*project);
    if (m_notebook) {
        // For the one-page mode the tab is shown and selected before the loop hides the others, so
        // the selected page is not one of those being hidden. For the advanced mode the selection
        // has to wait until the loop has shown kTabImport.
        if (!advanced) {
            m_notebook->ShowTab(kTabSimple, true);
            m_notebook->SelectTab(kTabSimple);
        }
        // With advanced true, each id except kTabSimple is shown; with false, kTabSimple is the
        // only one left.
        for (int id = 0; id < kTabCount; ++id)
            m_notebook->ShowTab(id, advanced ? id != kTabSimple : id == kTabSimple);
        if (advanced)
            m_notebook->SelectTab(kTabImport);
    }
    if (m_progress) {
        m_progress->Show(advanced);
        m_progress->SetListener(!advanced, m_notebook ? m_notebook->GetSimpleTab() : nullptr);
    }
    Thaw();
}

void CView::FinishStartup()
{
    // The device is opened before the pages are told the view is ready, so OnViewReady runs with
    // that attempt already made.
    m_audio->ReopenFromConfig();
    if (Project::CProject* project = m_pageContext.CurrentProject()) {
        const CApp* app = CApp::Get();
        const CSettings* settings = app ? app->GetSettings() : nullptr;
        // Without settings the play keyboard is stored as disabled.
        ShellLogic::StorePlayKeyboard(*project, settings && settings->GetPlayKbdEnable());
    }
    for (CTabBase* page : GetTabs())
        page->OnViewReady();
    // The window takes ownership of the drop target, so it is not deleted here. The cast gives
    // null if the import page is absent.
    SetDropTarget(new CFileDropTarget(dynamic_cast<CTabImport*>(GetTab(kTabImport))));
    CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr;
    if (!simple)
        return;
    // The focus leaves the notebook while it is still whole: the toolkit drops the focus of a
    // window taken out of the window tree without telling it, and that window would then
    // ignore being focused again.
    wxWindow* focus = wxWindow::FindFocus();
    const bool focused = focus && (focus == m_notebook || m_notebook->IsDescendant(focus));
    // A plain SetFocus on a panel passes the focus on to a child, which could be the notebook
    // again; this call keeps it on the view itself.
    if (focused)
        SetFocusIgnoringChildren();
    m_notebook->SetTabVisible(simple, false);
    m_notebook->ShowTab(kTabSimple, false);
    m_notebook->Hide();
    simple->Reparent(this);
    // OnSync skips inactive pages, so the editor has to be active here although the notebook that
    // held it is now hidden.
    simple->SetActive(true);
    simple->Show();
    if (!GetSizer())
        SetSizer(new wxBoxSizer(wxVERTICAL));
    // A window may belong to one sizer at a time, so the page has to be out of its notebook
    // panel's sizer before this call. That also makes this method a one-time step: a second run
    // would add the editor again.
    GetSizer()->Add(simple, 1, wxEXPAND | wxALL, 0);
    Layout();
    if (focused)
        simple->SetFocus();
}

void CView::ShowSettings()
{
    // The devices stay closed while the dialog is open, so every way out has to open them again:
    // OpenDevice after OK, ReopenFromConfig after a cancel or without settings.
    m_audio->CloseDevices();
    CSettings* settings = CApp::Get() ? CApp::Get()->GetSettings() : nullptr;
    if (!settings) {
        m_audio->ReopenFromConfig();
        return;
    }
    CPnlConfigDialog dialog(this, m_audio->GetHostApis(), m_audio->GetDevices(), m_audio->GetSelectedDevices(),
                            *settings);
    dialog.ShowDeviceNote(m_audio->GetRateNote());
    if (Kivo::ShowModalFrozen(dialog) == wxID_OK)
        m_audio->OpenDevice(dialog.GetSelectedDevices());
    else
        m_audio->ReopenFromConfig();
    // Covers both branches above, since either of them may fail to open a device.
    ReportAudioDevice();
}

void CView::ReportAudioDevice()
{
    // A failed open at start-up shows no box: the status line says it once.
    const wxString& error = m_audio->GetOpenError();
    if (!error.empty())
        if (Progress::CProgress* progress = Progress::CProgress::Get())
            progress->SetText(error);
}

// ---- Forwarding ----

void CView::RegisterCommands(ShellLogic::CCommandTable& table)
{
    for (CTabBase* page : GetTabs())
        page->RegisterCommands(table);
}

void CView::ImportAuto()
{
    // The import page does the work even while the one-page editor is the page shown. The flag
    // tells it so: m_advanced false passes true. The next four import commands follow the same
    // pattern.
    if (CTabImport* page = m_notebook ? m_notebook->GetImportTab() : nullptr)
        page->ImportAuto(!m_advanced);
}

void CView::ImportFolder()
{
    if (CTabImport* page = m_notebook ? m_notebook->GetImportTab() : nullptr)
        page->ImportFolder(!m_advanced);
}

void CView::AddAudioFiles()
{
    if (CTabImport* page = m_notebook ? m_notebook->GetImportTab() : nullptr)
        page->AddAudioFiles(!m_advanced);
}

void CView::ImportManual()
{
    if (CTabImport* page = m_notebook ? m_notebook->GetImportTab() : nullptr)
        page->ImportManual(!m_advanced);
}

void CView::ImportSingle()
{
    if (CTabImport* page = m_notebook ? m_notebook->GetImportTab() : nullptr)
        page->ImportSingle(!m_advanced);
}

void CView::ImportSelection()
{
    CTabImport* page = m_notebook ? m_notebook->GetImportTab() : nullptr;
    CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr;
    if (!page || !simple)
        return;
    // Both ends start at -1, so that is what the import page receives if the editor writes no
    // range.
    int start = -1;
    int end = -1;
    simple->GetSelectionRange(start, end);
    page->ImportSelection(start, end);
}

void CView::SelectAll()
{
    // Without a notebook the id is -1 and falls to the default case, so the page cases can use
    // m_notebook unchecked.
    switch (GetCurrentTabId()) {
    case kTabImport:
        if (CTabImport* page = m_notebook->GetImportTab())
            page->SelectAllFiles();
        break;
    case kTabSynth:
        if (CTabSynth* page = m_notebook->GetSynthTab())
            page->SelectAll();
        break;
    case kTabSimple:
        if (Project::CProject* project = m_pageContext.CurrentProject()) {
            {
                // The inner block ends the sync scope before the focus is moved.
                Project::CSyncScope scope(*project);
                const size_t selected = project->GetSelection(Project::ESelection::kZones).size();
                // Works as a toggle: with 12 zones and 5 selected, all 12 become selected; with
                // all 12 selected, the selection is cleared. A project without zones takes the
                // clearing branch too.
                if (project->GetZoneCount() == 0 || selected == static_cast<size_t>(project->GetZoneCount()))
                    project->ClearSelection();
                else
                    project->SelectAll();
            }
            FocusCurrentTabOfApp();
        }
        break;
    default:
        break;
    }
}

void CView::RemoveSample()
{
    if (GetCurrentTabId() == kTabSimple)
        RemoveSelection();
}

void CView::CopyZone()
{
    Project::CProject* project = m_pageContext.CurrentProject();
    // Without a valid focus the clipboard keeps its earlier content, but the page still gets the
    // focus back below.
    if (project && project->IsFocusValid()) {
        Project::CZoneClipboard* clipboard = Project::CZoneClipboard::Get();
        if (Project::CZone* zone = project->GetFocusZone(); clipboard && zone)
            clipboard->Copy(*zone);
    }
    FocusCurrentTabOfApp();
}

void CView::PasteZone()
{
    Project::CProject* project = m_pageContext.CurrentProject();
    // The call is made in any case and receives null when no zone has the focus, so
    // PasteZoneProperties has to accept null.
    PasteZoneProperties(project && project->IsFocusValid() ? project->GetFocusZone() : nullptr);
    FocusCurrentTabOfApp();
}

void CView::ZoomIn()
{
    if (CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr)
        simple->ZoomIn();
    FocusCurrentTabOfApp();
}

void CView::ZoomOut()
{
    if (CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr)
        simple->ZoomOut();
    FocusCurrentTabOfApp();
}

// On the instrument page this steps the focused note by -1, elsewhere it moves to the next zone.
// Down and left both go with FocusNextZone, up and right with FocusPrevZone, so the four
// directions have to be changed together.
void CView::FocusDown(bool control, bool shift)
{
    if (GetCurrentTabId() == kTabInstrument) {
        if (CTabInstrument* page = m_notebook->GetInstrumentTab())
            page->StepFocusNote(-1);
        return;
    }
    Project::CProject* project = m_pageContext.CurrentProject();
    if (project && project->IsFocusValid())
        project->FocusNextZone(false);
}

void CView::FocusUp(bool control, bool shift)
{
    if (GetCurrentTabId() == kTabInstrument) {
        if (CTabInstrument* page = m_notebook->GetInstrumentTab())
            page->StepFocusNote(1);
        return;
    }
    Project::CProject* project = m_pageContext.CurrentProject();
    if (project && project->IsFocusValid())
        project->FocusPrevZone(false);
}

namespace {

// Shift extends the selection and wins over control. Otherwise the selection is cleared and the
// focus moves: with control to the neighbouring zone, without it through MoveFocus. For example,
// control with direction -1 ends in FocusNextZone(false), while -1 alone ends in MoveFocus(-1,
// false).
void MoveSideways(Project::CProject* project, bool control, bool shift, int direction)
{
    if (!project)
        return;
    if (shift) {
        if (project->IsFocusValid())
            project->ExtendSelection(direction);
        return;
    }
    // One scope spans both the clearing of the selection and the focus move; the shift branch
    // above returns before it is opened.
    Project::CSyncScope scope(*project);
    if (!project->IsFocusValid()) {
        // Without a valid focus the key press only sets one, on the last zone; the direction is
        // ignored and the selection stays as it is.
        project->FocusLastZone();
        return;
    }
    project->ClearSelection();
    if (control) {
        if (direction < 0)
            project->FocusNextZone(false);
        else
            project->FocusPrevZone(false);
    } else {
        project->MoveFocus(direction, false);
    }
}

}  // namespace

void CView::FocusLeft(bool control, bool shift)
{
    MoveSideways(m_pageContext.CurrentProject(), control, shift, -1);
}

void CView::FocusRight(bool control, bool shift)
{
    MoveSideways(m_pageContext.CurrentProject(), control, shift, 1);
}

void CView::Escape()
{
    if (Project::CProject* project = m_pageContext.CurrentProject()) {
        // A single selected zone or stroke is left alone; two or more of either kind clear the
        // whole selection.
        if (project->HasMultipleSelected(Project::ESelection::kZones) ||
            project->HasMultipleSelected(Project::ESelection::kStrokes))
            project->ClearSelection();
    }
    // Tested independently of the selection, so one key press can both clear it and end a
    // recording.
    if (m_audio->IsRecording())
        StopRecording(false);
}

int CView::OnEditorKey(int keyCode, bool down)
{
    CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr;
    // An absent or hidden editor never sees the key, and the result is then 0.
    return simple && simple->IsShown() ? simple->OnKey(keyCode, down) : 0;
}

// Pressing a modifier key causes no mouse event by itself. A motion event with the new key state
// is therefore sent to the window under the pointer, so that it can react as if the mouse had
// moved.
void CView::ModifierKeysChanged(bool shift, bool control, bool alt)
{
    wxPoint position;
    wxWindow* window = wxFindWindowAtPointer(position);
    // Null when the pointer is not over a window of this application.
    if (!window)
        return;
    wxMouseEvent event(wxEVT_MOTION);
    // The pointer position is in screen coordinates, but mouse events carry client ones: with the
    // client area starting at (420, 250), a pointer at (500, 300) becomes (80, 50).
    event.SetPosition(window->ScreenToClient(position));
    event.SetShiftDown(shift);
    event.SetControlDown(control);
    event.SetAltDown(alt);
    // An event built by hand has no source window, so it is set here for handlers that ask for it.
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void CView::FocusCurrentTab()
{
    // Only while the view's own window is active: a hidden frame at start-up or a click in
    // another top-level window must not pull the focus over.
    CTabSimple* simple = m_notebook ? m_notebook->GetSimpleTab() : nullptr;
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
    // IsShownOnScreen also requires every parent to be shown, which IsShown alone would not check.
    if (simple && simple->IsShownOnScreen() && top && top->IsActive())
        simple->SetFocus();
}

// Null without a synth page, so callers have to check the result.
Kivo::FileManager::View::CPartitionCtrl* CView::GetPartitionCtrl() const
{
    CTabSynth* page = m_notebook ? m_notebook->GetSynthTab() : nullptr;
    return page ? page->FindFirstPanel() : nullptr;
}

// ---- Connection callbacks ----

void CView::OnManagerCreated(Kivo::ProtocolManager::CManager* manager, Kivo::ProtocolManager::IProgress* progress)
{
    // Each page is tested on its own below, so a layout that lacks one of them still serves the
    // others.
    if (!m_notebook)
        return;
    if (CTabSynth* synth = m_notebook->GetSynthTab())
        synth->BuildPartitionPanels(manager, progress);
    if (CTabEncode* encode = m_notebook->GetEncodeTab())
        encode->OnConnectionEvent(manager, progress);
    if (CTabSimple* simple = m_notebook->GetSimpleTab())
        simple->CheckInstrumentCompatibility(manager);
}

void CView::OnConnected(int32_t status)
{
    // The key range is stored only if there is a current project; the encode page learns the
    // status either way.
    if (Project::CProject* project = m_pageContext.CurrentProject()) {
        const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
        ShellLogic::StoreInstrumentKeys(*project, product->GetLowestKey(), product->GetHighestKey());
    }
    if (CTabEncode* encode = m_notebook ? m_notebook->GetEncodeTab() : nullptr)
        encode->OnTransferConnected(status);
}

void CView::OnOnline(int32_t state)
{
    if (!m_notebook)
        return;
    if (CTabSimple* simple = m_notebook->GetSimpleTab())
        simple->OnInstrumentChanged();
    if (CTabSynth* synth = m_notebook->GetSynthTab())
        synth->OnInstrumentChanged(state);
    if (CTabEncode* encode = m_notebook->GetEncodeTab())
        encode->OnTransferOnline(state);
}

void CView::OnOffline()
{
    if (!m_notebook)
        return;
    if (CTabSimple* simple = m_notebook->GetSimpleTab())
        simple->OnInstrumentOffline();
    if (CTabSynth* synth = m_notebook->GetSynthTab())
        synth->OnInstrumentConnected();
    if (CTabEncode* encode = m_notebook->GetEncodeTab())
        encode->OnTransferOffline();
}

void CView::OnDisconnected()
{
    if (!m_notebook)
        return;
    if (CTabSimple* simple = m_notebook->GetSimpleTab())
        simple->OnInstrumentDisconnected();
    if (CTabEncode* encode = m_notebook->GetEncodeTab())
        encode->OnTransferDisconnected();
    if (CTabSynth* synth = m_notebook->GetSynthTab())
        synth->OnInstrumentDisconnected();
}

void CView::RefreshConnection(bool connected)
{
    if (CTabInstrument* page = m_notebook ? m_notebook->GetInstrumentTab() : nullptr)
        page->OnConnectionRefresh(connected);
}

// Instrument events reach the pages with the instrument actions.
void CView::OnInstrumentEvent(const wxEvent& event)
{
    // The cast gives null for other event types, so anything but a CMIDIXEvent is ignored here.
    if (const auto* note = dynamic_cast<const Kivo::Protocol::MIDIX::CMIDIXEvent*>(&event))
        OnMidiNote(*note);
}
