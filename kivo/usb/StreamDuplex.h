#pragma once
// A duplex byte stream bound to one device slot. It writes through the manager and turns
// the manager's completions, which come on backend threads, into events posted to its
// port. Unbound, it waits for the first announced device its filter accepts.

#include <atomic>
#include <cstdint>

#include "kivo/app/EventHandlerEx.h"
#include "kivo/usb/Callbacks.h"
#include "kivo/usb/DeviceFilter.h"

namespace Kivo::USB {

class CEvent;
class CFactory;
class CUSBMan;
struct SDeviceInfo;

class CStreamDuplex : public Kivo::CEventHandlerEx, public IStreamCallback {
public:
    // Waiting: takes the first accepted device announced later.
    CStreamDuplex(CFactory& factory, const CDeviceFilter& filter, wxEvtHandler* port, int id);
    // Opening: opens the slot's device at once; a failure is posted as a stream error.
    CStreamDuplex(CFactory& factory, uint8_t slot, wxEvtHandler* port, int id);
    ~CStreamDuplex() override;

    // Closes the bound device (errors pass to the caller).
    void Close();
    SDeviceInfo* GetDeviceInfo() const;
    uint8_t GetIndex() const { return m_slot.load(); }
    bool IsOpen() const;
    int32_t WriteAsync(const uint8_t* data, uint32_t length, uint64_t tag);
    uint32_t WriteSync(const uint8_t* data, uint32_t length);
    void EnableEvents(bool enable) { m_eventsEnabled = enable; }
    bool AreEventsEnabled() const { return m_eventsEnabled.load(); }
    const CDeviceFilter& GetFilter() const { return m_filter; }

    // Backend threads, except OnClosed.
    void OnNotify(SResult result, const uint8_t* data, uint32_t count) override;
    void OnRead(SResult result, const uint8_t* data, uint32_t count) override;
    void OnWritten(SResult result, uint32_t count, uint64_t tag, int32_t sequence) override;
    void OnError(SResult result) override;
    void OnClosed() override;

private:
    void OnDeviceAdded(CEvent& event);
    void Open(uint8_t slot);
    void PostSimple(wxEventType type);
    void PostError(SResult result);
    void PostIO(wxEventType type, SResult result, const uint8_t* data, uint32_t count);

    CFactory& m_factory;
    std::atomic<uint8_t> m_slot;
    CUSBMan& m_manager;
    CDeviceFilter m_filter;
    std::atomic<bool> m_eventsEnabled{true};
};

}  // namespace Kivo::USB
