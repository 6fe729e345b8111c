// "vask-harness features --sim[=DIR] [--sim-model ID] --mask M [--bundle=FILE]": the program connected to
// the simulated instrument, its protocol manager making the features of mask M, and a menu
// "Features" on the main frame (with its global progress panel) that calls the protocol
// manager's feature entry points: "Backup..." (Ctrl+Alt+B) and "Restore..." (Ctrl+Alt+R),
// "Bundle Upload..." (Ctrl+Alt+U: the files of the first bank of the first partition with a
// bundle type) and "Bundle Download..." (Ctrl+Alt+D: a chosen bundle file handed to the
// protocol manager's download, which opens the wizard; with --bundle=FILE both use FILE
// instead of asking), with the program's own choosers,
// boxes and dialogs. Prints "features: bundle made|absent", then "features: ready" with the features made once synchronised,
// "backup: N" / "restore: N" / "bundle-upload: N" / "bundle-download: N" with each entry
// point's answer, and "status: TEXT" for each new text of the progress panel.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>

#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/feature/backup/Bundle.h"
#include "kivo/product/Partition.h"
#include "kivo/product/ProductBase.h"
#include "kivo/product/ProductFactory.h"
#include "kivo/protocolmanager/FeatureHandler.h"
#include "kivo/protocolmanager/Manager.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "src/main/MainFrame.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

uint32_t g_mask = 0;
std::string g_bundle;  // --bundle: the bundle file the two bundle entries use without a chooser
constexpr int kIdBackup = wxID_HIGHEST + 2101;
constexpr int kIdRestore = wxID_HIGHEST + 2102;
constexpr int kIdBundleUpload = wxID_HIGHEST + 2103;
constexpr int kIdBundleDownload = wxID_HIGHEST + 2104;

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

// The first partition of the model with a bundle type; -1 when none.
int32_t BundlePartition(Kivo::ProtocolManager::CManager& manager)
{
    Kivo::Product::CProductBase* product = Kivo::Product::GetCurrentProduct();
    for (int32_t p = 0; product && p < manager.GetPartitionCount(); ++p) {
        const Kivo::Product::SPartition* model = product->GetPartitionAt(uint32_t(p));
        if (model && model->HasBundle())
            return p;
    }
    return -1;
}

int32_t BundleUpload()
{
    Kivo::ProtocolManager::CManager* manager = Manager();
    const int32_t partition = manager ? BundlePartition(*manager) : -1;
    if (partition < 0)
        return -1;
    Kivo::FileManager::TLocations locations;
    for (const auto& entry : manager->GetPartitionConst(partition).GetFileMap())
        if (entry.second && entry.second->GetFileLocation().m_bank == 0)
            locations.push_back(entry.second->GetFileLocation());
    wxString path = wxString::FromUTF8(g_bundle);
    if (path.empty() && !Kivo::FileManager::Feature::ChooseBundleUploadFile(*manager, locations, "", path))
        return 1;
    return manager->GetFeatureHandler().BundleUpload(locations, Kivo::FileManager::CLocalFile::Create(path), 0);
}

int32_t BundleDownload()
{
    Kivo::ProtocolManager::CManager* manager = Manager();
    const int32_t partition = manager ? BundlePartition(*manager) : -1;
    if (partition < 0)
        return -1;
    const Kivo::Product::SPartition* model = Kivo::Product::GetCurrentProduct()->GetPartitionAt(uint32_t(partition));
    Kivo::SFileRequest request;
    request.m_message = "Bundle Download";
    request.m_folder = manager->GetUploadFolder();
    request.m_wildcard = model->GetBundleFileFilter().GetWildcard();
    request.m_style = Kivo::kFdOpen | Kivo::kFdFileMustExist;
    Kivo::SFileAnswer answer;
    answer.m_path = wxString::FromUTF8(g_bundle);
    if (answer.m_path.empty() && (!Kivo::GetUserPrompt().ChooseFile(request, answer) || answer.m_path.empty()))
        return 1;
    // As a file dropped on the program: the protocol manager hands a bundle to the feature.
    Kivo::FileManager::CLocalFileCollection files;
    files.Add(answer.m_path);
    return manager->DownloadFiles(Kivo::Protocol::FileTransfer::SFileLocation(partition, -1, -1), files, 0);
}

// Prints each new status text of the main frame's progress panel.
class CStatusEcho : public wxTimer {
public:
    void Notify() override
    {
        CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
        Progress::CProgress* progress = main ? main->GetProgress() : nullptr;
        auto* panel = progress ? dynamic_cast<CProgressPnl*>(progress->GetPanel()) : nullptr;
        if (!panel || !panel->GetStatusText())
            return;
        const wxString text = panel->GetStatusText()->GetLabel();
        if (text == m_last)
            return;
        m_last = text;
        std::printf("status: %s\n", text.utf8_str().data());
        std::fflush(stdout);
    }

private:
    wxString m_last;
};

CStatusEcho* g_echo = nullptr;

