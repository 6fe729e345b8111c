/*
 * Carries frames between the host's protocols and the simulated instrument by posting each
 * delivery with CallAfter. m_open changes only inside those posted events, so a send is judged by
 * the state at the call, while a frame from the instrument is judged when it is delivered.
 */
#include "tools/siminstrument/LoopbackPort.h"

#include "tools/siminstrument/SimInstrument.h"

namespace SimInstrument {

namespace {
// "Send failed": a send while the instrument is unplugged.
constexpr int32_t kSendWhileClosed = Tumo::Port::kPortSendFailed;
}  // namespace

CLoopbackPort::CLoopbackPort(CSimInstrument& instrument, uint32_t bufferSize)
    : m_instrument(instrument), m_bufferSize(bufferSize)
{
    m_instrument.Attach(this);
}

CLoopbackPort::~CLoopbackPort()
{
    m_instrument.Attach(nullptr);
    BroadcastClose();
}

int32_t CLoopbackPort::RegisterProtocol(Tumo::Port::CProtocolBase& protocol)
{
    const int32_t id = CPortUSBBase::RegisterProtocol(protocol);
    // A late protocol has missed the broadcast from PostOpen, so it is told here.
    if (id >= 0 && m_open)
        protocol.OnPortOpen();
    return id;
}

int32_t CLoopbackPort::Queue(Tumo::Port::CProtocolBase& protocol, Tumo::CBitStreamO& stream)
{
    if (!m_open) {
        // The error is posted too, so the sender has its -1 before any protocol hears of the
        // failure.
        CallAfter([this] { BroadcastError({kSendWhileClosed, 0}); });
        return -1;
    }
    const int32_t sequence = ++m_sequence;
    // The position counts bits, so 24 bits make 3 bytes. The frame is copied because the caller's
    // stream may be gone when the event runs.
    std::vector<uint8_t> frame(stream.GetData(), stream.GetData() + stream.GetPosition() / 8);
    Tumo::Port::CProtocolBase* sender = &protocol;
    CallAfter([this, frame = std::move(frame), sender, sequence] {
        // A reply posted through PostFrame during this call queues behind this event, so the
        // sender gets OnSent before it.
        m_instrument.ReceiveFromHost(frame);
        // A completion for a protocol unregistered since its send is dropped.
        if (IsRegistered(*sender))
            sender->OnSent(sequence);
    });
    return sequence;
}

int32_t CLoopbackPort::Send(Tumo::Port::CProtocolBase& protocol, Tumo::CBitStreamO& stream)
{
    return Queue(protocol, stream);
}

int32_t CLoopbackPort::SendSync(Tumo::Port::CProtocolBase& protocol, Tumo::CBitStreamO& stream)
{
    // Does not wait for delivery: 0 means only that the frame was queued.
    return Queue(protocol, stream) < 0 ? 1 : 0;
}

std::string CLoopbackPort::GetPortErrorText(const Tumo::Port::SPortError& error) const
{
    return "Loopback error " + std::to_string(error.code);
}

Kivo::USB::SDeviceInfo CLoopbackPort::GetDeviceInfo() const
{
    Kivo::USB::SDeviceInfo info = m_instrument.GetIdentity().ToDeviceInfo(0);
    info.SetBufferSize(static_cast<int32_t>(m_bufferSize));
    return info;
}

wxString CLoopbackPort::GetConnectedProductName() const
{
    return m_open ? GetDeviceInfo().GetProductName() : wxString();
}

void CLoopbackPort::PostOpen()
{
    CallAfter([this] {
        // Tested when the event runs, since an open or close queued earlier may have changed the
        // state; a repeated open broadcasts nothing.
        if (m_open)
            return;
        m_open = true;
        BroadcastOpen();
    });
}

void CLoopbackPort::PostClose()
{
    CallAfter([this] {
        if (!m_open)
            return;
        m_open = false;
        BroadcastClose();
    });
}

void CLoopbackPort::PostFrame(std::vector<uint8_t> frame)
{
    CallAfter([this, frame = std::move(frame)] {
        // A frame posted after PostClose finds the port closed here and is dropped.
        if (!m_open)
            return;
        Tumo::CBitStreamI s(frame.data(), static_cast<uint32_t>(8 * frame.size()));
        const int32_t code = Receive(s);
        if (code != Tumo::Port::kPortOk)
            BroadcastError({code, 0});
    });
}

}  // namespace SimInstrument
