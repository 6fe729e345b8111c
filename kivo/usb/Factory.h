#pragma once
// The face of the USB transport: the factory owns the manager, turns its reports into
// events posted along its handler chain, and opens streams. GUI thread.

#include <cstdint>
#include <memory>

#include "kivo/app/EventHandlerEx.h"
#include "kivo/usb/Backend.h"
#include "kivo/usb/Callbacks.h"

namespace Kivo::USB {

class CDeviceFilter;
class CStreamDuplex;
class CUSBMan;
struct SDeviceInfo;

// Makes the backend each new manager runs on: libusb in the program, the simulated
// instrument or a fake elsewhere. While none is installed, a backend without devices.
class IBackendProvider {
public:
    virtual ~IBackendProvider() = default;
    virtual std::unique_ptr<IUsbBackend> CreateBackend() = 0;
};
IBackendProvider& GetBackendProvider();

class CFactory : public Kivo::CEventHandlerEx, public IFactoryCallback {
public:
    // The destination becomes the head of the factory's chain; the manager (backend from
    // the installed provider) starts its first rescan.
    CFactory(wxEvtHandler* destination, int id);
    CFactory(wxEvtHandler* destination, int id, std::unique_ptr<IUsbBackend> backend);
    ~CFactory() override;

    // A stream on the first free accepted device, or one that waits for such a device
    // (null with mustExist). Events of the stream go to port with the id.
    CStreamDuplex* OpenStream(const CDeviceFilter& filter, wxEvtHandler* port, int id, bool mustExist);
    CStreamDuplex* OpenStream(const CDeviceFilter& filter, bool mustExist);

    SDeviceInfo* GetDeviceInfo(uint32_t slot) const;
    uint16_t GetDeviceCount() const;
    void SetInUse(uint32_t slot);
    // A new manager on a new backend, with a rescan.
    void Restart();
    CUSBMan& GetManager() { return *m_manager; }

    void OnDeviceAdded(uint8_t slot) override;
    void OnDeviceRemoved(uint8_t slot) override;
    void OnDeviceError(uint8_t slot, SResult result) override;
    void OnError(SResult result) override;

private:
    void Post(wxEventType type, uint8_t slot, const wxString& text = wxString());

    std::unique_ptr<CUSBMan> m_manager;
};

}  // namespace Kivo::USB
