// "vask-tool device ls|download|upload|rm": files on an instrument through the file-transfer
// client, over the port manager's USB connection (the one "device connect" makes). With
// --sim a simulated instrument on the simulated USB bus starts from a fresh default store;
// with --sim=DIR it loads the store from DIR (when there is one) and saves it back after.
// Progress goes to stderr; a failure exits 1 with the client's text.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/evtloop.h>

#include "kivo/app/Clock.h"
#include "kivo/app/Services.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/port/PortUSB.h"
#include "kivo/protocol/filetransfer/FileTransfer.h"
#include "kivo/protocolmanager/PortManager.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/libusb/LibusbBackend.h"
#include "tools/siminstrument/SimRig.h"
#include "tools/vask-tool/Command.h"

namespace {

using namespace Kivo::Protocol::FileTransfer;
using Kivo::USB::kAnyModel;

// Turns the callbacks of the file-transfer client into commands that run from top to bottom. A
// command parses its options, opens a CFileSession, connects, and passes each operation to Step,
// which runs the session's event loop until CStepListener hears the outcome. Work inside a
// partition goes through InPartition, which puts it between a begin and an end. Save comes last,
// after everything else has succeeded, so a failed command does not write a simulated store back.
// The exit status is 2 for bad arguments and 1 for a failure at the instrument or on disk.
constexpr int kFilesConnectWaitMs = 5000;

using VaskTool::Utf8;

// What the commands read from their arguments; each command checks for itself which of the options
// it requires.
struct SFileOptions {
    bool sim = false;
    std::string simDir;  // empty: a fresh store of the model
    int32_t simModel = SimInstrument::SIdentity().modelId;
    // Optional because 0 is a valid number here: an option that was not given must differ from one
    // given as 0.
    std::optional<int32_t> partition, bank, location, category;
    std::optional<std::string> name, type;
    std::vector<std::string> paths;
};

// Base 0 lets the prefix choose: "16" and "0x10" both give 16, while "010" is octal and gives 8.
// Trailing characters and values outside the 32-bit range are refused, and out is written only on
// success.
bool ParseAnyBaseInt(const std::string& text, int32_t& out)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    // Empty text needs its own test, because strtol then leaves end on the terminating zero, as it
    // does after a complete number.
    if (text.empty() || *end != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Shared by the device commands, so it accepts every option for each of them. It reports what it
// cannot read and returns false; the commands then exit with 2.
bool ParseFileOptions(const char* command, const VaskTool::Args& args, SFileOptions& o)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // A stand-by for --sim-model, whose field is a plain number: it lets the pointer below
        // have one type for all numeric options.
        std::optional<int32_t> model;
        // Points to the field that the option fills, or is null for an argument that is not a
        // numeric option.
        std::optional<int32_t>* number = a == "--partition" ? &o.partition
                                         : a == "--sim-model" ? &model
                                         : a == "--bank"    ? &o.bank
                                         : a == "--location" ? &o.location
                                         : a == "--category" ? &o.category
                                                             : nullptr;
        // The folder is attached with "=", so a plain "--sim" does not swallow the argument after
        // it, which may be a file path.
        if (a == "--sim") {
            o.sim = true;
        } else if (a.rfind("--sim=", 0) == 0) {
            o.sim = true;
            // Six is the length of "--sim=": "--sim=/tmp/s" leaves "/tmp/s". With nothing after
            // the sign the folder stays empty, the same as a plain "--sim".
            o.simDir = a.substr(6);
        } else if (number && hasValue) {
            int32_t v = 0;
            // The value is consumed whatever it begins with, so "--location -1" parses here;
            // whether a negative number is acceptable is left to the command. After the increment,
            // args[i] in the message is the value, not the option.
            if (!ParseAnyBaseInt(args[++i], v)) {
                std::fprintf(stderr, "%s: bad number '%s' for %s\n", command, args[i].c_str(), a.c_str());
                return false;
            }
            *number = v;
            if (model)
                o.simModel = *model;
        } else if (a == "--name" && hasValue) {
            o.name = args[++i];
        } else if (a == "--type" && hasValue) {
            // An option that lacks its value does not match any branch before the last, because
            // each of them tests hasValue, and so is reported as incomplete.
            o.type = args[++i];
        } else if (!a.empty() && a[0] != '-') {
            o.paths.push_back(a);
        } else {
            std::fprintf(stderr, "%s: unknown or incomplete argument '%s'\n", command, a.c_str());
            return false;
        }
    }
    return true;
}

