// "vask-tool generate PROJECT [--transfer] [--sim[=DIR]]": the encode page's generation
// engine run headless with the application state machine listening. Every application
// state is printed with the status record after it. With --sim the file goes through the
// protocol manager to the simulated instrument on the simulated USB bus, and the last line
// is the sync state.
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/filename.h>

#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "codec/CodecVersionList.h"
#include "codec/EncodeOutputNames.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "kivo/thread/ThreadBase.h"
#include "kivo/usb/DeviceFilter.h"
#include "project/ParamIds.h"
#include "project/ParamValue.h"
#include "project/Project.h"
#include "project/ProjectManager.h"
#include "project/SyncScope.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/instrument/DeleteDialogSeam.h"
#include "src/framework/instrument/InstrumentTransfer.h"
#include "src/tab/logic/AppStateChanger.h"
#include "src/tab/logic/EncodeListener.h"
#include "src/tab/logic/GenerateEngine.h"
#include "tools/siminstrument/SimRig.h"
#include "tools/vask-tool/CmdFmRun.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/SimSettle.h"

namespace {

using VaskTool::FmRun::OneLine;
using VaskTool::FmRun::Utf8;


// Opens a project, runs the generation engine on it and prints how the application state develops
// until the file is made and, if asked, sent. CGenerateRun plays the editor's window: it publishes
// the services the libraries look up, owns the managers, transfer and engine, and receives their
// callbacks. Run attaches the state printer first, connects the simulated instrument if wanted,
// opens the project and spins an event loop that OnEncodeFinished ends. A transfer still under way
// is then carried on by FollowTransfer, which passes each queue result left by OnIdle to the
// transfer. Time is a manual clock that the run itself advances, and Generate turns the outcome
// into the exit code.
struct SGenerateOptions {
    std::string project;
    bool transfer = false;
    bool sim = false;
    // Filled only by the --sim=DIR form; plain --sim leaves it empty.
    std::string simDir;
};

const char* StatusKindName(Status::EStatusKind kind)
{
    // The order must match the numeric values of EStatusKind, and the limit 5 below must grow with
    // the table: 3 gives "error", 6 gives "?".
    static const char* const names[] = {"none", "info", "done", "error", "busy", "cancelled"};
    return kind >= 0 && kind <= 5 ? names[kind] : "?";
}

// Prints each application state and hands it to the state machine.
class CStatePrinter : public wxEvtHandler {
public:
    explicit CStatePrinter(Status::CAppStateChanger& changer) : m_changer(changer)
    {
        Bind(EVT_APP_STATE, &CStatePrinter::OnState, this);
    }

private:
    // A state that the machine answers with another (back to idle) prints nested.
    void OnState(CEventAppState& event)
    {
        // Printed before the state is handed on, so the output of a nested state falls between
        // this line and the status line below.
        std::printf("state %d \"%s\" %d\n", event.GetState(), event.HasText() ? Utf8(event.GetText()).c_str() : "",
                    event.GetPercent());
        m_changer.OnAppState(event);
        // Read after the machine has answered. If a nested state has replaced the status, the
        // outer status line shows the replacement too.
        const Status::SAppStatus& s = m_changer.GetStatus();
        std::printf("status %s \"%s\" %d%s\n", StatusKindName(s.m_kind), Utf8(s.m_text).c_str(), s.m_percent,
                    s.m_attention ? " attention" : "");
    }
    Status::CAppStateChanger& m_changer;
};

// The view's part of a run: the project observer, the generation's listener (the CRC of
// the generated file into m_crc and the file to the state machine, as the program's view
// does), the protocol manager's main frame, the prompt and the delete dialog (both answered
// at once) and the downloader.
class CGenerateRun final : public Project::IView,
                           public IEncode,
                           public Kivo::ProtocolManager::ICallback,
                           public Kivo::ProtocolManager::IProgress,
                           public Kivo::IUserPrompt,
                           public IDeleteDialogFactory,
                           public IDownloader {
public:
    explicit CGenerateRun(const SGenerateOptions& o) : m_options(o), m_rig(Identity(), o.simDir) {}
    // The progress object is not deleted here and holds a pointer to m_printer, so it must let go
    // before the members are destroyed. The pointer is still null if Run was never called.
    ~CGenerateRun() override
    {
        if (m_progress)
            m_progress->SetListener(false, nullptr);
    }

    int Run();
    // Without --sim there is no store to keep, and that counts as success.
    bool Save() { return !m_options.sim || m_rig.Save(); }

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override
    {
        m_changer.OnProjectChanged(project, info);
    }
    void OnProjectOpen(Project::CProject&) override {}
    void OnProjectClose(Project::CProject&) override {}

    // IEncode
    void OnEncodeStarted() override {}
    // Ends the generation for Run: it records the outcome, stores the CRC in the project, names
    // the file to the state machine and stops the loop. It can be called while Generate is still
    // on the stack, before the loop runs, which is why m_finished is set as well.
    void OnEncodeFinished(bool failed, const Kivo::FileManager::CLocalFileRef& file) override
    {
        m_finished = true;
        m_failed = failed;
        const Kivo::FileManager::CLocalFileRef keep = file;
        if (!failed && keep && keep->Exists()) {
            int32_t error = 0;
            if (Kivo::FileStream::CMetaData* meta = keep->GetMetaData(&error); meta && error == 0) {
                const uint32_t crc = meta->GetCRC();
                Project::CProject& project = m_manager->GetProject();
                Project::CSyncScope scope(project, 1);
                project.SetInstrumentParamValue(Project::kInstCrc, Project::CParamValue::UInt(crc));
                project.SetInstrumentParamValue(Project::kInstCrcProj, Project::CParamValue::UInt(crc));
                // Clears the mark that the two parameter writes can leave, so that recording the
                // CRC does not make the project look edited.
                project.SetModified(false);
            }
            // Stands outside the CRC branch so that the handle is released even when the metadata
            // could not be read, and before the path is passed on.
            keep->ReleaseFileHandle();
            m_changer.SetGeneratedFile(keep->GetFullPath());
        }
        // A loop that is not running cannot be told to exit. In that case Run sees m_finished and
        // does not start it.
        if (m_loop && m_loop->IsRunning())
            m_loop->Exit(0);
    }

    // Kivo::ProtocolManager::ICallback
    void OnContentChanged() override {}
    void OnSynchronised(int32_t) override {}
    void OnDisconnected() override { m_engine->OnDisconnected(); }
    void OnProtocolsNotSupported(const wxString&) override {}
    // Only stores the result. FollowTransfer takes it later, so the next transfer step is not
    // started from inside the protocol manager's own callback.
    void OnIdle(int32_t result) override { m_completion = result; }
    void OnBusy() override {}
    void OnClosed() override {}
    void OnStatusText(const wxString&, int32_t, int32_t) override {}
    void OnInstrumentEvent(const wxEvent&) override {}
    void ShowError(const wxString& message, const wxString& caption) override
    {
        std::printf("box: %s: %s\n", OneLine(caption).c_str(), OneLine(message).c_str());
    }
    void OnPartitionCheck(int32_t, int32_t, const wxString&) override {}

    // Kivo::ProtocolManager::IProgress
    void SetStatusText(const wxString&) override {}
    void EnableCancel(bool) override {}
    void Reserved4(int32_t) override {}
    void OnTargetPartition(int32_t, int32_t) override {}
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord&) override { return false; }

