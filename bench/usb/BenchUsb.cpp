// Sends 64 MiB as frames with a 49110-byte body to the simulated instrument, one frame in
// flight, paced by the send completions: over the simulated USB bus through the whole USB
// chain (port, stream, manager, bus thread, posted events), and over the loopback port in
// alternating rounds (median and spread of the times and rates). Every frame the instrument
// logs must be whole: its body is the bytes sent, and it must count every frame sent.
#include <algorithm>
#include <chrono>
#include <string>
#include <cstdio>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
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

// Frames the instrument received whole, and those received broken.
struct SArrived {
    uint64_t whole = 0, broken = 0;
};

void Tally(SimInstrument::CSimInstrument& sim, SArrived& arrived)
{
    for (const SimInstrument::SLogEntry& e : sim.GetLog()) {
        if (e.toHost)
            continue;
        const bool ok = e.frame.size() >= 16 + kBody &&
                        std::all_of(e.frame.begin() + 16, e.frame.begin() + 16 + kBody, [](uint8_t b) { return b == 0x5A; });
        ++(ok ? arrived.whole : arrived.broken);
    }
    sim.ClearLog();
}

// Seconds for the frames, or a negative value when the link failed.
double Run(CSender& sender, SimInstrument::CSimInstrument& sim, uint64_t frames, SArrived& arrived)
{
    sim.ClearLog();
    const auto start = Clock::now();
    while (sender.m_sent < frames && !sender.m_failed) {
        if (!sender.m_pending)
            sender.SendOne();
        Pump();
        if (sim.GetLog().size() > 64)
            Tally(sim, arrived);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int i = 0; i < 1000; ++i)
        Pump();
    Tally(sim, arrived);
    return sender.m_failed ? -1 : seconds;
}

double OverUsb(uint64_t frames, SArrived& arrived)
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
    const double seconds = Run(sender, sim, frames, arrived);
    port.UnregisterProtocol(sender);
    return seconds;
}

double OverLoopback(uint64_t frames, SArrived& arrived)
{
    SimInstrument::CSimInstrument sim;
    SimInstrument::CLoopbackPort port(sim);
    sim.Plug();
    for (int i = 0; i < 1000; ++i)
        Pump();
    CSender sender(port);
    port.RegisterProtocol(sender);
    const double seconds = Run(sender, sim, frames, arrived);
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
    SArrived usb, loopback;
    int runs = 0;
    const Bench::SPaired r = Bench::Alternate(
        [&] {
            ++runs;
            const double t = OverUsb(frames, usb);
            if (t <= 0)
                Bench::Fail("the simulated USB link failed");
            return t;
        },
        [&] {
            const double t = OverLoopback(frames, loopback);
            if (t <= 0)
                Bench::Fail("the loopback link failed");
            return t;
        },
        3);
    const uint64_t expected = frames * uint64_t(runs);
    Bench::Check(usb.whole == expected && usb.broken == 0,
                 "the instrument received every frame whole over USB (" + std::to_string(usb.whole) + " of " +
                     std::to_string(expected) + ", " + std::to_string(usb.broken) + " broken)");
    Bench::Check(loopback.whole == expected && loopback.broken == 0,
                 "the instrument received every frame whole over the loopback (" + std::to_string(loopback.whole) +
                     " of " + std::to_string(expected) + ", " + std::to_string(loopback.broken) + " broken)");
    const double mib = static_cast<double>(frames * kBody) / (1 << 20);
    Bench::Line("send 64 MiB in 49110-byte blocks over the simulated USB", r, "loopback port", -1);
    const Bench::SStats u = Bench::Stats(r.ours), l = Bench::Stats(r.peer);
    std::printf("  simulated USB %.1f MiB/s, loopback %.1f MiB/s\n", mib / u.median, mib / l.median);
    return 0;
}
