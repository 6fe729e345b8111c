// Sends 64 MiB as frames with a 49110-byte body to the simulated instrument, one frame in
// flight, paced by the send completions: over the simulated USB bus through the whole USB
// chain (port, stream, manager, bus thread, posted events), and over the loopback port in
// the same run. Prints both rates and their ratio.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "kivo/port/PortUSB.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/Factory.h"
#include "kivo/usb/USBMan.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"
#include "tools/siminstrument/SimUsbBus.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t kBody = 49110;
constexpr uint64_t kTotal = 64ull << 20;

// Sends the next frame each time the last one is reported sent.
class CSender : public Tumo::Port::CProtocolBase {
public:
    explicit CSender(Tumo::Port::CPortBase& port) : CProtocolBase(&port, 0), m_buffer(kBody + 64, 0x5A) {}
    void Receive(Tumo::CBitStreamI&, const Tumo::Port::SMsgHeader&) override {}
    void OnSent(int32_t) override
    {
        ++m_sent;
        m_pending = false;
    }
    void OnPortError(const Tumo::Port::SPortError&) override { m_failed = true; }
    int32_t GetProtocolId() const override { return 5; }
    void SendOne()
    {
        Tumo::CBitStreamO s(m_buffer.data(), static_cast<uint32_t>(m_buffer.size() * 8));
        GetPort()->WriteHeader(*this, s, 1, nullptr);
        s.Seek((16 + kBody) * 8);
        GetPort()->WriteTrailer(*this, s);
        m_pending = true;
        if (Send(s) < 0)
            m_failed = true;
    }
    std::vector<uint8_t> m_buffer;
    uint64_t m_sent = 0;
    bool m_pending = false;
    bool m_failed = false;
};

void Pump()
{
    if (wxTheApp->HasPendingEvents())
        wxTheApp->ProcessPendingEvents();
    else
        std::this_thread::yield();
}

// Seconds for the frames, or a negative value when the link failed.
double Run(CSender& sender, SimInstrument::CSimInstrument& sim, uint64_t frames)
{
    const auto start = Clock::now();
    while (sender.m_sent < frames && !sender.m_failed) {
        if (!sender.m_pending)
            sender.SendOne();
        Pump();
        if (sim.GetLog().size() > 64)
            sim.ClearLog();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return sender.m_failed ? -1 : seconds;
}

double OverUsb(uint64_t frames)
{
    SimInstrument::CSimInstrument sim;
    SimInstrument::CSimUsbBus bus;
    bus.AddDevice(sim, "sim:1-1");
    wxEvtHandler sink;
    Kivo::USB::CFactory factory(&sink, -1, bus.CreateBackend());
    Kivo::Port::CPortUSB port(factory, Kivo::USB::CDeviceFilter(Kivo::USB::kAnyModel, 0), &sink);
    sim.Plug();
    factory.GetManager().Rescan();
    for (int i = 0; i < 100000 && !port.IsConnected(); ++i)
        Pump();
    for (int i = 0; i < 1000; ++i)
        Pump();
    CSender sender(port);
    port.RegisterProtocol(sender);
    const double seconds = Run(sender, sim, frames);
    port.UnregisterProtocol(sender);
    return seconds;
}

double OverLoopback(uint64_t frames)
{
    SimInstrument::CSimInstrument sim;
    SimInstrument::CLoopbackPort port(sim);
    sim.Plug();
    for (int i = 0; i < 1000; ++i)
        Pump();
    CSender sender(port);
    port.RegisterProtocol(sender);
    const double seconds = Run(sender, sim, frames);
    port.UnregisterProtocol(sender);
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (!init.IsOk() || !wxTheApp)
        return 2;
    const uint64_t frames = kTotal / kBody;
    const double usb = OverUsb(frames);
    const double loopback = OverLoopback(frames);
    if (usb <= 0 || loopback <= 0) {
        std::fprintf(stderr, "bench_usb: a link failed\n");
        return 1;
    }
    const double mib = static_cast<double>(frames * kBody) / (1 << 20);
    std::printf("send %.0f MiB in %u-byte blocks: simulated USB %.1f MiB/s, loopback %.1f MiB/s, ratio %.2f\n", mib,
                kBody, mib / usb, mib / loopback, loopback / usb);
    return 0;
}