// A local file as the source of a download. It owns the handle and closes it at the end. A file
// that could not be opened leaves the handle null: reads then give 0 bytes, and positions and
// length are -1.
class CFileInput : public Kivo::Stream::IInput {
public:
    explicit CFileInput(const std::string& path) : m_file(std::fopen(path.c_str(), "rb")) {}
    ~CFileInput() override
    {
        if (m_file)
            std::fclose(m_file);
    }
    bool IsOk() const override { return m_file != nullptr; }
    IInput& Read(void* buffer, uint64_t count) override
    {
        // A short count is kept as it is, so LastRead tells the reader how much of the buffer is
        // valid.
        m_last = m_file ? std::fread(buffer, 1, count, m_file) : 0;
        return *this;
    }
    uint64_t LastRead() const override { return m_last; }
    int64_t Seek(int64_t position) override { return m_file && !fseeko(m_file, position, SEEK_SET) ? position : -1; }
    int64_t Tell() const override { return m_file ? ftello(m_file) : -1; }
    // Asks the open handle and not the path, so the length belongs to the file that will be read
    // even if the path is replaced meanwhile.
    int64_t GetLength() const override
    {
        struct stat st {};
        return m_file && fstat(fileno(m_file), &st) == 0 ? int64_t(st.st_size) : -1;
    }

private:
    std::FILE* m_file;
    uint64_t m_last = 0;
};

// Writes beside the target; the target is replaced only by Commit, after a complete upload.
class CFileOutput : public Kivo::Stream::IOutput {
public:
    // Keeps the reason when either the target or its output cannot be opened. In the first case
    // m_file stays null, and IsOpen then makes every later operation fail without touching it.
    explicit CFileOutput(const std::string& path) : m_target(wxString::FromUTF8(path))
    {
        if (!m_target.IsOk())
            m_error = Utf8(m_target.GetErrorText());
        else if (!(m_file = &m_target.Output())->IsOpen())
            m_error = Utf8(m_file->GetErrorText());
    }
    ~CFileOutput() override { Close(); }
    bool IsOk() const override { return IsOpen(); }
    IOutput& Write(const void* buffer, uint64_t count) override
    {
        // All or nothing: a failed write counts as 0 bytes, even if part of the data reached the
        // disk.
        m_last = IsOpen() && m_file->Write(buffer, count) ? count : 0;
        Note();
        return *this;
    }
    uint64_t LastWrite() const override { return m_last; }
    int64_t Seek(int64_t position) override { return IsOpen() ? m_file->Seek(position) : -1; }
    int64_t Tell() const override { return IsOpen() ? m_file->Tell() : -1; }
    int64_t GetLength() const override { return Tell(); }
    bool Close() override
    {
        if (!IsOpen())
            return false;
        // The state is noted once more after closing, since buffered data may fail to reach the
        // disk only at that point.
        m_file->Close();
        Note();
        return m_error.empty();
    }
    // Replaces the target with what was written.
    bool Commit()
    {
        // After an earlier failure the target is left alone; a file with a gap in it must not
        // replace a good one.
        if (!m_error.empty())
            return false;
        if (m_target.Commit())
            return true;
        m_error = Utf8(m_target.GetErrorText());
        return false;
    }
    const std::string& GetError() const { return m_error; }

private:
    bool IsOpen() const { return m_file && m_file->IsOpen(); }
    // Keeps the first failure's reason.
    void Note()
    {
        // Later failures are mostly consequences of the first, so they do not overwrite its text.
        if (m_error.empty() && m_file && m_file->HasFailed())
            m_error = Utf8(m_file->GetErrorText());
    }

    Kivo::FileSystem::CSafeWrite m_target;
    // Points into m_target, which owns the output; not to be deleted here.
    Kivo::FileSystem::COutputFile* m_file = nullptr;
    uint64_t m_last = 0;
    std::string m_error;
};

