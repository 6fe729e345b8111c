// "vask-tool instrument send FILE --sim[=DIR] [--fill-percent P] [--ft-version N]
// [--existing NAME]": sends a generated instrument file the way the encode page does, with
// the instrument actions, through a whole protocol manager with the real file manager over
// the simulated instrument on the simulated USB bus, on a manual clock. Every report, box
// and delete dialog is printed; boxes take their default answer and the delete dialog is
// cancelled. --fill-percent fills the sample-library partition first, --existing puts a
// file of that name there. With --sim=DIR the store is loaded from DIR and saved back.
// "vask-tool instrument categories" prints the sound-category list.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/filename.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "kivo/usb/DeviceFilter.h"
#include "src/framework/instrument/DeleteDialogSeam.h"
#include "src/framework/instrument/InstrumentTransfer.h"
#include "tools/siminstrument/SimRig.h"
#include "tools/vask-tool/CmdFmRun.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/SimSettle.h"

namespace {

using VaskTool::FmRun::LocationText;
using VaskTool::FmRun::OneLine;
using VaskTool::FmRun::Utf8;


// Sends one file to a simulated instrument and prints the reports that come back, or lists the
// sound categories. SendCommand parses the words into SSendOptions and builds a CSendRun, which
// holds the clock, the factories and the simulated device as members and is itself the callback,
// prompt, dialog factory and downloader of the transfer. Start has to come first, as it loads the
// store, prepares the partition and connects the manager. Send then drives the transfer step by
// step, and Save stores the device last.
struct SSendOptions {
    std::string file;
    bool sim = false;
    std::string simDir;
    int fillPercent = 0;
    int ftVersion = -1;
    std::string existing;
};

// Both bounds are part of the range, and out is written only on success. The empty text has its
// own test because strtol would read it as 0.
bool ParseIntInRange(const std::string& text, int low, int high, int& out)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || value < low || value > high)
        return false;
    out = int(value);
    return true;
}

bool ParseSendOptions(const VaskTool::Args& args, SSendOptions& o)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option that lacks its value fails this test, begins with a dash and so ends in the
        // last branch as incomplete. A second file name ends there too, because o.file is already
        // set.
        const bool hasValue = i + 1 < args.size();
        if (a == "--sim") {
            o.sim = true;
        } else if (a.rfind("--sim=", 0) == 0) {
            o.sim = true;
            // Cuts the six characters of "--sim=", so --sim=store gives "store". A bare --sim
            // leaves the directory empty.
            o.simDir = a.substr(6);
        } else if (a == "--fill-percent" && hasValue) {
            // The increment happens inside the condition, so the message below shows the refused
            // value and not the option. Its comma expression prints and then yields false as the
            // return value.
            if (!ParseIntInRange(args[++i], 0, 100, o.fillPercent))
                return std::fprintf(stderr, "instrument send: bad percentage '%s'\n", args[i].c_str()), false;
        } else if (a == "--ft-version" && hasValue) {
            if (!ParseIntInRange(args[++i], 1, 255, o.ftVersion))
                return std::fprintf(stderr, "instrument send: bad version '%s'\n", args[i].c_str()), false;
        } else if (a == "--existing" && hasValue) {
            o.existing = args[++i];
        } else if (!a.empty() && a[0] != '-' && o.file.empty()) {
            o.file = a;
        } else {
            std::fprintf(stderr, "instrument send: unknown or incomplete argument '%s'\n", a.c_str());
            return false;
        }
    }
    return true;
}

