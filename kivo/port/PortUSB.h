#pragma once
// The USB framing bound to one instrument on USB: owns the device stream, turns its
// events into calls on the registered protocols, writes their frames, reopens the device
// after another program held it, and tells its owner through four posted events.
// GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <wx/event.h>

#include "kivo/app/Clock.h"
#include "kivo/app/EventHandlerEx.h"
#include "kivo/port/DeviceInfoSource.h"
#include "kivo/usb/Result.h"
#include "tumo/port/PortUSBBase.h"

namespace Kivo::USB {
class CDeviceFilter;
class CEvent;
class CFactory;
class CIOEvent;
class CResultEvent;
class CStreamDuplex;
struct SDeviceInfo;
}  // namespace Kivo::USB

namespace Kivo::Port {

class CPortUSBEvent : public wxEvent {
public:
    CPortUSBEvent(wxEventType type, int id, const wxString& text) : wxEvent(id, type), m_text(text.Clone()) {}
    wxEvent* Clone() const override { return new CPortUSBEvent(*this); }
    wxString GetText() const { return m_text; }

private:
    wxString m_text;
};

class CPortUSBEventEx : public CPortUSBEvent {
public:
    CPortUSBEventEx(wxEventType type, int id, const wxString& text, int32_t deviceIndex = -1)
        : CPortUSBEvent(type, id, text), m_deviceIndex(deviceIndex)
    {
    }
    wxEvent* Clone() const override { return new CPortUSBEventEx(*this); }
    int32_t GetDeviceIndex() const { return m_deviceIndex; }

private:
    int32_t m_deviceIndex;
};

wxDECLARE_EVENT(EVT_PORT_USB_OPENED, CPortUSBEvent);
wxDECLARE_EVENT(EVT_PORT_USB_CLOSED, CPortUSBEvent);
wxDECLARE_EVENT(EVT_PORT_USB_ERROR, CPortUSBEvent);
wxDECLARE_EVENT(EVT_PORT_USB_ACCESS_DENIED, CPortUSBEventEx);

// USB result codes and port error codes, both ways.
int32_t UsbToPortCode(int32_t usbCode);
int32_t PortToUsbCode(int32_t portCode);

class CPortUSB : public Kivo::CEventHandlerEx, public Tumo::Port::CPortUSBBase, public IDeviceInfoSource {
public:
    // Opens a stream on the first free device the filter accepts, or one that waits for
    // it. A USB exception leaves to the caller.
    CPortUSB(Kivo::USB::CFactory& factory, const Kivo::USB::CDeviceFilter& filter, wxEvtHandler* destination);
    // The placeholder that stands in while no instrument port exists: never opens a device.
    CPortUSB(Kivo::USB::CFactory& factory, wxEvtHandler* destination);
    ~CPortUSB() override;

    // Marks the current device in use and opens the next free accepted one.
    virtual bool OpenNextDevice();
    void Close();
    bool IsConnected() const;
    // The open device's record, or the shared empty record.
    const Kivo::USB::SDeviceInfo& GetDeviceInfo() const;
    wxString GetConnectedProductName() const override;

    int32_t RegisterProtocol(Tumo::Port::CProtocolBase& protocol) override;
    int32_t SendSync(Tumo::Port::CProtocolBase& protocol, Tumo::CBitStreamO& stream) override;
    int32_t Send(Tumo::Port::CProtocolBase& protocol, Tumo::CBitStreamO& stream) override;
    // The device's size, at most what one transfer carries.
    uint32_t GetBufferSize() const override;
    std::string GetPortErrorText(const Tumo::Port::SPortError& error) const override;

private:
    void BindEvents();
    void OpenStream();
    void TakeBufferSize();
    void ReportUsbError(Kivo::USB::SResult result);
    void PostPortEvent(wxEventType type, const wxString& text);
    Tumo::Port::CProtocolBase* FindRegistered(uint64_t tag) const;

    void OnDeviceInUse(Kivo::USB::CEvent& event);
    void OnStreamRead(Kivo::USB::CIOEvent& event);
    void OnStreamWritten(Kivo::USB::CIOEvent& event);
    void OnStreamNotify(Kivo::USB::CIOEvent& event);
    void OnStreamError(Kivo::USB::CResultEvent& event);
    void OnStreamOpened(Kivo::USB::CEvent& event);
    void OnStreamClosed(Kivo::USB::CEvent& event);
    void OnReopenTimer();

    Kivo::USB::CFactory& m_factory;
    std::unique_ptr<Kivo::USB::CStreamDuplex> m_stream;
    std::unique_ptr<Kivo::USB::CDeviceFilter> m_filter;
    int32_t m_bufferSize = 0;
    std::unique_ptr<Kivo::ITimer> m_reopenTimer;
    int32_t m_lastDeviceIndex = -1;
    bool m_linked = false;         // pushed into the factory's chain
    bool m_openAnnounced = false;  // the protocols were told of the open device
};

}  // namespace Kivo::Port
