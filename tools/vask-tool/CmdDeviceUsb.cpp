// "vask-tool device list [--sim]": the USB manager's slots after one rescan.
// "vask-tool device connect [--sim]": the port manager's connection to the first instrument:
// its identity and protocol table, or the port manager's message.
// Without --sim both use libusb and real instruments; with --sim a simulated instrument on
// the simulated USB bus, inside this process.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <wx/evtloop.h>

#include "kivo/app/Clock.h"
#include "kivo/app/Services.h"
#include "kivo/port/PortUSB.h"
#include "kivo/protocolmanager/PortManager.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/USBMan.h"
#include "kivo/usb/libusb/LibusbBackend.h"
#include "tools/siminstrument/SimInstrument.h"
#include "tools/siminstrument/SimUsbBus.h"
#include "tools/vask-tool/Command.h"

namespace {

using namespace Kivo::USB;

// Upper bound in milliseconds for the whole connection attempt. DeviceConnect arms a one-shot
// timer with it, so the event loop ends even when no callback reports an outcome.
constexpr int kUsbConnectWaitMs = 5000;

// Filled by ParseUsbOptions. The identity keeps its defaults for whatever the command line leaves
// out, and it matters only together with --sim: it configures the simulated instruments and gives
// DescribeTable its order.
struct SUsbOptions {
    bool sim = false;
    bool simTrace = false;
    SimInstrument::SIdentity identity;
};

// Returns false after printing the reason to stderr, and both commands then return 2. An option
// that takes a value but comes last fails its i + 1 test and is reported as an unknown argument.
bool ParseUsbOptions(const char* command, const VaskTool::Args& args, SUsbOptions& o)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--sim") {
            o.sim = true;
        } else if (a == "--sim-trace") {
            o.simTrace = true;
        } else if (a == "--sim-protocols" && i + 1 < args.size()) {
            // The increment consumes the value, so args[i] in the error message below is the
            // rejected value and not the option name.
            if (!SimInstrument::ParseProtocols(args[++i], o.identity.protocols)) {
                std::fprintf(stderr, "%s: bad protocol list '%s' (e.g. 12:10,6:1,13:0)\n", command, args[i].c_str());
                return false;
            }
        } else if (a == "--sim-model" && i + 1 < args.size()) {
            try {
                // Base 0 lets the prefix choose the radix: 0x10 gives 16, 010 gives 8 and 10 gives
                // 10. Text that is no number, or is out of range for int, throws and ends in the
                // handler below.
                o.identity.modelId = std::stoi(args[++i], nullptr, 0);
            } catch (const std::exception&) {
                std::fprintf(stderr, "%s: bad model id '%s'\n", command, args[i].c_str());
                return false;
            }
        } else {
            std::fprintf(stderr, "%s: unknown argument '%s'\n", command, a.c_str());
            return false;
        }
    }
    return true;
}

// The simulated instruments on their bus, plugged in, when asked for.
struct SSimulation {
    // Both instruments are put on the bus under different paths, but the second is plugged in only
    // with --sim-trace. The bus is declared after the instruments, so it is destroyed before them.
    explicit SSimulation(const SUsbOptions& o) : main(o.identity), trace(TraceIdentity(o.identity))
    {
        bus.AddDevice(main, "sim:1-1");
        bus.AddDevice(trace, "sim:1-2", kClassGenericTrace);
        main.Plug();
        if (o.simTrace)
            trace.Plug();
    }
    static SimInstrument::SIdentity TraceIdentity(SimInstrument::SIdentity id)
    {
        // The identity is a by-value copy, so these edits leave the main instrument's alone. The
        // suffix keeps the serials distinct: "100" becomes "100T".
        id.processorKind = 1;
        id.serial += "T";
        return id;
    }
    SimInstrument::CSimInstrument main;
    SimInstrument::CSimInstrument trace;
    SimInstrument::CSimUsbBus bus;
};