// The main frame, progress, prompt, delete dialog and downloader of the run, all printing.
class CSendRun final : public Kivo::ProtocolManager::ICallback,
                       public Kivo::ProtocolManager::IProgress,
                       public Kivo::IUserPrompt,
                       public IDeleteDialogFactory,
                       public IDownloader {
public:
    // Identity can be called here, before the object is complete, because it is static and works
    // only on the options passed to it.
    explicit CSendRun(const SSendOptions& o) : m_options(o), m_rig(Identity(o), o.simDir) {}

    bool Start();
    bool Save() { return m_rig.Save(); }
    int Send();

    // Kivo::ProtocolManager::ICallback
    void OnContentChanged() override {}
    void OnSynchronised(int32_t) override {}
    void OnDisconnected() override { std::printf("disconnected\n"); }
    void OnProtocolsNotSupported(const wxString& text) override { std::printf("protocols %s\n", Utf8(text).c_str()); }
    // Keeps the result for Send, which sets the field to -1 before each round and takes a value
    // from 0 up as the sign that an operation has finished.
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

    // IProgress
    void SetStatusText(const wxString&) override {}
    void EnableCancel(bool) override {}
    void Reserved4(int32_t) override {}
    void OnTargetPartition(int32_t, int32_t) override {}
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord&) override { return false; }

    // IUserPrompt: every box takes its default.
    int MessageBox(const wxString& text, const wxString& title, long style) override
    {
        std::printf("box: %s: %s\n", OneLine(title).c_str(), OneLine(text).c_str());
        // Only yes/no boxes look at the style: with wxNO_DEFAULT the answer is wxNO, without it
        // wxYES. Any other box is answered with wxOK, even if it offers Cancel.
        if (style & wxYES_NO)
            return (style & wxNO_DEFAULT) ? wxNO : wxYES;
        return wxOK;
    }
    bool ChooseFile(const Kivo::SFileRequest&, Kivo::SFileAnswer&) override { return false; }
    bool ChooseFolder(const Kivo::SFolderRequest&, wxString&) override { return false; }

    // IDeleteDialogFactory: the user cancels.
    int ShowDeleteDialog(Kivo::FileManager::ICommandEx&, int32_t partition, int32_t requiredBlocks, bool browse,
                         Kivo::FileManager::TLocations&) override
    {
        std::printf("delete dialog: partition %d, %s, %d blocks required: Cancel\n", partition,
                    browse ? "browse" : "memory full", requiredBlocks);
        return wxID_CANCEL;
    }

    // IDownloader
    void OnTransferResult(int kind, const wxString& text) override
    {
        std::printf("result %d %s\n", kind, Utf8(text).c_str());
        // The last kind reported decides the return value of Send. It starts at -1, so a transfer
        // that never reports a result counts as failed.
        m_kind = kind;
    }
    void OnTransferCancelled(int32_t result, int32_t a, int32_t b) override
    {
        // Leaves m_kind untouched, so a cancelled transfer without a result report ends as a
        // failure.
        std::printf("cancelled %d %d %d\n", result, a, b);
    }

private:
    static SimInstrument::SIdentity Identity(const SSendOptions& o)
    {
        SimInstrument::SIdentity identity;
        identity.modelStore = true;
        // A model whose sample library takes the generated sample files.
        identity.modelId = 38;
        // Only the protocol entry with id 12 takes the requested version. With the default of -1
        // the versions in the identity stay as they are.
        if (o.ftVersion > 0) {
            for (SimInstrument::SProtocolEntry& entry : identity.protocols)
                if (entry.id == 12)
                    entry.version = o.ftVersion;
        }
        return identity;
    }
    void Settle();
    SimInstrument::SSimPartition* SampLib();
    void Prepare();

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse. Each guard follows the object it installs, the clock, factories and prompt are in
    // place before the rig is built, and the manager comes after them all, so it is destroyed
    // while the services are still installed.
    SSendOptions m_options;
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    Kivo::Product::CProductFactory m_products;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_productsGuard{m_products};
    Kivo::ProtocolManager::CFileManagerFactory m_fileManagers;
    Kivo::TScopedService<Kivo::ProtocolManager::IFileManagerFactory> m_fileManagersGuard{m_fileManagers};
    // The prompt is this object itself, so boxes raised during the run arrive in MessageBox above.
    Kivo::TScopedService<Kivo::IUserPrompt> m_promptGuard{*this};
    SimInstrument::CSimRig m_rig;
    Kivo::TScopedService<Kivo::USB::IBackendProvider> m_busGuard{m_rig.GetBus()};
    // Empty until Start creates it. Settle and Send dereference it without a test, so Start must
    // have succeeded before Send is called.
    std::unique_ptr<Kivo::ProtocolManager::CManager> m_pm;
    int32_t m_completion = -1;
    int m_kind = -1;
};

