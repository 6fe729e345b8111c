// "vask-tool frame decode [--version V] HEX": the fields and checks of one USB frame; a
// file-transfer frame also shows its message, read at protocol version V (10 by default).
// "vask-tool device connect --sim ...": asks a simulated instrument, started inside this
// process and attached through the loopback port, for its protocol table.
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/evtloop.h>

#include "kivo/protocol/ctrl/CtrlProtocol.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"
#include "tools/vask-tool/Command.h"
#include "tools/vask-tool/FrameFileTransfer.h"
#include "tumo/protocol/FileTransferFields.h"
#include "tumo/port/PortUSBBase.h"

namespace {

// A framing with no protocols: Receive only checks.
class CCheckPort : public Tumo::Port::CPortUSBBase {
public:
    int32_t SendSync(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return 1; }
    int32_t Send(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO&) override { return -1; }
    std::string GetPortErrorText(const Tumo::Port::SPortError& e) const override
    {
        return "Unknown error " + std::to_string(e.code);
    }
};

bool ParseHex(const VaskTool::Args& args, std::vector<uint8_t>& out)
{
    std::string digits;
    for (const auto& a : args)
        for (char c : a) {
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits.push_back(c);
            else if (c != ' ' && c != ':' && c != ',')
                return false;
        }
    if (digits.empty() || digits.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return true;
}

uint32_t Word(const std::vector<uint8_t>& f, size_t at)
{
    return uint32_t(f[at]) << 24 | uint32_t(f[at + 1]) << 16 | uint32_t(f[at + 2]) << 8 | f[at + 3];
}

int FrameDecode(const VaskTool::Args& given)
{
    VaskTool::Args args = given;
    int32_t version = 10;
    if (args.size() >= 2 && args[0] == "--version") {
        version = std::atoi(args[1].c_str());
        args.erase(args.begin(), args.begin() + 2);
    }
    std::vector<uint8_t> f;
    if (!ParseHex(args, f)) {
        std::fprintf(stderr, "frame decode: give the frame as hex digits\n");
        return 2;
    }
    const size_t n = f.size();
    std::printf("bytes: %zu\n", n);
    if (n >= 4)
        std::printf("length: %u\n", Word(f, 0));
    if (n >= 16) {
        std::printf("protocol: %u\nversion: %u\nmessage: %u\n", Word(f, 4), Word(f, 8), Word(f, 12));
    }
    if (n >= Tumo::Port::kUsbMinFrame) {
        std::printf("payload: %zu\n", n - Tumo::Port::kUsbMinFrame);
        const unsigned stored = unsigned(f[n - 2]) << 8 | f[n - 1];
        const unsigned computed = Tumo::Port::FrameCrc(f.data(), static_cast<uint32_t>(n - 2));
        std::printf("crc: %04X %s (computed %04X)\n", stored, stored == computed ? "good" : "bad", computed);
    }
    CCheckPort port;
    Tumo::CBitStreamI s(f.data(), static_cast<uint32_t>(8 * n));
    const int32_t code = port.Receive(s);
    std::printf("result: %d %s\n", code, code == 0 ? "OK" : port.GetErrorText({code, 0}).c_str());
    if (n >= Tumo::Port::kUsbMinFrame && Word(f, 4) == uint32_t(Tumo::Protocol::FileTransfer::kProtocolId))
        VaskTool::PrintFileTransferFrame(f, version);
    return code == 0 ? 0 : 1;
}

// Ends the event loop when the query has its answer.
class CConnectListener : public Kivo::Protocol::Ctrl::ICtrlProtocol {
public:
    explicit CConnectListener(wxEventLoopBase& loop) : m_loop(loop) {}
    void OnFinished(int32_t result) override
    {
        m_result = result;
        m_loop.Exit(0);
    }
    int32_t m_result = -1;

private:
    wxEventLoopBase& m_loop;
};

bool ParseConnectArgs(const VaskTool::Args& args, SimInstrument::SIdentity& identity)
{
    bool sim = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--sim") {
            sim = true;
        } else if (a == "--sim-protocols" && i + 1 < args.size()) {
            if (!SimInstrument::ParseProtocols(args[++i], identity.protocols)) {
                std::fprintf(stderr, "device connect: bad protocol list '%s' (e.g. 12:10,6:1,13:0)\n", args[i].c_str());
                return false;
            }
        } else if (a == "--sim-model" && i + 1 < args.size()) {
            try {
                identity.modelId = std::stoi(args[++i], nullptr, 0);
            } catch (const std::exception&) {
                std::fprintf(stderr, "device connect: bad model id '%s'\n", args[i].c_str());
                return false;
            }
        } else {
            std::fprintf(stderr, "device connect: unknown argument '%s'\n", a.c_str());
            return false;
        }
    }
    if (!sim)
        std::fprintf(stderr, "device connect: only --sim (the in-process simulated instrument) is available\n");
    return sim;
}

// The table in the order the instrument was configured with, then anything else it listed.
std::string DescribeTable(const Kivo::Protocol::Ctrl::CCtrlProtocol& client,
                          const std::vector<SimInstrument::SProtocolEntry>& order)
{
    std::string text;
    bool listed[16] = {};
    auto add = [&](int id) {
        if (listed[id] || !client.HasProtocol(id))
            return;
        listed[id] = true;
        text += (text.empty() ? "" : ", ") + std::to_string(id) + " v" + std::to_string(client.GetProtocolVersion(id));
    };
    for (const auto& p : order)
        add(p.id);
    for (int id = 0; id < 16; ++id)
        add(id);
    return text;
}

int DeviceConnect(const VaskTool::Args& args)
{
    SimInstrument::SIdentity identity;
    if (!ParseConnectArgs(args, identity))
        return 2;
    wxConsoleEventLoop loop;  // wxBase's loop: posted events and the seam's wxTimer timers
    SimInstrument::CSimInstrument instrument(identity);
    SimInstrument::CLoopbackPort port(instrument);
    CConnectListener listener(loop);
    Kivo::Protocol::Ctrl::CCtrlProtocol client(port, &listener);
    instrument.Plug();
    // Queued behind the opening, on the same handler.
    port.CallAfter([&client] { client.QueryProtocols(); });
    loop.Run();
    if (listener.m_result != 0) {
        std::fprintf(stderr, "device connect: no reply from the instrument\n");
        return 1;
    }
    const Kivo::USB::SDeviceInfo info = port.GetDeviceInfo();
    std::printf("connected: %s, model %d, version %d.%02d\n", static_cast<const char*>(info.GetProductName().utf8_str()),
                info.GetModelId(), info.GetVersion() / 100, info.GetVersion() % 100);
    std::printf("%s\n", DescribeTable(client, identity.protocols).c_str());
    return 0;
}

VaskTool::CRegister r1("frame decode", "[--version V] HEX  (fields, CRC check and result code of one USB frame)",
                       FrameDecode);
VaskTool::CRegister r2("device connect", "--sim [--sim-protocols 12:10,6:1,13:0] [--sim-model ID]", DeviceConnect);

}  // namespace
