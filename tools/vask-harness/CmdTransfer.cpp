// "vask-harness transfer --sim[=DIR] [--sim-model ID] FILE": the program connected to the
// simulated instrument sends FILE to its sample library with the instrument actions, once
// synchronised, with the program's own boxes and sample-memory delete dialog. Prints
// "transfer: ready", then "result K TEXT" for each report and "answer N" with the first
// call's answer; an instrument operation that was started is followed until the protocol
// manager is idle ("idle"). Then the program quits.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include <wx/init.h>
#include <wx/timer.h>

#include "kivo/protocolmanager/Manager.h"
#include "src/framework/instrument/InstrumentTransfer.h"
#include "src/main/MainFrame.h"
#include "tools/vask-harness/Command.h"
#include "tools/vask-harness/HarnessApp.h"

namespace {

std::string g_file;

class CPrintingDownloader : public IDownloader {
public:
    void OnTransferResult(int kind, const wxString& text) override
    {
        std::printf("result %d %s\n", kind, text.utf8_str().data());
        std::fflush(stdout);
    }
    void OnTransferCancelled(int32_t result, int32_t, int32_t) override
    {
        std::printf("cancelled %d\n", result);
        std::fflush(stdout);
    }
};

CPrintingDownloader g_downloader;
std::unique_ptr<CInstrumentTransfer> g_transfer;

void Quit()
{
    g_transfer.reset();
    if (CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr)
        main->Close();
}

// Waits (on the toolkit's timer) until the manager is idle, then runs the next action.
class CIdleWait : public wxTimer {
public:
    void Notify() override
    {
        CMainFrame* main = CApp::Get() ? CApp::Get()->GetMainFrame() : nullptr;
        Kivo::ProtocolManager::CManager* manager = main ? main->GetProtocolManager() : nullptr;
        if (manager && !manager->IsIdle())
            return;
        Stop();
        if (m_next)
            std::exchange(m_next, nullptr)();
    }
    void Then(std::function<void()> next)
    {
        m_next = std::move(next);
        Start(50);
    }

private:
    std::function<void()> m_next;
};

CIdleWait* g_wait = nullptr;

void Finished()
{
    std::printf("idle\n");
    std::fflush(stdout);
    Quit();
}

void Send();

// As the manager page would, reads the sample library's files before the transfer looks
// for copies there.
void ReadLibrary()
{
    CMainFrame* main = CApp::Get()->GetMainFrame();
    Kivo::ProtocolManager::CManager* manager = main ? main->GetProtocolManager() : nullptr;
    if (!manager) {
        std::printf("transfer: no instrument\n");
        Quit();
        return;
    }
    g_transfer = std::make_unique<CInstrumentTransfer>(&g_downloader);
    g_transfer->AttachManager(manager);
    g_wait = new CIdleWait;
    main->Bind(wxEVT_DESTROY, [main](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() == main && g_wait) {
            g_wait->Stop();
            delete g_wait;
            g_wait = nullptr;
        }
    });
    manager->GetPartitionState(g_transfer->GetPartition());
    g_wait->Then(&Send);
}

void Send()
{
    std::printf("transfer: ready\n");
    std::fflush(stdout);
    const int answer = g_transfer->TransferDownload(wxString::FromUTF8(g_file));
    std::printf("answer %d\n", answer);
    std::fflush(stdout);
    if (answer != CInstrumentTransfer::kStarted) {
        Quit();
        return;
    }
    g_wait->Then(&Finished);
}

int RunTransfer(const VaskHarness::Args& args)
{
    VaskHarness::SAppOptions& o = VaskHarness::CHarnessApp::Options();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--sim") {
            o.sim = true;
        } else if (a.rfind("--sim=", 0) == 0) {
            o.sim = true;
            o.simDir = a.substr(6);
        } else if (a == "--sim-model" && i + 1 < args.size()) {
            char* end = nullptr;
            const long id = std::strtol(args[++i].c_str(), &end, 0);
            if (args[i].empty() || *end != 0 || id < 0 || id > INT32_MAX) {
                std::fprintf(stderr, "vask-harness transfer: bad model id '%s'\n", args[i].c_str());
                return 2;
            }
            o.simModel = int32_t(id);
        } else if (!a.empty() && a[0] != '-' && g_file.empty()) {
            g_file = a;
        } else {
            std::fprintf(stderr, "vask-harness transfer: unknown or incomplete argument '%s'\n", a.c_str());
            return 2;
        }
    }
    if (!o.sim || g_file.empty()) {
        std::fprintf(stderr, "vask-harness transfer: needs --sim and a FILE\n");
        return 2;
    }
    // The dialog is modal: run it after the connection's own handling has returned.
    VaskHarness::CHarnessApp::AfterConnect() = [] { CApp::Get()->GetMainFrame()->CallAfter(&ReadLibrary); };
    std::string program = "vask-harness";
    std::vector<char*> argv{program.data(), nullptr};
    int argc = 1;
    const int status = wxEntry(argc, argv.data());
    return status != 0 ? status : VaskHarness::CHarnessApp::Result();
}

VaskHarness::CRegister transfer("transfer", "--sim[=DIR] [--sim-model ID] FILE", RunTransfer);

}  // namespace
