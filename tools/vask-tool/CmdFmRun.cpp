// "vask-tool fm run --sim[=DIR] [--sim-model ID] [--sim-protocols 12:V] SCRIPT": a file
// manager with the real file-transfer client on the loopback port against a simulated
// instrument in this process, on a manual clock that is moved on only while the file
// manager waits, so time-outs come at once and every run prints the same. Each script
// line is echoed, run to its end, and every listener call is printed; the final file
// lists close the run. With --sim=DIR the instrument's store is loaded from DIR (when
// there is one) and saved back after the run.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/filename.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/product/ProductFactory.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/vask-tool/CmdFmRun.h"

namespace VaskTool::FmRun {

// The table is a function-local static, so it is built on the first call. Verb files register from
// static CVerb objects whose start-up order across source files is not fixed, and a plain global
// could still be unbuilt when the first of them runs.
std::vector<SVerb>& Verbs()
{
    static std::vector<SVerb> verbs;
    return verbs;
}

// The replacement is made on a copy, and line feeds are the one thing changed; a carriage return
// passes through as it is.
std::string OneLine(const wxString& text)
{
    wxString copy = text;
    copy.Replace("\n", "\\n");
    return copy.utf8_string();
}

// Takes the whole text as one decimal number. strtol stops at the first character it cannot use,
// so "12x" leaves end at the x and is refused. Empty text would leave end on the terminator and
// look complete, hence its own test. Leading blanks and a sign are accepted, as strtol takes them.
int32_t ParseNumber(const std::string& text, const char* what)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != 0 || v < INT32_MIN || v > INT32_MAX)
        throw CLineError("bad " + std::string(what) + " '" + text + "'");
    return int32_t(v);
}

// With parts = 2, "1:2" gives 1, 2 and -1 for the location not given; with the default of 3 the
// same text is refused, since two parts were read.
SFileLocation ParseLocation(const std::string& text, int parts)
{
    const std::string form = parts == 3 ? "P:B:L" : parts == 2 ? "P:B[:L]" : "P[:B[:L]]";
    int32_t values[3] = {-1, -1, -1};
    int given = 0;
    try {
        size_t start = 0;
        for (;;) {
            // Tested before the next store, so a fourth part throws instead of writing past the
            // three values.
            if (given == 3)
                throw CLineError("too many parts");
            const size_t colon = text.find(':', start);
            // For the last part colon is npos, and the count passed to substr is then far larger
            // than the text; substr cuts it at the end of the string.
            values[given++] = ParseNumber(text.substr(start, colon - start), "number");
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    } catch (const CLineError&) {
        // Whatever part was bad, the count drops to zero so that the test below fails and the user
        // sees one message with the whole text and the expected form. This relies on parts being
        // at least 1.
        given = 0;
    }
    if (given < parts)
        throw CLineError("bad location '" + text + "' (" + form + ")");
    return SFileLocation(values[0], values[1], values[2]);
}

std::string LocationText(const SFileLocation& l)
{
    return std::to_string(l.m_partition) + ":" + std::to_string(l.m_bank) + ":" + std::to_string(l.m_location);
}

// On success why is left untouched, so a caller that keeps the reason from one call to the next
// clears it first.
int32_t CheckTypes(CContext& run, const char* verb, const Kivo::FileManager::CLocalFileCollection& files,
                   const SFileLocation& at, wxString* why)
{
    wxString text;
    const int32_t answer = run.Manager().CheckFileTypes(files, at, text);
    if (answer == 0)
        return 0;
    // The specific text is preferred; the general result text stands in when the check gave none.
    if (why)
        *why = text.empty() ? run.Manager().GetResultText(answer) : text;
    run.NoteLineFailed();
    std::printf("%s: answer %d (%s)", verb, answer, Utf8(run.Manager().GetResultText(answer)).c_str());
    if (!text.empty())
        std::printf(": %s", OneLine(text).c_str());
    std::printf("\n");
    return answer;
}

}  // namespace VaskTool::FmRun

