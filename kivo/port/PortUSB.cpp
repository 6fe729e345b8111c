/*
 * Moves frames between one USB stream and the registered protocols. Stream events reach this
 * handler: read data goes through Receive to the protocols, a finished write goes back to the
 * protocol whose address it carried as tag, and failures are broadcast to the protocols and posted
 * to the owner. An in-use notice from the factory's chain arms the reopen timer, whose expiry
 * makes one attempt to open the device again. m_openAnnounced is set when the opening is handled
 * and cleared on closing, and decides whether a protocol registered late is told at once.
 */
#include "kivo/port/PortUSB.h"

#include <algorithm>
#include <cerrno>

#include "kivo/port/Durations.h"
#include "kivo/usb/Config.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Events.h"
#include "kivo/usb/Factory.h"
#include "kivo/usb/StreamDuplex.h"

namespace Kivo::Port {

using namespace Kivo::USB;

wxDEFINE_EVENT(EVT_PORT_USB_OPENED, CPortUSBEvent);
wxDEFINE_EVENT(EVT_PORT_USB_CLOSED, CPortUSBEvent);
wxDEFINE_EVENT(EVT_PORT_USB_ERROR, CPortUSBEvent);
wxDEFINE_EVENT(EVT_PORT_USB_ACCESS_DENIED, CPortUSBEventEx);

// Codes 1 to 32 shift up by 12, so 5 becomes 17. Code 25 would give 37 but is folded into 36 with
// 24, and a code outside the range, such as 40, becomes 45.
int32_t UsbToPortCode(int32_t usbCode)
{
    if (usbCode == 0)
        return 0;
    if (usbCode == 24 || usbCode == 25)
        return 36;
    if (usbCode >= 1 && usbCode <= 32)
        return usbCode + 12;
    return 45;
}

// Not a full inverse: 36 and 37 both give 24, so USB code 25 comes back as 24. Port codes 1 to 12
// and those from 45 up have no USB counterpart and give kUnset.
int32_t PortToUsbCode(int32_t portCode)
{
    if (portCode == 0)
        return 0;
    if (portCode == 36 || portCode == 37)
        return 24;
    if (portCode >= 13 && portCode <= 44)
        return portCode - 12;
    return kUnset;
}

CPortUSB::CPortUSB(CFactory& factory, const CDeviceFilter& filter, wxEvtHandler* destination)
    : CEventHandlerEx(-1), m_factory(factory), m_filter(std::make_unique<CDeviceFilter>(filter))
{
    // The destination and the bindings must be in place before the factory and the stream can send
    // events here.
    SetEventHandler(destination);
    BindEvents();
    m_factory.PushEventHandler(this);
    m_linked = true;
    try {
        OpenStream();
    } catch (const XUSBException&) {
        // The destructor does not run when a constructor throws, so the factory would keep a
        // pointer to a dead handler without this.
        m_factory.RemoveEventHandler(this);
        throw;
    }
    if (IsConnected())
        TakeBufferSize();
}

// Leaves m_filter null and m_linked false: OpenNextDevice then refuses, and the destructor leaves
// the factory's chain alone.
CPortUSB::CPortUSB(CFactory& factory, wxEvtHandler* destination) : CEventHandlerEx(-1), m_factory(factory)
{
    SetEventHandler(destination);
    BindEvents();
}

CPortUSB::~CPortUSB()
{
    // The protocols hear of the close first, then the chain lets go of this handler, and the
    // stream goes last, while the members its handlers use still exist.
    BroadcastClose();
    if (m_linked)
        m_factory.RemoveEventHandler(this);
    m_stream.reset();
}

void CPortUSB::BindEvents()
{
    // Factory notices other than "in use" pass on down the chain (Skip by default).
    Bind(EVT_USB_DEVICE_IN_USE, &CPortUSB::OnDeviceInUse, this);
    Bind(EVT_USB_STREAM_READ, &CPortUSB::OnStreamRead, this);
    Bind(EVT_USB_STREAM_WRITTEN, &CPortUSB::OnStreamWritten, this);
    Bind(EVT_USB_STREAM_NOTIFY, &CPortUSB::OnStreamNotify, this);
    Bind(EVT_USB_STREAM_ERROR, &CPortUSB::OnStreamError, this);
    Bind(EVT_USB_STREAM_OPENED, &CPortUSB::OnStreamOpened, this);
    Bind(EVT_USB_STREAM_CLOSED, &CPortUSB::OnStreamClosed, this);
    // Created for both constructors, because the stream handlers use the timer without a null
    // check.
    m_reopenTimer = GetClock().CreateTimer([this] { OnReopenTimer(); });
}

void CPortUSB::OpenStream()
{
    // Destroys the old stream before the factory is asked for a new one; the next line alone would
    // open the new stream while the old one still existed. If opening throws, m_stream stays null.
    m_stream.reset();
    m_stream.reset(m_factory.OpenStream(*m_filter, this, GetId(), false));
}

void CPortUSB::TakeBufferSize()
{
    const SDeviceInfo* info = m_stream ? m_stream->GetDeviceInfo() : nullptr;
    m_bufferSize = info ? info->GetBufferSize() : 0;
}

void CPortUSB::Close()
{
    // Cleared before the broadcast, so that a protocol registered during it is not told the port
    // is open.
    m_openAnnounced = false;
    BroadcastClose();
    if (m_stream)
        m_stream->Close();
}

bool CPortUSB::IsConnected() const
{
    return m_stream && m_stream->IsOpen();
}

const SDeviceInfo& CPortUSB::GetDeviceInfo() const
{
    const SDeviceInfo* info = m_stream ? m_stream->GetDeviceInfo() : nullptr;
    return info ? *info : SDeviceInfo::Empty();
}

wxString CPortUSB::GetConnectedProductName() const
{
    return GetDeviceInfo().GetProductName();
}

// True means that an attempt was made, not that a device opened; IsConnected tells that. A USB
// exception from OpenStream passes to the caller with no stream left.
bool CPortUSB::OpenNextDevice()
{
    if (!m_filter)
        return false;
    // Must come before OpenStream, which destroys the stream that knows the index and could
    // otherwise choose the same device again.
    if (m_stream && m_stream->GetIndex() != kNoDevice)
        m_factory.SetInUse(m_stream->GetIndex());
    // The protocols of the old device hear it went away before the next one opens.
    m_openAnnounced = false;
    BroadcastClose();
    OpenStream();
    if (IsConnected())
        TakeBufferSize();
    return true;
}

int32_t CPortUSB::RegisterProtocol(Tumo::Port::CProtocolBase& protocol)
{
    const int32_t id = CPortUSBBase::RegisterProtocol(protocol);
    // Before the stream's opening is handled, the protocol hears of it with the others.
    if (id >= 0 && IsConnected() && m_openAnnounced)
        protocol.OnPortOpen();
    return id;
}

int32_t CPortUSB::Send(Tumo::Port::CProtocolBase& protocol, Tumo::CBitStreamO& stream)
{
    if (!m_stream) {
        ReportUsbError({kWriteFailed, ENODEV});
        return -1;
    }
    try {
        // The position counts bits, so 96 bits written send 12 bytes, and bits beyond a whole byte
        // are not sent. The protocol's address is the tag by which OnStreamWritten finds it again.
        return m_stream->WriteAsync(stream.GetData(), stream.GetPosition() / 8, reinterpret_cast<uintptr_t>(&protocol));
    } catch (const XUSBException& e) {
        ReportUsbError(e.GetResult());
        return -1;
    }
}

// Returns 0 or 1, unlike Send, which returns the write's number or -1. Failures are reported
// before either returns.
int32_t CPortUSB::SendSync(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO& stream)
{
    if (!m_stream) {
        ReportUsbError({kWriteFailed, ENODEV});
        return 1;
    }
    try {
        m_stream->WriteSync(stream.GetData(), stream.GetPosition() / 8);
        return 0;
    } catch (const XUSBException& e) {
        ReportUsbError(e.GetResult());
        return 1;
    }
}

uint32_t CPortUSB::GetBufferSize() const
{
    // Clamped while still signed: a size of -1 gives 0 instead of a huge unsigned value.
    return static_cast<uint32_t>(std::clamp<int32_t>(m_bufferSize, 0, static_cast<int32_t>(kTransferSize)));
}

std::string CPortUSB::GetPortErrorText(const Tumo::Port::SPortError& error) const
{
    // Goes back through the USB code so that both kinds of error share one text source; port code
    // 17 is described as USB code 5.
    const SResult usb{PortToUsbCode(error.code), static_cast<uint32_t>(error.systemError)};
    return GetResultText(usb).utf8_string();
}

void CPortUSB::ReportUsbError(SResult result)
{
    BroadcastError({UsbToPortCode(result.code), static_cast<int32_t>(result.systemError)});
    PostPortEvent(EVT_PORT_USB_ERROR, GetResultText(result));
}

void CPortUSB::PostPortEvent(wxEventType type, const wxString& text)
{
    CPortUSBEvent event(type, -1, text);
    event.SetEventObject(this);
    PostIdEvent(event);
}

// Compares addresses only and never follows the tag, so a write that finishes after its protocol
// was unregistered finds nothing and is dropped.
Tumo::Port::CProtocolBase* CPortUSB::FindRegistered(uint64_t tag) const
{
    for (int id = 0; id < Tumo::Port::kProtocolSlots; ++id) {
        Tumo::Port::CProtocolBase& p = GetProtocol(id);
        if (reinterpret_cast<uintptr_t>(&p) == tag && IsRegistered(p))
            return &p;
    }
    return nullptr;
}

void CPortUSB::OnDeviceInUse(CEvent& event)
{
    const int32_t slot = event.GetSlotIndex();
    // While connected, a notice about another device is passed down the chain. One about this
    // device, one without a slot, or any notice while disconnected is consumed here.
    if (IsConnected() && slot != m_stream->GetIndex() && slot != kNoDevice) {
        event.Skip();
        return;
    }
    m_lastDeviceIndex = slot;
    if (m_stream)
        m_stream->EnableEvents(false);
    // Another notice before expiry starts the wait again from the full 500 ms.
    m_reopenTimer->StartOnce(kPortReopenMs);
}

void CPortUSB::OnReopenTimer()
{
    if (IsConnected())
        return;
    try {
        OpenStream();
    } catch (const XUSBException& e) {
        m_stream.reset();
        // Still held elsewhere: nothing is posted and the timer is not armed again, so the next
        // attempt needs a new in-use notice. Other failures go on to the access-denied event.
        if (e.GetResult().code == kInUse)
            return;
    }
    if (IsConnected()) {
        TakeBufferSize();
        return;
    }
    CPortUSBEventEx event(EVT_PORT_USB_ACCESS_DENIED, -1, "Access denied", m_lastDeviceIndex);
    event.SetEventObject(this);
    PostIdEvent(event);
}

void CPortUSB::OnStreamRead(CIOEvent& event)
{
    if (event.GetResult().code != kSuccess) {
        ReportUsbError(event.GetResult());
        return;
    }
    if (!event.GetData())
        return;
    // The bit stream takes its length in bits: 64 bytes read become 512.
    Tumo::CBitStreamI stream(event.GetData(), static_cast<uint32_t>(event.GetCount() * 8));
    const int32_t code = Receive(stream);
    if (code != Tumo::Port::kPortOk) {
        // Receive already returns a port code, so it must not pass through ReportUsbError, which
        // would shift it as a USB code.
        BroadcastError({code, 0});
        PostPortEvent(EVT_PORT_USB_ERROR, wxString::FromUTF8(GetErrorText({code, 0})));
    }
}

void CPortUSB::OnStreamWritten(CIOEvent& event)
{
    if (event.GetResult().code != kSuccess) {
        ReportUsbError(event.GetResult());
        return;
    }
    if (Tumo::Port::CProtocolBase* protocol = FindRegistered(event.GetTag()))
        protocol->OnSent(event.GetSequence());
}

void CPortUSB::OnStreamNotify(CIOEvent& event)
{
    if (event.GetResult().code != kSuccess)
        ReportUsbError(event.GetResult());
}

void CPortUSB::OnStreamError(CResultEvent& event)
{
    ReportUsbError(event.GetResult());
}

void CPortUSB::OnStreamOpened(CEvent&)
{
    m_reopenTimer->Stop();
    // Taken before the broadcast, so that a protocol asking for the buffer size in OnPortOpen gets
    // the new device's.
    TakeBufferSize();
    m_openAnnounced = true;
    BroadcastOpen();
    PostPortEvent(EVT_PORT_USB_OPENED, GetDeviceInfo().GetProductName());
}

void CPortUSB::OnStreamClosed(CEvent&)
{
    m_reopenTimer->Stop();
    m_openAnnounced = false;
    BroadcastClose();
    PostPortEvent(EVT_PORT_USB_CLOSED, wxString());
}

}  // namespace Kivo::Port
