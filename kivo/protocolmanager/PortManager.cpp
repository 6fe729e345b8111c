/*
 * Turns USB port events into connect, disconnect, message and error calls on the manager it
 * serves. An opened device is sorted by processor kind; an accepted one has its info copied and is
 * asked for its protocols, and OnFinished then reports the connection. m_ctrl lives only while
 * that query is out, m_deviceInfo from acceptance until the port closes.
 */
#include "kivo/protocolmanager/PortManager.h"

#include "kivo/port/PortUSB.h"
#include "kivo/product/Check.h"
#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Events.h"
#include "kivo/usb/Factory.h"

namespace Kivo::ProtocolManager {

using namespace Kivo::Port;
using namespace Kivo::USB;

CPortManager::CPortManager(IPortManager& manager, const CDeviceFilter& filter) : m_manager(manager)
{
    m_factory = std::make_unique<CFactory>(this, -1);
    Init(filter);
}

CPortManager::CPortManager(IPortManager& manager, const CDeviceFilter& filter, std::unique_ptr<IUsbBackend> backend)
    : m_manager(manager)
{
    m_factory = std::make_unique<CFactory>(this, -1, std::move(backend));
    Init(filter);
}

void CPortManager::Init(const CDeviceFilter& filter)
{
    // The handlers are bound before the port is made, so an event raised while it opens is not
    // lost.
    Bind(EVT_PORT_USB_OPENED, &CPortManager::OnPortOpened, this);
    Bind(EVT_PORT_USB_CLOSED, &CPortManager::OnPortClosed, this);
    Bind(EVT_PORT_USB_ERROR, &CPortManager::OnPortError, this);
    Bind(EVT_PORT_USB_ACCESS_DENIED, &CPortManager::OnPortAccessDenied, this);
    Bind(EVT_USB_DEVICE_ERROR, &CPortManager::OnUSBError, this);
    // A USB failure here does not fail the constructor: the object lives on without a port.
    try {
        m_port = std::make_unique<CPortUSB>(*m_factory, filter, this);
    } catch (const XUSBException&) {
        m_port.reset();
    }
}

CPortManager::~CPortManager()
{
    // Users go before what they use: the client holds on to the port, and the port was made on the
    // factory.
    m_ctrl.reset();
    m_deviceInfo.reset();
    m_port.reset();
    m_factory.reset();
}

const SDeviceInfo& CPortManager::GetDeviceInfo() const
{
    // The reference is good only until the port closes or another device is accepted.
    return m_deviceInfo ? *m_deviceInfo : SDeviceInfo::Empty();
}

void CPortManager::OnPortOpened(CPortUSBEvent&)
{
    if (!m_port)
        return;
    const SDeviceInfo& info = m_port->GetDeviceInfo();
    // An old driver only brings up the message; the device is still handled below.
    if (info.IsDriverTooOld())
        m_manager.ShowMessage("The USB driver is too old for this application\n\nPlease update your USB driver from our "
                              "website " +
                                  Kivo::Product::kMakerWebAddress + ".",
                              "USB Driver Not Supported");
    // Kinds 1 and 2 are passed over for the next device without a message, 0 is accepted, and any
    // other kind is refused with one.
    const int32_t kind = info.GetProcessorKind();
    if (kind == 1 || kind == 2) {
        m_port->OpenNextDevice();
        return;
    }
    if (kind != 0) {
        m_manager.ShowMessage("The OS version in the instrument is not supported by this application.\nPlease upgrade "
                              "instrument OS and try again.",
                              "Instrument OS Not Supported");
        return;
    }
    m_deviceInfo = std::make_unique<SDeviceInfo>();
    // A copy of its own, because OnFinished writes the protocol answers into it.
    m_deviceInfo->Assign(info);
    // Assigning alone would build the new client while the old one was still on the port.
    m_ctrl.reset();
    m_ctrl = std::make_unique<Kivo::Protocol::Ctrl::CCtrlProtocol>(*m_port, this);
    m_ctrl->QueryProtocols();
}

// A failed query still counts as connected, but the protocol entries are then not filled in. The
// answers must be read before the client is dropped.
void CPortManager::OnFinished(int32_t result)
{
    if (result == 0 && m_ctrl && m_deviceInfo) {
        for (int id = 0; id < kProtocolCount; ++id) {
            m_deviceInfo->SetHasProtocol(id, m_ctrl->HasProtocol(id));
            m_deviceInfo->SetProtocolVersion(id, m_ctrl->GetProtocolVersion(id));
        }
    }
    // The client allows being destroyed inside its own call.
    m_ctrl.reset();
    m_manager.OnConnected();
}

void CPortManager::OnPortClosed(CPortUSBEvent&)
{
    // A query still outstanding would later time out into a connection to a device that is gone.
    m_ctrl.reset();
    // Dropped before the manager is told, so GetDeviceInfo already gives the empty info during
    // OnDisconnected.
    m_deviceInfo.reset();
    m_manager.OnDisconnected();
}

void CPortManager::OnPortError(CPortUSBEvent& event)
{
    m_manager.OnError("USB error: " + event.GetText());
}

void CPortManager::OnUSBError(CEvent& event)
{
    m_manager.OnError("USB error: " + event.GetText());
}

void CPortManager::OnPortAccessDenied(CPortUSBEventEx&)
{
    m_manager.ShowMessage("Unable to contact the Vask instrument connected to the USB-port. The instrument appears to be "
                          "in use by another application.\n\nPlease make sure that you have no other Vask applications "
                          "running, then re-connect instrument or restart this application.",
                          "Unable To Contact Instrument");
}

}  // namespace Kivo::ProtocolManager