// Additions and removals need no reaction because DeviceList reads the slots itself after the
// rescan. Errors go to stderr, which keeps the table on stdout free of them.
class CListOwner : public IFactoryCallback {
public:
    void OnDeviceAdded(uint8_t) override {}
    void OnDeviceRemoved(uint8_t) override {}
    void OnDeviceError(uint8_t slot, SResult r) override
    {
        std::fprintf(stderr, "device list: slot %u: %s\n", slot, static_cast<const char*>(GetResultText(r).utf8_str()));
    }
    void OnError(SResult r) override
    {
        std::fprintf(stderr, "device list: %s\n", static_cast<const char*>(GetResultText(r).utf8_str()));
    }
};

using VaskTool::Utf8;

int DeviceList(const VaskTool::Args& args)
{
    SUsbOptions o;
    if (!ParseUsbOptions("device list", args, o))
        return 2;
    // Declared before the manager, so the simulated bus that created the backend is still there
    // while the manager is destroyed.
    std::unique_ptr<SSimulation> sim = o.sim ? std::make_unique<SSimulation>(o) : nullptr;
    CListOwner owner;
    CUSBMan man(owner, sim ? sim->bus.CreateBackend() : CreateLibusbBackend());
    man.Rescan();
    std::printf("slot\tpath\tclass\tmodel\tproduct\tmanufacturer\tserial\tversion\tbuild\timage\tbuild kind\t"
                "processor\tbuffer\tin use\n");
    for (uint32_t i = 0; i < man.GetSlotCount(); ++i) {
        const Kivo::USB::SDeviceInfo* info = man.GetDeviceInfo(i);
        // Unused slots are skipped but not renumbered, so the printed slot numbers can have gaps.
        if (!man.IsSlotUsed(i) || !info)
            continue;
        const CUSBDeviceDriverList& drivers = man.GetDriverList();
        std::string path;
        int32_t driverClass = 0;
        // The driver list has its own index, so the slot's path is found in reverse: each listed
        // path is resolved to a slot and compared with i. Without a match the path stays empty and
        // the class 0.
        for (uint32_t k = 0; k < drivers.GetCount(); ++k) {
            if (man.FindDevice(drivers.GetPath(k)) == i) {
                path = drivers.GetPath(k);
                driverClass = drivers.GetClass(k);
            }
        }
        // The version is one integer in hundredths: 305 prints as 3.05. The Utf8 temporaries live
        // until the printf call has finished, so their c_str() pointers are valid throughout it.
        std::printf("%u\t%s\t%d\t%d\t%s\t%s\t%s\t%d.%02d\t%u\t%s\t%s\t%s\t%d\t%s\n", i, path.c_str(), driverClass,
                    info->GetModelId(), Utf8(info->GetProductName()).c_str(), Utf8(info->GetManufacturer()).c_str(),
                    Utf8(info->GetSerialNumber()).c_str(), info->GetVersion() / 100, info->GetVersion() % 100,
                    info->GetBuild(), Utf8(ImageKindName(info->GetImageKind())).c_str(),
                    Utf8(BuildKindName(info->GetBuildKind())).c_str(),
                    Utf8(ProcessorKindName(info->GetProcessorKind())).c_str(), info->GetBufferSize(),
                    info->IsInUse() ? "yes" : "no");
    }
    return 0;
}

// Ends the loop at the first outcome: connected, or a message that stops the attempt.
class CConnectOwner : public Kivo::ProtocolManager::IPortManager {
public:
    explicit CConnectOwner(wxEventLoopBase& loop) : m_loop(loop) {}
    void OnConnected() override { Finish(0); }
    void OnDisconnected() override {}
    // Only reports. The attempt goes on until a connection, a stopping message or the time limit.
    void OnError(const wxString& text) override { std::fprintf(stderr, "device connect: %s\n", Utf8(text).c_str()); }
    void ShowMessage(const wxString& message, const wxString& caption) override
    {
        std::fprintf(stderr, "device connect: %s\n%s\n", Utf8(caption).c_str(), Utf8(message).c_str());
        // The driver message does not stop the attempt.
        if (caption != "USB Driver Not Supported")
            Finish(1);
    }
    void Finish(int result)
    {
        // The first outcome wins: if the time limit fires after OnConnected, the result stays 0.
        // DeviceConnect reads m_result, not the loop's exit code.
        if (m_result < 0)
            m_result = result;
        m_loop.Exit(0);
    }
    int m_result = -1;

private:
    wxEventLoopBase& m_loop;
};

