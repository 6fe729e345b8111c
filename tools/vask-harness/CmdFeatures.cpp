// "vask-harness features --sim[=DIR] [--sim-model ID] --mask M": the program connected to
// the simulated instrument, its protocol manager making the features of mask M, and a menu
// "Features" on the main frame (with its global progress panel) that calls the protocol
// manager's feature entry points: "Backup..." (Ctrl+Alt+B) and "Restore..." (Ctrl+Alt+R),
// "Bank Download..." (Ctrl+Alt+D: a folder for the sample partition), "Substitute..."
// (Ctrl+Alt+S) and "Relink..." (Ctrl+Alt+L) on the first used sample, with the program's own
// choosers, boxes and dialogs. Prints "features: ready" with the features made once
// synchronised, "backup: N" / "restore: N" / "bankdl: N" / "substitute: N" / "relink: N"
// with each entry point's answer, and "status: TEXT" for each new text of the progress panel.
// --content-version N sets the simulated store's content layout (a model that needs 0).
// With --drop FOLDER the folder is handed to the sample partition once connected, as a
// dropped folder.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/protocolmanager/FeatureHandler.h"
#include "kivo/protocolmanager/Manager.h"
#include "src/framework/globalprogress/Progress.h"
#include "src/framework/globalprogress/ui/ProgressPnl.h"
#include "src/main/MainFrame.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

uint32_t g_mask = 0;
std::string g_drop;  // a folder handed to the sample partition once connected
wxTimer* g_dropper = nullptr;  // waits for the partition before the drop
constexpr int kIdBackup = wxID_HIGHEST + 2101;
constexpr int kIdRestore = wxID_HIGHEST + 2102;
constexpr int kIdBankDownload = wxID_HIGHEST + 2103;
constexpr int kIdSubstitute = wxID_HIGHEST + 2104;
constexpr int kIdRelink = wxID_HIGHEST + 2105;

Kivo::ProtocolManager::CFeatureHandler* Handler()
{
    CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
    Kivo::ProtocolManager::CManager* manager = main ? main->GetProtocolManager() : nullptr;
    return manager ? &manager->GetFeatureHandler() : nullptr;
}

Kivo::ProtocolManager::CManager* Manager()
{
    CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
    return main ? main->GetProtocolManager() : nullptr;
}

// The partition named "Samp Lib", -1 without one.
int32_t SamplePartition(Kivo::ProtocolManager::CManager& manager)
{
    for (int32_t p = 0; p < manager.GetPartitionCount(); ++p)
        if (manager.GetPartitionConst(p).GetName() == "Samp Lib")
            return p;
    return -1;
}