// Ends the event loop at the first outcome of the port manager.
class CConnectWatch : public Kivo::ProtocolManager::IPortManager {
public:
    explicit CConnectWatch(wxEventLoopBase& loop) : m_loop(loop) {}
    void OnConnected() override { Finish(true); }
    void OnDisconnected() override {}
    // Only printed: the wait goes on until there is a connection, a message that ends it, or the
    // time limit.
    void OnError(const wxString& text) override { std::fprintf(stderr, "device: %s\n", Utf8(text).c_str()); }
    void ShowMessage(const wxString& message, const wxString& caption) override
    {
        std::fprintf(stderr, "device: %s\n%s\n", Utf8(caption).c_str(), Utf8(message).c_str());
        // This one message is shown without giving up, so a connection may still follow it within
        // the time limit.
        if (caption != "USB Driver Not Supported")
            Finish(false);
    }
    // The first outcome stands: if the time limit fires after OnConnected, m_connected remains
    // true. Exit is called each time.
    void Finish(bool connected)
    {
        if (!m_done)
            m_connected = connected;
        m_done = true;
        m_loop.Exit(0);
    }
    bool m_connected = false;

private:
    wxEventLoopBase& m_loop;
    bool m_done = false;
};

// Ends the event loop at every completion; keeps what the last one said.
class CStepListener : public IFileTransfer {
public:
    explicit CStepListener(wxEventLoopBase& loop) : m_loop(loop) {}

    void OnDownloadStarted() override {}
    int32_t OnDownloadProgress(double percent, double rate) override { return Progress("download", percent, rate); }
    void OnDownloadCreated(const SFileLocation&, const SFileLocation&) override {}
    // The location is kept because the instrument reports where the file ended up; DeviceDownload
    // prints it.
    void OnDownloadCompleted(int32_t status, const SFileLocation& location, double, const wxString& text) override
    {
        m_location = location;
        Done(status, text);
    }
    void OnUploadStarted() override {}
    int32_t OnUploadProgress(double percent, double rate) override { return Progress("upload", percent, rate); }
    void OnUploadCompleted(int32_t status, const SFileLocation&, double, const wxString& text) override
    {
        Done(status, text);
    }
    void OnDeleteStarted(const SFileLocation&) override {}
    void OnDeleteCompleted(int32_t status, const wxString& text) override { Done(status, text); }
    void OnConvertStarted(const SFileLocation&) override {}
    void OnConvertCompleted(int32_t status, const SFileLocation&, const wxString& text) override
    {
        Done(status, text);
    }
    void OnEraseStarted(uint32_t) override {}
    int32_t OnEraseProgress(double, double) override { return 0; }
    void OnEraseCompleted(int32_t status, uint32_t, uint32_t, double, const wxString& text) override
    {
        Done(status, text);
    }
    void OnResetSent(int32_t status, const wxString& text) override { Done(status, text); }
    void OnContentVersion(uint32_t) override { Done(0, "Success"); }
    void OnBeginSent(int32_t status, uint32_t, const wxString& text) override { Done(status, text); }
    void OnEndSent(int32_t status, uint32_t, const wxString& text) override { Done(status, text); }
    void OnMoveCompleted(int32_t status, const SFileLocation&, const wxString& text) override { Done(status, text); }
    void OnRenameCompleted(int32_t status, const SFileLocation&, const wxString& text) override
    {
        Done(status, text);
    }
    void OnSwapCompleted(int32_t status, const wxString& text) override { Done(status, text); }
    void OnCopyCompleted(int32_t status, const SFileLocation&, const wxString& text) override { Done(status, text); }
    void OnPartitionListCompleted(int32_t status, const Kivo::FileManager::TPartitionTable&, uint32_t,
                                  const wxString& text) override
    {
        Done(status, text);
    }
    void OnPartitionStateAndFileList(int32_t status, const CFileMap& files, const Kivo::FileManager::SPartitionInfo&,
                                     const wxString& text) override
    {
        // The list is replaced, not extended, and holds copies of the files, so it can be read
        // after the callback's map is gone.
        m_files.clear();
        for (const auto& [location, file] : files)
            m_files.push_back(*file);
        Done(status, text);
    }
    void OnPartitionStateOnly(int32_t status, const Kivo::FileManager::SPartitionInfo&, const wxString& text) override
    {
        Done(status, text);
    }
    void OnFileInfoCompleted(int32_t status, const CFile&, const wxString& text) override { Done(status, text); }
    void OnGetDependency(int32_t status, const SFileLocation&, const TDepList&, const wxString& text) override
    {
        Done(status, text);
    }
    void OnSetDependency(int32_t status, const SFileLocation&, const wxString& text) override { Done(status, text); }
    // An error without a status of its own is given the status 1, so that Step fails with this
    // text.
    void OnError(const wxString& text, const wxString&) override { Done(1, text); }
    void OnConnected() override {}
    // Ends the step as a failure; without it, Step would go on waiting for an answer from an
    // instrument that has left.
    void OnDisconnected() override { Done(1, "Disconnected"); }
    void OnInvalidateEnable(bool failed, uint32_t) override { Done(failed ? 1 : 0, "Success"); }
    void OnInvalidatePartition(uint32_t) override {}
    void OnInvalidateBank(uint32_t, uint32_t) override {}
    void OnInvalidateFile(uint32_t, uint32_t, uint32_t) override {}
    void OnSetFocusCompleted(int32_t status, const wxString& text) override { Done(status, text); }
    void OnSetCategoryCompleted(int32_t status, const wxString& text) override { Done(status, text); }
    void OnGetFocusCompleted(int32_t status, const SFileLocation&, const wxString& text) override
    {
        Done(status, text);
    }

