// "vask-tool feature run [--sim[=DIR] [--sim-model ID] [--sim-content V|-1]] --mask M SCRIPT"
// (content version V, 0 unless given; -1 keeps the simulated instrument's own): a whole protocol
// manager made with feature mask M and the real file manager. With --sim it runs over the
// simulated instrument on the simulated USB bus, on a manual clock; without, over the USB
// port manager and libusb with the program's device filter and protocols, in real time
// ("No instrument connected" and exit 1 when none answers within the scan time). Lines: "backup PATH [--update
// yes|no]" and "restore PATH [--confirm yes|no]" through the feature handler's entry
// points, the chooser answered with PATH; "export DIR [--overwrite yes|no|cancel]" (the
// folder chooser answered with DIR), "pconvert P... [--proceed yes|no]", "bankdl P FOLDER
// [--bank B|all] [--replace] [--confirm yes|no]" (a folder download through the bank
// download dialog's plan), "relink P:B:L [--dep N] [--with P:B:L]", "substitute P:B:L
// FILE [--replace yes|no|cancel] [--continue yes|no]", "bundle-up P:B:L... FILE
// [--bank B] [--update yes|no] [--continue yes|no]" and "bundle-down FILE P[:B[:L]] [--bank B]
// [--replace] [--download-only] [--replace-file yes|no|cancel]" (the wizard answered with the
// options); and the lines of "vask-tool fm run" for setting
// up the instrument. Every status text, box and change of the overall progress is printed,
// and the partitions' file lists close the run. With --sim=DIR the store is loaded from DIR
// (when it holds one) and saved back afterwards.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/feature/BackupTexts.h"
#include "kivo/filemanager/feature/BankPlan.h"
#include "kivo/filemanager/feature/FeatureDialogs.h"
#include "kivo/filemanager/feature/backup/Backup.h"
#include "kivo/filemanager/feature/backup/Bundle.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/ManagerSetup.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/libusb/LibusbBackend.h"
#include "programs/convert/frontend/DownloadConversion.h"
#include "tools/siminstrument/SimRig.h"
#include "tools/vask-tool/CmdFmRun.h"
#include "tools/vask-tool/SimSettle.h"

namespace {

using namespace VaskTool::FmRun;

// 1 << 20 is 1048576 bytes. The script is held whole in memory, first as bytes and then as the
// string the line loop reads, so its size needs a bound.
constexpr uint64_t kMaxFeatureScriptBytes = 1 << 20;
// How long a run without --sim waits for an instrument to connect, as "device" does.
constexpr int kScanMs = 5000;

// Filled by ParseFeatureRunOptions and copied into CFeatureRun. The mask has its own "given" flag
// because 0 is a mask the user may ask for: "--mask 0" runs, while leaving the option out prints
// the usage. An empty simDir with sim set means a simulated run without a store directory.
struct SFeatureOptions {
    bool sim = false;
    std::string simDir;
    SimInstrument::SIdentity identity;
    uint32_t mask = 0;
    bool maskGiven = false;
    int32_t contentVersion = 0;  // -1: the simulated instrument's own
    std::string script;
};

// Walks the arguments once and stops at the first bad one, after a message on the error stream. An
// option given twice keeps its last value. Whether a mask and a script were given at all is left
// to FeatureRunCommand.
bool ParseFeatureRunOptions(const VaskTool::Args& args, SFeatureOptions& o)
{
    o.identity.modelStore = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that takes a value matches its branch only when another argument follows. So
        // "--mask" as the last argument falls through to the final else and is reported as
        // incomplete, and args[++i] never reads past the end.
        const bool hasValue = i + 1 < args.size();
        char* end = nullptr;
        if (a == "--sim") {
            o.sim = true;
        } else if (a.rfind("--sim=", 0) == 0) {
            o.sim = true;
            // Six characters are "--sim=", so "--sim=store" gives "store". With nothing after the
            // equals sign the directory is empty, the same as plain "--sim".
            o.simDir = a.substr(6);
        } else if (a == "--sim-model" && hasValue) {
            // Base 0 takes decimal, 0x hexadecimal and leading-zero octal, so "0x10" is 16. The
            // emptiness test is separate because for an empty string end points at the terminator
            // and *end is 0, just as after a good number; *end catches trailing characters such as
            // "12a".
            const long id = std::strtol(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || id < 0 || id > INT32_MAX)
                return std::fprintf(stderr, "feature run: bad model id '%s'\n", args[i].c_str()), false;
            o.identity.modelId = int32_t(id);
        } else if (a == "--sim-content" && hasValue) {
            // Read like the model id, but the range starts at -1, the value that makes
            // StartSimulated leave the instrument's own version alone.
            const long version = std::strtol(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || version < -1 || version > INT32_MAX)
                return std::fprintf(stderr, "feature run: bad content version '%s'\n", args[i].c_str()), false;
            o.contentVersion = int32_t(version);
        } else if (a == "--mask" && hasValue) {
            const unsigned long mask = std::strtoul(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || mask > 0xFFFFFFFFul)
                return std::fprintf(stderr, "feature run: bad mask '%s'\n", args[i].c_str()), false;
            o.mask = uint32_t(mask);
            o.maskGiven = true;
        } else if (!a.empty() && a[0] != '-' && o.script.empty()) {
            // The first argument without a leading dash is the script. A second one no longer
            // meets the empty-script condition and ends in the branch below as unknown.
            o.script = a;
        } else {
            std::fprintf(stderr, "feature run: unknown or incomplete argument '%s'\n", a.c_str());
            return false;
        }
    }
    return true;
}

