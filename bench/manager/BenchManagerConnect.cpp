// Connecting to the simulated instrument on the simulated USB bus whose "Samp Lib" partition
// holds 10,000 files, through the protocol manager with the real file manager: with the
// sound manager page present (the view's routing: its build runs when the connection is
// set up, its hidden panel is made and listens to the partition after the ready
// notification; the connection notifications reach the page) against the same connection
// with no listener at all. Each run times from the instrument's plug to the end of the
// ready notification after the synchronisation, on a fresh bus and instrument; the two
// alternate in one run (aim <= 1.2x). What the page posts from its ready notification (its
// panel windows) runs after it and is printed apart.
//
// The page's panels follow their partition only after the ready notification, as queued
// work; a follower that registers while the connection is set up has the synchronisation
// read its file list first. A second line sets the page against such a follower of "Samp
// Lib" that ignores every report. Printed beside them: the page's own build inside the
// connection, and the time until the hidden list holds every file.
//
// Checks: every connection synchronised and reached idle without an error; with the page,
// one panel listens to "Samp Lib" and its list holds the 10,000 files, with the tools on;
// without it, no page was built.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "bench/BenchTiming.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/view/ui/PartitionCtrl.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/protocolmanager/PortManager.h"
#include "kivo/protocolmanager/filemanager/FileManagerAdapter.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/Factory.h"
#include "kivo/usb/USBMan.h"
#include "src/tab/TabSynth.h"
#include "tools/siminstrument/SimInstrument.h"
#include "tools/siminstrument/SimUsbBus.h"
#include "widgets/LayoutRegistration.h"
#include "widgets/Theme.h"

namespace {

constexpr int kFiles = 10000;
constexpr int32_t kModel = 38;  // a model whose store has a "Samp Lib" partition
constexpr double kAim = 1.2;

std::string g_fault;
std::vector<double> g_build;   // seconds of the page's panel build, per connection with the page
std::vector<double> g_listed;  // seconds from the plug until the hidden list held every file
std::vector<double> g_posted;  // seconds of the work the ready notification posted, run right after it

void Fault(const std::string& what)
{
    if (g_fault.empty())
        g_fault = what;
}

SimInstrument::SIdentity Identity()
{
    SimInstrument::SIdentity identity;
    identity.version = 436;
    identity.modelId = kModel;
    identity.modelStore = true;
    return identity;
}

// Fills the sample library with kFiles small samples over its banks; the partition's index,
// or -1 when the store has none.
int32_t FillSampleLibrary(SimInstrument::CSimInstrument& sim)
{
    auto& partitions = sim.GetFileTransfer()->GetStorage().Partitions();
    for (size_t p = 0; p < partitions.size(); ++p) {
        SimInstrument::SSimPartition& partition = partitions[p];
        if (partition.name != "Samp Lib")
            continue;
        // The model's banks, each grown to hold its share of the files.
        if (partition.banks.empty())
            return -1;
        const auto share = uint32_t((kFiles + partition.banks.size() - 1) / partition.banks.size());
        for (SimInstrument::SSimBank& bank : partition.banks)
            bank.locations = std::max(bank.locations, share);
        int placed = 0;
        for (size_t bank = 0; bank < partition.banks.size() && placed < kFiles; ++bank) {
            for (uint32_t location = 0; location < partition.banks[bank].locations && placed < kFiles; ++location) {
                SimInstrument::SSimFile file;
                char name[32];
                std::snprintf(name, sizeof name, "Sample %05d", (placed * 7919) % kFiles);
                file.name = name;
                file.type = 0x76736D70;  // vsmp
                file.version = 300;
                file.time = placed % 60;
                file.bytes.assign(200, uint8_t(placed));
                partition.files[{int32_t(bank), int32_t(location)}] = std::move(file);
                ++placed;
            }
        }
        if (placed < kFiles)
            return -1;
        partition.capacity = std::max(partition.capacity, partition.GetUsed() * 2);
        return int32_t(p);
    }
    return -1;
}

enum class EListener { kPage, kSilent, kNone };

// The main frame and the progress object; with a page, routes the notifications to it as
// the view does; with a silent follower, follows "Samp Lib" and ignores every report.
class CFrame : public Kivo::ProtocolManager::ICallback, public Kivo::ProtocolManager::IProgress {
public:
    void OnContentChanged() override
    {
        if (m_page) {
            const auto start = std::chrono::steady_clock::now();
            m_page->BuildPartitionPanels(m_manager, this);
            g_build.push_back(Bench::Seconds(start));
        }
        for (int32_t p = 0; m_silent && p < m_manager->GetPartitionCount(); ++p)
            if (m_manager->GetPartitionName(p) == "Samp Lib")
                m_manager->AddCallback(p, &m_null);
    }
    void OnSynchronised(int32_t result) override
    {
        m_synchronised = true;
        if (result != 0)
            Fault("synchronised with " + std::to_string(result));
    }
    void OnDisconnected() override
    {
        m_disconnected = true;
        if (m_page)
            m_page->OnInstrumentDisconnected();
    }
    void OnProtocolsNotSupported(const wxString&) override { Fault("protocols not supported"); }
    void OnIdle(int32_t result) override
    {
        if (m_page)
            m_page->OnInstrumentChanged(result);
        if (m_synchronised && !m_ready) {
            m_ready = true;
            m_readyAt = std::chrono::steady_clock::now();
            if (result != 0)
                Fault("ready with " + std::to_string(result));
        }
    }
    void OnBusy() override
    {
        if (m_page)
            m_page->OnInstrumentConnected();
    }
    void OnClosed() override {}
    void OnStatusText(const wxString&, int32_t, int32_t) override {}
    void OnInstrumentEvent(const wxEvent&) override {}
    void ShowError(const wxString& message, const wxString& caption) override
    {
        Fault("error box " + caption.utf8_string() + ": " + message.utf8_string());
    }
    void OnPartitionCheck(int32_t, int32_t, const wxString&) override {}
    void SetStatusText(const wxString&) override {}
    void EnableCancel(bool) override {}
    void Reserved4(int32_t) override {}
    void OnTargetPartition(int32_t, int32_t) override {}
    bool SetPercent(const Kivo::ProtocolManager::SProgressRecord&) override { return false; }

