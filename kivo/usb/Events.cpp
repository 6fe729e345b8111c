/*
 * Defines the transport's event types and the copying that lets an event outlive its sender's
 * buffers.
 */
#include "kivo/usb/Events.h"

namespace Kivo::USB {

wxDEFINE_EVENT(EVT_USB_DEVICE_ADDED, CEvent);
wxDEFINE_EVENT(EVT_USB_DEVICE_REMOVED, CEvent);
wxDEFINE_EVENT(EVT_USB_DEVICE_IN_USE, CEvent);
wxDEFINE_EVENT(EVT_USB_DEVICE_ERROR, CEvent);
wxDEFINE_EVENT(EVT_USB_STREAM_OPENED, CEvent);
wxDEFINE_EVENT(EVT_USB_STREAM_CLOSED, CEvent);
wxDEFINE_EVENT(EVT_USB_STREAM_READ, CIOEvent);
wxDEFINE_EVENT(EVT_USB_STREAM_WRITTEN, CIOEvent);
wxDEFINE_EVENT(EVT_USB_STREAM_NOTIFY, CIOEvent);
wxDEFINE_EVENT(EVT_USB_STREAM_ERROR, CResultEvent);

// Clone gives the event its own text buffer instead of one shared with the caller's string.
CEvent::CEvent(wxEventType type, int32_t slot, int id, const wxString& text)
    : wxEvent(id, type), m_slot(slot), m_text(text.Clone())
{
}

void CIOEvent::SetData(const uint8_t* data, uint64_t count)
{
    m_data.clear();
    // Kept even without bytes: null data with count 5 gives GetData null and GetCount 5.
    m_count = count;
    if (data && count)
        m_data.assign(data, data + count);
}

}  // namespace Kivo::USB
