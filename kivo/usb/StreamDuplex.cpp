/*
 * Carries one USB connection between the manager and a port handler. Writes go to the manager on
 * the current slot; its callbacks come back as events that carry slot, id and source and are
 * posted towards the port. m_slot holds the device's slot or kNoDevice, which means the stream
 * waits on the factory's chain for an added device its filter accepts. OnClosed puts it back to
 * waiting.
 */
#include "kivo/usb/StreamDuplex.h"

#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Events.h"
#include "kivo/usb/Factory.h"
#include "kivo/usb/USBMan.h"

namespace Kivo::USB {

CStreamDuplex::CStreamDuplex(CFactory& factory, const CDeviceFilter& filter, wxEvtHandler* port, int id)
    : CEventHandlerEx(id), m_factory(factory), m_slot(kNoDevice), m_manager(factory.GetManager()), m_filter(filter)
{
    SetEventHandler(port);
    Bind(EVT_USB_DEVICE_ADDED, &CStreamDuplex::OnDeviceAdded, this);
    m_factory.PushEventHandler(this);
}

CStreamDuplex::CStreamDuplex(CFactory& factory, uint8_t slot, wxEvtHandler* port, int id)
    : CEventHandlerEx(id), m_factory(factory), m_slot(slot), m_manager(factory.GetManager()), m_filter(-1, 0)
{
    SetEventHandler(port);
    Bind(EVT_USB_DEVICE_ADDED, &CStreamDuplex::OnDeviceAdded, this);
    // A failed open becomes an error event, so the caller still gets a stream; IsOpen tells the
    // difference.
    try {
        Open(slot);
    } catch (const XUSBException& e) {
        PostError(e.GetResult());
    }
    m_factory.PushEventHandler(this);
}

CStreamDuplex::~CStreamDuplex()
{
    // Off the chain first, so no added event can reopen the stream while it closes.
    m_factory.RemoveEventHandler(this);
    try {
        Close();
    } catch (const XUSBException& e) {
        // A close error must not leave the destructor; the port hears it as a stream error.
        PostError(e.GetResult());
    }
}

// Opens the slot with this stream as its callback and narrows the filter to the device.
void CStreamDuplex::Open(uint8_t slot)
{
    m_manager.OpenPort(slot, this, true);
    // From here on, a device that arrives after a close must match this model and processor kind.
    if (const SDeviceInfo* info = m_manager.GetDeviceInfo(slot))
        m_filter = CDeviceFilter(info->GetModelId(), info->GetProcessorKind());
    PostSimple(EVT_USB_STREAM_OPENED);
}

void CStreamDuplex::Close()
{
    // Loaded once, so the tests and the close use the same slot.
    const uint8_t slot = m_slot.load();
    if (slot != kNoDevice && m_manager.IsSlotUsed(slot))
        m_manager.ClosePort(slot);
}

SDeviceInfo* CStreamDuplex::GetDeviceInfo() const
{
    const uint8_t slot = m_slot.load();
    return slot == kNoDevice ? nullptr : m_manager.GetDeviceInfo(slot);
}

bool CStreamDuplex::IsOpen() const
{
    const uint8_t slot = m_slot.load();
    return slot != kNoDevice && m_manager.IsOpen(slot);
}

int32_t CStreamDuplex::WriteAsync(const uint8_t* data, uint32_t length, uint64_t tag)
{
    return m_manager.WriteAsync(m_slot.load(), data, length, tag);
}

uint32_t CStreamDuplex::WriteSync(const uint8_t* data, uint32_t length)
{
    return m_manager.WriteSync(m_slot.load(), data, length);
}

void CStreamDuplex::OnDeviceAdded(CEvent& event)
{
    if (!m_eventsEnabled)
        return;
    const SDeviceInfo* info = m_manager.GetDeviceInfo(static_cast<uint32_t>(event.GetSlotIndex()));
    if (!info)
        return;
    if (m_slot.load() != kNoDevice || !m_filter.Accepts(*info)) {
        // Skip passes the event to the next handler; a stream that takes the device does not, so
        // one arrival goes to one stream.
        event.Skip();
        return;
    }
    const uint8_t slot = static_cast<uint8_t>(event.GetSlotIndex());
    // Set before Open, which reads m_slot for the slot number in its opened event.
    m_slot = slot;
    try {
        Open(slot);
    } catch (const XUSBException& e) {
        // Back to waiting for the next arrival; the error event therefore carries kNoDevice.
        m_slot = kNoDevice;
        PostError(e.GetResult());
    }
}

void CStreamDuplex::PostSimple(wxEventType type)
{
    CEvent event(type, m_slot.load(), GetId());
    event.SetSource(this);
    PostIdEvent(event);
}

void CStreamDuplex::PostError(SResult result)
{
    CResultEvent event(EVT_USB_STREAM_ERROR, m_slot.load(), GetId());
    event.SetSource(this);
    event.SetResult(result);
    PostIdEvent(event);
}

void CStreamDuplex::PostIO(wxEventType type, SResult result, const uint8_t* data, uint32_t count)
{
    CIOEvent event(type, m_slot.load(), GetId());
    event.SetSource(this);
    event.SetResult(result);
    // Copies the bytes, so the event does not depend on the caller's buffer afterwards.
    event.SetData(data, count);
    PostIdEvent(event);
}

void CStreamDuplex::OnNotify(SResult result, const uint8_t* data, uint32_t count)
{
    PostIO(EVT_USB_STREAM_NOTIFY, result, data, count);
}

void CStreamDuplex::OnRead(SResult result, const uint8_t* data, uint32_t count)
{
    PostIO(EVT_USB_STREAM_READ, result, data, count);
}

void CStreamDuplex::OnWritten(SResult result, uint32_t count, uint64_t tag, int32_t sequence)
{
    CIOEvent event(EVT_USB_STREAM_WRITTEN, m_slot.load(), GetId());
    event.SetSource(this);
    event.SetResult(result);
    event.SetCount(count);
    event.SetTag(tag);
    event.SetSequence(sequence);
    PostIdEvent(event);
}

void CStreamDuplex::OnError(SResult result)
{
    // The switch silences these errors and new arrivals; read, written, notify and closed events
    // are posted regardless.
    if (m_eventsEnabled)
        PostError(result);
}

void CStreamDuplex::OnClosed()
{
    // Posted before the slot is cleared, so the event still names the slot that closed.
    PostSimple(EVT_USB_STREAM_CLOSED);
    m_slot = kNoDevice;
}

}  // namespace Kivo::USB
