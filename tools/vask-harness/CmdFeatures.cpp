// "vask-harness features --sim[=DIR] [--sim-model ID] [--content-version N] --mask M": the
// program connected to the simulated instrument, its protocol manager making the features of
// mask M, and a menu "Features" on the main frame (with its global progress panel) that calls
// the protocol manager's feature entry points: "Backup..." (Ctrl+Alt+B), "Restore..."
// (Ctrl+Alt+R), "Export Sound Lists..." (Ctrl+Alt+E) and "Convert Programs" (Ctrl+Alt+C, the
// partitions whose programs the model converts), with the program's own choosers, boxes and
// contents dialog. Prints "features: ready" with the features made once synchronised,
// "backup: N" / "restore: N" / "export: N" / "convert: N" with each entry point's answer, and
// "status: TEXT" for each new text of the progress panel.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <wx/menu.h>

#include "kivo/protocolmanager/FeatureHandler.h"
#include "kivo/protocolmanager/Manager.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "src/main/MainFrame.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

uint32_t g_mask = 0;
constexpr int kIdBackup = wxID_HIGHEST + 2101;
constexpr int kIdRestore = wxID_HIGHEST + 2102;
constexpr int kIdExport = wxID_HIGHEST + 2103;
constexpr int kIdConvert = wxID_HIGHEST + 2104;

// The menu's entries: id, label with shortcut, key with Ctrl+Alt.
struct SEntry {
    int id;
    const char* label;
    int key;
};
constexpr SEntry kEntries[] = {
    {kIdBackup, "&Backup...\tCtrl+Alt+B", 'B'},
    {kIdRestore, "&Restore...\tCtrl+Alt+R", 'R'},
    {kIdExport, "&Export Sound Lists...\tCtrl+Alt+E", 'E'},
    {kIdConvert, "&Convert Programs\tCtrl+Alt+C", 'C'},
};

Kivo::ProtocolManager::CManager* Manager()
{
    CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
    return main ? main->GetProtocolManager() : nullptr;
}

Kivo::ProtocolManager::CFeatureHandler* Handler()
{
    Kivo::ProtocolManager::CManager* manager = Manager();
    return manager ? &manager->GetFeatureHandler() : nullptr;
}

// The partitions whose programs the connected model converts below a version.
std::vector<uint32_t> ConvertiblePartitions()
{
    std::vector<uint32_t> partitions;
    Kivo::ProtocolManager::CManager* manager = Manager();
    const Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    if (!manager || !product)
        return partitions;
    for (int32_t p = 0; p < manager->GetPartitionCount(); ++p) {
        const Kivo::Product::SPartition* description = product->GetPartitionAt(uint32_t(p));
        if (description && description->m_convertBelowVersion > 0)
            partitions.push_back(uint32_t(p));
    }
    return partitions;
}

// Stands between the progress object and the main frame's panel and prints each status
// text as it is set, however briefly it shows.
class CStatusEcho : public Progress::IProgressPanel {
public:
    explicit CStatusEcho(Progress::IProgressPanel* panel) : m_panel(panel) {}
    void Detach() { m_panel = nullptr; }

    void EnableCancel(bool enable) override
    {
        if (m_panel)
            m_panel->EnableCancel(enable);
    }
    void SetText(const wxString& text) override
    {
        if (text != m_last) {
            m_last = text;
            std::printf("status: %s\n", text.utf8_str().data());
            std::fflush(stdout);
        }
        if (m_panel)
            m_panel->SetText(text);
    }
    void SetConnectedText(const wxString& text) override
    {
        if (m_panel)
            m_panel->SetConnectedText(text);
    }
    void SetGauge(int percent) override
    {
        if (m_panel)
            m_panel->SetGauge(percent);
    }
    void SetYield(bool yield) override
    {
        if (m_panel)
            m_panel->SetYield(yield);
    }
    bool IsYield() const override { return m_panel && m_panel->IsYield(); }
    void RequestCancel() override
    {
        if (m_panel)
            m_panel->RequestCancel();
    }
    bool IsCancelled() const override { return m_panel && m_panel->IsCancelled(); }
    void SetMouseCapture(bool capture) override
    {
        if (m_panel)
            m_panel->SetMouseCapture(capture);
    }
    void ShowPanel(bool show) override
    {
        if (m_panel)
            m_panel->ShowPanel(show);
    }

private:
    Progress::IProgressPanel* m_panel;
    wxString m_last;
};

// Lives for the process: the progress object may outlive the frame.
std::unique_ptr<CStatusEcho> g_echo;

// Stands in for the librarian's panels, which the frame here does not show: a partition
// somebody watches is one that a refresh reads, and the features refresh before they work.
class CPartitionWatch : public Kivo::FileManager::ICallback {
public:
    void OnStateText(int32_t, int32_t, const wxString&) override {}
    void OnStarted(int32_t, int32_t, const wxString&) override {}
    int32_t OnProgress(int32_t, int32_t, const Kivo::FileManager::SQueueProgress&) override { return 0; }
    void OnCompleted(const Kivo::FileManager::SCommandResult&) override {}
    void OnPartitionState(int32_t, int32_t, const Kivo::FileManager::SPartitionInfo&,
                          const Kivo::Protocol::FileTransfer::CFileMap&, const wxString&, int32_t) override
    {
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}
};

// Lives for the process: the manager may outlive the frame.
CPartitionWatch g_watch;