namespace {

using namespace VaskTool::FmRun;
using Kivo::FileManager::CFileManager;
using Kivo::FileManager::SCommandResult;
using Kivo::FileManager::SPartitionInfo;
using Kivo::FileManager::SQueueProgress;

// 1 << 20 is 1,048,576 bytes, the size limit handed to ReadInputFile for the script.
constexpr uint64_t kMaxScriptBytes = 1 << 20;
// The step by which Settle moves the manual clock. Together with the limit below it allows 600000
// / 100 = 6000 steps for one wait.
constexpr int64_t kClockStepMs = 100;
// Simulated time a single line may wait for replies (ten reply time-outs).
constexpr int64_t kMaxWaitMs = 600000;

// Serves as the default of SRunOptions, so the model store is already on before the options are
// read; --sim-protocols and --sim-model then change just their own fields.
SimInstrument::SIdentity ModelStoreIdentity()
{
    SimInstrument::SIdentity identity;
    identity.modelStore = true;
    return identity;
}

struct SRunOptions {
    bool sim = false;
    std::string simDir;
    SimInstrument::SIdentity identity = ModelStoreIdentity();
    std::string script;
};

// Reads the arguments from left to right, and a repeated option overwrites its earlier value. The
// first argument without a leading dash is the script; a second one falls through to the error.
// Whether --sim and a script were given at all is left to FmRunCommand.
bool ParseRunOptions(const VaskTool::Args& args, SRunOptions& o)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--sim") {
            o.sim = true;
        } else if (a.rfind("--sim=", 0) == 0) {
            o.sim = true;
            // Six is the length of "--sim=". With nothing after it the folder stays empty, which
            // means the same as plain --sim: nothing is loaded or saved.
            o.simDir = a.substr(6);
        } else if (a == "--sim-protocols" && i + 1 < args.size()) {
            if (!SimInstrument::ParseProtocols(args[++i], o.identity.protocols)) {
                std::fprintf(stderr, "fm run: bad protocol list '%s' (e.g. 12:10)\n", args[i].c_str());
                return false;
            }
        } else if (a == "--sim-model" && i + 1 < args.size()) {
            char* end = nullptr;
            // Base 0 lets the prefix choose the base: "16" and "0x10" both give 16, while "010" is
            // octal and gives 8.
            const long id = std::strtol(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || id < 0 || id > INT32_MAX) {
                std::fprintf(stderr, "fm run: bad model id '%s'\n", args[i].c_str());
                return false;
            }
            o.identity.modelId = int32_t(id);
        } else if (!a.empty() && a[0] != '-' && o.script.empty()) {
            o.script = a;
        } else {
            std::fprintf(stderr, "fm run: unknown or incomplete argument '%s'\n", a.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

namespace VaskTool::FmRun {

void CContext::EndLine(int number)
{
    if (std::exchange(m_lineFailed, false))
        m_failedLines += (m_failedLines.empty() ? "" : ", ") + std::to_string(number);
}

int CContext::EndOfRun(const char* who) const
{
    if (m_failedLines.empty())
        return 0;
    std::fprintf(stderr, "%s: failed lines: %s\n", who, m_failedLines.c_str());
    return 1;
}

// Quotes switch blank-splitting off and on and are dropped themselves, so a"b c"d is the single
// word ab cd. There is no escape for a quote inside a word. A carriage return counts as a blank,
// which lets scripts with CRLF line ends work.
std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // A quote starts a word even when nothing follows inside it, so "" gives an empty word
            // rather than none. This is why inWord is kept apart from whether word is empty.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (quoted)
        throw CLineError("unclosed quote");
    if (inWord)
        words.push_back(word);
    return words;
}

}  // namespace VaskTool::FmRun

namespace {

// The first protocol entry with the file-transfer id decides. No value means the identity does not
// offer file transfer, and Start then refuses to run.
std::optional<int32_t> FileTransferVersion(const SimInstrument::SIdentity& identity)
{
    for (const auto& p : identity.protocols)
        if (p.id == Tumo::Protocol::FileTransfer::kProtocolId)
            return p.version;
    return std::nullopt;
}

// The model of the catalogue the protocol manager would make current for the identity.
Kivo::Product::CProductBase& MakeModelCurrent(const SimInstrument::SIdentity& id, int32_t fileTransferVersion)
{
    Kivo::Product::SCaps caps;
    caps.m_modelId = id.modelId;
    caps.m_osVersion = id.version;
    caps.m_build = id.build;
    caps.m_ftVersion = uint32_t(fileTransferVersion);
    caps.m_keyboardVariant = id.keyboardVariant;
    // A non-zero answer is not treated as a failure: the run prints a note and goes on with the
    // product that is current afterwards. The version is printed as hundreds and remainder, so 205
    // shows as v2.05.
    if (Kivo::Product::SetCurrentProduct(caps) != 0)
        std::printf("model %d v%d.%02d is not in the catalogue: the generic model is used\n", id.modelId,
                    id.version / 100, id.version % 100);
    return *Kivo::Product::GetCurrentProduct();
}

// The simulated instrument, the loopback port and the file manager of one run; the
// listener and back channel of the file manager, printing every call.
class CRun final : public CContext, public Kivo::FileManager::ICallback, public Kivo::FileManager::Hack_IFileManager {
public:
    explicit CRun(const SRunOptions& o) : m_options(o), m_sim(o.identity) {}

    // Loads the store, connects and synchronises; false (reported) on failure.
    bool Start();
    bool Save();
    void PrintFinalLists();

    // CContext
    CFileManager& Manager() override { return *m_manager; }
    SimInstrument::CSimInstrument& Instrument() override { return m_sim; }
    void Settle() override;
    int32_t Report(const char* verb, int32_t answer) override;
    void PrintFiles(int32_t partition) override;

    // ICallback
    void OnState(int32_t partition, int32_t state, int32_t detail, const wxString& text) override
    {
        std::printf("state-for %d %d %d %s\n", partition, state, detail, OneLine(text).c_str());
    }
    void OnStateText(int32_t partition, int32_t state, const wxString& text) override
    {
        std::printf("state %d %d %s\n", partition, state, OneLine(text).c_str());
    }
    void OnStarted(int32_t partition, int32_t command, const wxString& text) override
    {
        std::printf("started %d %d %s\n", partition, command, OneLine(text).c_str());
    }
    int32_t OnProgress(int32_t partition, int32_t command, const SQueueProgress& p) override;
    void OnCompleted(const SCommandResult& r) override
    {
        std::printf("completed %d %d %s %s", r.m_command, r.m_kind, LocationText(r.m_location).c_str(),
                    OneLine(r.m_text).c_str());
        if (!r.m_details.empty())
            std::printf(" [%s]", Utf8(r.m_details).c_str());
        std::printf("\n");
    }
    void OnPartitionState(int32_t partition, int32_t kind, const SPartitionInfo&,
                          const Kivo::Protocol::FileTransfer::CFileMap& files, const wxString& text,
                          int32_t fromCache) override
    {
        std::printf("partition %d %d %zu %s %s\n", partition, kind, files.GetCount(),
                    fromCache ? "cache" : "instrument", OneLine(text).c_str());
    }
    void OnFileUpdated(int32_t partition, const Kivo::Protocol::FileTransfer::CFile& file) override
    {
        std::printf("file-updated %d %s \"%s\" flag %d progress %u\n", partition,
                    LocationText(file.GetFileLocation()).c_str(), Utf8(file.GetName()).c_str(), file.GetTransferFlag(),
                    file.GetProgress());
    }

    // Hack_IFileManager
    void OnContentChanged() override { std::printf("content-changed\n"); }
    void InvalidateFile(const SFileLocation& location) override
    {
        std::printf("invalidate-file %s\n", LocationText(location).c_str());
    }
    void InvalidatePartition(int32_t partition) override { std::printf("invalidate-partition %d\n", partition); }
    void OnContentVersion(int32_t version) override { std::printf("content-version %d\n", version); }

private:
    void Pump();

    // The order of these members matters, since they are built from top to bottom and destroyed in
    // reverse. The clock must exist before the guard that makes it the clock service, and the
    // service is in place before the instrument is built. The port refers to the instrument and
    // the manager to the port, so the manager goes first, then the port, then the instrument, and
    // the clock after its guard.
    SRunOptions m_options;
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_clockGuard{m_clock};
    SimInstrument::CSimInstrument m_sim;
    std::unique_ptr<SimInstrument::CLoopbackPort> m_port;
    std::unique_ptr<CFileManager> m_manager;
    std::string m_lastProgress;
};

// Handling an event can post further ones, so this repeats until none are pending. The limit of
// 100000 rounds keeps handlers that post without end from hanging the run. Without an application
// object it does nothing.
void CRun::Pump()
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    for (int i = 0; app && i < 100000 && app->HasPendingEvents(); ++i)
        app->ProcessPendingEvents();
}

// Pending events are handled before the idle test because they may carry the reply being waited
// for. The clock moves just when the manager is still busy after that, so simulated time does not
// depend on how fast the host is.
void CRun::Settle()
{
    for (int64_t waited = 0;; waited += kClockStepMs) {
        Pump();
        if (m_manager->IsIdle())
            return;
        // With no timer running, moving the clock would wake nothing, so waiting on is pointless.
        // Otherwise the wait ends once 600000 ms have been simulated. Settle returns nothing in
        // either case; a caller that needs the outcome asks IsIdle() afterwards, as Start does.
        if (m_clock.RunningTimers() == 0 || waited >= kMaxWaitMs) {
            std::printf("waiting in request state %d\n", m_manager->GetRequestState());
            return;
        }
        m_clock.Advance(kClockStepMs);
    }
}

int32_t CRun::OnProgress(int32_t partition, int32_t command, const SQueueProgress& p)
{
    // Whole percents; a report equal to the last one is not repeated.
    char line[96];
    // Rounding comes before the comparison: steps of 41.6 and 42.3 percent both print as 42, and
    // the second line is dropped if the total rounds alike too. The partition and command are part
    // of the text, so a report for another one still prints.
    std::snprintf(line, sizeof line, "progress %d %d %.0f %.0f", partition, command, p.m_stepPercent,
                  p.m_totalPercent);
    if (m_lastProgress != line)
        std::printf("%s\n", line);
    m_lastProgress = line;
    return 0;
}

// The answer is passed through so that a command can be wrapped in the call and the result tested
// at once; callers go on to Settle when it is 0.
int32_t CRun::Report(const char* verb, int32_t answer)
{
    if (answer == 0)
        return 0;
    NoteLineFailed();
    std::printf("%s: answer %d (%s)", verb, answer, Utf8(m_manager->GetResultText(answer)).c_str());
    const wxString error = m_manager->GetErrorText();
    if (!error.empty())
        std::printf(": %s", OneLine(error).c_str());
    std::printf("\n");
    return answer;
}

// The caller keeps partition below GetPartitionCount(), as PrintFinalLists does. Files come in the
// order of the model's own map, and the data is what the model holds now; nothing is requested
// from the instrument.
void CRun::PrintFiles(int32_t partition)
{
    const Kivo::FileManager::CPartition& model = m_manager->GetPartitionConst(partition);
    std::printf("files %d \"%s\" %zu\n", partition, Utf8(model.GetName()).c_str(), model.GetFileCount());
    for (auto it = model.FilesBegin(); it != model.FilesEnd(); ++it) {
        const Kivo::Protocol::FileTransfer::CFile& f = *it->second;
        std::printf("file %s \"%s\" size %d type %s category %d flag %d\n", LocationText(f.GetFileLocation()).c_str(),
                    Utf8(f.GetName()).c_str(), f.GetSize(), Utf8(f.GetType().ToString()).c_str(), f.GetCategory(),
                    f.GetTransferFlag());
    }
}

bool CRun::Start()
{
    const std::optional<int32_t> version = FileTransferVersion(m_options.identity);
    // Both are needed: the version for the manager, and the file-transfer object because its
    // storage is used below and again in Save.
    if (!version || !m_sim.GetFileTransfer()) {
        std::fprintf(stderr, "fm run: the simulated instrument offers no file transfer it can speak\n");
        return false;
    }
    struct stat st {};
    const std::string& dir = m_options.simDir;
    // Load is tried when storage.txt exists. A folder without one is not an error: the run starts
    // with the instrument's own store, and Save writes to that folder at the end.
    if (!dir.empty() && stat((dir + "/storage.txt").c_str(), &st) == 0 &&
        !m_sim.GetFileTransfer()->GetStorage().Load(dir)) {
        std::fprintf(stderr, "fm run: cannot read the store in %s\n", dir.c_str());
        return false;
    }
    // The product has to be current before the manager is built, because it supplies the
    // unique-names setting and the converter.
    Kivo::Product::CProductBase& product = MakeModelCurrent(m_options.identity, *version);
    const SimInstrument::SIdentity& id = m_options.identity;
    m_port = std::make_unique<SimInstrument::CLoopbackPort>(m_sim, uint32_t(id.bufferSize));
    Kivo::ProtocolManager::SFileManagerConfig config;
    config.m_uniqueNames = product.UsesUniqueFileNames();
    m_manager = std::make_unique<CFileManager>(*m_port, config, nullptr);
    m_manager->SetConverter(product.GetConvert());
    m_manager->SetBackChannel(this);
    m_manager->SetUploadFolder(wxFileName::GetCwd());
    m_manager->SetFileTransferVersion(*version);
    // The partition count is not known yet, so the run listens on partition 0 to show the
    // connection itself.
    m_manager->AddCallback(0, this);
    // Plugged in after the manager has its version, converter and listener, so nothing that
    // follows from the connection finds it half set up. The pump then lets the port's opening
    // arrive before IsConnected() is asked.
    m_sim.Plug();
    Pump();
    if (!m_port->IsConnected()) {
        std::fprintf(stderr, "fm run: the port did not open\n");
        return false;
    }
    std::printf("> connect\n");
    if (Report("connect", m_manager->OnInstrumentConnected()) != 0)
        return false;
    Settle();
    // Settle also returns when it gives up, so the idle test tells a finished synchronisation from
    // an abandoned one. An empty partition list counts as failure too.
    if (!m_manager->IsIdle() || m_manager->GetPartitionCount() == 0) {
        std::fprintf(stderr, "fm run: the instrument did not synchronise\n");
        return false;
    }
    // The models are new after each partition list: watch them and let the catalogue
    // see them, as the protocol manager does.
    for (int32_t p = 0; p < m_manager->GetPartitionCount(); ++p)
        m_manager->AddCallback(p, this);
    product.OnPartitionList(m_manager->GetPartitionList());
    // Asked for once the listeners are attached to each partition, so that the states are reported
    // to them and printed.
    if (Report("connect", m_manager->RefreshPartitionStates()) != 0)
        return false;
    Settle();
    return true;
}

bool CRun::Save()
{
    // Without a folder there is nothing to write and this counts as success. The file-transfer
    // object is used unchecked because Start has already refused a run without one.
    if (m_options.simDir.empty() || m_sim.GetFileTransfer()->GetStorage().Save(m_options.simDir))
        return true;
    std::fprintf(stderr, "fm run: cannot write the store to %s\n", m_options.simDir.c_str());
    return false;
}

void CRun::PrintFinalLists()
{
    std::printf("> final\n");
    // When the manager is still busy or refuses the refresh, the lists are printed as the models
    // hold them. The exit status has been worked out by then, so a refusal here is printed but
    // does not alter it.
    if (m_manager->IsIdle() && Report("final", m_manager->RefreshPartitionStates()) == 0)
        Settle();
    for (int32_t p = 0; p < m_manager->GetPartitionCount(); ++p)
        PrintFiles(p);
}

// The name must match exactly, including case, and the first registered verb of that name wins.
// The pointer leads into the table and would not survive a later registration that makes the
// vector grow.
const SVerb* FindVerb(const std::string& name)
{
    for (const SVerb& v : Verbs())
        if (v.name == name)
            return &v;
    return nullptr;
}

std::string UsageText()
{
    std::string text = "usage: vask-tool fm run --sim[=DIR] [--sim-model ID] [--sim-protocols 12:V] SCRIPT\n"
                       "Each line runs to its end; a command's refusal is printed as its answer and the run\n"
                       "goes on; a line that cannot be run stops it (exit 2). Exit status: 0 when every line\n"
                       "succeeded; 1 when a command refused or answered non-zero (the failed lines are named on\n"
                       "the error stream) or the run could not start; 2 for a line that cannot be run.\n"
                       "script lines (P:B:L = partition:bank:location; # starts a comment):\n";
    // A copy is sorted, so the table keeps its order. Registration order can differ with the order
    // the files are linked in; sorting by name makes the help text steady.
    std::vector<SVerb> verbs = Verbs();
    std::sort(verbs.begin(), verbs.end(), [](const SVerb& a, const SVerb& b) { return a.name < b.name; });
    for (const SVerb& v : verbs)
        text += "  " + v.name + " " + v.usage + "\n";
    return text;
}

// Runs the script's lines in order; 0, 1 when a line failed (the run goes on), or 2 at the
// first bad line.
int RunScript(CRun& run, const std::string& text)
{
    std::istringstream script(text);
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
        // Blank and comment lines are skipped but still counted, so the reported numbers match the
        // script. A # starts a comment just as the first non-blank character; later in a line it
        // is an ordinary character.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        try {
            const std::vector<std::string> words = SplitWords(line);
            // words[0] exists because the line has a non-blank character, and that begins a word
            // even if it is a quote.
            const SVerb* verb = FindVerb(words[0]);
            if (!verb)
                throw CLineError("unknown verb '" + words[0] + "'");
            std::printf("> %s\n", line.substr(first).c_str());
            verb->handler(run, VaskTool::Args(words.begin() + 1, words.end()));
        } catch (const CLineError& e) {
            // Standard output is flushed first so that the echoed line and its output come before
            // the error when both streams go to the same place.
            std::fflush(stdout);
            std::fprintf(stderr, "line %d: %s\n", number, e.what());
            // Returning here skips EndOfRun, so lines that failed earlier are not listed on the
            // error stream.
            return 2;
        }
        run.EndLine(number);
        std::fflush(stdout);
    }
    return run.EndOfRun("fm run");
}