// The run: the main frame, progress object, prompt and feature dialogs, all printing.
class CFeatureRun final : public CContext,
                          public Kivo::ProtocolManager::ICallback,
                          public Kivo::ProtocolManager::IProgress,
                          public Kivo::IUserPrompt,
                          public Kivo::FileManager::Feature::IFeatureDialogs {
public:
    // Chooses the clock and the bus before any manager exists; Start makes the manager later, over
    // whatever is installed here. With --sim that is the manual clock and the rig's bus, otherwise
    // the libusb provider with the clock left as it is. The guards are optional members because
    // the choice is known only at run time.
    explicit CFeatureRun(const SFeatureOptions& o) : m_options(o)
    {
        if (o.sim) {
            m_clockGuard.emplace(m_clock);
            m_rig = std::make_unique<SimInstrument::CSimRig>(o.identity, o.simDir);
            m_busGuard.emplace(m_rig->GetBus());
        } else {
            m_busGuard.emplace(m_libusb);
        }
    }

    bool Start();
    // Without a rig there is no store to write, which counts as success, so a USB run keeps the
    // exit status of its script.
    bool Save() { return !m_rig || m_rig->Save(); }
    void PrintFinalLists();
    // Reads every partition the first time a line needs the instrument's lists: the backup,
    // restore, export, relink and substitute read the partitions they work on themselves.
    void ReadBeforeSetUp();
    void ReadEveryPartition();
    // Valid only after Start has made the manager; until then m_pm is null.
    Kivo::ProtocolManager::CFeatureHandler& Features() { return m_pm->GetFeatureHandler(); }
    int32_t Download(const SFileLocation& location, const Kivo::FileManager::CLocalFileCollection& files)
    {
        return m_pm->DownloadFiles(location, files, 0);
    }

    // The answers of the next chooser and boxes.
    std::deque<wxString> m_files;
    // While empty, the folder chooser is answered as cancelled. Unlike a path in m_files it is not
    // used up by a chooser, so the export line clears it itself.
    wxString m_folder;
    int m_boxAnswer = wxOK;
    std::deque<int> m_boxAnswers;  // taken first, one a box
    int m_contentsAnswer = wxID_OK;
    // The bank download dialog's choices: bank entry (-1 as planned, -2 all banks),
    // replace radio, Download or Cancel.
    int32_t m_bankEntry = -1;
    bool m_bankReplace = false;
    bool m_bankDownload = true;
    // The relink dialogs' answers: the dependency row and the file chosen on the instrument.
    int32_t m_dependency = -1;
    // A negative partition stands for "no file chosen" and makes ShowReplace answer Cancel.
    SFileLocation m_with{-1, -1, -1};
    Kivo::FileManager::Feature::SBundleDownloadAnswer m_wizardAnswer;

    // CContext
    Kivo::FileManager::CFileManager& Manager() override
    {
        // A dynamic_cast of a null pointer gives null, so a missing file manager and one of
        // another type both lead to the CLineError below. RunFeatureScript catches that and ends
        // the run with status 2.
        auto* adapter = dynamic_cast<Kivo::ProtocolManager::CFileManagerAdapter*>(m_pm->GetFileManager());
        if (!adapter)
            throw CLineError("no file manager: the instrument is not connected");
        return adapter->GetFileManager();
    }
    SimInstrument::CSimInstrument& Instrument() override
    {
        if (!m_rig)
            throw CLineError("only with --sim: there is no simulated instrument");
        return m_rig->GetInstrument();
    }
    void Settle() override;
    // Hands the answer back unchanged so that a caller can test it in the same expression, as
    // ReadEveryPartition does. Any value other than 0 marks the current line as failed and prints
    // the manager's text for it; 0 prints nothing.
    int32_t Report(const char* verb, int32_t answer) override
    {
        if (answer != 0) {
            NoteLineFailed();
            std::printf("%s: %d %s (%s)\n", verb, answer, Utf8(m_pm->GetResultText(answer)).c_str(),
                        OneLine(m_pm->GetErrorText()).c_str());
        }
        return answer;
    }
    void PrintFiles(int32_t partition) override;

    // Kivo::ProtocolManager::ICallback
    void OnContentChanged() override {}
    void OnSynchronised(int32_t result) override { std::printf("synchronised %d\n", result); }
    void OnDisconnected() override { std::printf("disconnected\n"); }
    void OnProtocolsNotSupported(const wxString& text) override { std::printf("protocols %s\n", Utf8(text).c_str()); }
    void OnIdle(int32_t) override {}
    void OnBusy() override {}
    void OnClosed() override {}
    void OnStatusText(const wxString& text, int32_t field, int32_t) override
    {
        // Only field 0 is printed; texts for other fields are dropped. The progress object's
        // SetStatusText uses the same prefix, so the two sources look alike in the output.
        if (field == 0)
            std::printf("status: %s\n", OneLine(text).c_str());
    }
    void OnInstrumentEvent(const wxEvent&) override {}
    void ShowError(const wxString& message, const wxString& caption) override
    {
        NoteLineFailed();
        std::printf("box: %s: %s\n", OneLine(caption).c_str(), OneLine(message).c_str());
    }
    void OnPartitionCheck(int32_t, int32_t, const wxString&) override {}

    // IProgress
    void SetStatusText(const wxString& text) override { std::printf("status: %s\n", OneLine(text).c_str()); }
    void EnableCancel(bool) override {}
    void Reserved4(int32_t value) override { std::printf("reported %d\n", value); }
    void OnTargetPartition(int32_t, int32_t) override {}
    // Prints only when the rounded percentage changes, which keeps the output short: 12.2 and then
    // 12.4 give one "progress 12", and 12.6 gives "progress 13". The last value starts at -1 so
    // that a first 0 is printed, and it is not reset between operations, so a new one that starts
    // at 0 after 100 shows up again.
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord& record) override
    {
        const long percent = std::lround(record.m_percent);
        if (percent != m_lastPercent)
            std::printf("progress %ld\n", percent);
        m_lastPercent = percent;
        return false;
    }

    // IUserPrompt
    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        // An error box fails the line whatever answer the script has for it; other boxes do not.
        if (style & wxICON_ERROR)
            NoteLineFailed();
        std::printf("box: %s: %s\n", OneLine(title).c_str(), OneLine(text).c_str());
        // Queued answers go first, one a box, and m_boxAnswer serves every box after that. With
        // wxNO queued and wxYES standing, the first box gets No and the following ones get Yes.
        if (!m_boxAnswers.empty()) {
            const int answer = m_boxAnswers.front();
            m_boxAnswers.pop_front();
            return answer;
        }
        return m_boxAnswer;
    }
    bool ChooseFile(const Kivo::SFileRequest& request, Kivo::SFileAnswer& answer) override
    {
        std::printf("chooser: %s [%s]\n", OneLine(request.m_message).c_str(), Utf8(request.m_file).c_str());
        // Each chooser uses up one path. A second chooser during the same line finds the queue
        // empty and is answered as cancelled instead of getting the same path again.
        if (m_files.empty())
            return false;
        answer.m_path = m_files.front();
        // Both the single path and the list are filled, so a caller gets the same file from either
        // field.
        answer.m_paths = {answer.m_path};
        m_files.pop_front();
        return true;
    }
    bool ChooseFolder(const Kivo::SFolderRequest& request, wxString& folder) override
    {
        std::printf("folder chooser %s: %s [%s]\n", Utf8(request.m_windowName).c_str(),
                    OneLine(request.m_message).c_str(), Utf8(request.m_folder).c_str());
        if (m_folder.empty())
            return false;
        folder = m_folder;
        return true;
    }

    // IFeatureDialogs
    int ShowBackupContents(const wxString& archive, const wxString&) override
    {
        std::printf("contents: %s -> %s\n", Utf8(archive).c_str(), m_contentsAnswer == wxID_OK ? "Restore" : "Cancel");
        return m_contentsAnswer;
    }
    int ShowBankDownload(Kivo::FileManager::Feature::CBankDownloadPlan& plan) override
    {
        // "All banks" is not selected here, only checked: when the plan does not stand at all
        // banks already, a line says so and the plan goes on as it is. A number of 0 or more
        // selects that entry, and -1 leaves the planned one.
        if (m_bankEntry == Kivo::FileManager::Feature::CBankDownloadPlan::kAllBanks) {
            if (!plan.IsAllBanks())
                std::printf("bank download: all banks are not offered\n");
        } else if (m_bankEntry >= 0) {
            plan.SelectEntry(m_bankEntry);
        }
        // The entry and the replace choice are both set before the summary, bank and warning are
        // printed, so the printed line shows the plan as it will be judged below, even when the
        // answer turns out to be Cancel.
        plan.SetReplace(m_bankReplace);
        std::printf("bank download: %s; bank %d; %s; %s\n", OneLine(plan.GetSourceSummary()).c_str(),
                    plan.GetSelectedBank(), plan.IsReplaceMode() ? "replace" : "add",
                    plan.GetWarningText().empty() ? "ok" : OneLine(plan.GetWarningText()).c_str());
        // The order matters: ConfirmDownload is reached only when the script wants the download
        // and the plan allows it, so a disabled download is cancelled without being confirmed
        // first.
        if (!m_bankDownload || !plan.IsDownloadEnabled() || !plan.ConfirmDownload()) {
            std::printf("bank download -> Cancel\n");
            return wxID_CANCEL;
        }
        std::printf("bank download -> Download %u files\n", plan.GetFilesToDownload().Size());
        return wxID_OK;
    }
    int ShowReplace(const Kivo::FileManager::Feature::SReplaceRequest& request,
                    Kivo::FileManager::Feature::SReplaceResult& result) override
    {
        std::printf("replace dialog %d: \"%s\" -> %s\n", request.m_mode, Utf8(request.m_sourceText).c_str(),
                    m_with.m_partition < 0 ? "Cancel" : LocationText(m_with).c_str());
        // The script can name only a file on the instrument through --with, so an accepted answer
        // sets m_onInstrument and gives the location. Without --with this is a Cancel.
        if (m_with.m_partition < 0)
            return wxID_CANCEL;
        result.m_onInstrument = true;
        result.m_location = m_with;
        return wxID_OK;
    }
    int ShowDepSelect(Kivo::FileManager::ICommandEx*, const SFileLocation& location, int32_t& index) override
    {
        std::printf("dependency choice %s -> %d\n", LocationText(location).c_str(), m_dependency);
        // The index is written on Cancel too, as -1; the returned id tells whether it is a choice.
        // Row 0 is a valid row, which is why the test below is for 0 or more.
        index = m_dependency;
        return m_dependency >= 0 ? wxID_OK : wxID_CANCEL;
    }
    int ShowBundleDownload(const Kivo::FileManager::Feature::SBundleDownloadRequest& request,
                           Kivo::FileManager::Feature::SBundleDownloadAnswer& answer) override
    {
        std::printf("wizard: %s Download, destination %s -> bank %d%s%s\n", Utf8(request.m_bundleName).c_str(),
                    LocationText(request.m_destination).c_str(), m_wizardAnswer.m_bank,
                    m_wizardAnswer.m_replace ? ", replace" : "", m_wizardAnswer.m_downloadOnly ? ", download only" : "");
        // The wizard has no Cancel here: it takes the options that the bundle-down line stored in
        // m_wizardAnswer and answers OK.
        answer = m_wizardAnswer;
        return wxID_OK;
    }