    // Called by Step before each operation, so that the next completion counts again.
    void Arm() { m_done = false; }
    bool IsDone() const { return m_done; }

    // Valid once IsDone is true after Arm; 0 means success.
    int32_t m_status = 1;
    wxString m_text;
    SFileLocation m_location;
    std::vector<CFile> m_files;

private:
    int32_t Progress(const char* what, double percent, double rate)
    {
        // Without a known rate only the percentage is shown. The carriage return redraws the same
        // line, and the newline at 100 % leaves it standing.
        if (rate < CFileTransfer::kRateUnknown)
            std::fprintf(stderr, "\r%s: %5.1f %% %.0f KiB/s   ", what, percent, rate);
        else
            std::fprintf(stderr, "\r%s: %5.1f %%   ", what, percent);
        if (percent >= 100.0)
            std::fprintf(stderr, "\n");
        return 0;
    }
    void Done(int32_t status, const wxString& text)
    {
        // The first completion after Arm decides and later ones are dropped until the next Arm. If
        // OnError is followed by a completion for the same operation, the error's text is the one
        // reported.
        if (m_done)
            return;
        m_status = status;
        m_text = text;
        m_done = true;
        m_loop.Exit(0);
    }

    wxEventLoopBase& m_loop;
    // Starts as true, so whatever arrives before the first Arm, such as a disconnection, neither
    // changes the status nor ends the loop.
    bool m_done = true;
};

// One connection to the instrument with a file-transfer client on it.
class CFileSession {
public:
    // The options are copied, but the command is kept as a pointer; the callers pass string
    // literals, which live long enough. Nothing is connected yet: that is left to Connect, which
    // can report a failure.
    CFileSession(const char* command, const SFileOptions& o) : m_command(command), m_options(o), m_listener(m_loop)
    {
        if (o.sim) {
            SimInstrument::SIdentity identity;
            identity.modelId = o.simModel;
            identity.modelStore = true;
            m_sim = std::make_unique<SimInstrument::CSimRig>(identity, o.simDir);
        }
    }
    // The client works on a port of the port manager, so it must go first. Both go while the
    // listener, the USB provider and the loop still exist.
    ~CFileSession()
    {
        m_client.reset();
        m_pm.reset();
    }

