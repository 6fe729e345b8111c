/*
 * Joins the device manager to the wx event system. The constructor hands the manager this factory
 * as its callback and starts a rescan; reports come back through the On methods and leave as
 * events through Post. OpenStream picks from the manager's slots or makes a stream that waits for
 * an added event. While no provider is installed, an empty backend stands in.
 */
#include "kivo/usb/Factory.h"

#include "kivo/app/Services.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Events.h"
#include "kivo/usb/StreamDuplex.h"
#include "kivo/usb/USBMan.h"

namespace Kivo::USB {

namespace {

// No devices, no notices.
class CNoDevices final : public IUsbBackend {
public:
    void Start(IBackendSink&) override {}
    bool ListDevices(int32_t, std::vector<SListedDevice>& out, uint32_t&) override
    {
        // A listing that succeeds with nothing in it, not a failed one.
        out.clear();
        return true;
    }
    std::unique_ptr<IUsbQuery> OpenQuery(const std::string&, int32_t, EOpenFailure& failure, uint32_t&) override
    {
        // With kOther, QueryDeviceCapabilities answers kNotUsable and has no open error to report.
        failure = EOpenFailure::kOther;
        return nullptr;
    }
    EOpenFailure Open(uint8_t, const std::string&, uint32_t&) override { return EOpenFailure::kOther; }
    SResult StartRead(uint8_t, uint8_t*, uint32_t) override { return {kReadFailed, 0}; }
    SResult StartWrite(uint8_t, const uint8_t*, uint32_t) override { return {kWriteFailed, 0}; }
    SResult WriteSync(uint8_t, const uint8_t*, uint32_t, int32_t, uint32_t&) override { return {kWriteFailed, 0}; }
    void StartNotifications(uint8_t) override {}
    void Cancel(uint8_t) override {}
    void Close(uint8_t) override {}
};

class CNoDevicesProvider final : public IBackendProvider {
public:
    std::unique_ptr<IUsbBackend> CreateBackend() override { return std::make_unique<CNoDevices>(); }
};

}  // namespace

IBackendProvider& GetBackendProvider()
{
    // Static, because the returned reference may be to this object and must stay valid after the
    // call.
    static CNoDevicesProvider standIn;
    return Kivo::TService<IBackendProvider>::GetOr(standIn);
}

CFactory::CFactory(wxEvtHandler* destination, int id)
    : CFactory(destination, id, GetBackendProvider().CreateBackend())
{
}

CFactory::CFactory(wxEvtHandler* destination, int id, std::unique_ptr<IUsbBackend> backend) : CEventHandlerEx(id)
{
    // Set before the manager exists, so even its earliest report finds the destination.
    SetEventHandler(destination);
    m_manager = std::make_unique<CUSBMan>(*this, std::move(backend), kSlotCount);
    m_manager->StartRescan();
}

CFactory::~CFactory()
{
    // The manager was given this factory as its callback, so it goes while the base parts still
    // exist.
    m_manager.reset();
}

CStreamDuplex* CFactory::OpenStream(const CDeviceFilter& filter, wxEvtHandler* port, int id, bool mustExist)
{
    // Every slot is looked at: a device may sit in a slot above the number of known paths.
    for (uint32_t i = 0; i < m_manager->GetSlotCount(); ++i) {
        const SDeviceInfo* info = m_manager->GetDeviceInfo(i);
        // The lowest free slot wins: with slots 2 and 5 accepted and 2 open, the stream gets 5. A
        // slot without information is passed over.
        if (info && filter.Accepts(*info) && !info->IsInUse() && !m_manager->IsOpen(i))
            return new CStreamDuplex(*this, static_cast<uint8_t>(i), port, id);
    }
    return mustExist ? nullptr : new CStreamDuplex(*this, filter, port, id);
}

CStreamDuplex* CFactory::OpenStream(const CDeviceFilter& filter, bool mustExist)
{
    return OpenStream(filter, nullptr, 0, mustExist);
}

SDeviceInfo* CFactory::GetDeviceInfo(uint32_t slot) const
{
    return m_manager->GetDeviceInfo(slot);
}

uint16_t CFactory::GetDeviceCount() const
{
    return m_manager->GetDeviceCount();
}

void CFactory::SetInUse(uint32_t slot)
{
    m_manager->SetInUse(slot, true);
}

void CFactory::Restart()
{
    // Destroyed before CreateBackend runs, so the old and new managers do not exist side by side.
    m_manager.reset();
    m_manager = std::make_unique<CUSBMan>(*this, GetBackendProvider().CreateBackend(), kSlotCount);
    m_manager->StartRescan();
}

void CFactory::Post(wxEventType type, uint8_t slot, const wxString& text)
{
    CEvent event(type, slot, GetId(), text);
    PostIdEvent(event);
}

void CFactory::OnDeviceAdded(uint8_t slot)
{
    Post(EVT_USB_DEVICE_ADDED, slot);
}

void CFactory::OnDeviceRemoved(uint8_t slot)
{
    Post(EVT_USB_DEVICE_REMOVED, slot);
}

void CFactory::OnDeviceError(uint8_t slot, SResult result)
{
    // Code 2 gives the in-use event; code 1, for example, gives the error event with the system's
    // text appended.
    Post(result.code == kInUse ? EVT_USB_DEVICE_IN_USE : EVT_USB_DEVICE_ERROR, slot, GetResultText(result));
}

void CFactory::OnError(SResult result)
{
    OnDeviceError(kNoDevice, result);
}

}  // namespace Kivo::USB