private:

    bool StartSimulated(Kivo::ProtocolManager::SFileManagerConfig& settings);
    bool StartOnUsb(Kivo::ProtocolManager::SFileManagerConfig& settings);
    // Runs the event loop in real time until done answers true or limitMs pass (never with
    // a negative limit); answers done's last answer.
    bool RunUntil(const std::function<bool()>& done, int limitMs);

    SFeatureOptions m_options;
    // Set once by ReadBeforeSetUp and never cleared, so the reading ahead of a line happens at
    // most once in a run.
    bool m_setUpRead = false;
    long m_lastPercent = -1;
    // Declared before its guard, and so destroyed after it. The members below follow the same
    // rule: each guarded object comes before the guard that refers to it, and reordering them
    // would leave a guard holding a destroyed object.
    Kivo::CManualClock m_clock;
    std::optional<Kivo::TScopedService<Kivo::IClock>> m_clockGuard;  // only with --sim
    Kivo::Product::CProductFactory m_products;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_productsGuard{m_products};
    Kivo::ProtocolManager::CFileManagerFactory m_fileManagers;
    Kivo::TScopedService<Kivo::ProtocolManager::IFileManagerFactory> m_fileManagersGuard{m_fileManagers};
    Kivo::FileManager::Feature::CFeatureFactory m_features;
    Kivo::TScopedService<Kivo::ProtocolManager::IFeatureFactory> m_featuresGuard{m_features};
    // The run installs itself as the prompt and, below, as the feature dialogs. Boxes and choosers
    // raised inside the features therefore land in the overrides above and are answered from the
    // script.
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{*this};
    Kivo::TScopedService<Kivo::FileManager::Feature::IFeatureDialogs> m_dialogsGuard{*this};
    // A converted bundle's summary goes through the prompt above.
    Kivo::TScopedService<Kivo::FileManager::Feature::IConversionSummary> m_summaryGuard{
        Programs::programConverter::GetConversionSummary()};
    std::unique_ptr<SimInstrument::CSimRig> m_rig;  // only with --sim
    Kivo::USB::CLibusbProvider m_libusb;
    std::optional<Kivo::TScopedService<Kivo::USB::IBackendProvider>> m_busGuard;
    // Declared last so that it is destroyed first, while the factories, the prompt, the rig, the
    // USB provider and the bus guard it was made with still exist. It stays null until Start.
    std::unique_ptr<Kivo::ProtocolManager::CManager> m_pm;
};