    // Kivo::IUserPrompt
    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        std::printf("box: %s: %s\n", OneLine(title).c_str(), OneLine(text).c_str());
        // A question gets its default button: No when wxNO_DEFAULT is set, otherwise Yes. Any
        // other box is answered with OK.
        if (style & wxYES_NO)
            return (style & wxNO_DEFAULT) ? wxNO : wxYES;
        return wxOK;
    }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }

    // IDeleteDialogFactory: the user cancels.
    int ShowDeleteDialog(Kivo::FileManager::ICommandEx&, int32_t, int32_t, bool,
                         Kivo::FileManager::TLocations&) override
    {
        return wxID_CANCEL;
    }

    // IDownloader
    void OnTransferResult(int kind, const wxString& text) override { m_engine->OnDownloadResult(kind, text); }
    // The three numbers are dropped; the engine learns only that the transfer was cancelled.
    void OnTransferCancelled(int32_t, int32_t, int32_t) override { m_engine->OnDownloadCancelled(); }

private:
    // A model whose sample library takes the generated sample files.
    static SimInstrument::SIdentity Identity()
    {
        SimInstrument::SIdentity identity;
        identity.modelStore = true;
        identity.modelId = 38;
        return identity;
    }
    bool Connect();
    void Settle();
    void FollowTransfer();

    SGenerateOptions m_options;
    // Members are destroyed in reverse order, so each service stands before the guard that
    // publishes it: the guard goes first, and no published service is left dangling.
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    Kivo::Product::CProductFactory m_products;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_productsGuard{m_products};
    Kivo::ProtocolManager::CFileManagerFactory m_fileManagers;
    Kivo::TScopedService<Kivo::ProtocolManager::IFileManagerFactory> m_fileManagersGuard{m_fileManagers};
    // Publishes this object itself as the prompt. Base classes outlive members, so the guard is
    // gone before the interface is.
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{*this};
    NAudio::CStrokeCache m_cache;
    Kivo::TScopedService<NAudio::CStrokeCache> m_cacheGuard{m_cache};
    SimInstrument::CSimRig m_rig;
    // Stays empty until Connect, so the simulated bus is published only with --sim. It stands
    // before m_pm so that the protocol manager is destroyed while the bus is still published.
    std::unique_ptr<Kivo::TScopedService<Kivo::USB::IBackendProvider>> m_busGuard;
    std::unique_ptr<Kivo::ProtocolManager::CManager> m_pm;
    Status::CAppStateChanger m_changer;
    // Keeps a reference to m_changer and therefore has to be declared after it.
    CStatePrinter m_printer{m_changer};
    Progress::CProgress* m_progress = nullptr;
    // This one manages projects; the protocol manager is m_pm.
    std::unique_ptr<Project::CProjectManager> m_manager;
    // From here on the order follows the references: m_actions can refer to the transfer, and the
    // engine is given m_jobs and m_actions. Reverse destruction removes each user before what it
    // uses.
    std::unique_ptr<CInstrumentTransfer> m_transfer;
    std::unique_ptr<TabLogic::IInstrumentActions> m_actions;
    TabLogic::CCodecJobs m_jobs;
    std::unique_ptr<TabLogic::CGenerateEngine> m_engine;
    std::unique_ptr<wxEventLoopBase> m_loop;
    // The result of a queue that has ended and not been taken yet; a negative value means none is
    // waiting.
    int32_t m_completion = -1;
    bool m_finished = false;
    bool m_failed = false;
};

