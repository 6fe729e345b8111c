/*
 * Runs the program's application object with substituted services and steers it from start-up to
 * exit. OnInit installs the overrides ahead of the program's own start-up, then either plugs in
 * the simulated instrument or starts a time limit for a real one. The synchronised event leads
 * through an idle handler to the AfterConnect callback or to a screenshot. Settings, the exit
 * result and the two callbacks are process-wide statics, so they can be reached without an
 * application object. OnExit saves the simulated store and takes the overrides down last.
 * ShotWhenFilled is a separate wait, also driven by idle events.
 */
#include "tools/vask-harness/HarnessApp.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/time.h>

#include "kivo/app/Services.h"
#include "kivo/audio/AudioSystem.h"
#include "kivo/audio/NullBackend.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/view/ui/FileListCtrl.h"
#include "kivo/filemanager/view/ui/LibrarianCtrl.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/soundlibrary/Endpoint.h"
#include "kivo/widget/ui/StaticText.h"
#include "project/CurrentProject.h"
#include "project/Project.h"
#include "src/framework/globalprogress/AppState.h"
#include "src/main/MainFrame.h"
#include "src/main/view/NoteBook.h"
#include "src/main/view/View.h"
#include "src/tab/simple/TabSimple.h"
#include "tools/siminstrument/FileTransferResponder.h"
#include "tools/siminstrument/SimRig.h"
#include "tools/vask-harness/TimingReport.h"

namespace VaskHarness {

constexpr int32_t kDefaultModel = 38;

// What the harness installs in place of the program's own services, for the whole run.
// How long a run on USB waits for an instrument, as "vask-tool device" does.
constexpr int kScanMs = 5000;

// What the harness installs in place of the program's own services, for the whole run. On
// USB the program keeps its own provider (libusb); otherwise the simulated bus stands in.
// --library wins over the program's environment setting.
struct CHarnessApp::SOverrides {
    explicit SOverrides(const SAppOptions& o) : audio(nullAudio), library{o.libraryUrl}
    {
        // An empty URL leaves the optional unset, so no endpoint override is installed.
        if (!library.url.empty())
            libraryEndpoint.emplace(library);
        // sim wins when both flags are set. With neither set the rig is still built, but OnInit
        // does not plug its instrument in.
        if (o.usb && !o.sim)
            return;
        rig = std::make_unique<SimInstrument::CSimRig>(Identity(o), o.simDir);
        usb.emplace(rig->GetBus());
    }

    static SimInstrument::SIdentity Identity(const SAppOptions& o)
    {
        // By default a model whose content layout the simulated store matches.
        SimInstrument::SIdentity identity;
        identity.modelId = o.simModel.value_or(kDefaultModel);
        identity.modelStore = true;
        return identity;
    }

