// The restore of missing sounds side by side with curl in the same run: 200 library files
// of 1 MB listed in the index and served by a local Python server; ours downloads each
// into the library's data folder and sends it to the simulated instrument (loopback port,
// no simulated delays); the peer is one curl fetching the same 200 addresses one after
// another. Each round runs the whole restore, then again with every file downloaded (the
// send alone): the download is the difference, timed against curl; the send is a figure.
// Every file on the instrument and every file curl fetched is compared with the served one.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "bench/PythonServer.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/FileCache.h"
#include "kivo/filemanager/manager/FileManager.h"
#include "kivo/filemanager/util/Restore.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/soundlibrary/SoundLibrary.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Kivo::FileManager::CFileManager;
using Kivo::FileManager::CLocalFileCollection;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

constexpr int kFiles = 200;
constexpr size_t kFileBytes = 1000 * 1000;
constexpr int32_t kSampLib = 2;  // in the simulated instrument's default layout

using Bench::Seconds;


// The protocol manager's part: the library's downloads to the instrument wait in a queue
// and run one at a time on the file manager.
class CLibraryManager : public Kivo::SoundLibrary::ILibraryManager {
public:
    CLibraryManager(CFileManager& manager, Kivo::FileManager::CFileCache& cache) : m_manager(manager), m_cache(cache) {}

    wxString GetFileCacheFolder() override { return m_cache.GetFolder(); }
    Kivo::FileManager::CFileCache* GetFileCache() override { return &m_cache; }
    void TakePendingLocalFiles(CLocalFileCollection& out) override { out.Clear(); }
    bool IsAvailable() override { return m_manager.IsAvailable(); }
    int32_t GetPartitionCount() override { return m_manager.GetPartitionCount(); }
    const Kivo::FileManager::CPartition* GetPartitionConst(int32_t p) override
    {
        return p >= 0 && p < GetPartitionCount() ? &m_manager.GetPartitionConst(p) : nullptr;
    }
    bool CheckFileExtensions(int32_t p, const CLocalFileCollection& files, wxString& message) override
    {
        return m_manager.CheckFileExtensions(p, files, message);
    }
    int32_t DownloadFiles(const SFileLocation& location, const CLocalFileCollection& files, int32_t) override
    {
        m_waiting.push_back({location, files});
        return 0;
    }
    bool ReplaceFile(const SFileLocation&, const Kivo::FileManager::CLocalFileRef&) override { return false; }

    // One step of the GUI thread: posted events, then the next waiting download.
    void Step()
    {
        wxAppConsoleBase* app = wxAppConsole::GetInstance();
        if (!app->HasPendingEvents() && m_waiting.empty()) {
            // Nothing to do: an event loop would sleep here, not spin.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
            return;
        }
        app->ProcessPendingEvents();
        if (!m_manager.IsIdle() || m_waiting.empty())
            return;
        const auto next = m_waiting.front();
        m_waiting.pop_front();
        Kivo::FileManager::SDownloadDestination destination;
        destination.m_location = next.first;
        if (m_manager.Download(destination, next.second, 0) != 0)
            ++m_refused;
    }
    int m_refused = 0;

private:
    CFileManager& m_manager;
    Kivo::FileManager::CFileCache& m_cache;
    std::deque<std::pair<SFileLocation, CLocalFileCollection>> m_waiting;
};

class COwner : public Kivo::FileManager::Util::IRestore {
public:
    void OnRestoreText(const wxString&) override {}
    int64_t OnRestoreProgress(uint32_t) override { return 0; }
};

// Every auto-delete step refused; the instrument has room, so none is asked.
class CNoSuggestions : public Kivo::FileManager::Util::ISuggestedFileList {
public:
    void Clear() override {}
    void Exclude(Kivo::FileManager::ICommandEx*, const Kivo::FileManager::CPartition&, std::set<wxString>) override {}
    int32_t Build(int32_t, std::set<SFileLocation>, int64_t) override { return 0; }
    std::vector<const Kivo::Protocol::FileTransfer::CFile*> GetFiles() const override { return {}; }
    std::set<int32_t> GetRequestedPartitions() const override { return {}; }
    std::unique_ptr<ISuggestedFileList> Clone() const override { return std::make_unique<CNoSuggestions>(); }
};

void WriteLibraryFile(const fs::path& path, int seed)
{
    std::vector<unsigned char> payload(kFileBytes - 64);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<unsigned char>(i * 131 + seed);
    Kivo::FileStream::CMetaData meta(-1, -1, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 400,
                                     0);
    Kivo::FileStream::DUZOFileOutputStream out(wxString::FromUTF8(path.string()), &meta, 1);
    out.Write(payload.data(), payload.size());
    out.Close();
}