// The table in the order the simulated instrument was configured with, then the rest.
std::string DescribeTable(const Kivo::USB::SDeviceInfo& info, const std::vector<SimInstrument::SProtocolEntry>& order)
{
    std::string text;
    bool listed[16] = {};
    auto add = [&](int id) {
        // The range test must come first, because it guards the index into listed. The listed test
        // drops duplicates and lets the second pass add only what the first left out.
        if (id < 0 || id > 15 || listed[id] || !info.HasProtocol(id))
            return;
        listed[id] = true;
        text += (text.empty() ? "" : ", ") + std::to_string(id) + " v" + std::to_string(info.GetProtocolVersion(id));
    };
    for (const auto& p : order)
        add(p.id);
    // With protocols 6, 12 and 13 present and the order 12, 13, the first pass adds 12 and 13 and
    // this one adds 6. With an empty order the result is simply ascending.
    for (int id = 0; id < 16; ++id)
        add(id);
    return text;
}

int DeviceConnect(const VaskTool::Args& args)
{
    SUsbOptions o;
    if (!ParseUsbOptions("device connect", args, o))
        return 2;
    wxConsoleEventLoop loop;  // posted events and the seam's wxTimer timers
    std::unique_ptr<SSimulation> sim = o.sim ? std::make_unique<SSimulation>(o) : nullptr;
    CLibusbProvider libusb;
    // The port manager is given no backend as an argument, so the provider has to be in place
    // before it is constructed. Being declared earlier, the provider also outlives it.
    Kivo::TScopedService<IBackendProvider> provider(sim ? static_cast<IBackendProvider&>(sim->bus) : libusb);
    CConnectOwner owner(loop);
    Kivo::ProtocolManager::CPortManager pm(owner, CDeviceFilter(kAnyModel, 0));
    // The callback refers to owner, which is declared earlier and so outlives the timer.
    std::unique_ptr<Kivo::ITimer> limit = Kivo::GetClock().CreateTimer([&owner] { owner.Finish(1); });
    limit->StartOnce(kUsbConnectWaitMs);
    loop.Run();
    // Reached after a stopping message or the time limit. The extra line is printed only when the
    // port manager has no connected port, so it can follow a message already shown.
    if (owner.m_result != 0) {
        if (!pm.GetPort() || !pm.GetPort()->IsConnected())
            std::fprintf(stderr, "device connect: no instrument\n");
        return 1;
    }
    const Kivo::USB::SDeviceInfo& info = pm.GetDeviceInfo();
    std::printf("connected: %s, model %d, version %d.%02d\n", Utf8(info.GetProductName()).c_str(), info.GetModelId(),
                info.GetVersion() / 100, info.GetVersion() % 100);
    // A simulated instrument's table follows its configured order; a real one has no such order,
    // so an empty list is passed.
    std::printf("%s\n", DescribeTable(info, o.sim ? o.identity.protocols
                                                    : std::vector<SimInstrument::SProtocolEntry>{})
                            .c_str());
    return 0;
}

// These namespace-scope objects register the commands through their constructors, each tying a
// command name and its usage text to the handler above.
VaskTool::CRegister deviceList("device list",
                               "[--sim [--sim-trace]]  (USB slots: identity of each attached instrument)",
                               DeviceList);
VaskTool::CRegister deviceConnect("device connect",
                                  "[--sim [--sim-protocols 12:10,6:1,13:0] [--sim-model ID] [--sim-trace]]  (identity and "
                                  "protocol table through the port manager)",
                                  DeviceConnect);

}  // namespace
