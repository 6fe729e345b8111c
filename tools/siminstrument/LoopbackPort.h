#pragma once
// A USB-framed port that joins the host's protocol clients to a simulated instrument
// in the same process. Frames, send completions, open, close and errors reach the
// protocols as posted events, in order, never from inside Send, as they do on USB.
// GUI thread only; tests run the posted events with wxTheApp->ProcessPendingEvents().

#include <cstdint>
#include <vector>

#include <wx/event.h>

#include "kivo/port/DeviceInfoSource.h"
#include "kivo/usb/DeviceInfo.h"
#include "tools/siminstrument/HostLink.h"
#include "tumo/port/PortUSBBase.h"

namespace SimInstrument {

class CSimInstrument;

class CLoopbackPort : public Tumo::Port::CPortUSBBase,
                      public wxEvtHandler,
                      public IHostLink,
                      public Kivo::Port::IDeviceInfoSource {
public:
    static constexpr uint32_t kDefaultBufferSize = 0xC000;

    // Attaches to the instrument; the port opens when the instrument is plugged in.
    explicit CLoopbackPort(CSimInstrument& instrument, uint32_t bufferSize = kDefaultBufferSize);
    ~CLoopbackPort() override;

    // A protocol registered while the port is open gets OnPortOpen at once.
    int32_t RegisterProtocol(Tumo::Port::CProtocolBase& protocol) override;
    // The send's sequence number (OnSent follows, posted), or -1 while closed.
    int32_t Send(Tumo::Port::CProtocolBase& protocol, Tumo::CBitStreamO& stream) override;
    // 0, or 1 while closed.
    int32_t SendSync(Tumo::Port::CProtocolBase& protocol, Tumo::CBitStreamO& stream) override;
    uint32_t GetBufferSize() const override { return m_bufferSize; }
    std::string GetPortErrorText(const Tumo::Port::SPortError& error) const override;

    bool IsConnected() const { return m_open; }
    // The simulated identity as device information.
    Kivo::USB::SDeviceInfo GetDeviceInfo() const;
    wxString GetConnectedProductName() const override;

    // The instrument's side, each posted behind what is already queued.
    void PostOpen() override;
    void PostClose() override;
    void PostFrame(std::vector<uint8_t> frame) override;

private:
    int32_t Queue(Tumo::Port::CProtocolBase& protocol, Tumo::CBitStreamO& stream);

    CSimInstrument& m_instrument;
    uint32_t m_bufferSize;
    bool m_open = false;
    int32_t m_sequence = 0;
};

}  // namespace SimInstrument