std::string Name(int i)
{
    char name[32];
    std::snprintf(name, sizeof(name), "Sound%03d", i);
    return name;
}

// The first failed check; the rounds stop at it and main returns, so the server stops too.
std::string g_fault;

void Fault(const std::string& what)
{
    if (g_fault.empty())
        g_fault = what;
}

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Seconds for the whole restore; fails the benchmark when not every file arrived as served.
double RunOurs(const fs::path& dir, const std::string& base, const fs::path& www)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> clockGuard(clock);
    Kivo::CNullUserPrompt prompt;
    Kivo::TScopedService<Kivo::IUserPrompt> promptGuard(prompt);
    Kivo::Product::CProductFactory factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> factoryGuard(factory);
    Kivo::Product::SCaps caps;
    caps.m_modelId = 56;  // its sample partition takes version 4
    caps.m_osVersion = Kivo::Product::kOpenVersion;
    caps.m_build = Kivo::Product::kOpenVersion;
    factory.SetCurrentProduct(caps);

    SimInstrument::SIdentity identity;
    identity.protocols = {{12, 10}, {6, 1}};
    identity.product = "Simulated Instrument";
    identity.bufferSize = int32_t(SimInstrument::CLoopbackPort::kDefaultBufferSize);
    SimInstrument::CSimInstrument sim(identity);
    sim.GetFileTransfer()->GetStorage().Get(kSampLib)->capacity = 1 << 20;
    sim.GetFileTransfer()->GetStorage().Get(kSampLib)->banks = {{"Library", 256}};
    SimInstrument::CLoopbackPort port(sim, SimInstrument::CLoopbackPort::kDefaultBufferSize);
    sim.Plug();
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    CFileManager manager(port, Kivo::ProtocolManager::SFileManagerConfig{}, nullptr);
    Kivo::FileManager::CFileCache cache(wxString::FromUTF8((dir / "cache").string()), 1 << 20);
    CLibraryManager library(manager, cache);
    auto pump = [] {
        for (int i = 0; i < 1000 && wxAppConsole::GetInstance()->HasPendingEvents(); ++i)
            wxAppConsole::GetInstance()->ProcessPendingEvents();
    };
    if (manager.OnInstrumentConnected() != 0)
        return 0;
    pump();
    for (int32_t p = 0; p < manager.GetPartitionCount(); ++p) {
        manager.GetPartitionState(p);
        pump();
    }
    Kivo::Product::GetCurrentProduct()->OnPartitionList(manager.GetPartitionList());

    fs::create_directories(dir / "user");
    {
        std::ofstream index(dir / "user" / "ostrel.xml");
        index << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ostrel datetime=\"bench\"><sound_libraries>"
                 "<lib name=\"Samples\" type=\"sample\"><bank name=\"All\" category=\"3,0\">\n";
        for (int i = 0; i < kFiles; ++i)
            index << "<instrument name=\"" << Name(i) << "\"><item version=\"5.0\"><file url=\"" << base << Name(i)
                  << ".vsmp4\" size_kb=\"900\"/></item></instrument>\n";
        index << "</bank></lib></sound_libraries></ostrel>\n";
    }
    Kivo::SoundLibrary::CSoundLibrary engine(wxString::FromUTF8((dir / "user").string()), "http://127.0.0.1:1/",
                                             [](std::function<void()>) {}, &prompt);
    engine.SetManager(&library);
    fs::create_directories(dir / "cache" / "Data");
    double seconds = 0;
    {
        COwner owner;
        Kivo::FileManager::Util::CRestore restore(&owner, std::make_unique<CNoSuggestions>(), nullptr, &engine);
        restore.SetCommand(&manager);
        Kivo::FileManager::Util::CRestore::TMissing missing;
        for (int i = 0; i < kFiles; ++i)
            missing[Name(i)] = kSampLib;

        const auto t0 = Clock::now();
        const int32_t result = restore.Restore(missing, {}, kSampLib);
        const auto deadline = Clock::now() + std::chrono::seconds(300);
        auto& stored = sim.GetFileTransfer()->GetStorage().Get(kSampLib)->files;
        while (result == 0 && (stored.size() < size_t(kFiles) || !manager.IsIdle()) && Clock::now() < deadline)
            library.Step();
        seconds = Seconds(t0);
        if (result != 0 || stored.size() != size_t(kFiles) || library.m_refused != 0)
            Fault("restore " + std::to_string(result) + ", " + std::to_string(stored.size()) + " of " +
                  std::to_string(kFiles) + " files on the instrument, " + std::to_string(library.m_refused) +
                  " refused");
        // The instrument keeps the container's payload: the served file after its header.
        for (const auto& [key, file] : stored) {
            const std::vector<uint8_t> served = ReadAll(www / (file.name + ".vsmp4"));
            if (file.bytes.size() != kFileBytes - 64 || served.size() < file.bytes.size() ||
                !std::equal(file.bytes.begin(), file.bytes.end(), served.end() - std::ptrdiff_t(file.bytes.size())))
                Fault("the instrument's " + file.name + " differs from the served file's payload");
        }
    }
    engine.SetManager(nullptr);
    return seconds;
}