// The instrument actions while nothing is connected.
class CNoInstrument : public TabLogic::IInstrumentActions {
public:
    bool IsInstrumentAvailable() override { return false; }
    int TransferDownload(const wxString&) override { return CInstrumentTransfer::kFailed; }
};

// Lets the engine reach the transfer through its own interface. It holds only a reference, so the
// transfer must live longer.
class CTransferActions : public TabLogic::IInstrumentActions {
public:
    explicit CTransferActions(CInstrumentTransfer& transfer) : m_transfer(transfer) {}
    bool IsInstrumentAvailable() override { return m_transfer.IsInstrumentAvailable(); }
    int TransferDownload(const wxString& path) override { return m_transfer.TransferDownload(path); }

private:
    CInstrumentTransfer& m_transfer;
};

// Needs the protocol manager, so it can be called only after Connect has created it.
void CGenerateRun::Settle()
{
    VaskTool::SettleManager(m_rig.GetBus(), *m_pm, m_clock);
}

// Brings up the simulated instrument in a fixed order: load the store, publish the bus, create the
// protocol manager, plug in, settle, and read the partitions. Only then are the transfer and its
// actions built on the connected manager. A false answer ends Run with exit code 1.
bool CGenerateRun::Connect()
{
    if (!m_rig.Load()) {
        std::fprintf(stderr, "generate: cannot read the store in %s\n", m_options.simDir.c_str());
        return false;
    }
    // The manager created below is meant to work on this bus, so the bus has to be the published
    // backend first.
    m_busGuard = std::make_unique<Kivo::TScopedService<Kivo::USB::IBackendProvider>>(m_rig.GetBus());
    using namespace Kivo::ProtocolManager;
    SFileManagerConfig settings;
    settings.m_cacheLimit = 1024;
    m_pm = std::make_unique<CManager>(Kivo::USB::CDeviceFilter(Kivo::USB::kAnyModel, 0),
                                      kProtocolFileTransfer | kProtocolUI | kProtocolMIDIX, 0, this, this, settings,
                                      kSingleDevice);
    m_rig.GetInstrument().Plug();
    // The manual clock does not move by itself; without this step, anything in the connection that
    // waits for time to pass would not come due before IsAvailable is asked.
    m_clock.Advance(250);
    Settle();
    if (!m_pm->IsAvailable()) {
        std::fprintf(stderr, "generate: the simulated instrument did not connect\n");
        return false;
    }
    // No view listens: read every partition once.
    for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
        if (m_pm->GetPartitionState(p) == 0)
            Settle();
    m_transfer = std::make_unique<CInstrumentTransfer>(this, this, this);
    m_transfer->AttachManager(m_pm.get());
    m_actions = std::make_unique<CTransferActions>(*m_transfer);
    m_changer.Hold();
    m_changer.SetInstrument(m_pm.get());
    m_changer.SetSynchronized(true);
    m_changer.Release();
    // Only the ends of the transfer's own queues count from here on.
    m_completion = -1;
    return true;
}