// Tells where the bundle wizard's "Next"/"Download" button is on the screen whenever the
// wizard is shown or laid out again: "wizard: LABEL X Y" (its centre), once per change.
class CWizardReporter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_SHOW && type != wxEVT_SIZE && type != wxEVT_IDLE)
            return Event_Skip;
        auto* dialog = dynamic_cast<wxDialog*>(event.GetEventObject());
        wxWindow* next = dialog && dialog->IsShownOnScreen() ? dialog->FindWindow(12345) : nullptr;
        if (!next || !next->IsShownOnScreen())
            return Event_Skip;
        wxString line = Where(next->GetLabel(), next);
        // The auto delete page's choice that removes the suggested sounds.
        if (wxWindow* option = FindOption(dialog))
            line << "\nwizard-option: " << Where("remove", option)
                 << (static_cast<wxRadioButton*>(option)->GetValue() ? " chosen" : " free");
        if (line != m_last) {
            m_last = line;
            std::printf("wizard: %s\n", line.utf8_str().data());
            std::fflush(stdout);
        }
        return Event_Skip;
    }

private:
    static wxString Where(const wxString& label, wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        return wxString::Format("%s %d %d", label, rect.x + rect.width / 2, rect.y + rect.height / 2);
    }
    static wxWindow* FindOption(wxWindow* parent)
    {
        for (wxWindow* child : parent->GetChildren()) {
            if (auto* radio = dynamic_cast<wxRadioButton*>(child);
                radio && radio->IsShownOnScreen() && radio->GetLabel().StartsWith("Automatically remove"))
                return radio;
            if (wxWindow* found = FindOption(child))
                return found;
        }
        return nullptr;
    }

    wxString m_last;
};

CWizardReporter g_wizardReporter;

// Watches every partition, so that the partition states are read without a view; prints
// "features: partitions read" once each has reported.
class CWatcher final : public Kivo::FileManager::ICallback {
public:
    int32_t m_count = 0;
    void OnStateText(int32_t, int32_t, const wxString&) override {}
    void OnStarted(int32_t, int32_t, const wxString&) override {}
    int32_t OnProgress(int32_t, int32_t, const Kivo::FileManager::SQueueProgress&) override { return 0; }
    void OnCompleted(const Kivo::FileManager::SCommandResult&) override {}
    void OnPartitionState(int32_t partition, int32_t, const Kivo::FileManager::SPartitionInfo&,
                          const Kivo::Protocol::FileTransfer::CFileMap&, const wxString&, int32_t) override
    {
        if (!m_reported && m_read.insert(partition).second && int32_t(m_read.size()) >= m_count) {
            m_reported = true;
            std::printf("features: partitions read\n");
            std::fflush(stdout);
        }
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}

private:
    std::set<int32_t> m_read;
    bool m_reported = false;
};

CWatcher g_watcher;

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
    menu->Append(kIdBackup, "&Backup...\tCtrl+Alt+B");
    menu->Append(kIdRestore, "&Restore...\tCtrl+Alt+R");
    menu->Append(kIdBundleUpload, "Bundle &Upload...\tCtrl+Alt+U");
    menu->Append(kIdBundleDownload, "Bundle &Download...\tCtrl+Alt+D");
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
        wxEVT_MENU, [](wxCommandEvent&) { Answer("bundle-upload", BundleUpload()); }, kIdBundleUpload);
    main->Bind(
        wxEVT_MENU, [](wxCommandEvent&) { Answer("bundle-download", BundleDownload()); }, kIdBundleDownload);
    // The shortcuts also from the key hook: the frame's own table may hide the menu's.
    main->Bind(wxEVT_CHAR_HOOK, [main](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (event.GetModifiers() == (wxMOD_CONTROL | wxMOD_ALT) &&
            (key == 'B' || key == 'R' || key == 'U' || key == 'D')) {
            const int id = key == 'B'   ? kIdBackup
                           : key == 'R' ? kIdRestore
                           : key == 'U' ? kIdBundleUpload
                                        : kIdBundleDownload;
            main->CallAfter([main, id] {
                wxCommandEvent command(wxEVT_MENU, id);
                main->ProcessWindowEvent(command);
            });
            return;
        }
        event.Skip();
    });
    // The timer goes with the frame.
    g_echo = new CStatusEcho;
    main->Bind(wxEVT_DESTROY, [](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == CApp::Get()->GetMainFrame() && g_echo) {
            g_echo->Stop();
            delete g_echo;
            g_echo = nullptr;
            wxEvtHandler::RemoveFilter(&g_wizardReporter);
        }
    });
    g_echo->Start(50);
    wxEvtHandler::AddFilter(&g_wizardReporter);
}

void Ready()
{
    using Kivo::ProtocolManager::kFeatureBackup;
    using Kivo::ProtocolManager::kFeatureBundle;
    Kivo::ProtocolManager::CFeatureHandler* handler = Handler();
    const bool backup = handler && handler->GetFeature(kFeatureBackup) != nullptr;
    const bool bundle = handler && handler->GetFeature(kFeatureBundle) != nullptr;
    // No view reads the partitions here: the bundle entries need their file lists.
    if (Kivo::ProtocolManager::CManager* manager = bundle ? Manager() : nullptr) {
        g_watcher.m_count = manager->GetPartitionCount();
        for (int32_t p = 0; p < manager->GetPartitionCount(); ++p)
            manager->AddCallback(p, &g_watcher);
        manager->GetPartitionState(Kivo::FileManager::ICommandEx::kEveryPartition);
    }
    std::printf("features: bundle %s\n", bundle ? "made" : "absent");
    std::printf("features: ready (mask %u, backup %s)\n", unsigned(g_mask), backup ? "made" : "absent");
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
        } else if (a.rfind("--bundle=", 0) == 0) {
            g_bundle = a.substr(9);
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

VaskHarness::CRegister r("features", "--sim[=DIR] [--sim-model ID] --mask M [--bundle=FILE]", RunFeatures);

}  // namespace