    Kivo::ProtocolManager::CManager* m_manager = nullptr;
    CTabSynth* m_page = nullptr;
    bool m_silent = false;
    Kivo::ProtocolManager::CManager::CDummyNotifyer m_null;
    bool m_synchronised = false;
    bool m_ready = false;
    std::chrono::steady_clock::time_point m_readyAt;  // the end of the page's ready handling
    bool m_disconnected = false;
};

// Handles posted events until done holds, clearing the instrument's frame log on the way.
// False when the bus stays quiet without done.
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

// One connection on a fresh bus and instrument, with the page (its panels built by the
// connection), a silent follower or no listener. Seconds from the plug to the end of the
// ready notification, or a negative value when it failed.
double Connect(EListener listener, CTabSynth* page, const std::filesystem::path& cacheFolder)
{
    if (listener != EListener::kPage)
        page = nullptr;
    std::filesystem::remove_all(cacheFolder);
    std::filesystem::create_directories(cacheFolder);
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> clockGuard{clock};
    SimInstrument::CSimInstrument sim(Identity());
    const int32_t sampLib = FillSampleLibrary(sim);
    if (sampLib < 0) {
        Fault("the store holds no \"Samp Lib\" of " + std::to_string(kFiles) + " files");
        return -1;
    }
    SimInstrument::CSimUsbBus bus;
    bus.AddDevice(sim, "sim:1-1");
    Kivo::TScopedService<Kivo::USB::IBackendProvider> busGuard{bus};
    Kivo::ProtocolManager::CFileManagerFactory factory;
    Kivo::TScopedService<Kivo::ProtocolManager::IFileManagerFactory> factoryGuard{factory};
    CFrame frame;
    frame.m_page = page;
    frame.m_silent = listener == EListener::kSilent;
    Kivo::ProtocolManager::SFileManagerConfig settings;
    settings.m_cacheFolder = wxString(cacheFolder.string());
    settings.m_cacheLimit = 1024;
    auto pm = std::make_unique<Kivo::ProtocolManager::CManager>(Kivo::USB::CDeviceFilter(Kivo::USB::kAnyModel, 0),
                                                                 14, 0, &frame, &frame, settings, 0);
    frame.m_manager = pm.get();

    const auto start = std::chrono::steady_clock::now();
    sim.Plug();
    clock.Advance(250);
    const bool ready = PumpUntil(sim, bus, [&] { return frame.m_ready; });
    // The pump also runs what the ready notification posted (the page's panel windows):
    // the connection is ready where the notification ended.
    double seconds = ready ? std::chrono::duration<double>(frame.m_readyAt - start).count() : -1;
    if (page && ready)
        g_posted.push_back(Bench::Seconds(frame.m_readyAt));
    if (!ready)
        Fault("the connection never became ready");
    if (ready && !PumpUntil(sim, bus, [&] { return pm->IsIdle() && !wxTheApp->HasPendingEvents(); }))
        Fault("the manager never became idle");
    if (page && seconds > 0)
        g_listed.push_back(Bench::Seconds(start));

    if (page) {
        Kivo::FileManager::View::CPartitionCtrl* panel = page->GetFirstPanel();
        if (page->GetPanels().size() != 1 || !panel)
            Fault(std::to_string(page->GetPanels().size()) + " panels built");
        else if (panel->GetList(0)->GetPartitionIndex() != sampLib)
            Fault("the panel lists partition " + std::to_string(panel->GetList(0)->GetPartitionIndex()));
        else if (panel->GetList(0)->GetFiles().GetCount() != size_t(kFiles))
            Fault("the panel's list holds " + std::to_string(panel->GetList(0)->GetFiles().GetCount()) + " files");
        else if (!page->GetTools().IsDownloadEnabled())
            Fault("the tools stayed off after the ready notification");
    }
    if (!g_fault.empty())
        seconds = -1;

    // The instrument goes first, as when the program quits: the page drops its panels.
    sim.Unplug();
    clock.Advance(250);
    if (!PumpUntil(sim, bus, [&] { return frame.m_disconnected; }))
        Fault("the disconnection never arrived");
    if (page && !page->GetPanels().empty())
        Fault("the panels outlived the connection");
    // The USB manager waits for its thread on the clock seam while it goes away.
    if (auto* ports = dynamic_cast<Kivo::ProtocolManager::CPortManager*>(pm->GetPortManager()))
        ports->GetFactory().GetManager().SetSleep([&clock](int ms) { clock.Advance(ms); });
    pm.reset();
    PumpUntil(sim, bus, [&] { return bus.IsIdle() && !wxTheApp->HasPendingEvents(); });
    wxTheApp->ProcessIdle();
    return seconds;
}

void BenchConnect(wxFrame* frame, int rounds)
{
    auto* page = new CTabSynth;
    page->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(page, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Layout();

    const std::filesystem::path cache = std::filesystem::temp_directory_path() / "bench_manager_cache";
    bool ok = true;
    const auto run = [&](EListener listener) {
        const double seconds = ok ? Connect(listener, page, cache) : -1;
        ok = ok && seconds > 0;
        return seconds;
    };
    const auto withPage = [&] { return run(EListener::kPage); };
    const Bench::SPaired bare = Bench::Alternate(withPage, [&] { return run(EListener::kNone); }, rounds);
    const Bench::SPaired silent = Bench::Alternate(withPage, [&] { return run(EListener::kSilent); }, rounds);
    std::filesystem::remove_all(cache);
    if (!ok)
        Bench::Fail("every connection ended well" + (g_fault.empty() ? std::string() : " (" + g_fault + ")"));
    Bench::Check(true, "every connection synchronised and became ready without an error box");
    Bench::Check(true, "with the page one panel listened to \"Samp Lib\" and listed its " + std::to_string(kFiles) +
                           " files, the tools on; the panels went with the connection");
    Bench::Line("connect, 10,000 files in \"Samp Lib\", with the manager page", bare, "without a listener", kAim);
    Bench::Line("connect, 10,000 files in \"Samp Lib\", with the manager page", silent, "a silent follower", kAim);
    const Bench::SStats build = Bench::Stats(g_build), listed = Bench::Stats(g_listed), posted = Bench::Stats(g_posted);
    std::printf("  with the manager page: its work posted by the ready notification (the panel windows) %.4f s "
                "[%.4f..%.4f], right after it\n",
                posted.median, posted.min, posted.max);
    std::printf("  with the manager page: its build %.4f s [%.4f..%.4f] (inside the connection), its hidden "
                "list full %.4f s [%.4f..%.4f] after the plug (%zu connections)\n",
                build.median, build.min, build.max, listed.median, listed.min, listed.max, g_listed.size());
    page->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace

class CBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        // Reports go to stderr: a log window would wait for a click.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxInitAllImageHandlers();
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1].utf8_str().data())) : 11;
        Kivo::Product::CProductFactory products;
        Kivo::TScopedService<Kivo::Product::CProductFactory> productGuard{products};
        Widgets::CTheme* theme = new Widgets::CTheme;
        wxXmlResource::Get()->InitAllHandlers();
        Widgets::RegisterLayouts();
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(1200, 800));
        frame->Show();
        BenchConnect(frame, rounds);
        frame->Destroy();
        wxTheApp->ProcessIdle();
        delete theme;
        return false;
    }
};

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv)
{
    // OnInit runs the benchmark and answers false: there is no main loop to enter.
    wxEntry(argc, argv);
    return 0;
}