double RunCurl(const fs::path& dir, const std::string& base, const fs::path& www)
{
    fs::create_directories(dir / "curl");
    std::string command = "curl -s -f";
    for (int i = 0; i < kFiles; ++i)
        command += " -o '" + (dir / "curl" / (Name(i) + ".vsmp4")).string() + "' '" + base + Name(i) + ".vsmp4'";
    const auto t0 = Clock::now();
    const int result = std::system(command.c_str());
    const double seconds = Seconds(t0);
    if (result != 0)
        Fault("curl failed");
    for (int i = 0; i < kFiles; ++i)
        if (ReadAll(dir / "curl" / (Name(i) + ".vsmp4")) != ReadAll(www / (Name(i) + ".vsmp4")))
            Fault("curl's " + Name(i) + " differs from the served file");
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    // The simulated instrument keeps every file in memory; on this VM the first touch of
    // fresh pages costs more than the whole send. Keep freed memory in the heap so that
    // the timed rounds after the warm-up measure the host's work, not page faults.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, INT32_MAX);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    char pattern[] = "/tmp/bench-restore-XXXXXX";
    if (!mkdtemp(pattern))
        return 2;
    const fs::path root(pattern);
    fs::create_directories(root / "www");
    for (int i = 0; i < kFiles; ++i)
        WriteLibraryFile(root / "www" / (Name(i) + ".vsmp4"), i);
    Bench::CPythonServer server(root / "www", true);
    if (server.Port() == 0) {
        std::printf("restore: python3 did not start, skipped\n");
        fs::remove_all(root);
        return 0;
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    const fs::path www = root / "www";
    // One untimed round warms the server, the page cache and the heap.
    RunOurs(root / "warm" / "ours", base, www);
    RunCurl(root / "warm", base, www);
    fs::remove_all(root / "warm");
    if (!g_fault.empty()) {
        fs::remove_all(root);
        std::fprintf(stderr, "FAILED: check failed: %s\n", g_fault.c_str());
        return 1;
    }
    // Rounds alternate which side goes first, so a burst of load on the shared machine
    // does not always fall on the same side.
    constexpr int kRounds = 7;
    Bench::SPaired download, whole;
    std::vector<double> sending;
    for (int round = 0; round < kRounds; ++round) {
        const fs::path dir = root / ("round" + std::to_string(round));
        double ours = 0, peer = 0;
        if (round % 2 == 0) {
            ours = RunOurs(dir / "ours", base, www);
            peer = RunCurl(dir, base, www);
        } else {
            peer = RunCurl(dir, base, www);
            ours = RunOurs(dir / "ours", base, www);
        }
        // Again into a fresh instrument: every file is in the data folder now, so this is
        // the sending alone.
        const double send = RunOurs(dir / "ours", base, www);
        sending.push_back(send);
        whole.ours.push_back(ours);
        whole.peer.push_back(peer);
        whole.ratio.push_back(ours / peer);
        download.ours.push_back(std::max(ours - send, 0.0));
        download.peer.push_back(peer);
        download.ratio.push_back(std::max(ours - send, 0.0) / peer);
        fs::remove_all(dir);
        if (!g_fault.empty()) {
            fs::remove_all(root);
            std::fprintf(stderr, "FAILED: check failed: %s\n", g_fault.c_str());
            return 1;
        }
    }
    std::printf("  check every file restored to the instrument (its payload) and every file curl fetched equals the served "
                "file byte for byte: ok\n");
    const std::string what = "restore " + std::to_string(kFiles) + " x 1 MB";
    Bench::Line((what + ", download (whole restore less the send)").c_str(), download, "curl", 1.3);
    const Bench::SStats send = Bench::Stats(sending);
    std::printf("%s, send to the instrument alone: %.4f s [%.4f..%.4f] (%d rounds)  no peer\n", what.c_str(),
                send.median, send.min, send.max, kRounds);
    Bench::Line((what + ", download and send").c_str(), whole, "curl (download only)", 0);
    fs::remove_all(root);
    return 0;
}
