// 1 GiB of sample files downloaded to the simulated instrument (no simulated delays)
// through the file manager and the real client on the loopback port, against cp of the
// same files into a tmpfs folder, in the same run. The instrument keeps what it receives
// (1 GiB once); the local files are streamed from the page cache.
//
// Fresh memory costs a page fault per page on first touch, on a virtual machine often
// more than the transfer itself: the heap keeps what it frees, and a first round
// (printed, then deleted through the file manager) warms it before the measured one.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

#include <wx/app.h>

#include "bench/BenchTiming.h"
#include "bench/fm_manager/FmBench.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"

namespace FmBench {

namespace fs = std::filesystem;
using namespace Kivo::FileManager;

namespace {

constexpr int kSendFiles = 256;
constexpr size_t kSendPayload = 4u << 20;
constexpr int32_t kSendPartition = 2;

SimInstrument::SIdentity SendIdentity()
{
    SimInstrument::SIdentity id;
    id.protocols = {{12, 10}, {6, 1}};
    return id;
}

struct SSendRig {
    SSendRig()
    {
        // 2 GiB of 8 KiB units in one bank of 512 locations.
        SimInstrument::SSimPartition& p = *sim.GetFileTransfer()->GetStorage().Get(kSendPartition);
        p.capacity = (2u << 30) / p.unit;
        p.banks = {{"Library", 512}};
        sim.Plug();
        RunToIdle();
        synchronised = manager.OnInstrumentConnected() == 0 && RunToIdle();
        // A frame log of 1 GiB of writes would hold every byte a second time.
        sim.SetLogging(false);
    }

    // Runs the posted events until the file manager is idle with nothing left to run.
    bool RunToIdle()
    {
        for (;;) {
            if (!wxTheApp->HasPendingEvents())
                return manager.IsIdle();
            wxTheApp->ProcessPendingEvents();
        }
    }

    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> guard{clock};
    SimInstrument::CSimInstrument sim{SendIdentity()};
    SimInstrument::CLoopbackPort port{sim};
    CFileManager manager{port, Kivo::ProtocolManager::SFileManagerConfig{}, nullptr};
    bool synchronised = false;
};

// Seconds the file manager takes to download every file; negative on failure.
double SendRound(SSendRig& rig, const std::vector<wxString>& paths)
{
    CLocalFileCollection files;
    for (const wxString& path : paths)
        files.Add(path);
    SDownloadDestination to;
    to.m_location = SFileLocation(kSendPartition, -1, -1);
    bool done = false;
    const double seconds = Bench::Time([&] {
        done = rig.manager.Download(to, files, 0) == 0 && rig.RunToIdle();
    });
    const auto& stored = rig.sim.GetFileTransfer()->GetStorage().Get(kSendPartition)->files;
    size_t bytes = 0;
    for (const auto& [key, file] : stored)
        bytes += file.bytes.size();
    if (!done || stored.size() != paths.size() || bytes != paths.size() * kSendPayload) {
        std::printf("send: the download failed (%zu files, %zu bytes stored): %s\n", stored.size(), bytes,
                    rig.manager.GetErrorText().utf8_string().c_str());
        return -1;
    }
    return seconds;
}

bool DeleteAll(SSendRig& rig)
{
    TLocations all;
    for (const auto& [key, file] : rig.sim.GetFileTransfer()->GetStorage().Get(kSendPartition)->files)
        all.emplace_back(kSendPartition, key.first, key.second);
    return rig.manager.Delete(all) == 0 && rig.RunToIdle() &&
           rig.sim.GetFileTransfer()->GetStorage().Get(kSendPartition)->files.empty();
}

double CopyRound(const fs::path& from, const fs::path& to)
{
    fs::remove_all(to);
    fs::create_directories(to);
    const std::string command = "cp " + (from / "*.vsmp").string() + " " + to.string() + "/";
    int rc = 0;
    const double seconds = Bench::Time([&] { rc = std::system(command.c_str()); });
    return rc == 0 ? seconds : -1;
}

}  // namespace

void BenchSend(const fs::path& root)
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    const fs::path folder = root / "send";
    fs::create_directories(folder);
    std::vector<wxString> paths;
    uint64_t total = 0;
    for (int i = 0; i < kSendFiles; ++i) {
        const fs::path path = folder / ("Send " + std::to_string(i) + ".vsmp");
        WriteSample(path, kNoBank, -1, kSendPayload);
        paths.emplace_back(path.string());
        total += fs::file_size(path);
    }
    // Both sides read the files from the page cache.
    {
        std::vector<char> buffer(1 << 20);
        for (const wxString& path : paths) {
            std::ifstream in(path.utf8_string(), std::ios::binary);
            while (in.read(buffer.data(), std::streamsize(buffer.size())))
                ;
        }
    }
    const double mb = double(total) / 1e6;

    SSendRig rig;
    if (!rig.synchronised || rig.manager.GetPartitionState(kSendPartition) != 0 || !rig.RunToIdle()) {
        std::printf("send: the simulated instrument did not synchronise: %s\n",
                    rig.manager.GetErrorText().utf8_string().c_str());
        std::exit(1);
    }
    const double cold = SendRound(rig, paths);
    if (cold < 0 || !DeleteAll(rig))
        std::exit(1);
    const double warm = SendRound(rig, paths);
    if (warm < 0)
        std::exit(1);
    // The instrument keeps each container's payload: the local file after its header.
    bool same = true;
    for (const auto& [key, file] : rig.sim.GetFileTransfer()->GetStorage().Get(kSendPartition)->files) {
        std::ifstream in(folder / (file.name + ".vsmp"), std::ios::binary);
        const std::vector<char> local{std::istreambuf_iterator<char>(in), {}};
        same = same && local.size() >= file.bytes.size() &&
               std::equal(file.bytes.begin(), file.bytes.end(), local.end() - std::ptrdiff_t(file.bytes.size()),
                          [](uint8_t a, char b) { return a == uint8_t(b); });
    }
    Bench::Check(same, "every file on the instrument equals the sent file's payload byte for byte");
    const fs::path shm = fs::path("/dev/shm") / ("vask-bench-cp-" + std::to_string(getpid()));
    double cp = CopyRound(folder, shm);
    cp = std::min(cp, CopyRound(folder, shm));
    fs::remove_all(shm);
    if (cp <= 0) {
        std::printf("send: cp failed\n");
        std::exit(1);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("send first round, fresh memory: %.0f MB/s; peak resident %.0f MiB\n", mb / cold,
                double(usage.ru_maxrss) / 1024);
    char ours[32], peer[48];
    std::snprintf(ours, sizeof ours, "%.0f MB/s", mb / warm);
    std::snprintf(peer, sizeof peer, "cp to tmpfs %.0f MB/s", mb / cp);
    const double ratio = cp / warm;
    Report("send 1 GiB (256 files)", ours, peer, ratio, ">= 0.5x cp, >= 300 MB/s", ratio >= 0.5 && mb / warm >= 300);
    DeleteAll(rig);
}

}  // namespace FmBench