void Answer(const char* verb, int32_t answer)
{
    std::printf("%s: %d\n", verb, answer);
    std::fflush(stdout);
}

void AddMenu()
{
    CMainFrame* main = CApp::Get()->GetMainFrame();
    if (!main)
        return;
    if (Kivo::ProtocolManager::CFeatureHandler* handler = Handler())
        handler->SetMask(g_mask);
    auto* menu = new wxMenu;
    for (const SEntry& entry : kEntries)
        menu->Append(entry.id, entry.label);
    if (wxMenuBar* bar = main->GetMenuBar())
        bar->Append(menu, "F&eatures");
    main->Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            Kivo::ProtocolManager::CFeatureHandler* handler = Handler();
            Answer("backup", handler ? handler->StartBackup() : -1);
        },
        kIdBackup);
    main->Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            Kivo::ProtocolManager::CFeatureHandler* handler = Handler();
            Answer("restore", handler ? handler->Restore() : -1);
        },
        kIdRestore);
    main->Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            Kivo::ProtocolManager::CFeatureHandler* handler = Handler();
            Answer("export", handler ? handler->ExportStart() : -1);
        },
        kIdExport);
    main->Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            Kivo::ProtocolManager::CFeatureHandler* handler = Handler();
            Answer("convert", handler ? handler->ProgramConvertSynchronize(ConvertiblePartitions()) : -1);
        },
        kIdConvert);
    // The shortcuts also from the key hook: the frame's own table may hide the menu's.
    main->Bind(wxEVT_CHAR_HOOK, [main](wxKeyEvent& event) {
        if (event.GetModifiers() == (wxMOD_CONTROL | wxMOD_ALT)) {
            for (const SEntry& entry : kEntries) {
                if (event.GetKeyCode() != entry.key)
                    continue;
                const int id = entry.id;
                main->CallAfter([main, id] {
                    wxCommandEvent command(wxEVT_MENU, id);
                    main->ProcessWindowEvent(command);
                });
                return;
            }
        }
        event.Skip();
    });
    // The echo goes between the progress object and the panel while the panel lives.
    Progress::CProgress* progress = main->GetProgress();
    auto* panel = progress ? dynamic_cast<CProgressPnl*>(progress->GetPanel()) : nullptr;
    if (panel) {
        g_echo = std::make_unique<CStatusEcho>(panel);
        progress->SetPanel(g_echo.get());
        panel->Bind(wxEVT_DESTROY, [panel, progress](wxWindowDestroyEvent& event) {
            event.Skip();
            if (event.GetEventObject() != panel || !g_echo)
                return;
            if (progress->GetPanel() == g_echo.get())
                progress->SetPanel(nullptr);
            g_echo->Detach();
        });
    }
}

void Ready()
{
    using namespace Kivo::ProtocolManager;
    if (CManager* manager = Manager())
        for (int32_t p = 0; p < manager->GetPartitionCount(); ++p)
            manager->AddCallback(p, &g_watch);
    CFeatureHandler* handler = Handler();
    const auto made = [handler](uint32_t bit) { return handler && handler->GetFeature(bit) ? "made" : "absent"; };
    std::printf("features: ready (mask %u, backup %s, export %s, convert %s)\n", unsigned(g_mask),
                made(kFeatureBackup), made(kFeatureExport), made(kFeatureProgramConvert));
    std::fflush(stdout);
}

int RunFeatures(const VaskHarness::Args& args)
{
    VaskHarness::SAppOptions& o = VaskHarness::CHarnessApp::Options();
    bool maskGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        char* end = nullptr;
        if (a == "--sim") {
            o.sim = true;
        } else if (a.rfind("--sim=", 0) == 0) {
            o.sim = true;
            o.simDir = a.substr(6);
        } else if (a == "--sim-model" && hasValue) {
            const long id = std::strtol(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || id < 0 || id > INT32_MAX) {
                std::fprintf(stderr, "vask-harness features: bad model id '%s'\n", args[i].c_str());
                return 2;
            }
            o.simModel = int32_t(id);
        } else if (a == "--content-version" && hasValue) {
            const unsigned long version = std::strtoul(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || version > 0xFFFFFFFFul) {
                std::fprintf(stderr, "vask-harness features: bad content version '%s'\n", args[i].c_str());
                return 2;
            }
            o.contentVersion = uint32_t(version);
        } else if (a == "--mask" && hasValue) {
            const unsigned long mask = std::strtoul(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || mask > 0xFFFFFFFFul) {
                std::fprintf(stderr, "vask-harness features: bad mask '%s'\n", args[i].c_str());
                return 2;
            }
            g_mask = uint32_t(mask);
            maskGiven = true;
        } else {
            std::fprintf(stderr, "vask-harness features: unknown or incomplete argument '%s'\n", a.c_str());
            return 2;
        }
    }
    if (!o.sim || !maskGiven) {
        std::fprintf(stderr, "vask-harness features: needs --sim and --mask\n");
        return 2;
    }
    VaskHarness::CHarnessApp::AfterStart() = &AddMenu;
    VaskHarness::CHarnessApp::AfterConnect() = &Ready;
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data(), nullptr};
    int argc = 1;
    const int status = wxEntry(argc, argv.data());
    return status != 0 ? status : VaskHarness::CHarnessApp::Result();
}

VaskHarness::CRegister r("features", "--sim[=DIR] [--sim-model ID] [--content-version N] --mask M", RunFeatures);

}  // namespace