void CFeatureRun::Settle()
{
    // The manual clock stands still unless something advances it, so waiting in a real event loop
    // would not move a simulated run on. SettleManager gets the bus, the manager and the clock and
    // does the work without the loop.
    if (m_rig) {
        VaskTool::SettleManager(m_rig->GetBus(), *m_pm, m_clock);
        return;
    }
    // A running queue always ends: done, failed, cancelled or cut off by a disconnection.
    RunUntil([this] { return m_pm->IsIdle(); }, -1);
}

bool CFeatureRun::RunUntil(const std::function<bool()>& done, int limitMs)
{
    // A condition that already holds needs no loop, so settling an idle manager returns at once.
    if (done())
        return true;
    wxConsoleEventLoop loop;
    const int64_t start = Kivo::GetClock().MonotonicMillis();
    bool answer = false;
    // The loop handles events while this timer asks done every 20 ms. The time limit is looked at
    // only on a tick, so a limit of 5000 ms can run over by about one period. The lambda refers to
    // locals of this method; the timer is stopped before they go out of scope.
    std::unique_ptr<Kivo::ITimer> poll = Kivo::GetClock().CreateTimer([&] {
        answer = done();
        if (answer || (limitMs >= 0 && Kivo::GetClock().MonotonicMillis() - start >= limitMs))
            loop.Exit(0);
    });
    poll->StartPeriodic(20);
    loop.Run();
    poll->Stop();
    return answer;
}

bool CFeatureRun::Start()
{
    using namespace Kivo::ProtocolManager;
    SFileManagerConfig settings;
    // Holds only for a simulated run; StartOnUsb replaces it with the program's own limit.
    settings.m_cacheLimit = 1024;
    return m_rig ? StartSimulated(settings) : StartOnUsb(settings);
}

void CFeatureRun::ReadEveryPartition()
{
    // Asking for a partition's state is what starts its reading, and Settle waits for the end
    // before the next one is asked for. A partition is passed over while the manager is busy, and
    // one that is refused is reported as "sync" without stopping the others.
    for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
        if (m_pm->IsIdle() && Report("sync", m_pm->GetPartitionState(p)) == 0)
            Settle();
}

void CFeatureRun::ReadBeforeSetUp()
{
    // No view listens: the set-up lines and the features that do not read partitions
    // themselves see the instrument once it has been read.
    if (m_setUpRead)
        return;
    // Set before the reading, so a failed attempt is not repeated ahead of every later line.
    m_setUpRead = true;
    ReadEveryPartition();
}