int FmRunCommand(const VaskTool::Args& args)
{
    SRunOptions o;
    if (args.empty() || args[0] == "--help") {
        std::printf("%s", UsageText().c_str());
        return args.empty() ? 2 : 0;
    }
    if (!ParseRunOptions(args, o))
        return 2;
    if (!o.sim || o.script.empty()) {
        std::fprintf(stderr, "%s", UsageText().c_str());
        return 2;
    }
    std::vector<uint8_t> bytes;
    wxString error;
    // The script is read before the run is built, so an unreadable or empty one ends the command
    // without connecting the instrument.
    if (!Kivo::FileSystem::ReadInputFile(wxString::FromUTF8(o.script), kMaxScriptBytes, bytes, error)) {
        std::fprintf(stderr, "fm run: %s: %s\n", o.script.c_str(), error.utf8_str().data());
        return 1;
    }
    if (bytes.empty()) {
        std::fprintf(stderr, "fm run: %s: File is empty\n", o.script.c_str());
        return 1;
    }
    CRun run(o);
    if (!run.Start())
        return 1;
    const int result = RunScript(run, std::string(bytes.begin(), bytes.end()));
    // A line that could not be run leaves out the final lists, but the store is still saved below
    // with whatever the earlier lines changed.
    if (result != 2)
        run.PrintFinalLists();
    std::fflush(stdout);
    // A failed save turns any result into 1, even the 2 of a bad line.
    return run.Save() ? result : 1;
}

// Built at program start, this object passes the command's name, usage and handler to the
// registration class, so no other code here calls FmRunCommand.
VaskTool::CRegister fmRun("fm run",
                          "--sim[=DIR] [--sim-model ID] [--sim-protocols 12:V] SCRIPT  (file-manager run against "
                          "the simulated instrument; 'fm run --help' lists the script lines)",
                          FmRunCommand);

}  // namespace