void CSendRun::Settle()
{
    VaskTool::SettleManager(m_rig.GetBus(), *m_pm, m_clock);
}

// Finds the partition by its name and returns null if there is none. The pointer leads into the
// instrument's own storage, so a change made through it changes the simulated device.
SimInstrument::SSimPartition* CSendRun::SampLib()
{
    for (SimInstrument::SSimPartition& partition : m_rig.GetInstrument().GetFileTransfer()->GetStorage().Partitions())
        if (partition.name == "Samp Lib")
            return &partition;
    return nullptr;
}

// Fills the sample-library partition and puts the named file there, as asked.
void CSendRun::Prepare()
{
    SimInstrument::SSimPartition* partition = SampLib();
    // Without the partition, or without a bank in it, the fill and existing options have no effect
    // and the run goes on.
    if (!partition || partition->banks.empty())
        return;
    // Puts a zero-filled file at the first free location of the first bank that has one. A
    // negative location means the bank is full; false comes back once no bank has room.
    auto add = [partition](const std::string& name, uint32_t bytes) {
        for (size_t bank = 0; bank < partition->banks.size(); ++bank) {
            const int32_t location = partition->FirstFree(int32_t(bank));
            if (location < 0)
                continue;
            SimInstrument::SSimFile file;
            file.name = name;
            file.type = 0x76736d70;  // "vsmp"
            file.bytes.assign(bytes, 0);
            partition->files[{int32_t(bank), location}] = std::move(file);
            return true;
        }
        return false;
    };
    // The named file goes in before the fillers, so it gets its place even if they take up all the
    // rest.
    if (!m_options.existing.empty())
        add(m_options.existing, 4096);
    if (m_options.fillPercent > 0) {
        // The target is compared with the used count, so both are in units, while file sizes are
        // in bytes. The 64-bit casts keep the product from overflowing. A capacity of 1600 units
        // at 50 percent gives a target of 800.
        const uint64_t target = uint64_t(partition->capacity) * uint64_t(m_options.fillPercent) / 100;
        // One filler takes a sixteenth of the capacity, but at least one unit: 1600 units of 512
        // bytes give 100 units or 51200 bytes, while a capacity of 10 would divide to 0 and is
        // raised to 1.
        const uint32_t chunk = std::max<uint32_t>(1, partition->capacity / 16) * partition->unit;
        for (int n = 1; partition->GetUsed() < target; ++n) {
            // Turns the units still missing into bytes, so the last filler is trimmed to the
            // target. The loop condition guarantees that used is below target, so the unsigned
            // subtraction cannot wrap.
            const uint64_t missing = (target - partition->GetUsed()) * uint64_t(partition->unit);
            std::string name = "Filler ";
            name += std::to_string(n);
            // Once no location is free the used count stops growing, and without this exit the
            // loop would never end.
            if (!add(name, uint32_t(std::min<uint64_t>(chunk, missing))))
                break;
        }
    }
}

bool CSendRun::Start()
{
    if (!m_rig.Load()) {
        std::fprintf(stderr, "instrument send: cannot read the store in %s\n", m_options.simDir.c_str());
        return false;
    }
    // The store is changed before the manager exists and before the instrument is plugged in, so
    // the manager meets these files as if they had been there all along.
    Prepare();
    using namespace Kivo::ProtocolManager;
    SFileManagerConfig settings;
    settings.m_cacheLimit = 1024;
    m_pm = std::make_unique<CManager>(Kivo::USB::CDeviceFilter(Kivo::USB::kAnyModel, 0),
                                      kProtocolFileTransfer | kProtocolUI | kProtocolMIDIX, 0, this, this, settings,
                                      kSingleDevice);
    m_rig.GetInstrument().Plug();
    // The clock is manual and does not run on its own, so it is moved on here by hand before the
    // connection is settled and tested.
    m_clock.Advance(250);
    Settle();
    if (!m_pm->IsAvailable()) {
        std::fprintf(stderr, "instrument send: the simulated instrument did not connect\n");
        return false;
    }
    // No view listens: read every partition once.
    for (int32_t p = 0; p < m_pm->GetPartitionCount(); ++p)
        if (m_pm->GetPartitionState(p) == 0)
            Settle();
    return true;
}