bool CFeatureRun::StartOnUsb(Kivo::ProtocolManager::SFileManagerConfig& settings)
{
    using namespace Kivo::ProtocolManager;
    // The program's own models and protocols, with the chosen features.
    const SApplicationManagerSetup setup = GetApplicationManagerSetup();
    // Only these three settings are taken from the program's set-up, together with its filter and
    // protocols below. The feature mask comes from the command line, which is the point of the
    // command.
    settings.m_uniqueNames = setup.m_settings.m_uniqueNames;
    settings.m_cacheOption = setup.m_settings.m_cacheOption;
    settings.m_cacheLimit = setup.m_settings.m_cacheLimit;
    // The run is passed twice, once as the callback and once as the progress object.
    m_pm = std::make_unique<CManager>(setup.m_filter, setup.m_protocols, m_options.mask, this, this, settings,
                                      kSingleDevice);
    if (!RunUntil([this] { return m_pm->IsAvailable(); }, kScanMs)) {
        // Standard output is flushed before each message on the error stream, so that the two stay
        // in order when both go to the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "No instrument connected\n");
        return false;
    }
    Settle();
    // Asked again because Settle runs the event loop, and the instrument can be unplugged during
    // it.
    if (!m_pm->IsAvailable()) {
        std::fflush(stdout);
        std::fprintf(stderr, "feature run: the instrument went away while it was read\n");
        return false;
    }
    return true;
}

bool CFeatureRun::StartSimulated(Kivo::ProtocolManager::SFileManagerConfig& settings)
{
    // The store is loaded before the manager is made and the instrument plugged in, so the first
    // reading already finds the saved content. When this fails, FeatureRunCommand returns before
    // Save and the directory is not written.
    if (!m_rig->Load()) {
        std::fprintf(stderr, "feature run: cannot read the store in %s\n", m_options.simDir.c_str());
        return false;
    }
    using namespace Kivo::ProtocolManager;
    // The filter lets any model through, so --sim-model can name a model outside the program's own
    // filter.
    m_pm = std::make_unique<CManager>(Kivo::USB::CDeviceFilter(Kivo::USB::kAnyModel, 0),
                                      kProtocolFileTransfer | kProtocolUI | kProtocolMIDIX, m_options.mask, this, this,
                                      settings, kSingleDevice);
    // By default a content layout most models of the catalogue read.
    if (m_options.contentVersion >= 0)
        m_rig->GetInstrument().GetFileTransfer()->SetContentVersion(m_options.contentVersion);
    // Plugged in only now, with the manager made and the content version set, so the manager sees
    // the instrument arrive in its final state.
    m_rig->GetInstrument().Plug();
    // Time passes here only when told to. This step lets timers of up to 250 ms come due before
    // the manager is settled and asked whether it is available.
    m_clock.Advance(250);
    Settle();
    if (!m_pm->IsAvailable()) {
        std::fprintf(stderr, "feature run: the simulated instrument did not connect\n");
        return false;
    }
    return true;
}

void CFeatureRun::PrintFiles(int32_t partition)
{
    const Kivo::FileManager::CPartition& p = m_pm->GetPartitionConst(partition);
    std::printf("partition %d \"%s\": %zu files\n", partition, Utf8(p.GetName()).c_str(), p.GetFileCount());
    // The map can hold entries without a file; they are skipped because location, name and size
    // are read through the pointer.
    for (const auto& entry : p.GetFileMap())
        if (entry.second)
            std::printf("  %s \"%s\" %d bytes\n", LocationText(entry.second->GetFileLocation()).c_str(),
                        Utf8(entry.second->GetName()).c_str(), entry.second->GetSize());
}

void CFeatureRun::PrintFinalLists()
{
    std::printf("> final\n");
    // Everything is read again, since script lines may have changed the content. All reading is
    // done before the first list is printed, so status and progress lines do not break up the
    // lists.
    ReadEveryPartition();
    for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
        PrintFiles(p);
}

// "yes", "no" or "cancel" after the option as a box's answer, else the default.
int YesNoCancel(const VaskTool::Args& args, const char* option, int otherwise)
{
    // Stopping one short of the end keeps args[i + 1] valid, and an option that is the last word
    // gets the default. The first occurrence decides: "--overwrite no" gives wxNO, and any word
    // other than the three throws.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option) {
            if (args[i + 1] == "yes")
                return wxYES;
            if (args[i + 1] == "no")
                return wxNO;
            if (args[i + 1] == "cancel")
                return wxCANCEL;
            throw CLineError(std::string(option) + " takes yes, no or cancel");
        }
    return otherwise;
}

// "yes" or "no" after the option, else the default.
bool YesNo(const VaskTool::Args& args, const char* option, bool otherwise)
{
    // The same search as in YesNoCancel, but "cancel" is refused here because the caller needs a
    // plain choice between two values.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option) {
            if (args[i + 1] != "yes" && args[i + 1] != "no")
                throw CLineError(std::string(option) + " takes yes or no");
            return args[i + 1] == "yes";
        }
    return otherwise;
}

// A feature line's answer; a refusal because the mask lacks the line's feature names the bit.
// cancelled: the answer of a question the script answered No or Cancel, which fails nothing.
void PrintAnswer(CFeatureRun& run, const std::string& verb, uint32_t bit, int32_t answer, int32_t cancelled = 0)
{
    std::printf("answer %d\n", answer);
    // The default for cancelled is 0, so a caller that passes nothing treats only 0 as no failure.
    // The backup and restore lines pass kBackupCancelled, which makes the script's own No
    // harmless.
    if (answer == 0 || answer == cancelled)
        return;
    run.NoteLineFailed();
    // The hint needs both tests: the refusal code alone could have another cause while the feature
    // is present. The bit is printed twice because the constant is itself the value to give to
    // --mask.
    if (answer == Kivo::ProtocolManager::kFeatureMissing && !run.Features().GetFeature(bit))
        std::printf("%s: needs bit %u of the mask (--mask %u)\n", verb.c_str(), bit, bit);
}