    // Loads the store, connects and makes the client; false (reported) on failure.
    bool Connect()
    {
        // The store is loaded before the simulated instrument is plugged in, so it never appears
        // on the bus with contents that failed to load.
        if (m_sim && !m_sim->Load()) {
            std::fprintf(stderr, "%s: cannot read the store in %s\n", m_command, m_options.simDir.c_str());
            return false;
        }
        if (m_sim)
            m_sim->GetInstrument().Plug();
        // The casts give both branches the same interface type, which the conditional expression
        // needs.
        Kivo::USB::IBackendProvider& provider =
            m_sim ? static_cast<Kivo::USB::IBackendProvider&>(m_sim->GetBus()) : static_cast<Kivo::USB::IBackendProvider&>(m_libusb);
        // Put in place before the port manager, which is not handed a provider itself. As a member
        // it stays in force for the rest of the session.
        m_provider = std::make_unique<Kivo::TScopedService<Kivo::USB::IBackendProvider>>(provider);
        CConnectWatch watch(m_loop);
        m_pm = std::make_unique<Kivo::ProtocolManager::CPortManager>(watch, Kivo::USB::CDeviceFilter(kAnyModel, 0));
        std::unique_ptr<Kivo::ITimer> limit = Kivo::GetClock().CreateTimer([&watch] { watch.Finish(false); });
        // The loop below ends with whichever comes first: an outcome of the port manager or this
        // limit of 5000 ms, which counts as not connected.
        limit->StartOnce(kFilesConnectWaitMs);
        m_loop.Run();
        if (!watch.m_connected || !m_pm->GetPort()) {
            std::fprintf(stderr, "%s: no instrument\n", m_command);
            return false;
        }
        const Kivo::USB::SDeviceInfo& info = m_pm->GetDeviceInfo();
        // An instrument may connect and still not speak this protocol, so this is tested before a
        // client is made for it.
        if (!info.HasProtocol(Tumo::Protocol::FileTransfer::kProtocolId)) {
            std::fprintf(stderr, "%s: the instrument offers no file transfer\n", m_command);
            return false;
        }
        m_client = std::make_unique<CFileTransfer>(*m_pm->GetPort(), &m_listener);
        // The version is the one the connected instrument announces, set before the first
        // operation is sent.
        m_client->SetVersion(info.GetProtocolVersion(Tumo::Protocol::FileTransfer::kProtocolId));
        // A client that is not idle before anything was asked of it is reported as a port that is
        // not open.
        if (!m_client->IsIdle()) {
            std::fprintf(stderr, "%s: the port is not open\n", m_command);
            return false;
        }
        return true;
    }

    // Starts one operation and waits for its outcome; false (reported) on failure.
    bool Step(const std::function<uint32_t(CFileTransfer&)>& operation)
    {
        // Must come before the operation, because a completion may arrive while the operation is
        // still being started, and without arming it would be dropped.
        m_listener.Arm();
        const uint32_t result = operation(*m_client);
        // Nothing was sent, so no completion is awaited; the reason comes from the returned
        // status, not from the listener.
        if (result != kFtSent) {
            std::fprintf(stderr, "%s: %s\n", m_command, Utf8(CFileTransfer::GetStatusText(result)).c_str());
            return false;
        }
        // If the completion has already arrived, its call to Exit is past, and entering the loop
        // now could wait without end.
        if (!m_listener.IsDone())
            m_loop.Run();
        if (m_listener.m_status != 0) {
            std::fprintf(stderr, "%s: %s\n", m_command, Utf8(m_listener.m_text).c_str());
            return false;
        }
        return true;
    }

    // Saves a stored simulated instrument back; false (reported) on failure.
    bool Save()
    {
        // Without a simulated instrument there is nothing to store, which counts as success, so
        // the commands can call this in every case.
        if (!m_sim || m_sim->Save())
            return true;
        std::fprintf(stderr, "%s: cannot write the store to %s\n", m_command, m_options.simDir.c_str());
        return false;
    }

    // Valid only after Connect has returned true; before that there is no client.
    CFileTransfer& Client() { return *m_client; }
    CStepListener& Heard() { return m_listener; }

private:
    const char* m_command;
    SFileOptions m_options;
    // Declared before the listener, which takes a reference to it, and therefore also destroyed
    // after it.
    wxConsoleEventLoop m_loop;  // posted events and the seam's wxTimer timers
    std::unique_ptr<SimInstrument::CSimRig> m_sim;
    Kivo::USB::CLibusbProvider m_libusb;
    std::unique_ptr<Kivo::TScopedService<Kivo::USB::IBackendProvider>> m_provider;
    std::unique_ptr<Kivo::ProtocolManager::CPortManager> m_pm;
    CStepListener m_listener;
    std::unique_ptr<CFileTransfer> m_client;
};