// Each end of the protocol manager's queue continues the transfer's step, as the view's
// idle notification does. A queue may already have ended while the generation's loop
// drained its events: that end is kept in m_completion and taken here, never dropped.
void CGenerateRun::FollowTransfer()
{
    // The limit of 16 rounds ends the loop even if the transfer never gets back to kStepNone.
    for (int round = 0; round < 16 && m_transfer->GetStep() != CInstrumentTransfer::kStepNone; ++round) {
        // Settles only when no result is waiting. If the generation's loop already left a 0 here,
        // the first round uses it at once and the second round settles for the next one.
        if (m_completion < 0)
            Settle();
        if (m_completion < 0) {
            std::printf("waiting: the transfer's queue never ended\n");
            break;
        }
        const int32_t result = m_completion;
        // Cleared before the call below, because the next step can start a queue whose end OnIdle
        // records at once; clearing afterwards would lose that result.
        m_completion = -1;
        m_transfer->TransferCompleted(result, 0, 0);
    }
    // Lets work started by the last step come to its end before the caller prints the sync state.
    Settle();
}

int CGenerateRun::Run()
{
    m_progress = Progress::CProgress::Create();
    // Attached before connecting and opening, so that states raised by those steps are printed
    // too.
    m_progress->SetListener(true, &m_printer);
    m_cache.SetBackgroundRendering(false);
    if (m_options.sim) {
        if (!Connect())
            return 1;
    } else {
        m_actions = std::make_unique<CNoInstrument>();
    }
    wxFileName in(wxString::FromUTF8(m_options.project));
    // The output goes to in.GetPath(). For a bare file name that path would be empty, and the
    // separator added below would then point to the root folder.
    in.MakeAbsolute();
    m_manager = std::make_unique<Project::CProjectManager>(this);
    if (m_manager->OpenProject(in.GetFullPath()) != Project::CProjectManager::kDone) {
        std::fprintf(stderr, "generate: cannot open %s\n", m_options.project.c_str());
        return 1;
    }
    m_progress->SetAppState(kProjectOpened, kAppStateNoMessage, -1);
    m_changer.OnProjectChanged(m_manager->GetProject(), Project::CSyncInfo(Project::ESync::kAll));
    // Takes a reference to the actions, so one of the two kinds must have been chosen above.
    m_engine = std::make_unique<TabLogic::CGenerateEngine>(m_jobs, *m_actions, m_progress);
    const Kivo::Codec::CodecVersion& version =
        Codec::GetCodecVersion(Codec::GetCodecVersionList(), Codec::kDefaultCodecVersionIndex);
    // As the program's view saves before it generates: the file takes the instrument's name,
    // beside the project, so that the instrument's copy is found by that name.
    const wxString name = m_manager->GetProject().GetInstrumentParamValue(Project::kInstName).GetText();
    const Codec::EncodeOutputNames names(version, in.GetPath() + wxFileName::GetPathSeparator() + name);
    // Created before Generate is called, so that OnEncodeFinished finds a loop to stop.
    m_loop.reset(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    // The loop runs only if generation started and has not ended yet. If Generate refuses, or the
    // end was reported during the call, nothing would be left to stop the loop.
    if (m_engine->Generate(version, names, m_options.transfer, this) && !m_finished)
        m_loop->Run();
    // Waits, up to a limit, for threads to leave before the engine's state and output path are
    // read.
    Kivo::Thread::CThreadBase::WaitUntilAllLeft(10000);
    // The transfer and the protocol manager exist only with --sim, so that is tested first.
    if (m_options.sim && m_engine->GetState() == TabLogic::CGenerateEngine::kStateTransferring)
        FollowTransfer();
    // The "Generated" status of a run without instrument gives way to idle after 50 ms.
    m_clock.Advance(50);
    std::printf("output %s\n", Utf8(m_engine->GetOutputPath()).c_str());
    if (m_options.sim)
        std::printf("sync %d\n", m_changer.GetSyncState());
    // The exit code follows the flag from OnEncodeFinished; how a transfer went shows in the state
    // lines and the sync line.
    return m_failed ? 1 : 0;
}

// Takes options in any order around a single project path. A second path, an unknown option or an
// empty word makes it answer false.
bool ParseGenerateOptions(const VaskTool::Args& args, SGenerateOptions& o)
{
    for (const std::string& a : args) {
        if (a == "--transfer") {
            o.transfer = true;
        } else if (a == "--sim") {
            o.sim = true;
        } else if (a.rfind("--sim=", 0) == 0) {
            o.sim = true;
            // The prefix "--sim=" is six characters long, so "--sim=store" yields "store".
            o.simDir = a.substr(6);
        } else if (!a.empty() && a[0] != '-' && o.project.empty()) {
            o.project = a;
        } else {
            return false;
        }
    }
    // Options alone are not enough; a project must have been named.
    return !o.project.empty();
}

// Answers 2 for wrong usage, 1 when setup, generation or saving the store failed, and 0 otherwise.
int Generate(const VaskTool::Args& args)
{
    SGenerateOptions o;
    if (!ParseGenerateOptions(args, o)) {
        std::fprintf(stderr, "usage: vask-tool generate PROJECT [--transfer] [--sim[=DIR]]\n");
        return 2;
    }
    CGenerateRun run(o);
    const int result = run.Run();
    // Sends the state lines out before the store is saved, so they are not held back by that step.
    std::fflush(stdout);
    // The store is saved whatever the result was, and a failed save turns a 0 into 1.
    return run.Save() ? result : 1;
}

// Nothing refers to this object afterwards; constructing it is what hands over the command's name,
// usage text and handler.
VaskTool::CRegister generate("generate", "PROJECT [--transfer] [--sim[=DIR]]  (the editor's generation engine "
                             "with the status line's state machine; --sim sends to the simulated instrument)",
                             Generate);

}  // namespace