// A backup or restore that started but did not complete (other than by the script's No).
void NoteBackupResult(CFeatureRun& run)
{
    using namespace Kivo::FileManager::Feature;
    // A null feature or one of another type gives null here and changes nothing. The result is
    // meaningful only once the queue has ended, so the caller settles first and calls this only
    // when the start was answered with 0.
    const auto* backup =
        dynamic_cast<const CBackup*>(run.Features().GetFeature(Kivo::ProtocolManager::kFeatureBackup));
    if (backup && backup->GetLastResult() != kBackupSuccess && backup->GetLastResult() != kBackupCancelled)
        run.NoteLineFailed();
}

// 0 when every line succeeded; 1 when a line failed or was refused (the lines after it
// still run; the numbers of the failed lines go to the error stream); 2 at the first line
// that cannot be run.
int RunFeatureScript(CFeatureRun& run, const std::string& text)
{
    using namespace Kivo::ProtocolManager;
    std::istringstream script(text);
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
        // The carriage return is in the set so that an empty line of a script with Windows line
        // ends counts as blank.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        try {
            const std::vector<std::string> words = SplitWords(line);
            // Taking begin() + 1 needs at least one word, which is why blank lines are passed over
            // before the split.
            const VaskTool::Args args(words.begin() + 1, words.end());
            // Echoed before anything is done, so the status texts, boxes and answers that follow
            // belong to this line.
            std::printf("> %s\n", line.substr(first).c_str());
            // The verbs that do not trigger the one-time reading. Of the lines handled here,
            // pconvert, bankdl, bundle-up and bundle-down do trigger it, as do the "fm run" verbs.
            // A new feature verb that relies on lists already read must stay off this list.
            static const char* const kSelfReading[] = {"backup", "restore", "export", "relink", "substitute"};
            if (std::find(std::begin(kSelfReading), std::end(kSelfReading), words[0]) == std::end(kSelfReading))
                run.ReadBeforeSetUp();
            if (words[0] == "backup" || words[0] == "restore") {
                if (args.empty())
                    throw CLineError(words[0] + " needs a PATH");
                run.m_files.push_back(wxString::FromUTF8(args[0]));
                int32_t answer = 0;
                if (words[0] == "backup") {
                    // Without --update a box raised by the backup is answered Cancel, so replacing
                    // something has to be asked for in the script. A restore is the other way
                    // round: --confirm defaults to yes and answers the contents dialog, while its
                    // boxes get OK.
                    run.m_boxAnswer = YesNo(args, "--update", false) ? wxOK : wxCANCEL;
                    answer = run.Features().StartBackup();
                } else {
                    run.m_contentsAnswer = YesNo(args, "--confirm", true) ? wxID_OK : wxID_CANCEL;
                    run.m_boxAnswer = wxOK;
                    answer = run.Features().Restore();
                }
                // Drops a path that was not asked for, for example when the feature was refused
                // before its chooser. Left in the queue, it would answer the chooser of a later
                // line.
                run.m_files.clear();
                // A restore of a file that is no archive answers "cancelled" too, after its error box.
                PrintAnswer(run, words[0], kFeatureBackup, answer, Kivo::FileManager::Feature::kBackupCancelled);
                // The answer above only tells whether the work was started; the work itself runs
                // here. That is why the result of the backup object is checked after this call.
                run.Settle();
                if (answer == 0)
                    NoteBackupResult(run);
            } else if (words[0] == "export") {
                if (args.empty())
                    throw CLineError("export needs a DIR");
                run.m_folder = wxString::FromUTF8(args[0]);
                run.m_boxAnswer = YesNoCancel(args, "--overwrite", wxYES);
                PrintAnswer(run, words[0], kFeatureExport, run.Features().ExportStart());
                // Cleared before settling, so the chooser has to come up within ExportStart. The
                // box answer stays in place for boxes raised while the export runs.
                run.m_folder.clear();
                run.Settle();
            } else if (words[0] == "pconvert") {
                std::vector<uint32_t> partitions;
                for (size_t i = 0; i < args.size(); ++i) {
                    // The option and its value are stepped over here, since they are no partition
                    // numbers; YesNo reads them below. Thus "pconvert 0 2 --proceed no" collects 0
                    // and 2 and answers the boxes with No. With no numbers at all the list is
                    // passed on empty.
                    if (args[i] == "--proceed") {
                        ++i;
                        continue;
                    }
                    char* end = nullptr;
                    const unsigned long p = std::strtoul(args[i].c_str(), &end, 10);
                    if (args[i].empty() || *end != 0 || p > 31)
                        throw CLineError("pconvert takes partition numbers 0 to 31, not '" + args[i] + "'");
                    partitions.push_back(uint32_t(p));
                }
                run.m_boxAnswer = YesNo(args, "--proceed", true) ? wxYES : wxNO;
                PrintAnswer(run, words[0], kFeatureProgramConvert,
                            run.Features().ProgramConvertSynchronize(partitions));
                run.Settle();
            } else if (words[0] == "bankdl") {
                if (args.size() < 2)
                    throw CLineError("bankdl needs P and FOLDER");
                const int32_t partition = ParseNumber(args[0], "partition");
                run.m_bankEntry = -1;
                // Starts after P and FOLDER. There is no break, so the last --bank on the line
                // counts, unlike the yes/no options, where the first one does.
                for (size_t i = 2; i + 1 < args.size(); ++i)
                    if (args[i] == "--bank")
                        run.m_bankEntry = args[i + 1] == "all" ? Kivo::FileManager::Feature::CBankDownloadPlan::kAllBanks
                                                               : ParseNumber(args[i + 1], "bank");
                run.m_bankReplace = std::find(args.begin(), args.end(), "--replace") != args.end();
                run.m_bankDownload = true;
                run.m_boxAnswer = YesNo(args, "--confirm", true) ? wxYES : wxNO;
                Kivo::FileManager::CLocalFileCollection files;
                files.AddFolder(wxString::FromUTF8(args[1]), 0);
                files.SetFromFolder();
                // Planned (-1) and all banks (-2) both become -1 in the target location, because
                // only a real bank number belongs there; the dialog learns of "all" through
                // m_bankEntry. So "--bank 3" sends both the location and the dialog to bank 3,
                // while "--bank all" leaves the location's bank at -1.
                const int32_t bank = run.m_bankEntry >= 0 ? run.m_bankEntry : -1;
                // Report runs while the arguments are evaluated, so the text of a failure comes
                // before the "answer" line. The bank download dialog is answered from the fields
                // set above.
                std::printf("answer %d\n", run.Report("bankdl", run.Download(SFileLocation(partition, bank, -1), files)));
                run.Settle();
            } else if (words[0] == "relink") {
                if (args.empty())
                    throw CLineError("relink needs P:B:L");
                // Both answers are reset so that those of an earlier relink line do not carry
                // over. Whichever option is missing makes its dialog answer Cancel.
                run.m_dependency = -1;
                run.m_with = SFileLocation(-1, -1, -1);
                for (size_t i = 1; i + 1 < args.size(); ++i) {
                    if (args[i] == "--dep")
                        run.m_dependency = ParseNumber(args[i + 1], "dependency");
                    if (args[i] == "--with")
                        run.m_with = ParseLocation(args[i + 1]);
                }
                PrintAnswer(run, words[0], kFeatureReplace,
                            run.Features().RelinkOrSubstitute(ParseLocation(args[0])));
                run.Settle();
            } else if (words[0] == "substitute") {
                if (args.size() < 2)
                    throw CLineError("substitute needs P:B:L and FILE");
                // One standing answer serves every box of the line. --continue supplies the
                // default and --replace overrides it: with neither the answer is Yes, "--continue
                // no" alone gives No, and "--replace cancel --continue no" gives Cancel.
                run.m_boxAnswer = YesNoCancel(args, "--replace", YesNo(args, "--continue", true) ? wxYES : wxNO);
                const Kivo::FileManager::CLocalFileRef file =
                    Kivo::FileManager::CLocalFile::Create(wxString::FromUTF8(args[1]));
                PrintAnswer(run, words[0], kFeatureReplace,
                            run.Features().SubstituteWith(ParseLocation(args[0]), file));
                run.Settle();
            } else if (words[0] == "bundle-up") {
                Kivo::FileManager::TLocations locations;
                std::string file;
                int32_t bank = -1;
                for (size_t i = 0; i < args.size(); ++i) {
                    // Stepped over with their values; YesNo reads them after the loop.
                    if (args[i] == "--update" || args[i] == "--continue") {
                        ++i;
                    } else if (args[i] == "--bank" && i + 1 < args.size()) {
                        bank = ParseNumber(args[++i], "bank");
                    } else if (i + 1 < args.size() && args[i].find(':') != std::string::npos) {
                        // A word with a colon is a location unless it is the last word of the
                        // line, which leaves room for a file path with a drive letter. In
                        // "bundle-up 0:1:2 C:/a.x" the first is a location and the second the
                        // file, so a path with a colon has to come last.
                        locations.push_back(ParseLocation(args[i]));
                    } else if (file.empty()) {
                        file = args[i];
                    } else {
                        throw CLineError("bundle-up takes P:B:L... FILE, not '" + args[i] + "'");
                    }
                }
                if (file.empty())
                    throw CLineError("bundle-up needs a FILE");
                // The file's existence decides how many answers are prepared. When it exists, the
                // answer of --update is queued for the first box, and --continue answers the ones
                // after it. For a new file nothing is queued and --continue answers them all.
                const wxString path = wxString::FromUTF8(file);
                if (wxFileName::FileExists(path))
                    run.m_boxAnswers.push_back(YesNo(args, "--update", false) ? wxYES : wxNO);
                run.m_boxAnswer = YesNo(args, "--continue", true) ? wxYES : wxNO;
                PrintAnswer(run, words[0], kFeatureBundle,
                            run.Features().BundleUpload(locations, Kivo::FileManager::CLocalFile::Create(path), bank));
                run.Settle();
                // An unused queued answer must not reach the first box of the next line.
                run.m_boxAnswers.clear();
            } else if (words[0] == "bundle-down") {
                if (args.size() < 2)
                    throw CLineError("bundle-down needs a FILE and P[:B[:L]]");
                const SFileLocation destination = ParseLocation(args[1], 1);
                run.m_wizardAnswer = Kivo::FileManager::Feature::SBundleDownloadAnswer();
                // The bank of the destination is the wizard's starting value and --bank overrides
                // it: "0:3 --bank 5" answers bank 5, while the destination passed to
                // BundleDownload keeps bank 3.
                run.m_wizardAnswer.m_bank = destination.m_bank;
                for (size_t i = 2; i < args.size(); ++i) {
                    if (args[i] == "--bank" && i + 1 < args.size())
                        run.m_wizardAnswer.m_bank = ParseNumber(args[++i], "bank");
                    else if (args[i] == "--replace")
                        run.m_wizardAnswer.m_replace = true;
                    else if (args[i] == "--download-only")
                        run.m_wizardAnswer.m_downloadOnly = true;
                    else if (args[i] == "--replace-file" && i + 1 < args.size())
                        ++i;
                    else
                        throw CLineError("bundle-down: unknown option '" + args[i] + "'");
                }
                run.m_boxAnswer = YesNoCancel(args, "--replace-file", wxYES);
                Kivo::FileManager::CLocalFileCollection files;
                PrintAnswer(run, words[0], kFeatureBundle,
                            run.Features().BundleDownload(
                                Kivo::FileManager::CLocalFile::Create(wxString::FromUTF8(args[0])), destination, files));
                run.Settle();
            } else {
                // The feature verbs are compared first, so a verb of the same name in this table
                // would not be reached. The handler gets the run as its CContext and works through
                // Manager, Instrument, Settle and Report.
                const SVerb* verb = nullptr;
                for (const SVerb& v : Verbs())
                    if (v.name == words[0])
                        verb = &v;
                if (!verb)
                    throw CLineError("unknown verb '" + words[0] + "'");
                verb->handler(run, args);
            }
        } catch (const CLineError& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "line %d: %s\n", number, e.what());
            // Leaves at once, without the end-of-line and end-of-run steps. FeatureRunCommand then
            // skips the final lists but still saves the store.
            return 2;
        }
        run.EndLine(number);
        // Flushed after every line, so the output of finished lines is already out if a later one
        // hangs or ends the program.
        std::fflush(stdout);
    }
    return run.EndOfRun("feature run");
}