// One character for each flag, in their order: true, false, true gives "101".
std::string FlagText(const Kivo::FileManager::SPartitionInfo& p)
{
    std::string text;
    for (bool f : p.m_flags)
        text += f ? '1' : '0';
    return text;
}

// Separates the entries with commas. A dependency of mode 1 is shown by its place, for example
// "1:2:30" for partition 1, bank 2, location 30; any other is shown by its name. An empty list
// gives "-", so the last column of the table is never blank.
std::string DepListText(const TDepList& deps)
{
    std::string text;
    for (const auto& d : deps) {
        if (!text.empty())
            text += ',';
        // The name is taken with its explicit length, so it does not rely on a terminating zero.
        text += d.m_mode == 1 ? std::to_string(d.m_partition) + ":" + std::to_string(d.m_bank) + ":" +
                                    std::to_string(d.m_location)
                              : std::string(d.m_name, d.GetNameLength());
    }
    return text.empty() ? "-" : text;
}

// Opens the partition, runs the operation, closes the partition again.
bool InPartition(CFileSession& session, uint32_t partition, const std::function<uint32_t(CFileTransfer&)>& op)
{
    // If the partition could not be opened, there is nothing to close, so End is not sent.
    if (!session.Step([&](CFileTransfer& c) { return c.Begin(partition); }))
        return false;
    const bool ok = session.Step(op);
    // The failure has been reported; close the partition all the same.
    if (!ok)
        session.Client().ClearError();
    const bool ended = session.Step([&](CFileTransfer& c) { return c.End(partition); });
    // Closing counts too: an operation that succeeded is still a failure for the command if its
    // End fails.
    return ok && ended;
}

// 0 is accepted; a missing or negative value is not. The callers chain these tests with ||, so
// only the first missing option is named.
bool Require(const char* command, const std::optional<int32_t>& value, const char* name)
{
    if (value && *value >= 0)
        return true;
    std::fprintf(stderr, "%s: give %s\n", command, name);
    return false;
}

// Without --partition prints one row for each partition, otherwise one row for each file in the
// chosen one. Both tables are separated by tabs and begin with a header row.
int DeviceLs(const VaskTool::Args& args)
{
    const char* cmd = "device ls";
    SFileOptions o;
    if (!ParseFileOptions(cmd, args, o) || !o.paths.empty())
        return 2;
    CFileSession session(cmd, o);
    // The partition list comes first because the count and the table used below are read from the
    // client.
    if (!session.Connect() || !session.Step([](CFileTransfer& c) { return c.QueryPartitionList(); }))
        return 1;
    CFileTransfer& client = session.Client();
    const auto& table = client.GetPartitionTable();
    if (!o.partition) {
        std::printf("partition\tname\tunit\toverhead\tgranule\tflags\tbanks\tfiles\tfree\tused\tdeleted\n");
        for (uint32_t p = 0; p < client.GetPartitionCount(); ++p) {
            // The usage numbers need a query of their own for each partition. It runs before the
            // row is printed, and a failure stops the listing after the rows already shown.
            if (!InPartition(session, p, [p](CFileTransfer& c) { return c.QueryPartitionState(p); }))
                return 1;
            const auto& info = table[p];
            std::printf("%u\t%s\t%u\t%u\t%d\t%s\t%d\t%d\t%d\t%d\t%d\n", p, Utf8(info.m_name).c_str(), info.m_blockSize,
                        info.m_fileOverhead, info.m_value3, FlagText(info).c_str(), info.m_bankCount,
                        info.m_usage.m_fileCount, info.m_usage.m_freeBlocks, info.m_usage.m_usedBlocks,
                        info.m_usage.m_deletedBlocks);
        }
        return session.Save() ? 0 : 1;
    }
    const uint32_t p = uint32_t(*o.partition);
    // The sign is tested on the original number, since the conversion to unsigned turns -1 into
    // 4294967295.
    if (*o.partition < 0 || p >= client.GetPartitionCount()) {
        std::fprintf(stderr, "%s: no partition %d\n", cmd, *o.partition);
        return 1;
    }
    if (!InPartition(session, p, [p](CFileTransfer& c) { return c.QueryPartitionStateAndFileList(p); }))
        return 1;
    std::printf("bank\tlocation\tname\tsize\ttype\tcategory\tversion\tcrc32\tstatus\tdependencies\n");
    for (CFile& f : session.Heard().m_files) {
        const uint32_t crc = f.GetCRC();
        // The value with all bits set is shown as "-"; others are padded to eight digits, so
        // 0x1A2B prints as 00001A2B.
        const std::string crcText = crc == 0xFFFFFFFFu ? "-" : wxString::Format("%08X", crc).ToStdString();
        std::printf("%d\t%d\t%s\t%d\t%s\t%d\t%d\t%s\t%d\t%s\n", f.GetBank(), f.GetLocation(), Utf8(f.GetName()).c_str(),
                    f.GetSize(), Utf8(f.GetType().ToString()).c_str(), f.GetCategory(), f.GetVersion(), crcText.c_str(),
                    f.GetStatus(), DepListText(f.GetDependencies()).c_str());
    }
    return session.Save() ? 0 : 1;
}

