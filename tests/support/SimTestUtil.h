#pragma once
// A simulated instrument joined to the host through the loopback port, on a manual clock.

#include <gtest/gtest.h>
#include <wx/app.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/port/Durations.h"
#include "tools/siminstrument/LoopbackPort.h"
#include "tools/siminstrument/SimInstrument.h"

namespace SimTest {

// Runs posted events until none is left.
inline void Pump()
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    ASSERT_TRUE(app);
    for (int i = 0; i < 1000 && app->HasPendingEvents(); ++i)
        app->ProcessPendingEvents();
}

// An instrument offering only control and file transfer (no MIDI extension), its frames
// sized for a loopback port of bufferSize bytes.
inline SimInstrument::SIdentity FileTransferIdentity(
    uint32_t bufferSize = SimInstrument::CLoopbackPort::kDefaultBufferSize)
{
    SimInstrument::SIdentity id;
    id.protocols = {{12, 10}, {6, 1}};
    id.product = "Simulated Instrument";
    id.bufferSize = int32_t(bufferSize);
    return id;
}

// Records what a port tells every protocol at one id.
class CPortWatcher : public Tumo::Port::CProtocolBase {
public:
    explicit CPortWatcher(Tumo::Port::CPortBase& port) : CProtocolBase(&port, 0) {}
    ~CPortWatcher() override { GetPort()->UnregisterProtocol(*this); }
    void Receive(Tumo::CBitStreamI&, const Tumo::Port::SMsgHeader&) override {}
    void OnPortOpen() override { m_events.push_back("open"); }
    void OnPortClose() override { m_events.push_back("close"); }
    void OnPortError(const Tumo::Port::SPortError& e) override
    {
        m_events.push_back("error " + std::to_string(e.code) + " " + GetPortErrorText(e));
    }
    void OnSent(int32_t id) override { m_sent.push_back(id); }
    int32_t GetProtocolId() const override { return 5; }
    std::vector<std::string> m_events;
    std::vector<int32_t> m_sent;
};

class CSimTest : public testing::Test {
protected:
    explicit CSimTest(SimInstrument::SIdentity identity = {}) : m_sim(std::move(identity)), m_port(m_sim)
    {
        m_sim.Plug();
        Pump();
    }
    void Expire() { m_clock.Advance(Kivo::Port::kReplyTimeoutMs); }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
    SimInstrument::CSimInstrument m_sim;
    SimInstrument::CLoopbackPort m_port;
};

}  // namespace SimTest