const char* const kFeatureRunUsage =
    "usage: vask-tool feature run [--sim[=DIR] [--sim-model ID] [--sim-content V|-1]] --mask M SCRIPT\n"
    "without --sim the instrument on USB is used.\n"
    "script lines: backup PATH [--update yes|no]; restore PATH [--confirm yes|no];\n"
    "export DIR [--overwrite yes|no|cancel]; pconvert P... [--proceed yes|no];\n"
    "bankdl P FOLDER [--bank B|all] [--replace] [--confirm yes|no]; relink P:B:L [--dep N] [--with P:B:L];\n"
    "substitute P:B:L FILE [--replace yes|no|cancel] [--continue yes|no];\n"
    "bundle-up P:B:L... FILE [--bank B] [--update yes|no] [--continue yes|no];\n"
    "bundle-down FILE P[:B[:L]] [--bank B] [--replace] [--download-only] [--replace-file yes|no|cancel];\n"
    "and the lines of 'vask-tool fm run' (see 'vask-tool fm run --help').\n"
    "The run goes on past a line that fails. Exit status: 0 when every line succeeded; 1 when a line\n"
    "failed or was refused (a non-zero answer, an error box, a backup or restore that did not\n"
    "complete; a question the line answers no or cancel fails nothing; the failed lines are named on\n"
    "the error stream) or the run could not start; 2 when a line cannot be run (the run stops there).\n";