// Sends a local file to the instrument: the direction is named from the instrument's side. The
// file is checked, opened and described before the session starts, so a bad path is reported
// without connecting.
int DeviceDownload(const VaskTool::Args& args)
{
    const char* cmd = "device download";
    SFileOptions o;
    if (!ParseFileOptions(cmd, args, o))
        return 2;
    if (o.paths.size() != 1 || !Require(cmd, o.partition, "--partition P"))
        return 2;
    const std::string& path = o.paths[0];
    // Only a regular file with something in it is sent: a pipe is never opened, and a
    // device or a folder is not stored on the instrument as an empty file.
    const uint64_t limit = INT32_MAX;
    const auto check = Kivo::FileSystem::CheckInputFile(wxString::FromUTF8(path), limit);
    if (check.result != Kivo::FileSystem::EInputFile::kOk) {
        std::fprintf(stderr, "%s: %s: %s\n", cmd, path.c_str(),
                     static_cast<const char*>(Kivo::FileSystem::DescribeInputFile(check, limit).utf8_str()));
        return 1;
    }
    if (check.size == 0) {
        std::fprintf(stderr, "%s: %s: File is empty\n", cmd, path.c_str());
        return 1;
    }
    CFileInput in(path);
    const int64_t length = in.GetLength();
    // The length is tested again on the open handle, because the file may have changed since the
    // check by path. The limit also keeps the conversion to a 32-bit size below free of loss.
    if (!in.IsOk() || length <= 0 || uint64_t(length) > limit) {
        std::fprintf(stderr, "%s: cannot read %s\n", cmd, path.c_str());
        return 1;
    }
    struct stat st {};
    // The structure was zeroed above, so if this call fails the time sent is 0 and not a random
    // value.
    stat(path.c_str(), &st);
    const size_t slash = path.find_last_of('/');
    // Bank and location may be left out, with 0 and -1 put in their place. The final place is
    // therefore read from the completion, not from the options.
    CFile file(SFileLocation(*o.partition, o.bank.value_or(0), o.location.value_or(-1)));
    // Without --name the last part of the path is used: "kits/a.bin" is stored as "a.bin".
    file.SetName(wxString::FromUTF8(o.name.value_or(slash == std::string::npos ? path : path.substr(slash + 1))));
    file.SetSize(int32_t(length));
    file.SetType(Kivo::FileStream::CTag(wxString::FromUTF8(o.type.value_or(""))));
    file.SetCategory(o.category.value_or(-1));
    // From seconds to milliseconds, widened to 64 bits before multiplying: 1700000000 becomes
    // 1700000000000.
    file.SetTime(int64_t(st.st_mtime) * 1000);
    CFileSession session(cmd, o);
    if (!session.Connect() || !session.Step([](CFileTransfer& c) { return c.QueryPartitionList(); }))
        return 1;
    // The file and the stream are captured by reference, which works because Step does not return
    // successfully before the transfer has completed.
    if (!InPartition(session, uint32_t(*o.partition), [&](CFileTransfer& c) { return c.Download(file, in); }))
        return 1;
    // Still the location of the download: the End that followed changed only the status and the
    // text.
    const SFileLocation& at = session.Heard().m_location;
    std::printf("downloaded %s to %d:%d:%d\n", path.c_str(), at.m_partition, at.m_bank, at.m_location);
    return session.Save() ? 0 : 1;
}