int CSendRun::Send()
{
    CInstrumentTransfer transfer(this, this, this);
    // The transfer is a local object that borrows the manager; it is detached again before the
    // return, while the manager lives on in m_pm.
    transfer.AttachManager(m_pm.get());
    std::printf("partition %d \"%s\"\n", transfer.GetPartition(), Utf8(m_pm->GetPartitionName(transfer.GetPartition())).c_str());
    const int answer = transfer.TransferDownload(wxString::FromUTF8(m_options.file));
    std::printf("answer %d\n", answer);
    // Each round clears the completion, lets the manager work and hands the result back to the
    // transfer, which may begin its next step. A round without a completion ends the loop, and the
    // limit of 16 stops a transfer that keeps starting new steps.
    for (int round = 0; round < 16 && transfer.GetStep() != CInstrumentTransfer::kStepNone; ++round) {
        m_completion = -1;
        Settle();
        if (m_completion < 0)
            break;
        // Printed before TransferCompleted is called, so the step shown is the one that has
        // finished and not the one that follows.
        std::printf("completed %d (step %d)\n", m_completion, transfer.GetStep());
        transfer.TransferCompleted(m_completion, 0, 0);
    }
    // Where the file now is.
    const Kivo::FileManager::CPartition& partition = m_pm->GetPartitionConst(transfer.GetPartition());
    const wxString name = wxFileName(wxString::FromUTF8(m_options.file)).GetName();
    // Lists the whole partition, so fillers and an --existing file appear beside the sent one.
    // Entries without a file object are passed over.
    for (auto it = partition.FilesBegin(); it != partition.FilesEnd(); ++it)
        if (it->second)
            std::printf("on the instrument: %s \"%s\" %d bytes\n", LocationText(it->second->GetFileLocation()).c_str(),
                        Utf8(it->second->GetName()).c_str(), it->second->GetSize());
    transfer.DetachManager();
    // Success only when the transfer reported it.
    return m_kind == 0 ? 0 : 1;
}

const char* const kSendUsage =
    "usage: vask-tool instrument send FILE --sim[=DIR] [--fill-percent P] [--ft-version N] [--existing NAME]\n"
    "       vask-tool instrument categories\n";

int SendCommand(const VaskTool::Args& args)
{
    SSendOptions o;
    // Help is recognised only as the first word. It goes to stdout and returns 0, while the same
    // text after bad arguments goes to stderr with 2.
    if (!args.empty() && args[0] == "--help") {
        std::printf("%s", kSendUsage);
        return 0;
    }
    if (!ParseSendOptions(args, o))
        return 2;
    // The simulated instrument is the only target this command has, so --sim is mandatory even
    // when no directory is named.
    if (!o.sim || o.file.empty()) {
        std::fprintf(stderr, "%s", kSendUsage);
        return 2;
    }
    CSendRun run(o);
    if (!run.Start())
        return 1;
    const int result = run.Send();
    std::fflush(stdout);
    // The device is saved after a failed transfer too. A failed save turns a successful transfer
    // into 1, while a failed transfer keeps its code.
    return run.Save() ? result : 1;
}

// Works without an instrument or a manager, since the list comes from a static function. Numbering
// starts at 0, and arguments are ignored.
int CategoriesCommand(const VaskTool::Args&)
{
    wxArrayString names;
    CInstrumentTransfer::GetSoundCategoryNameList(names);
    for (size_t i = 0; i < names.size(); ++i)
        std::printf("%zu %s\n", i, Utf8(names[i]).c_str());
    return 0;
}

VaskTool::CRegister instrumentSend(
                                   "instrument send",
                                   "FILE --sim[=DIR] [--fill-percent P] [--ft-version N] [--existing NAME]  (send a generated file with the "
                                   "instrument actions over the simulated instrument; every report is printed)",
                                   SendCommand);
VaskTool::CRegister instrumentCategories("instrument categories", "(the 26 sound-category names in list order)",
                                         CategoriesCommand);

}  // namespace