int FeatureRunCommand(const VaskTool::Args& args)
{
    SFeatureOptions o;
    // No arguments and --help both print the usage to standard output; only the exit status
    // differs, 2 against 0.
    if (args.empty() || args[0] == "--help") {
        std::printf("%s", kFeatureRunUsage);
        return args.empty() ? 2 : 0;
    }
    if (!ParseFeatureRunOptions(args, o))
        return 2;
    // Checked apart from parsing because either may stand anywhere on the command line, so a
    // missing one is known only at the end.
    if (!o.maskGiven || o.script.empty()) {
        std::fprintf(stderr, "%s", kFeatureRunUsage);
        return 2;
    }
    std::vector<uint8_t> bytes;
    wxString error;
    if (!Kivo::FileSystem::ReadInputFile(wxString::FromUTF8(o.script), kMaxFeatureScriptBytes, bytes, error)) {
        std::fprintf(stderr, "feature run: %s: %s\n", o.script.c_str(), error.utf8_str().data());
        return 1;
    }
    // Made only after the script has been read, so a wrong path or an oversized script ends the
    // command before a bus or an instrument is touched.
    CFeatureRun run(o);
    if (!run.Start())
        return 1;
    const int result = RunFeatureScript(run, std::string(bytes.begin(), bytes.end()));
    // The status is already fixed when the lists are read, so a partition that cannot be read here
    // prints its "sync" text without changing the exit status.
    if (result != 2)
        run.PrintFinalLists();
    std::fflush(stdout);
    // The store is saved after a stopped script too, keeping what the lines before the stop did. A
    // failed save turns any status into 1, even 0 or 2.
    return run.Save() ? result : 1;
}

// The object exists for its constructor, which runs before main and ties the command name to its
// help text and function. Nothing else here refers to it.
VaskTool::CRegister featureRun("feature run",
                               "[--sim[=DIR] [--sim-model ID]] --mask M SCRIPT  (backup, restore, sound-list export, "
                               "program conversion and program bundles through a protocol manager with feature mask M against the "
                               "instrument on USB, or the simulated one)",
                               FeatureRunCommand);

}  // namespace