// Fetches one file from the instrument into a local path. Partition, bank and location must all be
// given, as there is no default for what to read.
int DeviceUpload(const VaskTool::Args& args)
{
    const char* cmd = "device upload";
    SFileOptions o;
    if (!ParseFileOptions(cmd, args, o))
        return 2;
    if (o.paths.size() != 1 || !Require(cmd, o.partition, "--partition P") || !Require(cmd, o.bank, "--bank B") ||
        !Require(cmd, o.location, "--location L"))
        return 2;
    CFileSession session(cmd, o);
    if (!session.Connect() || !session.Step([](CFileTransfer& c) { return c.QueryPartitionList(); }))
        return 1;
    // Opened only after the partition list has been received, so a missing instrument leaves
    // nothing on the disk.
    CFileOutput out(o.paths[0]);
    if (!out.IsOk()) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", cmd, o.paths[0].c_str(), out.GetError().c_str());
        return 1;
    }
    CFile file;
    const SFileLocation at(*o.partition, *o.bank, *o.location);
    if (!InPartition(session, uint32_t(*o.partition), [&](CFileTransfer& c) { return c.Upload(at, file, out); })) {
        // Step has already printed the client's text. If writing was what failed, the reason from
        // the disk is added here. Returning without a commit leaves the existing target as it was.
        if (!out.GetError().empty())
            std::fprintf(stderr, "%s: cannot write %s: %s\n", cmd, o.paths[0].c_str(), out.GetError().c_str());
        return 1;
    }
    // Close comes first, because its failure must prevent the commit; the || stops there and the
    // recorded reason is printed.
    if (!out.Close() || !out.Commit()) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", cmd, o.paths[0].c_str(), out.GetError().c_str());
        return 1;
    }
    // The name and size come from the file object, which was empty before and is passed to Upload
    // to be filled.
    std::printf("uploaded %s (%d bytes) to %s\n", Utf8(file.GetName()).c_str(), file.GetSize(), o.paths[0].c_str());
    return session.Save() ? 0 : 1;
}

// Deletes one file. It needs no partition list, because it sends the numbers as given and leaves
// it to the instrument to refuse them.
int DeviceRm(const VaskTool::Args& args)
{
    const char* cmd = "device rm";
    SFileOptions o;
    if (!ParseFileOptions(cmd, args, o))
        return 2;
    if (!o.paths.empty() || !Require(cmd, o.partition, "--partition P") || !Require(cmd, o.bank, "--bank B") ||
        !Require(cmd, o.location, "--location L"))
        return 2;
    CFileSession session(cmd, o);
    if (!session.Connect())
        return 1;
    const SFileLocation at(*o.partition, *o.bank, *o.location);
    // The deletion is sent between the begin and the end of its partition, and either of these
    // failing makes the command fail as well.
    if (!InPartition(session, uint32_t(*o.partition), [&](CFileTransfer& c) { return c.Delete(at); }))
        return 1;
    return session.Save() ? 0 : 1;
}

// The option texts here describe what ParseFileOptions accepts and what each command requires;
// adjust them when either changes.
VaskTool::CRegister deviceLs("device ls",
                             "[--partition N] [--sim | --sim=DIR] [--sim-model ID]  (partitions, or one partition's files)",
                             DeviceLs);
VaskTool::CRegister deviceDownload("device download",
                                   "LOCAL --partition P [--bank B --location L] [--name N --type T --category C] "
                                   "[--sim | --sim=DIR] [--sim-model ID]  (send a file to the instrument)",
                                   DeviceDownload);
VaskTool::CRegister deviceUpload("device upload",
                                 "--partition P --bank B --location L OUT [--sim | --sim=DIR] [--sim-model ID]  "
                                 "(fetch a file from the instrument)",
                                 DeviceUpload);
VaskTool::CRegister deviceRm("device rm",
                             "--partition P --bank B --location L [--sim | --sim=DIR] [--sim-model ID]", DeviceRm);

}  // namespace