    // Declared before usb, which is made from the rig's bus: members are destroyed in reverse
    // order, so the override goes before the bus does.
    std::unique_ptr<SimInstrument::CSimRig> rig;  // null on USB
    std::optional<Kivo::TScopedService<Kivo::USB::IBackendProvider>> usb;
    // Must stay above audio, which is constructed from it and has to be destroyed first.
    Kivo::Audio::CNullBackend nullAudio;
    Kivo::Audio::CScopedAudioBackend audio;
    const Kivo::SoundLibrary::SLibraryEndpoint library;
    std::optional<Kivo::TScopedService<const Kivo::SoundLibrary::SLibraryEndpoint>> libraryEndpoint;
};

// Constructor and destructor are defined here because the header only forward-declares SOverrides
// and CTimingReport, and unique_ptr needs the complete types to delete them.
CHarnessApp::CHarnessApp() = default;
CHarnessApp::~CHarnessApp() = default;

// A function-local static is built on first use, so a command can fill it in before the toolkit
// creates the application.
SAppOptions& CHarnessApp::Options()
{
    static SAppOptions options;
    return options;
}

int& CHarnessApp::Result()
{
    static int result = 0;
    return result;
}

std::function<void()>& CHarnessApp::AfterConnect()
{
    static std::function<void()> run;
    return run;
}

std::function<void()>& CHarnessApp::AfterStart()
{
    static std::function<void()> run;
    return run;
}

namespace {

// A script ends a harness whose window ignored its close requests with SIGTERM: the harness
// then closes its frames as a close request does, so that it saves and ends as usual.
void CloseFramesOnTerm(int)
{
    // wxWidgets runs a handler set with SetSignalHandler from its event loop, not in signal
    // context, so printing and closing windows are allowed here.
    std::fprintf(stderr, "vask-harness: SIGTERM: closing the frames\n");
    CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
    // The frames are collected before the first Close, since closing one may change
    // wxTopLevelWindows during the walk.
    std::vector<wxWindow*> frames;
    for (wxWindow* window : wxTopLevelWindows)
        if (window != main && dynamic_cast<wxFrame*>(window) && window->IsShown())
            frames.push_back(window);
    for (wxWindow* frame : frames)
        frame->Close(true);
    // The main frame goes last, so the other frames close while it still exists.
    if (main)
        main->Close(true);
}

}  // namespace

bool CHarnessApp::OnInit()
{
    SetSignalHandler(SIGTERM, &CloseFramesOnTerm);
    const SAppOptions& o = Options();
    // The overrides must be in place before CApp::OnInit, so that start-up code asking for a
    // service finds the substitute.
    m_overrides = std::make_unique<SOverrides>(o);
    if (m_overrides->rig && !m_overrides->rig->Load()) {
        std::fprintf(stderr, "vask-harness: cannot read the store in %s\n", o.simDir.c_str());
        Result() = 1;
        // wxWidgets does not call OnExit when OnInit returns false, so both failure paths remove
        // the overrides themselves.
        m_overrides.reset();
        return false;
    }
    // Bound before the program's start-up, so a synchronisation reported during it is not missed.
    Bind(EVT_MAINFRAME_SYNCHRONISED, &CHarnessApp::OnSynchronised, this);
    if (!CApp::OnInit()) {
        m_overrides.reset();
        return false;
    }
    // The toolkit's debug notes on focus moving between the harness's extra frames and the
    // program's are not the program's output; standard error stays for real reports.
    wxLog::SetLogLevel(wxLOG_Info);
    if (o.timing)
        m_timing = std::make_unique<CTimingReport>();
    if (AfterStart())
        AfterStart()();
    // No rig means a real instrument on USB. The one-shot timer gives it kScanMs, 5000 ms, to
    // synchronise; if m_connected is still false then, the run ends with Result() 1.
    if (!m_overrides->rig) {
        m_scanLimit = Kivo::GetClock().CreateTimer([this] {
            if (m_connected)
                return;
            std::fflush(stdout);
            std::fprintf(stderr, "No instrument connected\n");
            Result() = 1;
            // Destroy sends no close event, so no close handler can ask a question or refuse and
            // keep the run alive.
            if (wxWindow* frame = GetTopWindow())
                frame->Destroy();
            ExitMainLoop();
        });
        m_scanLimit->StartOnce(kScanMs);
        return true;
    }
    // Set before Plug, so the instrument already has this content version when the program first
    // meets it.
    if (o.contentVersion)
        m_overrides->rig->GetInstrument().GetFileTransfer()->SetContentVersion(*o.contentVersion);
    // Without sim the program runs on a simulated bus with nothing plugged in, and no time limit
    // applies.
    if (o.sim)
        m_overrides->rig->GetInstrument().Plug();
    return true;
}

// The order matters: the timing report stops first because its ticks look at the main frame, the
// program then shuts down with the overrides still installed, and only after that is the store
// saved and the rig destroyed. A failed save shows in Result(), not in the returned code.
int CHarnessApp::OnExit()
{
    m_timing.reset();
    const int result = CApp::OnExit();
    m_scanLimit.reset();
    if (m_overrides && m_overrides->rig && !m_overrides->rig->Save()) {
        std::fprintf(stderr, "vask-harness: cannot write the store to %s\n", Options().simDir.c_str());
        Result() = 1;
    }
    m_overrides.reset();
    return result;
}

// Only observes: each event goes on to CApp::FilterEvent, whose answer is returned unchanged.
int CHarnessApp::FilterEvent(wxEvent& event)
{
    if (m_timing)
        m_timing->OnEvent(event);
    if (event.GetEventType() == EVT_APP_STATE) {
        const auto& state = static_cast<const CEventAppState&>(event);
        const int s = state.GetState();
        if (s == kDownloadComplete || s == kError || s == kCancel) {
            std::printf("download: %d %s\n", s, state.HasText() ? state.GetText().utf8_str().data() : "");
            std::fflush(stdout);
            // The filter runs before the event's handlers, so the status line would still hold its
            // old text here. CallAfter puts the reading off until the event loop next processes
            // pending events.
            CallAfter([this] {
                CMainFrame* frame = GetMainFrame();
                // Each step may be null, for instance with no view open; the status line is then
                // left out.
                CNoteBook* notebook = frame && frame->GetView() ? frame->GetView()->GetNoteBook() : nullptr;
                const CTabSimple* page = notebook ? notebook->GetSimpleTab() : nullptr;
                if (page && page->Controls().m_txtStatus) {
                    std::printf("status-line: %s\n", page->Controls().m_txtStatus->GetLabel().utf8_str().data());
                    std::fflush(stdout);
                }
            });
        }
    }
    return CApp::FilterEvent(event);
}

void CHarnessApp::OnSynchronised(wxCommandEvent& event)
{
    event.Skip();
    // A non-zero value is a failure code. m_connected is not set then, so on USB the time limit
    // can still end the run.
    if (event.GetInt() != 0) {
        std::printf("synchronisation failed: %d\n", event.GetInt());
    } else {
        m_connected = true;
        std::printf("connected: %s\n", event.GetString().utf8_str().data());
        // m_shotDue is never cleared, so a second synchronisation in the same run does not trigger
        // the shot or the callback again.
        if ((!Options().shot.empty() || AfterConnect()) && !m_shotDue) {
            m_shotDue = true;
            Bind(wxEVT_IDLE, &CHarnessApp::OnIdleAfterConnect, this);
        }
    }
    std::fflush(stdout);
}

void CHarnessApp::OnIdleAfterConnect(wxIdleEvent& event)
{
    event.Skip();
    // Idle: nothing queued in the program, nothing under way on the simulated bus, and the
    // protocol manager done with the work that follows the ready notification (a close
    // while it works would only be refused with a box).
    CMainFrame* frame = GetMainFrame();
    Kivo::ProtocolManager::CManager* manager = frame ? frame->GetProtocolManager() : nullptr;
    // On USB there is no rig and the bus test drops out, leaving the event queue and the protocol
    // manager to decide.
    if (HasPendingEvents() || !m_overrides || (m_overrides->rig && !m_overrides->rig->GetBus().IsIdle()) || (manager && !manager->IsIdle())) {
        // Without RequestMore the next idle event would come only after some other event, and the
        // wait could stall.
        event.RequestMore();
        return;
    }
    // Unbound before the callback runs, so an event loop nested inside it cannot enter this
    // handler again.
    Unbind(wxEVT_IDLE, &CHarnessApp::OnIdleAfterConnect, this);
    if (AfterConnect())
        AfterConnect()();
    else
        WriteShot();
}

void CHarnessApp::WriteShot()
{
    // The whole frame with its status bar.
    if (CMainFrame* frame = GetMainFrame())
        WriteFrameShot(frame, Options().shot);
}

void CHarnessApp::WriteFrameShot(wxWindow* frame, const std::string& file)
{
    // Update carries out pending repaints now, because the picture is copied from the screen and
    // not drawn anew. Whatever covers the frame on the screen is therefore in the picture too.
    frame->Update();
    const wxRect rect = frame->GetScreenRect();
    // A bitmap needs at least one pixel each way, hence the lower limit of 1.
    wxBitmap bitmap(std::max(rect.width, 1), std::max(rect.height, 1));
    {
        // The block ends the memory DC, which releases the bitmap before it is converted.
        wxScreenDC source;
        wxMemoryDC target(bitmap);
        target.Blit(0, 0, rect.width, rect.height, &source, rect.x, rect.y);
    }
    SaveShot(bitmap.ConvertToImage(), file);
}

// The first failure fills error and the later steps are skipped, so the message names the original
// cause.
bool CHarnessApp::SaveShot(const wxImage& image, const std::string& file)
{
    const wxString path = wxString::FromUTF8(file);
    wxString error;
    {
        // The toolkit's own box would stay unseen: the reason goes to the error stream.
        wxLogNull quiet;
        const wxString folder = wxFileName(path).GetPath();
        // A bare name such as "a.png" has an empty folder and needs no Mkdir. For "x/y/a.png"
        // wxPATH_MKDIR_FULL creates x as well as y.
        if (!folder.empty() && !wxFileName::DirExists(folder) &&
            !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
            error = "cannot create " + folder + ": " + Kivo::FileSystem::SystemErrorText(errno);
        Kivo::FileSystem::CSafeWrite target(path);
        if (error.empty() && !target.IsOk())
            error = target.GetErrorText();
        // Commit is reached only when the whole PNG was written to the stream, so a failed
        // encoding is never committed.
        if (error.empty() && (!image.SaveFile(target.Stream(), wxBITMAP_TYPE_PNG) || !target.Commit()))
            error = target.GetErrorText().empty() ? "cannot write " + path : target.GetErrorText();
    }
    if (error.empty()) {
        std::printf("shot: %s\n", file.c_str());
    } else {
        std::fprintf(stderr, "vask-harness: %s\n", error.utf8_str().data());
        Result() = 1;
    }
    std::fflush(stdout);
    return error.empty();
}

namespace {

// The wait of ShotWhenFilled: the lists filled, then a paint of every window of rows, then idle.
class CShotWait : public wxEvtHandler {
public:
    // One limit for all stages together: the deadline is set in Start and is not extended when a
    // destroyed window sends the wait back to filling.
    static constexpr long long kLimitMs = 60000;

    // Replaces the stored state without ending an earlier wait, so it may be called only when none
    // is running. From here the application's idle events drive the work.
    void Start(wxWindow* frame, const std::string& file, std::function<bool()> filled,
               std::function<std::vector<wxWindow*>()> rows, std::function<void(bool)> done)
    {
        m_frame = frame;
        m_file = file;
        m_filled = std::move(filled);
        m_rows = std::move(rows);
        m_done = std::move(done);
        m_unpainted.clear();
        m_stage = kFilling;
        m_deadline = wxGetLocalTimeMillis() + kLimitMs;
        wxTheApp->Bind(wxEVT_IDLE, &CShotWait::OnIdle, this);
    }

private:
    // The stages run in this order, except that OnDestroy goes from painting back to filling.
    enum { kFilling, kPainting, kSettling };

    void OnIdle(wxIdleEvent& event)
    {
        event.Skip();
        // Checked before everything else, so a queue that never empties or a filled() that stays
        // false still ends in done(false), as long as idle events arrive.
        if (wxGetLocalTimeMillis() > m_deadline) {
            const char* what = m_stage == kFilling ? "the lists were not filled" : "the rows were not painted";
            std::fprintf(stderr, "vask-harness: no picture %s: %s within %lld ms\n", m_file.c_str(), what, kLimitMs);
            std::fflush(stderr);
            CHarnessApp::Result() = 1;
            Finish(false);
            return;
        }
        if (wxTheApp->HasPendingEvents()) {
            event.RequestMore();
            return;
        }
        if (m_stage == kFilling) {
            // A missing filled callback counts as filled. While it answers false, RequestMore
            // makes the next idle event ask again.
            if (!m_filled || m_filled()) {
                // Every window of rows is drawn again with what the lists now hold.
                m_stage = kPainting;
                for (wxWindow* window : m_rows ? m_rows() : std::vector<wxWindow*>()) {
                    // Skips null entries, duplicates, and windows still bound from a round that
                    // OnDestroy cut short, so no window is bound twice.
                    if (window == nullptr || m_unpainted.count(window) != 0)
                        continue;
                    m_unpainted.insert(window);
                    window->Bind(wxEVT_PAINT, &CShotWait::OnPaint, this);
                    window->Bind(wxEVT_DESTROY, &CShotWait::OnDestroy, this);
                    window->Refresh();
                }
                if (m_frame)
                    m_frame->Refresh();
            }
            event.RequestMore();
            return;
        }
        if (m_stage == kPainting) {
            // Settling costs one more idle pass, which lets drawing triggered by the last paint
            // finish. With no windows of rows, the first pass fills, the second settles and the
            // third takes the picture.
            if (m_unpainted.empty())
                m_stage = kSettling;
            event.RequestMore();
            return;
        }
        if (m_frame)
            CHarnessApp::WriteFrameShot(m_frame, m_file);
        Finish(true);
    }

    void OnPaint(wxPaintEvent& event)
    {
        // Skip lets the window's own paint handler run; without it the rows would stay undrawn.
        event.Skip();
        auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (window == nullptr || m_unpainted.erase(window) == 0)
            return;
        window->Unbind(wxEVT_PAINT, &CShotWait::OnPaint, this);
        window->Unbind(wxEVT_DESTROY, &CShotWait::OnDestroy, this);
    }

    // A window of rows that goes is no longer waited for: the windows of rows are asked for again.
    void OnDestroy(wxWindowDestroyEvent& event)
    {
        event.Skip();
        // Only the address is used, as the window is being torn down. Destroy events also travel
        // up from child windows; those are not in the set and change nothing.
        if (m_unpainted.erase(static_cast<wxWindow*>(event.GetEventObject())) != 0 && m_stage == kPainting)
            m_stage = kFilling;
    }

    void Finish(bool ok)
    {
        wxTheApp->Unbind(wxEVT_IDLE, &CShotWait::OnIdle, this);
        // Entries remain here only after a timeout. Their handlers must go, or a late paint would
        // still reach this object.
        for (wxWindow* window : m_unpainted) {
            window->Unbind(wxEVT_PAINT, &CShotWait::OnPaint, this);
            window->Unbind(wxEVT_DESTROY, &CShotWait::OnDestroy, this);
        }
        m_unpainted.clear();
        // The callback is moved out and the state cleared before it is called, so done may itself
        // start the next wait without having it wiped afterwards.
        const auto done = std::move(m_done);
        m_done = nullptr;
        m_filled = nullptr;
        m_rows = nullptr;
        if (done)
            done(ok);
    }

    wxWindow* m_frame = nullptr;
    std::string m_file;
    std::function<bool()> m_filled;
    std::function<std::vector<wxWindow*>()> m_rows;
    std::function<void(bool)> m_done;
    // The windows whose paint is still awaited; being in the set goes with having the two handlers
    // bound.
    std::set<wxWindow*> m_unpainted;
    int m_stage = kFilling;
    wxLongLong m_deadline;
};

CShotWait& ShotWait()
{
    static CShotWait wait;
    return wait;
}

}  // namespace

void CHarnessApp::ShotWhenFilled(wxWindow* frame, const std::string& file, std::function<bool()> filled,
                                 std::function<std::vector<wxWindow*>()> rows, std::function<void(bool)> done)
{
    ShotWait().Start(frame, file, std::move(filled), std::move(rows), std::move(done));
}

bool CHarnessApp::ListsHoldPartitions(const std::vector<Kivo::FileManager::View::CLibrarianCtrl*>& lists)
{
    CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
    Kivo::ProtocolManager::CManager* manager = main ? main->GetProtocolManager() : nullptr;
    // While the manager is working the counts may still change, so the answer is no without
    // looking at the lists.
    if (manager && !manager->IsIdle())
        return false;
    for (Kivo::FileManager::View::CLibrarianCtrl* list : lists) {
        if (list == nullptr)
            continue;
        Kivo::FileManager::ICommandEx* command = list->GetCommandEx();
        // A list without a command object of its own is compared with the main frame's protocol
        // manager.
        if (command == nullptr)
            command = manager;
        const int32_t partition = list->GetPartitionIndex();
        if (command == nullptr || partition < 0 || partition >= command->GetPartitionCount())
            continue;
        // Only the counts are compared: a list showing 12 files of a partition with 120 is not
        // filled yet. One such list settles the answer, and an empty vector gives true.
        if (list->GetFiles().GetCount() != command->GetPartitionConst(partition).GetFileCount())
            return false;
    }
    return true;
}

void CHarnessApp::CloseKeeping(wxWindow* frame, bool modified)
{
    // The flag is set before Close, so that the close handling already sees the restored value.
    if (Project::CProject* project = Project::GetCurrentProject())
        project->SetModified(modified);
    if (frame)
        frame->Close(true);
}

}  // namespace VaskHarness