// The first sample some file uses, else the first sample.
bool FirstUsedSample(Kivo::ProtocolManager::CManager& manager, Kivo::Protocol::FileTransfer::SFileLocation& out)
{
    const int32_t partition = SamplePartition(manager);
    if (partition < 0)
        return false;
    bool found = false;
    for (const auto& entry : manager.GetPartitionConst(partition).GetFileMap()) {
        if (!entry.second)
            continue;
        Kivo::FileManager::TLocations users;
        const bool used = Kivo::FileManager::Util::GetUsers(Kivo::FileManager::Util::CCommandRef(&manager),
                                                            entry.first, users) == 0 &&
                          !users.empty();
        if (!found || used)
            out = entry.first;
        found = true;
        if (used)
            return true;
    }
    return found;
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
    menu->Append(kIdBankDownload, "Bank &Download...\tCtrl+Alt+D");
    menu->Append(kIdSubstitute, "&Substitute...\tCtrl+Alt+S");
    menu->Append(kIdRelink, "Re&link...\tCtrl+Alt+L");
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
            Kivo::ProtocolManager::CManager* manager = Manager();
            const int32_t partition = manager ? SamplePartition(*manager) : -1;
            Kivo::SFolderRequest request;
            request.m_message = "Please select the bank folder";
            request.m_mustExist = true;
            wxString folder;
            if (partition < 0 || !Kivo::GetUserPrompt().ChooseFolder(request, folder)) {
                Answer("bankdl", -1);
                return;
            }
            Kivo::FileManager::CLocalFileCollection files;
            files.AddFolder(folder, 0);
            files.SetFromFolder();
            Answer("bankdl", manager->DownloadFiles({partition, -1, -1}, files, 0));
        },
        kIdBankDownload);
    for (const int id : {kIdSubstitute, kIdRelink}) {
        main->Bind(
            wxEVT_MENU,
            [id](wxCommandEvent&) {
                Kivo::ProtocolManager::CManager* manager = Manager();
                Kivo::Protocol::FileTransfer::SFileLocation location;
                const char* verb = id == kIdSubstitute ? "substitute" : "relink";
                if (!manager || !FirstUsedSample(*manager, location)) {
                    Answer(verb, -1);
                    return;
                }
                Kivo::ProtocolManager::CFeatureHandler& handler = manager->GetFeatureHandler();
                Answer(verb, id == kIdSubstitute ? handler.SubstituteFile(location)
                                                 : handler.RelinkOrSubstitute(location));
            },
            id);
    }
    // The shortcuts also from the key hook: the frame's own table may hide the menu's.
    main->Bind(wxEVT_CHAR_HOOK, [main](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const bool ours = key == 'B' || key == 'R' || key == 'D' || key == 'S' || key == 'L';
        if (event.GetModifiers() == (wxMOD_CONTROL | wxMOD_ALT) && ours) {
            const int id = key == 'B'   ? kIdBackup
                           : key == 'R' ? kIdRestore
                           : key == 'D' ? kIdBankDownload
                           : key == 'S' ? kIdSubstitute
                                        : kIdRelink;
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
        }
        if (event.GetEventObject() == CApp::Get()->GetMainFrame() && g_dropper) {
            g_dropper->Stop();
            delete g_dropper;
            g_dropper = nullptr;
        }
    });
    g_echo->Start(50);
}

// A folder dropped on the sample partition: a download of a folder collection, once the
// partition has been read (as the list a person drops on has been).
class CDropWhenRead : public wxTimer {
public:
    void Notify() override
    {
        Kivo::ProtocolManager::CManager* manager = Manager();
        if (manager && !manager->IsIdle())
            return;
        Stop();
        const int32_t partition = manager ? SamplePartition(*manager) : -1;
        if (partition < 0) {
            Answer("bankdl", -1);
            return;
        }
        Kivo::FileManager::CLocalFileCollection files;
        files.AddFolder(wxString::FromUTF8(g_drop), 0);
        files.SetFromFolder();
        Answer("bankdl", manager->DownloadFiles({partition, -1, -1}, files, 0));
    }
};

void DropFolder()
{
    Kivo::ProtocolManager::CManager* manager = Manager();
    const int32_t partition = manager ? SamplePartition(*manager) : -1;
    if (partition >= 0)
        manager->GetPartitionState(partition);
    g_dropper = new CDropWhenRead;
    g_dropper->Start(50);
}

void Ready()
{
    using Kivo::ProtocolManager::kFeatureBackup;
    Kivo::ProtocolManager::CFeatureHandler* handler = Handler();
    const bool backup = handler && handler->GetFeature(kFeatureBackup) != nullptr;
    std::printf("features: ready (mask %u, backup %s)\n", unsigned(g_mask), backup ? "made" : "absent");
    if (handler) {
        const bool replace = handler->GetFeature(Kivo::ProtocolManager::kFeatureReplace) != nullptr;
        const bool bank = handler->GetFeature(Kivo::ProtocolManager::kFeatureBank) != nullptr;
        std::printf("features: replace %s, bank %s\n", replace ? "made" : "absent", bank ? "made" : "absent");
    }
    std::fflush(stdout);
    if (!g_drop.empty() && CApp::Get() && CApp::Get()->GetMainFrame())
        CApp::Get()->GetMainFrame()->CallAfter(&DropFolder);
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
            const long version = std::strtol(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || version < 0 || version > INT32_MAX) {
                std::fprintf(stderr, "vask-harness features: bad content version '%s'\n", args[i].c_str());
                return 2;
            }
            o.contentVersion = int32_t(version);
        } else if (a == "--drop" && hasValue) {
            g_drop = args[++i];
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

VaskHarness::CRegister r("features", "--sim[=DIR] [--sim-model ID] [--content-version N] --mask M [--drop FOLDER]", RunFeatures);

}  // namespace
