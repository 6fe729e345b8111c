// A 64 MiB sample file sent to the simulated instrument on the simulated USB bus: through
// the protocol manager (its queue with the display bracket, the file manager's planning
// and download step, the client, the USB chain), and through the file-transfer client
// alone over the same transport, reading the same file through the same stream. The two
// alternate in one run; the best and the median of the measured rounds of each are printed,
// with the ratio of the bests and the median of the ratios of paired rounds; the aim is met
// when both reach it.
//
// The heap keeps what it frees and a first round of each (printed) warms it: fresh pages
// cost a fault each on first touch, which on a virtual machine outweighs the transfer.
//
// The instrument takes the CRC-32 of a file as its blocks arrive, on both sides; the file
// manager's information query after the transfer is answered from it. Every send must leave
// the instrument holding the one file, its bytes those of the file on disk.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/MetaData.h"
#include "kivo/port/PortUSB.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocol/filetransfer/FileTransfer.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/PortManager.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "bench/FtDoneListener.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/Factory.h"
#include "kivo/usb/USBMan.h"
#include "tools/siminstrument/SimInstrument.h"
#include "tools/siminstrument/SimUsbBus.h"

using Clock = std::chrono::steady_clock;
using namespace Kivo::Protocol::FileTransfer;

namespace {

constexpr size_t kSize = 64u << 20;
constexpr int32_t kSampLib = 2;  // of the simulated instrument's default layout
constexpr int kRounds = 11;
constexpr double kAim = 0.9;

using Bench::Seconds;

// The first fault any send showed.
std::string g_fault;

// The bytes of a file.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Notes a fault unless the instrument holds exactly one file in the partition, the bytes
// on disk (or, if it stores the payload alone, the file's tail of the same length).
void CheckStored(SimInstrument::CSimInstrument& sim, const std::filesystem::path& path, const char* side)
{
    if (!g_fault.empty())
        return;
    const auto& files = sim.GetFileTransfer()->GetStorage().Get(kSampLib)->files;
    if (files.size() != 1) {
        g_fault = std::string(side) + ": " + std::to_string(files.size()) + " files stored";
        return;
    }
    const std::vector<uint8_t>& stored = files.begin()->second.bytes;
    const std::vector<uint8_t> disk = ReadAll(path);
    const bool same = stored == disk || (stored.size() >= kSize && stored.size() <= disk.size() &&
                                         std::equal(stored.begin(), stored.end(), disk.end() - std::ptrdiff_t(stored.size())));
    if (!same)
        g_fault = std::string(side) + ": the stored bytes differ from the file's (" + std::to_string(stored.size()) +
                  " stored, " + std::to_string(disk.size()) + " on disk)";
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Handles posted events until done holds, clearing the instrument's frame log on the way
// (it keeps a copy of every frame). False when the bus stays quiet without done.
template <class TDone>
bool PumpUntil(SimInstrument::CSimInstrument& sim, const SimInstrument::CSimUsbBus& bus, TDone done)
{
    long quiet = 0;
    while (!done()) {
        if (wxTheApp->HasPendingEvents()) {
            wxTheApp->ProcessPendingEvents();
            quiet = 0;
        } else if (bus.IsIdle() && ++quiet > 2000000) {
            return false;
        } else {
            std::this_thread::yield();
        }
        if (sim.GetLog().size() > 64)
            sim.ClearLog();
    }
    sim.ClearLog();
    return true;
}

std::filesystem::path WriteSampleFile(const std::filesystem::path& folder, const std::vector<uint8_t>& payload)
{
    const std::filesystem::path path = folder / "Bench.vsmp";
    Kivo::FileStream::CMetaData meta(0, 0, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag("vsmp"), 0, 0,
                                     0);
    Kivo::FileStream::DUZOFileOutputStream out(wxString(path.string()), &meta, 1);
    out.Write(payload.data(), payload.size());
    out.Close();
    return path;
}

// The main frame and the progress object: silent, except that the views follow every
// partition once the list is in, as the program's do (the file manager reports to the
// protocol manager only for partitions someone follows).
class CQuietFrame : public Kivo::ProtocolManager::ICallback, public Kivo::ProtocolManager::IProgress {
public:
    void OnContentChanged() override
    {
        for (int32_t p = 0; m_manager && p < m_manager->GetPartitionCount(); ++p)
            m_manager->AddCallback(p, &m_view);
    }
    void OnSynchronised(int32_t result) override { m_synchronised = result == 0; }
    void OnDisconnected() override {}
    void OnProtocolsNotSupported(const wxString&) override {}
    void OnIdle(int32_t result) override { m_failed = m_failed || result != 0; }
    void OnBusy() override {}
    void OnClosed() override {}
    void OnStatusText(const wxString&, int32_t, int32_t) override {}
    void OnInstrumentEvent(const wxEvent&) override {}
    void ShowError(const wxString&, const wxString&) override { m_failed = true; }
    void OnPartitionCheck(int32_t, int32_t, const wxString&) override {}
    void SetStatusText(const wxString&) override {}
    void EnableCancel(bool) override {}
    void Reserved4(int32_t) override {}
    void OnTargetPartition(int32_t, int32_t) override {}
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord&) override { return false; }

    Kivo::ProtocolManager::CManager* m_manager = nullptr;
    Kivo::ProtocolManager::CManager::CDummyNotifyer m_view;
    bool m_synchronised = false;
    bool m_failed = false;
};

using CDone = Bench::CFtDone;

// The client alone on its own port over a fresh bus. Seconds for the send, or a negative
// value when it failed.
double SendWithClient(const std::filesystem::path& path)
{
    SimInstrument::CSimInstrument sim;
    SimInstrument::CSimUsbBus bus;
    bus.AddDevice(sim, "sim:1-1");
    wxEvtHandler sink;
    Kivo::USB::CFactory factory(&sink, -1, bus.CreateBackend());
    Kivo::Port::CPortUSB port(factory, Kivo::USB::CDeviceFilter(Kivo::USB::kAnyModel, 0), &sink);
    sim.Plug();
    factory.GetManager().Rescan();
    if (!PumpUntil(sim, bus, [&] { return port.IsConnected(); }))
        return -1;
    CDone done;
    CFileTransfer client(port, &done);
    const auto run = [&](uint32_t started) {
        done.m_done = false;
        return started == kFtSent && PumpUntil(sim, bus, [&] { return done.m_done; }) && done.m_status == 0;
    };
    if (!run(client.QueryPartitionList()) || !run(client.Begin(kSampLib)))
        return -1;
    Kivo::FileManager::CLocalFileRef local = Kivo::FileManager::CLocalFile::Create(wxString(path.string()));
    int32_t error = 0;
    Kivo::FileStream::CVaskFileInputStreamBase* stream = local.Get()->GetStream(&error);
    if (!stream || !stream->GetMetaData())
        return -1;
    CFile file(*stream->GetMetaData());
    file.SetFileLocation(SFileLocation(kSampLib, 0, 0));
    file.SetName("Bench");
    const auto start = Clock::now();
    const bool sent = run(client.Download(file, *stream));
    const double seconds = Seconds(start);
    if (!sent || !run(client.End(kSampLib)))
        return -1;
    CheckStored(sim, path, "client alone");
    return seconds;
}

// The protocol manager with the real file manager, connected and synchronised over a fresh
// bus. Seconds from Download to idle, or a negative value when it failed.
double SendWithManager(const std::filesystem::path& path)
{
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> clockGuard{clock};
    SimInstrument::CSimInstrument sim;
    sim.GetFileTransfer()->SetContentVersion(0);
    SimInstrument::CSimUsbBus bus;
    bus.AddDevice(sim, "sim:1-1");
    Kivo::TScopedService<Kivo::USB::IBackendProvider> busGuard{bus};
    Kivo::ProtocolManager::CFileManagerFactory factory;
    Kivo::TScopedService<Kivo::ProtocolManager::IFileManagerFactory> factoryGuard{factory};
    CQuietFrame frame;
    Kivo::ProtocolManager::SFileManagerConfig settings;
    settings.m_cacheLimit = 1024;
    auto pm = std::make_unique<Kivo::ProtocolManager::CManager>(
        Kivo::USB::CDeviceFilter(Kivo::USB::kAnyModel, 0), 14, 0, &frame, &frame, settings, 0);
    frame.m_manager = pm.get();
    sim.Plug();
    clock.Advance(250);
    double seconds = -1;
    if (PumpUntil(sim, bus, [&] { return frame.m_synchronised; })) {
        Kivo::FileManager::CLocalFileCollection files;
        files.Add(wxString(path.string()));
        Kivo::FileManager::SDownloadDestination destination;
        destination.m_location = SFileLocation(kSampLib, -1, -1);
        const auto start = Clock::now();
        if (pm->Download(destination, files, 0) == 0 && PumpUntil(sim, bus, [&] { return pm->IsIdle(); }))
            seconds = Seconds(start);
        if (frame.m_failed)
            seconds = -1;
        CheckStored(sim, path, "protocol manager");
    }
    // The USB manager waits for its thread on the clock seam while it goes away.
    if (auto* ports = dynamic_cast<Kivo::ProtocolManager::CPortManager*>(pm->GetPortManager()))
        ports->GetFactory().GetManager().SetSleep([&clock](int ms) { clock.Advance(ms); });
    pm.reset();
    PumpUntil(sim, bus, [&] { return bus.IsIdle() && !wxTheApp->HasPendingEvents(); });
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (!init.IsOk() || !wxTheApp)
        return 2;
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    Kivo::Product::CProductFactory products;
    Kivo::TScopedService<Kivo::Product::CProductFactory> productGuard{products};
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bench_protocolmanager";
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> payload(kSize);
    uint32_t x = 12345;
    for (auto& b : payload) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 24);
    }
    const std::filesystem::path path = WriteSampleFile(folder, payload);

    const double coldClient = SendWithClient(path);
    const double coldManager = SendWithManager(path);
    std::vector<double> clients;
    std::vector<double> managers;
    std::vector<double> ratios;  // of paired rounds, each run under the same load
    bool ok = coldClient > 0 && coldManager > 0;
    for (int i = 0; i < kRounds && ok; ++i) {
        // Which side goes first alternates, so neither always follows the other's frees.
        const bool clientFirst = i % 2 == 0;
        const double first = clientFirst ? SendWithClient(path) : SendWithManager(path);
        const double second = clientFirst ? SendWithManager(path) : SendWithClient(path);
        const double c = clientFirst ? first : second;
        const double m = clientFirst ? second : first;
        ok = c > 0 && m > 0;
        clients.push_back(c);
        managers.push_back(m);
        ratios.push_back(c / m);
    }
    std::filesystem::remove_all(folder);
    if (!ok)
        Bench::Fail("every send ended well");
    Bench::Check(g_fault.empty(), "every send left the instrument holding the file's bytes" +
                                      (g_fault.empty() ? std::string() : " (" + g_fault + ")"));
    const double mb = double(kSize) / 1e6;
    // The line in the shared format (times: the client alone is the peer), then the rates.
    Bench::SPaired paired;
    paired.ours = managers;
    paired.peer = clients;
    for (size_t i = 0; i < managers.size(); ++i)
        paired.ratio.push_back(managers[i] / clients[i]);
    Bench::Line("send 64 MiB over simulated USB, protocol manager", paired, "client alone", 1.0 / kAim);
    std::printf("first round, fresh memory: protocol manager %.1f MB/s, client alone %.1f MB/s\n", mb / coldManager,
                mb / coldClient);
    std::printf("  protocol manager median %.1f MB/s, client alone median %.1f MB/s (aim: throughput >= %.1f x the "
                "client's)\n",
                mb / Median(managers), mb / Median(clients), kAim);
    return 0;
}
